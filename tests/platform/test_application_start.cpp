// The end of a program's start (platform/ApplicationStart.h), each case in a
// child process: a memory reserve spent during Qt's start that cannot be
// taken again ends the start with its message and status 1 (a viewer went
// on without a reserve, painting below limits that refused it a thread and
// ending by a signal at its next refusal); one taken again, or held, lets
// the start go on.
#include "platform/ApplicationStart.h"
#include "platform/MemoryReserve.h"
#include "support/ChildCase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

enum class Reserve { Held, SpentWithRoom, SpentWithoutRoom };

struct StartEnd {
    const char* name;
    Reserve reserve;
    int status;  // the child's exit status
    bool message;
};

const StartEnd kEnds[] = {
    {"the reserve held", Reserve::Held, 0, false},
    {"spent, taken again", Reserve::SpentWithRoom, 0, false},
    {"spent, not to be had again", Reserve::SpentWithoutRoom, 1, true},
};

// The child's exit status: 0 when the start went on.
int StartInChild(const StartEnd& e, const std::string& errors)
{
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || dup2(file, STDERR_FILENO) < 0)
        return 17;
    if (!platform::TakeMemoryReserve())
        return 10;
    if (e.reserve != Reserve::Held) {
        platform::SpendMemoryReserve();
        if (e.reserve == Reserve::SpentWithoutRoom && !testsupport::FillAddressSpace())
            return 11;
    }
    platform::StartApplicationServices();
    return platform::MemoryReserveSpent() ? 12 : 0;
}

TEST(ApplicationStart, AReserveSpentInQtsStartAndNotToBeHadAgainEndsTheStart)
{
    const std::string errors = ::testing::TempDir() + "application_start.txt";
    for (const StartEnd& e : kEnds) {
        SCOPED_TRACE(e.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(StartInChild(e, errors));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        // 12: the start went on with the reserve spent.
        EXPECT_EQ(WEXITSTATUS(status), e.status);
        std::ifstream file(errors);
        const std::string written((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
        if (e.message)
            EXPECT_NE(written.find("Not enough memory. The program cannot start."),
                      std::string::npos)
                << written;
        else
            EXPECT_EQ(written.find("Not enough memory"), std::string::npos) << written;
    }
    std::remove(errors.c_str());
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// How Qt's platform plugin is kept from loading: a platform no plugin makes,
// or one whose only plugin file is too large to map under the limit the
// program starts with (Qt maps each plugin file to read its metadata): each
// plugin "failed to map to memory", as under an address-space limit near
// the program's start.
enum class Plugin { Unknown, Unmappable };

struct FatalStart {
    const char* name;
    const char* program;  // a file of the build (VELMOR_PROGRAM_DIR), or the child
    Plugin plugin;
    bool shortOfMemory;  // the child's --short
    bool memoryMessage;  // else Qt's own words
};

void PrintTo(const FatalStart& c, std::ostream* os) { *os << c.name; }

constexpr const char kChild[] = "application_start_child";
// Larger than the address-space limit a program with that plugin starts
// under.
constexpr std::uintmax_t kUnmappableBytes = std::uintmax_t{8} << 30;
constexpr rlim_t kStartLimit = rlim_t{4} << 30;

class FatalStartEnd : public ::testing::TestWithParam<FatalStart> {};

// Starts `c`'s program in a folder of its own with its plugin kept from
// loading, its stderr in `errors`; its wait status, or -1 when it had not
// ended after two minutes (then killed).
int StartKeptFromPlugin(const FatalStart& c, const std::string& folder, const std::string& errors)
{
    const std::string program = std::strcmp(c.program, kChild) == 0
                                    ? std::string(VELMOR_START_CHILD)
                                    : std::string(VELMOR_PROGRAM_DIR) + "/" + c.program;
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "QT_QPA_", 7) != 0 && std::strncmp(*e, "QT_PLUGIN_PATH=", 15) != 0)
            environment.emplace_back(*e);
    environment.emplace_back("QT_QPA_PLATFORM=velmortest");
    if (c.plugin == Plugin::Unmappable) {
        const std::string plugins = folder + "/platforms";
        std::filesystem::create_directories(plugins);
        {
            std::ofstream(plugins + "/libqvelmortest.so");
        }
        std::filesystem::resize_file(plugins + "/libqvelmortest.so", kUnmappableBytes);
        environment.push_back("QT_QPA_PLATFORM_PLUGIN_PATH=" + plugins);
    }
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string shortOption = "--short";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (c.shortOfMemory)
        argv.push_back(shortOption.data());
    argv.push_back(nullptr);

    const bool limited = c.plugin == Plugin::Unmappable;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = kStartLimit;
        if (file < 0 || dup2(file, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0 ||
            (limited && setrlimit(RLIMIT_AS, &limit) != 0))
            _exit(17);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(18);
    }
    int status = 0;
    pid_t waited = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while ((waited = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waited == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return status;
}

TEST_P(FatalStartEnd, StatusOneWithItsMessage)
{
    const FatalStart& c = GetParam();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (c.plugin == Plugin::Unmappable || c.shortOfMemory)
        GTEST_SKIP() << "a sanitizer's shadow memory takes the address space of a limit";
#endif
    const std::string folder = ::testing::TempDir() + "fatal_start_" + c.program;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string errors = folder + ".txt";
    const int status = StartKeptFromPlugin(c, folder, errors);
    const std::string written = ReadAll(errors);
    std::filesystem::remove_all(folder);
    std::remove(errors.c_str());
    ASSERT_NE(status, -1) << "the program did not end: " << written;
    ASSERT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status) << ": " << written;
    EXPECT_EQ(WEXITSTATUS(status), 1) << written;
    if (c.plugin == Plugin::Unmappable && !c.shortOfMemory) {
        EXPECT_NE(written.find("failed to map to memory"), std::string::npos) << written;
    }
    const std::string memory =
        std::string(c.program) + ": Not enough memory. The program cannot start.";
    if (c.memoryMessage) {
        EXPECT_NE(written.find(memory), std::string::npos) << written;
    } else {
        EXPECT_EQ(written.find("Not enough memory"), std::string::npos) << written;
        EXPECT_NE(written.find("no Qt platform plugin could be initialized"), std::string::npos)
            << written;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PluginKeptFromLoading, FatalStartEnd,
    ::testing::Values(
        FatalStart{"UnknownPlatform", kChild, Plugin::Unknown, false, false},
        FatalStart{"UnmappablePlugin", kChild, Plugin::Unmappable, false, false},
        FatalStart{"UnknownPlatformShortOfMemory", kChild, Plugin::Unknown, true, true},
        FatalStart{"UnmappablePluginShortOfMemory", kChild, Plugin::Unmappable, true, true},
        FatalStart{"Velmor", "velmor", Plugin::Unmappable, false, false},
        FatalStart{"Graph", "vl_graph", Plugin::Unmappable, false, false},
        FatalStart{"Radial", "vl_radial", Plugin::Unmappable, false, false},
        FatalStart{"Lobes", "vl_lobes", Plugin::Unmappable, false, false},
        FatalStart{"VelmorUnknownPlatform", "velmor", Plugin::Unknown, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
