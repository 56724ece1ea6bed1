// The viewers' plot records as whole values: checked readers and writers of
// the pattern-cut record (XY chart kinds 8 and 9, the polar viewer's one
// slice) and the helpers the other plot record readers share.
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
// samples that follow) are refused too. Writers throw
// platform::BinaryWriteError; they set the holders' origins to 0 before they
// read the elements.
#pragma once

#include "files/PlotMatrix.h"
#include "platform/BinaryIO.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>

// The record cannot be taken from the file.
class PlotRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// The same checks, throwing PlotRecordError.
void RequireFinite(std::initializer_list<double> values);
template <typename T>
void RequireFinite(const PlotMatrix<T>& m);
void RequireWithinOneTurn(double step, std::uint16_t count);
void RequirePlotEnd(platform::BinaryReader& in);

// Resizes `m` to `rows` x 1 with origins 0; throws PlotRecordError when the
// block cannot be allocated.
template <typename T>
void ResizeColumn(PlotMatrix<T>& m, std::uint16_t rows)
{
    if (!m.Resize(rows, 1))
        throw PlotRecordError("no memory for the plot's points");
    m.SetOrigin(0, 0);
}

template <typename T>
void RequireFinite(const PlotMatrix<T>& m)
{
    for (std::uint16_t r = 0; r < m.Rows(); ++r)
        for (std::uint16_t c = 0; c < m.Columns(); ++c) {
            const T v = m.Get(r, c);
            if (!AllFinite(std::span<const T>(&v, 1)))
                throw PlotRecordError("the plot file holds a number that is not finite");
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

// Bytes of one point of the pattern-cut record and of what follows the points.
inline constexpr std::uint64_t kPatternCutPointBytes = 32;
inline constexpr std::uint64_t kPatternCutTrailBytes = 4 * 8 + 5 * 4;

PatternCutRecord ReadPatternCut(platform::BinaryReader& in);
// Writes the record; the point count is the row count of EphiValues, and
// EthetaValues must hold as many rows (std::invalid_argument otherwise).
void WritePatternCut(platform::BinaryWriter& out, PatternCutRecord& record);
