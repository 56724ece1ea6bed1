/*
 * Writes plot records as binary fields in a fixed order, reads a pattern cut back, and decides
 * whether the numbers of a record can be shown. The tests come in pairs: a predicate returns a
 * bool or a reason text, and a Require function turns a failure into a PlotRecordError.
 * ReadPatternCut takes in the whole record first and then runs these tests, some of which rely on
 * earlier ones. PlotRefusalReason turns whatever was thrown into a sentence for the user. The
 * record writers that take matrices compare the column lengths before the first byte and set the
 * matrix origins to 0, which is why they take them as non-const. The 3D sections consist of one
 * head, which holds the counts, followed by blocks per frequency that hold none.
 */
#include "files/PlotRecords.h"

#include "files/GainLeftOut.h"
#include "files/WireFile.h"
#include "model/Arrays.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>

// The specific types are tested before std::runtime_error, so an error that also derives from it
// still gets the fixed sentence and not its own text. Logic errors, such as the std::out_of_range
// of a matrix or the std::invalid_argument of the writers, fall through to the last sentence, as
// their texts are meant for programmers.
std::string PlotRefusalReason(const std::exception& e)
{
    if (dynamic_cast<const platform::BinaryReadError*>(&e))
        return "The plot file is shorter than its counts say.";
    if (dynamic_cast<const AllocationError*>(&e) || dynamic_cast<const std::bad_alloc*>(&e))
        return "Not enough memory. The plot was not read.";
    // The plot records' errors, and the hand-over's, state their reason.
    if (dynamic_cast<const std::runtime_error*>(&e))
        return e.what();
    return "The plot cannot be read.";
}

std::string PlotRefusalReason(const std::exception_ptr& e)
{
    // Rethrowing a null pointer is undefined, so "no error" is answered here with an empty string.
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return PlotRefusalReason(x);
    } catch (...) {}
    return "The plot cannot be read.";
}

// Finds the remaining length by seeking to the end and back, so the read position is unchanged
// afterwards. A stream that cannot tell its position passes unchecked; a shortage then shows only
// when the reads reach it.
void RequirePlotBytesLeft(platform::BinaryReader& in, std::uint64_t bytes)
{
    std::istream& s = in.Stream();
    const std::istream::pos_type here = s.tellg();
    if (here == std::istream::pos_type(-1))
        return;
    s.seekg(0, std::ios::end);
    const std::istream::pos_type end = s.tellg();
    s.seekg(here);
    if (end == std::istream::pos_type(-1) || !s)
        return;
    if (static_cast<std::uint64_t>(end - here) < bytes)
        throw PlotRecordError("The plot file is shorter than its counts say.");
}

