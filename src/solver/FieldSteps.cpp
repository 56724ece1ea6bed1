// The far-field and near-field steps: fields of the stored currents of
// every frequency over a grid of directions or points.
//
// The points of a grid are independent, so they are computed on every core
// (the engine's parameter blocks are per thread). The work is split into
// blocks of points in scan order; the bar advances by one per point, the
// steps gathered into a few calls a second (ProgressChannel::AdvanceProgress). The results do not
// depend on the number of threads: every point is computed alone, and the peak of a far-field pass
// is searched afterwards in scan order.
#include "solver/FieldStepThreads.h"
#include "solver/SolverSteps.h"

#include "engine/EngineSettings.h"
#include "engine/FarField.h"
#include "engine/InputJudgement.h"
#include "engine/LinearSolve.h"
#include "engine/NearField.h"
#include "engine/PowerBudget.h"
#include "engine/Quadrature.h"
#include "engine/WorkerPool.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/Connections.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "solver/RunModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr double kPi = std::numbers::pi;
constexpr double kFourPi = 4.0 * std::numbers::pi;
constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kTwoAndAHalfDegrees = 0.04363323129985824;

// Work units of a far-field point: one per unknown and a share of its own
// (a direction's phases and sums cost about as much as 128 unknowns' samples:
// 1.2 us a point at 58 unknowns, 1.3 us at 146, on one core).
constexpr std::size_t kFarFieldUnitsPerPoint = 128;
// Work units of a near-field point per unknown (its integrals along every
// segment), against one unit of a far-field sample.
constexpr std::size_t kNearFieldUnitsPerUnknown = 50;

// Number of grid values start, start + step, ... up to stop: AngleGridSteps
// + 1 within the 16-bit range. A range that gives no number or a negative
// count holds the start value alone.
std::uint16_t GridCount(double start, double step, double stop)
{
    const double steps = AngleGridSteps(start, step, stop);
    if (!(steps >= 0.0))
        return 1;
    if (steps >= 65534.0)
        return 65535;
    return static_cast<std::uint16_t>(steps + 1.0);
}

