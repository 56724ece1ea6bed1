// The room for the LAPACK library's work buffer is held from the check until
// the library maps its buffer into it. In between, the address space is
// limited to what the process then uses and 32 MiB, and another thread maps
// 64 MiB: it is refused, the library maps its buffer into the room, and the
// solve completes. Were the room given back after the check, that mapping
// would take it and the library would ask the system for its buffer again
// without end.
#include "solver_fixture.h"

#include "engine/LinearSolve.h"
#include "support/ChildCase.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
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
// child's case writes once it has run to its end.
constexpr char kChildMark[] = "VELMOR_BUFFER_ROOM_CHILD";

// What the thread of the hook found: 1 its 64 MiB mapped, 0 refused.
std::atomic<int> gMappedInBetween{-1};

// Between the check and the library's buffer: the address space is limited
// to what the process uses now and 32 MiB, and another thread of the
// process maps 64 MiB, as a new heap arena does, and keeps it.
void MapInAnotherThread()
{
    rlimit tight{};
    getrlimit(RLIMIT_AS, &tight);
    tight.rlim_cur = testsupport::AddressSpaceOfProcess() + (std::uint64_t{32} << 20);
    setrlimit(RLIMIT_AS, &tight);
    std::thread([] {
        void* block = mmap(nullptr, std::size_t{64} << 20, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        gMappedInBetween = block == MAP_FAILED ? 0 : 1;
    }).join();
}

class LapackBufferRoomTest : public SolverTest {};

// Runs in a process of its own, which the test below starts: there the
// library has mapped no work buffer yet.
TEST_F(LapackBufferRoomTest, Child)
{
    const char* mark = std::getenv(kChildMark);
    if (mark == nullptr)
        GTEST_SKIP() << "runs in the process MappingBetweenCheckAndBuffer starts";
    Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 33, 1e-3);
    AddSource(w, 16);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    ASSERT_GT(saved.rlim_cur, testsupport::AddressSpaceOfProcess() + (std::uint64_t{1} << 30));
    SetLapackRoomHook(&MapInAnotherThread);
    const StepRun run = RunStep(0);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    SetLapackRoomHook(nullptr);
    EXPECT_EQ(gMappedInBetween.load(), 0) << "the mapping in between was not refused";
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
    EXPECT_EQ(run.FailureNotice, "");
    std::ofstream(mark) << "ran";
}

TEST(LapackBufferRoom, MappingBetweenCheckAndBufferLeavesTheSolveToComplete)
{
    if (openblas_set_num_threads == nullptr)
        GTEST_SKIP() << "the BLAS linked is not OpenBLAS (no work buffer of its own)";
    const std::string mark = ::testing::TempDir() + "lapack_buffer_room_ran";
    // A library that waits for its buffer never returns: given two minutes,
    // the child is ended and the test fails.
    const testsupport::ChildCaseEnd end = testsupport::RunChildCase(
        "LapackBufferRoomTest.Child", kChildMark, mark, std::chrono::minutes(2));
    ASSERT_TRUE(end.started);
    ASSERT_TRUE(end.ended) << "the solve did not end: the library waits for its buffer";
    ASSERT_FALSE(end.signalled) << "the child ended by signal " << end.status;
    EXPECT_EQ(end.status, 0) << "the child's test failed (its output is above)";
    EXPECT_TRUE(end.ran) << "the child did not run its case";
    std::remove(mark.c_str());
}

}  // namespace