bool AllFinite(std::span<const double> values)
{
    for (const double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool AllFinite(std::span<const complexd> values)
{
    for (const complexd& v : values)
        if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
            return false;
    return true;
}

// Tells whether `count` samples spaced by `step` span at most one full turn, in radians and in
// either direction. A zero or negative step passes here; RequirePositiveSteps is what refuses it.
bool WithinOneTurn(double step, std::uint64_t count)
{
    // The small surplus lets a full circle through when its step was rounded upwards: 360 steps of
    // 2 pi / 360 may come out a hair above 2 pi.
    constexpr double kTurn = 2.0 * std::numbers::pi * (1.0 + 1e-9);
    if (!std::isfinite(step) || std::abs(step) > kTurn)
        return false;
    // There is one step fewer than samples: 361 samples one degree apart span 360 degrees and
    // pass, 362 span 361 and fail. Testing count < 2 first also keeps count - 1 from wrapping
    // round at 0.
    return count < 2 || static_cast<double>(count - 1) * std::abs(step) <= kTurn;
}

// A stream that cannot tell its position counts as being at its end, so RequirePlotEnd does not
// refuse a plot for that reason.
bool AtPlotEnd(platform::BinaryReader& in)
{
    std::istream& s = in.Stream();
    const std::istream::pos_type here = s.tellg();
    if (here == std::istream::pos_type(-1))
        return true;
    s.seekg(0, std::ios::end);
    const std::istream::pos_type end = s.tellg();
    s.seekg(here);
    if (end == std::istream::pos_type(-1) || !s)
        return true;
    return end == here;
}

bool AllPositive(std::span<const double> values)
{
    // The negated comparison also catches NaN, for which v > 0.0 is false; infinity needs the
    // second test. An empty list passes.
    for (const double v : values)
        if (!(v > 0.0) || !std::isfinite(v))
            return false;
    return true;
}

bool SquaresWithin(std::span<const complexd> values, double limit)
{
    for (const complexd& v : values) {
        // Finite parts can still have a square that overflows: 1e200 squared is infinite and fails
        // against any finite limit. Writing the test as !(power <= limit) refuses NaN as well.
        const double power = v.real() * v.real() + v.imag() * v.imag();
        if (!(power <= limit))
            return false;
    }
    return true;
}

void RequireFinite(std::initializer_list<double> values)
{
    if (!AllFinite(std::span<const double>(values.begin(), values.size())))
        throw PlotRecordError("The plot file holds a number that is not finite.");
}

void RequireWithinOneTurn(double step, std::uint16_t count)
{
    if (!WithinOneTurn(step, count))
        throw PlotRecordError("The plot's angles cover more than one turn.");
}

// Compares the current position with the end, so it belongs after the last field has been read.
// ReadPatternCut does not call it, which leaves its caller free to read on after the record.
void RequirePlotEnd(platform::BinaryReader& in)
{
    if (!AtPlotEnd(in))
        throw PlotRecordError("The plot file holds more than its counts say.");
}

void RequirePositiveSteps(std::initializer_list<double> steps)
{
    if (!AllPositive(std::span<const double>(steps.begin(), steps.size())))
        throw PlotRecordError("The plot's step is not positive.");
}

void RequirePositiveFrequencies(std::span<const double> frequencies)
{
    if (!AllPositive(frequencies))
        throw PlotRecordError("The plot's frequency is not positive.");
}

void RequirePositiveMedium(double epsR, double muR)
{
    const double medium[] = {epsR, muR};
    if (!AllPositive(medium))
        throw PlotRecordError("The plot's permittivity or permeability is not positive.");
}

void RequirePositiveInputPower(double inputPowerOrAmplitude)
{
    if (!AllPositive(std::span<const double>(&inputPowerOrAmplitude, 1)))
        throw PlotRecordError("The plot's input power is not positive.");
    // A value such as 1e-310 is positive and finite but lies below the smallest normal double,
    // about 2.2e-308. It has lost digits, and dividing by it can overflow.
    if (!std::isnormal(inputPowerOrAmplitude))
        throw PlotRecordError("The plot's input power is too near 0.");
}

// Accepts the input power for which GainLeftOut holds as well as a usable one; other values go
// through the full test.
void RequireInputPowerOrNone(double inputPower)
{
    if (!GainLeftOut(inputPower))
        RequirePositiveInputPower(inputPower);
}

// Expects origins of 0, as a newly made matrix has them: with any other origin Get would throw
// std::out_of_range within the loop.
void RequireFiniteSquares(const PlotMatrix<complexd>& m)
{
    for (std::uint16_t r = 0; r < m.Rows(); ++r)
        for (std::uint16_t c = 0; c < m.Columns(); ++c) {
            const complexd v = m.Get(r, c);
            if (!SquaresWithin(std::span<const complexd>(&v, 1)))
                throw PlotRecordError("The plot file holds a sample too large for its quantities.");
        }
}
// Tests the angles as computed rather than the step alone, because a large start can swallow a
// small step. From a start of 1e17, where neighbouring doubles lie 16 apart, a step of 0.01 gives
// the same angle again and a difference of 0. Counts of 0 and 1 have no neighbours to compare and
// pass.
bool DistinctAngles(double start, double step, std::uint64_t count)
{
    double previous = start;
    for (std::uint64_t k = 1; k < count; ++k) {
        const double angle = static_cast<double>(k) * step + start;
        if (!(angle - previous >= kLeastAngleApart))
            return false;
        previous = angle;
    }
    return true;
}

// The area of the sphere of this radius has to be a normal double, since gain and directivity are
// scaled by it. A distance of 1e-154 gives about 1.3e-307 and passes; 1e-155 gives about 1.3e-309
// and fails. The sign drops out in the square, and an infinite distance passes, so finiteness is
// tested separately.
bool UsableDistance(double distance)
{
    const double sphere = 4.0 * std::numbers::pi * distance * distance;
    return sphere >= std::numeric_limits<double>::min();
}

bool DensitiesWithinPeak(std::span<const complexd> ephi, std::span<const complexd> etheta,
                         double epsR, double muR, double peakDensity)
{
    // Wave impedance of the medium, about 377 ohms when epsR and muR are 1. Both must already be
    // known to be positive, or the quotient and the root have no usable value.
    const double eta = std::sqrt(kMu0 * muR / (kEpsilon0 * epsR));
    const double limit = peakDensity * (1.0 + kPeakRounding);
    const std::size_t n = std::min(ephi.size(), etheta.size());
    // The density of a sample is the sum of both squared magnitudes over the impedance: magnitudes
    // of 3 and 4 in free space give 25 / 377, about 0.066. NaN fails because the comparison is
    // negated. Samples beyond the shorter span are not looked at.
    for (std::size_t i = 0; i < n; ++i)
        if (!((std::norm(ephi[i]) + std::norm(etheta[i])) / eta <= limit))
            return false;
    return true;
}

void RequireDistinctAngles(double start, double step, std::uint16_t count)
{
    if (!DistinctAngles(start, step, count))
        throw PlotRecordError("The plot's angle step is too small to tell its samples apart.");
}

void RequireUsableDistance(double distance)
{
    if (!UsableDistance(distance))
        throw PlotRecordError("The plot's distance is 0 or too near 0.");
}

void RequireDensitiesWithinPeak(const PlotMatrix<complexd>& ephi,
                                const PlotMatrix<complexd>& etheta, double epsR, double muR,
                                double peakDensity)
{
    // The points of a plot matrix lie in its column 0, so that column is copied into plain arrays
    // for the span-based test.
    std::vector<complexd> phi, theta;
    for (std::uint16_t r = 0; r < ephi.Rows() && r < etheta.Rows(); ++r) {
        phi.push_back(ephi.Get(r, 0));
        theta.push_back(etheta.Get(r, 0));
    }
    if (!DensitiesWithinPeak(phi, theta, epsR, muR, peakDensity))
        throw PlotRecordError("The plot's samples exceed its peak density.");
}

// Chooses the divisor of the directivity: input power less structure loss for these two kinds, the
// average density for the others. DirectivityOmission and PowerFiguresFault both ask here, so they
// judge the same quotient.
bool DirectivityOverRadiatedPower(std::int32_t groundKind)
{
    return groundKind == 0 || groundKind == 1;
}

// Gives a bound on the rounding error carried by input power minus structure loss. For 100 and 99
// it is about 1.1e-16 x (100 + 99 + 1), or 2.2e-14. When the difference itself overflows, its term
// is dropped and the bound stays finite.
double RadiatedPowerRounding(double inputPower, double structureLoss)
{
    // Half a unit in the last place of each power and of their difference,
    // added term by term so that no sum overflows.
    constexpr double half = 0.5 * std::numeric_limits<double>::epsilon();
    const double difference = inputPower - structureLoss;
    return half * std::fabs(inputPower) + half * std::fabs(structureLoss) +
           (std::isfinite(difference) ? half * std::fabs(difference) : 0.0);
}

// The difference counts as resolved when its rounding bound is at most the share
// kLeastResolvedShare of its size. Equal non-zero powers fail, as the difference is 0 and the
// bound is not. Two zeros pass, 0 against 0, and are caught by the later test for a radiated power
// near 0. The sign plays no part here.
bool RadiatedPowerResolved(double inputPower, double structureLoss)
{
    const double difference = std::fabs(inputPower - structureLoss);
    return RadiatedPowerRounding(inputPower, structureLoss) <= kLeastResolvedShare * difference;
}

namespace {

// The reasons a directivity over input minus loss is left out, each with
// what it means for the model.
#define VELMOR_NOT_RESOLVED                                                                        \
    "the model's radiated power is below what input minus loss resolves: the efficiency is too "   \
    "small to compute this way."
constexpr char kWithinRounding[] = "The plot's input power and structure loss agree to within "
                                   "their rounding: " VELMOR_NOT_RESOLVED;
constexpr char kLossAboveInput[] =
    "The plot's structure loss is above its input power: " VELMOR_NOT_RESOLVED;
constexpr char kMoreThanRadiated[] = "The plot's input power less its structure loss is more than "
                                     "its pattern radiates: " VELMOR_NOT_RESOLVED;
#undef VELMOR_NOT_RESOLVED

}  // namespace

// Returns why the directivity cannot be given, or null when its divisor is usable. An omission is
// not a fault: PowerFiguresFault accepts such a plot and merely skips its directivity test.
const char* DirectivityOmission(const PowerFigures& f)
{
    if (DirectivityOverRadiatedPower(f.GroundKind)) {
        // In a very lossy model the loss comes close to the input power, to
        // within the rounding of the model's own solve (a copper loop of
        // 0.3 m at 1 kHz radiates 4e-18 of its input): their difference is
        // that rounding, not the radiated power.
        const double radiated = f.InputPower - f.StructureLoss;
        // This comes before the test of the sign, because a difference within its rounding may
        // have either sign by chance.
        if (!RadiatedPowerResolved(f.InputPower, f.StructureLoss))
            return kWithinRounding;
        if (radiated < 0.0)
            return kLossAboveInput;
        if (!(radiated >= std::numeric_limits<double>::min()))
            return "The plot's radiated power is too near 0.";
        // No pattern radiates more than its peak density over the whole
        // sphere would: a maximum directivity below 0 dBi (beyond the
        // peak's rounding; an isotropic pattern reads 0 dBi).
        const double sphere = 4.0 * std::numbers::pi * f.Distance * f.Distance;
        // With a distance of 1 and a peak density of 1, the whole sphere could radiate at most 4
        // pi, about 12.57; a difference of 13 would then be refused. The bound needs a peak taken
        // over the whole sphere, so the flag switches the test off otherwise.
        if (f.PeakOverWholeSphere && sphere * f.PeakDensity * (1.0 + kPeakRounding) < radiated)
            return kMoreThanRadiated;
        return nullptr;
    }
    // Here the average density is the divisor, so zero, subnormal values and NaN are turned away.
    if (!(f.AverageDensity >= std::numeric_limits<double>::min()))
        return "The plot's average density is 0 or too near 0.";
    return nullptr;
}

// Returns the text of the first fault, or null. The densities are tested for every plot; the
// powers, gain and directivity only when `radiation` is set.
const char* PowerFiguresFault(const PowerFigures& f, bool radiation, double largest)
{
    if (f.PeakDensity < 0.0)
        return "The plot's peak density is negative.";
    if (f.AverageDensity < 0.0)
        return "The plot's average density is negative.";
    // A pattern of zeros has no level to draw in decibels and no peak to
    // normalise to (-0 counts as 0).
    if (!(f.PeakDensity > 0.0))
        return "The plot's peak density is 0.";
    // Without this early return the default powers that ReadPatternCut leaves in its figures would
    // be judged as real ones.
    if (!radiation)
        return nullptr;
    // A negative loss is an active model's (loads of negative resistance);
    // one whose magnitude leaves input minus loss no finite number is no
    // model's.
    if (!std::isfinite(f.InputPower - f.StructureLoss))
        return "The plot's structure loss is too large in magnitude to show.";
    // A sample may pass the peak density by a millionth (DensitiesWithinPeak),
    // and its value then passes the value at the peak by as much.
    const auto showable = [largest](double valueAtPeak) {
        // NaN and infinity fail this comparison too when `largest` is finite, so an overflowing
        // quotient is reported as too large.
        return valueAtPeak * (1.0 + kPeakRounding) <= largest;
    };
    const double sphere = 4.0 * std::numbers::pi * f.Distance * f.Distance;
    // The gain at the peak is 4 pi d² times the peak density over the input power. With d = 1, a
    // density of 1 and an input of 10 it is about 1.26. GainLeftOut is asked first so that no
    // division by a left-out power takes place.
    if (!GainLeftOut(f.InputPower) && !showable(sphere * f.PeakDensity / f.InputPower))
        return "The plot's gain is too large to show.";
    // A directivity without a divisor is left out (DirectivityOmission); the
    // plot shows its gain.
    if (DirectivityOmission(f))
        return nullptr;
    // DirectivityOmission has already ruled out a divisor that is zero or too small. With d = 1, a
    // peak density of 1, an input of 10 and a loss of 2, the first form gives 12.57 / 8, about
    // 1.57.
    const double directivity = DirectivityOverRadiatedPower(f.GroundKind)
                                   ? sphere * f.PeakDensity / (f.InputPower - f.StructureLoss)
                                   : f.PeakDensity / f.AverageDensity;
    if (!showable(directivity))
        return "The plot's directivity is too large to show.";
    return nullptr;
}

// Fills each line with as many words as fit and breaks only at spaces. "the gain is low" in 8
// columns gives "the gain" and "is low". A word longer than `columns` is kept whole on a line of
// its own, and an empty text gives no lines.
std::vector<std::string> WrapWords(const std::string& text, std::size_t columns)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        const std::string word = text.substr(at, end - at);
        // Steps past the space; after the last word this lies beyond the end of the text and stops
        // the loop. Leading or repeated spaces yield empty words, which are skipped.
        at = end + 1;
        if (word.empty())
            continue;
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void RequireShowablePowerFigures(const PowerFigures& figures, bool radiation)
{
    if (const char* fault = PowerFiguresFault(figures, radiation))
        throw PlotRecordError(fault);
}

namespace {

// A mismatch here is a mistake of the calling code, not of a file, hence std::invalid_argument
// instead of PlotRecordError. Taking std::size_t keeps an over-long vector from being cut to 16
// bits and seeming to match.
void RequireRows(std::size_t expected, std::size_t rows)
{
    if (rows != expected)
        throw std::invalid_argument("plot record holders of different lengths");
}

// The points of one cut, E-phi and E-theta in turn.
void WriteRecordCutPoints(platform::BinaryWriter& out, Matrix& ephi, Matrix& etheta)
{
    // With both origins at 0, index i is the row itself. The loop runs over the rows of `ephi`
    // alone, so callers compare the two lengths beforehand.
    ephi.SetOrigin(0, 0);
    etheta.SetOrigin(0, 0);
    for (std::uint16_t i = 0; i < ephi.Rows(); ++i) {
        out.ComplexD(ephi.Get(i, 0));
        out.ComplexD(etheta.Get(i, 0));
    }
}

}  // namespace

// Takes the fields in exactly the order in which WritePatternCut puts them; a change to one needs
// the same change in the other.
PatternCutRecord ReadPatternCut(platform::BinaryReader& in)
{
    PatternCutRecord r;
    r.Frequency = in.F64();
    r.EpsR = in.F64();
    r.MuR = in.F64();
    r.Distance = in.F64();
    r.CutFlag = in.U8();
    r.FixedAngle = in.F64();
    r.AngleStart = in.F64();
    r.AngleStep = in.F64();
    const std::uint16_t n = in.U16();
    // Tests the length before any memory is taken, so a wrong count is refused at once. From here
    // a cut of 181 samples takes 181 x 32 bytes of points and 52 bytes of trailing fields, 5844 in
    // all.
    RequirePlotBytesLeft(in, n * kPatternCutPointBytes + kPatternCutTrailBytes);
    ResizeColumn(r.EphiValues, n);
    ResizeColumn(r.EthetaValues, n);
    for (std::uint16_t i = 0; i < n; ++i) {
        r.EphiValues.Set(in.ComplexD(), i, 0);
        r.EthetaValues.Set(in.ComplexD(), i, 0);
    }
    r.PeakDensity = in.F64();
    r.AverageDensity = in.F64();
    r.InputPower = in.F64();
    r.StructureLoss = in.F64();
    r.FrequencyUnit = in.I32();
    r.LengthUnit = in.I32();
    r.FarFieldOption = in.I32();
    r.GroundType = in.I32();
    r.SlabType = in.I32();
    // Finiteness comes first because later tests do not all cover it: UsableDistance, for one,
    // accepts infinity.
    RequireFinite({r.Frequency, r.EpsR, r.MuR, r.Distance, r.FixedAngle, r.AngleStart, r.AngleStep,
                   r.PeakDensity, r.AverageDensity, r.InputPower, r.StructureLoss});
    RequireWithinOneTurn(r.AngleStep, n);
    RequireFinite(r.EphiValues);
    RequireFinite(r.EthetaValues);
    RequirePositiveSteps({r.AngleStep});
    RequirePositiveFrequencies(std::span<const double>(&r.Frequency, 1));
    RequirePositiveMedium(r.EpsR, r.MuR);
    // A radiation cut may hold none (GainLeftOut); an incident-field cut's
    // amplitude is held positive by its reader.
    RequireInputPowerOrNone(r.InputPower);
    RequireFiniteSquares(r.EphiValues);
    RequireFiniteSquares(r.EthetaValues);
    RequireDistinctAngles(r.AngleStart, r.AngleStep, n);
    RequireUsableDistance(r.Distance);
    // Passing false limits this to the densities, so a cut with a peak density of 0 is refused
    // here while its gain and directivity are not judged.
    RequireShowablePowerFigures({.PeakDensity = r.PeakDensity, .AverageDensity = r.AverageDensity},
                                false);
    // Has to follow RequirePositiveMedium, as the wave impedance divides by EpsR and takes a root.
    RequireDensitiesWithinPeak(r.EphiValues, r.EthetaValues, r.EpsR, r.MuR, r.PeakDensity);
    return r;
}

void WritePatternCut(platform::BinaryWriter& out, PatternCutRecord& r)
{
    // The count comes from the E-phi column and is compared before anything is written, so a
    // mismatch leaves no half-written record.
    const std::uint16_t n = r.EphiValues.Rows();
    if (r.EthetaValues.Rows() != n)
        throw std::invalid_argument("pattern cut columns of different lengths");
    out.F64(r.Frequency);
    out.F64(r.EpsR);
    out.F64(r.MuR);
    out.F64(r.Distance);
    out.U8(r.CutFlag);
    out.F64(r.FixedAngle);
    out.F64(r.AngleStart);
    out.F64(r.AngleStep);
    out.U16(n);
    WriteRecordCutPoints(out, r.EphiValues, r.EthetaValues);
    out.F64(r.PeakDensity);
    out.F64(r.AverageDensity);
    out.F64(r.InputPower);
    out.F64(r.StructureLoss);
    out.I32(r.FrequencyUnit);
    out.I32(r.LengthUnit);
    out.I32(r.FarFieldOption);
    out.I32(r.GroundType);
    out.I32(r.SlabType);
}

void WriteTwoCuts(platform::BinaryWriter& out, TwoCutsRecord& r)
{
    if (r.EthetaValues1.Rows() != r.EphiValues1.Rows() ||
        r.EthetaValues2.Rows() != r.EphiValues2.Rows())
        throw std::invalid_argument("slice columns of different lengths");
    out.F64(r.Frequency);
    out.F64(r.EpsR);
    out.F64(r.MuR);
    out.F64(r.Distance);
    out.U8(r.CutFlag1);
    out.U8(r.CutFlag2);
    out.F64(r.FixedAngle1);
    out.F64(r.FixedAngle2);
    out.F64(r.AngleStart1);
    out.F64(r.AngleStep1);
    out.F64(r.AngleStart2);
    out.F64(r.AngleStep2);
    // Both counts stand ahead of all the points, so a reader knows the size of each cut before the
    // first sample. The two cuts may differ in length.
    out.U16(r.EphiValues1.Rows());
    out.U16(r.EphiValues2.Rows());
    WriteRecordCutPoints(out, r.EphiValues1, r.EthetaValues1);
    WriteRecordCutPoints(out, r.EphiValues2, r.EthetaValues2);
    out.F64(r.PeakDensity);
    out.F64(r.AverageDensity);
    out.F64(r.InputPower);
    out.F64(r.StructureLoss);
    out.I32(r.FrequencyUnit);
    out.I32(r.LengthUnit);
    out.I32(r.FarFieldOption);
    out.I32(r.GroundType);
    out.I32(r.SlabType);
}

// The count is taken from the matrix, and each x value is followed directly by its complex value.
// A curve of 10 points takes 2 + 10 x 24 + 8 = 250 bytes.
void WriteComplexCurve(platform::BinaryWriter& out, const std::vector<double>& xValues,
                       Matrix& values, std::int32_t frequencyUnit, std::int32_t lengthUnit)
{
    const std::uint16_t n = values.Rows();
    RequireRows(n, xValues.size());
    values.SetOrigin(0, 0);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.F64(xValues[i]);
        out.ComplexD(values.Get(i, 0));
    }
    out.I32(frequencyUnit);
    out.I32(lengthUnit);
}

// Has the layout of WriteComplexCurve with a single f64 per value, so 10 points take 170 bytes.
// Nothing in the record tells the two kinds apart; the reader has to know which one it expects.
void WriteRealCurve(platform::BinaryWriter& out, const std::vector<double>& xValues,
                    Matrixd& values, std::int32_t frequencyUnit, std::int32_t lengthUnit)
{
    const std::uint16_t n = values.Rows();
    RequireRows(n, xValues.size());
    values.SetOrigin(0, 0);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.F64(xValues[i]);
        out.F64(values.Get(i, 0));
    }
    out.I32(frequencyUnit);
    out.I32(lengthUnit);
}

