// The viewers' plot records as whole values: checked readers and writers of
// the pattern-cut record (XY chart kinds 8 and 9, the polar viewer's one
// slice), the writer of the two-cut record (the polar viewer's two slices)
// and the helpers the other plot record readers share. The main program's
// cut bodies (files/PlotBodies.h) and the viewers' saves write these
// layouts through the same writers.
//
// A reader reads one record from its reader's position into a new value and
// throws when the file cannot hold it: a short read is a
// platform::BinaryReadError, a point count larger than what is left of the
// file, or a holder that cannot be allocated, a PlotRecordError. Callers read
// into a temporary and take it over only when the whole read succeeded, so a
// failed load leaves the data shown before it untouched. A record whose
// numbers are broken is refused as well (PlotRecordError): a NaN or infinite
// value in any f64 field or sample, or an angle run that covers more than one
// turn. A whole plot file ends with its body: a caller that has read the body
// calls RequirePlotEnd, so bytes behind it (a count too small for the
// samples that follow) are refused too, and so are numbers that are finite
// but that the record's quantities cannot use: a step, frequency, permittivity,
// permeability or input power (incident amplitude) of 0 or below, and a
// sample whose power (re^2 + im^2) is not finite; so are numbers inside those
// bounds from which no read-out can be made: angle samples that lie too close
// to tell apart, a distance of 0 (or one whose sphere underflows), and a
// sample denser than the record's peak density, and a peak or average
// density below 0 or a peak density of 0 (RequireShowablePowerFigures).
// A cut's peak is the whole sphere's when the far field was computed "Full
// 3D" (PatternCutPeakOverWholeSphere).
// The errors' texts are sentences that the viewers' boxes show as the
// reason. Writers throw platform::BinaryWriteError; they set the holders'
// origins to 0 before they read the elements.
#pragma once

#include "files/PlotMatrix.h"
#include "model/Complex.h"
#include "platform/BinaryIO.h"

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The record cannot be taken from the file.
class PlotRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reason a plot file was refused, as a sentence for the viewers' boxes:
// the text of a PlotRecordError (or of another error that states its reason),
// "The plot file is shorter than its counts say." for a short read, "Not
// enough memory. The plot was not read." for a failed allocation, "The plot
// cannot be read." for anything else.
std::string PlotRefusalReason(const std::exception& e);
std::string PlotRefusalReason(const std::exception_ptr& e);

// Throws PlotRecordError when fewer than `bytes` bytes are left behind the
// reader's position. A stream that cannot tell its size is not checked here
// (its reads still are).
void RequirePlotBytesLeft(platform::BinaryReader& in, std::uint64_t bytes);

// ---- The checks of a record's numbers, shared by the viewers' readers ----

// True when every value (both parts of every complex value) is a finite
// number.
bool AllFinite(std::span<const double> values);
bool AllFinite(std::span<const complexd> values);
// True when `count` samples `step` radians apart lie within one turn: the
// step is finite and neither it nor (count - 1) x |step| exceeds 2 pi (a
// rounding of 1e-9 of a turn allowed, so 37 samples 10 degrees apart pass).
bool WithinOneTurn(double step, std::uint64_t count);
// True when no byte is left behind the reader's position (also when the
// stream cannot tell).
bool AtPlotEnd(platform::BinaryReader& in);
// True when every value is a finite number above 0 (steps, frequencies,
// permittivities, input powers: velmor writes none of them 0 or below).
bool AllPositive(std::span<const double> values);
// True when the power of every sample, re^2 + im^2, is a number no larger
// than `limit` (the largest double by default: the square is finite).
bool SquaresWithin(std::span<const complexd> values,
                   double limit = std::numeric_limits<double>::max());

// The same checks, throwing PlotRecordError.
void RequireFinite(std::initializer_list<double> values);
template <typename T>
void RequireFinite(const PlotMatrix<T>& m);
void RequireWithinOneTurn(double step, std::uint16_t count);
void RequirePlotEnd(platform::BinaryReader& in);
// What each record's quantities need: angle and grid steps, frequencies, the
// medium's permittivity and permeability, and the input power (or incident
// field amplitude) above 0, and samples whose power is a finite number.
void RequirePositiveSteps(std::initializer_list<double> steps);
void RequirePositiveFrequencies(std::span<const double> frequencies);
void RequirePositiveMedium(double epsR, double muR);
// The input power (or amplitude) must be a normal number as well: the
// quantities divide by it, and a number below the normal range (1e-320)
// makes them overflow to nothing.
void RequirePositiveInputPower(double inputPowerOrAmplitude);
void RequireFiniteSquares(const PlotMatrix<complexd>& m);

