// The solver thread: runs one simulation step over all frequencies.
//
// A Run command sets AppSettings.SimulationMode, opens the result files of
// the step (SolverResultFiles) and creates the thread already running. When
// it starts, on the caller's thread, the thread object takes its own copy of
// the model (RunModel) and of the run's frequencies, and takes the step's
// open files over from SolverResultFiles. The thread then counts the
// unknowns, takes SolverLock for its whole run (so two runs never overlap)
// and runs the step the mode and the stored-factor state choose:
//
//   mode 0, NgfReady clear   currents from scratch (double up to SizeThreshold
//                            unknowns, single above)
//   mode 0, NgfReady set     currents from the stored factors of "ngf.tmp"
//                            (from scratch for a model with a line between
//                            ports, or when the factors cannot be read)
//   mode 1                   far field
//   mode 2, 3                near electric, near magnetic field
//
// A step ends in one of three ways:
// - complete: the values the run leaves in the model copied back
//   (RunModel::ReturnRunValues), the result-state update, the completion
//   display and, by the chain rules, the automatic close of the progress
//   window, all on the main thread;
// - stopped (Terminate): no further record, nothing shown;
// - failed (a singular matrix, a result file that cannot be written or read,
//   no memory, any other error): the failure display, no result flagged.
// The model on screen is never written by the thread; the step's own files
// are closed on every path, and SolverLock is released.
//
// Abandon is the abort: it requests the stop and cuts the thread off from
// the window at once, without waiting. The thread ends at its next check (a
// fill under way stops taking items, a factorisation under way runs to its
// end first); whatever it still does is discarded. StartSolverThread keeps such a thread until it
// has ended, and the next run's thread waits for it on SolverLock.
#pragma once

#include "model/CoincidentSearch.h"
#include "solver/ProgressSink.h"

#include "solver/RunFiles.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class RunModel;
struct AppSettingsBlock;

// What a run is connected to.
struct SolverRunOptions {
    // The progress window or a recorder; null: nothing is shown.
    ProgressSink* Sink = nullptr;
    // An object of the main thread: the progress calls are queued to its
    // thread and run there in the order issued (the thread object is made on
    // that thread). Null: they are made directly on the solver thread.
    QObject* MainThread = nullptr;
    // TForm_Main::UpdateResultsState, run (on the main thread) when a step
    // completes; null in headless runs.
    std::function<void(std::uint32_t)> UpdateResultsState;
    // The Checked marks of the chained Run commands while this step runs.
    RunChain Chain;
    // Whether wires of the model coincide or overlap, when the command has
    // searched already (for its note): a currents step on the radii the
    // model has takes it instead of searching again.
    std::optional<bool> CoincidentWires;
    // The bound of work of the currents step's search for coincident wires,
    // where the coating has changed the radii (that of the command's own).
    std::uint64_t CoincidentWorkBound = kCoincidentWorkBound;
};

class Thread_MatrixFilling {
public:
    // Starts the run at once unless `createSuspended`; then Start does.
    Thread_MatrixFilling(bool createSuspended, SolverRunOptions options);
    // Asks a running step to stop and waits until the thread has ended.
    ~Thread_MatrixFilling();

    Thread_MatrixFilling(const Thread_MatrixFilling&) = delete;
    Thread_MatrixFilling& operator=(const Thread_MatrixFilling&) = delete;

    // Takes the copies and the files (above) and starts a suspended thread;
    // does nothing when already started. When the system refuses the thread
    // (a thread limit), the step runs here, on the calling thread, and its
    // progress calls wait in the channel until the window's thread takes
    // them: the run completes as it would on its own thread.
    void Start();
    // The stop request: every step tests it before each frequency and each
    // phase and stops there. Once it returns, the step writes no record.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    // Terminate, and nothing the thread issued reaches the window or the
    // result state any more, not even calls already queued. Never waits
    // for the thread.
    void Abandon();
    bool Abandoned() const { return abandoned_; }
    // Waits until the run has ended (Execute returned).
    void WaitFor();
    // True once Execute has returned.
    bool Finished() const { return finished_.load(); }
    // The notice of a step that ended on a system it could not solve (the
    // box text naming the frequency), or whose part on the main thread failed
    // (MainThreadFailed); empty otherwise. Read once the thread has ended.
    const std::string& FailureNotice() const
    {
        return mainNotice_.empty() ? failureNotice_ : mainNotice_;
    }
    // The notes line of a completed currents step that solved frequencies
    // again in double precision (RetriedFrequenciesNote); empty otherwise. Read once the
    // thread has ended.
    const std::string& RetryNote() const
    {
        static const std::string none;
        return mainNotice_.empty() ? retryNote_ : none;
    }
    // The notes line of a currents step that found the stored factors
    // unreadable and solved from scratch; empty otherwise. Read once the
    // thread has ended.
    const std::string& FactorsNote() const { return factorsNote_; }
    // Whether a call the step queued to the main thread failed there (the
    // window's end of the step, the result state): the step then ends as a
    // failed one, with no result, even where the thread completed it.
    bool MainThreadFailed() const { return !mainNotice_.empty(); }

    // Whether the run is inside a factorisation now.
    bool InFactorisation() const { return inFactorisation_.load(); }
    // Waits until the run has ended, unless (or until) it is inside a
    // factorisation, which cannot be stopped half-way: then false at once.
    bool WaitUnlessFactorising();

private:
    // The run, on the worker thread; `copyFailure` is the error the copy of
    // the model raised, if any.
    void Execute(const std::string& copyFailure);
    // Execute, with the factorisations recorded, then the end mark.
    void RunOnThisThread(const std::string& copyFailure);

    SolverRunOptions options_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    // Set while the run is inside a factorisation (RecordFactorisationsIn).
    std::atomic<bool> inFactorisation_{false};
    bool abandoned_ = false;
    std::mutex writeGate_;
    std::shared_ptr<std::atomic<bool>> detached_;
    std::unique_ptr<ProgressChannel> progress_;
    // The thread's own copies and files, taken by Start. The copy is freed
    // with this object, on the thread that owns it.
    std::shared_ptr<RunModel> model_;
    std::vector<double> frequencies_;
    std::uint16_t frequencyCount_ = 0;
    // The settings the steps read, copied when the thread starts; the steps
    // keep their run values here too.
    std::unique_ptr<AppSettingsBlock> settings_;
    ResultFileSet files_;
    std::string failureNotice_;
    std::string retryNote_;
    std::string factorsNote_;
    // The notice of a failure on the main thread (written there).
    std::string mainNotice_;
    std::thread thread_;
};

// Creates the main program's solver thread, already running, in place of
// the previous one, and records it in AppSettings.SolverThread. A previous
// thread that was abandoned and still runs is kept aside (never waited for
// here) and freed once it has ended; any other previous thread is told to
// stop and waited for.
Thread_MatrixFilling* StartSolverThread(SolverRunOptions options);
// The thread StartSolverThread made last, or null.
Thread_MatrixFilling* CurrentSolverThread();
// The abandoned threads of the main program that have not ended yet.
std::size_t AbandonedSolverThreads();
// At the program's end: tells every solver thread of the main program (the
// current one and the abandoned ones) to stop and waits until each has
// ended, and returns 0. A fill or a field step stops at its next item. A
// thread inside a factorisation (which cannot be stopped half-way, and may
// take minutes) is not waited for: it is left running with everything it
// uses, never freed, and counted in the result; the program must then end
// without its static clean-up (std::_Exit), which would wait for it.
std::size_t EndSolverThreads();