void WriteNearFieldLine(platform::BinaryWriter& out, NearFieldLineRecord& r)
{
    const std::uint16_t n = r.Component1.Rows();
    RequireRows(n, r.Component2.Rows());
    RequireRows(n, r.Component3.Rows());
    r.Component1.SetOrigin(0, 0);
    r.Component2.SetOrigin(0, 0);
    r.Component3.SetOrigin(0, 0);
    out.F64(r.Frequency);
    out.F64(r.EpsR);
    out.F64(r.MuR);
    out.I32(r.LineAxis);
    out.F64(r.Coordinate1);
    out.F64(r.Coordinate2);
    // The points carry no coordinates of their own; start, step and stop are the only account of
    // where they lie along the line.
    out.F64(r.LineStart);
    out.F64(r.LineStep);
    out.F64(r.LineStop);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.ComplexD(r.Component1.Get(i, 0));
        out.ComplexD(r.Component2.Get(i, 0));
        out.ComplexD(r.Component3.Get(i, 0));
    }
    out.I32(r.FrequencyUnit);
    out.I32(r.LengthUnit);
}

void WriteFarFieldSweep(platform::BinaryWriter& out, FarFieldSweepRecord& r)
{
    const std::uint16_t n = r.EphiValues.Rows();
    RequireRows(n, r.EthetaValues.Rows());
    RequireRows(n, r.XValues.size());
    r.EphiValues.SetOrigin(0, 0);
    r.EthetaValues.SetOrigin(0, 0);
    out.F64(r.EpsR);
    out.F64(r.MuR);
    out.F64(r.Distance);
    out.F64(r.Phi);
    out.F64(r.Theta);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        // Unlike a cut, a sweep stores the x value with every point, so its points need not be
        // evenly spaced.
        out.F64(r.XValues[i]);
        out.ComplexD(r.EphiValues.Get(i, 0));
        out.ComplexD(r.EthetaValues.Get(i, 0));
    }
    out.I32(r.FrequencyUnit);
    out.I32(r.LengthUnit);
}

