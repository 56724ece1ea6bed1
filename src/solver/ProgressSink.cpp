#include "solver/ProgressSink.h"

#include "settings/AppSettings.h"

#include <QMetaObject>

#include <utility>

ProgressChannel::ProgressChannel(ProgressSink* sink, QObject* mainThread,
                                 std::function<void(std::uint32_t)> updateResultsState)
    : sink_(sink), mainThread_(mainThread), queued_(mainThread != nullptr),
      updateResultsState_(std::move(updateResultsState))
{}

namespace {

// Runs `call` at once, or (`queued`) queues it to the thread of `target`.
template <class Call>
void RunOrQueue(bool queued, QObject* target, Call&& call)
{
    if (!queued) {
        call();
        return;
    }
    if (target == nullptr)
        return;  // the window is gone: nothing left to show
    QMetaObject::invokeMethod(target, std::forward<Call>(call), Qt::QueuedConnection);
}

}  // namespace

void ProgressChannel::Post(std::function<void(ProgressSink&)> call)
{
    if (sink_ == nullptr)
        return;
    ProgressSink* sink = sink_;
    RunOrQueue(queued_, mainThread_.data(), [sink, call = std::move(call)]() { call(*sink); });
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
                                 bool closeWindow)
{
    auto finish = [code, setNgfReady, simulationTime, closeWindow, sink = sink_,
                   update = updateResultsState_]() {
        if (update)
            update(code);
        if (setNgfReady)
            AppSettings.NgfReady = 1;
        if (sink != nullptr)
            sink->FinishStep(simulationTime, closeWindow);
    };
    RunOrQueue(queued_, mainThread_.data(), std::move(finish));
}
