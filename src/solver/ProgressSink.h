// How the solver thread shows its progress.
//
// The solver thread never touches a window, nor anything of Qt. Everything
// it wants shown goes through a ProgressSink, which the progress window
// implements (and a test implements to record the calls). The thread issues
// the calls through a ProgressChannel, which either calls the sink directly
// on the worker (tests, benchmarks) or hands each call to the main thread:
// the call, with its arguments as they were when issued, goes into a mailbox
// of the main-thread object, a queue guarded by a std::mutex, and an eventfd
// wakes the object's thread, where a socket notifier takes the calls out and
// runs them in the order issued. The worker never waits for them and never
// calls Qt; the mutex and the eventfd order the hand-off in standard terms,
// so the thread sanitizer sees it too. DeliverQueuedProgress runs what is
// waiting at once.
//
// The field steps advance the bar once per block of points; those steps are
// gathered on the thread and issued at most about 30 times a second (and
// always before any other call and at the end of a pass), so the mailbox
// stays short whatever the number of points, and the bar still ends
// exactly where the steps add up to.
//
// A channel can be cut off (its detach switch, from any thread): from then on nothing
// it issued reaches the sink or the main thread, not even calls queued
// before. An aborted run is cut off this way, so a thread that ends late
// shows nothing and flags no result.
//
// A queued call runs on the main thread inside the window's event loop (the
// socket notifier's handler): an exception it raises (a refused allocation,
// any other error) never goes on into Qt. The step then fails there: the
// channel is cut off, the thread is told to stop (MainSide::Stop), and the
// sink shows the failure ("Not enough memory." for a refusal, after the
// memory reserve is taken again); MainSide records it for the thread object,
// whose notice then names it.
#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The 13 nodes of the progress window's phase tree, by index.
namespace ProcessingPhase {
inline constexpr int PhaseFrequency = 0;
inline constexpr int PhaseAllocate = 1;
inline constexpr int PhaseWireElements = 2;
inline constexpr int PhaseConnectionElements = 3;
inline constexpr int PhaseGroundElements = 4;
inline constexpr int PhaseLoads = 5;
inline constexpr int PhaseExcitation = 6;
inline constexpr int PhaseSolve = 7;
inline constexpr int PhaseStoreCurrents = 8;
inline constexpr int PhaseFarField = 9;
inline constexpr int PhaseNearE = 10;
inline constexpr int PhaseNearH = 11;
inline constexpr int PhaseFinished = 12;
inline constexpr int Count = 13;
}  // namespace ProcessingPhase

// The image a phase node shows.
namespace PhaseState {
inline constexpr int Running = 0;
inline constexpr int Done = 1;
inline constexpr int NotInRun = 2;
inline constexpr int FrequencyLine = 3;
inline constexpr int Pending = 4;
}  // namespace PhaseState

// Result-state codes of a finished step (TForm_Main::UpdateResultsState).
namespace StepCode {
inline constexpr std::uint32_t Currents = 1;
inline constexpr std::uint32_t FarField = 2;
inline constexpr std::uint32_t NearE = 3;
inline constexpr std::uint32_t NearH = 4;
}  // namespace StepCode

// The Checked marks of the chained Run commands and of the bulk run, taken
// when the thread is started (the commands keep them set for their whole
// duration), and whether the command runs a further step after this one.
// The marks decide whether the run time continues from the previous step;
// the window closes itself at the end of a step only when a further step of
// the command follows or in a bulk run, so that every command the user
// started ends on its outcome, shown until "OK".
struct RunChain {
    bool RunAll = false;                // Simulate_RunALL
    bool RunCurrentsFarField = false;   // Simulate_RunCurrentsFarField
    bool RunCurrentsNearField = false;  // Simulate_RunCurrentsNearField
    bool BulkRun = false;               // a bulk run is in progress
    bool StepFollows = false;           // the command runs another step after this one
};

