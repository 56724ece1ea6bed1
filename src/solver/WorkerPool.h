// A small pool of threads for work whose items are independent (the points
// of a field grid). The calling thread takes part, so a pool of one thread
// runs everything on the caller. The threads take the items in runs of
// consecutive indices from a shared counter, with no lock per item: a point
// of a small model's far field takes microseconds, less than a hand-over
// through a lock that every thread wants. The caller takes items too and,
// once none is left, waits only for the workers that joined in; a worker the
// scheduler has not run by then (every core busy) skips the round.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // `threads` 0: one per processor.
    explicit WorkerPool(unsigned threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that run items, the caller included.
    unsigned Size() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // Runs body(i) for every i in [0, count) and returns when all are done.
    // Items run in any order on any thread, on at most `threads` of the
    // pool's (0: all); the first exception an item throws is thrown here once
    // the threads at work have ended.
    void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                     unsigned threads = 0);

private:
    void WorkerLoop();
    void RunItems();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t)>* body_ = nullptr;
    std::size_t count_ = 0;
    std::size_t run_ = 1;  // consecutive items a thread takes at a time
    std::atomic<std::size_t> next_{0};
    std::size_t joined_ = 0;     // workers at work on this round
    std::size_t joinLimit_ = 0;  // workers that may join this round
    bool open_ = false;          // workers may still join this round
    std::size_t generation_ = 0;
    bool quit_ = false;
    std::exception_ptr error_;
};

// Threads the field steps use; 0 (the default) lets each step choose by its
// work (FieldStepThreads), any other count is used as it is.
void SetFieldStepThreadCount(unsigned count);
unsigned FieldStepThreadCount();

// Threads for a field step whose frequency computes `points` points of
// `unitsPerPoint` work units each (a far-field point costs one unit per
// unknown): one per core when every thread gets at least kFieldUnitsPerThread
// units, fewer below, one for a small grid, and no more than the cores free
// at the step's start (FreeCoreCount); the count set by
// SetFieldStepThreadCount when there is one.
inline constexpr std::size_t kFieldUnitsPerThread = 100000;
unsigned FieldStepThreads(std::size_t points, std::size_t unitsPerPoint);
