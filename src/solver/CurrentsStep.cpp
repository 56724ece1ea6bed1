// The currents step from scratch: the moment-method system of every
// frequency filled and solved, with the transmission-line network joined
// through its ports (the solve with it in PortSolve.cpp; the step on stored
// factors in StoredFactorStep.cpp and StoredFactors.cpp; what they share in
// CurrentsRun.h).
//
// Unknowns of a run: the model's wire bases, one per junction, one per
// ground contact. The records of "current.tmp" hold them in that order,
// followed by the currents of the driven ports and one value per current
// source on a line port (PortNetwork).
//
// The step works on the thread's own copy of the model, which carries
// temporary changes during the step (the coating thickness added to every
// radius, the internal impedances of the sources on line ports set to 0).
// They are undone on every way out of the step: at its end, on a stop
// request and on an error; the radii are restored to the values saved
// before, bit for bit.
#include "solver/CurrentsRun.h"

#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/IncidentWave.h"
#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "engine/LinearSolve.h"
#include "engine/LossTerms.h"
#include "engine/SpecialFunctions.h"
#include "files/ResultFiles.h"
#include "model/Connections.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "solver/MatrixMemory.h"
#include "solver/PortNetwork.h"
#include "solver/RunModel.h"
#include "solver/StoredFactors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <span>
#include <type_traits>
#include <vector>

namespace currents {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The wave number of the run's medium at frequency f.
double RunWaveNumber(double f, const AppSettingsBlock& s)
{
    return kTwoPi * f * std::sqrt(s.EffectiveEpsR * kEpsilon0 * s.HostMuR * kMu0);
}

}  // namespace

// The permittivity the wave number of the run uses: over a substrate the
// microstrip effective permittivity averaged (as its square root) over the
// wires lying in the slab's surface z = 0; the host medium's otherwise.
double RunEffectiveEpsR(const WireList& wires, const AppSettingsBlock& s)
{
    if (s.EnvironmentKind != 3)
        return s.HostEpsR;
    const double h = std::abs(s.GroundZ);
    double sum = 0.0;
    int count = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        if (w->Start[2] != 0.0 || w->End[2] != 0.0)
            continue;
        sum += std::sqrt(
            MicrostripEffectivePermittivity(s.MediumEpsR, s.HostEpsR, w->A / h, w->B / h));
        ++count;
    }
    if (sum == 0.0)
        return s.HostEpsR;
    const double mean = sum / count;
    return mean * mean;
}

// RunFrequency and the quantities of the elements at frequency f.
void SetRunFrequency(double f, AppSettingsBlock& s)
{
    const double eps = s.EffectiveEpsR;
    s.RunFrequency = f;
    s.WaveNumber = RunWaveNumber(f, s);
    s.EfiePrefactor = complexd(0.0, 1430413293.254107 / (f * eps));
    if (s.EnvironmentKind == 2 && s.RealGroundModel == 1)
        s.GroundFactor =
            1.0 / std::sqrt(complexd(s.GroundEpsR / eps,
                                     -17975103574.73714 * s.GroundConductivity / (f * eps)));
    else
        s.GroundFactor = complexd(0.0, 0.0);
}

// The failure of a double-precision solve that kept no currents at
// frequency f.
// `line`: the line a LineLost verdict names.
[[noreturn]] void RefuseSolve(SolveVerdict verdict, double f, const AppSettingsBlock& settings,
                              std::size_t line)
{
    if (verdict == SolveVerdict::LineLost)
        throw LineSensitivityFailure(line, f, settings);
    if (verdict == SolveVerdict::FillLost)
        throw FillPrecisionFailure(f, settings);
    if (verdict == SolveVerdict::PrecisionLost)
        throw SolvePrecisionFailure(f, settings);
    throw SingularSystemFailure(f, settings);
}

namespace {

// The field phases take no part in a currents step; the final node waits.
void ShowFieldPhasesOutOfRun(ProgressChannel& progress)
{
    progress.SetPhaseState(ProcessingPhase::PhaseFarField, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseNearE, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseNearH, PhaseState::NotInRun);
    progress.SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::Pending);
}

