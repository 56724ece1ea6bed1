#include "results/FarFieldFigures.h"

#include "engine/BlockFill.h"
#include "engine/FeederTuner.h"
#include "engine/InputJudgement.h"
#include "engine/PatternCut.h"
#include "engine/Quadrature.h"
#include "engine/SpherePrecision.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "files/WorkResultFiles.h"
#include "model/Arrays.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "results/AngleIndex.h"
#include "settings/AppSettings.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <new>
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

// `error` relative to `value`; 0 (no error to show) where the value is 0 or
// not finite: such a figure reads "INF" or is left out.
double RelativeTo(double error, double value)
{
    return value != 0.0 && std::isfinite(value) ? std::abs(error / value) : 0.0;
}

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

    // The share the far-field step took the peak with: the structure's
    // unknowns, which also choose the solve's precision.
    const double tieShare = PatternTieShare(
        ModelUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList), AppSettings);
    const double rounding = kPatternRounding *
                            ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                               *ModelGNDConnectList, *ModelTransLineList) *
                            std::numeric_limits<double>::epsilon();
    const double currents = std::min(
        kCurrentsKeptError, CurrentsRoundingError(*ModelWireList, record.Frequency, AppSettings));
    figures.ratioError = 10.0 / std::numbers::ln10 * 2.0 * (rounding + 2.0 * currents);
    const std::vector<const complexd*> ePhiRows = Rows(ePhi, phiCount, thetaCount);
    const std::vector<const complexd*> eThetaRows = Rows(eTheta, phiCount, thetaCount);
    if (RadiatedFromCircuit() && s.IncidentWave == 0 && phiCount > 0 && thetaCount > 0 &&
        GridResolvesSphere(s, JudgingSphereOf(*ModelWireList, record.Frequency, s))) {
        figures.gridResolvesSphere = true;
        const double integral =
            IntegrateFarFieldPower(ePhiRows.data(), eThetaRows.data(), phiCount, thetaCount,
                                   s.PhiStep, s.ThetaStart, s.ThetaStep);
        const double error =
            SphereIntegralError(ePhiRows.data(), eThetaRows.data(), phiCount, thetaCount, s.PhiStep,
                                s.ThetaStart, s.ThetaStep, integral);
        if (integral > 0.0 && std::isfinite(error))
            figures.sphereError = std::max(kSphereTolerance, std::abs(error / integral));
    }
    // A far field that vanishes in every direction has no front, rear or
    // back: no ratio is formed (SphereBalanceNote says why).
    if (!(record.PeakDensity > 0.0)) {
        figures.horizontal = CutRatios{};
        figures.vertical = CutRatios{};
        return figures;
    }
    // Both cuts through the maximum, whatever the far-field option: a cut
    // the grid does not hold (one sample of it, or not the half turn or the
    // back a ratio needs) leaves its ratios out, rather than showing a 0 dB
    // no direction of the pattern gives.
    const std::uint16_t phiIndex =
        NearestGridIndex(record.PhiOfMax, s.PhiStart, s.PhiStep, phiCount);
    const std::uint16_t thetaIndex =
        NearestGridIndex(record.ThetaOfMax, s.ThetaStart, s.ThetaStep, thetaCount);
    figures.horizontal = PeakCutRatios(ePhiRows.data(), eThetaRows.data(), phiCount, thetaCount, 1,
                                       phiIndex, thetaIndex, AppSettings, tieShare);
    figures.vertical = PeakCutRatios(ePhiRows.data(), eThetaRows.data(), phiCount, thetaCount, 0,
                                     phiIndex, thetaIndex, AppSettings, tieShare);
    return figures;
}

