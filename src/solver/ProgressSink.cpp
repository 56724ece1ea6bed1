#include "solver/ProgressSink.h"

#include "settings/AppSettings.h"

#include <QMetaObject>

#include <mutex>
#include <utility>

ProgressChannel::ProgressChannel(ProgressSink* sink, QObject* mainThread,
                                 std::function<void(std::uint32_t)> updateResultsState,
                                 std::shared_ptr<std::atomic<bool>> detachSwitch)
    : sink_(sink), mainThread_(mainThread), queued_(mainThread != nullptr),
      updateResultsState_(std::move(updateResultsState)),
      detached_(detachSwitch ? std::move(detachSwitch) : std::make_shared<std::atomic<bool>>(false))
{}

namespace {

// Held while a call is queued, and taken by the queued call before it runs:
// Qt's event queue already runs a call after it was posted, but through locks
// of its own that the thread sanitizer cannot see; the gate states the same
// order in standard terms, so the call's captured values (made on the
// solver thread, read and freed on the main thread) are ordered for it too.
std::mutex& HandOffGate()
{
    static std::mutex gate;
    return gate;
}

// Runs `call` at once, or (`queued`) queues it to the thread of `target`;
// nothing once `detached` is set, when issued or when its turn comes.
template <class Call>
void RunOrQueue(bool queued, QObject* target, const std::shared_ptr<std::atomic<bool>>& detached,
                Call&& call)
{
    if (detached->load())
        return;
    if (!queued) {
        call();
        return;
    }
    if (target == nullptr)
        return;  // the window is gone: nothing left to show
    std::lock_guard<std::mutex> posting(HandOffGate());
    QMetaObject::invokeMethod(
        target,
        [detached, call = std::forward<Call>(call)]() mutable {
            {
                std::lock_guard<std::mutex> posted(HandOffGate());
            }
            if (!detached->load())
                call();
        },
        Qt::QueuedConnection);
}

}  // namespace

void ProgressChannel::Issue(std::function<void(ProgressSink&)> call)
{
    if (sink_ == nullptr)
        return;
    ProgressSink* sink = sink_;
    RunOrQueue(queued_, mainThread_.data(), detached_,
               [sink, call = std::move(call)]() { call(*sink); });
}

void ProgressChannel::Post(std::function<void(ProgressSink&)> call)
{
    FlushProgress();
    Issue(std::move(call));
}

void ProgressChannel::AdvanceProgress(std::int32_t weight)
{
    gathered_ += weight;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastIssue_ < kGatherInterval)
        return;
    lastIssue_ = now;
    FlushProgress();
}

void ProgressChannel::FlushProgress()
{
    if (gathered_ == 0)
        return;
    const std::int32_t weight = gathered_;
    gathered_ = 0;
    Issue([weight](ProgressSink& s) { s.StepProgress(weight); });
}

void ProgressChannel::ResetProgress(std::int32_t maximum)
{
    Post([maximum](ProgressSink& s) { s.ResetProgress(maximum); });
}

void ProgressChannel::SetPhaseState(int phase, int state)
{
    Post([phase, state](ProgressSink& s) { s.SetPhaseState(phase, state); });
}

void ProgressChannel::ShowRunning()
{
    Post([](ProgressSink& s) { s.ShowRunning(); });
}

void ProgressChannel::ShowFrequency(double hertz)
{
    Post([hertz](ProgressSink& s) { s.ShowFrequency(hertz); });
}

void ProgressChannel::StepProgress(std::int32_t weight)
{
    Post([weight](ProgressSink& s) { s.StepProgress(weight); });
}

void ProgressChannel::SetAbortEnabled(bool enabled)
{
    Post([enabled](ProgressSink& s) { s.SetAbortEnabled(enabled); });
}

void ProgressChannel::ShowFailure(const std::string& message)
{
    Post([message](ProgressSink& s) { s.ShowFailure(message); });
}

void ProgressChannel::FinishStep(std::uint32_t code, bool setNgfReady, float simulationTime,
                                 bool closeWindow, std::function<void()> returnResults)
{
    FlushProgress();
    auto finish = [code, setNgfReady, simulationTime, closeWindow, sink = sink_,
                   update = updateResultsState_, back = std::move(returnResults)]() {
        if (back)
            back();
        if (update)
            update(code);
        AppSettings.SimulationTime = simulationTime;
        if (setNgfReady)
            AppSettings.NgfReady = 1;
        if (sink != nullptr)
            sink->FinishStep(simulationTime, closeWindow);
    };
    RunOrQueue(queued_, mainThread_.data(), detached_, std::move(finish));
}
