// Acting from inside a modal loop: an EventTicker runs a callback every few
// milliseconds from whatever event loop is running (a modal dialog's exec,
// processEvents), so a test can look at a window while a command waits for
// it and press its buttons. A test that hangs fails instead: after the time
// limit every visible dialog is ended with kTickerTimedOut. The limit is a
// hang guard, not a time budget: it is as long as the per-test limit of the
// suite's own run (ctest --timeout 600), so a slow or busy machine never
// trips it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

inline constexpr int kTickerTimedOut = -77;
inline constexpr int kTickerLimitMs = 600000;

class EventTicker {
public:
    explicit EventTicker(std::function<void()> tick, int limitMs = kTickerLimitMs)
        : tick_(std::move(tick)), limitMs_(limitMs)
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(2);
    }
    ~EventTicker() { timer_.stop(); }
    EventTicker(const EventTicker&) = delete;
    EventTicker& operator=(const EventTicker&) = delete;

    bool TimedOut() const { return timedOut_; }

private:
    void Tick()
    {
        if (busy_)
            return;  // a tick that opened a loop of its own is still running
        if (clock_.elapsed() > limitMs_) {
            if (!timedOut_)
                ADD_FAILURE() << "a modal window was still waiting after " << limitMs_ << " ms";
            timedOut_ = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible())
                    d->done(kTickerTimedOut);
            return;
        }
        busy_ = true;
        tick_();
        busy_ = false;
    }

    std::function<void()> tick_;
    int limitMs_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool busy_ = false;
    bool timedOut_ = false;
};

}  // namespace testsupport
