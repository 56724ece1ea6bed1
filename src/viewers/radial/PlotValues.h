// The plotted quantities of the polar viewer: from the stored field samples
// of the loaded slices to the chart's values, angles, maximum, beam indices,
// front ratios and scale, the unit text and the title.
//
// Families: A (linear values), A2 (E-total: the beam is found on the power),
// B (decibel quantities over the floor DBDepth below the pattern's peak),
// C (Axial Ratio [dB], the floor DBDepth below the largest axial ratio).
// A decibel value L (0 to DBDepth above its floor) is normalised as
// v = 1 - (S - L) / DBDepth, at least 0, with S the level of the outer ring,
// so that (1 - v) DBDepth is the decibels below the outer ring on both radial
// scales; RingStep is DBDepth / RingCount. Linear values are divided by S.
// Noise: a field component below 1e-10 of the plot's largest one counts
// as 0, and so does an axial ratio whose axes differ by less
// than that, and a linear value below 1e-10 of the quantity's largest value
// in the plot. A quantity whose values are then all equal is flat
// (PolarChart::Flat).
// A quantity whose divisors are zero (input power, loss-corrected input
// power, average or peak density, the medium's impedance) or whose offset is
// not finite draws no trace; its chart keeps the storage for the samples.
#pragma once

#include "model/Complex.h"
#include "viewers/common/PlotDirectivity.h"

#include <cstdint>
#include <string>

struct QuantityInfo {
    const char* caption;      // Plot menu caption
    const char* itemName;     // Plot menu item
    const char* unit;         // UnitText
    std::int32_t valueKind;   // 0 power-like, 1 field magnitude, 2 decibels
    char family;              // 'A', '2' (A2), 'B' or 'C'
    const char* titlePrefix;  // of the chart title
};

// The quantity of `code` (0 to 16); null outside.
const QuantityInfo* Quantity(int code);
// Whether `code` is one of the decibel quantities (2, 4, 6, 14, 16).
bool IsDecibelQuantity(int code);

// The per-sample terms of one slice record.
struct SampleTerms {
    double eta = 0.0;   // WaveImpedance
    double area = 0.0;  // SphereArea
    double inputPower = 0.0;
    double structureLoss = 0.0;
    double averageDensity = 0.0;
    double peakDensity = 0.0;
    double k = 0.0;  // inverse square of the wavelength in the medium
    std::int32_t groundKind = 0;
    // What the directivity (codes 1 and 2) refers to (PlotDirectivityBasis).
    DirectivityBasis directivity;
    // 1e-10 of the largest field component magnitude of the plot: field
    // components below it count as 0.
    double fieldFloor = 0.0;
    // The density the decibel quantities show DBDepth decibels under: the
    // peak density, or the largest density of the slices where every sample
    // lies deeper than that under the peak (a slice far off the peak, or a
    // file whose peak lies far above every sample), so that no level is
    // shown that no sample has.
    double decibelTop = 0.0;
};

// The share of a plot's peak below which a value counts as 0.
inline constexpr double kNoiseShare = 1e-10;

// `c`, or 0 when its magnitude is below `floor`.
complexd AboveFloor(complexd c, double floor);

// The power figures of the loaded slices, the peak the whole sphere's where
// their far field was computed over it.
PowerFigures SlicePowerFigures();

// The terms of the loaded record.
SampleTerms LoadedSampleTerms();

// The axial ratio of a sample: 0 linear, 1 circular polarisation; 0 also
// when the two circular parts differ by less than `floor` (the rounding noise
// of a linear field).
double AxialRatio(complexd ephi, complexd etheta, double floor = 0.0);
// The value of a linear quantity (codes 0, 1, 3, 5, 7 to 13, 15) of one
// sample, unnormalised, in its base unit; components below t.fieldFloor
// count as 0.
double LinearValue(int code, complexd ephi, complexd etheta, const SampleTerms& t);
// The decibel offset O of a family-B quantity: the quantity's level at the
// pattern's peak.
double DecibelOffset(int code, const SampleTerms& t);
// The same quantity's level at t.decibelTop.
double DecibelTopOffset(int code, const SampleTerms& t);
// Whether the quantity can be computed: its divisors are not zero and its
// offset is finite.
bool QuantityComputable(int code, const SampleTerms& t);

// The fixed angle naming slice 1 or 2 of the loaded record, as the title
// gives it without the degree sign: "Theta1 = 90" or "Phi2 = 0".
std::string SliceKey(int slice);

// Fills PlotChart from the loaded slices for PlotView and sets UnitText;
// returns the title (empty for an unknown code or plot kind).
std::string ComputeChartValues();
