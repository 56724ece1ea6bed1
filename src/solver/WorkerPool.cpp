/*
 * Chooses how many threads a field step gets and runs its independent items on a reusable set of
 * workers. ParallelFor publishes a round under the mutex and raises the generation; workers asleep
 * in WorkerLoop see the new number, join while the round is open, and share RunItems with the
 * caller. The round's fields exist once per pool, so calls to ParallelFor on one pool must not
 * overlap or nest.
 */
#include "solver/WorkerPool.h"

#include "engine/LinearSolve.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<unsigned> FieldThreads{0};
}

void SetFieldStepThreadCount(unsigned count) { FieldThreads.store(count); }

unsigned FieldStepThreadCount() { return FieldThreads.load(); }

unsigned FieldStepThreads(std::size_t points, std::size_t unitsPerPoint)
{
    const unsigned set = FieldThreads.load();
    if (set != 0)
        return set;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t units = points * std::max<std::size_t>(1, unitsPerPoint);
    // 500 points of 500 units make 250000 units, so two threads given at least two cores; below
    // 200000 units the result is one and the free cores are not asked for.
    const std::size_t byWork = std::clamp<std::size_t>(units / kFieldUnitsPerThread, 1, cores);
    if (byWork == 1)
        return 1;
    // Every block waits for its last thread: on a machine whose cores are
    // busy, threads beyond the free cores wait for the scheduler and make the
    // step slower than one thread.
    return static_cast<unsigned>(
        std::min<std::size_t>(byWork, static_cast<std::size_t>(FreeCoreCount())));
}

WorkerPool::WorkerPool(unsigned threads)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, 64u);
    workers_.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i)
        workers_.emplace_back([this]() { WorkerLoop(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void WorkerPool::RunItems()
{
    const std::size_t count = count_;
    const std::size_t run = run_;
    const auto& body = *body_;
    for (;;) {
        // Relaxed order is enough: the counter only hands out indices, while the round's fields
        // reach the workers through the mutex.
        const std::size_t begin = next_.fetch_add(run, std::memory_order_relaxed);
        if (begin >= count)
            return;
        const std::size_t end = std::min(count, begin + run);
        for (std::size_t i = begin; i < end; ++i) {
            try {
                body(i);
            } catch (...) {
                // A throw ends only its own item; the remaining items still run.
                std::lock_guard<std::mutex> lock(mutex_);
                if (!error_)
                    error_ = std::current_exception();
            }
        }
    }
}

void WorkerPool::WorkerLoop()
{
    std::size_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&]() { return quit_ || generation_ != seen; });
        if (quit_)
            return;
        // Marked as seen even when not joined, so a closed or full round is not tried again.
        seen = generation_;
        if (!open_ || joined_ >= joinLimit_)
            continue;
        ++joined_;
        lock.unlock();
        RunItems();
        lock.lock();
        if (--joined_ == 0)
            done_.notify_all();
    }
}

void WorkerPool::ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                             unsigned threads)
{
    if (count == 0)
        return;
    const std::size_t helpers =
        threads == 0 ? workers_.size() : std::min<std::size_t>(workers_.size(), threads - 1);
    if (helpers == 0 || count == 1) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = &body;
        count_ = count;
        // A few runs per thread even out the load.
        run_ = std::max<std::size_t>(1, count / ((helpers + 1) * 4));
        next_.store(0, std::memory_order_relaxed);
        joined_ = 0;
        joinLimit_ = helpers;
        open_ = true;
        error_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    RunItems();
    std::unique_lock<std::mutex> lock(mutex_);
    // Closing before the wait means joined_ can only fall, so no worker still uses the caller's
    // body after the return.
    open_ = false;
    done_.wait(lock, [&]() { return joined_ == 0; });
    body_ = nullptr;
    std::exception_ptr error = error_;
    error_ = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}
