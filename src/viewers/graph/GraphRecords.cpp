#include "viewers/graph/GraphRecords.h"

#include <stdexcept>

namespace {

// The two unit indices that close every record.
constexpr std::uint64_t kUnitBytes = 8;

void RequireRows(std::size_t expected, std::size_t rows)
{
    if (rows != expected)
        throw std::invalid_argument("plot record holders of different lengths");
}

// Reads n into `x`, refusing a count the rest of the file cannot hold.
std::uint16_t ReadCount(platform::BinaryReader& in, std::uint64_t pointBytes)
{
    const std::uint16_t n = in.U16();
    RequirePlotBytesLeft(in, n * pointBytes + kUnitBytes);
    return n;
}

// Refuses x values (frequencies, arc lengths) that are no finite numbers.
void RequireFiniteX(const std::vector<double>& x)
{
    if (!AllFinite(x))
        throw PlotRecordError("the plot file holds a number that is not finite");
}

}  // namespace

ComplexCurveRecord ReadComplexCurve(platform::BinaryReader& in)
{
    ComplexCurveRecord r;
    const std::uint16_t n = ReadCount(in, 24);
    r.XValues.resize(n);
    ResizeColumn(r.Values, n);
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
    return r;
}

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
        out.F64(r.XValues[i]);
        out.ComplexD(r.EphiValues.Get(i, 0));
        out.ComplexD(r.EthetaValues.Get(i, 0));
    }
    out.I32(r.FrequencyUnit);
    out.I32(r.LengthUnit);
}

void WriteNearFieldSweep(platform::BinaryWriter& out, NearFieldSweepRecord& r)
{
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
