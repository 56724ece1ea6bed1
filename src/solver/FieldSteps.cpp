// The far-field and near-field steps: fields of the stored currents of
// every frequency over a grid of directions or points.
//
// The points of a grid are independent, so they are computed on every core
// (the engine's parameter blocks are per thread). The work is split into
// blocks of points in scan order; the bar advances by one per point, the
// steps gathered into a few calls a second (ProgressChannel::AdvanceProgress). The results do not
// depend on the number of threads: every point is computed alone, and the peak of a far-field pass
// is searched afterwards in scan order.
#include "solver/FarFieldPowers.h"
#include "solver/FieldStepThreads.h"
#include "solver/SolverSteps.h"

#include "engine/EngineSettings.h"
#include "engine/FarField.h"
#include "engine/InputJudgement.h"
#include "engine/LinearSolve.h"
#include "engine/NearField.h"
#include "engine/PatternCut.h"
#include "engine/PowerBudget.h"
#include "engine/Quadrature.h"
#include "engine/SphereQuadrature.h"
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
// threads of the shared pool; the bar advances by one for each of the first
// `shown` points, gathered into a few calls a second and complete when the
// grid is. Returns false when a stop request came between two blocks. A block
// gives each thread about kFieldUnitsPerThread units of work (`unitsPerPoint`
// each), a few milliseconds: every block wakes the pool's threads and waits
// for the last, which costs more than the work of a few small points, and a
// stop request is still seen soon.
template <class PointFunction>
bool ComputeGrid(StepContext& context, unsigned threads, std::size_t count,
                 std::size_t unitsPerPoint, std::size_t shown, const PointFunction& point)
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
        if (begin < shown)
            context.Progress.AdvanceProgress(
                static_cast<std::int32_t>(std::min(end, shown) - begin));
        begin = end;
        if (begin < count && context.Stopped())
            return false;
    }
    if (shown > 0)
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

