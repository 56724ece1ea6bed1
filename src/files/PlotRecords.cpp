#include "files/PlotRecords.h"

#include <cmath>
#include <istream>
#include <numbers>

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
        throw PlotRecordError("the plot file is shorter than its point count says");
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

bool WithinOneTurn(double step, std::uint64_t count)
{
    constexpr double kTurn = 2.0 * std::numbers::pi * (1.0 + 1e-9);
    if (!std::isfinite(step) || std::abs(step) > kTurn)
        return false;
    return count < 2 || static_cast<double>(count - 1) * std::abs(step) <= kTurn;
}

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

void RequireFinite(std::initializer_list<double> values)
{
    if (!AllFinite(std::span<const double>(values.begin(), values.size())))
        throw PlotRecordError("the plot file holds a number that is not finite");
}

void RequireWithinOneTurn(double step, std::uint16_t count)
{
    if (!WithinOneTurn(step, count))
        throw PlotRecordError("the plot's angles cover more than one turn");
}

void RequirePlotEnd(platform::BinaryReader& in)
{
    if (!AtPlotEnd(in))
        throw PlotRecordError("the plot file holds more than its counts say");
}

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
    RequireFinite({r.Frequency, r.EpsR, r.MuR, r.Distance, r.FixedAngle, r.AngleStart, r.AngleStep,
                   r.PeakDensity, r.AverageDensity, r.InputPower, r.StructureLoss});
    RequireWithinOneTurn(r.AngleStep, n);
    RequireFinite(r.EphiValues);
    RequireFinite(r.EthetaValues);
    return r;
}

void WritePatternCut(platform::BinaryWriter& out, PatternCutRecord& r)
{
    const std::uint16_t n = r.EphiValues.Rows();
    if (r.EthetaValues.Rows() != n)
        throw std::invalid_argument("pattern cut columns of different lengths");
    r.EphiValues.SetOrigin(0, 0);
    r.EthetaValues.SetOrigin(0, 0);
    out.F64(r.Frequency);
    out.F64(r.EpsR);
    out.F64(r.MuR);
    out.F64(r.Distance);
    out.U8(r.CutFlag);
    out.F64(r.FixedAngle);
    out.F64(r.AngleStart);
    out.F64(r.AngleStep);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.ComplexD(r.EphiValues.Get(i, 0));
        out.ComplexD(r.EthetaValues.Get(i, 0));
    }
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
