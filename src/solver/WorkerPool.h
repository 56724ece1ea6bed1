// A small pool of threads for work whose items are independent (the points
// of a field grid). The calling thread takes part, so a pool of one thread
// runs everything on the caller.
#pragma once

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
    // Items run in any order on any thread; the first exception an item
    // throws is thrown here once every item has ended.
    void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

private:
    void WorkerLoop();
    void RunItems(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t)>* body_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    std::size_t finished_ = 0;
    std::size_t generation_ = 0;
    unsigned busy_ = 0;
    bool quit_ = false;
    std::exception_ptr error_;
};

// Threads the field steps use; 0 (the default) means one per processor.
void SetFieldStepThreadCount(unsigned count);
unsigned FieldStepThreadCount();
