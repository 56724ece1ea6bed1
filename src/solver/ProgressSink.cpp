#include "solver/ProgressSink.h"

#include "model/Arrays.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"
#include "solver/SolverSteps.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

// The queue of calls waiting for the main thread, shared by the channels
// that issue them and the receiver that runs them. Plain standard code: the
// solver thread calls nothing of Qt. The eventfd is written when a call
// arrives in an empty queue, and by the receiver when it leaves calls for a
// later turn, so there is always a wake-up pending while calls wait.
class ProgressMailbox {
public:
    ProgressMailbox() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (wake_ < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    ~ProgressMailbox() { ::close(wake_); }
    ProgressMailbox(const ProgressMailbox&) = delete;
    ProgressMailbox& operator=(const ProgressMailbox&) = delete;

    int WakeDescriptor() const { return wake_; }

    void Put(std::function<void()> call)
    {
        bool wasEmpty = false;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            wasEmpty = calls_.empty();
            calls_.push_back(std::move(call));
        }
        if (wasEmpty)
            Wake();
    }

    // The oldest call, taken out; empty when none waits.
    std::function<void()> Take()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (calls_.empty())
            return {};
        std::function<void()> call = std::move(calls_.front());
        calls_.pop_front();
        return call;
    }

    std::size_t Waiting() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return calls_.size();
    }

    void Wake()
    {
        const std::uint64_t one = 1;
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {}
    }

    // Takes the pending wake-ups (the descriptor is non-blocking).
    void ClearWake()
    {
        std::uint64_t count = 0;
        while (::read(wake_, &count, sizeof count) < 0 && errno == EINTR) {}
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    int wake_;
};

namespace {

const QString kReceiverName = QStringLiteral("ProgressMailboxReceiver");

// The main-thread end of a mailbox: a child of the main-thread object (so it
// lives on that object's thread and goes with it) whose socket notifier
// runs the queued calls when the eventfd signals them.
class ProgressReceiver : public QObject {
public:
    explicit ProgressReceiver(QObject* owner)
        : QObject(owner), mailbox_(std::make_shared<ProgressMailbox>()),
          notifier_(mailbox_->WakeDescriptor(), QSocketNotifier::Read)
    {
        setObjectName(kReceiverName);
        connect(&notifier_, &QSocketNotifier::activated, this, [this] {
            mailbox_->ClearWake();
            Deliver();
        });
    }

    // The receiver of `owner`, made on first use.
    static ProgressReceiver* Of(QObject* owner, bool create)
    {
        auto* found = dynamic_cast<ProgressReceiver*>(
            owner->findChild<QObject*>(kReceiverName, Qt::FindDirectChildrenOnly));
        if (found == nullptr && create)
            found = new ProgressReceiver(owner);
        return found;
    }

    const std::shared_ptr<ProgressMailbox>& Mailbox() const { return mailbox_; }

    // Runs the calls waiting now, oldest first. A call that runs an event
    // loop may deliver later ones from inside it, in order all the same.
    // Calls that arrive meanwhile get a turn of their own, so a busy thread
    // never holds the main thread here.
    void Deliver()
    {
        const std::shared_ptr<ProgressMailbox> mailbox = mailbox_;
        const QPointer<ProgressReceiver> alive(this);
        for (std::size_t n = mailbox->Waiting(); n > 0; --n) {
            std::function<void()> call = mailbox->Take();
            if (!call)
                return;
            call();
            if (alive.isNull())
                return;  // the call deleted the main-thread object
        }
        if (mailbox->Waiting() > 0)
            mailbox->Wake();
    }

private:
    std::shared_ptr<ProgressMailbox> mailbox_;
    QSocketNotifier notifier_;
};

// A queued call of the channel failed on the main thread (the exception in
// flight): the step fails there, as described in the header. Nothing leaves
// this function; a display refused in its turn is tried once more after the
// reserve is taken again.
void FailOnMainThread(std::atomic<bool>& detached, ProgressChannel::MainSide& side,
                      ProgressSink* sink) noexcept
{
    bool memory = false;
    const char* text = "Unknown error.";
    std::string own;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        memory = true;
    } catch (const AllocationError&) {
        memory = true;
    } catch (const std::exception& e) {
        try {
            own = e.what();
        } catch (...) {
            memory = true;
        }
    } catch (...) {}
    if (memory) {
        platform::RenewMemoryReserve();
        text = FailureText::NoMemory;
    } else if (!own.empty()) {
        text = own.c_str();
    }
    // Nothing more of the run reaches the window or the result state.
    detached.store(true);
    side.Failed = true;
    side.Memory = memory;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            side.Failure = text;
            if (std::function<void()> stop = std::exchange(side.Stop, {}))
                stop();
            if (sink != nullptr)
                sink->ShowFailure(text, side.CloseOnFailure);
            return;
        } catch (...) {
            platform::RenewMemoryReserve();
        }
    }
}

