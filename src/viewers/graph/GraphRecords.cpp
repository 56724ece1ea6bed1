/*
 * Reads each kind of chart body in one pass: the fixed fields, the point count, the points, then
 * the two unit codes. The count is held against the bytes left before the columns are sized, so a
 * damaged count is refused before memory is set aside for it. Values are checked once the record
 * is complete, finiteness ahead of the rules on sign and range. The readers share no state: each
 * advances the stream it is given and returns its record by value, and a throw discards what was
 * read.
 */
#include "viewers/graph/GraphRecords.h"

#include <stdexcept>

namespace {

// The two unit indices that close every record.
constexpr std::uint64_t kUnitBytes = 8;

// Reads n into `x`, refusing a count the rest of the file cannot hold.
std::uint16_t ReadCount(platform::BinaryReader& in, std::uint64_t pointBytes)
{
    const std::uint16_t n = in.U16();
    // The product is taken in 64 bits and cannot wrap: at most 65535 * 56 + 8 = 3669968 bytes. Ten
    // complex curve points ask for 10 * 24 + 8 = 248, and a count of zero still needs the 8 unit
    // bytes.
    RequirePlotBytesLeft(in, n * pointBytes + kUnitBytes);
    return n;
}

// Refuses x values (frequencies, arc lengths) that are no finite numbers.
void RequireFiniteX(const std::vector<double>& x)
{
    if (!AllFinite(x))
        throw PlotRecordError("The plot file holds a number that is not finite.");
}

}  // namespace

ComplexCurveRecord ReadComplexCurve(platform::BinaryReader& in)
{
    ComplexCurveRecord r;
    // 24 bytes a point: an f64 x and two f64 for the complex value. This size has to follow the
    // reads in the loop below.
    const std::uint16_t n = ReadCount(in, 24);
    r.XValues.resize(n);
    ResizeColumn(r.Values, n);
    // The index has the type of n; at n = 65535 it stops on 65535, before it could wrap to 0.
    for (std::uint16_t i = 0; i < n; ++i) {
        r.XValues[i] = in.F64();
        r.Values.Set(in.ComplexD(), i, 0);
    }
    r.FrequencyUnit = in.I32();
    r.LengthUnit = in.I32();
    RequireFiniteX(r.XValues);
    RequireFinite(r.Values);
    return r;
}

RealCurveRecord ReadRealCurve(platform::BinaryReader& in)
{
    RealCurveRecord r;
    const std::uint16_t n = ReadCount(in, 16);
    r.XValues.resize(n);
    ResizeColumn(r.Values, n);
    for (std::uint16_t i = 0; i < n; ++i) {
        r.XValues[i] = in.F64();
        r.Values.Set(in.F64(), i, 0);
    }
    r.FrequencyUnit = in.I32();
    r.LengthUnit = in.I32();
    RequireFiniteX(r.XValues);
    RequireFinite(r.Values);
    return r;
}

NearFieldLineRecord ReadNearFieldLine(platform::BinaryReader& in)
{
    NearFieldLineRecord r;
    r.Frequency = in.F64();
    r.EpsR = in.F64();
    r.MuR = in.F64();
    r.LineAxis = in.I32();
    r.Coordinate1 = in.F64();
    r.Coordinate2 = in.F64();
    r.LineStart = in.F64();
    r.LineStep = in.F64();
    r.LineStop = in.F64();
    // The record holds no x values, just the line's start, step and stop, so a point is three
    // complex values, 48 bytes.
    const std::uint16_t n = ReadCount(in, 48);
    ResizeColumn(r.Component1, n);
    ResizeColumn(r.Component2, n);
    ResizeColumn(r.Component3, n);
    for (std::uint16_t i = 0; i < n; ++i) {
        r.Component1.Set(in.ComplexD(), i, 0);
        r.Component2.Set(in.ComplexD(), i, 0);
        r.Component3.Set(in.ComplexD(), i, 0);
    }
    r.FrequencyUnit = in.I32();
    r.LengthUnit = in.I32();
    RequireFinite({r.Frequency, r.EpsR, r.MuR, r.Coordinate1, r.Coordinate2, r.LineStart,
                   r.LineStep, r.LineStop});
    RequireFinite(r.Component1);
    RequireFinite(r.Component2);
    RequireFinite(r.Component3);
    RequirePositiveSteps({r.LineStep});
    // The single frequency goes in as a span of length one, so the check the sweeps use on their
    // columns serves here too.
    RequirePositiveFrequencies(std::span<const double>(&r.Frequency, 1));
    RequirePositiveMedium(r.EpsR, r.MuR);
    // Being finite is not enough here: 1e200 is a finite double, but its square is past the
    // largest one, about 1.8e308.
    for (const Matrix* m : {&r.Component1, &r.Component2, &r.Component3})
        RequireFiniteSquares(*m);
    return r;
}

