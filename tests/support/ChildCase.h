// A test's case run in a child process of its own (an address-space limit
// that must not reach the test program), and the address space a process
// takes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// The address space this process takes now (VmSize), in bytes.
inline std::uint64_t AddressSpaceOfProcess()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    return 0;
}

// In a child: the address space limited to what the process uses and 64 MiB
// more, and that room taken by mappings of its own down to the last page.
inline bool FillAddressSpace()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = AddressSpaceOfProcess() + (std::uint64_t{64} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    for (std::size_t size = std::size_t{64} << 20; size >= 4096;) {
        if (mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) ==
            MAP_FAILED)
            size /= 2;
    }
    return true;
}

// How a child's case ended.
struct ChildCaseEnd {
    bool started = false;  // the child process was started
    bool ended = false;    // it ended within its time (else it was killed)
    bool signalled = false;
    int status = 0;    // its exit status, or the signal that ended it
    bool ran = false;  // its case wrote `mark`: it ran to its end
};

// Runs this test program again with `--gtest_filter=<filter>` and the
// environment variable `markVariable` naming the file `mark`, which the
// child's case writes once it has run to its end (so a filter that matches
// nothing, which exits 0, is told apart), and the variables `extra`
// ("NAME=value") besides. Its stderr goes to the file `errors` where one is
// named. A child still running after `limit` is killed.
inline ChildCaseEnd RunChildCase(const char* filter, const char* markVariable,
                                 const std::string& mark, std::chrono::minutes limit,
                                 const std::vector<std::string>& extra = {},
                                 const std::string& errors = {})
{
    std::remove(mark.c_str());
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    environment.push_back(std::string(markVariable) + "=" + mark);
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filterArgument = std::string("--gtest_filter=") + filter;
    char* argv[] = {program.data(), filterArgument.data(), nullptr};
    ChildCaseEnd end;
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return end;
    end.started = true;
    int status = 0;
    pid_t waited = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while ((waited = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waited == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return end;
    }
    end.ended = waited == child;
    end.signalled = WIFSIGNALED(status);
    end.status = end.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    end.ran = std::ifstream(mark).good();
    return end;
}

}  // namespace testsupport
