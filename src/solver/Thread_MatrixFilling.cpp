#include "solver/Thread_MatrixFilling.h"

#include "engine/EngineSettings.h"
#include "model/Arrays.h"
#include "model/Connections.h"
#include "model/GroundEnds.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"
#include "solver/MatrixMemory.h"
#include "solver/RunModel.h"
#include "solver/SolverSteps.h"
#include "solver/StoredFactors.h"

#include "engine/LinearSolve.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {
std::string NoMemoryNotice(std::optional<double> hertz, const AppSettingsBlock& settings,
                           const char* reason = "the system refused the memory the step needs");
}  // namespace

Thread_MatrixFilling::Thread_MatrixFilling(bool createSuspended, SolverRunOptions options)
    : options_(std::move(options)), detached_(std::make_shared<std::atomic<bool>>(false))
{
    // Made here, on the thread of the main-thread object, which the
    // channel's mailbox belongs to; the worker only issues calls through it.
    progress_ = std::make_unique<ProgressChannel>(options_.Sink, options_.MainThread,
                                                  options_.UpdateResultsState, detached_);
    // A call that fails on the main thread fails the step there: the thread
    // stops, and the notice names the failure as a stop of the thread's own
    // would.
    ProgressChannel::MainSide& side = progress_->Main();
    side.CloseOnFailure = options_.Chain.BulkRun;
    side.Stop = [this, &side] {
        Terminate();
        if (side.Memory) {
            std::optional<double> at = side.ShownFrequency;
            if (!at && !frequencies_.empty())
                at = frequencies_.front();
            mainNotice_ = NoMemoryNotice(at, settings_ ? *settings_ : AppSettings);
        } else {
            mainNotice_ = side.Failure;
        }
    };
    if (!createSuspended)
        Start();
}

Thread_MatrixFilling::~Thread_MatrixFilling()
{
    // Calls of this thread still queued find no thread to stop.
    progress_->Main().Stop = nullptr;
    if (thread_.joinable()) {
        Terminate();
        thread_.join();
    }
}

void Thread_MatrixFilling::Start()
{
    if (thread_.joinable() || finished_.load())
        return;
    // The copies are taken here, on the caller's thread, while nothing else
    // runs on the model; a copy that fails leaves the model null and the
    // step fails with "no model" or the error below.
    std::string copyFailure;
    try {
        model_ = RunModel::CopyOfMainModel();
    } catch (const std::bad_alloc&) {
        // The step fails as any other stop for want of memory.
        platform::RenewMemoryReserve();
        copyFailure = FailureText::NoMemory;
    } catch (const AllocationError&) {
        platform::RenewMemoryReserve();
        copyFailure = FailureText::NoMemory;
    } catch (const std::exception& e) {
        copyFailure = e.what();
    }
    const AppSettingsBlock& s = AppSettings;
    settings_ = std::make_unique<AppSettingsBlock>(s);
    frequencyCount_ = s.FrequencyCount;
    frequencies_.assign(s.Frequencies.begin(),
                        s.Frequencies.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                    s.Frequencies.size(), s.FrequencyCount)));
    files_.TakeOver(SolverResultFiles);
    try {
        thread_ = StartThread([this, copyFailure]() { RunOnThisThread(copyFailure); });
    } catch (const std::exception&) {
        // The system gave no thread (a thread limit): the step runs here,
        // on the caller's thread, as a pool's round does without helpers.
        // Its progress calls wait in the channel and reach the window once
        // it shows; the window cannot be used until the step has ended.
        platform::RenewMemoryReserve();
        RunOnThisThread(copyFailure);
    }
}

void Thread_MatrixFilling::RunOnThisThread(const std::string& copyFailure)
{
    // A factorisation cannot be stopped half-way: the end of the program
    // does not wait for one (EndSolverThreads).
    RecordFactorisationsIn(&inFactorisation_);
    Execute(copyFailure);
    RecordFactorisationsIn(nullptr);
    finished_.store(true);
}

void Thread_MatrixFilling::Terminate()
{
    std::lock_guard<std::mutex> gate(writeGate_);
    terminated_.store(true);
}

