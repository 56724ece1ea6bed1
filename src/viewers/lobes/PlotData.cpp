/*
 * Turns a binary plot file into a PlotData and writes one back, for far fields, currents and near
 * fields. ReadPlotFile takes the header and passes the stream to the reader of that kind. Each
 * reader takes the head, ground, environment and wires, makes sure the remaining bytes can hold
 * the records, then allocates, reads and checks the values. A failed check throws, so the caller
 * gets a complete plot or an exception. The writers check the vector sizes first and put out the
 * same fields in the reader's order. The far-field part also derives sphere coverage and
 * directivity figures from a plot.
 */
#include "viewers/lobes/PlotData.h"

#include "files/FileTag.h"
#include "files/GainLeftOut.h"
#include "files/PlotRecords.h"
#include "files/WireFile.h"
#include "model/Arrays.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <istream>
#include <limits>
#include <new>
#include <numbers>
#include <span>
#include <string>

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

constexpr platform::Color kWhite = 0xFFFFFF;

// Bytes left between the reader's position and the end of the stream, or the
// largest value when the stream cannot tell.
std::uint64_t BytesLeft(BinaryReader& in)
{
    // Measures by seeking to the end, so the position is noted first and restored afterwards.
    // Without the seek back, the next read would start at the end of the file.
    std::istream& s = in.Stream();
    const std::streampos here = s.tellg();
    // tellg gives -1 when the stream has failed or has no position. The largest value then makes
    // CheckRecordsFit refuse nothing.
    if (here < 0)
        return std::numeric_limits<std::uint64_t>::max();
    s.seekg(0, std::ios::end);
    const std::streampos end = s.tellg();
    s.seekg(here);
    if (end < here)
        return 0;
    return static_cast<std::uint64_t>(end - here);
}

// Refuses records that the rest of the file cannot hold, before anything is
// allocated for them.
void CheckRecordsFit(BinaryReader& in, std::uint64_t count, std::uint64_t recordSize)
{
    // The product cannot wrap: the frequency count and both grid counts come from 16-bit fields,
    // so even the largest near-field plot, at 48 bytes a point, asks for about 1.4e16 bytes.
    if (count * recordSize > BytesLeft(in))
        throw PlotSectionError("The plot file is shorter than its counts say.");
}

// Refuses numbers that are not finite: no quantity of a plot is NaN or
// infinite, and one such value would spoil the colour range of the plot.
void RequireFiniteValues(std::initializer_list<double> values)
{
    if (!AllFinite(std::span<const double>(values.begin(), values.size())))
        throw PlotSectionError("The plot file holds a number that is not finite.");
}

// Serves the vectors of double and of complexd alike, while the overload above takes the loose
// numbers of a section head.
template <class T>
void RequireFiniteValues(const std::vector<T>& values)
{
    if (!AllFinite(std::span<const T>(values)))
        throw PlotSectionError("The plot file holds a number that is not finite.");
}

// Refuses an angle grid that goes round more than once.
void RequireGridWithinOneTurn(double step, std::uint16_t count, const char* what)
{
    if (!WithinOneTurn(step, count))
        throw PlotSectionError(std::string("The plot's ") + what +
                               " angles cover more than one turn.");
}

// Refuses bytes behind the last record: the counts would then not be those
// the file was written with.
void RequireSectionEnd(BinaryReader& in)
{
    if (!AtPlotEnd(in))
        throw PlotSectionError("The plot file holds more than its counts say.");
}

// Refuses steps, frequencies, permittivities and input powers of 0 or below:
// the quantities divide by them or take their logarithm.
void RequirePositiveValues(std::span<const double> values, const char* what)
{
    // The text passed in brings its own verb, as in "angle steps are", so that singular and plural
    // names both give a proper sentence.
    if (!AllPositive(values))
        throw PlotSectionError(std::string("The plot's ") + what + " not positive.");
}

// Refuses positive values below the normal range (1e-320): the quantities
// divide by them and overflow to nothing.
void RequireNormalValues(std::span<const double> values, const char* what)
{
    // std::isnormal also fails for 0, NaN and infinity. ReadFarFieldData has refused those by the
    // time it calls this, so what is caught here are positive values below about 2.2e-308.
    for (const double v : values)
        if (!std::isnormal(v))
            throw PlotSectionError(std::string("The plot's ") + what + " too near 0.");
}

// Lets a caller pass head fields in braces. The span looks into the list's own array, which lives
// until the call returns.
void RequirePositiveValues(std::initializer_list<double> values, const char* what)
{
    RequirePositiveValues(std::span<const double>(values.begin(), values.size()), what);
}

// The surfaces and colour ranges hold the quantities in single precision:
// the power of a sample (re^2 + im^2), and the sum of a point's components,
// must stay within its range.
constexpr double kLargestSamplePower = std::numeric_limits<float>::max() / 4.0;

