/*
 * Turns the complex E-phi and E-theta samples of the loaded slices into the values, angles and
 * read-out figures of the polar chart for the selected quantity. ComputeChartValues drives it: it
 * reads the shared slice, view and depth settings, gathers the common divisors and floors once
 * through LoadedSampleTerms, and writes the shared chart, the unit text and, for the axial ratio
 * in dB, its largest value. Linear quantities are divided by the outer ring's value, while decibel
 * quantities are first turned into levels above a floor. The beam is found on first-pass values,
 * before a second pass or the scaling replaces them.
 */
#include "viewers/radial/PlotValues.h"

#include "files/AxialRatioDecibels.h"
#include "files/GainLeftOut.h"
#include "files/PlotRecords.h"
#include "viewers/radial/CText.h"
#include "viewers/radial/RadialState.h"
#include "widgets/AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr double kHalfRoot2 = 0.7071067811865475;

// The row number is the quantity code that the switches below use, so rows and cases must keep the
// same order. The letter picks the path in ComputeChartValues: 'A' keeps its first-pass linear
// values, '2' finds the beam on the power and then recomputes the field, 'B' makes levels from the
// power and 'C' from the axial ratio. The number 2 before the letter marks decibels.
const QuantityInfo kQuantities[kQuantityCount] = {
    {"Power Density", "PoyntingVector1", "W/m²", 0, 'A', "Power Density"},
    {"Directivity", "Directivity1", "", 0, 'A', "Directivity"},
    {"Directivity [dBi]", "DirectivitydBi1", "dBi", 2, 'B', "Directivity [dBi]"},
    {"Gain", "Gain1", "", 0, 'A', "Gain"},
    {"Gain [dBi]", "GaindBi1", "dBi", 2, 'B', "Gain [dBi]"},
    {"Radiation Pattern", "RadiationPattern1", "", 0, 'A', "Radiation Pattern"},
    {"Radiation Pattern [dB]", "RadiationPatterndB1", "dB", 2, 'B', "Radiation Pattern [dB]"},
    {"E-total", "Etotal1", "V/m", 0, '2', "Total E-Field"},
    {"E-theta", "Etheta1", "V/m", 1, 'A', "E-theta Field"},
    {"E-phi", "Ephi1", "V/m", 1, 'A', "E-phi Field"},
    {"E-right", "Eright1", "V/m", 1, 'A', "E-right Field"},
    {"E-left", "Eleft1", "V/m", 1, 'A', "E-left Field"},
    {"RCS", "RCS1", "m²", 0, 'A', "Radar Cross Section"},
    {"RCS (square WL)", "RCSWL1", "lambda²", 0, 'A', "Radar Cross Section [lambda²]"},
    {"RCS [dBsw]", "RCSdB1", "dB", 2, 'B', "Radar Cross Section [dBsw]"},
    {"Axial Ratio", "AxialRatio1", "", 0, 'A', "Axial Ratio"},
    {"Axial Ratio [dB]", "AxialRatiodB1", "dB", 2, 'C', "Axial Ratio [dB]"},
};

double Power(complexd ephi, complexd etheta) { return std::norm(ephi) + std::norm(etheta); }

// |E-theta + j E-phi| and |E-theta - j E-phi|.
void CircularParts(complexd ephi, complexd etheta, double& a, double& b)
{
    // Multiplying by j turns (re, im) into (-im, re). With E-theta = 1 and E-phi = -j the product
    // is 1, so a = 2 and b = 0: a purely circular field leaves one part empty.
    const complexd jEphi(-ephi.imag(), ephi.real());
    a = std::abs(etheta + jEphi);
    b = std::abs(etheta - jEphi);
}

bool Finite(double x) { return std::isfinite(x); }

std::string DegreesText(double radians)
{
    // The six digits of %g hide the rounding of the conversion, so half of pi prints as 90.
    return CText("%g", radians * 180.0 * (1.0 / std::numbers::pi));
}

