// The worker pool: every item runs once whatever the pool size, the item
// count and the thread starts the system refuses; an item's exception reaches
// the caller after the round; a stop waits for the round under way and a
// pool stopped for good runs its rounds on the caller.
#include "engine/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs `count` items on `pool` (at most `limit` threads) and checks that
// each ran exactly once; returns the threads that ran them.
std::set<std::thread::id> RunEveryItemOnce(WorkerPool& pool, std::size_t count, unsigned limit)
{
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
    EXPECT_EQ(once, count) << "items " << count << ", limit " << limit;
    return threads;
}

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
                SCOPED_TRACE(testing::Message() << "pool " << size << ", limit " << limit);
                const std::set<std::thread::id> threads = RunEveryItemOnce(pool, count, limit);
                EXPECT_LE(threads.size(), limit == 0 ? pool.Size() : limit);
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
        EXPECT_EQ(ran.load(), 500) << "the other items still ran, pool " << size;
        // The pool takes the next round.
        std::atomic<int> next{0};
        pool.ParallelFor(10, [&](std::size_t) { next.fetch_add(1); });
        EXPECT_EQ(next.load(), 10);
    }
}

// A thread held up in one of the last items (as one the scheduler has put
// aside) holds only that item: the items after it are taken by the other
// threads, so the round ends as soon as it comes back. Items near the end are
// handed out one at a time; a run that took several of them with it would
// leave those waiting behind the held item (the guard below then gives up
// after ten minutes and the items are missing). Also the first item held
// until the others are done: it holds no more than the first run, a quarter
// of a thread's share.
TEST(WorkerPoolRounds, AHeldThreadHoldsOnlyItsOwnItems)
{
    constexpr std::size_t kCount = 1000;
    for (unsigned threads : {2u, 4u}) {
        for (std::size_t held : {kCount - 8, kCount - 2, std::size_t{0}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, item " << held << " held");
            WorkerPool pool(threads);
            std::vector<std::atomic<int>> runs(kCount);
            std::atomic<std::size_t> othersDone{0};
            // The held item waits for those after it (the first: for those
            // after the first run).
            const std::size_t after = held == 0 ? kCount / (threads * 4) : held + 1;
            const std::size_t others = kCount - after;
            bool gaveUp = false;
            pool.ParallelFor(
                kCount,
                [&](std::size_t i) {
                    if (i == held) {
                        const auto until =
                            std::chrono::steady_clock::now() + std::chrono::minutes(10);
                        while (othersDone.load() < others) {
                            if (std::chrono::steady_clock::now() > until) {
                                gaveUp = true;
                                break;
                            }
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }
                    } else if (i >= after) {
                        othersDone.fetch_add(1);
                    }
                    runs[i].fetch_add(1);
                },
                threads);
            EXPECT_FALSE(gaveUp) << "items after the held one waited for it";
            for (std::size_t i = 0; i < kCount; ++i)
                EXPECT_EQ(runs[i].load(), 1) << "item " << i;
        }
    }
}

// A pool of eight whose starts the system refuses after 0, 1, ..., 7 of
// them: the pool has the threads that could be started, its rounds run every
// item on those and the caller, it is destroyed without waiting for ever,
// and once the limit is gone a round starts the missing threads.
TEST(WorkerPoolStarts, RefusedStartsLeaveThePoolTheThreadsThatStarted)
{
    constexpr unsigned kThreads = 8;
    for (unsigned allowed = 0; allowed < kThreads; ++allowed) {
        SCOPED_TRACE(testing::Message() << allowed << " starts allowed");
        WorkerPool pool(kThreads);
        {
            const ScopedThreadStartLimit limit(allowed);
            WorkerPool refused(kThreads);
            EXPECT_EQ(refused.Size(), allowed + 1);
            const std::set<std::thread::id> threads = RunEveryItemOnce(refused, 4099, 0);
            EXPECT_LE(threads.size(), allowed + 1);
            if (allowed == 0) {
                EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
            }

            // Growing under the limit starts nothing more.
            WorkerPool grown(1);
            RunEveryItemOnce(grown, 1000, kThreads);
            EXPECT_EQ(grown.Size(), 1u) << "the allowed starts were used by `refused`";
        }
        // The full pool is unaffected, and a round of the refused kind
        // starts its threads now.
        EXPECT_EQ(pool.Size(), kThreads);
        WorkerPool later(1);
        RunEveryItemOnce(later, 1000, kThreads);
        EXPECT_EQ(later.Size(), kThreads);
    }
}

// Run: the job runs on the caller and on at most threads - 1 helpers, and a
// job's exception comes back after every thread has ended.
TEST(WorkerPoolRounds, RunTakesTheCallerAndAtMostTheHelpersAsked)
{
    WorkerPool pool(4);
    for (unsigned threads : {1u, 2u, 4u, 0u}) {
        std::atomic<int> runs{0};
        std::atomic<bool> callerRan{false};
        const std::thread::id caller = std::this_thread::get_id();
        pool.Run(threads, [&] {
            runs.fetch_add(1);
            if (std::this_thread::get_id() == caller)
                callerRan = true;
        });
        EXPECT_TRUE(callerRan.load()) << threads;
        EXPECT_GE(runs.load(), 1);
        EXPECT_LE(runs.load(), static_cast<int>(threads == 0 ? pool.Size() : threads));
    }
    std::atomic<int> ended{0};
    EXPECT_THROW(pool.Run(4,
                          [&] {
                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                              ended.fetch_add(1);
                              throw std::logic_error("job");
                          }),
                 std::logic_error);
    const int afterThrow = ended.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ended.load(), afterThrow) << "no job still ran after the call returned";
}