void Thread_MatrixFilling::Abandon()
{
    abandoned_ = true;
    detached_->store(true);
    Terminate();
}

void Thread_MatrixFilling::WaitFor()
{
    if (thread_.joinable())
        thread_.join();
}

namespace {

// Whether the progress window closes itself after a completed step: only
// where the command goes on with a further step, or in a bulk run, which
// runs unattended. The last step of a command the user started waits for
// "OK", so its outcome is seen.
bool ClosesWindow(const RunChain& chain) { return chain.StepFollows || chain.BulkRun; }

// The notice of a step stopped for want of memory at frequency `hertz`
// (none: a step with no frequency); `reason` says what was refused.
std::string NoMemoryNotice(std::optional<double> hertz, const AppSettingsBlock& settings,
                           const char* reason)
{
    std::string at;
    if (hertz) {
        const char* text = settings.FrequencyUnitText;
        char number[64];
        std::snprintf(number, sizeof number, "%g", *hertz * settings.FrequencyUnitFactor);
        at = " at " + std::string(number) + " " +
             std::string(text, strnlen(text, sizeof settings.FrequencyUnitText));
    }
    return "Not enough memory" + at + ": " + reason + ", and the run has ended without results.";
}

}  // namespace

void Thread_MatrixFilling::Execute(const std::string& copyFailure)
{
    ProgressChannel& progress = *progress_;

    // The unknown count of the copy. Counted wide: a sum past the 16-bit
    // range fails the step instead of wrapping round.
    const bool haveModel = model_ != nullptr;
    std::uint32_t unknowns = 0;
    if (haveModel)
        unknowns = std::uint32_t{model_->Wires.Total()} + model_->Junctions.Count() +
                   model_->Contacts.Count();

    std::lock_guard<std::mutex> lock(SolverLock);
    // A give-back of the matrix block asked for while this run held it
    // happens as the run ends, before SolverLock is released.
    struct BlockBack {
        ~BlockBack() { MatrixBlock::RunEnded(); }
    } blockBack;

    // The step's files are closed on every way out.
    struct CloseFiles {
        ResultFileSet& files;
        ~CloseFiles() { files.CloseAll(); }
    } closeFiles{files_};

    RunModel empty;
    StepContext context(progress, terminated_, writeGate_, options_.Chain, files_,
                        haveModel ? *model_ : empty, frequencies_, frequencyCount_, *settings_);
    context.CoincidentWires = options_.CoincidentWires;
    context.CoincidentWorkBound = options_.CoincidentWorkBound;
    const AppSettingsBlock& settings = *settings_;
    // The engine reads the thread's copy on this thread for the whole step.
    const EngineSettingsScope engineSettings(settings);
    std::uint32_t code = 0;
    bool fromScratch = false;
    StepResult result = StepResult::Stopped;
    std::string failure;
    try {
        switch (settings.SimulationMode) {
        case 0:
            code = StepCode::Currents;
            break;
        case 1:
            code = StepCode::FarField;
            break;
        case 2:
            code = StepCode::NearE;
            break;
        case 3:
            code = StepCode::NearH;
            break;
        default:
            return;  // no step of that mode
        }
        if (!copyFailure.empty())
            throw StepFailure(copyFailure);
        if (!haveModel)
            throw StepFailure(FailureText::NoModel);
        context.N = CheckedUnknowns(unknowns);
        // No step runs on a model with a wire under its ground plane: its
        // currents, and every field made from them, would mean nothing.
        if (const QString refusal =
                BelowGroundRefusal(context.Model.Wires, settings.EnvironmentKind, settings.GroundZ);
            !refusal.isEmpty())
            throw BelowGroundFailure(refusal.toStdString());
        const bool single = context.N > settings.SizeThreshold;

        switch (code) {
        case StepCode::Currents:
            fromScratch = settings.NgfReady == 0;
            result = fromScratch ? RunCurrentsStep(context, single)
                                 : RunCurrentsFromFactors(context, single);
            break;
        case StepCode::FarField:
            result = RunFarFieldStep(context);
            break;
        default:
            result = RunNearFieldStep(context, code == StepCode::NearH);
            break;
        }
    } catch (const NoticedStepFailure& e) {
        failure = e.what();
        failureNotice_ = e.Notice();
    } catch (const StepFailure& e) {
        failure = e.what();
    } catch (const platform::BinaryWriteError&) {
        failure = FailureText::WriteFailed;
    } catch (const LapackMemoryRefused& e) {
        platform::RenewMemoryReserve();
        failure = FailureText::NoMemory;
        failureNotice_ = std::string("Not enough memory to solve the matrix equations: ") +
                         e.what() + ", and the run has ended without results.";
    } catch (const AllocationError&) {
        platform::RenewMemoryReserve();
        failure = FailureText::NoMemory;
    } catch (const std::bad_alloc&) {
        platform::RenewMemoryReserve();
        failure = FailureText::NoMemory;
    } catch (const std::length_error&) {
        failure = FailureText::TooManyUnknowns;  // a model list would pass its 16-bit count
    } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty())
            failure = "Unknown error.";
    } catch (...) {
        failure = "Unknown error.";
    }

    if (context.FactorsDropped != FactorDrop::None)
        factorsNote_ = FactorDropNote(context.FactorsDropped, context.FactorsDropReason);
    if (!failure.empty()) {
        // The step's files hold no usable result.
        context.Files.CloseAll();
        progress.SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::NotInRun);
        // A stop for want of memory has a notice, for the box and the notes,
        // as the other stops do; its window names the frequency the step was
        // at, or the run's first when the matrix could not be had before it.
        if (failure == FailureText::NoMemory) {
            platform::RenewMemoryReserve();
            std::optional<double> at = progress.ShownFrequency();
            if (!at && frequencyCount_ > 0 && !frequencies_.empty()) {
                at = frequencies_.front();
                progress.ShowFrequency(*at);
            }
            if (failureNotice_.empty())
                failureNotice_ = NoMemoryNotice(at, settings);
        }
        // A singular system where the step's own search for coincident wires
        // stopped at its bound of work: the notice says where.
        if (failure == FailureText::Singular && !context.CoincidentSearchNote.empty())
            failureNotice_ += " " + context.CoincidentSearchNote;
        progress.ShowFailure(failure, options_.Chain.BulkRun);
        return;
    }
    if (result == StepResult::Stopped)
        return;
    retryNote_ = RetriedFrequenciesNote(context.RetriedFrequencies, settings);

    const bool setNgfReady = fromScratch && settings.NgfEnabled != 0 && !context.FactorsNotReusable;
    std::shared_ptr<RunModel> model = model_;
    progress.FinishStep(code, setNgfReady, settings.SimulationTime, ClosesWindow(options_.Chain),
                        [model] {
                            if (ModelWireList != nullptr && ModelTransLineList != nullptr)
                                model->ReturnRunValues(*ModelWireList, *ModelTransLineList);
                        });
}

