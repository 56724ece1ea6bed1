// The thread count a field step asks for follows its work; a count set is
// used as it is, for the step and for each of its blocks.
#include "solver/FieldStepThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <thread>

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

}  // namespace