void RequireSamplesWithinRange(const std::vector<complexd>& values)
{
    // A quarter of the float maximum is about 8.5e37, which a sample of magnitude 9.2e18 reaches.
    // Three components at that limit add up to about 2.6e38, still below the float maximum of
    // 3.4e38.
    if (!SquaresWithin(values, kLargestSamplePower))
        throw PlotSectionError("The plot file holds a value too large to show.");
}

void RequireNonZero(std::uint64_t count, const char* what)
{
    if (count == 0)
        throw PlotSectionError(std::string("The plot holds no ") + what + ".");
}

template <class T>
void Allocate(std::vector<T>& v, std::uint64_t n, const char* what)
{
    try {
        // Sets every element to zero and replaces what the vector held, so no value of an earlier
        // size survives.
        v.assign(static_cast<std::size_t>(n), T{});
    } catch (const std::bad_alloc&) {
        // Running out of memory renews the reserve before the message is built. A length_error
        // comes from the requested size alone, with no memory taken, so its branch has no need of
        // that.
        platform::RenewMemoryReserve();
        throw AllocationError(std::string("Allocation failure in ") + what);
    } catch (const std::length_error&) {
        throw AllocationError(std::string("Allocation failure in ") + what);
    }
}

// The wire section: the wire file without lines, read all or nothing into the
// plot's own list. The wires keep their stored colours but white, which would
// vanish on a light background, becomes black.
void ReadWires(BinaryReader& in, PlotData& plot)
{
    // ReadWireFile wants a list for the lines as well. This one is local and dropped, since a plot
    // keeps wires only.
    TransLineList noLines;
    std::uint16_t version = 0;
    // Wire trouble has an exception type of its own, so that it can be told from a bad plot
    // section.
    if (!ReadWireFile(in, *plot.Wires, noLines, version, false, false))
        throw PlotWireSectionError("The wires of the plot cannot be read.");
    // Running sum of the segment counts: wires of 3, 5 and 2 segments get the first indexes 0, 3
    // and 8. These lead from a wire to its share of the current values.
    std::uint16_t first = 0;
    for (Wire* w = plot.Wires->Head(); w; w = w->Next) {
        if (w->Color == kWhite)
            w->Color = 0;
        // The indexes are appended and not cleared first, so a section must be read into a fresh
        // PlotData, as ReadPlotFile does.
        plot.FirstCurrentIndex.push_back(first);
        first = static_cast<std::uint16_t>(first + w->N);
    }
}

void ReadFrequencyCount(BinaryReader& in, PlotData& plot)
{
    plot.PlotFrequencyCount = in.U16();
    RequireNonZero(plot.PlotFrequencyCount, "frequency");
}

// The part that the three kinds share, read after the fields of their own head. The wires come
// last in it, and the per-frequency records follow them directly.
void ReadGroundAndTail(BinaryReader& in, PlotData& plot)
{
    plot.PlotGroundKind = in.I32();
    plot.PlotGroundZ = in.F64();
    ReadEnvironmentBlock(in, plot);
    RequireFiniteValues({plot.PlotGroundZ, plot.PlotViewExtent, plot.PlotSourceSize,
                         plot.PlotRadialCount, plot.PlotRadialLength, plot.PlotSlabThickness,
                         plot.PlotSlabLx, plot.PlotSlabLy});
    ReadWires(in, plot);
}

// The ground and environment of the plot, as every section head ends.
SectionGround GroundOf(const PlotData& plot)
{
    // Counterpart of ReadGroundAndTail and ReadEnvironmentBlock for writing. A field added to the
    // block has to be added in both directions, or it is lost when a plot is read and written
    // again.
    SectionGround g;
    g.GroundKind = plot.PlotGroundKind;
    g.GroundZ = plot.PlotGroundZ;
    // A reference into g, so filling e fills the block that is returned.
    EnvironmentBlockRecord& e = g.Environment;
    e.FrequencyUnit = plot.PlotFrequencyUnit;
    e.LengthUnit = plot.PlotLengthUnit;
    e.ViewExtent = plot.PlotViewExtent;
    e.PenWidth = plot.PlotPenWidth;
    e.SourceSize = plot.PlotSourceSize;
    e.RealGroundModel = plot.PlotRealGroundModel;
    e.RadialCount = plot.PlotRadialCount;
    e.RadialLength = plot.PlotRadialLength;
    e.FiniteSlab = plot.PlotFiniteSlab;
    e.SlabThickness = plot.PlotSlabThickness;
    e.SlabLx = plot.PlotSlabLx;
    e.SlabLy = plot.PlotSlabLy;
    return g;
}