// The title: the quantity's prefix, the frequency in its unit and the fixed
// angles of the slices.
std::string Title(const QuantityInfo& q)
{
    static const double kFactors[] = {1.0, 0.001, 1e-6, 1e-9};
    static const char* const kUnits[] = {"Hz", "KHz", "MHz", "GHz"};
    // The unit indexes both tables, so a value outside 0 to 3 must not reach them; it leaves the
    // frequency in Hz without a unit text. With unit 2, 3e8 Hz reads "300 MHz".
    const std::int32_t unit = Slices.PlotFrequencyUnit;
    const bool known = unit >= 0 && unit <= 3;
    const double factor = known ? kFactors[unit] : 1.0;
    const char* unitText = known ? kUnits[unit] : "";
    const std::string head =
        CText("%s at %g %s - ", q.titlePrefix, Slices.PlotFrequency * factor, unitText);
    const std::string fixed1 = DegreesText(Slices.SliceFixed1);
    const std::string fixed2 = DegreesText(Slices.SliceFixed2);
    const bool theta1 = Slices.CutFlag1 == 1;
    const bool theta2 = Slices.CutFlag2 == 1;
    if (PlotKind == 0 || PlotKind == 1)
        return head + (theta1 ? "Theta = " : "Phi = ") + fixed1 + "°";
    if (PlotKind == 2 || PlotKind == 3)
        return head + (theta1 ? "Theta1 = " : "Phi1 = ") + fixed1 + "°, " +
               (theta2 ? "Theta2 = " : "Phi2 = ") + fixed2 + "°";
    return {};
}

// The beam indices may lie outside an empty or short slice; such an index reads as 0.
double At(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }

// A chart with any value, angle or read-out figure that is no finite number
// draws nothing, like a quantity whose divisors are zero; NotFinite tells the
// read-out.
void EmptyUnlessFinite(PolarChart& chart)
{
    const auto finite = [](const std::vector<double>& v, std::size_t n) {
        // The check covers the samples in use and stops at the end of the storage if a count is
        // larger.
        n = std::min(n, v.size());
        return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n),
                           [](double x) { return std::isfinite(x); });
    };
    const bool ok = finite(chart.Values1, chart.Count1) && finite(chart.Angles1, chart.Count1) &&
                    finite(chart.Values2, chart.Count2) && finite(chart.Angles2, chart.Count2) &&
                    std::isfinite(chart.MaxValue) && std::isfinite(chart.MaxAngle) &&
                    std::isfinite(chart.RearValue) && std::isfinite(chart.BackValue) &&
                    std::isfinite(chart.ScaleMax) && std::isfinite(chart.RingStep) &&
                    std::isfinite(chart.FrontToRear) && std::isfinite(chart.FrontToBack) &&
                    std::isfinite(chart.Beamwidth);
    if (ok)
        return;
    chart.Empty();
    chart.NotFinite = true;
}

// Sets to 0 the values of both slices below the noise share of their
// largest value.
void ZeroNoise(std::vector<double>& values1, std::size_t n1, std::vector<double>& values2,
               std::size_t n2)
{
    n1 = std::min(n1, values1.size());
    n2 = std::min(n2, values2.size());
    // The peak spans both slices, so they share one floor. A NaN neither raises the peak nor
    // compares below the floor; it stays in place for EmptyUnlessFinite to find.
    double peak = 0.0;
    for (std::size_t i = 0; i < n1; ++i)
        peak = std::max(peak, values1[i]);
    for (std::size_t i = 0; i < n2; ++i)
        peak = std::max(peak, values2[i]);
    const double floor = kNoiseShare * peak;
    for (std::size_t i = 0; i < n1; ++i)
        if (std::fabs(values1[i]) < floor)
            values1[i] = 0.0;
    for (std::size_t i = 0; i < n2; ++i)
        if (std::fabs(values2[i]) < floor)
            values2[i] = 0.0;
}

