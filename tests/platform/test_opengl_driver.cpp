// The OpenGL driver's threads under an address-space limit: the count the
// room left gives, on both sides of each bound, and the environment the
// driver reads under a real limit.
#include "platform/OpenGlDriver.h"
#include "support/ChildCase.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace platform;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kDriver = 256 * kMiB;
// A thread's stack and guard page, as under the usual 8 MB stack limit.
constexpr std::size_t kStack = 8 * kMiB + 4096;
constexpr std::size_t kPair = 2 * kStack;

struct SpaceCase {
    const char* name;
    std::size_t headroom;
    int threads;
    int expected;
};

void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }

class DriverThreadsForSpaceTest : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(DriverThreadsForSpaceTest, Count)
{
    const SpaceCase& c = GetParam();
    EXPECT_EQ(DriverThreadsForSpace(c.headroom, kDriver, kStack, c.threads), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, DriverThreadsForSpaceTest,
    ::testing::Values(SpaceCase{"NoRoomAtAll", 0, 8, -1},
                      SpaceCase{"ByteShortOfTheDriver", kDriver - 1, 8, -1},
                      SpaceCase{"TheDriverAlone", kDriver, 8, 0},
                      SpaceCase{"ByteShortOfAPair", kDriver + kPair - 1, 8, 0},
                      SpaceCase{"OnePair", kDriver + kPair, 8, 1},
                      SpaceCase{"ByteShortOfThreePairs", kDriver + 3 * kPair - 1, 8, 2},
                      SpaceCase{"ThreePairs", kDriver + 3 * kPair, 8, 3},
                      SpaceCase{"ByteShortOfEveryCore", kDriver + 8 * kPair - 1, 8, 7},
                      SpaceCase{"EveryCore", kDriver + 8 * kPair, 8, 8},
                      SpaceCase{"MoreThanTheCores", kDriver + 20 * kPair, 8, 8},
                      SpaceCase{"NoThreadAsked", kDriver + 20 * kPair, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit the process runs under, lowered for one call and put back.
class AddressLimit {
public:
    explicit AddressLimit(std::size_t bytes)
    {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressLimit() { setrlimit(RLIMIT_AS, &saved_); }
    bool Set() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

struct LimitCase {
    const char* name;
    // The limit: the address space taken now, plus kDriver and this many
    // thread pairs, plus half a pair (what the call itself takes is less).
    long pairs;
    const char* before;
    bool prepared;
    const char* after;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class PrepareOpenGlDriverTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PrepareOpenGlDriverTest, SetsTheDriversThreads)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory takes the address space of a limit";
#else
    const LimitCase& c = GetParam();
    const char* own = std::getenv("LP_NUM_THREADS");
    const std::string saved = own != nullptr ? own : "";
    if (c.before != nullptr)
        setenv("LP_NUM_THREADS", c.before, 1);
    else
        unsetenv("LP_NUM_THREADS");
    bool prepared = false;
    {
        const std::size_t limit = testsupport::AddressSpaceOfProcess() + kDriver + kPair / 2 +
                                  static_cast<std::size_t>(c.pairs * static_cast<long>(kPair));
        AddressLimit lowered(limit);
        ASSERT_TRUE(lowered.Set());
        prepared = PrepareOpenGlDriver(kDriver);
    }
    const char* now = std::getenv("LP_NUM_THREADS");
    const std::string after = now != nullptr ? now : "(unset)";
    if (own != nullptr)
        setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
    EXPECT_EQ(prepared, c.prepared);
    EXPECT_EQ(after, c.after);
#endif
}

INSTANTIATE_TEST_SUITE_P(Limits, PrepareOpenGlDriverTest,
                         ::testing::Values(
                             // Half a pair less than the driver alone: no context, nothing set.
                             LimitCase{"ShortOfTheDriver", -1, nullptr, false, "(unset)"},
                             LimitCase{"ShortOfTheDriverKeepsTheOwnCount", -1, "3", false, "3"},
                             LimitCase{"TheDriverAlone", 0, nullptr, true, "0"},
                             LimitCase{"TwoPairs", 2, "16", true, "2"},
                             // A smaller count set before (a process limit's, the user's) stands.
                             LimitCase{"OwnSmallerCountStands", 2, "1", true, "1"},
                             LimitCase{"OwnLargerCountLowered", 2, "6", true, "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