// The writers cut their vectors into slices by the counts, and a vector of another size would send
// those slices past its end. Each writer therefore calls this before it writes its section head.
void CheckSizes(const std::vector<complexd>& v, std::size_t n, const char* what)
{
    if (v.size() != n)
        throw platform::BinaryWriteError(std::string("The plot's ") + what +
                                         " do not match its counts.");
}

}  // namespace

// The list exists from the start, so the readers and writers can dereference Wires without a test
// for null.
PlotData::PlotData() : Wires(std::make_unique<WireList>()) {}
// Destroying the owned list needs the complete WireList type, which the include above supplies
// here.
PlotData::~PlotData() = default;

// A view of one frequency's grid, without a copy. With 6 points in a grid, f = 2 gives elements 12
// to 17. The index is not checked, so f must be below PlotFrequencyCount, and the view is valid
// only until the vector is resized or destroyed.
std::span<const complexd> PlotData::Ephi(std::size_t f) const
{
    return std::span<const complexd>(EphiGrids).subspan(f * FarGridSize(), FarGridSize());
}

std::span<const complexd> PlotData::Etheta(std::size_t f) const
{
    return std::span<const complexd>(EthetaGrids).subspan(f * FarGridSize(), FarGridSize());
}

std::span<const complexd> PlotData::Currents(std::size_t f) const
{
    return std::span<const complexd>(CurrentValues).subspan(f * CurrentCount, CurrentCount);
}

// Components are numbered from 1, and any number other than 1 or 2 selects the third.
std::span<const complexd> PlotData::Near(int component, std::size_t f) const
{
    const std::vector<complexd>& v =
        component == 1 ? NearField1 : (component == 2 ? NearField2 : NearField3);
    return std::span<const complexd>(v).subspan(f * NearGridSize(), NearGridSize());
}

// Order and width of these reads are the file layout: the view extent and source size are 4-byte
// floats and the slab flag is a single byte, among 4-byte integers and doubles. Changing one would
// shift everything read after it.
void ReadEnvironmentBlock(BinaryReader& in, PlotData& plot)
{
    plot.PlotFrequencyUnit = in.I32();
    plot.PlotLengthUnit = in.I32();
    plot.PlotViewExtent = in.F32();
    plot.PlotPenWidth = in.I32();
    plot.PlotSourceSize = in.F32();
    plot.PlotRealGroundModel = in.I32();
    plot.PlotRadialCount = in.F64();
    plot.PlotRadialLength = in.F64();
    plot.PlotFiniteSlab = in.U8();
    plot.PlotSlabThickness = in.F64();
    plot.PlotSlabLx = in.F64();
    plot.PlotSlabLy = in.F64();
}

// Builds the whole ground record and takes only its environment part, so the copying of fields
// stands in one place.
void WriteEnvironmentBlock(BinaryWriter& out, const PlotData& plot)
{
    WriteEnvironmentBlockRecord(out, GroundOf(plot).Environment);
}

// ---- Far field ----

namespace {

// True when a sample of the grid reaches its peak density to within the
// peak's rounding. The run takes a grid's peak from the very samples it
// writes, so no sound grid lies wholly below its peak.
bool PeakReached(std::span<const complexd> ephi, std::span<const complexd> etheta, double epsR,
                 double muR, double peakDensity)
{
    // Wave impedance of the medium, about 376.7 ohms in free space and half of that for a relative
    // permittivity of 4. Both material values must be positive, which ReadFarFieldData has checked
    // before it gets here.
    const double eta = std::sqrt(kMu0 * muR / (kEpsilon0 * epsR));
    double largest = 0.0;
    // std::norm is the squared magnitude, so this is the power density of both components
    // together. Samples of 3 and 4 give 25 / 376.7, about 0.066, in free space.
    for (std::size_t i = 0; i < ephi.size() && i < etheta.size(); ++i)
        largest = std::max(largest, (std::norm(ephi[i]) + std::norm(etheta[i])) / eta);
    return largest >= peakDensity * (1.0 - kPeakRounding);
}

}  // namespace