// The largest |E-phi|^2 + |E-theta|^2 of the grid and its direction: the
// first in scan order (phi outer, theta inner) of the powers tied with it
// within `tieShare` (FindGridPeak).
Peak FindPeak(const AngleGrid& grid, const FieldMatrices& m, double tieShare)
{
    const GridPeak found = FindGridPeak(m.EPhi, m.ETheta, grid.ThetaCount, tieShare);
    return Peak{found.density, found.phiIndex, found.thetaIndex};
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

namespace {

// What the far-field step does at every frequency, chosen before the first.
struct FarFieldPlan {
    // The quadrature of one frequency: its band limit follows the
    // structure's size in wavelengths, its panels over a real ground the
    // soil's reflection coefficients.
    struct Frequency {
        JudgingSphere sphere;
        SphereRuleShape shape;
        bool outputResolves = false;  // GridResolvesSphere
        bool quadrature = false;      // the sphere is integrated, in the progress total
        // The rules that fit the point budget (SphereLevelsWithin): fewer
        // than 2 leave the integral unconverged without computing it.
        int levels = 0;
        std::size_t budget = 0;  // the points of those rules where `quadrature`
    };

    AngleGrid output;
    RadiatedPowerFrom radiated = RadiatedPowerFrom::OutputGrid;
    bool exactSphere = false;
    std::vector<Frequency> frequencies;
    std::uint64_t progressPoints = 0;  // the progress total of the step
    std::size_t largestPass = 0;       // the most points of one pass
};

FarFieldPlan PlanFarField(const StepContext& context)
{
    const AppSettingsBlock& s = context.Settings;
    const std::int32_t environment = s.EnvironmentKind;
    FarFieldPlan plan;

    // The output grid as entered, and the power over the sphere. Where the
    // radiated power is the sphere's (a real ground, an infinite substrate,
    // lossy lines) the average density is the integral of the sphere
    // quadrature (IntegrateOverSphere) on every grid, a cut or a partial
    // grid as much as "Full 3D". Where it is input minus loss (free space,
    // a perfect ground, a finite slab) the output grid's integral stands
    // where the grid covers the space and resolves the pattern
    // (GridResolvesSphere); elsewhere input minus loss is held to the
    // quadrature's power.
    plan.output =
        MakeAngleGrid(s.PhiStart, s.PhiStep, s.PhiStop, s.ThetaStart, s.ThetaStep, s.ThetaStop);
    const bool finiteSlab = environment == 3 && s.FiniteSlab == 1;
    const bool lossyLines = context.Model.Lines.Lossy != 0;
    const bool incident = s.IncidentWave != 0;
    // Where the radiated power is input minus loss (RadiatedFromCircuit),
    // and where it is the sphere's.
    const bool circuit =
        !incident && !lossyLines && (environment == 0 || environment == 1 || finiteSlab);
    const bool sphereRadiated = !incident && !circuit;
    plan.radiated = circuit          ? RadiatedPowerFrom::Circuit
                    : sphereRadiated ? RadiatedPowerFrom::Sphere
                                     : RadiatedPowerFrom::OutputGrid;
    // The far field is exact in free space and over a perfect ground; over
    // a finite slab only a directivity below 1 is ruled out.
    plan.exactSphere = environment == 0 || environment == 1;

    const std::uint16_t frequencies = RunFrequencyCount(context);
    plan.frequencies.resize(frequencies);
    plan.largestPass = plan.output.Points();
    // The quadrature's directions at a frequency, every level together:
    // at least kSpherePointBudget, more where the output grid the user
    // asked for takes more time and memory already.
    const std::size_t pointBudget = SpherePointBudget(plan.output.Points());
    for (std::uint16_t i = 0; i < frequencies; ++i) {
        FarFieldPlan::Frequency& at = plan.frequencies[i];
        const double f = context.Frequencies[i];
        at.sphere = JudgingSphereOf(context.Model.Wires, f, s);
        at.shape = SphereRuleShapeOf(at.sphere, f, s);
        at.outputResolves = GridResolvesSphere(s, at.sphere);
        at.quadrature = sphereRadiated || (circuit && !at.outputResolves && at.sphere.resolves);
        // The rules a figure may ask for; where the quadrature is planned,
        // the two levels of its first comparison are in the progress total
        // (a pattern within its band limit agrees there), a further level
        // joins the total when the integral takes it (StepCount), and the
        // bar is brought to the end of what a figure did not need.
        at.levels = SphereLevelsWithin(at.shape, kSphereMaxLevel, pointBudget);
        if (at.quadrature && at.levels >= 2) {
            for (int level = 0; level < 2; ++level)
                at.budget += SphereRulePoints(at.shape, level);
            plan.largestPass =
                std::max(plan.largestPass, SphereRulePoints(at.shape, at.levels - 1));
        }
        plan.progressPoints += plan.output.Points() + at.budget;
    }
    return plan;
}

// The far field of one frequency's currents over the directions of a grid
// or of a quadrature rule, on the step's threads, the bar advancing by one
// a direction (ComputeGrid).
class FarFieldPasses {
public:
    FarFieldPasses(StepContext& context, PairIntegrand integrand, unsigned threads,
                   std::size_t unitsPerPoint)
        : context_(context), integrand_(integrand), threads_(threads), unitsPerPoint_(unitsPerPoint)
    {}

    // Takes the currents of a frequency (the medium's wave number set for
    // it), gathered once for every direction.
    void TakeCurrents(const complexd* currents)
    {
        pattern_.emplace(context_.Model.Wires, context_.Model.Junctions, context_.Model.Contacts,
                         currents, context_.Settings);
    }

    // E-phi and E-theta over `grid` into `m` (sized for it); false where a
    // stop request came.
    bool Grid(const AngleGrid& grid, FieldMatrices& m)
    {
        return ComputeGrid(context_, threads_, grid.Points(), unitsPerPoint_, grid.Points(),
                           [&](std::size_t k) {
                               FarFieldParams.FarFieldIntegrand = integrand_;
                               const std::size_t p = k / grid.ThetaCount;
                               const std::size_t t = k % grid.ThetaCount;
                               pattern_->Point(grid.Phi(p), grid.Theta(t), m.EPhi[k], m.ETheta[k]);
                           });
    }

    // |E-phi|^2 + |E-theta|^2 over the directions of `rule` into `density`,
    // the bar advancing for the first `shown` of them; false where a stop
    // request came.
    bool Rule(const SphereRule& rule, std::size_t shown, std::vector<double>& density)
    {
        return ComputeGrid(context_, threads_, rule.Points(), unitsPerPoint_, shown,
                           [&](std::size_t k) {
                               FarFieldParams.FarFieldIntegrand = integrand_;
                               complexd ePhi, eTheta;
                               pattern_->Point(rule.Phi(k % rule.phiCount),
                                               rule.theta[k / rule.phiCount], ePhi, eTheta);
                               density[k] = std::norm(ePhi) + std::norm(eTheta);
                           });
    }

private:
    StepContext& context_;
    const PairIntegrand integrand_;
    const unsigned threads_;
    const std::size_t unitsPerPoint_;
    std::optional<FarFieldPattern> pattern_;
};

// The far-field step's progress total and the points the bar has gone, so
// that a quadrature level beyond the planned ones adds its points to the
// total with the bar where it stands.
class StepCount {
public:
    StepCount(ProgressChannel& progress, std::uint64_t total) : progress_(progress), total_(total)
    {
        progress_.ResetProgress(ProgressTotal(total_, 1));
    }
    void Advance(std::size_t points)
    {
        done_ += points;
        progress_.AdvanceProgress(static_cast<std::int32_t>(points));
    }
    // Points counted as advanced by a pass that advanced the bar itself.
    void Passed(std::size_t points) { done_ += points; }
    void Grow(std::size_t points)
    {
        total_ += points;
        progress_.ResetProgress(ProgressTotal(total_, 1));
        progress_.AdvanceProgress(ProgressTotal(done_, 1));
        progress_.FlushProgress();
    }

private:
    ProgressChannel& progress_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
};

// The quadrature's power of one frequency, computed once where a figure
// needs it. The rules of its first comparison are in the progress total
// (the plan's budget); a further rule it takes joins the total, and the bar
// advances for the points they take.
class FrequencyQuadrature {
public:
    FrequencyQuadrature(FarFieldPasses& passes, const FarFieldPlan::Frequency& plan,
                        StepCount& count)
        : passes_(passes), count_(count), shape_(plan.shape), levels_(plan.levels),
          budget_(plan.budget)
    {}

    // The power over the sphere; null where a stop request came. Where not
    // even two rules of the pattern's size fit the point budget, nothing is
    // computed: the integral is left unconverged, its value and peak the
    // output grid's, `gridIntegral` and `gridPeak` (whatever it covers),
    // its error the whole of it.
    const SpherePower* Power(double gridIntegral, double gridPeak)
    {
        if (power_)
            return &*power_;
        if (levels_ < 2) {
            power_ = SpherePower{gridIntegral, std::abs(gridIntegral), gridPeak, false};
            return &*power_;
        }
        const SphereDensities densities = [&](const SphereRule& rule,
                                              std::vector<double>& density) {
            if (rule.Points() > budget_) {
                count_.Grow(rule.Points() - budget_);
                budget_ = rule.Points();
            }
            const std::size_t shown = rule.Points();
            budget_ -= shown;
            count_.Passed(shown);
            return passes_.Rule(rule, shown, density);
        };
        SphereIntegral result;
        if (!IntegrateOverSphere(shape_, kSphereTolerance, 0.0, levels_, densities, result))
            return nullptr;
        power_ = SpherePower{result.value, result.error, result.peak, result.converged};
        return &*power_;
    }

    // The budgeted points no rule has taken.
    std::size_t UnusedBudget() const { return budget_; }

private:
    FarFieldPasses& passes_;
    StepCount& count_;
    const SphereRuleShape shape_;
    const int levels_;
    std::size_t budget_;
    std::optional<SpherePower> power_;
};

// The power record of the frequency `f` whose currents are `currents` and
// whose output grid holds `fields`: the peak and its direction from the
// grid, the powers from the judgement of the currents (FormRecordPowers).
// False where a stop request came while the quadrature was computed.
bool FormFarFieldRecord(StepContext& context, const FarFieldPlan& plan,
                        const FarFieldPlan::Frequency& at, double f,
                        const std::vector<complexd>& currents, double resistanceBound, double eta,
                        const FieldMatrices& fields, FrequencyQuadrature& quadrature,
                        PowerRecord& record)
{
    const AngleGrid& output = plan.output;
    const Peak peak = FindPeak(output, fields, PatternTieShare(context.N, context.Settings));
    record.Frequency = f;
    record.PeakDensity = peak.Density / eta;
    record.PhiOfMax = output.Phi(peak.PhiIndex);
    record.ThetaOfMax = output.Theta(peak.ThetaIndex);

    WireList& wires = context.Model.Wires;
    const std::uint16_t modelUnknowns = context.N;
    RecordPowerInputs in;
    in.radiated = plan.radiated;
    in.exactSphere = plan.exactSphere;
    in.outputResolves = at.outputResolves;
    in.sphereResolves = at.sphere.resolves;
    PowerBudget(wires, modelUnknowns, currents.data(), f, in.inputPower, in.structureLoss,
                context.Settings);
    in.verdict =
        JudgeSolution(wires, modelUnknowns, currents.data(), f, resistanceBound, context.Settings);
    in.outputIntegral = IntegrateFarFieldPower(fields.EPhiRows.data(), fields.EThetaRows.data(),
                                               output.PhiCount, output.ThetaCount, output.PhiStep,
                                               output.ThetaStart, output.ThetaStep);
    in.outputPeak = peak.Density;
    in.outputError = [&] {
        return SphereIntegrationError(fields.EPhiRows.data(), fields.EThetaRows.data(),
                                      output.PhiCount, output.ThetaCount, output.PhiStep,
                                      output.ThetaStart, output.ThetaStep, in.outputIntegral);
    };
    in.quadrature = [&] { return quadrature.Power(in.outputIntegral, in.outputPeak); };
    in.distance = context.Settings.FarFieldDistance;
    in.eta = eta;
    return FormRecordPowers(in, record);
}

}  // namespace

StepResult RunFarFieldStep(StepContext& context)
{
    const TransLineList& lines = context.Model.Lines;
    ProgressChannel& progress = context.Progress;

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

    const FarFieldPlan plan = PlanFarField(context);
    const AngleGrid& output = plan.output;

    StepCount count(progress, plan.progressPoints);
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
    const double resistanceBound = ModelResistanceBound(
        context.Model.Wires, context.Model.Junctions, context.Model.Contacts, s);
    FieldMatrices fields;

    const std::size_t unitsPerPoint = std::size_t{n} + kFarFieldUnitsPerPoint;
    FarFieldPasses passes(context, integrand, FieldStepThreads(plan.largestPass, unitsPerPoint),
                          unitsPerPoint);

    for (std::uint16_t i = 0; i < plan.frequencies.size(); ++i) {
        if (context.Stopped())
            return StepResult::Stopped;
        const double f = context.Frequencies[i];
        progress.ShowFrequency(f);
        progress.SetPhaseState(ProcessingPhase::PhaseFarField, PhaseState::Running);

        SetMediumFrequency(f, s);
        ReadCurrents(currentFile, i, currents);
        passes.TakeCurrents(currents.data());
        fields.Size(output);
        if (!passes.Grid(output, fields))
            return StepResult::Stopped;
        count.Passed(output.Points());

        FrequencyQuadrature quadrature(passes, plan.frequencies[i], count);
        PowerRecord record;
        if (!FormFarFieldRecord(context, plan, plan.frequencies[i], f, currents, resistanceBound,
                                eta, fields, quadrature, record))
            return StepResult::Stopped;
        // A budgeted quadrature the figures did not need.
        if (quadrature.UnusedBudget() > 0)
            count.Advance(quadrature.UnusedBudget());

        const bool stored = context.WriteUnlessStopped([&] {
            WriteComplexRecord(ephiOut, output.PhiCount, output.ThetaCount, f, fields.EPhi);
            WriteComplexRecord(ethetaOut, output.PhiCount, output.ThetaCount, f, fields.ETheta);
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
            ComputeGrid(context, threads, points, unitsPerPoint, points, [&](std::size_t k) {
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
