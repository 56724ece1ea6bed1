#include "solver/ProgressSink.h"

#include "setup/AppSettings.h"

#include <QMetaObject>

#include <utility>

ProgressChannel::ProgressChannel(ProgressSink* sink, QObject* mainThread,
                                 std::function<void(std::uint32_t)> updateResultsState)
    : sink_(sink),
      mainThread_(mainThread),
      queued_(mainThread != nullptr),
      updateResultsState_(std::move(updateResultsState))
{
}

void ProgressChannel::Post(std::function<void(ProgressSink&)> call)
{
    if (sink_ == nullptr)
        return;
    if (!queued_) {
        call(*sink_);
        return;
    }
    QObject* target = mainThread_.data();
    if (target == nullptr)
        return;  // the window is gone: nothing left to show
    ProgressSink* sink = sink_;
    QMetaObject::invokeMethod(
        target, [sink, call = std::move(call)]() { call(*sink); }, Qt::QueuedConnection);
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
    if (!queued_) {
        finish();
        return;
    }
    QObject* target = mainThread_.data();
    if (target == nullptr)
        return;  // the window is gone: nothing left to show
    QMetaObject::invokeMethod(target, std::move(finish), Qt::QueuedConnection);
}