// The checks build on one another: counts before grid sizes, finite before positive, the head
// before the records, and single values before the power figures and peak tests that calculate
// with them. Keep that order when adding a check.
void ReadFarFieldData(BinaryReader& in, PlotData& plot)
{
    ReadFrequencyCount(in, plot);
    plot.PhiCount = in.U16();
    plot.ThetaCount = in.U16();
    // From here on a grid has at least one point, which the scans and slices of the plot count on.
    RequireNonZero(plot.PhiCount, "phi value");
    RequireNonZero(plot.ThetaCount, "theta value");
    plot.PlotEpsR = in.F64();
    plot.PlotMuR = in.F64();
    for (double& c : plot.PlotOrigin)
        c = in.F64();
    plot.PlotDistance = in.F64();
    plot.PlotPhiStart = in.F64();
    plot.PlotPhiStep = in.F64();
    plot.PlotPhiStop = in.F64();
    plot.PlotThetaStart = in.F64();
    plot.PlotThetaStep = in.F64();
    plot.PlotThetaStop = in.F64();
    RequireFiniteValues({plot.PlotEpsR, plot.PlotMuR, plot.PlotOrigin[0], plot.PlotOrigin[1],
                         plot.PlotOrigin[2], plot.PlotDistance, plot.PlotPhiStart, plot.PlotPhiStep,
                         plot.PlotPhiStop, plot.PlotThetaStart, plot.PlotThetaStep,
                         plot.PlotThetaStop});
    // The head's numbers are known to be finite at this point, so the grid tests need not deal
    // with NaN.
    RequireGridWithinOneTurn(plot.PlotPhiStep, plot.PhiCount, "phi");
    RequireGridWithinOneTurn(plot.PlotThetaStep, plot.ThetaCount, "theta");
    RequirePositiveValues({plot.PlotPhiStep, plot.PlotThetaStep}, "angle steps are");
    RequirePositiveValues({plot.PlotEpsR, plot.PlotMuR}, "permittivity or permeability is");
    // Angles too close to tell apart, and a distance without a sphere, leave
    // no read-out to make.
    if (!DistinctAngles(plot.PlotPhiStart, plot.PlotPhiStep, plot.PhiCount) ||
        !DistinctAngles(plot.PlotThetaStart, plot.PlotThetaStep, plot.ThetaCount))
        throw PlotSectionError("The plot's angle step is too small to tell its samples apart.");
    if (!UsableDistance(plot.PlotDistance))
        throw PlotSectionError("The plot's distance is 0 or too near 0.");
    // Has to come before the size check below, which counts the bytes from the current position:
    // the wires must already be behind it.
    ReadGroundAndTail(in, plot);

    const std::uint64_t freqs = plot.PlotFrequencyCount;
    const std::uint64_t grid = plot.FarGridSize();
    // One frequency takes seven doubles and two grids of 16-byte samples. For 37 by 73 angles that
    // is 56 + 2 * 2701 * 16 = 86488 bytes.
    CheckRecordsFit(in, freqs, 7 * 8 + 2 * grid * sizeof(complexd));
    for (std::vector<double>* v :
         {&plot.FrequencyValues, &plot.PeakDensityValues, &plot.AverageDensityValues,
          &plot.PhiOfMaxValues, &plot.ThetaOfMaxValues, &plot.InputPowerValues,
          &plot.StructureLossValues})
        Allocate(*v, freqs, "double vector");
    // All frequencies share one flat vector per component, grid after grid, which is the layout
    // that Ephi and Etheta slice.
    Allocate(plot.EphiGrids, freqs * grid, "complex 3-tensor");
    Allocate(plot.EthetaGrids, freqs * grid, "complex 3-tensor");

    // The seven figures come in this fixed order ahead of the two grids. WriteFarFieldData passes
    // them on in the same order.
    for (std::size_t f = 0; f < freqs; ++f) {
        plot.FrequencyValues[f] = in.F64();
        plot.PeakDensityValues[f] = in.F64();
        plot.AverageDensityValues[f] = in.F64();
        plot.PhiOfMaxValues[f] = in.F64();
        plot.ThetaOfMaxValues[f] = in.F64();
        plot.InputPowerValues[f] = in.F64();
        plot.StructureLossValues[f] = in.F64();
        // A complexd lies in memory as its two f64, so a grid is one read.
        in.Bytes(plot.EphiGrids.data() + f * grid, grid * sizeof(complexd));
        in.Bytes(plot.EthetaGrids.data() + f * grid, grid * sizeof(complexd));
    }
    // The per-frequency values are tested after the loop, when every record is in memory.
    // Infinities and NaN go first, because the tests that follow calculate with the values.
    for (const std::vector<double>* v :
         {&plot.FrequencyValues, &plot.PeakDensityValues, &plot.AverageDensityValues,
          &plot.PhiOfMaxValues, &plot.ThetaOfMaxValues, &plot.InputPowerValues,
          &plot.StructureLossValues})
        RequireFiniteValues(*v);
    RequireFiniteValues(plot.EphiGrids);
    RequireFiniteValues(plot.EthetaGrids);
    RequirePositiveValues(plot.FrequencyValues, "frequency is");
    // For a scattering plot the input power field stands for the incident field, so the error text
    // names that instead.
    const char* const inputPower =
        plot.PlotKind == LobesKind::Scattering ? "incident field is" : "input power is";
    // A radiation plot's frequency without an input power has no gain
    // (GainLeftOut): only its gain views are left out.
    std::vector<double> inputPowers;
    // Collects only the powers that must be usable as divisors. A scattering plot has to have a
    // good value at every frequency, while a radiation plot may lack some.
    for (const double p : plot.InputPowerValues)
        if (plot.PlotKind == LobesKind::Scattering || !GainLeftOut(p))
            inputPowers.push_back(p);
    RequirePositiveValues(inputPowers, inputPower);
    // Follows the test for positive values, so a zero or negative power gets the message that fits
    // it.
    RequireNormalValues(inputPowers, inputPower);
    RequireSamplesWithinRange(plot.EphiGrids);
    RequireSamplesWithinRange(plot.EthetaGrids);
    // Densities below 0; and the gain and directivity of a radiation plot,
    // which the surfaces and colour ranges hold in single precision: their
    // divisors and their values at the peak of every frequency.
    for (std::size_t f = 0; f < freqs; ++f)
        if (const char* fault =
                PowerFiguresFault(PowerFiguresOf(plot, f), plot.PlotKind == LobesKind::FarField,
                                  std::numeric_limits<float>::max()))
            throw PlotSectionError(fault);
    // The normalised quantities divide by the peak density of the frequency.
    for (std::size_t f = 0; f < freqs; ++f)
        if (!DensitiesWithinPeak(
                std::span<const complexd>(plot.EphiGrids).subspan(f * grid, grid),
                std::span<const complexd>(plot.EthetaGrids).subspan(f * grid, grid), plot.PlotEpsR,
                plot.PlotMuR, plot.PeakDensityValues[f]))
            throw PlotSectionError("The plot's samples exceed its peak density.");
    // A peak above every sample contradicts the grid it was taken from: the
    // figures at the peak (gain, directivity) and every level normalised to
    // it would show what no sample has.
    for (std::size_t f = 0; f < freqs; ++f)
        if (!PeakReached(std::span<const complexd>(plot.EphiGrids).subspan(f * grid, grid),
                         std::span<const complexd>(plot.EthetaGrids).subspan(f * grid, grid),
                         plot.PlotEpsR, plot.PlotMuR, plot.PeakDensityValues[f]))
            throw PlotSectionError("The plot's peak density lies above every sample of its grid.");
    // Runs last, when every record the counts announce has been consumed and only the end of the
    // plot may follow.
    RequireSectionEnd(in);
}

