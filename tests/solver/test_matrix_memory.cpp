// The matrix block of a run: checked against the memory the system can give
// before it is taken ("Not enough memory." when it does not fit), kept for
// the next run of the same size, and the room read from /proc/meminfo and
// the memory cgroups.
#include "solver/MatrixMemory.h"
#include "solver_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace solvertest;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
constexpr const char* kNoMemoryBox = "ShowFailure Not enough memory.";

class MatrixMemoryTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        MatrixBlock::Release();
    }
    void TearDown() override
    {
        MatrixBlock::Release();
        SolverTest::TearDown();
    }

    // A centre-fed dipole of n segments: n unknowns.
    static void BuildDipole(std::uint16_t n)
    {
        ClearModel();
        Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, n, 1e-3);
        AddSource(w, static_cast<std::uint16_t>(n / 2));
    }

    static std::uint64_t MatrixBytes(std::uint16_t n)
    {
        return std::uint64_t{n} * n * sizeof(complexd);
    }
};

// The room given to the check against the matrix of a 21-unknown run
// (7,056 bytes): one byte short refuses the run with the box and writes no
// record; the exact size and more run, and give the currents of a run with
// no limit, bit for bit.
TEST_F(MatrixMemoryTest, MatrixLargerThanTheRoomShowsTheBox)
{
    BuildDipole(21);
    const StepRun free = RunStep(0);
    ASSERT_FALSE(free.Calls.empty());
    const std::vector<complexd> expected = ReadRecord(ResultFileName::Current, 0, 21);
    MatrixBlock::Release();

    struct Case {
        std::uint64_t room;
        bool refused;
    };
    const Case cases[] = {
        {MatrixBytes(21) - 1, true},
        {0, true},
        {MatrixBytes(21), false},
        {std::uint64_t{1} << 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        MatrixBlock::Release();
        const ScopedAvailableMemory room([&] { return c.room; });
        const StepRun run = RunStep(0);
        EXPECT_EQ(std::count(run.Calls.begin(), run.Calls.end(), kNoMemoryBox), c.refused ? 1 : 0);
        SolverResultFiles.CloseAll();
        if (c.refused) {
            EXPECT_EQ(MatrixBlock::KeptBytes(), 0u);
            EXPECT_EQ(FileText(ResultFileName::Current), "");
        } else {
            EXPECT_EQ(MatrixBlock::KeptBytes(), MatrixBytes(21));
            EXPECT_EQ(ReadRecord(ResultFileName::Current, 0, 21), expected);
        }
    }
}

// A run of the size of the kept block takes it again without asking for
// memory (no room at all is left) and gives the same currents; a run of
// another size gives the block back and, with no room, shows the box.
TEST_F(MatrixMemoryTest, BlockIsKeptForTheNextRunOfTheSameSize)
{
    SetFrequencies({3e8, 3.3e8});
    BuildDipole(31);
    RunStep(0);
    SolverResultFiles.CloseAll();
    ASSERT_EQ(MatrixBlock::KeptBytes(), MatrixBytes(31));
    const std::vector<complexd> first = ReadRecord(ResultFileName::Current, 1, 31);

    const ScopedAvailableMemory noRoom([] { return std::uint64_t{0}; });
    struct Case {
        std::uint16_t segments;
        bool refused;
        std::uint64_t keptAfter;
    };
    const Case cases[] = {{31, false, MatrixBytes(31)}, {33, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        BuildDipole(c.segments);
        const StepRun run = RunStep(0);
        SolverResultFiles.CloseAll();
        EXPECT_EQ(std::count(run.Calls.begin(), run.Calls.end(), kNoMemoryBox), c.refused ? 1 : 0);
        EXPECT_EQ(MatrixBlock::KeptBytes(), c.keptAfter);
        if (!c.refused) {
            EXPECT_EQ(ReadRecord(ResultFileName::Current, 1, c.segments), first);
        }
    }
}

TEST(MemAvailable, ReadFromTheMeminfoText)
{
    struct Case {
        const char* text;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"MemTotal:       32768000 kB\nMemFree:         1000 kB\nMemAvailable:   17587600 kB\n",
         17587600ull * 1024},
        {"MemAvailable: 0 kB\n", 0},
        {"MemTotal:       32768000 kB\nMemFree:         1000 kB\n", kNoLimit},
        {"MemAvailable:   junk kB\n", kNoLimit},
        {"", kNoLimit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemAvailableBytes(c.text), c.bytes) << c.text;
}

// A cgroup file system laid out in a temporary folder: v2 groups "app" (limit
// 1,000,000, 400,000 used) and "app/run" (2,000,000, 1,500,000 used) under a
// root that sets no limit; v1 memory groups "box" (700,000,000 and
// 100,000,000) under a root with the kernel's no-limit figure, and "loose"
// with no limit of its own.
class CgroupRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        Write("memory.max", "max\n");
        Write("memory.current", "123456789\n");
        Write("app/memory.max", "1000000\n");
        Write("app/memory.current", "400000\n");
        Write("app/run/memory.max", "2000000\n");
        Write("app/run/memory.current", "1500000\n");
        Write("full/memory.max", "1000\n");
        Write("full/memory.current", "4096\n");
        Write("memory/memory.limit_in_bytes", "9223372036854771712\n");
        Write("memory/memory.usage_in_bytes", "14724300800\n");
        Write("memory/box/memory.limit_in_bytes", "700000000\n");
        Write("memory/box/memory.usage_in_bytes", "100000000\n");
        Write("memory/loose/memory.limit_in_bytes", "9223372036854771712\n");
        Write("memory/loose/memory.usage_in_bytes", "5000\n");
    }

    void Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = root_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    QTemporaryDir dir_;
    std::filesystem::path root_;
};

TEST_F(CgroupRoomTest, TightestGroupOfTheProcessAndItsParents)
{
    struct Case {
        const char* cgroups;
        std::uint64_t room;
    };
    const Case cases[] = {
        {"0::/app/run\n", 500000},
        {"0::/app\n", 600000},
        {"0::/\n", kNoLimit},
        {"0::/full\n", 0},
        {"0::/missing/group\n", kNoLimit},
        {"4:memory:/box\n3:cpuset:/\n0::/\n", 600000000},
        {"7:cpu,memory:/box\n", 600000000},
        {"4:memory:/loose\n", kNoLimit},
        {"4:memory:/box\n0::/app/run\n", 500000},
        {"4:cpuset:/box\n", kNoLimit},
        {"", kNoLimit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CgroupRoomBytes(c.cgroups, root_), c.room) << c.cgroups;
}

}  // namespace
