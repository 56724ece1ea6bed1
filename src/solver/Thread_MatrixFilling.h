// The solver thread: runs one simulation step over all frequencies.
//
// A Run command sets AppSettings.SimulationMode, opens the result files of
// the step (SolverResultFiles) and creates the thread already running. The
// thread counts the unknowns, takes SolverLock for its whole run and runs the
// step the mode and the stored-factor state choose:
//
//   mode 0, NgfReady clear   currents from scratch (double up to SizeThreshold
//                            unknowns, single above)
//   mode 0, NgfReady set     currents from the stored factors of "ngf.tmp"
//   mode 1                   far field
//   mode 2, 3                near electric, near magnetic field
//
// A step ends in one of three ways:
// - complete: the result-state update, the completion display and, by the
//   chain rules, the automatic close of the progress window;
// - stopped (Terminate): no further record, the step's temporary model
//   changes undone, the result files left open for Abort to close, nothing
//   shown;
// - failed (a singular matrix, a result file that cannot be written or read,
//   no memory, any other error): the temporary model changes undone, the
//   result files closed, the failure display, no result flagged.
// SolverLock is released on every path.
#pragma once

#include "solver/ProgressSink.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

// What a run is connected to.
struct SolverRunOptions {
    // The progress window or a recorder; null: nothing is shown.
    ProgressSink* Sink = nullptr;
    // An object of the main thread: the progress calls are queued to its
    // thread and run there in the order issued. Null: they are made directly
    // on the solver thread.
    QObject* MainThread = nullptr;
    // TForm_Main::UpdateResultsState, run (on the main thread) when a step
    // completes; null in headless runs.
    std::function<void(std::uint32_t)> UpdateResultsState;
    // The Checked marks of the chained Run commands while this step runs.
    RunChain Chain;
};

class Thread_MatrixFilling {
public:
    // Starts the run at once unless `createSuspended`; then Start does.
    Thread_MatrixFilling(bool createSuspended, SolverRunOptions options);
    // Asks a running step to stop and waits until the thread has ended.
    ~Thread_MatrixFilling();

    Thread_MatrixFilling(const Thread_MatrixFilling&) = delete;
    Thread_MatrixFilling& operator=(const Thread_MatrixFilling&) = delete;

    // Starts a suspended thread; does nothing when already started.
    void Start();
    // The stop request: every step tests it before each frequency and each
    // phase and stops there.
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    // Waits until the run has ended (Execute returned).
    void WaitFor();
    // True once Execute has returned.
    bool Finished() const { return finished_.load(); }

private:
    // The run, on the worker thread.
    void Execute();

    SolverRunOptions options_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// Creates the main program's solver thread, already running, in place of
// the previous one (which has ended or is told to stop and waited for), and
// records it in AppSettings.SolverThread.
Thread_MatrixFilling* StartSolverThread(SolverRunOptions options);
// The thread StartSolverThread made last, or null.
Thread_MatrixFilling* CurrentSolverThread();