// A 32-bit progress maximum, held within its range.
std::int32_t ProgressTotal(std::uint64_t points, std::uint16_t frequencies)
{
    const std::uint64_t total = points * frequencies;
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

// RunFrequency, and the wave number of the medium around the antenna, at f.
void SetMediumFrequency(double f, AppSettingsBlock& s)
{
    s.RunFrequency = f;
    s.WaveNumber = kTwoPi * f * std::sqrt(s.MediumEpsR * kEpsilon0 * s.MediumMuR * kMu0);
}

// Reads the currents of frequency `index` from "current.tmp".
void ReadCurrents(std::iostream& file, std::uint16_t index, std::vector<complexd>& currents)
{
    platform::BinaryReader reader(file);
    if (!ReadComplexRecord(reader, index, static_cast<std::uint16_t>(currents.size()), 1, currents))
        throw StepFailure(FailureText::CurrentsUnreadable);
}

// Runs `point(k)` for the points [0, count) in blocks, on up to `threads`
// threads of the shared pool; with `progress` set the bar advances by one
// per point, gathered into a few calls a second and complete when the grid
// is. Returns false when a stop request came between two blocks. A block
// gives each thread about kFieldUnitsPerThread units of work (`unitsPerPoint`
// each), a few milliseconds: every block wakes the pool's threads and waits
// for the last, which costs more than the work of a few small points, and a
// stop request is still seen soon.
template <class PointFunction>
bool ComputeGrid(StepContext& context, unsigned threads, std::size_t count,
                 std::size_t unitsPerPoint, bool progress, const PointFunction& point)
{
    WorkerPool& pool = SharedWorkerPool();
    const std::size_t perThread = std::clamp<std::size_t>(
        kFieldUnitsPerThread / std::max<std::size_t>(1, unitsPerPoint), 8, std::size_t{1} << 16);
    const std::size_t block = std::max<std::size_t>(1, std::size_t{threads} * perThread);
    std::size_t begin = 0;
    while (begin < count) {
        const std::size_t end = std::min(count, begin + block);
        const unsigned used = FieldBlockThreads(threads);
        pool.ParallelFor(
            end - begin,
            [&](std::size_t i) {
                const EngineSettingsScope scope(context.Settings);
                point(begin + i);
            },
            used);
        if (progress)
            context.Progress.AdvanceProgress(static_cast<std::int32_t>(end - begin));
        begin = end;
        if (begin < count && context.Stopped())
            return false;
    }
    if (progress)
        context.Progress.FlushProgress();
    return true;
}

// ---------------------------------------------------------------------------
// Far field
// ---------------------------------------------------------------------------

struct AngleGrid {
    double PhiStart = 0.0;
    double PhiStep = 0.0;
    std::uint16_t PhiCount = 1;
    double ThetaStart = 0.0;
    double ThetaStep = 0.0;
    std::uint16_t ThetaCount = 1;

    double Phi(std::size_t i) const { return PhiStart + static_cast<double>(i) * PhiStep; }
    double Theta(std::size_t i) const { return ThetaStart + static_cast<double>(i) * ThetaStep; }
    std::size_t Points() const { return std::size_t{PhiCount} * ThetaCount; }
};

AngleGrid MakeAngleGrid(double phiStart, double phiStep, double phiStop, double thetaStart,
                        double thetaStep, double thetaStop)
{
    AngleGrid g;
    g.PhiStart = phiStart;
    g.PhiStep = phiStep;
    g.PhiCount = GridCount(phiStart, phiStep, phiStop);
    g.ThetaStart = thetaStart;
    g.ThetaStep = thetaStep;
    g.ThetaCount = GridCount(thetaStart, thetaStep, thetaStop);
    return g;
}

// E-phi and E-theta over a grid: nphi rows of ntheta values, one block each.
struct FieldMatrices {
    std::vector<complexd> EPhi;
    std::vector<complexd> ETheta;
    std::vector<const complexd*> EPhiRows;
    std::vector<const complexd*> EThetaRows;

    void Size(const AngleGrid& grid)
    {
        EPhi.assign(grid.Points(), complexd{});
        ETheta.assign(grid.Points(), complexd{});
        EPhiRows.resize(grid.PhiCount);
        EThetaRows.resize(grid.PhiCount);
        for (std::size_t p = 0; p < grid.PhiCount; ++p) {
            EPhiRows[p] = EPhi.data() + p * grid.ThetaCount;
            EThetaRows[p] = ETheta.data() + p * grid.ThetaCount;
        }
    }
};

struct Peak {
    double Density = 0.0;
    std::size_t PhiIndex = 0;
    std::size_t ThetaIndex = 0;
};

// The largest |E-phi|^2 + |E-theta|^2 of the grid; the first in scan order
// (phi outer, theta inner) wins a tie.
Peak FindPeak(const AngleGrid& grid, const FieldMatrices& m)
{
    Peak peak;
    for (std::size_t p = 0; p < grid.PhiCount; ++p)
        for (std::size_t t = 0; t < grid.ThetaCount; ++t) {
            const std::size_t k = p * grid.ThetaCount + t;
            const double density = std::norm(m.EPhi[k]) + std::norm(m.ETheta[k]);
            if (density > peak.Density) {
                peak.Density = density;
                peak.PhiIndex = p;
                peak.ThetaIndex = t;
            }
        }
    return peak;
}

}  // namespace