// The least difference between two sample angles that the viewers tell apart:
// the angle noise, 1e-10 of a turn (an angle that close to 0 reads 0).
inline constexpr double kLeastAngleApart = 1e-10 * 2.0 * std::numbers::pi;
// True when `count` samples from `start`, `step` apart, lie at distinct
// angles: each angle computed as start + k x step lies at least
// kLeastAngleApart beyond the one before (a step of 1e-300 rad fails, and so
// does a step that a huge start swallows).
bool DistinctAngles(double start, double step, std::uint64_t count);
// True when the sphere of the distance, 4 pi r^2, is at least the least
// normal double: a distance of 0, or one so small that its square underflows,
// leaves no gain, directivity or cross section.
bool UsableDistance(double distance);
// The share by which a sample's density may pass the record's peak density
// (the peak's rounding).
inline constexpr double kPeakRounding = 1e-6;
// True when no sample's power density, (|E-phi|^2 + |E-theta|^2) / eta with
// the wave impedance of the medium, passes the record's peak density by more
// than rounding (kPeakRounding): the normalised quantities divide by the peak.
bool DensitiesWithinPeak(std::span<const complexd> ephi, std::span<const complexd> etheta,
                         double epsR, double muR, double peakDensity);
void RequireDistinctAngles(double start, double step, std::uint16_t count);
void RequireUsableDistance(double distance);
void RequireDensitiesWithinPeak(const PlotMatrix<complexd>& ephi,
                                const PlotMatrix<complexd>& etheta, double epsR, double muR,
                                double peakDensity);

// ---- The power figures of a far-field plot ----
//
// A plot's peak and average density are means and maxima of |E|^2 / eta and
// are never below 0 (-0 counts as 0). The gain of a radiation plot (not an
// incident-field one) refers to its input power: G = 4 pi r^2 Pk / Pin at the
// peak. Its directivity refers to the radiated power, the input power less
// the structure loss, in free space and over a perfect ground (ground kinds
// 0 and 1): D = 4 pi r^2 Pk / (Pin - Pl); over every other ground to the
// average density: D = Pk / Pa. The structure loss is the power the loads and
// conductors take; a model with loads of negative resistance (an active
// model) has a negative one, and radiates more than its sources give: its
// directivity lies below its gain.
struct PowerFigures {
    double Distance = 0.0;
    double PeakDensity = 0.0;
    double AverageDensity = 0.0;
    double InputPower = 0.0;
    double StructureLoss = 0.0;
    std::int32_t GroundKind = 0;
    // The peak density is the largest over all the space the model radiates
    // into (the whole sphere, the upper half over a ground): the directivity
    // at the peak is then the largest and is never below 1 (0 dBi).
    bool PeakOverWholeSphere = false;
};

// True when the directivity refers to the radiated power (ground kinds 0 and
// 1), false when it refers to the average density.
bool DirectivityOverRadiatedPower(std::int32_t groundKind);

// The plot stores the input power and the structure loss as doubles, each
// to half a unit in the last place, and their difference rounds once more.
// The difference resolves the radiated power where that rounding is at most
// kLeastResolvedShare of it: the directivity over it then lies within half
// a decibel.
inline constexpr double kLeastResolvedShare = 0.1;
// The rounding of input minus loss as the plot holds them (never infinite).
double RadiatedPowerRounding(double inputPower, double structureLoss);
// True when input minus loss resolves the radiated power (of either sign).
bool RadiatedPowerResolved(double inputPower, double structureLoss);

// What a directivity left out for want of a radiated power means for the
// model; each reason for it ends with these words.
inline constexpr char kRadiatedPowerNotResolved[] =
    "the model's radiated power is below what input minus loss resolves: the efficiency is too "
    "small to compute this way";