// What the progress window does for the solver thread. Every operation runs
// on the main thread when a window is there.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Bar position 0 with this maximum, "Progress 0%", the step's percentage 0.
    virtual void ResetProgress(std::int32_t maximum) = 0;
    // Node `phase` (ProcessingPhase) shows `state` (PhaseState).
    virtual void SetPhaseState(int phase, int state) = 0;
    // Node `phase` shows `text`; an empty text gives it back its own.
    virtual void SetPhaseText(int /*phase*/, const std::string& /*text*/) {}
    // Caption "Processing...", button "Abort".
    virtual void ShowRunning() = 0;
    // Node 0 "Frequency: %g %s" of the frequency in the display unit.
    virtual void ShowFrequency(double hertz) = 0;
    // The bar advances by `weight`, the percentage by 100 x weight / maximum.
    virtual void StepProgress(std::int32_t weight) = 0;
    // Enables or disables the Abort button.
    virtual void SetAbortEnabled(bool enabled) = 0;
    // The display of a completed step: caption "Process Complete", label
    // "Simulation time (s): %g", button "OK", node 12 done, bar full; then,
    // when `closeWindow` is set, the window closes with the OK result.
    virtual void FinishStep(float simulationTime, bool closeWindow) = 0;
    // The display of a failed step: caption "Failure in Process", the message
    // in the progress label, button "Cancel", bar at 0; then, when
    // `closeWindow` is set (a bulk run, which waits for no one), the window
    // closes with the cancel result.
    virtual void ShowFailure(const std::string& message, bool closeWindow) = 0;
};

class ProgressMailbox;

// Runs, on the calling thread (that of `mainThread`), every call queued to
// `mainThread` that has not run yet, in the order issued.
void DeliverQueuedProgress(QObject* mainThread);

// Carries the thread's progress calls to a sink, directly or queued to the
// thread of `mainThread`. With no sink every call is dropped.
class ProgressChannel {
public:
    // `mainThread` null: calls go straight to the sink on the calling thread.
    // Otherwise the channel is made on the thread of `mainThread`, and its
    // calls may then be issued from any one thread. The calls still queued
    // when `mainThread` is deleted never run. `detachSwitch`: the switch that
    // cuts the channel off (a new one when null).
    ProgressChannel(ProgressSink* sink, QObject* mainThread,
                    std::function<void(std::uint32_t)> updateResultsState,
                    std::shared_ptr<std::atomic<bool>> detachSwitch = nullptr);

    void ResetProgress(std::int32_t maximum);
    void SetPhaseState(int phase, int state);
    void SetPhaseText(int phase, std::string text);
    void ShowRunning();
    void ShowFrequency(double hertz);
    // The frequency of the last ShowFrequency, none before the first.
    std::optional<double> ShownFrequency() const { return shownFrequency_; }
    void StepProgress(std::int32_t weight);
    void SetAbortEnabled(bool enabled);
    void ShowFailure(const std::string& message, bool closeWindow);

    // StepProgress of many small weights (points of a field grid): the
    // weights are summed and issued as one StepProgress at most every
    // kGatherInterval, and before any other call. FlushProgress issues what
    // is gathered now.
    void AdvanceProgress(std::int32_t weight);
    void FlushProgress();

    // The main-thread part of the end of a completed step, in this order:
    // `returnResults` (when set); the result-state update with `code`;
    // `simulationTime` into AppSettings.SimulationTime, and NgfReady set when
    // `setNgfReady`; the completion display and the automatic close. A
    // detached channel runs none of it.
    void FinishStep(std::uint32_t code, bool setNgfReady, float simulationTime, bool closeWindow,
                    std::function<void()> returnResults = {});
    // Clears NgfReady on the main thread: the stored factors could not be
    // read and are offered no more (a detached channel leaves it).
    void DropStoredFactors();

    static constexpr std::chrono::milliseconds kGatherInterval{33};

    // The main thread's side of a queued channel: read and written only on
    // the main thread, where the calls run.
    struct MainSide {
        // The frequency the sink was last given, none before the first.
        std::optional<double> ShownFrequency;
        // Whether a call failed there, and whether for want of memory; the
        // failure's own text otherwise.
        bool Failed = false;
        bool Memory = false;
        std::string Failure;
        // Whether the failure display closes the window by itself (a bulk
        // run, which waits for no one).
        bool CloseOnFailure = false;
        // Tells the thread to stop; run once, when a call fails.
        std::function<void()> Stop;
    };
    MainSide& Main() { return *main_; }
    const MainSide& Main() const { return *main_; }

private:
    void Post(std::function<void(ProgressSink&)> call);
    void Issue(std::function<void(ProgressSink&)> call);

    ProgressSink* sink_;
    // Where the calls are queued; null: they run at once.
    std::shared_ptr<ProgressMailbox> mailbox_;
    std::function<void(std::uint32_t)> updateResultsState_;
    std::shared_ptr<std::atomic<bool>> detached_;
    std::shared_ptr<MainSide> main_ = std::make_shared<MainSide>();
    std::int32_t gathered_ = 0;
    std::optional<double> shownFrequency_;
    std::chrono::steady_clock::time_point lastIssue_{};
};