// Tells whether the samples cover the whole sphere (ground kind 0) or the upper half (ground kind
// 1), and how many theta values do so. Any other ground kind, or a grid with a gap, gives no
// cover. PowerFiguresOf passes the answer on to the directivity.
std::optional<SphereCover> FarPatternCover(const PlotData& plot)
{
    if (plot.PlotGroundKind != 0 && plot.PlotGroundKind != 1)
        return std::nullopt;
    // A thousandth of a degree in radians. It absorbs the rounding of start plus count times step,
    // which seldom lands exactly on 90, 180 or 360 degrees.
    constexpr double kSlack = 1e-3 * std::numbers::pi / 180.0;
    constexpr double kTurn = 2.0 * std::numbers::pi;
    const double thetaEnd = plot.PlotGroundKind == 0 ? std::numbers::pi : 0.5 * std::numbers::pi;
    // Written as a negated comparison so that a NaN step is refused too. Theta has to start at the
    // pole, or a cap around it would be missing.
    if (plot.PhiCount < 2 || plot.ThetaCount < 2 || !(plot.PlotThetaStep > 0.0) ||
        !(plot.PlotPhiStep > 0.0) || std::fabs(plot.PlotThetaStart) > kSlack)
        return std::nullopt;
    // The columns up to the end; the last of them must lie at the end.
    SphereCover cover;
    // With steps of 5 degrees and 37 values, kind 0 counts all 37 up to 180 degrees, while kind 1
    // stops after 19 at 90 degrees and ignores those below the horizon.
    while (cover.ThetaCount < plot.ThetaCount &&
           plot.PlotThetaStart + cover.ThetaCount * plot.PlotThetaStep <= thetaEnd + kSlack)
        ++cover.ThetaCount;
    // Steps of 7 degrees over a ground end at 84, short of 90, and are refused because the last
    // strip would be uncovered.
    if (cover.ThetaCount < 2 ||
        plot.PlotThetaStart + (cover.ThetaCount - 1) * plot.PlotThetaStep < thetaEnd - kSlack)
        return std::nullopt;
    // Two phi layouts close the circle. With steps of 5 degrees, 73 values span 360 and repeat the
    // first direction at the end, so PhiEndsMeet is set. 72 values span 355 and close with one
    // more step. 37 values span 180 and are refused.
    const double span = (plot.PhiCount - 1) * plot.PlotPhiStep;
    if (std::fabs(span - kTurn) <= kSlack)
        cover.PhiEndsMeet = true;
    else if (std::fabs(span + plot.PlotPhiStep - kTurn) > kSlack)
        return std::nullopt;
    return cover;
}

