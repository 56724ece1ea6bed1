#include "engine/WorkerPool.h"

#include "engine/EngineSettings.h"
#include "engine/FarField.h"
#include "engine/IncidentWave.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/NearField.h"
#include "platform/MemoryReserve.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// Thread starts left before the test limit refuses them; negative: no limit.
std::atomic<long> gThreadStartsLeft{-1};

// Throws as std::thread does when the system refuses a thread, once the
// test limit is used up.
void CountThreadStart()
{
    long left = gThreadStartsLeft.load();
    while (left >= 0) {
        if (left == 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "thread start refused");
        if (gThreadStartsLeft.compare_exchange_weak(left, left - 1))
            return;
    }
}

// The engine parameter blocks of this thread as a new thread has them.
void FreshEngineBlocks()
{
    KernelParams = KernelParamsBlock{};
    FarFieldParams = FarFieldParamsBlock{};
    NearFieldParams = NearFieldParamsBlock{};
    IncidentParams = IncidentParamsBlock{};
    InitEngineConstants();
}

unsigned ThreadsOfProcessors() { return static_cast<unsigned>(UsableCoreCount()); }

}  // namespace

unsigned PoolThreadsFor(std::size_t work, std::size_t workPerThread, unsigned cores)
{
    return static_cast<unsigned>(std::clamp<std::size_t>(
        work / std::max<std::size_t>(1, workPerThread), 1, std::max(1u, cores)));
}

unsigned ThreadsForWork(std::size_t work, std::size_t workPerThread, int readings)
{
    const unsigned usable = ThreadsOfProcessors();
    if (PoolThreadsFor(work, workPerThread, usable) == 1)
        return 1;
    return PoolThreadsFor(work, workPerThread, static_cast<unsigned>(FreeCoreCount(readings)));
}

std::thread StartThread(std::function<void()> body)
{
    CountThreadStart();
    return std::thread(std::move(body));
}

ScopedThreadStartLimit::ScopedThreadStartLimit(unsigned allowed)
{
    gThreadStartsLeft.store(static_cast<long>(allowed));
}

ScopedThreadStartLimit::~ScopedThreadStartLimit() { gThreadStartsLeft.store(-1); }

WorkerPool::WorkerPool(unsigned threads)
{
    if (threads == 0)
        threads = ThreadsOfProcessors();
    std::lock_guard<std::mutex> lock(mutex_);
    StartHelpers(threads - 1);
}

WorkerPool::~WorkerPool() { StopHelpers(true); }

void WorkerPool::StartHelpers(unsigned helpers)
{
    helpers = std::min(helpers, kMaxPoolThreads - 1);
    if (stopped_ || helpers_.size() >= helpers)
        return;
    helpers_.reserve(helpers);
    while (helpers_.size() < helpers) {
        const std::size_t index = helpers_.size();
        try {
            helpers_.push_back(StartThread([this, index] { HelperLoop(index); }));
        } catch (const std::exception&) {
            // Refused by the system (or no memory for its start): the
            // round runs on the threads there are, and a reserve the
            // refusal spent is taken again.
            platform::RenewMemoryReserve();
            break;
        }
    }
    helperCount_.store(static_cast<unsigned>(helpers_.size()));
}

void WorkerPool::Keep(std::exception_ptr error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_)
        error_ = std::move(error);
}

void WorkerPool::HelperLoop(std::size_t index)
{
    // A helper started for a round sees it published when it first takes
    // the lock; one started earlier waits for the next.
    std::size_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_)
            return;
        seen = generation_;
        if (!open_ || index >= active_)
            continue;
        ++joined_;
        const std::function<void()>& job = *job_;
        const AppSettingsBlock* settings = settings_;
        lock.unlock();
        try {
            FreshEngineBlocks();
            if (settings != nullptr) {
                const EngineSettingsScope scope(*settings);
                job();
            } else {
                job();
            }
        } catch (...) {
            Keep(std::current_exception());
        }
        lock.lock();
        if (--joined_ == 0)
            done_.notify_all();
    }
}

void WorkerPool::Run(unsigned threads, const std::function<void()>& job)
{
    std::size_t helpers = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!busy_ && threads != 1) {
            if (threads != 0)
                StartHelpers(threads - 1);
            helpers = threads == 0 ? helpers_.size()
                                   : std::min<std::size_t>(helpers_.size(), threads - 1);
        }
        if (helpers != 0) {
            busy_ = true;
            job_ = &job;
            settings_ = engine_detail::CurrentSettings;
            active_ = helpers;
            joined_ = 0;
            open_ = true;
            error_ = nullptr;
            ++generation_;
        }
    }
    if (helpers == 0) {
        job();
        return;
    }
    wake_.notify_all();
    try {
        job();
    } catch (...) {
        Keep(std::current_exception());
    }
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        open_ = false;
        done_.wait(lock, [&] { return joined_ == 0; });
        job_ = nullptr;
        settings_ = nullptr;
        error = std::exchange(error_, nullptr);
        busy_ = false;
    }
    idle_.notify_all();
    if (error)
        std::rethrow_exception(error);
}

void WorkerPool::ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                             unsigned threads)
{
    if (count == 0)
        return;
    const unsigned size = threads == 0 ? Size() : threads;
    if (count == 1 || size == 1) {
        std::exception_ptr error;
        for (std::size_t i = 0; i < count; ++i) {
            try {
                body(i);
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
        if (error)
            std::rethrow_exception(error);
        return;
    }
    // Runs shrink as the items run out: each takes a quarter of a thread's
    // share of what is left, down to one item. The first runs are long (few
    // takes of the counter), the last short, so that the round's end waits
    // for little work on a thread the scheduler has put aside, while the
    // others (the caller first) take what is left.
    const std::size_t parts = std::size_t{size} * 4;
    std::atomic<std::size_t> next{0};
    Run(threads, [&] {
        std::exception_ptr error;
        std::size_t begin = next.load(std::memory_order_relaxed);
        for (;;) {
            if (begin >= count)
                break;
            const std::size_t run = std::max<std::size_t>(1, (count - begin) / parts);
            if (!next.compare_exchange_weak(begin, begin + run, std::memory_order_relaxed))
                continue;
            const std::size_t end = std::min(count, begin + run);
            for (std::size_t i = begin; i < end; ++i) {
                try {
                    body(i);
                } catch (...) {
                    if (!error)
                        error = std::current_exception();
                }
            }
            begin = next.load(std::memory_order_relaxed);
        }
        if (error)
            std::rethrow_exception(error);
    });
}

void WorkerPool::StopHelpers(bool forGood)
{
    std::vector<std::thread> helpers;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return !busy_; });
        if (forGood)
            stopped_ = true;
        if (helpers_.empty())
            return;
        busy_ = true;
        quit_ = true;
        helpers.swap(helpers_);
        helperCount_.store(0);
    }
    wake_.notify_all();
    for (std::thread& t : helpers)
        t.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = false;
        busy_ = false;
    }
    idle_.notify_all();
}

WorkerPool& SharedWorkerPool()
{
    // The pool is never freed, only stopped at exit: a round a thread still
    // runs then (a run abandoned by the user, ending at its next check) runs
    // on its caller alone from there on, instead of on a destroyed object.
    static WorkerPool* const pool = new WorkerPool(1);
    struct StopAtExit {
        ~StopAtExit() { pool->StopHelpers(true); }
    };
    static const StopAtExit stopAtExit;
    return *pool;
}