// Marks a chart flat when the values of both slices (as computed, before
// normalisation) lie within the noise share of each other: then there is no
// beam and the beam figures are cleared.
void NoteFlat(PolarChart& chart)
{
    const std::size_t n1 = std::min<std::size_t>(chart.Count1, chart.Values1.size());
    const std::size_t n2 = std::min<std::size_t>(chart.Count2, chart.Values2.size());
    if (n1 == 0)
        return;
    double low = chart.Values1[0];
    double high = low;
    for (std::size_t i = 0; i < n1; ++i) {
        low = std::min(low, chart.Values1[i]);
        high = std::max(high, chart.Values1[i]);
    }
    for (std::size_t i = 0; i < n2; ++i) {
        low = std::min(low, chart.Values2[i]);
        high = std::max(high, chart.Values2[i]);
    }
    // Values that are all 0 give 0 <= 0 and count as flat. In the ratio test below, fields halve
    // the exponent because power goes with their square: a spread of 3 dB would be a ratio of
    // about 0.50 in power but 0.71 in field.
    chart.Flat = high - low <= kNoiseShare * std::max(std::fabs(low), std::fabs(high));
    // Levels in decibels spread by their difference; linear powers and
    // fields by their ratio.
    if (chart.ValueKind == 2)
        chart.Uniform = high - low <= kUniformDecibels;
    else
        chart.Uniform =
            low >= 0.0 && low >= high * std::pow(10.0, -0.1 * kUniformDecibels /
                                                           (chart.ValueKind == 1 ? 2.0 : 1.0));
    chart.Uniform = chart.Uniform || chart.Flat;
    if (!chart.Flat)
        return;
    // This has to follow FindBeam, so that these figures replace the ones found on mere rounding
    // differences.
    chart.HalfPowerIndex1 = chart.HalfPowerIndex2 = chart.MaxIndex;
    chart.Beamwidth = 0.0;
}

}  // namespace

const QuantityInfo* Quantity(int code)
{
    // A code outside the table gives null, which callers must test before they use the row.
    return code >= 0 && code < kQuantityCount ? &kQuantities[code] : nullptr;
}

bool IsDecibelQuantity(int code)
{
    const QuantityInfo* q = Quantity(code);
    return q && q->valueKind == 2;
}

std::string SliceKey(int slice)
{
    // Any slice number other than 2 reads the data of slice 1, though the number itself goes into
    // the text. Slice 1 at a fixed phi of half pi gives "Phi1 = 90".
    const bool theta = (slice == 2 ? Slices.CutFlag2 : Slices.CutFlag1) == 1;
    const double fixed = slice == 2 ? Slices.SliceFixed2 : Slices.SliceFixed1;
    return (theta ? "Theta" : "Phi") + std::to_string(slice) + " = " + DegreesText(fixed);
}

// The comparison is strict, so a floor of 0 keeps every sample, and applying the same floor twice
// changes nothing. Callers can therefore pass samples that are already cleaned.
complexd AboveFloor(complexd c, double floor) { return std::abs(c) < floor ? complexd{} : c; }

PowerFigures SlicePowerFigures()
{
    // The values are matched to the members by position, so this order must follow the declaration
    // of PowerFigures.
    return {Slices.PlotDistance,
            Slices.PeakDensity,
            Slices.AverageDensity,
            Slices.InputPower,
            Slices.StructureLoss,
            Slices.PlotGroundKind,
            PatternCutPeakOverWholeSphere(Slices.PlotFarFieldOption)};
}