void WriteNearFieldSweep(platform::BinaryWriter& out, NearFieldSweepRecord& r)
{
    // All three components and the x values must agree in length, since one count serves the four
    // of them.
    const std::uint16_t n = r.Component1.Rows();
    RequireRows(n, r.Component2.Rows());
    RequireRows(n, r.Component3.Rows());
    RequireRows(n, r.XValues.size());
    r.Component1.SetOrigin(0, 0);
    r.Component2.SetOrigin(0, 0);
    r.Component3.SetOrigin(0, 0);
    out.F64(r.EpsR);
    out.F64(r.MuR);
    out.F64(r.Coordinate1);
    out.F64(r.Coordinate2);
    out.F64(r.Coordinate3);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.F64(r.XValues[i]);
        out.ComplexD(r.Component1.Get(i, 0));
        out.ComplexD(r.Component2.Get(i, 0));
        out.ComplexD(r.Component3.Get(i, 0));
    }
    out.I32(r.FrequencyUnit);
    out.I32(r.LengthUnit);
}

// ---- The 3D viewer's sections ----

void WriteEnvironmentBlockRecord(platform::BinaryWriter& out, const EnvironmentBlockRecord& r)
{
    // The widths are part of the layout: ViewExtent and SourceSize go out as f32, and RadialCount
    // as f64 although it is a count. Changing one shifts every field after it.
    out.I32(r.FrequencyUnit);
    out.I32(r.LengthUnit);
    out.F32(r.ViewExtent);
    out.I32(r.PenWidth);
    out.F32(r.SourceSize);
    out.I32(r.RealGroundModel);
    out.F64(r.RadialCount);
    out.F64(r.RadialLength);
    out.U8(r.FiniteSlab);
    out.F64(r.SlabThickness);
    out.F64(r.SlabLx);
    out.F64(r.SlabLy);
}

