// The display check of vl_lobes under an address-space limit, in a child
// process whose limit is set against the address space it takes before its
// first OpenGL context: short of the driver's room (kOpenGlContextSpace) no
// context is made and memory is named; above it the context is made with as
// many driver threads as the room left gives.
#include "lobes_test_support.h"
#include "support/ChildCase.h"

#include <QGuiApplication>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Two threads of the driver: their default stacks and guards.
std::size_t ThreadPairSpace()
{
    pthread_attr_t attributes;
    std::size_t stack = 0, guard = 0;
    pthread_getattr_default_np(&attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    return 2 * (stack + guard);
}
#endif

struct MemoryCase {
    const char* name;
    // The user's own LP_NUM_THREADS.
    const char* own;
    // The limit beyond what the child takes now plus kOpenGlContextSpace, in
    // thread pairs (may be negative).
    double pairs;
    // What the child writes: the display's problem, or the driver's threads.
    const char* output;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class DisplayUnderAddressLimit : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(DisplayUnderAddressLimit, ContextAndThreads)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory takes the address space of a limit";
#else
    const MemoryCase& c = GetParam();
    // Asked without a context: the child's must be its first.
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !GlutDisplayProblem().isEmpty())
        GTEST_SKIP() << "needs an X display with GLX";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("LP_NUM_THREADS", c.own, 1);
            const double limit =
                static_cast<double>(testsupport::AddressSpaceOfProcess() + kOpenGlContextSpace) +
                c.pairs * static_cast<double>(ThreadPairSpace());
            rlimit lowered{};
            getrlimit(RLIMIT_AS, &lowered);
            lowered.rlim_cur = static_cast<rlim_t>(limit);
            setrlimit(RLIMIT_AS, &lowered);
            const QString problem = SceneDisplayProblem();
            if (problem.isEmpty())
                std::fprintf(stderr, "driver threads %s\n", std::getenv("LP_NUM_THREADS"));
            else
                std::fprintf(stderr, "%s\n", qPrintable(problem));
            std::fflush(stderr);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), c.output);
#endif
}

INSTANTIATE_TEST_SUITE_P(Limits, DisplayUnderAddressLimit,
                         ::testing::Values(
                             // Short of the room even without a thread of the driver's.
                             MemoryCase{"ShortOfTheDriver", "0", -1.0,
                                        "\nNot enough memory for OpenGL on this display\n"},
                             // Two and a half pairs beside the room, eight asked: two.
                             MemoryCase{"TwoPairsBesideTheDriver", "8", 2.5, "driver threads 2\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
