#include "results/FarFieldFigures.h"

#include "engine/FeederTuner.h"
#include "engine/InputJudgement.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "results/AngleIndex.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <limits>
#include <numbers>

namespace {

// Row pointers of a [phi][theta] grid held in one block.
std::vector<const complexd*> Rows(const std::vector<complexd>& grid, std::uint16_t rows,
                                  std::uint16_t columns)
{
    std::vector<const complexd*> pointers(rows);
    for (std::uint16_t r = 0; r < rows; ++r)
        pointers[r] = grid.data() + std::size_t{r} * columns;
    return pointers;
}

// The relative rounding of a power of the far-field grids, in units of
// n eps for a model of n unknowns: each field sums a term of every unknown,
// and the power squares it. The powers of a dipole on the z axis over phi,
// equal but for that rounding, lie 0.55 n eps apart (41 unknowns).
constexpr double kPatternRounding = 8.0;

// The relative error a kept solve's currents carry at most (the solve's
// judgement stops a frequency past it).
constexpr double kCurrentsKeptError = 1e-2;

}  // namespace

bool RadiatedFromCircuit()
{
    const AppSettingsBlock& s = AppSettings;
    const bool lossyLines = ModelTransLineList->Lossy != 0;
    const bool circuit = s.EnvironmentKind == 0 || s.EnvironmentKind == 1 ||
                         (s.EnvironmentKind == 3 && s.FiniteSlab);
    return circuit && !lossyLines;
}

double RadiatedPower(double pin, double loss, double sphereAverage)
{
    return RadiatedFromCircuit() ? pin - loss : sphereAverage;
}

FarFieldFigures ComputeFarFieldFigures(const PowerRecord& record, const std::vector<complexd>& ePhi,
                                       const std::vector<complexd>& eTheta, std::uint16_t phiCount,
                                       std::uint16_t thetaCount)
{
    const AppSettingsBlock& s = AppSettings;
    const double r = s.FarFieldDistance;
    const double sphere = 4.0 * std::numbers::pi * (r * r);
    FarFieldFigures figures;
    figures.sphereAverage = sphere * record.AverageDensity;
    figures.peakEirp = sphere * record.PeakDensity;
    figures.radiated =
        RadiatedPower(record.InputPower, record.StructureLoss, figures.sphereAverage);

    const double rounding = kPatternRounding *
                            ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                               *ModelGNDConnectList, *ModelTransLineList) *
                            std::numeric_limits<double>::epsilon();
    const double currents = std::min(
        kCurrentsKeptError, CurrentsRoundingError(*ModelWireList, record.Frequency, AppSettings));
    figures.ratioError = 10.0 / std::numbers::ln10 * 2.0 * (rounding + 2.0 * currents);
    const std::vector<const complexd*> ePhiRows = Rows(ePhi, phiCount, thetaCount);
    const std::vector<const complexd*> eThetaRows = Rows(eTheta, phiCount, thetaCount);
    if (s.FarFieldOption == 0 || s.FarFieldOption == 2) {
        const std::uint16_t index =
            NearestGridIndex(record.ThetaOfMax, s.ThetaStart, s.ThetaStep, thetaCount);
        figures.horizontal = FrontToBackRatio(ePhiRows.data(), eThetaRows.data(), phiCount,
                                              thetaCount, 1, index, AppSettings, rounding);
    }
    if (s.FarFieldOption == 0 || s.FarFieldOption == 1) {
        const std::uint16_t index =
            NearestGridIndex(record.PhiOfMax, s.PhiStart, s.PhiStep, phiCount);
        figures.vertical = FrontToBackRatio(ePhiRows.data(), eThetaRows.data(), phiCount,
                                            thetaCount, 0, index, AppSettings, rounding);
    }
    return figures;
}

ShownPowerFigures ShowPowerFigures(const PowerRecord& record, const FarFieldFigures& figures,
                                   const InputResolution& judged)
{
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    ShownPowerFigures shown;
    const bool circuit = RadiatedFromCircuit();
    const bool fromCircuit = judged.inputPower && judged.radiatedPower;
    if (!circuit || fromCircuit) {
        shown.radiated = figures.radiated;
    } else {
        shown.radiated = figures.sphereAverage;
        shown.radiatedFromSphere = true;
    }
    if (shown.radiated)
        shown.directivity = *shown.radiated == 0.0 ? kInfinite : figures.peakEirp / *shown.radiated;
    if (judged.inputPower) {
        const double pin = record.InputPower;
        shown.gain = pin == 0.0 ? kInfinite : figures.peakEirp / pin;
        if (shown.radiated)
            shown.efficiency = pin == 0.0 ? kInfinite : 100.0 * *shown.radiated / pin;
    } else if (circuit && judged.lossless && shown.directivity) {
        shown.gain = shown.directivity;
        shown.efficiency = 100.0;
    }
    return shown;
}