// A round started while another caller's round holds the helpers runs on
// its own caller at once; it neither waits nor disturbs the other round.
TEST(WorkerPoolRounds, ARoundWhileAnotherHoldsTheHelpersRunsOnItsCaller)
{
    WorkerPool pool(4);
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    std::atomic<int> firstItems{0};
    std::thread first([&] {
        pool.ParallelFor(64, [&](std::size_t) {
            holding = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            firstItems.fetch_add(1);
        });
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const std::set<std::thread::id> threads = RunEveryItemOnce(pool, 100, 0);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    release = true;
    first.join();
    EXPECT_EQ(firstItems.load(), 64);
}

// StopHelpers waits for the round under way (which ends complete), then
// joins the helpers; the next round starts them again. Stopped for good, the
// pool runs every later round on its caller.
TEST(WorkerPoolStop, StopWaitsForTheRoundUnderWayThenJoins)
{
    for (bool forGood : {false, true}) {
        SCOPED_TRACE(forGood ? "for good" : "until the next round");
        WorkerPool pool(4);
        std::atomic<bool> started{false};
        std::atomic<int> items{0};
        std::thread round([&] {
            pool.ParallelFor(
                200,
                [&](std::size_t) {
                    started = true;
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    items.fetch_add(1);
                },
                4);
        });
        while (!started)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        pool.StopHelpers(forGood);
        EXPECT_EQ(items.load(), 200) << "the round ended before the stop returned";
        EXPECT_EQ(pool.Size(), 1u);
        round.join();

        const std::set<std::thread::id> threads = RunEveryItemOnce(pool, 1000, 4);
        if (forGood) {
            EXPECT_EQ(pool.Size(), 1u);
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        } else {
            EXPECT_EQ(pool.Size(), 4u);
        }
    }
}

// The pool pays from one thread per workPerThread units of work: just
// below the bound one thread (no pool), at it two; never more than the cores
// given (the free ones), never fewer than one.
TEST(WorkerPoolThreads, ThreadsFollowTheWorkUpToTheCores)
{
    struct Case {
        std::size_t work, perThread;
        unsigned cores;
        unsigned threads;
    };
    const Case cases[] = {
        {0, 512, 8, 1},
        {511, 512, 8, 1},    // under one thread's share: no pool
        {512, 512, 8, 1},    // one thread's share
        {1023, 512, 8, 1},   // just under two shares
        {1024, 512, 8, 2},   // two shares: two threads
        {2209, 512, 8, 4},   // 47 unknowns' elements
        {21316, 512, 8, 8},  // 146 unknowns': every core
        {21316, 512, 1, 1},  // ... but only the free one under load
        {21316, 512, 3, 3},  // ... or the three free
        {21316, 512, 0, 1},  // no core reported: still one
        {5, 0, 8, 5},        // no share given: one unit each
        {std::size_t{1} << 40, 1, 64, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoolThreadsFor(c.work, c.perThread, c.cores), c.threads)
            << c.work << " units, " << c.perThread << " per thread, " << c.cores << " cores";
}

}  // namespace
