// The matrix block of a run: checked against the memory the system can give
// before it is taken ("Not enough memory." when it does not fit), mapped on
// its own (huge pages asked for) and unmapped when given back, kept for the
// next run of the same size, given back at the end of a run that held it
// when asked; and the room read from /proc/meminfo and the memory cgroups.
#include "solver/MatrixMemory.h"
#include "solver_fixture.h"
#include "support/ReserveAtRefusal.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <thread>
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
// no limit, bit for bit. A refused run's window names the run's first
// frequency (the matrix is taken before it), and its notice, which the
// Run command shows and writes into the notes, names it too.
TEST_F(MatrixMemoryTest, MatrixLargerThanTheRoomShowsTheBox)
{
    AppSettings.FrequencyUnitFactor = 1e-6;
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    SetFrequencies({14.2e6, 21e6});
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
            const auto failure = std::find(run.Calls.begin(), run.Calls.end(), kNoMemoryBox);
            const auto shown =
                std::find(run.Calls.begin(), failure, "ShowFrequency " + std::to_string(14.2e6));
            EXPECT_NE(shown, failure) << "the window names the frequency";
            EXPECT_EQ(run.FailureNotice,
                      "Not enough memory at 14.2 MHz: the system refused the memory the step "
                      "needs, and the run has ended without results.");
            EXPECT_EQ(MatrixBlock::KeptBytes(), 0u);
            EXPECT_EQ(FileText(ResultFileName::Current), "");
        } else {
            EXPECT_EQ(MatrixBlock::KeptBytes(), MatrixBytes(21));
            EXPECT_EQ(ReadRecord(ResultFileName::Current, 0, 21), expected);
        }
    }
}

// A request refused inside the step, twice in a row: each run ends with the
// box, and the memory reserve the refusal spent is taken again, so that the
// second refusal finds one too; the next run, refused nothing, completes.
TEST_F(MatrixMemoryTest, RefusalsInARowLeaveTheReserveHeld)
{
    BuildDipole(21);
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        RecordingSink sink;
        bool refused = false;
        sink.OnCall = [&refused](const std::string& call) {
            if (!refused && call.rfind("ShowFrequency", 0) == 0) {
                refused = true;
                testsupport::SpendReserveAtRefusal();
                throw std::bad_alloc();
            }
        };
        const StepRun run = RunStep(0, &sink);
        SolverResultFiles.CloseAll();
        ASSERT_TRUE(refused);
        EXPECT_EQ(std::count(run.Calls.begin(), run.Calls.end(), kNoMemoryBox), 1);
        EXPECT_TRUE(reserve.Held());
    }
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
    const StepRun run = RunStep(0);
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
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

// The mapping of /proc/self/smaps that holds `address`: its VmFlags line
// ("" when none holds it, "-" when it has no such line).
std::string MappingFlags(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            if (inside)
                return "-";
            const std::uintptr_t start = std::stoull(line.substr(0, dash), nullptr, 16);
            const std::uintptr_t end =
                std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return inside ? "-" : "";
}

// Blocks of 2 MiB and more start on a 2 MiB boundary and are marked for
// huge pages ("hg"), unless they are taken with huge pages off; smaller ones
// are plain pages. A block given back is unmapped: the memory goes back to
// the system, not to the heap.
TEST_F(MatrixMemoryTest, BlockIsMappedOnItsOwnAndUnmappedWhenGivenBack)
{
    const bool transparentHugePages =
        std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled");
    struct Case {
        std::size_t elements;
        bool hugePages;
        bool marked;
    };
    const Case cases[] = {
        {std::size_t{1} << 20, true, true},           // 16 MiB
        {(std::size_t{1} << 17) + 3, true, true},     // 2 MiB and 48 bytes
        {(std::size_t{1} << 17) - 256, true, false},  // 2 MiB less a page
        {std::size_t{1} << 20, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        MatrixBlock::SetHugePages(c.hugePages);
        complexd* z = MatrixBlock::Take<complexd>(c.elements);
        MatrixBlock::SetHugePages(true);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(MatrixBlock::KeptBytes(), c.elements * sizeof(complexd));
        z[0] = complexd(1.0, 2.0);
        z[c.elements - 1] = complexd(3.0, 4.0);
        EXPECT_EQ(z[0] + z[c.elements - 1], complexd(4.0, 6.0));
        const std::string flags = MappingFlags(z + c.elements - 1);
        ASSERT_NE(flags, "") << "the block's last element is mapped";
        if (c.marked) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(z) % (std::size_t{2} << 20), 0u);
            if (transparentHugePages) {
                EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
            }
        } else {
            EXPECT_EQ(flags.find(" hg"), std::string::npos) << flags;
        }
        MatrixBlock::Release();
        EXPECT_EQ(MatrixBlock::KeptBytes(), 0u);
        EXPECT_EQ(MappingFlags(z), "") << "unmapped";
    }
}

// The block a run of the model takes is kept; another size or precision
// (complexf above the size threshold) gives it back. No run holds the block
// here: it goes at once.
TEST_F(MatrixMemoryTest, FitModelKeepsOnlyTheBlockOfTheModelsRun)
{
    BuildDipole(21);
    RunStep(0);
    SolverResultFiles.CloseAll();
    ASSERT_EQ(MatrixBlock::KeptBytes(), MatrixBytes(21));

    struct Case {
        std::size_t unknowns;
        std::uint16_t sizeThreshold;
        std::uint64_t keptAfter;
    };
    const Case cases[] = {
        {21, 4000, MatrixBytes(21)},
        {21, 21, MatrixBytes(21)},  // up to the threshold: double precision
        {21, 20, 0},                // single precision: half the bytes
        {22, 4000, 0},
        {0, 4000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unknowns);
        SCOPED_TRACE(c.sizeThreshold);
        RunStep(0);
        SolverResultFiles.CloseAll();
        ASSERT_EQ(MatrixBlock::KeptBytes(), MatrixBytes(21));
        MatrixBlock::FitModel(c.unknowns, c.sizeThreshold);
        EXPECT_EQ(MatrixBlock::KeptBytes(), c.keptAfter);
    }
}