// The reason the power figures cannot be shown, as a sentence for the
// viewers' boxes, or nullptr when they can. Every plot: a peak or average
// density below 0, and a peak density of 0 (a pattern of zeros). A radiation
// plot (`radiation`) as well: an input power less structure loss that is no
// finite number (a loss whose magnitude no model gives), a gain at the peak
// above `largest` (with the rounding a sample may pass the peak by, so no
// sample's value overflows either), and, where the directivity has a divisor
// (DirectivityOmission gives no reason), a directivity at the peak above
// `largest`. A negative structure loss is shown. The 3D viewer holds its
// values in single precision and passes the largest float. Call it once the
// record's numbers are finite, its input power normal and its distance
// usable.
const char* PowerFiguresFault(const PowerFigures& figures, bool radiation,
                              double largest = std::numeric_limits<double>::max());
// The same check, throwing PlotRecordError.
void RequireShowablePowerFigures(const PowerFigures& figures, bool radiation);

// The reason a radiation plot's directivity is left out, as a sentence, or
// nullptr when it is shown. Where it refers to the radiated power: input
// minus loss within its rounding (RadiatedPowerResolved), a loss above the
// input power, input minus loss more than the pattern radiates (a peak over
// the whole sphere whose directivity would lie below 0 dBi: the difference
// is the rounding of the model's own solve, not its radiated power) (each
// reason ends with kRadiatedPowerNotResolved), or a radiated power below the
// normal range; where it refers to the average density, an average density
// of 0 or below the normal range. The plot opens with its gain; where the
// directivity refers to the radiated power the viewers take the sphere's
// from the average density instead, and show the directivity's read-outs
// empty with this reason only where that fails too.
const char* DirectivityOmission(const PowerFigures& figures);

// `text` cut into lines of at most `columns` characters at its spaces (a
// word longer than a line stands on a line of its own): for the reasons the
// viewers show in their charts.
std::vector<std::string> WrapWords(const std::string& text, std::size_t columns);

// Resizes `m` to `rows` x 1 with origins 0; throws PlotRecordError when the
// block cannot be allocated.
template <typename T>
void ResizeColumn(PlotMatrix<T>& m, std::uint16_t rows)
{
    if (!m.Resize(rows, 1))
        throw PlotRecordError("There is no memory for the plot's points.");
    m.SetOrigin(0, 0);
}

template <typename T>
void RequireFinite(const PlotMatrix<T>& m)
{
    for (std::uint16_t r = 0; r < m.Rows(); ++r)
        for (std::uint16_t c = 0; c < m.Columns(); ++c) {
            const T v = m.Get(r, c);
            if (!AllFinite(std::span<const T>(&v, 1)))
                throw PlotRecordError("The plot file holds a number that is not finite.");
        }
}

// One pattern cut: the field along one angle at one frequency. Angles in
// radians, distance in metres, powers in watts, densities in W/m^2.
struct PatternCutRecord {
    double Frequency = 0.0;
    double EpsR = 1.0;
    double MuR = 1.0;
    double Distance = 0.0;
    std::uint8_t CutFlag = 0;  // 1: phi varies along the cut (theta fixed); 0: theta varies
    double FixedAngle = 0.0;
    double AngleStart = 0.0;
    double AngleStep = 0.0;
    Matrix EphiValues;    // n x 1
    Matrix EthetaValues;  // n x 1
    double PeakDensity = 0.0;
    double AverageDensity = 0.0;
    double InputPower = 0.0;  // the incident amplitude (V/m) in an incident-field run
    double StructureLoss = 0.0;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
    std::int32_t FarFieldOption = 0;
    std::int32_t GroundType = 0;
    std::int32_t SlabType = 0;
};

class TransLineList;
class WireList;

// Bytes of one point of the pattern-cut record and of what follows the points.
inline constexpr std::uint64_t kPatternCutPointBytes = 32;
inline constexpr std::uint64_t kPatternCutTrailBytes = 4 * 8 + 5 * 4;

PatternCutRecord ReadPatternCut(platform::BinaryReader& in);
// True when a cut's peak density is the largest over all the space the model
// radiates into: its far field was computed over the whole sphere ("Full 3D",
// far-field option 0, whose grid the main program's Setup sets to the whole
// sphere or to the upper half over a ground).
inline bool PatternCutPeakOverWholeSphere(std::int32_t farFieldOption)
{
    return farFieldOption == 0;
}
// Writes the record; the point count is the row count of EphiValues, and
// EthetaValues must hold as many rows (std::invalid_argument otherwise).
void WritePatternCut(platform::BinaryWriter& out, PatternCutRecord& record);

