// Pattern cut bodies: one or two slices of the far-field grid of one
// frequency, for the XY chart and polar viewers, written as the records of
// files/PlotRecords.h (the viewers save them with the same writers).
#include "files/PlotBodies.h"
#include "files/PlotBodiesInternal.h"
#include "files/PlotRecords.h"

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
    // In free space the two half-planes meet at the nadir where theta
    // reaches it; a grid that stops short of it (the upper half) joins them
    // at the zenith, so that every sample lies at its own angle round the
    // circle (the opposite half-plane at minus its theta). A grid that
    // reaches neither pole is its own half-plane alone.
    const double lastTheta = s.ThetaStart + (thetaCount - 1) * s.ThetaStep;
    const double poleTolerance = 1e-6 * std::abs(s.ThetaStep);
    const bool throughNadir = std::abs(lastTheta - kPi) <= poleTolerance;
    if (freeSpace && !throughNadir) {
        if (!(std::abs(s.ThetaStart) <= poleTolerance)) {
            cut.points.resize(0);
            for (std::uint16_t t = 0; t < thetaCount; ++t)
                cut.points.push_back({index, t});
            return cut;
        }
        cut.start = -lastTheta;
        for (int t = thetaCount - 1; t >= 0; --t)
            cut.points.push_back({back, static_cast<std::uint16_t>(t)});
        for (std::uint16_t t = 1; t < thetaCount; ++t)
            cut.points.push_back({index, t});
    } else if (freeSpace) {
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

// The points of `cut` into the record's holders (n x 1, origins 0).
void TakeCutPoints(const Cut& cut, const Grids& grids, Matrix& ephi, Matrix& etheta)
{
    const auto n = static_cast<std::uint16_t>(cut.points.size());
    ResizeColumn(ephi, n);
    ResizeColumn(etheta, n);
    for (std::uint16_t i = 0; i < n; ++i) {
        const GridPoint& point = cut.points[i];
        const std::size_t at = std::size_t{point.phi} * grids.thetaCount + point.theta;
        ephi.Set(grids.ePhi[at], i, 0);
        etheta.Set(grids.eTheta[at], i, 0);
    }
}

// The fields every cut record takes from the settings and the figures.
template <typename Record>
void SetRecordFields(Record& r, double frequency, double peakDensity, double averageDensity,
                     double inputPowerOrAmplitude, double structureLoss)
{
    const AppSettingsBlock& s = AppSettings;
    r.Frequency = frequency;
    r.EpsR = s.MediumEpsR;
    r.MuR = s.MediumMuR;
    r.Distance = s.FarFieldDistance;
    r.PeakDensity = peakDensity;
    r.AverageDensity = averageDensity;
    r.InputPower = inputPowerOrAmplitude;
    r.StructureLoss = structureLoss;
    r.FrequencyUnit = s.FrequencyUnitIndex;
    r.LengthUnit = s.LengthUnitIndex;
    r.FarFieldOption = CutRecordFarFieldOption();
    r.GroundType = s.EnvironmentKind;
    r.SlabType = s.FiniteSlab;
}

}  // namespace

void WritePatternCutPlot(platform::BinaryWriter& out, double frequency,
                         std::span<const complexd> ePhi, std::span<const complexd> eTheta,
                         std::uint8_t cutFlag, std::uint16_t angleIndex, double peakDensity,
                         double averageDensity, double inputPowerOrAmplitude, double structureLoss)
{
    const Grids grids = CheckedGrids(ePhi, eTheta);
    const Cut cut = MakeCut(cutFlag, angleIndex, grids.phiCount, grids.thetaCount);

    PatternCutRecord r;
    SetRecordFields(r, frequency, peakDensity, averageDensity, inputPowerOrAmplitude,
                    structureLoss);
    r.CutFlag = cut.flag;
    r.FixedAngle = cut.fixedAngle;
    r.AngleStart = cut.start;
    r.AngleStep = cut.step;
    TakeCutPoints(cut, grids, r.EphiValues, r.EthetaValues);
    WritePatternCut(out, r);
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

    TwoCutsRecord r;
    SetRecordFields(r, frequency, peakDensity, averageDensity, inputPowerOrAmplitude,
                    structureLoss);
    r.CutFlag1 = cut1.flag;
    r.CutFlag2 = cut2.flag;
    r.FixedAngle1 = cut1.fixedAngle;
    r.FixedAngle2 = cut2.fixedAngle;
    r.AngleStart1 = cut1.start;
    r.AngleStep1 = cut1.step;
    r.AngleStart2 = cut2.start;
    r.AngleStep2 = cut2.step;
    TakeCutPoints(cut1, grids, r.EphiValues1, r.EthetaValues1);
    TakeCutPoints(cut2, grids, r.EphiValues2, r.EthetaValues2);
    WriteTwoCuts(out, r);
}
