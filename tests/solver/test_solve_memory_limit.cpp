// A solve under an address-space limit that leaves no room for the LAPACK
// library's work buffer: the library would ask the system for it again
// without end, on one core, and the run would never end. The run ends at
// once with "Not enough memory." and the reason instead, and once the room
// is there the same run completes.
#include "solver_fixture.h"

#include "engine/LinearSolve.h"
#include "support/ChildCase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
void openblas_set_num_threads(int threads) __attribute__((weak));
}

namespace {

using namespace solvertest;

// Set in the environment of the process the test starts: the file the
// child's case writes once it has run to its end, so that a child that ran
// no case (a filter that names none, a skip) does not pass for one that did.
constexpr char kChildMark[] = "VELMOR_SOLVE_UNDER_LIMIT_CHILD";

class SolveUnderAddressLimitTest : public SolverTest {};

// Runs in a process of its own, which the test below starts: there the
// library has mapped no work buffer yet. The limit leaves 100 MB beside what
// the process uses, less than the buffer.
TEST_F(SolveUnderAddressLimitTest, Child)
{
    if (std::getenv(kChildMark) == nullptr)
        GTEST_SKIP() << "runs in the process SolveUnderAddressLimit starts";
    Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 33, 1e-3);
    AddSource(w, 16);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = testsupport::AddressSpaceOfProcess() + (std::uint64_t{100} << 20);
    ASSERT_LT(tight.rlim_cur, saved.rlim_cur);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const StepRun refused = RunStep(0);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_TRUE(refused.ResultStates.empty());
    ASSERT_FALSE(refused.Calls.empty());
    EXPECT_EQ(refused.Calls.back(), "ShowFailure Not enough memory.");
    EXPECT_EQ(refused.FailureNotice,
              "Not enough memory to solve the matrix equations: the LAPACK library was refused "
              "the 128 MB of memory it works in (a limit on the program's address space), and "
              "the run has ended without results.");

    SolverResultFiles.CloseAll();
    const StepRun solved = RunStep(0);
    EXPECT_EQ(solved.ResultStates, std::vector<std::uint32_t>{1});
    EXPECT_EQ(solved.FailureNotice, "");
    std::ofstream(std::getenv(kChildMark)) << "ran\n";
}

TEST(SolveUnderAddressLimit, EndsWithNotEnoughMemoryAndItsReasonThenCompletesWithRoom)
{
    if (openblas_set_num_threads == nullptr)
        GTEST_SKIP() << "the BLAS linked is not OpenBLAS (no work buffer of its own)";
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string mark = folder.filePath(QStringLiteral("child_ran")).toStdString();
    // A solve that waits for its memory never ends: given two minutes, the
    // child is ended and the test fails.
    const testsupport::ChildCaseEnd end = testsupport::RunChildCase(
        "SolveUnderAddressLimitTest.Child", kChildMark, mark, std::chrono::minutes(2));
    ASSERT_TRUE(end.started);
    ASSERT_TRUE(end.ended) << "the solve under the limit did not end";
    ASSERT_FALSE(end.signalled) << "the child ended by signal " << end.status;
    EXPECT_EQ(end.status, 0) << "the child's test failed (its output is above)";
    EXPECT_TRUE(end.ran) << "the child ran no case to its end (its output is above)";
}

}  // namespace