namespace {
// Puts back this thread's field integrands as they were (null: the point
// routines take those of their settings' environment). A step sets them on
// the thread it runs on; a later point routine on that thread (the thread
// that started the run, where the system refused the solver its own) takes
// those of its own environment again.
class FieldIntegrandsRestore {
public:
    FieldIntegrandsRestore()
        : e_(NearFieldParams.E), h_(NearFieldParams.H), far_(FarFieldParams.FarFieldIntegrand)
    {}
    ~FieldIntegrandsRestore()
    {
        NearFieldParams.E.NearEIntegrandX = e_.NearEIntegrandX;
        NearFieldParams.E.NearEIntegrandY = e_.NearEIntegrandY;
        NearFieldParams.E.NearEIntegrandZ = e_.NearEIntegrandZ;
        NearFieldParams.H.NearHIntegrandX = h_.NearHIntegrandX;
        NearFieldParams.H.NearHIntegrandY = h_.NearHIntegrandY;
        NearFieldParams.H.NearHIntegrandZ = h_.NearHIntegrandZ;
        FarFieldParams.FarFieldIntegrand = far_;
    }
    FieldIntegrandsRestore(const FieldIntegrandsRestore&) = delete;
    FieldIntegrandsRestore& operator=(const FieldIntegrandsRestore&) = delete;

private:
    const NearEParamsBlock e_;
    const NearHParamsBlock h_;
    const PairIntegrand far_;
};
}  // namespace