SampleTerms LoadedSampleTerms()
{
    SampleTerms t;
    // One peak is taken over both slices and both components, so a component that is tiny beside
    // the other is cleared as rounding noise instead of being judged by its own size.
    double peak = 0.0;
    for (const auto& [ephi, etheta] : {std::pair{&Slices.EphiValues1, &Slices.EthetaValues1},
                                       std::pair{&Slices.EphiValues2, &Slices.EthetaValues2}})
        for (std::uint16_t i = 0; i < ephi->Rows() && i < etheta->Rows(); ++i)
            peak = std::max({peak, std::abs(ephi->Get(i, 0)), std::abs(etheta->Get(i, 0))});
    // (Huge samples whose magnitude is no finite number leave no floor.)
    t.fieldFloor = std::isfinite(peak) ? kNoiseShare * peak : 0.0;
    t.eta = WaveImpedance;
    t.area = SphereArea;
    t.inputPower = Slices.InputPower;
    t.structureLoss = Slices.StructureLoss;
    t.averageDensity = Slices.AverageDensity;
    t.peakDensity = Slices.PeakDensity;
    // Frequency squared times permeability and permittivity is 1 / wavelength² in the medium.
    // Multiplying by it turns an area into square wavelengths.
    t.k = Slices.PlotFrequency * Slices.PlotFrequency * kMu0 * Slices.PlotMuR *
          kVacuumPermittivity * Slices.PlotEpsR;
    t.groundKind = Slices.PlotGroundKind;
    t.directivity = PlotDirectivityBasis(SlicePowerFigures());
    // The decibel scale normally hangs from the peak density. If the slices stay further below it
    // than the depth, every level would be 0, so their own largest density becomes the top. At a
    // depth of 40 the share is 1e-4: with a peak of 1, a largest density of 1e-6 becomes the top,
    // while 0.5 leaves the peak in place. The field floor and impedance must be set before this
    // loop.
    const double depthShare = std::pow(10.0, -0.1 * DBDepth);
    double largest = 0.0;
    for (const auto& [ephi, etheta] : {std::pair{&Slices.EphiValues1, &Slices.EthetaValues1},
                                       std::pair{&Slices.EphiValues2, &Slices.EthetaValues2}})
        for (std::uint16_t i = 0; i < ephi->Rows() && i < etheta->Rows(); ++i)
            largest = std::max(largest, Power(AboveFloor(ephi->Get(i, 0), t.fieldFloor),
                                              AboveFloor(etheta->Get(i, 0), t.fieldFloor)) /
                                            t.eta);
    t.decibelTop = largest > 0.0 && largest < t.peakDensity * depthShare ? largest : t.peakDensity;
    return t;
}

double AxialRatio(complexd ephi, complexd etheta, double floor)
{
    // The result is the minor over the major axis of the polarisation ellipse, from 0 for linear
    // to 1 for circular. With E-theta = 2 and E-phi = -j the parts are 3 and 1, giving 2 / 4 =
    // 0.5. A difference below the floor counts as linear, and the test for a zero sum prevents 0 /
    // 0.
    double a = 0.0, b = 0.0;
    CircularParts(AboveFloor(ephi, floor), AboveFloor(etheta, floor), a, b);
    const double difference = std::fabs(a - b);
    return a + b == 0.0 || difference < floor ? 0.0 : difference / (a + b);
}

double LinearValue(int code, complexd ephi, complexd etheta, const SampleTerms& t)
{
    // The divisors are not tested here, so QuantityComputable has to be asked first. Decibel codes
    // fall to the default and give 0, since ComputeChartValues forms their levels from the power
    // or the axial ratio.
    ephi = AboveFloor(ephi, t.fieldFloor);
    etheta = AboveFloor(etheta, t.fieldFloor);
    const double p = Power(ephi, etheta);
    double a = 0.0, b = 0.0;
    switch (code) {
    case 0:
        return p / t.eta;
    case 1:
        // Over free space and a perfect ground the radiated power is the
        // input power less the losses, or the sphere's where that difference
        // does not give it; over the lossy grounds the average density of
        // the pattern stands for it (PlotDirectivityBasis).
        if (t.directivity.overRadiatedPower)
            return p * t.area / (t.directivity.divisor * t.eta);
        return p / (t.eta * t.directivity.divisor);
    case 3:
        return p * t.area / (t.eta * t.inputPower);
    case 5:
        return p / (t.eta * t.peakDensity);
    case 7:
        return std::sqrt(p);
    case 8:
        return std::abs(etheta);
    case 9:
        return std::abs(ephi);
    case 10:
        CircularParts(ephi, etheta, a, b);
        // The factor makes the squares of the right and left parts add up to the total power: |x +
        // y|² + |x - y|² is twice |x|² + |y|².
        return a * kHalfRoot2;
    case 11:
        CircularParts(ephi, etheta, a, b);
        return b * kHalfRoot2;
    case 12:
        return p * t.area / (t.inputPower * t.inputPower);
    case 13:
        return p * t.k * t.area / (t.inputPower * t.inputPower);
    case 15:
        return AxialRatio(ephi, etheta, t.fieldFloor);
    default:
        return 0.0;
    }
}

