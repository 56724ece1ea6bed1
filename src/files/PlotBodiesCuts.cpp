// Pattern cut bodies: one or two slices of the far-field grid of one
// frequency, for the XY chart and polar viewers.
#include "files/PlotBodies.h"
#include "files/PlotBodiesInternal.h"

#include "settings/AppSettings.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

using namespace plotbodies;

namespace {

struct GridPoint {
    std::uint16_t phi;
    std::uint16_t theta;
};

// One cut laid out on the grid: its fixed angle, the angle of its first
// point and the step between points, and the grid points in order.
struct Cut {
    std::uint8_t flag = 0;
    double fixedAngle = 0.0;
    double start = 0.0;
    double step = 0.0;
    std::vector<GridPoint> points;
};

// The phi index of the azimuth opposite to phi index s: the grid angle
// within half a phi step of phi + pi, else of phi - pi; none when the grid
// holds neither.
std::optional<std::uint16_t> OppositePhiIndex(std::uint16_t s, std::uint16_t phiCount)
{
    const double start = AppSettings.PhiStart;
    const double step = AppSettings.PhiStep;
    if (!std::isfinite(step) || step == 0.0)
        return std::nullopt;
    const double phi = start + s * step;
    for (const double target : {phi + kPi, phi - kPi}) {
        const double j = std::round((target - start) / step);
        if (!(j >= 0.0 && j < phiCount))
            continue;
        const double angle = start + j * step;
        if (std::abs(angle - target) <= 0.5 * std::abs(step))
            return static_cast<std::uint16_t>(j);
    }
    return std::nullopt;
}

Cut MakeCut(std::uint8_t flag, std::uint16_t index, std::uint16_t phiCount,
            std::uint16_t thetaCount)
{
    const AppSettingsBlock& s = AppSettings;
    Cut cut;
    cut.flag = flag;
    if (flag == 1) {
        // Fixed theta: phi varies.
        if (index >= thetaCount)
            throw PlotDataError("The chosen theta angle is not part of the far-field grid.");
        cut.fixedAngle = s.ThetaStart + index * s.ThetaStep;
        cut.start = s.PhiStart;
        cut.step = s.PhiStep;
        cut.points.reserve(phiCount);
        for (std::uint16_t p = 0; p < phiCount; ++p)
            cut.points.push_back({p, index});
        return cut;
    }
    if (flag != 0)
        throw PlotDataError("A cut is either of fixed theta or of fixed phi.");

    // Fixed phi: theta varies.
    if (index >= phiCount)
        throw PlotDataError("The chosen phi angle is not part of the far-field grid.");
    cut.fixedAngle = s.PhiStart + index * s.PhiStep;
    cut.start = s.ThetaStart;
    cut.step = s.ThetaStep;

    const std::optional<std::uint16_t> opposite =
        s.FarFieldOption == 0 ? OppositePhiIndex(index, phiCount) : std::nullopt;
    if (!opposite) {
        cut.points.reserve(thetaCount);
        for (std::uint16_t t = 0; t < thetaCount; ++t)
            cut.points.push_back({index, t});
        return cut;
    }

    // "Full 3D": the two half-planes joined through the pole, which is
    // written once.
    const std::uint16_t back = *opposite;
    cut.points.reserve(2u * thetaCount - 1u);
    const bool freeSpace = s.EnvironmentKind == 0 || (s.EnvironmentKind == 3 && s.FiniteSlab == 1);
    if (freeSpace) {
        for (std::uint16_t t = 0; t < thetaCount; ++t)
            cut.points.push_back({index, t});
        for (int t = thetaCount - 2; t >= 0; --t)
            cut.points.push_back({back, static_cast<std::uint16_t>(t)});
    } else {
        // Over a ground the grid covers the upper half-space: from the
        // horizon opposite through the zenith to the horizon on this side.
        cut.start = s.ThetaStart - kHalfPi;
        for (int t = thetaCount - 1; t >= 0; --t)
            cut.points.push_back({back, static_cast<std::uint16_t>(t)});
        for (std::uint16_t t = 1; t < thetaCount; ++t)
            cut.points.push_back({index, t});
    }
    return cut;
}

struct Grids {
    std::uint16_t phiCount;
    std::uint16_t thetaCount;
    std::span<const complexd> ePhi;
    std::span<const complexd> eTheta;
};

Grids CheckedGrids(std::span<const complexd> ePhi, std::span<const complexd> eTheta)
{
    const std::uint16_t nphi = FarFieldPhiCount();
    const std::uint16_t ntheta = FarFieldThetaCount();
    if (nphi == 0 || ntheta == 0)
        throw PlotDataError("The far-field grid of the settings is empty.");
    if (2u * ntheta - 1u > 0xFFFFu)
        throw PlotDataError("The far-field grid has too many theta values for a cut.");
    const std::size_t size = std::size_t{nphi} * ntheta;
    CheckGridSize(ePhi, size, "E-phi grid");
    CheckGridSize(eTheta, size, "E-theta grid");
    return {nphi, ntheta, ePhi, eTheta};
}

void WriteCutPoints(platform::BinaryWriter& out, const Cut& cut, const Grids& grids)
{
    for (const GridPoint& point : cut.points) {
        const std::size_t at = std::size_t{point.phi} * grids.thetaCount + point.theta;
        out.ComplexD(grids.ePhi[at]);
        out.ComplexD(grids.eTheta[at]);
    }
}

void WriteRecordStart(platform::BinaryWriter& out, double frequency)
{
    out.F64(frequency);
    out.F64(AppSettings.MediumEpsR);
    out.F64(AppSettings.MediumMuR);
    out.F64(AppSettings.FarFieldDistance);
}

void WriteRecordEnd(platform::BinaryWriter& out, double peakDensity, double averageDensity,
                    double inputPowerOrAmplitude, double structureLoss)
{
    out.F64(peakDensity);
    out.F64(averageDensity);
    out.F64(inputPowerOrAmplitude);
    out.F64(structureLoss);
    WriteUnitIndices(out);
    out.I32(AppSettings.FarFieldOption);
    out.I32(AppSettings.EnvironmentKind);
    out.I32(AppSettings.FiniteSlab);
}

}  // namespace