// The members are filled by position, so this list must follow the order of their declaration in
// PowerFigures. The coverage is worked out anew on each call.
PowerFigures PowerFiguresOf(const PlotData& plot, std::size_t f)
{
    return {plot.PlotDistance,
            plot.PeakDensityValues[f],
            plot.AverageDensityValues[f],
            plot.InputPowerValues[f],
            plot.StructureLossValues[f],
            plot.PlotGroundKind,
            FarPatternCover(plot).has_value()};
}

DirectivityBasis DirectivityBasisOf(const PlotData& plot, std::size_t f)
{
    // The surfaces and colour ranges hold single precision.
    return PlotDirectivityBasis(PowerFiguresOf(plot, f), std::numeric_limits<float>::max());
}

// A null result means that the directivity of this frequency can be shown.
const char* DirectivityLeftOut(const PlotData& plot, std::size_t f)
{
    return DirectivityBasisOf(plot, f).leftOut;
}

// The power that belongs to the directivity shown, found in one of three ways. Without a usable
// directivity, or for a ground whose directivity is not taken over radiated power, it is input
// minus structure loss: 100 W with 5 W lost gives 95 W.
double DirectivityRadiatedPower(const PlotData& plot, std::size_t f)
{
    const DirectivityBasis basis = DirectivityBasisOf(plot, f);
    if (!DirectivityOverRadiatedPower(plot.PlotGroundKind) || basis.leftOut)
        return plot.InputPowerValues[f] - plot.StructureLossValues[f];
    // The divisor is a power already in this case. Otherwise it is an average density and is
    // multiplied by the sphere's area: 0.02 W/m2 at 10 m gives about 25.1 W.
    if (basis.overRadiatedPower)
        return basis.divisor;
    // The sphere's power: its area times the average density.
    return (4.0 * std::numbers::pi) * plot.PlotDistance * plot.PlotDistance * basis.divisor;
}

// Every vector is checked before the section head goes out, so a plot that contradicts its counts
// fails before any of its section is written.
void WriteFarFieldData(BinaryWriter& out, const PlotData& plot)
{
    const std::size_t freqs = plot.PlotFrequencyCount;
    const std::size_t grid = plot.FarGridSize();
    CheckSizes(plot.EphiGrids, freqs * grid, "E-phi grids");
    CheckSizes(plot.EthetaGrids, freqs * grid, "E-theta grids");
    // The loop at the end indexes all seven vectors by frequency, so each must hold exactly one
    // value per frequency.
    for (const std::vector<double>* v :
         {&plot.FrequencyValues, &plot.PeakDensityValues, &plot.AverageDensityValues,
          &plot.PhiOfMaxValues, &plot.ThetaOfMaxValues, &plot.InputPowerValues,
          &plot.StructureLossValues})
        if (v->size() != freqs)
            throw platform::BinaryWriteError("The plot's frequency values do not match its count.");

    // Takes over the fields that ReadFarFieldData stored. The stop angles are copied as they were
    // read and not worked out again from start, step and count.
    FarField3DHead h;
    h.FrequencyCount = plot.PlotFrequencyCount;
    h.PhiCount = plot.PhiCount;
    h.ThetaCount = plot.ThetaCount;
    h.EpsR = plot.PlotEpsR;
    h.MuR = plot.PlotMuR;
    h.Origin = plot.PlotOrigin;
    h.Distance = plot.PlotDistance;
    h.PhiStart = plot.PlotPhiStart;
    h.PhiStep = plot.PlotPhiStep;
    h.PhiStop = plot.PlotPhiStop;
    h.ThetaStart = plot.PlotThetaStart;
    h.ThetaStep = plot.PlotThetaStep;
    h.ThetaStop = plot.PlotThetaStop;
    h.Ground = GroundOf(plot);
    // The wire section has room for transmission lines, but a plot carries none, so an empty list
    // is passed.
    const TransLineList noLines;
    WriteFarField3DHead(out, h, *plot.Wires, noLines);
    for (std::size_t f = 0; f < freqs; ++f)
        WriteFarField3DFrequency(out, plot.FrequencyValues[f], plot.PeakDensityValues[f],
                                 plot.AverageDensityValues[f], plot.PhiOfMaxValues[f],
                                 plot.ThetaOfMaxValues[f], plot.InputPowerValues[f],
                                 plot.StructureLossValues[f], plot.Ephi(f), plot.Etheta(f));
}

// ---- Current distribution ----