// Two pattern cuts of one frequency (the polar viewer's two slices): the
// fields of PatternCutRecord, those of each cut side by side.
struct TwoCutsRecord {
    double Frequency = 0.0;
    double EpsR = 1.0;
    double MuR = 1.0;
    double Distance = 0.0;
    std::uint8_t CutFlag1 = 0;
    std::uint8_t CutFlag2 = 0;
    double FixedAngle1 = 0.0;
    double FixedAngle2 = 0.0;
    double AngleStart1 = 0.0;
    double AngleStep1 = 0.0;
    double AngleStart2 = 0.0;
    double AngleStep2 = 0.0;
    Matrix EphiValues1;    // n1 x 1
    Matrix EthetaValues1;  // n1 x 1
    Matrix EphiValues2;    // n2 x 1
    Matrix EthetaValues2;  // n2 x 1
    double PeakDensity = 0.0;
    double AverageDensity = 0.0;
    double InputPower = 0.0;
    double StructureLoss = 0.0;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
    std::int32_t FarFieldOption = 0;
    std::int32_t GroundType = 0;
    std::int32_t SlabType = 0;
};

// Writes the record: f64 frequency, epsR, muR, distance, u8 both cut flags,
// f64 both fixed angles, start and step of cut 1, of cut 2, u16 both point
// counts (the row counts of EphiValues1 and EphiValues2), the points of cut
// 1 then of cut 2 (E-phi, E-theta each), the four f64 figures and the five
// i32 indices. Each cut's E-theta holder must hold as many rows as its E-phi
// holder (std::invalid_argument, before anything is written).
void WriteTwoCuts(platform::BinaryWriter& out, TwoCutsRecord& record);

// The XY chart's near-field line and sweep records (layouts in
// viewers/graph/GraphRecords.h) and the curve writers. Writers take the
// point count from the first holder and require the others (and the x
// values) to match: counts that disagree throw std::invalid_argument before
// anything is written.

struct NearFieldLineRecord {
    double Frequency = 0.0;
    double EpsR = 1.0;
    double MuR = 1.0;
    std::int32_t LineAxis = 0;
    double Coordinate1 = 0.0;
    double Coordinate2 = 0.0;
    double LineStart = 0.0;
    double LineStep = 0.0;
    double LineStop = 0.0;
    Matrix Component1;
    Matrix Component2;
    Matrix Component3;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
};

struct FarFieldSweepRecord {
    double EpsR = 1.0;
    double MuR = 1.0;
    double Distance = 0.0;
    double Phi = 0.0;
    double Theta = 0.0;
    std::vector<double> XValues;
    Matrix EphiValues;
    Matrix EthetaValues;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
};

struct NearFieldSweepRecord {
    double EpsR = 1.0;
    double MuR = 1.0;
    double Coordinate1 = 0.0;
    double Coordinate2 = 0.0;
    double Coordinate3 = 0.0;
    std::vector<double> XValues;
    Matrix Component1;
    Matrix Component2;
    Matrix Component3;
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
};

// Writers; counts that disagree throw std::invalid_argument before anything
// is written.
void WriteComplexCurve(platform::BinaryWriter& out, const std::vector<double>& xValues,
                       Matrix& values, std::int32_t frequencyUnit, std::int32_t lengthUnit);
void WriteRealCurve(platform::BinaryWriter& out, const std::vector<double>& xValues,
                    Matrixd& values, std::int32_t frequencyUnit, std::int32_t lengthUnit);
void WriteNearFieldLine(platform::BinaryWriter& out, NearFieldLineRecord& record);
void WriteFarFieldSweep(platform::BinaryWriter& out, FarFieldSweepRecord& record);
void WriteNearFieldSweep(platform::BinaryWriter& out, NearFieldSweepRecord& record);

// ---- The 3D viewer's sections ----
//
// A section is the plot header, a head and one record per frequency. Every
// head ends with the ground, the 65-byte environment block and the wire file
// without its transmission lines. The main program fills these values from
// its settings and results, vl_lobes from the plot it shows.