// ---------------------------------------------------------------------------
// Shared helpers of the steps
// ---------------------------------------------------------------------------

namespace {

std::string SingularNotice(double hertz, const AppSettingsBlock& settings)
{
    const char* text = settings.FrequencyUnitText;
    const std::string unit(text, strnlen(text, sizeof settings.FrequencyUnitText));
    char number[64];
    std::snprintf(number, sizeof number, "%g", hertz * settings.FrequencyUnitFactor);
    return "Matrix [Z] is singular at " + std::string(number) + " " + unit +
           ": the currents of the model cannot be computed, and the run has ended without "
           "results. Coincident or overlapping wires are the usual cause; the notes name "
           "those found.";
}

std::string FillPrecisionNotice(double hertz, const AppSettingsBlock& settings)
{
    const char* text = settings.FrequencyUnitText;
    const std::string unit(text, strnlen(text, sizeof settings.FrequencyUnitText));
    char number[64];
    std::snprintf(number, sizeof number, "%g", hertz * settings.FrequencyUnitFactor);
    return "The model is too small for its wavelength at " + std::string(number) + " " + unit +
           ": its currents lost their digits in the matrix, whose charge terms are too large "
           "beside its inductive terms at this frequency, and the run has ended without "
           "results. A higher frequency, or fewer and longer segments, keep them.";
}

std::string SolvePrecisionNotice(double hertz, const AppSettingsBlock& settings)
{
    const char* text = settings.FrequencyUnitText;
    const std::string unit(text, strnlen(text, sizeof settings.FrequencyUnitText));
    char number[64];
    std::snprintf(number, sizeof number, "%g", hertz * settings.FrequencyUnitFactor);
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", 100.0 * kMaxRefilledError);
    return "The solve's precision at " + std::string(number) + " " + unit +
           " does not show the input impedances' digits: the matrix was filled twice at tight "
           "quadrature tolerances, and the two fills' currents agree within the " +
           std::string(limit) +
           " % the impedances are held to, but the solve's own rounding error, added to their "
           "difference, takes them past it, and the run has ended without results. "
           "A higher frequency, or fewer and longer segments, keep them.";
}

std::string LineSensitivityNotice(std::size_t line, double hertz, const AppSettingsBlock& settings)
{
    const char* text = settings.FrequencyUnitText;
    const std::string unit(text, strnlen(text, sizeof settings.FrequencyUnitText));
    char number[64];
    std::snprintf(number, sizeof number, "%g", hertz * settings.FrequencyUnitFactor);
    const std::string which = line != 0 ? "line " + std::to_string(line) : "a line";
    return "The input impedance fed through " + which + " at " + std::string(number) + " " + unit +
           " lies at the resonance of the line with the feed: there the line turns the small "
           "error of the model's currents into a large one of the impedance, and the run has "
           "ended without "
           "results. Another length of the line, or another frequency, keeps it.";
}

}  // namespace