ShownPowerFigures ShowPowerFigures(const PowerRecord& record, const FarFieldFigures& figures,
                                   const InputResolution& judged)
{
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    ShownPowerFigures shown;
    // No far field: nothing is radiated that a figure could be formed from.
    if (judged.farFieldNone || !(record.PeakDensity > 0.0))
        return shown;
    // No power of the sphere is known: nothing is formed that it could
    // contradict. The gain, the peak over the input power, needs none.
    if (judged.sphereUnconverged || SphereNotConverged(record)) {
        if (judged.inputPower && record.InputPower > 0.0) {
            shown.gain = figures.peakEirp / record.InputPower;
            shown.gainError = RelativeTo(judged.inputRounding, record.InputPower);
        }
        return shown;
    }
    const bool circuit = RadiatedFromCircuit();
    // The sphere's power the record carries, and its error: the sphere
    // quadrature's where the far-field step took it (RecordTakesQuadrature:
    // where input minus loss is no radiated power, or rounds more than the
    // quadrature converges), else the output grid's integral where the
    // grid resolves the sphere; elsewhere (a cut, a coarse grid) none.
    const AppSettingsBlock& s = AppSettings;
    const bool fromSphere = !judged.inputPower || !judged.radiatedPower;
    const bool exactSphere = s.EnvironmentKind == 0 || s.EnvironmentKind == 1;
    const bool quadrature =
        circuit && s.IncidentWave == 0 &&
        RecordTakesQuadrature(fromSphere, figures.gridResolvesSphere, exactSphere,
                              JudgingSphereOf(*ModelWireList, record.Frequency, s).resolves,
                              judged.radiatedRounding, figures.radiated);
    const double sphereError = quadrature ? kSphereTolerance : figures.sphereError;
    // Input minus loss rounded more than the sphere's power errs: the
    // radiated power is the sphere's, and the directivity keeps the digits
    // its error leaves instead of the few the rounding does.
    const bool sphereMorePrecise =
        (quadrature || figures.gridResolvesSphere) &&
        RelativeTo(judged.radiatedRounding, figures.radiated) > sphereError &&
        figures.sphereAverage > 0.0 && std::isfinite(figures.sphereAverage);
    const bool fromCircuit = judged.inputPower && judged.radiatedPower && !sphereMorePrecise;
    if (!circuit || fromCircuit) {
        shown.radiated = figures.radiated;
    } else {
        shown.radiated = figures.sphereAverage;
        shown.radiatedFromSphere = true;
    }
    // The relative rounding of the radiated power: the sphere's
    // convergence where it is the sphere's, else input minus loss's own.
    const bool sphereRadiated = !circuit || shown.radiatedFromSphere;
    const double radiatedError =
        sphereRadiated ? sphereError : RelativeTo(judged.radiatedRounding, figures.radiated);
    if (shown.radiated) {
        shown.directivity = *shown.radiated == 0.0 ? kInfinite : figures.peakEirp / *shown.radiated;
        shown.directivityError = radiatedError;
    }
    // A sphere that holds more than the input power leaves no gain or
    // efficiency to form from the two.
    if (judged.sphereExceedsInput)
        return shown;
    // Without loss, where no power leaves but by radiation, the input power
    // is the radiated power: where the sphere's is the more precise, the
    // gain is the directivity.
    const bool gainIsDirectivity =
        circuit && judged.lossless && (!judged.inputPower || shown.radiatedFromSphere);
    // The sources' input power, relative to its rounding (the judgement's
    // own power: the Power Budget may have brought the record to a set
    // input power), and none where it carries no digit.
    const double pinError =
        judged.inputPower
            ? RelativeTo(judged.inputRounding,
                         judged.circuitInput != 0.0 ? judged.circuitInput : record.InputPower)
            : kInfinite;
    // Where the radiated power is the sphere's, in a far field that loses
    // nothing (free space, a perfect ground), the input power is also the
    // sphere's power plus the structure loss, which the currents give
    // without the sources' rounding: of the two, the one with the smaller
    // error. A sphere the circuit's balance contradicts (judged.balance)
    // may miss a power taken where no loss is counted: not there.
    const double sphere = figures.sphereAverage;
    if (circuit && exactSphere && shown.radiatedFromSphere && !judged.lossless && !judged.balance &&
        judged.structureLoss > 0.0 && sphere > 0.0 && std::isfinite(sphere)) {
        const double scale = record.InputPower != 0.0 && judged.circuitInput != 0.0
                                 ? record.InputPower / judged.circuitInput
                                 : 1.0;
        const double loss = judged.structureLoss * scale;
        const double lossError = RelativeTo(judged.lossRounding, judged.structureLoss);
        const double sum = sphere + loss;
        const double sumError = (sphereError * sphere + lossError * loss) / sum;
        if (std::isfinite(sum) && sumError < pinError) {
            shown.input = sum;
            shown.inputFromSphere = true;
            shown.loss = loss;
            shown.gain = figures.peakEirp / sum;
            shown.gainError = sumError;
            // S / (S + L) moves by share (1 - share) of the relative
            // errors of S and L.
            const double share = sphere / sum;
            shown.efficiency = 100.0 * share;
            shown.efficiencyError = 100.0 * share * (1.0 - share) * (sphereError + lossError);
            return shown;
        }
    }
    if (judged.inputPower && !gainIsDirectivity) {
        const double pin = record.InputPower;
        shown.input = pin;
        shown.gain = pin == 0.0 ? kInfinite : figures.peakEirp / pin;
        shown.gainError = pinError;
        if (shown.radiated) {
            shown.efficiency = pin == 0.0 ? kInfinite : 100.0 * *shown.radiated / pin;
            // The sphere's power over the input carries both errors; input
            // minus loss over the input the rounding of the loss alone
            // (input minus loss's, which holds the input's), and none
            // without loss: it is the input over itself.
            if (sphereRadiated)
                shown.efficiencyError = *shown.efficiency * (radiatedError + shown.gainError);
            else if (!judged.lossless)
                shown.efficiencyError =
                    100.0 * RelativeTo(judged.radiatedRounding,
                                       judged.circuitInput != 0.0 ? judged.circuitInput : pin);
        }
        // An efficiency above 100 % by no more than its error is 100 %
        // to the digits it shows: no more power leaves than goes in.
        if (shown.efficiency && std::isfinite(*shown.efficiency) && *shown.efficiency > 100.0 &&
            *shown.efficiency - 100.0 <= shown.efficiencyError)
            shown.efficiency = 100.0;
    } else if (gainIsDirectivity && shown.directivity) {
        shown.gain = shown.directivity;
        shown.gainError = shown.directivityError;
        shown.efficiency = 100.0;
    }
    return shown;
}

