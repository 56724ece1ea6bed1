// The field steps' pool: every item runs once whatever the pool size and
// item count, an item's exception reaches the caller after the round, and
// the thread count a step asks for follows its work.
#include "solver/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPoolRounds, EveryItemRunsExactlyOnce)
{
    const unsigned sizes[] = {1, 2, 3, 8};
    const std::size_t counts[] = {0, 1, 2, 7, 64, 1000, 4099};
    for (unsigned size : sizes) {
        WorkerPool pool(size);
        EXPECT_EQ(pool.Size(), size);
        for (std::size_t count : counts) {
            // Rounds on the same pool, on every thread or on fewer: none may
            // see the state of the one before.
            for (unsigned limit : {0u, 1u, 2u, 0u}) {
                std::vector<std::atomic<int>> runs(count);
                std::mutex mutex;
                std::set<std::thread::id> threads;
                pool.ParallelFor(
                    count,
                    [&](std::size_t i) {
                        runs[i].fetch_add(1);
                        std::lock_guard<std::mutex> lock(mutex);
                        threads.insert(std::this_thread::get_id());
                    },
                    limit);
                std::size_t once = 0;
                for (const std::atomic<int>& r : runs)
                    once += r.load() == 1 ? 1 : 0;
                EXPECT_EQ(once, count)
                    << "pool " << size << ", items " << count << ", limit " << limit;
                EXPECT_LE(threads.size(), limit == 0 ? size : std::min(size, limit));
            }
        }
    }
}

TEST(WorkerPoolRounds, FirstExceptionReachesTheCallerAfterTheRound)
{
    for (unsigned size : {1u, 4u}) {
        WorkerPool pool(size);
        std::atomic<int> ran{0};
        try {
            pool.ParallelFor(500, [&](std::size_t i) {
                ran.fetch_add(1);
                if (i == 123)
                    throw std::runtime_error("item 123");
            });
            ADD_FAILURE() << "no exception, pool " << size;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 123");
        }
        EXPECT_GE(ran.load(), 124) << "pool " << size;
        // The pool takes the next round.
        std::atomic<int> next{0};
        pool.ParallelFor(10, [&](std::size_t) { next.fetch_add(1); });
        EXPECT_EQ(next.load(), 10);
    }
}

TEST(WorkerPoolRounds, StepThreadsFollowTheWork)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    struct Case {
        std::size_t points, units;
        unsigned set;
        unsigned threads;  // 0: more than one, at most every core
    };
    const Case cases[] = {
        {1, 1000, 0, 1},   {10, 1000, 0, 1},  // 10,000 units: one thread
        {99, 1000, 0, 1},                     // just under one thread's share
        {2701, 186, 3, 3},                    // a count set is used as it is
        {1, 1, 5, 5},      {kFieldUnitsPerThread * 64, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SetFieldStepThreadCount(c.set);
        EXPECT_EQ(FieldStepThreads(c.points, c.units), c.threads)
            << c.points << " x " << c.units << ", set " << c.set;
    }
    SetFieldStepThreadCount(0);
    // Much work: at least one and at most one per core (the free cores decide).
    const unsigned many = FieldStepThreads(kFieldUnitsPerThread * 64, 1);
    EXPECT_GE(many, 1u);
    EXPECT_LE(many, cores);
}

}  // namespace