std::string RetriedFrequenciesNote(const std::vector<double>& hertz,
                                   const AppSettingsBlock& settings)
{
    if (hertz.empty())
        return {};
    const char* text = settings.FrequencyUnitText;
    const std::string unit(text, strnlen(text, sizeof settings.FrequencyUnitText));
    std::string list;
    for (const double f : hertz) {
        char number[64];
        std::snprintf(number, sizeof number, "%g", f * settings.FrequencyUnitFactor);
        list += (list.empty() ? "" : ", ") + std::string(number) + " " + unit;
    }
    return "Solved again in double precision at " + list +
           ": the currents of the single-precision solve lost their digits.";
}

namespace {

std::string ExtentNotice(double extent)
{
    char number[64];
    std::snprintf(number, sizeof number, "%g", extent);
    return "Model extent is too large: the model reaches " + std::string(number) +
           " m from the origin, too far for the distances between its points to be computed, "
           "and the run has ended without results.";
}

}  // namespace

SingularSystemFailure::SingularSystemFailure(double hertz, const AppSettingsBlock& settings)
    : NoticedStepFailure(FailureText::Singular, SingularNotice(hertz, settings))
{}

RetryMemoryFailure::RetryMemoryFailure(double hertz, const AppSettingsBlock& settings)
    : NoticedStepFailure(FailureText::NoMemory,
                         NoMemoryNotice(hertz, settings,
                                        "the system refused the memory to solve the "
                                        "frequency again in double precision (the currents of "
                                        "the single-precision solve lost their digits)"))
{}

FillPrecisionFailure::FillPrecisionFailure(double hertz, const AppSettingsBlock& settings)
    : NoticedStepFailure(FailureText::TooSmall, FillPrecisionNotice(hertz, settings))
{}

SolvePrecisionFailure::SolvePrecisionFailure(double hertz, const AppSettingsBlock& settings)
    : NoticedStepFailure(FailureText::SolvePrecision, SolvePrecisionNotice(hertz, settings))
{}

LineSensitivityFailure::LineSensitivityFailure(std::size_t line, double hertz,
                                               const AppSettingsBlock& settings)
    : NoticedStepFailure(FailureText::LineSensitive, LineSensitivityNotice(line, hertz, settings))
{}

ModelExtentFailure::ModelExtentFailure(double extent)
    : NoticedStepFailure(FailureText::ExtentTooLarge, ExtentNotice(extent))
{}