QString LeftOutRatiosNote()
{
    const AppSettingsBlock& s = AppSettings;
    if (s.FarFieldDone == 0 || s.IncidentWave != 0)
        return {};
    // F/ R H, F/ B H, F/ R V, F/ B V: the frequencies that leave each out.
    std::array<QStringList, 4> leftOut;
    try {
        FarFieldResultFiles files;
        const std::size_t count = std::min<std::size_t>(s.FrequencyCount, s.Frequencies.size());
        for (std::size_t f = 0; f < count; ++f) {
            files.Read(static_cast<std::uint16_t>(f));
            // No far field: the notes say so (SphereBalanceNote).
            if (!(files.Power.PeakDensity > 0.0))
                continue;
            const FarFieldFigures figures = ComputeFarFieldFigures(
                files.Power, files.EPhi, files.ETheta, files.PhiCount(), files.ThetaCount());
            const std::array<bool, 4> missing = {
                !figures.horizontal.frontToRear, !figures.horizontal.frontToBack,
                !figures.vertical.frontToRear, !figures.vertical.frontToBack};
            const QString frequency = FloatToText(s.Frequencies[f] * s.FrequencyUnitFactor);
            for (std::size_t k = 0; k < missing.size(); ++k)
                if (missing[k])
                    leftOut[k] << frequency;
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const AllocationError&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
    static const char* const kNames[4] = {"F/ R  H", "F/ B  H", "F/ R  V", "F/ B  V"};
    static const char* const kCuts[2] = {"over phi at the theta", "over theta at the phi"};
    const QString unit = QString::fromLatin1(s.FrequencyUnitText);
    QStringList notes;
    for (std::size_t k = 0; k < leftOut.size(); ++k) {
        if (leftOut[k].isEmpty())
            continue;
        const bool rear = k % 2 == 0;
        // A cut of one direction (a single cut's other, a single point)
        // holds neither; the words hold for it too, and for every maximum
        // tied with the first (PeakCutRatios).
        const QString why =
            rear ? QStringLiteral("the far-field grid does not cover the half turn behind the "
                                  "maximum in the cut %1 of the maximum (above a ground: the "
                                  "side of the zenith away from it), nor behind any maximum "
                                  "tied with it")
                 : QStringLiteral("the direction opposite the maximum in the cut %1 of the "
                                  "maximum is no direction of the far-field grid (above a ground: "
                                  "it lies under the horizon for a maximum above it), nor that "
                                  "opposite any maximum tied with it");
        notes << QStringLiteral("%1 is left out at %2 %3: %4.")
                     .arg(QLatin1String(kNames[k]), leftOut[k].join(QStringLiteral(", ")), unit,
                          why.arg(QLatin1String(kCuts[k / 2])));
    }
    return notes.join(QLatin1Char(' '));
}
