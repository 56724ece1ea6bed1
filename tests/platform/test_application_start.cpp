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
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