// The run's matrix block of elements E, checked against the memory the
// system can give and taken uninitialised (MatrixBlock). The fill assigns
// the leading square of the model's unknowns; whatever of the block lies
// outside it is set to zero here, so no element is left as the system gave
// it.
template <class E, class T>
E* TakeMatrix(const CurrentsRun<T>& run)
{
    const std::size_t n = run.n;
    E* z = MatrixBlock::Take<E>(n * n);
    const std::size_t filled =
        std::min(n, ModelUnknownCount(run.wires, run.junctions, run.contacts));
    for (std::size_t m = 0; m < n; ++m)
        std::fill(z + ZIndex(m, m < filled ? filled : 0, n), z + ZIndex(m + 1, 0, n), E{});
    return z;
}

// The largest absolute coordinate of the model's segment ends and centres,
// the largest wire radius and, over a ground, the ground's height: what
// bounds every distance the fill computes. Infinite when a value is not
// finite.
double ModelExtent(const WireList& wires, const AppSettingsBlock& s)
{
    double extent = 0.0;
    bool finite = true;
    const auto widen = [&](double value) {
        const double a = std::abs(value);
        finite = finite && std::isfinite(a);
        if (a > extent)
            extent = a;
    };
    if (s.EnvironmentKind != 0)
        widen(s.GroundZ);
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        widen(w->EquivalentRadius);
        const int samples = 2 * int{w->N};
        for (int k = 0; k <= samples; ++k) {
            double x, y, z, dx, dy, dz;
            w->PointTangentAt(w->T0 + 0.5 * k * w->Step, x, y, z, dx, dy, dz);
            widen(x);
            widen(y);
            widen(z);
        }
    }
    return finite ? extent : std::numeric_limits<double>::infinity();
}

// What a single-precision run needs to solve a frequency again in double
// precision beside the matrix: the excitation, the pivots and the port
// network of that precision, taken at the first such frequency and kept
// for the step. The double matrix itself is the run's block, taken in place
// of the single one.
struct DoubleRetry {
    std::vector<complexd> v;
    std::vector<std::int32_t> pivots;
    PortNetwork<complexd> ports;

    template <class T>
    void Take(CurrentsRun<T>& run)
    {
        if (!v.empty())
            return;
        v.resize(run.n);
        pivots.resize(run.n);
        ports.Classify(run.wires, run.lines, run.incident, run.n);
    }
};

}  // namespace

