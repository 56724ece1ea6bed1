// The sections of the 3D pattern viewer and the Smith chart body.
#include "files/PlotBodies.h"
#include "files/PlotBodiesInternal.h"

#include "files/ResultTable.h"
#include "files/WireFile.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <string>

using namespace plotbodies;

namespace {

void WriteMedium(platform::BinaryWriter& out)
{
    out.F64(AppSettings.MediumEpsR);
    out.F64(AppSettings.MediumMuR);
}

void WriteEnvironmentAndGround(platform::BinaryWriter& out)
{
    out.I32(AppSettings.EnvironmentKind);
    out.F64(AppSettings.GroundZ);
}

// The end of every head: the environment block, then the wires without the
// transmission lines.
void WriteHeadTail(platform::BinaryWriter& out, const WireList& wires, const TransLineList& lines)
{
    WriteEnvironmentBlock(out);
    WriteWireFile(out, wires, lines, false);
}

void WriteAxis(platform::BinaryWriter& out, const NearAxis& axis)
{
    out.F64(axis.start);
    out.F64(axis.step);
    out.F64(axis.stop);
    out.U16(axis.count);
}

// The fixed axis and the two free axes (A outer, B inner) of a plane option.
struct PlaneAxes {
    int fixed;
    int a;
    int b;
};

PlaneAxes AxesOfPlane(std::int32_t planeOption)
{
    switch (planeOption) {
    case 0:
        return {1, 2, 3};
    case 1:
        return {2, 1, 3};
    case 2:
        return {3, 1, 2};
    default:
        throw PlotDataError("There is no near-field plane option " + std::to_string(planeOption) +
                            ".");
    }
}

}  // namespace

void WriteEnvironmentBlock(platform::BinaryWriter& out)
{
    const AppSettingsBlock& s = AppSettings;
    out.I32(s.FrequencyUnitIndex);
    out.I32(s.LengthUnitIndex);
    out.F32(s.ViewExtent);
    out.I32(s.PenWidth);
    out.F32(s.SourceSize);
    out.I32(s.RealGroundModel);
    out.F64(s.RadialCount);
    out.F64(s.RadialLength);
    out.U8(s.FiniteSlab);
    out.F64(s.SlabThickness);
    out.F64(s.SlabLx);
    out.F64(s.SlabLy);
}

// ---- Far field ----

void WriteFarField3DSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                const TransLineList& lines)
{
    const AppSettingsBlock& s = AppSettings;
    PlotFrequencies();
    out.U16(s.FrequencyCount);
    out.U16(FarFieldPhiCount());
    out.U16(FarFieldThetaCount());
    WriteMedium(out);
    out.F64(s.FarFieldOrigin[0]);
    out.F64(s.FarFieldOrigin[1]);
    out.F64(s.FarFieldOrigin[2]);
    out.F64(s.FarFieldDistance);
    out.F64(s.PhiStart);
    out.F64(s.PhiStep);
    out.F64(s.PhiStop);
    out.F64(s.ThetaStart);
    out.F64(s.ThetaStep);
    out.F64(s.ThetaStop);
    WriteEnvironmentAndGround(out);
    WriteHeadTail(out, wires, lines);
}

void WriteFarField3DRecord(platform::BinaryWriter& out, double frequency, std::uint16_t phiCount,
                           std::uint16_t thetaCount, std::span<const complexd> ePhi,
                           std::span<const complexd> eTheta, double peakDensity,
                           double averageDensity, double phiOfMax, double thetaOfMax,
                           double inputPowerOrAmplitude, double structureLoss)
{
    // The head states the grid of the settings; every record must hold it.
    if (phiCount != FarFieldPhiCount() || thetaCount != FarFieldThetaCount())
        throw PlotDataError("The far-field grid does not match the grid of the settings.");
    const std::size_t size = std::size_t{phiCount} * thetaCount;
    CheckGridSize(ePhi, size, "E-phi grid");
    CheckGridSize(eTheta, size, "E-theta grid");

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

// ---- Current distribution ----

void WriteCurrentDistributionSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                         const TransLineList& lines)
{
    PlotFrequencies();
    out.U16(AppSettings.FrequencyCount);
    out.U16(wires.Total());
    WriteEnvironmentAndGround(out);
    WriteHeadTail(out, wires, lines);
}

void WriteCurrentDistributionRecord(platform::BinaryWriter& out, double frequency,
                                    const WireList& wires, std::span<const complexd> currents)
{
    const std::size_t n = wires.Total();
    if (currents.size() < n)
        throw PlotDataError("The current vector does not hold the currents of every wire.");
    out.F64(frequency);
    out.Bytes(currents.data(), n * sizeof(complexd));
}

// ---- Near-field plane ----

void WriteNearFieldPlaneSectionHead(platform::BinaryWriter& out, std::int32_t planeOption,
                                    std::uint16_t fixedIndex, const WireList& wires,
                                    const TransLineList& lines)
{
    const AppSettingsBlock& s = AppSettings;
    const PlaneAxes axes = AxesOfPlane(planeOption);
    const NearAxis fixed = NearFieldAxis(axes.fixed);
    if (fixedIndex >= fixed.count)
        throw PlotDataError("The fixed coordinate is not part of the near-field grid.");
    PlotFrequencies();

    out.U16(s.FrequencyCount);
    out.I32(planeOption);
    // The settings as entered: no origin added.
    out.F64(fixed.start + fixedIndex * fixed.step);
    WriteAxis(out, NearFieldAxis(axes.a));
    WriteAxis(out, NearFieldAxis(axes.b));
    WriteMedium(out);
    out.F64(s.NearFieldOrigin[0]);
    out.F64(s.NearFieldOrigin[1]);
    out.F64(s.NearFieldOrigin[2]);
    WriteEnvironmentAndGround(out);
    WriteHeadTail(out, wires, lines);
}

void WriteNearFieldPlaneRecord(platform::BinaryWriter& out, std::span<const complexd> grid1,
                               std::span<const complexd> grid2, std::span<const complexd> grid3,
                               std::int32_t planeOption, std::uint16_t fixedIndex, double frequency)
{
    const NearGrids g = CheckedNearGrids(grid1, grid2, grid3);
    const PlaneAxes axes = AxesOfPlane(planeOption);
    const std::uint16_t counts[3] = {g.n1, g.n2, g.n3};
    if (fixedIndex >= counts[axes.fixed - 1])
        throw PlotDataError("The fixed coordinate is not part of the near-field grid.");
    const std::uint16_t countA = counts[axes.a - 1];
    const std::uint16_t countB = counts[axes.b - 1];

    out.F64(frequency);
    for (std::size_t a = 0; a < countA; ++a) {
        for (std::size_t b = 0; b < countB; ++b) {
            std::size_t at = 0;
            switch (planeOption) {
            case 0:
                at = g.At(fixedIndex, a, b);
                break;
            case 1:
                at = g.At(a, fixedIndex, b);
                break;
            default:
                at = g.At(a, b, fixedIndex);
                break;
            }
            g.WritePoint(out, at);
        }
    }
}

// ---- Smith chart ----

void WriteSmithPlot(platform::BinaryWriter& out, const ResultTable& list)
{
    const auto frequencies = PlotFrequencies();
    out.I32(0);
    out.F64(AppSettings.RefImpedance);
    out.U16(AppSettings.FrequencyCount);
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const int row = static_cast<int>(i);
        const complexd zin(list.ValueNumber(2, row), list.ValueNumber(3, row));
        out.F64(frequencies[i]);
        out.ComplexD(zin);
    }
    WriteUnitIndices(out);
}