namespace {

void WriteSectionGround(platform::BinaryWriter& out, const SectionGround& ground,
                        const WireList& wires, const TransLineList& lines)
{
    out.I32(ground.GroundKind);
    out.F64(ground.GroundZ);
    WriteEnvironmentBlockRecord(out, ground.Environment);
    WriteWireFile(out, wires, lines, false);
}

void WriteOrigin(platform::BinaryWriter& out, const std::array<double, 3>& origin)
{
    for (double c : origin)
        out.F64(c);
}

}  // namespace

// Written once, ahead of FrequencyCount blocks from WriteFarField3DFrequency. Those blocks state
// no size, so PhiCount and ThetaCount are what a reader has to go by and must agree with the grids
// passed later.
void WriteFarField3DHead(platform::BinaryWriter& out, const FarField3DHead& h,
                         const WireList& wires, const TransLineList& lines)
{
    out.U16(h.FrequencyCount);
    out.U16(h.PhiCount);
    out.U16(h.ThetaCount);
    out.F64(h.EpsR);
    out.F64(h.MuR);
    WriteOrigin(out, h.Origin);
    out.F64(h.Distance);
    out.F64(h.PhiStart);
    out.F64(h.PhiStep);
    out.F64(h.PhiStop);
    out.F64(h.ThetaStart);
    out.F64(h.ThetaStep);
    out.F64(h.ThetaStop);
    WriteSectionGround(out, h.Ground, wires, lines);
}

