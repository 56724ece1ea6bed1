// The Setup page without its widgets: the texts and choices of its fields
// (SetupValues), read from the settings block the way the page shows them,
// checked the way Apply Configuration checks them, and stored into the
// block.
//
// Every number is kept as the text its edit holds, in the display unit: a
// value is stored only when its text differs from the stored value written
// the way the page shows it (FloatToText in the display unit), so a
// repeated Apply without edits stores nothing, and the refusals name the
// texts the user typed.
#pragma once

#include "settings/AppSettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct SetupValues {
    // Frequency panel. FreqMode: 0 single, 1 list, 2 sweep; LinLog: 0
    // linear, 1 logarithmic (the step is then a factor). FreqList is the
    // list's text, one frequency a line.
    int FreqMode = 0;
    QString FreqSingle;
    QString FreqList;
    QString FreqStart;
    QString FreqStep;
    QString FreqStop;
    int LinLog = 0;

    // Environment panel: the medium.
    QString FieldDielr;
    QString FieldMagr;

    // Environment panel: Ground 0 free space, 1 perfect ground, 2 real
    // ground, 3 substrate; the item indexes of the lists (-1: none).
    int Ground = 0;
    QString GHeight;
    int RealGroundOptions = -1;
    int RealGroundType = -1;
    bool ZeroOhmGNDs = false;
    QString GDielr;
    QString GMagr;
    QString GConduct;
    QString RadialsNumber;
    QString RadialsLength;
    QString RadialsRadius;
    QString SDielr;
    QString SMagr;
    QString SlabThickness;
    int SlabType = -1;
    QString SlabLx;
    QString SlabLy;
    int SlabMaterial = -1;

    // Far-field panel (angles in degrees).
    QString X0;
    QString Y0;
    QString Z0;
    QString Distance;
    int FarField = 0;
    QString ThetaStart;
    QString ThetaStep;
    QString ThetaStop;
    QString PhiStart;
    QString PhiStep;
    QString PhiStop;

    // Near-field panel: the origin, the coordinate system (0 Cartesian, 1
    // cylindrical, 2 spherical) and start, step and stop of its three axes.
    QString Xf;
    QString Yf;
    QString Zf;
    int NearField = 0;
    std::array<std::array<QString, 3>, 3> NearAxes;

    // Excitation panel: 0 sources, 1 incident wave.
    int Excitation = 0;
    bool SetInputPower = false;
    QString InputPower;
    QString Emajor;
    QString AxialRatio;
    QString DeltaRef;
    QString IncPhi;
    QString IncTheta;
    QString Gamma;

    // Settings panel (the tolerance in percent).
    bool TakeLoads = false;
    bool Resistivity = false;
    bool NGF = false;
    bool Coating = false;
    bool ExactKernel = false;
    QString RefImpedance;
    QString QuadTol;
    QString InteractDist;
    QString SizeThreshold;

    // The texts and choices the page shows for `s`. The single frequency
    // follows only a single-frequency setting and the near-field axes only
    // a known coordinate system; otherwise they keep their texts.
    void ReadFrom(const AppSettingsBlock& s);

    // The list's lines as frequency entries: a line break at the end adds
    // no entry, an empty line inside is an empty entry.
    QStringList FrequencyLines() const;

    // The page's rules for the far-field angles. `wholeSphere`: the pattern
    // covers the whole sphere (free space, a finite slab) rather than the
    // upper half space. A Full 3D pattern (option 0) takes the theta stop of
    // the space, a vertical cut (1) its theta start and stop.
    void FitThetaToSpace(bool wholeSphere);
    // The fixed angles of far-field option `FarField`: Full 3D the whole
    // space from theta 0 and phi 0 to 360, a vertical cut the theta range
    // of the space at the phi start, a horizontal cut (2) phi 0 to 360 at
    // the theta start; Custom (3) keeps every angle.
    void FitFarFieldAngles(bool wholeSphere);
    // Choosing a ground or a far-field option as the page's selectors do:
    // a change of the choice applies the rule above to the new choice.
    void SelectGround(int kind);
    void SelectFarField(int option);
    // Whether the chosen environment takes the whole sphere, as choosing a
    // ground and a far-field option judge it.
    bool WholeSphereForGround() const;
    bool WholeSphereForFarField() const;
};

// The fields of the page, in its order; the near-field axes run start, step,
// stop of the first axis, then of the second and the third.
enum class SetupField {
    FreqSingle,
    FreqList,
    FreqStart,
    FreqStep,
    FreqStop,
    FieldDielr,
    FieldMagr,
    GHeight,
    GConduct,
    GDielr,
    GMagr,
    RadialsNumber,
    RadialsLength,
    RadialsRadius,
    SDielr,
    SMagr,
    SlabThickness,
    SlabLx,
    SlabLy,
    X0,
    Y0,
    Z0,
    Distance,
    ThetaStart,
    ThetaStep,
    ThetaStop,
    PhiStart,
    PhiStep,
    PhiStop,
    Xf,
    Yf,
    Zf,
    NearAxis,  // NearAxis + 3 * axis + part
    InputPower = NearAxis + 9,
    Emajor,
    AxialRatio,
    DeltaRef,
    IncPhi,
    IncTheta,
    Gamma,
    QuadTol,
    InteractDist,
    SizeThreshold,
    RefImpedance,
};

// The near-field field of `axis` (0 to 2) and `part` (0 start, 1 step,
// 2 stop).
SetupField NearAxisField(int axis, int part);

// A refusal of Apply: the field, its message, and whether its text is no
// number or a number whose stored value would not be finite (the page then
// brings that field into view and focuses it).
struct SetupRefusal {
    SetupField field = SetupField::FreqSingle;
    QString message;
    bool unreadable = false;
};

// The first refusal, in Apply's order, of the values under the units of
// `s`: first the texts that are not storable numbers, then the ranges.
// Nothing when every field passes. A text the range checks read without
// the number check raises ConversionError.
std::optional<SetupRefusal> CheckSetupValues(const SetupValues& v, const AppSettingsBlock& s);

// What a store changed, for the results it makes invalid.
struct SetupChanges {
    bool solution = false;     // the matrix (and the stored factors)
    bool excitation = false;   // the incident wave's excitation only
    bool farField = false;     // the far-field points
    bool nearField = false;    // the near-field points
    bool frequencies = false;  // the frequencies (the calculator pages follow)
    bool refImpedance = false;
};

// Stores checked values into `s`: converts every field it stores first (a
// text that is no number raises ConversionError with nothing stored), runs
// `beforeBasisChange` once before anything is stored when the frequencies,
// the medium or the environment kind change, then stores each value whose
// text differs from the stored one and rebuilds the ground contacts of the
// model when the ground moves. A sweep's entries replace FreqList.
SetupChanges StoreSetupValues(SetupValues& v, AppSettingsBlock& s,
                              const std::function<void()>& beforeBasisChange);
