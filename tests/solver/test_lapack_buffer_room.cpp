// The rooms for the LAPACK library's work buffers are held from the moment
// a user of the buffers comes (a call, or a worker thread about to start)
// until the library maps its buffer into one. In between, the address space
// is limited to what the process then uses and a little more, and another
// thread maps memory or calls the library: the library's buffer still finds
// its room, and every call completes. Were a room given back, or held
// smaller than the library's request, or given to another thread's call,
// the library would ask the system for its buffer again without end (each
// case runs in a process of its own, ended when it does not complete).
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
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern "C" {
void openblas_set_num_threads(int threads) __attribute__((weak));
}

namespace {

using namespace solvertest;

// Set in the environment of the process a test starts: the file the
// child's case writes once it has run to its end.
constexpr char kChildMark[] = "VELMOR_BUFFER_ROOM_CHILD";

// Between the room and the library's buffer (each hook acts once): the
// address space is limited to what the process uses now and `gSlack` more,
// and another thread of the process maps `gInBetween` bytes and keeps them
// (as a new heap arena takes 64 MiB), or calls the library.
std::uint64_t gSlack = std::uint64_t{32} << 20;
std::size_t gInBetween = std::size_t{64} << 20;
// What the thread in between found: 1 its mapping or call served, 0
// refused, -1 it did not run.
std::atomic<int> gServedInBetween{-1};
std::atomic<bool> gHookRan{false};

void LimitAddressSpace()
{
    rlimit tight{};
    getrlimit(RLIMIT_AS, &tight);
    tight.rlim_cur = testsupport::AddressSpaceOfProcess() + gSlack;
    setrlimit(RLIMIT_AS, &tight);
}

void MapInAnotherThread()
{
    if (gHookRan.exchange(true))
        return;
    LimitAddressSpace();
    std::thread([] {
        void* block =
            mmap(nullptr, gInBetween, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        gServedInBetween = block == MAP_FAILED ? 0 : 1;
    }).join();
}

// A solve of one unknown: the library takes a work buffer for it.
bool SolveOfOneUnknown()
{
    complexd lu{2.0, 0.0}, v{1.0, 0.0};
    const std::int32_t pivot = 1;
    return LuSolveFactored(&lu, 1, &pivot, &v).Ok() && v == complexd(0.5, 0.0);
}

void CallInAnotherThread()
{
    if (gHookRan.exchange(true))
        return;
    LimitAddressSpace();
    std::thread([] {
        try {
            gServedInBetween = SolveOfOneUnknown() ? 1 : 2;
        } catch (const LapackMemoryRefused&) {
            gServedInBetween = 0;
        }
    }).join();
}

// Runs the child case `name` of LapackBufferRoomTest in a process of its own:
// a library that waits for its buffer never returns, and after a minute the
// child is ended and the test fails. The child's threads allocate from one
// heap (MALLOC_ARENA_MAX=1): a thread's first allocation (or free) would
// otherwise open a malloc arena of its own, 64 MiB of address space, taken
// or not as glibc's placement of it falls, out of the slack the limit
// leaves; the rooms are tested, not glibc's arena policy. With `completes`
// the child runs its case to its end; else it ends with status 1 and the
// message naming memory on stderr.
void ExpectChildEnds(const std::string& name, bool completes)
{
    const std::string mark = ::testing::TempDir() + "lapack_buffer_room_ran";
    const std::string errors = ::testing::TempDir() + "lapack_buffer_room_errors";
    const testsupport::ChildCaseEnd end =
        testsupport::RunChildCase(("LapackBufferRoomTest." + name).c_str(), kChildMark, mark,
                                  std::chrono::minutes(1), {"MALLOC_ARENA_MAX=1"}, errors);
    std::ifstream file(errors);
    const std::string written((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    std::remove(errors.c_str());
    std::remove(mark.c_str());
    ASSERT_TRUE(end.started);
    ASSERT_TRUE(end.ended) << "the child did not end: the library waits for its buffer";
    ASSERT_FALSE(end.signalled) << "the child ended by signal " << end.status << ": " << written;
    if (completes) {
        EXPECT_EQ(end.status, 0) << "the child's test failed: " << written;
        EXPECT_TRUE(end.ran) << "the child did not run its case: " << written;
    } else {
        EXPECT_EQ(end.status, 1) << written;
        EXPECT_FALSE(end.ran) << "the library was served: " << written;
        EXPECT_NE(written.find(": Not enough memory. The program ends: the LAPACK library was "
                               "refused"),
                  std::string::npos)
            << written;
    }
}

// The address-space limit as it was, put back at the end of a child's case.
class SavedLimit {
public:
    SavedLimit() { getrlimit(RLIMIT_AS, &saved_); }
    ~SavedLimit()
    {
        setrlimit(RLIMIT_AS, &saved_);
        SetLapackRoomHook(nullptr);
    }
    bool Roomy() const
    {
        return saved_.rlim_cur > testsupport::AddressSpaceOfProcess() + (std::uint64_t{1} << 30);
    }

private:
    rlimit saved_{};
};

class LapackBufferRoomTest : public SolverTest {};

// Runs in a process of its own, which the test below starts: there the
// library has mapped no work buffer yet.
TEST_F(LapackBufferRoomTest, Child)
{
    const char* mark = std::getenv(kChildMark);
    if (mark == nullptr)
        GTEST_SKIP() << "runs in the process a LapackBufferRoom test starts";
    Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 33, 1e-3);
    AddSource(w, 16);
    StepRun run;
    {
        const SavedLimit saved;
        ASSERT_TRUE(saved.Roomy());
        SetLapackRoomHook(&MapInAnotherThread);
        run = RunStep(0);
    }
    EXPECT_EQ(gServedInBetween.load(), 0) << "the mapping in between was not refused";
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
    EXPECT_EQ(run.FailureNotice, "");
    std::ofstream(mark) << "ran";
}

// A worker thread's buffer: the caller's buffer is mapped, a factorisation
// given two threads starts a worker, and between the worker's room and its
// start another thread maps 64 MiB.
TEST_F(LapackBufferRoomTest, WorkerChild)
{
    const char* mark = std::getenv(kChildMark);
    if (mark == nullptr)
        GTEST_SKIP() << "runs in the process a LapackBufferRoom test starts";
    ASSERT_TRUE(SolveOfOneUnknown());
    ASSERT_EQ(LapackThreads().Workers, 0);
    constexpr int n = kThreadedOrder + 88;
    std::vector<complexd> z(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            z[static_cast<std::size_t>(j) * n + i] =
                i == j ? complexd(n, 1.0) : complexd(1.0 / (1 + i + j), 0.5 / (1 + i));
    std::vector<std::int32_t> pivots(static_cast<std::size_t>(n));
    SolveStatus status;
    {
        const SavedLimit saved;
        ASSERT_TRUE(saved.Roomy());
        SetLapackThreadCount(2);
        SetLapackRoomHook(&MapInAnotherThread);
        status = LuFactor(z.data(), n, pivots.data());
        SetLapackThreadCount(0);
    }
    EXPECT_TRUE(gHookRan.load()) << "no room was held for the worker";
    EXPECT_EQ(gServedInBetween.load(), 0) << "the mapping in between was not refused";
    EXPECT_TRUE(status.Ok());
    EXPECT_EQ(LapackThreads().Workers, 1);
    std::ofstream(mark) << "ran";
}

// A room smaller than the library's request: the room takes 64 MiB, the
// limit leaves 100 MiB beside it, and another thread maps 16 MiB in
// between: the request, larger than what the system has left, is served
// by the room grown to it.
TEST_F(LapackBufferRoomTest, SmallRoomChild)
{
    const char* mark = std::getenv(kChildMark);
    if (mark == nullptr)
        GTEST_SKIP() << "runs in the process a LapackBufferRoom test starts";
    gSlack = std::uint64_t{100} << 20;
    gInBetween = std::size_t{16} << 20;
    bool solved = false;
    {
        const SavedLimit saved;
        ASSERT_TRUE(saved.Roomy());
        SetLapackRoomBytes(std::size_t{64} << 20);
        SetLapackRoomHook(&MapInAnotherThread);
        solved = SolveOfOneUnknown();
    }
    EXPECT_TRUE(gHookRan.load()) << "no room was held for the call";
    EXPECT_EQ(gServedInBetween.load(), 1) << "the mapping in between was refused";
    EXPECT_TRUE(solved);
    std::ofstream(mark) << "ran";
}

// A request the room cannot serve: the room takes 64 MiB, the limit leaves
// 100 MiB beside it, and another thread maps 80 MiB in between, so that the
// room cannot grow to the request and the system refuses it: the library
// would ask again for ever, and the program ends with its message instead.
TEST_F(LapackBufferRoomTest, UnservedRoomChild)
{
    const char* mark = std::getenv(kChildMark);
    if (mark == nullptr)
        GTEST_SKIP() << "runs in the process a LapackBufferRoom test starts";
    gSlack = std::uint64_t{100} << 20;
    gInBetween = std::size_t{80} << 20;
    const SavedLimit saved;
    ASSERT_TRUE(saved.Roomy());
    SetLapackRoomBytes(std::size_t{64} << 20);
    SetLapackRoomHook(&MapInAnotherThread);
    SolveOfOneUnknown();
    std::ofstream(mark) << "ran";
}

// The caller's room is not given to another call: between the caller's room
// and its buffer, another thread's call that needs a buffer of its own is
// refused (there is no room for a second), and the caller's call completes.
TEST_F(LapackBufferRoomTest, OtherCallChild)
{
    const char* mark = std::getenv(kChildMark);
    if (mark == nullptr)
        GTEST_SKIP() << "runs in the process a LapackBufferRoom test starts";
    bool solved = false;
    {
        const SavedLimit saved;
        ASSERT_TRUE(saved.Roomy());
        SetLapackRoomHook(&CallInAnotherThread);
        solved = SolveOfOneUnknown();
    }
    EXPECT_TRUE(gHookRan.load()) << "no room was held for the call";
    EXPECT_EQ(gServedInBetween.load(), 0) << "the other call was not refused its buffer";
    EXPECT_TRUE(solved);
    std::ofstream(mark) << "ran";
}

// Each path with the room taken at in between: a call's buffer in a run, a
// worker thread's, a room smaller than the request, the caller's room and
// another call.
TEST(LapackBufferRoom, EveryPathLeavesTheLibraryItsBuffer)
{
    if (openblas_set_num_threads == nullptr)
        GTEST_SKIP() << "the BLAS linked is not OpenBLAS (no work buffer of its own)";
    for (const char* name : {"Child", "WorkerChild", "SmallRoomChild", "OtherCallChild"}) {
        SCOPED_TRACE(name);
        ExpectChildEnds(name, true);
    }
}

// A request no room can serve ends the program with its message, where the
// library would ask for its buffer for ever.
TEST(LapackBufferRoom, AnUnservedRequestEndsWithTheMemoryMessage)
{
    if (openblas_set_num_threads == nullptr)
        GTEST_SKIP() << "the BLAS linked is not OpenBLAS (no work buffer of its own)";
    ExpectChildEnds("UnservedRoomChild", false);
}

}  // namespace