// Runs `call` at once, or (`mailbox` set) queues it to the main thread;
// nothing once `detached` is set, when issued or when its turn comes.
template <class Call>
void RunOrQueue(ProgressMailbox* mailbox, const std::shared_ptr<std::atomic<bool>>& detached,
                const std::shared_ptr<ProgressChannel::MainSide>& side, ProgressSink* sink,
                Call&& call)
{
    if (detached->load())
        return;
    if (mailbox == nullptr) {
        call();
        return;
    }
    mailbox->Put([detached, side, sink, call = std::forward<Call>(call)]() mutable {
        if (detached->load())
            return;
        try {
            call();
        } catch (...) {
            FailOnMainThread(*detached, *side, sink);
        }
    });
}

}  // namespace

void DeliverQueuedProgress(QObject* mainThread)
{
    if (mainThread == nullptr)
        return;
    if (ProgressReceiver* receiver = ProgressReceiver::Of(mainThread, false))
        receiver->Deliver();
}

ProgressChannel::ProgressChannel(ProgressSink* sink, QObject* mainThread,
                                 std::function<void(std::uint32_t)> updateResultsState,
                                 std::shared_ptr<std::atomic<bool>> detachSwitch)
    : sink_(sink), updateResultsState_(std::move(updateResultsState)),
      detached_(detachSwitch ? std::move(detachSwitch) : std::make_shared<std::atomic<bool>>(false))
{
    if (mainThread != nullptr) {
        assert(QThread::currentThread() == mainThread->thread());
        mailbox_ = ProgressReceiver::Of(mainThread, true)->Mailbox();
    }
}

void ProgressChannel::Issue(std::function<void(ProgressSink&)> call)
{
    if (sink_ == nullptr)
        return;
    ProgressSink* sink = sink_;
    RunOrQueue(mailbox_.get(), detached_, main_, sink,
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

void ProgressChannel::SetPhaseText(int phase, std::string text)
{
    Post([phase, text = std::move(text)](ProgressSink& s) { s.SetPhaseText(phase, text); });
}

void ProgressChannel::ShowRunning()
{
    Post([](ProgressSink& s) { s.ShowRunning(); });
}

void ProgressChannel::ShowFrequency(double hertz)
{
    shownFrequency_ = hertz;
    Post([hertz, side = main_](ProgressSink& s) {
        side->ShownFrequency = hertz;
        s.ShowFrequency(hertz);
    });
}

void ProgressChannel::StepProgress(std::int32_t weight)
{
    Post([weight](ProgressSink& s) { s.StepProgress(weight); });
}

void ProgressChannel::SetAbortEnabled(bool enabled)
{
    Post([enabled](ProgressSink& s) { s.SetAbortEnabled(enabled); });
}

void ProgressChannel::ShowFailure(const std::string& message, bool closeWindow)
{
    Post([message, closeWindow](ProgressSink& s) { s.ShowFailure(message, closeWindow); });
}

void ProgressChannel::DropStoredFactors()
{
    FlushProgress();
    RunOrQueue(mailbox_.get(), detached_, main_, sink_, [] { AppSettings.NgfReady = 0; });
}

void ProgressChannel::FinishStep(std::uint32_t code, bool setNgfReady, float simulationTime,
                                 bool closeWindow, std::function<void()> returnResults)
{
    FlushProgress();
    auto finish = [code, setNgfReady, simulationTime, closeWindow, sink = sink_,
                   update = updateResultsState_, back = std::move(returnResults)]() {
        // A failure on the way leaves the stored factors' mark and the run
        // time as they were (the step then fails).
        const auto ngfReady = AppSettings.NgfReady;
        const auto time = AppSettings.SimulationTime;
        try {
            if (back)
                back();
            if (update)
                update(code);
            AppSettings.SimulationTime = simulationTime;
            if (setNgfReady)
                AppSettings.NgfReady = 1;
            if (sink != nullptr)
                sink->FinishStep(simulationTime, closeWindow);
        } catch (...) {
            AppSettings.NgfReady = ngfReady;
            AppSettings.SimulationTime = time;
            throw;
        }
    };
    RunOrQueue(mailbox_.get(), detached_, main_, sink_, std::move(finish));
}
