// The loaded plot of the XY chart viewer: its point holders, its record
// values and the window's state, one instance each for the whole run.
//
// The loader writes them (a kind overwrites only its own values and holders;
// everything else keeps the previous plot's), the plot composer and the
// record writers of Save As read them. Everything runs on the window's thread.
#pragma once

#include "files/PlotMatrix.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// ---- Point holders: n rows, 1 column, origins 0; row i is point i ----
extern std::unique_ptr<Matrix> ComplexValues;    // kinds 0, 1, 2 (subkinds 0-4), 3, 4
extern std::unique_ptr<Matrixd> RealValues;      // kinds 2 (subkinds 5-8), 5, 7
extern std::unique_ptr<Matrix> EphiValues;       // kinds 6, 8, 9
extern std::unique_ptr<Matrix> EthetaValues;     // kinds 6, 8, 9
extern std::unique_ptr<Matrix> FieldComponent1;  // kinds 10-21, first component
extern std::unique_ptr<Matrix> FieldComponent2;
extern std::unique_ptr<Matrix> FieldComponent3;
// x of every point (Hz, or metres along the wire); kinds 0-7 and 16-21.
extern std::vector<double> XValues;

// Axis unit captions and factors, written by the plot composer.
extern QString XUnitText;
extern QString YUnitText;
extern double XUnitFactor;
extern double YUnitFactor;

// ---- Record values ----
extern std::int32_t PlotKind;
extern std::int32_t PlotSubKind;
extern std::int32_t PlotView;
extern std::uint8_t XUnitIndex;
extern std::int32_t PlotFrequencyUnit;  // 0 Hz, 1 KHz, 2 MHz, 3 GHz
extern std::int32_t PlotLengthUnit;     // 0 um, 1 mm, 2 cm, 3 m, 4 in, 5 ft
extern double PlotFrequency;            // Hz; kinds 0, 8, 9, 10-15
extern double PlotEpsR;                 // kinds 6, 8-21
extern double PlotMuR;
extern double PlotDistance;  // m; kinds 6, 8, 9
extern double PlotPhi;       // rad; kind 6
extern double PlotTheta;
extern std::uint8_t PlotCutFlag;  // kinds 8, 9: 1 when phi varies along the cut
extern double PlotFixedAngle;     // rad
extern double PlotAngleStart;
extern double PlotAngleStep;
extern double PlotPeakDensity;  // W/m^2
extern double PlotAverageDensity;
extern double PlotInputPower;  // W, or the incident amplitude (V/m) for kind 9
extern double PlotStructureLoss;
extern std::int32_t PlotFarFieldOption;  // kept to be written back
extern std::int32_t PlotGroundType;
extern std::int32_t PlotSlabType;  // kept to be written back
extern std::int32_t LineAxis;      // kinds 10-15: 0 z/Z/Phi, 1 x/R/R, 2 y/Phi/Theta
extern double PlotCoordinate1;     // kinds 10-21
extern double PlotCoordinate2;
extern double PlotCoordinate3;  // kinds 16-21
extern double PlotLineStart;    // kinds 10-15
extern double PlotLineStep;
extern double PlotLineStop;       // kept to be written back
extern double PlotWaveImpedance;  // ohms; derived on load
extern double PlotSphereArea;     // 4 pi R^2, m^2; kinds 8, 9

inline constexpr double FreeSpacePermittivity = 8.85418781762e-12;      // F/m
inline constexpr double FreeSpacePermeability = 1.256637061435917e-06;  // H/m

// ---- Window state ----
extern QString PlotName;        // without folder and extension
extern QString PlotWorkFolder;  // folder of "Zavuz.tmp" and of the settings file
extern QString PlotLastFolder;  // folder of the last opened or saved plot
extern std::uint8_t PlotLoaded;
extern std::uint8_t PlotSaved;

// The unit's start-up: creates the seven empty holders and sets every value
// to its start value. Counted: only the first of nested requests acts, and
// only the matching last FinalizePlotUnit.
void InitializePlotUnit();
void FinalizePlotUnit();
// Frees the holders and the x values (the exit handlers); safe to repeat.
void ReleasePlotHolders();