struct EnvironmentBlockRecord {
    std::int32_t FrequencyUnit = 0;
    std::int32_t LengthUnit = 0;
    float ViewExtent = 0.0f;
    std::int32_t PenWidth = 0;
    float SourceSize = 0.0f;
    std::int32_t RealGroundModel = 0;
    double RadialCount = 0.0;
    double RadialLength = 0.0;
    std::uint8_t FiniteSlab = 0;
    double SlabThickness = 0.0;
    double SlabLx = 0.0;
    double SlabLy = 0.0;
};

// The end of every head: i32 ground kind, f64 ground z, the environment
// block, then the wires.
struct SectionGround {
    std::int32_t GroundKind = 0;
    double GroundZ = 0.0;
    EnvironmentBlockRecord Environment;
};

void WriteEnvironmentBlockRecord(platform::BinaryWriter& out, const EnvironmentBlockRecord& record);

// u16 frequency, phi and theta counts, f64 eps_r, mu_r, the origin, distance,
// phi start, step, stop, theta start, step, stop, then the ground and wires.
struct FarField3DHead {
    std::uint16_t FrequencyCount = 0;
    std::uint16_t PhiCount = 0;
    std::uint16_t ThetaCount = 0;
    double EpsR = 1.0;
    double MuR = 1.0;
    std::array<double, 3> Origin{};
    double Distance = 0.0;
    double PhiStart = 0.0;
    double PhiStep = 0.0;
    double PhiStop = 0.0;
    double ThetaStart = 0.0;
    double ThetaStep = 0.0;
    double ThetaStop = 0.0;
    SectionGround Ground;
};
void WriteFarField3DHead(platform::BinaryWriter& out, const FarField3DHead& head,
                         const WireList& wires, const TransLineList& lines);
// One frequency: f64 frequency, peak and average density, phi and theta of
// the maximum, input power (or incident amplitude), structure loss, then the
// E-phi and the E-theta grid as they lie in memory.
void WriteFarField3DFrequency(platform::BinaryWriter& out, double frequency, double peakDensity,
                              double averageDensity, double phiOfMax, double thetaOfMax,
                              double inputPowerOrAmplitude, double structureLoss,
                              std::span<const complexd> ePhi, std::span<const complexd> eTheta);

// u16 frequency count, u16 current count, then the ground and wires.
struct CurrentDistributionHead {
    std::uint16_t FrequencyCount = 0;
    std::uint16_t CurrentCount = 0;
    SectionGround Ground;
};
void WriteCurrentDistributionHead(platform::BinaryWriter& out, const CurrentDistributionHead& head,
                                  const WireList& wires, const TransLineList& lines);
// One frequency: f64 frequency, then the currents.
void WriteCurrentDistributionFrequency(platform::BinaryWriter& out, double frequency,
                                       std::span<const complexd> currents);

// u16 frequency count, i32 plane option, f64 fixed coordinate, the two axes
// (f64 start, step, stop, u16 count each), f64 eps_r, mu_r, the origin, then
// the ground and wires.
struct NearFieldPlaneHead {
    std::uint16_t FrequencyCount = 0;
    std::int32_t PlaneOption = 0;
    double Fixed = 0.0;
    double Axis1Start = 0.0;
    double Axis1Step = 0.0;
    double Axis1Stop = 0.0;
    std::uint16_t Count1 = 0;
    double Axis2Start = 0.0;
    double Axis2Step = 0.0;
    double Axis2Stop = 0.0;
    std::uint16_t Count2 = 0;
    double EpsR = 1.0;
    double MuR = 1.0;
    std::array<double, 3> Origin{};
    SectionGround Ground;
};
void WriteNearFieldPlaneHead(platform::BinaryWriter& out, const NearFieldPlaneHead& head,
                             const WireList& wires, const TransLineList& lines);
// One frequency: f64 frequency, then per point of the plane its three
// components (the three spans hold as many points).
void WriteNearFieldPlaneFrequency(platform::BinaryWriter& out, double frequency,
                                  std::span<const complexd> component1,
                                  std::span<const complexd> component2,
                                  std::span<const complexd> component3);
