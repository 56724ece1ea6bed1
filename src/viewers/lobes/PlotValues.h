// What the 3D scene shows of the loaded plot: the colour ranges of every
// quantity of the selected frequency, and the values, points, title, unit and
// scale limits of the plotted quantity.
//
// Quantities are chosen by their code (PlotView, 0 to 44); each code has a
// slot (0 to 28) that numbers its colour range and its unit choice. Near-field
// codes of the same row share a slot, since one near-field kind is loaded at
// a time:
//   codes 0-11 -> slots 0-11, 43 -> 12, 44 -> 13, 12-14 -> 14-16,
//   currents 15-18 -> 17-20, near E 19-30 -> 21-24, near H 31-42 -> 25-28.
//
// Values and ranges are in SI units (radians for the current phase); the
// logarithmic quantities (codes 2, 4, 6, 14, 44) hold their level in decibels
// plus DBDepth. A quantity whose formula divides by zero (input power equal
// to the structure loss, no input power, no average or peak density) is 0,
// never an infinity or NaN, in its values and its range; the directivity of
// a radiation plot without a divisor (DirectivityOmission) is left out with
// its reason (LobesView::LeftOut).
#pragma once

#include "settings/AppSettings.h"
#include "viewers/lobes/PlotData.h"
#include "viewers/lobes/Scene3D.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The free-space constants (kMu0 and kEpsilon0) are the settings' own.
inline constexpr double kEps0 = kEpsilon0;
inline constexpr int kQuantitySlotCount = 29;
inline constexpr std::int32_t kLastPlotView = 44;

struct ColorRange {
    float DataMax = 0.0f;
    float DataMin = 0.0f;
    float ScaleMax = 0.0f;  // top of the colour scale (DataMax unless the user set it)
    float ScaleMin = 0.0f;
};

// Slot of a quantity code, or -1 outside 0 to 44.
int QuantitySlotOf(std::int32_t plotView);

// Whether quantity code `code` is shown in decibels (the "[dB]" views), whose
// radii are shifted by DBDepth.
bool IsDecibelView(std::int32_t code);

// The quantity shown first after a load of `kind`, given the code in use.
std::int32_t StartPlotView(std::int32_t kind, std::int32_t current);

// The selected frequency for a fraction of the list: floor(count x fraction),
// always below `count` (0 for an empty list, a negative or NaN fraction).
std::uint16_t FrequencyIndexFor(std::uint16_t count, float fraction);

// The deepest dB depth taken. Levels below rounding noise (1e-10 of the
// largest field, 200 dB down) already read 0, so a deeper floor changes
// nothing drawn, and the depth is added to single-precision levels and limits.
inline constexpr double kLargestDbDepth = 1000.0;

// The selection and what ComputePlotValues leaves for the drawing.
struct LobesView {
    LobesView();

    std::int32_t PlotView = 5;
    std::uint16_t FrequencyIndex = 0;
    float FrequencyFraction = 0.0f;
    double DBDepth = 50.0;
    std::array<std::int32_t, kQuantitySlotCount> QuantityUnitIndex{};
    std::array<ColorRange, kQuantitySlotCount> ColorRangeTable{};

    // Far field and near field: one point per grid point, first index outer.
    std::vector<float> PlotX, PlotY, PlotZ;
    // Near field: the value per point; currents: colour values 0 to 1.
    std::vector<float> PlotValue;
    QString UnitText = QStringLiteral("W/m^2");
    double ValueUnitFactor = 1.0;  // shown value = stored value x factor
    QString PlotTitle;
    ColorRange ActiveColorRange;
    // Decibel quantities whose floor value lies below 0 (a peak level under
    // 0 dB, a largest axial ratio under 1): the magnitude of that floor,
    // which the pattern drawing adds to every radius so that no point passes
    // through the centre. 0 otherwise.
    float FloorShift = 0.0f;
    // The reason the plotted quantity is left out at the selected frequency
    // (a directivity without a divisor: the plot shows its gain), or null.
    // The surface then lies at the centre and the overlay gives the reason.
    const char* LeftOut = nullptr;
};

// Metres to the display length unit (0 um, 1 mm, 2 cm, 3 m, 4 in, 5 ft); 0
// for an unknown unit.
double LengthFactor(std::int32_t unit);

// The units the preferences offer for a quantity slot, in list order, with
// the factor of each (shown value = stored value x factor). Empty for a slot
// outside 0 to 28.
struct PreferenceUnit {
    const char* text;  // UTF-8
    double factor;
};
std::vector<PreferenceUnit> PreferenceUnitsOf(int slot);
int PreferenceUnitCount(int slot);
// The decibel slots, whose colour limits are held shifted by DBDepth.
bool IsDbSlot(int slot);

// The impedance of the medium and the area of the sphere of the far field.
double WaveImpedanceOf(const PlotData& plot);
double SphereAreaOf(const PlotData& plot);

// Fills the colour ranges of every quantity of the loaded kind for the
// selected frequency, scale limits set to the data range. Entries of other
// kinds keep what they hold.
void ComputeColorRange(const PlotData& plot, LobesView& view);

// Computes the plotted quantity of view.PlotView at the selected frequency.
// Shows "Null Field", "Null Axial Ratio." or "Null Current Distribution"
// (platform::ShowMessage) when the quantity is zero everywhere; the shown
// scale limits then stay as they were. A directivity left out (LeftOut)
// shows no box: its range is 0 and the overlay says why.
void ComputePlotValues(const PlotData& plot, LobesView& view, Axis3D& axes);