StepResult RunFarFieldStep(StepContext& context)
{
    WireList& wires = context.Model.Wires;
    const ConnectList& junctions = context.Model.Junctions;
    const GNDConnectList& contacts = context.Model.Contacts;
    const TransLineList& lines = context.Model.Lines;
    ProgressChannel& progress = context.Progress;

    const std::uint16_t modelUnknowns = context.N;
    const std::uint16_t n = CheckedUnknowns(std::uint32_t{context.N} + lines.PortUnknowns);

    for (int phase = ProcessingPhase::PhaseAllocate; phase <= ProcessingPhase::PhaseStoreCurrents;
         ++phase)
        progress.SetPhaseState(phase, PhaseState::Done);
    // No chain runs a near field before the far field: whatever an earlier
    // command left is not part of this run.
    progress.SetPhaseState(ProcessingPhase::PhaseNearE, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseNearH, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::Pending);

    AppSettingsBlock& s = context.Settings;
    const double eta = std::sqrt(kMu0 * s.MediumMuR / (kEpsilon0 * s.MediumEpsR));

    const FieldIntegrandsRestore restore;
    const std::int32_t environment = s.EnvironmentKind;
    const PairIntegrand integrand = FarFieldIntegrandFor(environment == 3 ? 1 : environment);
    FarFieldParams.FarFieldIntegrand = integrand;

    // The output grid as entered, and the grid the average density is
    // integrated over. Outside "Full 3D", where the radiated power is the
    // sphere's (a real ground, an infinite substrate, lossy lines), that is
    // a 5 by 2.5 degree grid over the upper half space (over the whole
    // sphere in free space and over a finite slab, where the lower half
    // space radiates too), or the judging sphere (JudgingSphereOf) at a
    // frequency whose pattern that grid does not resolve. Elsewhere it is
    // the output grid; but where the radiated power is the sphere's, an
    // output grid that leaves part of the space out or does not resolve the
    // pattern holds no radiated power: the average density is then the
    // judging sphere's.
    const AngleGrid output =
        MakeAngleGrid(s.PhiStart, s.PhiStep, s.PhiStop, s.ThetaStart, s.ThetaStep, s.ThetaStop);
    const bool finiteSlab = environment == 3 && s.FiniteSlab == 1;
    const bool lossyLines = lines.Lossy != 0;
    const bool incident = s.IncidentWave != 0;
    bool ownGrid = false;
    double thetaStop = kHalfPi;
    if (s.FarFieldOption != 0) {
        if (environment == 2 || (environment == 3 && s.FiniteSlab == 0)) {
            ownGrid = true;
        } else if (lossyLines) {
            ownGrid = true;
            if (environment == 0 || finiteSlab)
                thetaStop = kPi;
        }
    }
    const AngleGrid hemisphere =
        MakeAngleGrid(0.0, kFiveDegrees, kTwoPi, 0.0, kTwoAndAHalfDegrees, thetaStop);
    // Where the radiated power is input minus loss (RadiatedFromCircuit),
    // and where it is the sphere's.
    const bool circuit =
        !incident && !lossyLines && (environment == 0 || environment == 1 || finiteSlab);
    const bool sphereRadiated = !incident && !circuit;
    // The far field is exact in free space and over a perfect ground; over
    // a finite slab only a directivity below 1 is ruled out.
    const bool exactSphere = environment == 0 || environment == 1;

    // The grids of each frequency: the judging sphere depends on the
    // structure's size in wavelengths.
    struct FrequencyGrids {
        JudgingSphere sphere;
        AngleGrid judging;
        AngleGrid integration;
        bool outputResolves = false;  // GridResolvesSphere
    };
    const std::uint16_t frequencies = RunFrequencyCount(context);
    std::vector<FrequencyGrids> plans(frequencies);
    std::uint64_t progressPoints = 0;
    for (std::uint16_t i = 0; i < frequencies; ++i) {
        FrequencyGrids& plan = plans[i];
        plan.sphere = JudgingSphereOf(wires, context.Frequencies[i], s);
        plan.judging = MakeAngleGrid(0.0, plan.sphere.phiStep, kTwoPi, 0.0, plan.sphere.thetaStep,
                                     plan.sphere.thetaStop);
        plan.outputResolves = GridResolvesSphere(s, plan.sphere);
        const bool hemisphereResolves = plan.sphere.phiStep >= kFiveDegrees * (1.0 - 1e-9) &&
                                        plan.sphere.thetaStep >= kTwoAndAHalfDegrees * (1.0 - 1e-9);
        plan.integration = !ownGrid                                  ? output
                           : (!sphereRadiated || hemisphereResolves) ? hemisphere
                                                                     : plan.judging;
        progressPoints += plan.integration.Points();
    }
    struct SphereTest {
        double integral;  // IntegrateFarFieldPower
        double error;     // SphereIntegrationError
        double peak;      // the largest |E-phi|^2 + |E-theta|^2
    };
    // The test of the fields `m` over `grid`, whose power over the sphere
    // is `integral`.
    const auto sphereTest = [](const AngleGrid& grid, const FieldMatrices& m, double integral) {
        return SphereTest{integral,
                          SphereIntegrationError(m.EPhiRows.data(), m.EThetaRows.data(),
                                                 grid.PhiCount, grid.ThetaCount, grid.PhiStep,
                                                 grid.ThetaStart, grid.ThetaStep, integral),
                          FindPeak(grid, m).Density};
    };
    const auto integrate = [](const AngleGrid& grid, const FieldMatrices& m) {
        return IntegrateFarFieldPower(m.EPhiRows.data(), m.EThetaRows.data(), grid.PhiCount,
                                      grid.ThetaCount, grid.PhiStep, grid.ThetaStart,
                                      grid.ThetaStep);
    };

    progress.ResetProgress(ProgressTotal(progressPoints, 1));
    progress.ShowRunning();

    if (!context.Chain.RunAll && !context.Chain.RunCurrentsFarField)
        s.SimulationTime = 0.0f;
    context.StartClock();

    std::iostream& currentFile =
        OpenResultStream(context, ResultFile::Current, FailureText::CurrentsUnreadable);
    std::iostream& ephiFile = OpenResultStream(context, ResultFile::Ephi, FailureText::WriteFailed);
    std::iostream& ethetaFile =
        OpenResultStream(context, ResultFile::Etheta, FailureText::WriteFailed);
    std::iostream& poyntingFile =
        OpenResultStream(context, ResultFile::Poynting, FailureText::WriteFailed);
    platform::BinaryWriter ephiOut(ephiFile);
    platform::BinaryWriter ethetaOut(ethetaFile);
    platform::BinaryWriter poyntingOut(poyntingFile);

    std::vector<complexd> currents(n);
    const double resistanceBound = ModelResistanceBound(wires, junctions, contacts, s);
    FieldMatrices first;
    FieldMatrices second;
    FieldMatrices judging;
    if (ownGrid)
        second.Size(output);

    const std::size_t unitsPerPoint = std::size_t{n} + kFarFieldUnitsPerPoint;
    std::size_t largestPass = output.Points();
    for (const FrequencyGrids& plan : plans)
        largestPass = std::max(largestPass, plan.integration.Points());
    const unsigned threads = FieldStepThreads(largestPass, unitsPerPoint);
    // The currents of the frequency gathered once for every direction.
    std::optional<FarFieldPattern> pattern;
    auto pass = [&](const AngleGrid& grid, FieldMatrices& m, bool withProgress) {
        return ComputeGrid(context, threads, grid.Points(), unitsPerPoint, withProgress,
                           [&](std::size_t k) {
                               FarFieldParams.FarFieldIntegrand = integrand;
                               const std::size_t p = k / grid.ThetaCount;
                               const std::size_t t = k % grid.ThetaCount;
                               pattern->Point(grid.Phi(p), grid.Theta(t), m.EPhi[k], m.ETheta[k]);
                           });
    };

    for (std::uint16_t i = 0; i < frequencies; ++i) {
        if (context.Stopped())
            return StepResult::Stopped;
        const double f = context.Frequencies[i];
        const FrequencyGrids& plan = plans[i];
        const AngleGrid& integration = plan.integration;
        progress.ShowFrequency(f);
        progress.SetPhaseState(ProcessingPhase::PhaseFarField, PhaseState::Running);

        SetMediumFrequency(f, s);
        ReadCurrents(currentFile, i, currents);
        pattern.emplace(wires, junctions, contacts, currents.data(), s);

        first.Size(integration);
        if (!pass(integration, first, true))
            return StepResult::Stopped;
        Peak peak = FindPeak(integration, first);
        PowerRecord record;
        record.Frequency = f;
        const double integral = integrate(integration, first);
        record.AverageDensity = integral / (kFourPi * eta);

        // The judging sphere's fields of this frequency, computed once where
        // a figure needs them; false where a stop request came.
        std::optional<SphereTest> judged;
        const auto judgeOnSphere = [&]() {
            if (judged)
                return true;
            judging.Size(plan.judging);
            if (!pass(plan.judging, judging, false))
                return false;
            judged = sphereTest(plan.judging, judging, integrate(plan.judging, judging));
            return true;
        };

        const FieldMatrices* written = &first;
        if (ownGrid) {
            if (!pass(output, second, false))
                return StepResult::Stopped;
            peak = FindPeak(output, second);
            written = &second;
        } else if (sphereRadiated && !plan.outputResolves) {
            // A "Full 3D" grid that leaves out part of the space, or whose
            // steps do not resolve the pattern: its integral is no radiated
            // power.
            if (!judgeOnSphere())
                return StepResult::Stopped;
            record.AverageDensity = judged->integral / (kFourPi * eta);
        }
        record.PeakDensity = peak.Density / eta;
        record.PhiOfMax = output.Phi(peak.PhiIndex);
        record.ThetaOfMax = output.Theta(peak.ThetaIndex);

        PowerBudget(wires, modelUnknowns, currents.data(), f, record.InputPower,
                    record.StructureLoss, s);
        // An input power formed from resistances that carry no digit is
        // noise: the record keeps 0, which every reader takes as no input
        // power (no gain, no scaling to the prescribed power). A radiated
        // power input minus loss below what the two resolve is noise too:
        // the record keeps a loss equal to the input power (the same to
        // their digits), which every reader takes as no radiated power from
        // the circuit. Where the radiated power is input minus loss, it is
        // then the sphere's.
        const InputResolution verdict =
            JudgeSolution(wires, modelUnknowns, currents.data(), f, resistanceBound, s);
        bool fromSphere = false;
        if (!verdict.inputPower) {
            record.InputPower = 0.0;
            fromSphere = true;
        } else if (!verdict.radiatedPower) {
            record.StructureLoss = record.InputPower;
            fromSphere = true;
        }
        if (circuit) {
            if (!fromSphere && record.InputPower != 0.0) {
                // Input minus loss is held to the power of a sphere that
                // resolves the pattern: the output grid where it does, else
                // the judging sphere; a grid that does not resolve the
                // pattern holds nothing (its integral misses the lobes it
                // steps over). Where they disagree beyond the sphere's
                // integration error and the solve's balance, input minus
                // loss is the solve's power-balance error (a very lossy loop
                // over a perfect ground: 1e13 times what its pattern
                // carries), written as above; in a model that takes no power
                // but by radiation, it is the input power itself that is in
                // doubt (a source's resistance at its rounding), written as
                // none: its gain is its directivity.
                std::optional<SphereTest> test;
                if (plan.outputResolves) {
                    test = sphereTest(integration, first, integral);
                } else if (plan.sphere.resolves) {
                    if (!judgeOnSphere())
                        return StepResult::Stopped;
                    test = judged;
                }
                // The powers in watts, as the views form them: 4 pi r^2
                // times a density.
                const double r2 = s.FarFieldDistance * s.FarFieldDistance;
                if (test &&
                    RadiatedPowerHeldToSphere(record.InputPower - record.StructureLoss,
                                              r2 * test->integral / eta, r2 * test->error / eta,
                                              kFourPi * r2 * test->peak / eta, exactSphere)) {
                    if (verdict.lossless)
                        record.InputPower = 0.0;
                    else
                        record.StructureLoss = record.InputPower;
                    fromSphere = true;
                }
            }
            // The radiated power the views then show is the sphere's: the
            // record's average density is that of a sphere that resolves the
            // pattern (the judging sphere's at its finest steps where none
            // does).
            if (fromSphere && !plan.outputResolves) {
                if (!judgeOnSphere())
                    return StepResult::Stopped;
                record.AverageDensity = judged->integral / (kFourPi * eta);
            }
        }
        const bool stored = context.WriteUnlessStopped([&] {
            WriteComplexRecord(ephiOut, output.PhiCount, output.ThetaCount, f, written->EPhi);
            WriteComplexRecord(ethetaOut, output.PhiCount, output.ThetaCount, f, written->ETheta);
            WritePowerRecord(poyntingOut, record);
            FlushRecord(ephiFile);
            FlushRecord(ethetaFile);
            FlushRecord(poyntingFile);
        });
        if (!stored)
            return StepResult::Stopped;

        progress.SetPhaseState(ProcessingPhase::PhaseFarField, PhaseState::Done);
    }

    context.Files.Close(ResultFile::Current);
    CloseResultFile(context, ResultFile::Ephi);
    CloseResultFile(context, ResultFile::Etheta);
    CloseResultFile(context, ResultFile::Poynting);
    s.SimulationTime += static_cast<float>(context.ElapsedSeconds());
    return StepResult::Completed;
}