void WriteFarField3DFrequency(platform::BinaryWriter& out, double frequency, double peakDensity,
                              double averageDensity, double phiOfMax, double thetaOfMax,
                              double inputPowerOrAmplitude, double structureLoss,
                              std::span<const complexd> ePhi, std::span<const complexd> eTheta)
{
    out.F64(frequency);
    out.F64(peakDensity);
    out.F64(averageDensity);
    out.F64(phiOfMax);
    out.F64(thetaOfMax);
    out.F64(inputPowerOrAmplitude);
    out.F64(structureLoss);
    // A complexd is its real and imaginary f64 in memory, as ComplexD writes
    // them, so each grid goes out in one write.
    out.Bytes(ePhi.data(), ePhi.size_bytes());
    out.Bytes(eTheta.data(), eTheta.size_bytes());
}

void WriteCurrentDistributionHead(platform::BinaryWriter& out, const CurrentDistributionHead& h,
                                  const WireList& wires, const TransLineList& lines)
{
    out.U16(h.FrequencyCount);
    out.U16(h.CurrentCount);
    WriteSectionGround(out, h.Ground, wires, lines);
}

// CurrentCount stands only in the head, so `currents` has to hold that many values in every block.
void WriteCurrentDistributionFrequency(platform::BinaryWriter& out, double frequency,
                                       std::span<const complexd> currents)
{
    out.F64(frequency);
    out.Bytes(currents.data(), currents.size_bytes());
}