void ReadCurrentData(BinaryReader& in, PlotData& plot)
{
    // Same course as the far field, with one complex value per wire segment in place of the angle
    // grids.
    ReadFrequencyCount(in, plot);
    plot.CurrentCount = in.U16();
    RequireNonZero(plot.CurrentCount, "current");
    // The wires must be read first, because the current count is compared with their total number
    // of segments.
    ReadGroundAndTail(in, plot);
    // The currents follow the wires' segments one to one.
    if (plot.CurrentCount != plot.Wires->Total())
        throw PlotSectionError("The plot's current count does not match its wire segments.");

    const std::uint64_t freqs = plot.PlotFrequencyCount;
    const std::uint64_t n = plot.CurrentCount;
    // One frequency value and 16 bytes for each current: 100 segments take 1608 bytes per
    // frequency.
    CheckRecordsFit(in, freqs, 8 + n * sizeof(complexd));
    Allocate(plot.FrequencyValues, freqs, "double vector");
    Allocate(plot.CurrentValues, freqs * n, "complex matrix");
    // The currents of one frequency are stored in one run, so they are read in one piece straight
    // into their place in the flat vector.
    for (std::size_t f = 0; f < freqs; ++f) {
        plot.FrequencyValues[f] = in.F64();
        in.Bytes(plot.CurrentValues.data() + f * n, n * sizeof(complexd));
    }
    RequireFiniteValues(plot.FrequencyValues);
    RequireFiniteValues(plot.CurrentValues);
    RequirePositiveValues(plot.FrequencyValues, "frequency is");
    RequireSamplesWithinRange(plot.CurrentValues);
    RequireSectionEnd(in);
}

// Mirrors ReadCurrentData. Both size checks come before the head, since the loop below slices and
// indexes by the counts.
void WriteCurrentData(BinaryWriter& out, const PlotData& plot)
{
    const std::size_t freqs = plot.PlotFrequencyCount;
    const std::size_t n = plot.CurrentCount;
    CheckSizes(plot.CurrentValues, freqs * n, "currents");
    if (plot.FrequencyValues.size() != freqs)
        throw platform::BinaryWriteError("The plot's frequency values do not match its count.");

    CurrentDistributionHead h;
    h.FrequencyCount = plot.PlotFrequencyCount;
    h.CurrentCount = plot.CurrentCount;
    h.Ground = GroundOf(plot);
    const TransLineList noLines;
    WriteCurrentDistributionHead(out, h, *plot.Wires, noLines);
    for (std::size_t f = 0; f < freqs; ++f)
        WriteCurrentDistributionFrequency(out, plot.FrequencyValues[f], plot.Currents(f));
}

// ---- Near-field plane ----

void ReadNearFieldData(BinaryReader& in, PlotData& plot)
{
    // In the file each axis has its count right behind its stop value, and the material and origin
    // follow the axes, unlike in the far-field head. The reads have to keep to that order.
    ReadFrequencyCount(in, plot);
    plot.PlotPlaneOption = in.I32();
    plot.PlotPlaneFixed = in.F64();
    plot.PlotAxis1Start = in.F64();
    plot.PlotAxis1Step = in.F64();
    plot.PlotAxis1Stop = in.F64();
    plot.FieldCount1 = in.U16();
    plot.PlotAxis2Start = in.F64();
    plot.PlotAxis2Step = in.F64();
    plot.PlotAxis2Stop = in.F64();
    plot.FieldCount2 = in.U16();
    // Both counts are tested before the grid size is formed, so the size calculation below never
    // works with an empty plane.
    RequireNonZero(plot.FieldCount1, "point on the first axis");
    RequireNonZero(plot.FieldCount2, "point on the second axis");
    plot.PlotEpsR = in.F64();
    plot.PlotMuR = in.F64();
    for (double& c : plot.PlotOrigin)
        c = in.F64();
    RequireFiniteValues({plot.PlotPlaneFixed, plot.PlotAxis1Start, plot.PlotAxis1Step,
                         plot.PlotAxis1Stop, plot.PlotAxis2Start, plot.PlotAxis2Step,
                         plot.PlotAxis2Stop, plot.PlotEpsR, plot.PlotMuR, plot.PlotOrigin[0],
                         plot.PlotOrigin[1], plot.PlotOrigin[2]});
    RequirePositiveValues({plot.PlotAxis1Step, plot.PlotAxis2Step}, "grid steps are");
    RequirePositiveValues({plot.PlotEpsR, plot.PlotMuR}, "permittivity or permeability is");
    ReadGroundAndTail(in, plot);

    const std::uint64_t freqs = plot.PlotFrequencyCount;
    const std::uint64_t grid = plot.NearGridSize();
    // Each point holds three complex components, 48 bytes. A plane of 21 by 11 points takes 8 +
    // 231 * 48 = 11096 bytes per frequency.
    CheckRecordsFit(in, freqs, 8 + grid * 3 * sizeof(complexd));
    Allocate(plot.FrequencyValues, freqs, "double vector");
    Allocate(plot.NearField1, freqs * grid, "complex 3-tensor");
    Allocate(plot.NearField2, freqs * grid, "complex 3-tensor");
    Allocate(plot.NearField3, freqs * grid, "complex 3-tensor");
    for (std::size_t f = 0; f < freqs; ++f) {
        plot.FrequencyValues[f] = in.F64();
        // The file keeps the three components of a point together, while memory holds one vector
        // per component, so the samples are read singly. The index p runs through the flat
        // vectors: with 4 points in a grid, the second frequency fills elements 4 to 7.
        for (std::size_t p = f * grid; p < (f + 1) * grid; ++p) {
            plot.NearField1[p] = in.ComplexD();
            plot.NearField2[p] = in.ComplexD();
            plot.NearField3[p] = in.ComplexD();
        }
    }
    RequireFiniteValues(plot.FrequencyValues);
    RequireFiniteValues(plot.NearField1);
    RequireFiniteValues(plot.NearField2);
    RequireFiniteValues(plot.NearField3);
    RequirePositiveValues(plot.FrequencyValues, "frequency is");
    // The total field adds the squares of all three components, so each of them must keep to the
    // limit.
    RequireSamplesWithinRange(plot.NearField1);
    RequireSamplesWithinRange(plot.NearField2);
    RequireSamplesWithinRange(plot.NearField3);
    RequireSectionEnd(in);
}

