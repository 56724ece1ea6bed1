// The program's worker threads: one pool class for every phase that shares
// its work out (the matrix fill, the field steps), and one instance of it
// that those phases share (SharedWorkerPool).
//
// Start: a round that asks for more threads than the pool has starts the
// missing helpers, as many as the system gives (at most kMaxPoolThreads in
// all). A start the system refuses (a thread limit: ulimit -u, a cgroup's
// pids.max, systemd's TasksMax) is no error: the round runs on the helpers
// that could be started and on its caller, and the next round tries again.
// Nothing ever fails or waits because a thread could not be started.
//
// Rounds: the caller takes part, so a round runs on at least the calling
// thread. The helpers are parked on a condition variable between rounds;
// once the caller has run its part it waits only for the helpers that
// joined in, so a helper the scheduler has not run by then (every core busy)
// skips the round. A round started while another caller's round holds the
// helpers (or on a stopped pool) runs on its caller alone. Each helper
// starts every round with fresh engine parameter blocks and the settings
// block current on the calling thread, as a new thread would.
//
// Stop: StopHelpers, and the destructor, wait for the round under way (its
// caller decides when its work ends; the fill stops taking items once its
// run is told to stop), then stop and join every helper. The shared pool is
// stopped the same way when the program ends, and stays usable afterwards:
// a round then runs on its caller alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct AppSettingsBlock;

inline constexpr unsigned kMaxPoolThreads = 64;

class WorkerPool {
public:
    // Starts `threads` - 1 helpers (0: one thread per processor the process
    // may use), as far as the system gives them.
    explicit WorkerPool(unsigned threads = 1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that run a round now: the helpers started, and the caller.
    unsigned Size() const { return helperCount_.load() + 1; }

    // Runs `job` once on the calling thread and once on each of up to
    // `threads` - 1 helpers (0: every helper the pool has) that join the
    // round, and returns when every one has returned. The first exception
    // a job throws is thrown here once all of them have ended.
    void Run(unsigned threads, const std::function<void()>& job);

    // Runs body(i) for every i in [0, count) and returns when all are done.
    // Items run in any order on any thread, on at most `threads` threads
    // (0: every thread the pool has), taken in runs of consecutive indices
    // from a shared counter (no lock per item). The first exception an item
    // throws is thrown here once the threads at work have ended; the other
    // items still run.
    void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                     unsigned threads = 0);

    // Waits for the round under way, then stops and joins every helper. The
    // next round starts them again, unless `forGood`: then every later round
    // runs on its caller alone.
    void StopHelpers(bool forGood = false);

private:
    // Starts helpers until there are `helpers`, as far as the system gives
    // them; mutex_ held.
    void StartHelpers(unsigned helpers);
    void HelperLoop(std::size_t index);
    void Keep(std::exception_ptr error);

    std::mutex mutex_;
    std::condition_variable wake_;  // a round was published, or quit_
    std::condition_variable done_;  // the last helper of a round ended
    std::condition_variable idle_;  // busy_ cleared
    std::vector<std::thread> helpers_;
    std::atomic<unsigned> helperCount_{0};
    bool busy_ = false;     // a round (or a stop) holds the helpers
    bool stopped_ = false;  // stopped for good: no helper starts again
    bool quit_ = false;     // the helpers are told to end
    // The round under way.
    const std::function<void()>* job_ = nullptr;
    const AppSettingsBlock* settings_ = nullptr;
    std::size_t active_ = 0;  // helpers that may join it
    std::size_t joined_ = 0;  // helpers at work on it
    bool open_ = false;       // helpers may still join it
    std::size_t generation_ = 0;
    std::exception_ptr error_;
};

// The pool the fill and the field steps share, started on demand and kept
// between rounds: starting threads per fill (their stacks, thread-local
// blocks and buffers, and the unmapping when they end) cost more than the
// whole work of a small matrix. Stopped for good when the program ends.
WorkerPool& SharedWorkerPool();

// Threads worth sharing `work` units out on: one per `workPerThread` units,
// so that each pays for waking it and waiting for it (less work: no pool,
// one thread), at most `cores` (the cores free: a thread beyond them waits
// for the scheduler, and its round for it), at least 1.
unsigned PoolThreadsFor(std::size_t work, std::size_t workPerThread, unsigned cores);

// PoolThreadsFor on the cores free now (FreeCoreCount(readings)), read only
// when the work pays for more than one thread.
unsigned ThreadsForWork(std::size_t work, std::size_t workPerThread, int readings = 1);

// Starts a thread that runs `body`, as the program starts each of its own
// threads (the pools' helpers, the solver thread, the LAPACK library's
// probes): throws std::system_error when the system refuses it, and when a
// test limit (ScopedThreadStartLimit) has no start left.
std::thread StartThread(std::function<void()> body);

// For tests: while it lives, the next `allowed` thread starts of every pool
// (every StartThread) succeed and every later one is refused as under a
// thread limit.
class ScopedThreadStartLimit {
public:
    explicit ScopedThreadStartLimit(unsigned allowed);
    ~ScopedThreadStartLimit();
    ScopedThreadStartLimit(const ScopedThreadStartLimit&) = delete;
    ScopedThreadStartLimit& operator=(const ScopedThreadStartLimit&) = delete;
};