double DecibelOffset(int code, const SampleTerms& t)
{
    // The offset is the quantity's decibel value at the peak density, using the same divisors as
    // LinearValue. For the gain, area times peak density at twice the input power gives about 3.01
    // dBi. The radiation pattern has offset 0, as its peak is its own reference.
    switch (code) {
    case 2:
        if (t.directivity.overRadiatedPower)
            return 10.0 * std::log10(t.area * t.peakDensity / t.directivity.divisor);
        return 10.0 * std::log10(t.peakDensity / t.directivity.divisor);
    case 4:
        return 10.0 * std::log10(t.area * t.peakDensity / t.inputPower);
    case 14:
        return 10.0 *
               std::log10(t.k * t.area * t.eta * t.peakDensity / (t.inputPower * t.inputPower));
    default:
        return 0.0;
    }
}

double DecibelTopOffset(int code, const SampleTerms& t)
{
    const double offset = DecibelOffset(code, t);
    // LoadedSampleTerms copies the peak density when it keeps it, so exact equality is reliable
    // here, and returning early also avoids 0 / 0. A top at a millionth of the peak lowers the
    // offset by 60 dB.
    if (t.decibelTop == t.peakDensity)
        return offset;
    return offset + 10.0 * std::log10(t.decibelTop / t.peakDensity);
}

bool QuantityComputable(int code, const SampleTerms& t)
{
    // A directivity that is left out counts as a zero divisor, which rejects both directivity
    // codes through the same test as the others.
    const double directivity = t.directivity.leftOut ? 0.0 : t.directivity.divisor;
    const auto nonZero = [](double x) { return x != 0.0 && Finite(x); };
    switch (code) {
    case 0:
    case 6:
        return nonZero(t.eta);
    case 1:
        return nonZero(t.eta) && nonZero(directivity);
    case 2:
    case 4:
    case 14:
        // The logarithm of a zero or negative ratio is not finite, so the offset itself is tested
        // as well as its divisors.
        return nonZero(t.eta) && nonZero(t.inputPower) && (code != 2 || nonZero(directivity)) &&
               Finite(DecibelOffset(code, t));
    case 3:
        return nonZero(t.eta) && nonZero(t.inputPower);
    case 5:
        return nonZero(t.eta) && nonZero(t.peakDensity);
    case 12:
    case 13:
        // The square is tested because it is the actual divisor: a tiny input power such as 1e-170
        // is not 0, but its square is.
        return nonZero(t.inputPower * t.inputPower);
    default:
        return true;
    }
}

