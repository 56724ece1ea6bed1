// The LAPACK library's thread count for a factorisation: one for a small
// system, otherwise the cores free at its start, read from /proc/stat.
#include "engine/LinearSolve.h"

#include <gtest/gtest.h>

namespace {

TEST(LapackThreads, FreeCoresOfTheMachineForALargeSystem)
{
    struct Case {
        int n, library, usable, online, running;
        int threads;
    };
    const Case cases[] = {
        // Below the threaded order: one thread, however idle the machine.
        {kThreadedOrder - 1, 8, 8, 8, 1, 1},
        {50, 8, 8, 8, 1, 1},
        // An idle machine: every core the library and the process may use.
        {kThreadedOrder, 8, 8, 8, 1, 8},
        {3000, 8, 8, 8, 1, 8},
        {3000, 4, 8, 8, 1, 4},
        {3000, 8, 2, 8, 1, 2},
        // Busy machines: the cores the other running tasks leave.
        {3000, 8, 8, 8, 4, 5},
        {3000, 8, 8, 8, 8, 1},
        {3000, 8, 8, 8, 9, 1},
        {3000, 8, 8, 8, 31, 1},
        // A process held to 4 of 16 cores, 10 tasks running elsewhere: 4.
        {3000, 16, 4, 16, 11, 4},
        {3000, 16, 4, 16, 14, 3},
        // The library started with one thread, or a single usable core.
        {3000, 1, 8, 8, 1, 1},
        {3000, 8, 1, 8, 1, 1},
        // No reading of the running tasks: every usable core.
        {3000, 8, 6, 8, -1, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LapackThreadsFor(c.n, c.library, c.usable, c.online, c.running), c.threads)
            << "n " << c.n << ", library " << c.library << ", usable " << c.usable << ", online "
            << c.online << ", running " << c.running;
}

TEST(LapackThreads, RunningTasksOfTheStatText)
{
    struct Case {
        const char* text;
        int running;
    };
    const Case cases[] = {
        {"cpu  1 2 3 4\nctxt 5\nprocs_running 12\nprocs_blocked 0\n", 12},
        {"procs_running 1", 1},
        {"cpu  1 2 3 4\nprocs_blocked 0\n", -1},
        {"procs_running x\n", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcsRunning(c.text), c.running) << c.text;
}

}  // namespace