FarFieldSweepRecord ReadFarFieldSweep(platform::BinaryReader& in)
{
    FarFieldSweepRecord r;
    r.EpsR = in.F64();
    r.MuR = in.F64();
    r.Distance = in.F64();
    r.Phi = in.F64();
    r.Theta = in.F64();
    const std::uint16_t n = ReadCount(in, 40);
    r.XValues.resize(n);
    ResizeColumn(r.EphiValues, n);
    ResizeColumn(r.EthetaValues, n);
    for (std::uint16_t i = 0; i < n; ++i) {
        r.XValues[i] = in.F64();
        r.EphiValues.Set(in.ComplexD(), i, 0);
        r.EthetaValues.Set(in.ComplexD(), i, 0);
    }
    r.FrequencyUnit = in.I32();
    r.LengthUnit = in.I32();
    RequireFinite({r.EpsR, r.MuR, r.Distance, r.Phi, r.Theta});
    RequireFiniteX(r.XValues);
    RequireFinite(r.EphiValues);
    RequireFinite(r.EthetaValues);
    RequirePositiveFrequencies(r.XValues);
    RequirePositiveMedium(r.EpsR, r.MuR);
    RequireFiniteSquares(r.EphiValues);
    RequireFiniteSquares(r.EthetaValues);
    RequireUsableDistance(r.Distance);
    return r;
}

NearFieldSweepRecord ReadNearFieldSweep(platform::BinaryReader& in)
{
    NearFieldSweepRecord r;
    r.EpsR = in.F64();
    r.MuR = in.F64();
    r.Coordinate1 = in.F64();
    r.Coordinate2 = in.F64();
    r.Coordinate3 = in.F64();
    // 56 bytes: one f64 and three complex values, the widest point of the five layouts.
    const std::uint16_t n = ReadCount(in, 56);
    r.XValues.resize(n);
    ResizeColumn(r.Component1, n);
    ResizeColumn(r.Component2, n);
    ResizeColumn(r.Component3, n);
    for (std::uint16_t i = 0; i < n; ++i) {
        r.XValues[i] = in.F64();
        r.Component1.Set(in.ComplexD(), i, 0);
        r.Component2.Set(in.ComplexD(), i, 0);
        r.Component3.Set(in.ComplexD(), i, 0);
    }
    r.FrequencyUnit = in.I32();
    r.LengthUnit = in.I32();
    RequireFinite({r.EpsR, r.MuR, r.Coordinate1, r.Coordinate2, r.Coordinate3});
    RequireFiniteX(r.XValues);
    RequireFinite(r.Component1);
    RequireFinite(r.Component2);
    RequireFinite(r.Component3);
    RequirePositiveFrequencies(r.XValues);
    RequirePositiveMedium(r.EpsR, r.MuR);
    for (const Matrix* m : {&r.Component1, &r.Component2, &r.Component3})
        RequireFiniteSquares(*m);
    return r;
}