// A give-back asked for while a run holds the block (from the main window,
// here another thread, as the run shows itself running) leaves the block to
// the run, whose currents are those of an undisturbed run; the run gives it
// back as it ends. Asked for with no run, it goes at once.
TEST_F(MatrixMemoryTest, GiveBackDuringARunWaitsForTheRunsEnd)
{
    SetFrequencies({3e8, 3.3e8});
    BuildDipole(31);
    RunStep(0);
    SolverResultFiles.CloseAll();
    const std::vector<complexd> expected = ReadRecord(ResultFileName::Current, 1, 31);
    ASSERT_EQ(MatrixBlock::KeptBytes(), MatrixBytes(31));

    RecordingSink sink;
    std::uint64_t keptDuringRun = 0;
    sink.OnCall = [&](const std::string& call) {
        if (call != "ShowRunning")
            return;
        std::thread([&] {
            MatrixBlock::GiveBack();
            keptDuringRun = MatrixBlock::KeptBytes();
        }).join();
    };
    const StepRun run = RunStep(0, &sink);
    SolverResultFiles.CloseAll();
    ASSERT_TRUE(sink.Has("ShowRunning"));
    EXPECT_EQ(sink.Count("ShowFailure"), 0u);
    EXPECT_EQ(keptDuringRun, MatrixBytes(31));
    EXPECT_EQ(MatrixBlock::KeptBytes(), 0u) << "given back as the run ended";
    EXPECT_EQ(ReadRecord(ResultFileName::Current, 1, 31), expected);

    RunStep(0);
    SolverResultFiles.CloseAll();
    ASSERT_EQ(MatrixBlock::KeptBytes(), MatrixBytes(31));
    MatrixBlock::GiveBack();
    EXPECT_EQ(MatrixBlock::KeptBytes(), 0u);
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
// with no limit of its own. The groups with page cache: v2 "cache", 4 GiB
// of which 96 MiB are left, 3.9 GB of its use inactive file pages, and a
// group below it; v1 "cached" (700,000,000 and 650,000,000 used, 500,000,000
// of it inactive file pages in the group and below, 10 in the group alone).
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

        Write("cache/memory.max", "4294967296\n");
        Write("cache/memory.current", "4194304000\n");
        Write("cache/memory.stat",
              "anon 200000000\nfile 3990000000\nkernel 4304000\ninactive_anon 1000\n"
              "active_anon 200000000\ninactive_file 3900000000\nactive_file 90000000\n");
        Write("cache/job/memory.max", "max\n");
        Write("cache/job/memory.current", "300000000\n");
        Write("cache/job/memory.stat", "anon 100000000\ninactive_file 200000000\n");
        // Page cache counted past the use (the figures are read one after
        // the other): no use at all.
        Write("cache/racing/memory.max", "1000000\n");
        Write("cache/racing/memory.current", "500000\n");
        Write("cache/racing/memory.stat", "inactive_file 600000\n");
        // Other keys only, or a number that is not one: the use as it is.
        Write("cache/prefixed/memory.max", "1000000\n");
        Write("cache/prefixed/memory.current", "500000\n");
        Write("cache/prefixed/memory.stat",
              "inactive_file_huge 400000\nmy_inactive_file 400000\ninactive_anon 400000\n");
        Write("cache/junk/memory.max", "1000000\n");
        Write("cache/junk/memory.current", "500000\n");
        Write("cache/junk/memory.stat", "inactive_file lots\n");
        // A folder where a file should be cannot be read: a limit that
        // cannot be read is none, as a missing one is; a use that cannot be
        // read leaves no limit to judge; a page cache figure that cannot be
        // read leaves the use as it is.
        std::filesystem::create_directories(root_ / "foldermax/memory.max");
        Write("foldermax/memory.current", "5000\n");
        Write("foldercurrent/memory.max", "1000000\n");
        std::filesystem::create_directories(root_ / "foldercurrent/memory.current");
        Write("folderstat/memory.max", "1000000\n");
        Write("folderstat/memory.current", "500000\n");
        std::filesystem::create_directories(root_ / "folderstat/memory.stat");
        Write("memory/cached/memory.limit_in_bytes", "700000000\n");
        Write("memory/cached/memory.usage_in_bytes", "650000000\n");
        Write("memory/cached/memory.stat",
              "cache 600000000\nrss 50000000\ninactive_file 10\nactive_file 99999990\n"
              "hierarchical_memory_limit 700000000\ntotal_cache 600000000\n"
              "total_inactive_file 500000000\ntotal_active_file 100000000\n");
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
        // The group's inactive file pages are room: 4,294,967,296 less
        // 294,304,000 used beside them (96 MiB when they were counted).
        {"0::/cache\n", 4000663296},
        // The group below sets no limit; the one above still does, with
        // the cache it counts.
        {"0::/cache/job\n", 4000663296},
        {"0::/cache/racing\n", 1000000},
        {"0::/cache/prefixed\n", 500000},
        {"0::/cache/junk\n", 500000},
        // v1: the total_ figure, which counts the groups below as the use
        // does.
        {"4:memory:/cached\n", 550000000},
        {"0::/foldermax\n", kNoLimit},
        {"0::/foldercurrent\n", kNoLimit},
        {"0::/folderstat\n", 500000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CgroupRoomBytes(c.cgroups, root_), c.room) << c.cgroups;
}

}  // namespace