BelowGroundFailure::BelowGroundFailure(std::string refusal)
    : NoticedStepFailure(FailureText::BelowGround, std::move(refusal))
{}

std::iostream& OpenResultStream(StepContext& context, ResultFile file, const char* failure)
{
    std::iostream* stream = context.Files.Stream(file);
    if (stream == nullptr)
        throw StepFailure(failure);
    return *stream;
}

std::uint16_t RunFrequencyCount(const StepContext& context)
{
    if (context.Frequencies.size() < context.FrequencyCount)
        throw StepFailure(FailureText::BadFrequencies);
    return context.FrequencyCount;
}

std::uint16_t CheckedUnknowns(std::uint32_t count)
{
    if (count > 0xFFFF)
        throw StepFailure(FailureText::TooManyUnknowns);
    return static_cast<std::uint16_t>(count);
}

void FlushRecord(std::iostream& stream)
{
    stream.flush();
    if (!stream.good())
        throw platform::BinaryWriteError("result file write failed");
}

void CloseResultFile(StepContext& context, ResultFile file)
{
    const bool wasOpen = context.Files.IsOpen(file);
    if (!context.Files.Close(file) && wasOpen)
        throw StepFailure(FailureText::WriteFailed);
}

// ---------------------------------------------------------------------------
// The main program's thread object
// ---------------------------------------------------------------------------

namespace {
std::unique_ptr<Thread_MatrixFilling> MainSolverThread;
// Abandoned threads still running, freed once they have ended.
std::vector<std::unique_ptr<Thread_MatrixFilling>> AbandonedThreads;

void FreeEndedThreads()
{
    std::erase_if(AbandonedThreads,
                  [](const std::unique_ptr<Thread_MatrixFilling>& t) { return t->Finished(); });
}
}  // namespace

Thread_MatrixFilling* StartSolverThread(SolverRunOptions options)
{
    FreeEndedThreads();
    if (MainSolverThread != nullptr && MainSolverThread->Abandoned() &&
        !MainSolverThread->Finished())
        AbandonedThreads.push_back(std::move(MainSolverThread));
    MainSolverThread.reset();
    // Recorded before it starts, so that CurrentSolverThread names it from
    // the thread's first instruction on.
    MainSolverThread = std::make_unique<Thread_MatrixFilling>(true, std::move(options));
    AppSettings.SolverThread = MainSolverThread.get();
    MainSolverThread->Start();
    return MainSolverThread.get();
}

Thread_MatrixFilling* CurrentSolverThread() { return MainSolverThread.get(); }

bool Thread_MatrixFilling::WaitUnlessFactorising()
{
    while (!finished_.load()) {
        if (inFactorisation_.load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WaitFor();
    return true;
}

std::size_t EndSolverThreads()
{
    for (std::unique_ptr<Thread_MatrixFilling>& t : AbandonedThreads)
        t->Terminate();
    if (MainSolverThread != nullptr)
        MainSolverThread->Terminate();
    std::size_t left = 0;
    for (std::unique_ptr<Thread_MatrixFilling>& t : AbandonedThreads)
        left += t->WaitUnlessFactorising() ? 0 : 1;
    if (MainSolverThread != nullptr)
        left += MainSolverThread->WaitUnlessFactorising() ? 0 : 1;
    if (left != 0) {
        // Left running, with everything they use, until the process ends:
        // nothing may free them or wait for them.
        for (std::unique_ptr<Thread_MatrixFilling>& t : AbandonedThreads)
            if (!t->Finished())
                (void)t.release();
        if (MainSolverThread != nullptr && !MainSolverThread->Finished())
            (void)MainSolverThread.release();
        AppSettings.SolverThread = nullptr;
    }
    AbandonedThreads.clear();
    FreeEndedThreads();
    return left;
}

std::size_t AbandonedSolverThreads()
{
    FreeEndedThreads();
    std::size_t running = 0;
    if (MainSolverThread != nullptr && MainSolverThread->Abandoned() &&
        !MainSolverThread->Finished())
        ++running;
    return running + AbandonedThreads.size();
}
