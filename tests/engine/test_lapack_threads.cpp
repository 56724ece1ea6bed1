// The LAPACK library's thread count for a factorisation: one for a small
// system, otherwise the cores free at its start, read from /proc/stat; and
// between and after the calls, one. The library loaded with one thread, and
// its workers started only as far as the system gives them.
#include "engine/LinearSolve.h"
#include "engine/WorkerPool.h"
#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern "C" {
void openblas_set_num_threads(int threads) __attribute__((weak));
int openblas_get_num_threads() __attribute__((weak));
}

namespace {

// A diagonally dominant system of order n whose solution is (1, 2, 3, ...):
// the matrix, column-major, and the right-hand side.
struct KnownSystem {
    explicit KnownSystem(int n) : n(n), z(Size() * Size()), v(Size())
    {
        const std::size_t size = Size();
        for (std::size_t c = 0; c < size; ++c)
            for (std::size_t r = 0; r < size; ++r)
                z[r + c * size] = r == c ? complexd(2.0 * n, 1.0)
                                         : complexd(1.0 / (1.0 + static_cast<double>(r + 2 * c)),
                                                    0.25 / (1.0 + static_cast<double>(r)));
        for (std::size_t r = 0; r < size; ++r)
            for (std::size_t c = 0; c < size; ++c)
                v[r] += z[r + c * size] * static_cast<double>(c + 1);
    }
    std::size_t Size() const { return static_cast<std::size_t>(n); }
    // Factors and solves; the largest distance of the solution from its
    // known value, relative to the unknown's index.
    double Error()
    {
        std::vector<std::int32_t> pivots(Size());
        if (!LuSolve(z.data(), n, pivots.data(), v.data()).Ok())
            return 1e9;
        double worst = 0.0;
        for (std::size_t r = 0; r < Size(); ++r)
            worst = std::max(worst, std::abs(v[r] - static_cast<double>(r + 1)) / (r + 1));
        return worst;
    }
    int n;
    std::vector<complexd> z, v;
};

// Runs of a fork handler of this process (a fork runs it twice, in the
// parent: before and after).
std::atomic<int> gForkHandlerRuns{0};
[[maybe_unused]] const int kForkHandlerCounted = [] {
    const auto count = [] { gForkHandlerRuns.fetch_add(1); };
    return pthread_atfork(count, count, nullptr);
}();

// Whether the child `processId` has ended and been waited for (by the
// launcher, through the event loop) within a minute.
bool HasEnded(qint64 processId)
{
    for (int k = 0; k < 3000; ++k) {
        QCoreApplication::processEvents();
        if (!QFile::exists(QStringLiteral("/proc/%1").arg(processId)))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Threads of this process whose name is `name`.
int ThreadsNamed(const std::string& name)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        count += line == name ? 1 : 0;
    }
    return count;
}

// Runs first, with the library as the program loads it (CTest runs this
// suite once more with no OPENBLAS_NUM_THREADS in the environment, as a user
// starts a program): one thread and no worker at the start; a factorisation
// given three threads starts two workers, one at a time and each seen to
// run, and leaves the library at one thread; under a thread limit that
// refuses every start, a factorisation given more runs on the workers there
// are, starts none and never waits for one; a fork before the first worker
// changes nothing. Each solution is the system's. The two tests after it go
// on from the workers it leaves.
TEST(LapackThreads, LoadedWithOneThreadRaisedOnlyAsFarAsTheSystemGives)
{
    if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr)
        GTEST_SKIP() << "the BLAS linked is not OpenBLAS";
    const char* setting = std::getenv("OPENBLAS_NUM_THREADS");
    ASSERT_NE(setting, nullptr) << "the program did not start itself again with the setting";
    EXPECT_STREQ(setting, "1");
    const LapackThreadState atStart = LapackThreads();
    EXPECT_EQ(atStart.Started, 1);
    EXPECT_FALSE(atStart.Refused);
    EXPECT_EQ(openblas_get_num_threads(), 1);
    EXPECT_EQ(ThreadsNamed("velmor-lapack"), atStart.Workers);

    ASSERT_EQ(atStart.Workers, 0) << "this test runs first";
    // A fork before the first worker: the library has none to start again,
    // and the workers below are raised as usual.
    const pid_t early = fork();
    ASSERT_GE(early, 0);
    if (early == 0)
        _exit(0);
    ASSERT_EQ(waitpid(early, nullptr, 0), early);
    EXPECT_FALSE(LapackThreads().Forked);