// The three component vectors go through the same check, because Near slices each of them with the
// same grid size.
void WriteNearFieldData(BinaryWriter& out, const PlotData& plot)
{
    const std::size_t freqs = plot.PlotFrequencyCount;
    const std::size_t grid = plot.NearGridSize();
    CheckSizes(plot.NearField1, freqs * grid, "near fields");
    CheckSizes(plot.NearField2, freqs * grid, "near fields");
    CheckSizes(plot.NearField3, freqs * grid, "near fields");
    if (plot.FrequencyValues.size() != freqs)
        throw platform::BinaryWriteError("The plot's frequency values do not match its count.");

    NearFieldPlaneHead h;
    h.FrequencyCount = plot.PlotFrequencyCount;
    h.PlaneOption = plot.PlotPlaneOption;
    h.Fixed = plot.PlotPlaneFixed;
    h.Axis1Start = plot.PlotAxis1Start;
    h.Axis1Step = plot.PlotAxis1Step;
    h.Axis1Stop = plot.PlotAxis1Stop;
    h.Count1 = plot.FieldCount1;
    h.Axis2Start = plot.PlotAxis2Start;
    h.Axis2Step = plot.PlotAxis2Step;
    h.Axis2Stop = plot.PlotAxis2Stop;
    h.Count2 = plot.FieldCount2;
    h.EpsR = plot.PlotEpsR;
    h.MuR = plot.PlotMuR;
    h.Origin = plot.PlotOrigin;
    h.Ground = GroundOf(plot);
    const TransLineList noLines;
    WriteNearFieldPlaneHead(out, h, *plot.Wires, noLines);
    // Passes the components in the order 1, 2, 3, the order in which ReadNearFieldData takes them
    // from each point.
    for (std::size_t f = 0; f < freqs; ++f)
        WriteNearFieldPlaneFrequency(out, plot.FrequencyValues[f], plot.Near(1, f), plot.Near(2, f),
                                     plot.Near(3, f));
}

// ---- Whole files ----

std::unique_ptr<PlotData> ReadPlotFile(BinaryReader& in)
{
    // A missing header is an error of the plot section like any other, so callers need no separate
    // case for it.
    const std::optional<PlotFileHeader> header = ReadPlotHeader(in);
    if (!header)
        throw PlotSectionError("The plot file has no header.");
    auto plot = std::make_unique<PlotData>();
    // The kind is stored before the section is read, because ReadFarFieldData uses it to choose
    // between its radiation and scattering checks.
    plot->PlotKind = header->PlotKind;
    if (LobesKind::IsFarField(plot->PlotKind))
        ReadFarFieldData(in, *plot);
    else if (plot->PlotKind == LobesKind::Currents)
        ReadCurrentData(in, *plot);
    else if (LobesKind::IsNearField(plot->PlotKind))
        ReadNearFieldData(in, *plot);
    else
        throw PlotSectionError("The plot file holds an unknown plot kind.");
    // The plot is handed over only when its reader has returned. If the reader throws, the
    // unique_ptr frees the partly filled plot.
    return plot;
}

// Chooses the section by PlotKind, as ReadPlotFile does. Whatever is neither far field nor
// currents is written as a near field, so the caller must have set a kind that the reader knows.
void WritePlotFile(BinaryWriter& out, const PlotData& plot)
{
    WritePlotHeader(out, plot.PlotKind);
    if (LobesKind::IsFarField(plot.PlotKind))
        WriteFarFieldData(out, plot);
    else if (plot.PlotKind == LobesKind::Currents)
        WriteCurrentData(out, plot);
    else
        WriteNearFieldData(out, plot);
}
