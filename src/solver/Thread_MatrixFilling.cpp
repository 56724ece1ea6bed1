#include "solver/Thread_MatrixFilling.h"

#include "model/Arrays.h"
#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "solver/SolverSteps.h"

#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

Thread_MatrixFilling::Thread_MatrixFilling(bool createSuspended, SolverRunOptions options)
    : options_(std::move(options))
{
    if (!createSuspended)
        Start();
}

Thread_MatrixFilling::~Thread_MatrixFilling()
{
    if (thread_.joinable()) {
        Terminate();
        thread_.join();
    }
}

void Thread_MatrixFilling::Start()
{
    if (thread_.joinable() || finished_.load())
        return;
    thread_ = std::thread([this]() {
        Execute();
        finished_.store(true);
    });
}

void Thread_MatrixFilling::WaitFor()
{
    if (thread_.joinable())
        thread_.join();
}

namespace {

// Whether the progress window closes itself after a completed step.
bool ClosesWindow(std::uint32_t code, const RunChain& chain)
{
    switch (code) {
    case StepCode::Currents:
        return chain.RunAll || chain.RunCurrentsFarField || chain.RunCurrentsNearField;
    case StepCode::FarField:
        return chain.RunAll || AppSettings.PlotResults != 0;
    case StepCode::NearE:
        return (chain.RunAll || chain.RunCurrentsNearField) && AppSettings.CalculateHfield != 0;
    case StepCode::NearH:
        return chain.BulkRun;
    default:
        return false;
    }
}

}  // namespace

void Thread_MatrixFilling::Execute()
{
    ProgressChannel progress(options_.Sink, options_.MainThread, options_.UpdateResultsState);

    // The unknown count, taken before the lock. Counted wide: a sum past the
    // 16-bit range fails the step instead of wrapping round.
    const bool haveModel = ModelWireList != nullptr && ModelConnectList != nullptr &&
                           ModelGNDConnectList != nullptr && ModelTransLineList != nullptr;
    std::uint32_t unknowns = 0;
    if (haveModel)
        unknowns = std::uint32_t{ModelWireList->Total()} + ModelConnectList->Count() +
                   ModelGNDConnectList->Count();

    std::lock_guard<std::mutex> lock(SolverLock);

    StepContext context(progress, terminated_, options_.Chain, SolverResultFiles);
    std::uint32_t code = 0;
    bool fromScratch = false;
    StepResult result = StepResult::Stopped;
    std::string failure;
    try {
        switch (AppSettings.SimulationMode) {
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
        if (!haveModel)
            throw StepFailure(FailureText::NoModel);
        context.N = CheckedUnknowns(unknowns);
        const bool single = context.N > AppSettings.SizeThreshold;

        switch (code) {
        case StepCode::Currents:
            fromScratch = AppSettings.NgfReady == 0;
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
    } catch (const StepFailure& e) {
        failure = e.what();
    } catch (const platform::BinaryWriteError&) {
        failure = FailureText::WriteFailed;
    } catch (const AllocationError&) {
        failure = FailureText::NoMemory;
    } catch (const std::bad_alloc&) {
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

    if (!failure.empty()) {
        // The step has undone its model changes on the way out; its files
        // hold no usable result and nobody else will close them.
        context.Files.CloseAll();
        progress.SetPhaseState(ProcessingPhase::PhaseFinished, PhaseState::NotInRun);
        progress.ShowFailure(failure);
        return;
    }
    if (result == StepResult::Stopped)
        return;

    const bool setNgfReady = fromScratch && AppSettings.NgfEnabled != 0;
    progress.FinishStep(code, setNgfReady, AppSettings.SimulationTime,
                        ClosesWindow(code, options_.Chain));
}

// ---------------------------------------------------------------------------
// Shared helpers of the steps
// ---------------------------------------------------------------------------

std::fstream& OpenResultStream(StepContext& context, ResultFile file, const char* failure)
{
    std::fstream* stream = context.Files.Stream(file);
    if (stream == nullptr)
        throw StepFailure(failure);
    return *stream;
}

std::uint16_t RunFrequencyCount()
{
    if (AppSettings.Frequencies.size() < AppSettings.FrequencyCount)
        throw StepFailure(FailureText::BadFrequencies);
    return AppSettings.FrequencyCount;
}

std::uint16_t CheckedUnknowns(std::uint32_t count)
{
    if (count > 0xFFFF)
        throw StepFailure(FailureText::TooManyUnknowns);
    return static_cast<std::uint16_t>(count);
}

void FlushRecord(std::fstream& stream)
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
}

Thread_MatrixFilling* StartSolverThread(SolverRunOptions options)
{
    MainSolverThread.reset();
    MainSolverThread = std::make_unique<Thread_MatrixFilling>(false, std::move(options));
    AppSettings.SolverThread = MainSolverThread.get();
    return MainSolverThread.get();
}

Thread_MatrixFilling* CurrentSolverThread() { return MainSolverThread.get(); }