void WritePatternCutPlot(platform::BinaryWriter& out, double frequency,
                         std::span<const complexd> ePhi, std::span<const complexd> eTheta,
                         std::uint8_t cutFlag, std::uint16_t angleIndex, double peakDensity,
                         double averageDensity, double inputPowerOrAmplitude, double structureLoss)
{
    const Grids grids = CheckedGrids(ePhi, eTheta);
    const Cut cut = MakeCut(cutFlag, angleIndex, grids.phiCount, grids.thetaCount);

    WriteRecordStart(out, frequency);
    out.U8(cut.flag);
    out.F64(cut.fixedAngle);
    out.F64(cut.start);
    out.F64(cut.step);
    out.U16(static_cast<std::uint16_t>(cut.points.size()));
    WriteCutPoints(out, cut, grids);
    WriteRecordEnd(out, peakDensity, averageDensity, inputPowerOrAmplitude, structureLoss);
}

void WriteTwoCutsPlot(platform::BinaryWriter& out, double frequency, std::span<const complexd> ePhi,
                      std::span<const complexd> eTheta, std::uint8_t cutFlag1,
                      std::uint8_t cutFlag2, std::uint16_t angleIndex1, std::uint16_t angleIndex2,
                      double peakDensity, double averageDensity, double inputPowerOrAmplitude,
                      double structureLoss)
{
    const Grids grids = CheckedGrids(ePhi, eTheta);
    const Cut cut1 = MakeCut(cutFlag1, angleIndex1, grids.phiCount, grids.thetaCount);
    const Cut cut2 = MakeCut(cutFlag2, angleIndex2, grids.phiCount, grids.thetaCount);

    WriteRecordStart(out, frequency);
    out.U8(cut1.flag);
    out.U8(cut2.flag);
    out.F64(cut1.fixedAngle);
    out.F64(cut2.fixedAngle);
    out.F64(cut1.start);
    out.F64(cut1.step);
    out.F64(cut2.start);
    out.F64(cut2.step);
    out.U16(static_cast<std::uint16_t>(cut1.points.size()));
    out.U16(static_cast<std::uint16_t>(cut2.points.size()));
    WriteCutPoints(out, cut1, grids);
    WriteCutPoints(out, cut2, grids);
    WriteRecordEnd(out, peakDensity, averageDensity, inputPowerOrAmplitude, structureLoss);
}