// ---------------------------------------------------------------------------
// Near fields
// ---------------------------------------------------------------------------

StepResult RunNearFieldStep(StepContext& context, bool magnetic)
{
    const WireList& wires = context.Model.Wires;
    const ConnectList& junctions = context.Model.Junctions;
    const GNDConnectList& contacts = context.Model.Contacts;
    const TransLineList& lines = context.Model.Lines;
    ProgressChannel& progress = context.Progress;

    const std::uint16_t n = CheckedUnknowns(std::uint32_t{context.N} + lines.PortUnknowns);
    const int ownPhase = magnetic ? ProcessingPhase::PhaseNearH : ProcessingPhase::PhaseNearE;

    for (int phase = ProcessingPhase::PhaseAllocate; phase <= ProcessingPhase::PhaseStoreCurrents;
         ++phase)
        progress.SetPhaseState(phase, PhaseState::Done);
    // The other field steps show done only when this chain ran them before.
    const RunChain& chain = context.Chain;
    AppSettingsBlock& s = context.Settings;
    const bool farFieldInChain = chain.RunAll || chain.BulkRun;
    const bool nearEInChain = chain.RunAll || chain.BulkRun || chain.RunCurrentsNearField;
    progress.SetPhaseState(ProcessingPhase::PhaseFarField, farFieldInChain && s.FarFieldDone
                                                               ? PhaseState::Done
                                                               : PhaseState::NotInRun);
    if (magnetic)
        progress.SetPhaseState(ProcessingPhase::PhaseNearE, nearEInChain && s.NearEDone
                                                                ? PhaseState::Done
                                                                : PhaseState::NotInRun);
    else
        progress.SetPhaseState(ProcessingPhase::PhaseNearH,
                               s.NearHDone ? PhaseState::Done : PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::Pending);

    // Integrands of the environment; over a finite slab the point routines
    // compute the slab field themselves, and the electric ones are left as
    // they are (for this step only: FieldIntegrandsRestore).
    const FieldIntegrandsRestore restore;
    const std::int32_t environment = s.EnvironmentKind;
    if (magnetic) {
        const IntegrandTriple h = NearHIntegrandsFor(environment == 3 ? 1 : environment);
        NearFieldParams.H.NearHIntegrandX = h.x;
        NearFieldParams.H.NearHIntegrandY = h.y;
        NearFieldParams.H.NearHIntegrandZ = h.z;
    } else if (environment != 3 || s.FiniteSlab == 0) {
        const IntegrandTriple e = NearEIntegrandsFor(environment == 3 ? 1 : environment);
        NearFieldParams.E.NearEIntegrandX = e.x;
        NearFieldParams.E.NearEIntegrandY = e.y;
        NearFieldParams.E.NearEIntegrandZ = e.z;
    }
    const IntegrandTriple integrands =
        magnetic
            ? IntegrandTriple{NearFieldParams.H.NearHIntegrandX, NearFieldParams.H.NearHIntegrandY,
                              NearFieldParams.H.NearHIntegrandZ}
            : IntegrandTriple{NearFieldParams.E.NearEIntegrandX, NearFieldParams.E.NearEIntegrandY,
                              NearFieldParams.E.NearEIntegrandZ};

    const std::uint16_t n1 = s.NearXCount;
    const std::uint16_t n2 = s.NearYCount;
    const std::uint16_t n3 = s.NearZCount;
    const std::size_t points = std::size_t{n1} * n2 * n3;
    const std::array<double, 3> origin = s.NearFieldOrigin;
    const std::uint16_t frequencies = RunFrequencyCount(context);
    progress.ResetProgress(ProgressTotal(points, frequencies));
    progress.ShowRunning();

    if (!context.Chain.RunAll && !context.Chain.RunCurrentsNearField)
        s.SimulationTime = 0.0f;
    context.StartClock();

    const double start1 = s.NearXStart, step1 = s.NearXStep;
    const double start2 = s.NearYStart, step2 = s.NearYStep;
    const double start3 = s.NearZStart, step3 = s.NearZStep;
    const std::int32_t coords = s.NearFieldCoords;

    // The axis values, and the sines and cosines of the angular axes, once
    // per value.
    std::vector<double> axis1(n1), axis2(n2), axis3(n3);
    for (std::size_t i = 0; i < n1; ++i)
        axis1[i] = start1 + static_cast<double>(i) * step1;
    for (std::size_t i = 0; i < n2; ++i)
        axis2[i] = start2 + static_cast<double>(i) * step2;
    for (std::size_t i = 0; i < n3; ++i)
        axis3[i] = start3 + static_cast<double>(i) * step3;
    std::vector<double> sin2(n2), cos2(n2), sin3(n3), cos3(n3);
    for (std::size_t i = 0; i < n2; ++i) {
        sin2[i] = std::sin(axis2[i]);
        cos2[i] = std::cos(axis2[i]);
    }
    for (std::size_t i = 0; i < n3; ++i) {
        sin3[i] = std::sin(axis3[i]);
        cos3[i] = std::cos(axis3[i]);
    }

    std::iostream& currentFile =
        OpenResultStream(context, ResultFile::Current, FailureText::CurrentsUnreadable);
    const ResultFile outputFile = magnetic ? ResultFile::Hfield : ResultFile::Efield;
    std::iostream& fieldFile = OpenResultStream(context, outputFile, FailureText::WriteFailed);
    platform::BinaryWriter fieldOut(fieldFile);

    const std::size_t unitsPerPoint = std::size_t{n} * kNearFieldUnitsPerUnknown;
    const unsigned threads = FieldStepThreads(points, unitsPerPoint);
    for (std::uint16_t i = 0; i < frequencies; ++i) {
        if (context.Stopped())
            return StepResult::Stopped;
        const double f = context.Frequencies[i];
        progress.ShowFrequency(f);
        progress.SetPhaseState(ownPhase, PhaseState::Running);

        std::vector<complexd> grid1(points), grid2(points), grid3(points);
        std::vector<complexd> currents(n);
        ReadCurrents(currentFile, i, currents);
        SetMediumFrequency(f, s);

        const bool done =
            ComputeGrid(context, threads, points, unitsPerPoint, true, [&](std::size_t k) {
                const std::size_t i3 = k % n3;
                const std::size_t i2 = (k / n3) % n2;
                const std::size_t i1 = k / (std::size_t{n3} * n2);
                double x, y, z;
                if (coords == 1) {
                    const double r = axis1[i1];
                    x = origin[0] + r * cos2[i2];
                    y = origin[1] + r * sin2[i2];
                    z = origin[2] + axis3[i3];
                } else if (coords == 2) {
                    const double r = axis1[i1];
                    x = origin[0] + r * sin2[i2] * cos3[i3];
                    y = origin[1] + r * sin2[i2] * sin3[i3];
                    z = origin[2] + r * cos2[i2];
                } else {
                    x = origin[0] + axis1[i1];
                    y = origin[1] + axis2[i2];
                    z = origin[2] + axis3[i3];
                }
                complexd fx, fy, fz;
                if (magnetic) {
                    NearFieldParams.H.NearHIntegrandX = integrands.x;
                    NearFieldParams.H.NearHIntegrandY = integrands.y;
                    NearFieldParams.H.NearHIntegrandZ = integrands.z;
                    NearHPoint(wires, junctions, contacts, currents.data(), x, y, z, fx, fy, fz,
                               context.Settings);
                } else {
                    NearFieldParams.E.NearEIntegrandX = integrands.x;
                    NearFieldParams.E.NearEIntegrandY = integrands.y;
                    NearFieldParams.E.NearEIntegrandZ = integrands.z;
                    NearEPoint(wires, junctions, contacts, currents.data(), x, y, z, fx, fy, fz,
                               context.Settings);
                }
                if (coords == 1) {
                    const double c = cos2[i2], s = sin2[i2];
                    grid1[k] = fx * c + fy * s;
                    grid2[k] = fy * c - fx * s;
                    grid3[k] = fz;
                } else if (coords == 2) {
                    const double ct = cos2[i2], st = sin2[i2];
                    const double cp = cos3[i3], sp = sin3[i3];
                    grid1[k] = fx * st * cp + fy * st * sp + fz * ct;
                    grid2[k] = fx * ct * cp + fy * ct * sp - fz * st;
                    grid3[k] = fy * cp - fx * sp;
                } else {
                    grid1[k] = fx;
                    grid2[k] = fy;
                    grid3[k] = fz;
                }
            });
        if (!done)
            return StepResult::Stopped;

        const bool stored = context.WriteUnlessStopped([&] {
            WriteFieldGridRecord(fieldOut, n1, n2, n3, f, grid1, grid2, grid3);
            FlushRecord(fieldFile);
        });
        if (!stored)
            return StepResult::Stopped;
        progress.SetPhaseState(ownPhase, PhaseState::Done);
    }

    context.Files.Close(ResultFile::Current);
    CloseResultFile(context, outputFile);
    s.SimulationTime += static_cast<float>(context.ElapsedSeconds());
    return StepResult::Completed;
}
