// The thread count a field step asks for follows its work and the processors
// the process may use; a count set is used as it is, for the step and for
// each of its blocks.
#include "solver/FieldStepThreads.h"

#include "engine/BlockFill.h"
#include "engine/LinearSolve.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace {

TEST(FieldStepThreadCounts, StepThreadsFollowTheWork)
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
    SetFieldStepThreadCount(7);
    EXPECT_EQ(FieldBlockThreads(7), 7u) << "a count set is not cut to the free cores";
    SetFieldStepThreadCount(0);
    EXPECT_EQ(FieldBlockThreads(1), 1u);
    EXPECT_GE(FieldBlockThreads(6), 1u);
    EXPECT_LE(FieldBlockThreads(6), 6u);
    // Much work: at least one and at most one per core (the free cores decide).
    const unsigned many = FieldStepThreads(kFieldUnitsPerThread * 64, 1);
    EXPECT_GE(many, 1u);
    EXPECT_LE(many, cores);
}

// The automatic counts stay within the processors the process may run on
// (its CPU affinity set, as taskset or a container's cpuset leaves it), not
// the machine's: held to one processor, the fill and a field step of much
// work take one thread; held to two, at most two.
TEST(FieldStepThreadCounts, CountsStayWithinTheAffinitySet)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all))
            cpus.push_back(c);
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(UsableCoreCount(), static_cast<int>(cpus.size()));
    SetFillThreadCount(0);
    SetFieldStepThreadCount(0);
    EXPECT_EQ(FillThreadCount(), cpus.size());
    for (std::size_t held : {std::size_t{1}, std::size_t{2}}) {
        if (held > cpus.size())
            continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t k = 0; k < held; ++k)
            CPU_SET(cpus[k], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(UsableCoreCount(), static_cast<int>(held));
        EXPECT_EQ(FillThreadCount(), held);
        EXPECT_LE(FieldStepThreads(kFieldUnitsPerThread * 64, 1), held);
        EXPECT_LE(FieldBlockThreads(8), held);
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
    // A count set is used as it is, whatever the set.
    SetFillThreadCount(3);
    EXPECT_EQ(FillThreadCount(), 3u);
    SetFillThreadCount(0);
}

}  // namespace
