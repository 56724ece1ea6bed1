/*
 * Holds the program-wide state that loading, drawing, the pointer read-out and the settings file
 * share. InitializePlotUnit puts it all back to the start values, and the plot window then loads
 * the settings over them. A loaded record enters through CommitSlices, which replaces the slices
 * and recomputes what is derived from them.
 */
#include "viewers/radial/RadialState.h"

#include <cmath>
#include <utility>

std::int32_t PlotKind = 0;
std::int32_t PlotView = 6;
std::uint8_t PlotLoaded = 0;
std::uint8_t PlotSaved = 1;
std::uint8_t ShowBeamLines = 1;
SliceData Slices;
PolarChart PlotChart;
// All zeros here, while the decibel slots are automatic at -100; ResetUserMaximum has to run
// before those slots count as automatic.
std::array<double, kQuantityCount> UserMaximum{};
double LargestAxialRatio = 0.0;
double DBDepth = 100.0;
std::uint8_t LineWidth = 2;
std::uint16_t BoldFonts = 1;
platform::Color BackgroundColor = platform::clSilver;
double SliceRotation1 = 0.0;
double SliceRotation2 = 0.0;
std::uint8_t LogScale = 1;
std::uint8_t ShowPoints = 0;
double AppliedRotation1 = 0.0;
double AppliedRotation2 = 0.0;
double WaveImpedance = 0.0;
double SphereArea = 0.0;
QString UnitText;
QString PlotName;
QString ViewerFolder;
QString LastFolder;

namespace {

// Slots by code: codes 0 to 11 their own; 15 -> 12, 16 -> 13, 12 -> 14,
// 13 -> 15, 14 -> 16.
constexpr int kSlots[kQuantityCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 12, 13};

}  // namespace

// Code 12 gives slot 14 and code 16 gives slot 13. A code outside 0 to 16 gives -1, which must not
// be used as an index into UserMaximum.
int QuantitySlot(int code) { return code >= 0 && code < kQuantityCount ? kSlots[code] : -1; }

double AutomaticMaximum(int slot)
{
    // The slots of Directivity [dBi], Gain [dBi], Radiation Pattern [dB],
    // Axial Ratio [dB] and RCS [dBsw].
    return slot == 2 || slot == 4 || slot == 6 || slot == 13 || slot == 16 ? -100.0 : 0.0;
}

void ResetUserMaximum()
{
    for (int slot = 0; slot < kQuantityCount; ++slot)
        UserMaximum[static_cast<std::size_t>(slot)] = AutomaticMaximum(slot);
}

void SetDefaultDisplaySettings()
{
    DBDepth = 100.0;
    LineWidth = 2;
    BoldFonts = 1;
    BackgroundColor = platform::clSilver;
    SliceRotation1 = 0.0;
    SliceRotation2 = 0.0;
    LogScale = 1;
    ShowPoints = 0;
    PlotView = 6;
}

void InitializePlotUnit()
{
    PlotKind = 0;
    PlotLoaded = 0;
    PlotSaved = 1;
    ShowBeamLines = 1;
    Slices = SliceData{};
    PlotChart = PolarChart{};
    ResetUserMaximum();
    LargestAxialRatio = 0.0;
    SetDefaultDisplaySettings();
    AppliedRotation1 = 0.0;
    AppliedRotation2 = 0.0;
    WaveImpedance = 0.0;
    SphereArea = 0.0;
    UnitText.clear();
    PlotName.clear();
    ViewerFolder.clear();
    LastFolder.clear();
}

void FinalizePlotUnit() { InitializePlotUnit(); }

void CommitSlices(SliceData&& data)
{
    // Comes first, because everything below reads Slices and `data` is left moved-from.
    Slices = std::move(data);
    // With both relative constants 1 this gives about 376.7 ohms; PlotEpsR must not be 0.
    WaveImpedance = std::sqrt(Slices.PlotMuR * kMu0 / (Slices.PlotEpsR * kVacuumPermittivity));
    SphereArea = kFourPi * Slices.PlotDistance * Slices.PlotDistance;
    // The new start angles are as loaded, with no rotation in them yet. Keeping the old amounts
    // would make the next rotation start from a turn this record never had.
    AppliedRotation1 = 0.0;
    AppliedRotation2 = 0.0;
    PlotChart.SetPointCounts(Slices.EphiValues1.Rows(), Slices.EphiValues2.Rows());
}
