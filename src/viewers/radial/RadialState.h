// The state of the polar viewer: the loaded slices, the chart, the plotted
// quantity and the display settings, one instance each for the program.
//
// InitializePlotUnit sets everything to the start values (as before any
// settings file is read); the tests call it before each case.
#pragma once

#include "platform/Canvas.h"
#include "settings/AppSettings.h"
#include "viewers/radial/PolarChart.h"
#include "viewers/radial/SliceData.h"

#include <QString>

#include <array>
#include <cstdint>
#include <numbers>

// The vacuum permeability kMu0 (1.256637061435917e-06) comes with the
// settings; the permittivity that goes with it:
inline constexpr double kVacuumPermittivity = 8.85418781762e-12;
inline constexpr double kFourPi = 4.0 * std::numbers::pi;

// Number of plotted quantities (codes 0 to 16).
inline constexpr int kQuantityCount = 17;

extern std::int32_t PlotKind;
extern std::int32_t PlotView;
extern std::uint8_t PlotLoaded;
extern std::uint8_t PlotSaved;
extern std::uint8_t ShowBeamLines;

// The loaded record: its fields and the four sample columns.
extern SliceData Slices;
extern PolarChart PlotChart;

// Scale maximum typed for each quantity's slot (the slot of a code is given
// by QuantitySlot); AutomaticMaximum(slot) means the scale follows the data.
extern std::array<double, kQuantityCount> UserMaximum;
// The largest axial ratio of slice 1, left by the last Axial Ratio [dB]
// computation (its floor and its read-out start from it).
extern double LargestAxialRatio;

// Display settings (kept in "vl_radial.cfg").
extern double DBDepth;  // positive decibels below the peak
// The depths a decibel chart is drawn for: below a hundredth of a decibel
// every pattern reads uniform, and past a thousand decibels the floor
// nears the smallest double. The dialog refuses a depth outside, a
// settings file's is brought inside.
inline constexpr double kLeastDBDepth = 0.01;
inline constexpr double kMostDBDepth = 1000.0;
// The largest maximum a decibel scale may be typed with, either sign: a
// ring step of the least depth still tells the rings below it apart.
inline constexpr double kMostDecibelMaximum = 10000.0;
extern std::uint8_t LineWidth;
extern std::uint16_t BoldFonts;
extern platform::Color BackgroundColor;
extern double SliceRotation1;  // radians
extern double SliceRotation2;
extern std::uint8_t LogScale;
extern std::uint8_t ShowPoints;

// The rotations already added to the loaded start angles: a rotation entered
// again turns the slice from its start as loaded, not once more.
extern double AppliedRotation1;
extern double AppliedRotation2;

// sqrt(mu / eps) of the medium and 4 pi distance^2, set by every load.
extern double WaveImpedance;
extern double SphereArea;

extern QString UnitText;
extern QString PlotName;
extern QString ViewerFolder;
extern QString LastFolder;

// The automatic value of a quantity's scale slot: 0, or -100 for the slots of
// the decibel quantities.
double AutomaticMaximum(int slot);
// The scale slot of quantity `code` (0 to 16).
int QuantitySlot(int code);
// Every scale automatic again.
void ResetUserMaximum();

// The display settings at their start values.
void SetDefaultDisplaySettings();
// Everything at its start values: no plot, empty slices and chart.
void InitializePlotUnit();
void FinalizePlotUnit();

// Takes a fully read record over and derives the medium's impedance and the
// sphere area from it; the chart's storage follows the sample counts.
void CommitSlices(SliceData&& data);