std::string ComputeChartValues()
{
    // The order matters: first pass, FindBeam, second pass where the family needs one, NoteFlat,
    // the read-out figures, and the scaling last. The figures are taken in the quantity's unit,
    // while the values left in the chart are fractions of the outer ring. A quantity that cannot
    // be drawn still returns its title.
    PolarChart& chart = PlotChart;
    const std::uint16_t n1 = Slices.EphiValues1.Rows();
    const std::uint16_t n2 = Slices.EphiValues2.Rows();
    // The storage always holds one value and angle per sample; the counts
    // come back after a quantity that could not be drawn.
    if (chart.Values1.size() != n1 || chart.Values2.size() != n2)
        chart.SetPointCounts(n1, n2);
    chart.Count1 = n1;
    chart.Count2 = n2;
    chart.NotFinite = false;
    chart.Flat = false;
    chart.Uniform = false;
    chart.NoHalfPower = false;
    chart.LeftOut = nullptr;

    const QuantityInfo* q = Quantity(PlotView);
    if (!q) {
        // A code no quantity has (a damaged settings file): nothing to draw.
        chart.Empty();
        return {};
    }
    UnitText = QString::fromUtf8(q->unit);
    chart.ValueKind = q->valueKind;
    const int code = PlotView;
    // The slot, not the code, indexes the typed maxima in UserMaximum.
    const std::size_t slot = static_cast<std::size_t>(QuantitySlot(code));
    const SampleTerms t = LoadedSampleTerms();
    const double depth = DBDepth;
    const std::string title = Title(*q);

    // A radiation plot whose directivity has no divisor shows its gain; the
    // directivity quantities are left out with their reason.
    const bool radiation =
        PlotKind == RadialPlotKind::OneSlice || PlotKind == RadialPlotKind::TwoSlices;
    if ((code == 1 || code == 2) && radiation)
        chart.LeftOut = t.directivity.leftOut;
    // One without an input power (the run shows no gain at its frequency)
    // leaves the gain quantities out with their reason.
    if ((code == 3 || code == 4) && radiation && GainLeftOut(t.inputPower))
        chart.LeftOut = kGainLeftOutReason;
    if (chart.LeftOut || !QuantityComputable(code, t)) {
        chart.Empty();
        // These are reset so that the read-out shows no figures of the quantity drawn before.
        chart.MaxIndex = chart.HalfPowerIndex1 = chart.HalfPowerIndex2 = 0;
        chart.RearIndex = chart.BackIndex = 0;
        chart.MaxValue = chart.RearValue = chart.BackValue = 0.0;
        chart.MaxAngle = 0.0;
        chart.FrontToRear = chart.FrontToBack = 0.0;
        chart.Beamwidth = 0.0;
        chart.ScaleMax = 0.0;
        chart.RingStep = 0.0;
        return title;
    }

    const auto angle1 = [&](std::uint16_t i) { return i * Slices.SliceStep1 + Slices.SliceStart1; };
    const auto angle2 = [&](std::uint16_t i) { return i * Slices.SliceStep2 + Slices.SliceStart2; };
    const auto sample1 = [&](std::uint16_t i, double& p, double& ar, double& lin) {
        const complexd ephi = AboveFloor(Slices.EphiValues1.Get(i, 0), t.fieldFloor);
        const complexd etheta = AboveFloor(Slices.EthetaValues1.Get(i, 0), t.fieldFloor);
        // The power here is the plain squared field; the wave impedance is divided out later, in
        // LinearValue or in the decibel level.
        p = Power(ephi, etheta);
        ar = AxialRatio(ephi, etheta, t.fieldFloor);
        lin = LinearValue(code, ephi, etheta, t);
    };
    const auto sample2 = [&](std::uint16_t i, double& p, double& ar, double& lin) {
        const complexd ephi = AboveFloor(Slices.EphiValues2.Get(i, 0), t.fieldFloor);
        const complexd etheta = AboveFloor(Slices.EthetaValues2.Get(i, 0), t.fieldFloor);
        p = Power(ephi, etheta);
        ar = AxialRatio(ephi, etheta, t.fieldFloor);
        lin = LinearValue(code, ephi, etheta, t);
    };

    double m1 = 0.0;
    double m2 = 0.0;
    // The sample of slice 2 that holds its largest value.
    std::uint16_t max2 = 0;
    const auto note2 = [&](std::uint16_t i, double v) {
        // With >= the last of equal values wins, and an empty slice 2 leaves both at 0. Each path
        // notes slice 2 in one pass, with the same kind of value as the m1 it is compared with.
        if (v >= m2) {
            m2 = v;
            max2 = i;
        }
    };
    // The angle of the plot's largest value: slice 1's unless slice 2 holds
    // a larger one.
    const auto setMaxAngle = [&](double slice1Max) {
        // A tie goes to slice 1, and the index test keeps an empty slice 2 from being read.
        chart.MaxAngle =
            m2 > slice1Max && max2 < n2 ? chart.Angles2[max2] : chart.Angle1(chart.MaxIndex);
    };
    chart.MaxIndex = 0;
    double p = 0.0, ar = 0.0, lin = 0.0;

    // First pass over slice 1: the values the beam is found on (the power
    // for E-total and the decibel quantities, the axial ratio for its
    // decibel form), their angles, the maximum and its index.
    for (std::uint16_t i = 0; i < n1; ++i) {
        sample1(i, p, ar, lin);
        const double v = q->family == 'A' ? lin : q->family == 'C' ? ar : p;
        chart.Values1[i] = v;
        chart.Angles1[i] = angle1(i);
        // The first sample always sets the maximum, and later equal ones move it: values 1, 3, 3,
        // 2 give index 2. On a slice closed at 360 degrees with its peak at 0, the closing sample
        // is the one marked.
        if (i == 0 || v >= m1) {
            m1 = v;
            chart.MaxIndex = i;
        }
    }
    if (q->family == 'A') {
        for (std::uint16_t i = 0; i < n2; ++i) {
            sample2(i, p, ar, lin);
            chart.Values2[i] = lin;
            chart.Angles2[i] = angle2(i);
            note2(i, lin);
        }
    }
    // Linear values below the noise share of the largest count as 0 (the
    // beam is found on them as shown).
    if (q->family == 'A')
        ZeroNoise(chart.Values1, n1, chart.Values2, n2);
    else if (q->family == '2')
        ZeroNoise(chart.Values1, n1, chart.Values2, 0);
    // This must run before the values are replaced or scaled. For family '2' the noise step above
    // gets a count of 0 for slice 2, whose values are filled in further down.
    chart.FindBeam(Slices.CutFlag1, Slices.PlotGroundKind, Slices.PlotFiniteSlab);

    // The index stays valid for E-total because the square root keeps the order of the powers.
    const std::uint16_t maxIndex = chart.MaxIndex;
    if (q->family == 'A' || q->family == '2') {
        if (q->family == '2') {
            for (std::uint16_t i = 0; i < n1; ++i) {
                sample1(i, p, ar, lin);
                chart.Values1[i] = lin;
                // The maximum restarts at the first sample, since m1 still holds a power: 100 left
                // over from the first pass would hide the field maximum of 10.
                m1 = i == 0 ? lin : std::max(m1, lin);
            }
            for (std::uint16_t i = 0; i < n2; ++i) {
                sample2(i, p, ar, lin);
                chart.Values2[i] = lin;
                chart.Angles2[i] = angle2(i);
                note2(i, lin);
            }
            ZeroNoise(chart.Values1, n1, chart.Values2, n2);
        }
        NoteFlat(chart);
        const double top = At(chart.Values1, maxIndex);
        const double rear = At(chart.Values1, chart.RearIndex);
        const double back = At(chart.Values1, chart.BackIndex);
        // The value -1 marks a ratio without a divisor; a true ratio of these magnitudes is not
        // negative.
        chart.FrontToRear = rear == 0.0 ? -1.0 : top / rear;
        chart.FrontToBack = back == 0.0 ? -1.0 : top / back;
        setMaxAngle(m1);
        // The slices are merged after setMaxAngle, which needs the maximum of slice 1 alone to
        // tell which slice holds the peak.
        m1 = std::max(m1, m2);
        chart.MaxValue = m1;
        chart.RearValue = rear;
        chart.BackValue = back;
        const double setting = UserMaximum[slot];
        // A setting of 0 means automatic. With a largest value of 8 the ring stands for 8 and a
        // value of 2 becomes 0.25; a typed maximum of 4 turns the 8 into 2, beyond the ring, as
        // nothing is clipped here.
        const double s = setting == 0.0 ? m1 : setting;
        chart.RingStep = NiceTickStep(0.0, s, chart.RingCount + 1);
        chart.ScaleMax = s;
        // An all-zero chart has s = 0 and is left undivided, which keeps its zeros from becoming
        // NaN.
        if (s > 0.0) {
            for (std::uint16_t i = 0; i < n1; ++i)
                chart.Values1[i] /= s;
            for (std::uint16_t i = 0; i < n2; ++i)
                chart.Values2[i] /= s;
        }
        EmptyUnlessFinite(chart);
        return title;
    }

    // Decibel families: the level above the floor, 0 to the depth.
    double offset = 0.0;
    std::function<double(double, double)> level;
    // Here m1 still holds the largest first-pass value of slice 1, for family 'C' its axial ratio.
    // It must be saved before the second pass reuses m1 for levels.
    const double arLargest = m1;
    if (q->family == 'B') {
        offset = DecibelTopOffset(code, t);
        // At a depth of 40 and a top density of 1 the floor is 1e-4, and a density of 0.01 lies at
        // level 20. Anything below the floor is 0, and the lambda's test for a zero floor avoids
        // dividing by it.
        const double floor = std::pow(10.0, -0.1 * depth) * t.decibelTop;
        level = [floor, &t](double power, double) {
            const double s = power / t.eta;
            return s >= floor && floor != 0.0 ? 10.0 * std::log10(s / floor) : 0.0;
        };
    } else {
        // The axial ratio in dB (never below -100 dB) above the floor DBDepth
        // below the largest one, which is the offset: levels run from 0 to
        // the depth, never negative.
        LargestAxialRatio = arLargest;
        offset = AxialRatioDecibels(arLargest);
        // If the largest ratio reads -6 dB and the depth is 40, a ratio at -16 dB gets level 30.
        level = [offset, depth](double, double ratio) {
            return std::max(0.0, AxialRatioDecibels(ratio) - offset + depth);
        };
    }
    for (std::uint16_t i = 0; i < n1; ++i) {
        sample1(i, p, ar, lin);
        chart.Values1[i] = level(p, ar);
        m1 = i == 0 ? chart.Values1[i] : std::max(m1, chart.Values1[i]);
    }
    for (std::uint16_t i = 0; i < n2; ++i) {
        sample2(i, p, ar, lin);
        chart.Values2[i] = level(p, ar);
        chart.Angles2[i] = angle2(i);
        note2(i, chart.Values2[i]);
    }
    NoteFlat(chart);
    const double top = At(chart.Values1, maxIndex);
    // Levels are logarithmic, so the ratios become differences, and the common floor cancels out.
    chart.FrontToRear = top - At(chart.Values1, chart.RearIndex);
    chart.FrontToBack = top - At(chart.Values1, chart.BackIndex);
    setMaxAngle(m1);
    m1 = std::max(m1, m2);
    // A figure within rounding of zero (a peak at 0 dB) is 0, as printed.
    const auto settled = [&](double level) {
        // This turns a level back into the quantity's own decibels: with offset 6 and depth 40,
        // level 40 reads 6 dB and level 10 reads -24 dB.
        const double value = offset + level - depth;
        const double scale = std::max({std::fabs(offset), std::fabs(level), std::fabs(depth)});
        return std::fabs(value) <= 1e-12 * scale ? 0.0 : value;
    };
    chart.MaxValue = settled(m1);
    chart.RearValue = settled(At(chart.Values1, chart.RearIndex));
    chart.BackValue = settled(At(chart.Values1, chart.BackIndex));

    // The outer ring's level above the floor: the largest level, or the
    // typed maximum.
    const double setting = UserMaximum[slot];
    const bool automatic = setting == AutomaticMaximum(static_cast<int>(slot));
    // A typed maximum is in the quantity's decibels and has to become a level: 10 with offset 6
    // and depth 40 gives 44. ScaleMax keeps the unit shown to the user, whereas s is used for
    // scaling.
    const double s = automatic ? m1 : setting - offset + depth;
    chart.ScaleMax = automatic ? chart.MaxValue : setting;
    chart.RingStep = NiceTickStep(0.0, depth, chart.RingCount + 1);
    // The centre lies one depth below the ring. With s = 44 and depth 40, level 40 lands at 0.9
    // and level 2 is clipped to 0. A depth of 0 has no range to divide by, so values at or above s
    // go on the ring and the rest to the centre.
    const auto normalise = [s, depth](double value) {
        if (depth > 0.0)
            return std::max(0.0, 1.0 - (s - value) / depth);
        return value >= s ? 1.0 : 0.0;
    };
    for (std::uint16_t i = 0; i < n1; ++i)
        chart.Values1[i] = normalise(chart.Values1[i]);
    for (std::uint16_t i = 0; i < n2; ++i)
        chart.Values2[i] = normalise(chart.Values2[i]);
    // The check comes last, so it also catches figures and values that the scaling itself made
    // infinite or NaN.
    EmptyUnlessFinite(chart);
    return title;
}