void WriteNearFieldPlaneHead(platform::BinaryWriter& out, const NearFieldPlaneHead& h,
                             const WireList& wires, const TransLineList& lines)
{
    out.U16(h.FrequencyCount);
    out.I32(h.PlaneOption);
    out.F64(h.Fixed);
    out.F64(h.Axis1Start);
    out.F64(h.Axis1Step);
    out.F64(h.Axis1Stop);
    // Each count follows the start, step and stop of its own axis instead of standing with
    // FrequencyCount at the front.
    out.U16(h.Count1);
    out.F64(h.Axis2Start);
    out.F64(h.Axis2Step);
    out.F64(h.Axis2Stop);
    out.U16(h.Count2);
    out.F64(h.EpsR);
    out.F64(h.MuR);
    WriteOrigin(out, h.Origin);
    WriteSectionGround(out, h.Ground, wires, lines);
}

void WriteNearFieldPlaneFrequency(platform::BinaryWriter& out, double frequency,
                                  std::span<const complexd> component1,
                                  std::span<const complexd> component2,
                                  std::span<const complexd> component3)
{
    // The loop indexes all three spans by the size of the first, so unequal sizes are refused
    // before the frequency is written.
    if (component2.size() != component1.size() || component3.size() != component1.size())
        throw std::invalid_argument("plot record holders of different lengths");
    out.F64(frequency);
    // The components alternate point by point, 48 bytes for each point, so the grids cannot go out
    // as whole blocks the way the far-field grids do.
    for (std::size_t p = 0; p < component1.size(); ++p) {
        out.ComplexD(component1[p]);
        out.ComplexD(component2[p]);
        out.ComplexD(component3[p]);
    }
}
