#include "solver/WorkerPool.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<unsigned> FieldThreads{0};
}

void SetFieldStepThreadCount(unsigned count) { FieldThreads.store(count); }

unsigned FieldStepThreadCount() { return FieldThreads.load(); }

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

void WorkerPool::RunItems(std::unique_lock<std::mutex>& lock)
{
    // Entered and left with the lock held; released around each item.
    while (next_ < count_) {
        const std::size_t i = next_++;
        const auto* body = body_;
        lock.unlock();
        try {
            (*body)(i);
        } catch (...) {
            lock.lock();
            if (!error_)
                error_ = std::current_exception();
            lock.unlock();
        }
        lock.lock();
        ++finished_;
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
        seen = generation_;
        ++busy_;
        RunItems(lock);
        --busy_;
        if (finished_ == count_ && busy_ == 0)
            done_.notify_all();
    }
}

void WorkerPool::ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body)
{
    if (count == 0)
        return;
    if (workers_.empty() || count == 1) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    body_ = &body;
    count_ = count;
    next_ = 0;
    finished_ = 0;
    error_ = nullptr;
    ++generation_;
    wake_.notify_all();
    RunItems(lock);
    done_.wait(lock, [&]() { return finished_ == count_ && busy_ == 0; });
    body_ = nullptr;
    std::exception_ptr error = error_;
    error_ = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}