    struct Case {
        int threads;
        bool limited;  // every thread start refused
        int workers;   // workers of the library afterwards
    };
    const Case cases[] = {
        {3, false, 2},
        {6, true, 2},
        {3, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.threads << " threads" << (c.limited ? ", limited" : ""));
        SetLapackThreadCount(c.threads);
        double error = 0.0;
        {
            std::optional<ScopedThreadStartLimit> limit;
            if (c.limited)
                limit.emplace(0);
            KnownSystem system(kThreadedOrder + 8);
            error = system.Error();
        }
        SetLapackThreadCount(0);
        EXPECT_LT(error, 1e-12);
        EXPECT_EQ(openblas_get_num_threads(), 1);
        const LapackThreadState after = LapackThreads();
        EXPECT_EQ(after.Workers, c.workers);
        EXPECT_FALSE(after.Refused);
        EXPECT_EQ(ThreadsNamed("velmor-lapack"), c.workers);
    }
}

// Runs second, on the two workers the first test left. A program started
// through the platform's start (a viewer, the user guide's opener) is
// spawned: no fork handler runs, the library keeps its workers, and the next
// factorisation given three threads runs on them.
TEST(LapackThreads, AProgramStartedLeavesTheWorkersRunning)
{
    if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr)
        GTEST_SKIP() << "the BLAS linked is not OpenBLAS";
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    if (program.isEmpty())
        GTEST_SKIP() << "no true program";
    ASSERT_EQ(LapackThreads().Workers, 2) << "runs after the first test";
    ASSERT_FALSE(LapackThreads().Forked);
    const int handlersBefore = gForkHandlerRuns.load();

    platform::QtLaunchResponder launcher;
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const qint64 child = launcher.StartProgram(program, {}, folder.path());
    ASSERT_GT(child, 0);
    // Started and ended: no fork handler ran meanwhile.
    EXPECT_TRUE(HasEnded(child));
    EXPECT_EQ(gForkHandlerRuns.load(), handlersBefore);

    const LapackThreadState after = LapackThreads();
    EXPECT_FALSE(after.Forked);
    EXPECT_EQ(after.Workers, 2);
    EXPECT_EQ(ThreadsNamed("velmor-lapack"), 2);
    SetLapackThreadCount(3);
    KnownSystem system(kThreadedOrder + 8);
    EXPECT_LT(system.Error(), 1e-12);
    SetLapackThreadCount(0);
    EXPECT_FALSE(LapackThreads().Forked);
    EXPECT_EQ(ThreadsNamed("velmor-lapack"), 2);
    EXPECT_EQ(openblas_get_num_threads(), 1);
}

// Runs third. A fork by anyone else ends the library's workers in its
// handler: from then on a factorisation given more threads runs on one,
// since the library would start them all at once again.
TEST(LapackThreads, AForkHoldsEveryCallAtOneThread)
{
    if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr)
        GTEST_SKIP() << "the BLAS linked is not OpenBLAS";
    const int handlersBefore = gForkHandlerRuns.load();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_GT(gForkHandlerRuns.load(), handlersBefore);
    EXPECT_EQ(ThreadsNamed("velmor-lapack"), 0);
    SetLapackThreadCount(3);
    KnownSystem system(kThreadedOrder + 8);
    EXPECT_LT(system.Error(), 1e-12);
    SetLapackThreadCount(0);
    EXPECT_TRUE(LapackThreads().Forked);
    EXPECT_EQ(ThreadsNamed("velmor-lapack"), 0);
    EXPECT_EQ(openblas_get_num_threads(), 1);
}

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

// The one rule of the free cores: the machine's cores less the tasks running
// elsewhere (the caller is one of the running tasks), within the affinity
// set, never below one; read from /proc/stat text as the program reads it.
TEST(LapackThreads, FreeCoresOfTheRunningTasks)
{
    struct Case {
        const char* stat;
        int usable, online;
        int free;
    };
    const Case cases[] = {
        // Only the caller runs: every usable core.
        {"procs_running 1\n", 8, 8, 8},
        // Each task elsewhere takes a core, down to the last one free ...
        {"procs_running 2\n", 8, 8, 7},
        {"procs_running 8\n", 8, 8, 1},
        // ... and no fewer than one, at one busy loop per core or three.
        {"procs_running 9\n", 8, 8, 1},
        {"procs_running 25\n", 8, 8, 1},
        // Held to 4 of 16 cores: never more than the 4, however idle the
        // rest; 12 tasks elsewhere leave the 4, 13 leave 3.
        {"procs_running 1\n", 4, 16, 4},
        {"procs_running 13\n", 4, 16, 4},
        {"procs_running 14\n", 4, 16, 3},
        // Held to one core: one.
        {"procs_running 1\n", 1, 8, 1},
        // No reading: every usable core.
        {"cpu  1 2 3 4\nprocs_blocked 0\n", 6, 8, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeCoresOf(c.usable, c.online, ProcsRunning(c.stat)), c.free)
            << c.stat << "usable " << c.usable << ", online " << c.online;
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
        KnownSystem system(n);
        std::vector<complexd>& z = system.z;
        std::vector<complexd>& v = system.v;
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