// `keepFactors`: the LU factors of every frequency go to "ngf.tmp" (open
// for writing).
template <class T>
StepResult CurrentsFromScratch(StepContext& context, bool keepFactors)
{
    ProgressChannel& progress = context.Progress;

    // Set-up.
    progress.ResetProgress(std::int32_t{RunFrequencyCount(context)} * 100);
    ShowFieldPhasesOutOfRun(progress);

    std::iostream& currentFile =
        OpenResultStream(context, ResultFile::Current, FailureText::WriteFailed);
    std::iostream* ngfFile =
        keepFactors ? &OpenResultStream(context, ResultFile::Ngf, FailureText::WriteFailed)
                    : nullptr;

    CurrentsRun<T> run(context, true);
    WireList& wires = run.wires;
    const std::uint16_t n = run.n;

    // Distances whose squares overflow make every element meaningless.
    const double extent = ModelExtent(wires, context.Settings);
    if (!(extent <= kLargestModelExtent))
        throw ModelExtentFailure(extent);

    progress.SetPhaseState(ProcessingPhase::PhaseAllocate, PhaseState::Running);
    const std::size_t elements = std::size_t{n} * n;
    // The run's block: of precision T, or of double precision while a
    // single-precision run solves a frequency again (null until T's block
    // is taken again).
    T* z = TakeMatrix<T>(run);
    DoubleRetry retry;
    progress.SetPhaseState(ProcessingPhase::PhaseAllocate, PhaseState::Done);

    progress.ShowRunning();
    context.Settings.SimulationTime = 0.0f;
    context.StartClock();

    platform::BinaryWriter currentOut(currentFile);
    std::unique_ptr<platform::BinaryWriter> ngfOut;
    if (ngfFile != nullptr)
        ngfOut = std::make_unique<platform::BinaryWriter>(*ngfFile);

    for (std::uint16_t i = 0; i < run.frequencies; ++i) {
        if (context.Stopped())
            return StepResult::Stopped;
        const double f = context.Frequencies[i];

        // a, b: the frequency.
        progress.ShowFrequency(f);
        for (int phase = ProcessingPhase::PhaseWireElements;
             phase <= ProcessingPhase::PhaseStoreCurrents; ++phase)
            progress.SetPhaseState(phase, PhaseState::Pending);
        SetRunFrequency(f, context.Settings);
        progress.StepProgress(1);
        if (run.coincidentWires)
            throw SingularSystemFailure(f, context.Settings);

        // c: the matrix. The fill assigns every block of the matrix (wires,
        // junctions, ground contacts) at once, on every core; the phases of
        // the junction and ground blocks that follow have nothing left to do.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseWireElements, PhaseState::Running);
        if (z == nullptr)
            z = TakeMatrix<T>(run);
        // A stop request ends the fill early; the check below drops the matrix.
        Kit<T>::Fill(wires, run.junctions, run.contacts, z, n, context.Settings,
                     context.StopRequest);
        progress.SetPhaseState(ProcessingPhase::PhaseWireElements, PhaseState::Done);
        progress.StepProgress(20);

        // d, e, f: junction blocks.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseConnectionElements, PhaseState::Running);
        progress.StepProgress(6);
        progress.StepProgress(8);
        progress.SetPhaseState(ProcessingPhase::PhaseConnectionElements, PhaseState::Done);
        progress.StepProgress(8);

        // g to k: ground-contact blocks.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseGroundElements, PhaseState::Running);
        progress.StepProgress(1);
        progress.StepProgress(3);
        progress.StepProgress(2);
        progress.StepProgress(3);
        progress.SetPhaseState(ProcessingPhase::PhaseGroundElements, PhaseState::Done);
        progress.StepProgress(2);

        // l, m: loads, conductors and coatings, ground losses.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseLoads, PhaseState::Running);
        if (context.Settings.TakeLoads != 0)
            AddLoadTerms(wires, n, z, context.Settings);
        progress.StepProgress(2);
        AddConductorTerms(wires, n, z, run.changes.ConductorRadii(), context.Settings);
        AddGroundLossTerms(wires, run.junctions, run.contacts, n, z, context.Settings);
        progress.SetPhaseState(ProcessingPhase::PhaseLoads, PhaseState::Done);
        progress.StepProgress(2);

        // n: the excitation, with the sources' internal impedances.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseExcitation, PhaseState::Running);
        run.Excite(z, 1, context.Settings);
        progress.SetPhaseState(ProcessingPhase::PhaseExcitation, PhaseState::Done);
        progress.StepProgress(10);

        // o, p: the solve with the line network.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseSolve, PhaseState::Running);
        progress.StepProgress(5);
        KeptProbe<T> kept;
        bool refilled = false;
        const SolveVerdict verdict =
            SolveJudged(run, context, z, run.v.data(), run.pivots.data(), run.ports,
                        ngfOut != nullptr ? &kept : nullptr, &refilled);
        if (context.Stopped())
            return StepResult::Stopped;
        bool retried = verdict == SolveVerdict::Retry;
        std::span<const T> factors(z, elements);
        if (verdict != SolveVerdict::Keep && !retried)
            RefuseSolve(verdict, f, context.Settings, run.stopLine);
        if constexpr (std::is_same_v<T, complexf>) {
            // A double-precision solve was finished with the line network
            // and judged by its input impedances in SolveJudged. Those of a
            // single-precision one carry the currents' error times the
            // sources' gain (InputErrorGain).
            if (!retried) {
                try {
                    run.ports.AfterSolve(z, run.pivots.data(), run.v.data());
                    retried = run.currentsError * run.InputErrorGain(context.Settings) >
                              kMaxSingleSolutionError;
                } catch (const TiedPortsFailure&) {
                    // The port system's rounding, judged with the sources
                    // rounded to single precision: judged again with theirs
                    // in double precision.
                    retried = true;
                }
            }
        }
        if (retried) {
            // The single-precision currents, or the input impedances formed
            // from them, lost their digits: the frequency again in double
            // precision. The single-precision block is given back before
            // the double one is taken, so the retry needs no more memory
            // than a run in double precision.
            progress.SetPhaseText(ProcessingPhase::PhaseSolve, kSolvingAgainText);
            retry.Take(run);
            z = nullptr;
            factors = {};
            MatrixBlock::Release();
            complexd* zd = nullptr;
            try {
                zd = TakeMatrix<complexd>(run);
            } catch (const StepFailure&) {
                // The block of the double-precision solve was refused: a
                // stop for want of memory, no verdict on the matrix.
                throw RetryMemoryFailure(f, context.Settings);
            }
            if (context.Stopped())
                return StepResult::Stopped;
            Assemble(run, context, zd, retry.v.data());
            if (context.Stopped())
                return StepResult::Stopped;
            const SolveVerdict again =
                SolveJudged(run, context, zd, retry.v.data(), retry.pivots.data(), retry.ports);
            if (context.Stopped())
                return StepResult::Stopped;
            if (again != SolveVerdict::Keep)
                RefuseSolve(again, f, context.Settings, run.stopLine);
            std::copy(retry.pivots.begin(), retry.pivots.end(), run.pivots.begin());
            context.RetriedFrequencies.push_back(f);
            progress.SetPhaseText(ProcessingPhase::PhaseSolve, {});
        }
        if (retried || refilled) {
            // Factors a run on them could not judge again (StoredFactors.h):
            // none are kept from here on, and those kept are not offered.
            context.FactorsNotReusable = true;
            ngfOut.reset();
        }
        progress.SetPhaseState(ProcessingPhase::PhaseSolve, PhaseState::Done);
        progress.StepProgress(25);

        // q: the records.
        if (context.Stopped())
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseStoreCurrents, PhaseState::Running);
        const bool stored = context.WriteUnlessStopped([&] {
            if (retried)
                run.StoreCurrents(currentOut, currentFile, f, retry.v,
                                  retry.ports.DrivenPortCurrents());
            else
                run.StoreCurrents(currentOut, currentFile, f);
            if (ngfOut != nullptr) {
                // No factor file stops a run: factors that cannot be written
                // (a full disk) are dropped and the run goes on without them.
                try {
                    errno = 0;
                    WriteStoredFactors(*ngfOut, n, f, factors, run.pivots,
                                       FactorOrigin(wires, run.changes.ConductorRadii(),
                                                    context.Settings, n,
                                                    std::is_same_v<T, complexf>, f),
                                       kept);
                    FlushRecord(*ngfFile);
                } catch (const platform::BinaryWriteError&) {
                    const int error = errno;
                    ngfOut.reset();
                    ngfFile = nullptr;
                    DropUnwritableFactors(context, error);
                }
            }
        });
        if (!stored)
            return StepResult::Stopped;
        progress.SetPhaseState(ProcessingPhase::PhaseStoreCurrents, PhaseState::Done);
        progress.StepProgress(1);
    }

    run.changes.GivePortSourcesBack();
    context.Settings.SimulationTime = static_cast<float>(context.ElapsedSeconds());
    CloseResultFile(context, ResultFile::Current);
    if (keepFactors && context.Files.IsOpen(ResultFile::Ngf) &&
        !context.Files.Close(ResultFile::Ngf))
        DropUnwritableFactors(context, errno);
    run.changes.RestoreRadii();
    return StepResult::Completed;
}

template StepResult CurrentsFromScratch<complexd>(StepContext& context, bool keepFactors);
template StepResult CurrentsFromScratch<complexf>(StepContext& context, bool keepFactors);

}  // namespace currents

StepResult RunCurrentsStep(StepContext& context, bool singlePrecision)
{
    // A factor file that could not be made leaves the run without stored
    // factors (the command said so).
    const bool keepFactors =
        context.Settings.NgfEnabled != 0 && context.Files.IsOpen(ResultFile::Ngf);
    if (context.Settings.NgfEnabled != 0 && !keepFactors)
        context.FactorsNotReusable = true;
    return singlePrecision ? currents::CurrentsFromScratch<complexf>(context, keepFactors)
                           : currents::CurrentsFromScratch<complexd>(context, keepFactors);
}
