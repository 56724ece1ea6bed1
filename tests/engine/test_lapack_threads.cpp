// The LAPACK library's thread count for a factorisation: one for a small
// system, otherwise the cores free at its start, read from /proc/stat; and
// between and after the calls, one.
#include "engine/LinearSolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

extern "C" {
void openblas_set_num_threads(int threads) __attribute__((weak));
int openblas_get_num_threads() __attribute__((weak));
}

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

// Whatever count the library was left at (here 3, as a caller of its own
// would set it), a factorisation, a solve and a condition estimate leave it
// at one thread: its idle workers would spin on the cores of the next fill.
// A system of the threaded order too, whose factorisation may take more
// threads while it runs; its solution is the system's.
TEST(LapackThreads, LibraryLeftAtOneThreadAfterEveryCall)
{
    if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr)
        GTEST_SKIP() << "the BLAS linked is not OpenBLAS";
    for (const int n : {50, kThreadedOrder + 8}) {
        SCOPED_TRACE(n);
        const auto size = static_cast<std::size_t>(n);
        // Diagonally dominant, x = (1, 2, 3, ...) solves it.
        std::vector<complexd> z(size * size);
        for (std::size_t c = 0; c < size; ++c)
            for (std::size_t r = 0; r < size; ++r)
                z[r + c * size] = r == c ? complexd(2.0 * n, 1.0)
                                         : complexd(1.0 / (1.0 + static_cast<double>(r + 2 * c)),
                                                    0.25 / (1.0 + static_cast<double>(r)));
        std::vector<complexd> v(size);
        for (std::size_t r = 0; r < size; ++r)
            for (std::size_t c = 0; c < size; ++c)
                v[r] += z[r + c * size] * static_cast<double>(c + 1);
        const ConditionScaling scaling = ScaleForCondition(z.data(), n);
        std::vector<std::int32_t> pivots(size);

        openblas_set_num_threads(3);
        ASSERT_TRUE(LuFactor(z.data(), n, pivots.data()).Ok());
        EXPECT_EQ(openblas_get_num_threads(), 1);
        openblas_set_num_threads(3);
        ASSERT_TRUE(LuSolveFactored(z.data(), n, pivots.data(), v.data()).Ok());
        EXPECT_EQ(openblas_get_num_threads(), 1);
        openblas_set_num_threads(3);
        EXPECT_GT(ReciprocalCondition(z.data(), n, pivots.data(), scaling, n), 0.1);
        EXPECT_EQ(openblas_get_num_threads(), 1);
        for (std::size_t r = 0; r < size; ++r)
            EXPECT_NEAR(std::abs(v[r] - static_cast<double>(r + 1)), 0.0, 1e-9 * (r + 1)) << r;
    }
}

}  // namespace
