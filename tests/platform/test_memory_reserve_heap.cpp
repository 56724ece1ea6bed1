// The replaced request functions of the C heap (platform/MemoryReserveHeap.h,
// as every program's main file includes it), each in a child process whose
// address space is full: a request the system refuses spends the memory
// reserve and is then served; without a reserve it is refused; one larger
// than the reserve is refused and leaves the reserve held. Every
// function a program or its libraries take a block with is tried, the C++
// library's aligned operator new among them (it asks aligned_alloc).
#include "platform/MemoryReserveHeap.h"
#include "support/ChildCase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace {

// Less than the reserve, more than a heap keeps free at its top.
constexpr std::size_t kSmallRequest = std::size_t{8} << 20;
// More than the reserve could serve: it is refused and leaves the reserve.
constexpr std::size_t kLargeRequest = platform::kMemoryReserveBytes + (std::size_t{8} << 20);
constexpr std::align_val_t kAlignment{64};

struct Entry {
    const char* name;
    void* (*request)(std::size_t bytes);
};

const Entry kEntries[] = {
    {"malloc", [](std::size_t bytes) { return std::malloc(bytes); }},
    {"calloc", [](std::size_t bytes) { return std::calloc(bytes / 1024, 1024); }},
    {"realloc", [](std::size_t bytes) { return std::realloc(nullptr, bytes); }},
    {"reallocarray", [](std::size_t bytes) { return reallocarray(nullptr, bytes / 1024, 1024); }},
    {"aligned_alloc", [](std::size_t bytes) { return std::aligned_alloc(64, bytes); }},
    {"memalign", [](std::size_t bytes) { return memalign(64, bytes); }},
    {"posix_memalign",
     [](std::size_t bytes) {
         void* p = nullptr;
         return posix_memalign(&p, 64, bytes) == 0 ? p : nullptr;
     }},
    {"valloc", [](std::size_t bytes) { return valloc(bytes); }},
    {"pvalloc", [](std::size_t bytes) { return pvalloc(bytes); }},
    {"operator new aligned",
     [](std::size_t bytes) -> void* {
         try {
             return ::operator new(bytes, kAlignment);
         } catch (const std::bad_alloc&) {
             return nullptr;
         }
     }},
    {"operator new[] aligned",
     [](std::size_t bytes) -> void* {
         try {
             return ::operator new[](bytes, kAlignment);
         } catch (const std::bad_alloc&) {
             return nullptr;
         }
     }},
    {"operator new aligned nothrow",
     [](std::size_t bytes) { return ::operator new(bytes, kAlignment, std::nothrow); }},
};

enum class Case { WithReserve, WithoutReserve, LargerThanTheReserve };

// The child's exit status: 0 when the request went as expected.
int RequestInFullAddressSpace(const Entry& entry, Case c)
{
    if (c != Case::WithoutReserve && !platform::TakeMemoryReserve())
        return 10;
    if (!testsupport::FillAddressSpace())
        return 11;
    const std::size_t bytes = c == Case::LargerThanTheReserve ? kLargeRequest : kSmallRequest;
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // The free blocks the heap kept from the tests before (the process is a
    // copy of the test program) taken, through glibc's own function: the
    // request finds no room but the reserve's.
    while (__libc_malloc(bytes) != nullptr) {}
#endif
    const void* block = entry.request(bytes);
    if (c == Case::WithoutReserve)
        return block == nullptr ? 0 : 12;
    if (c == Case::LargerThanTheReserve)
        return block == nullptr && !platform::MemoryReserveSpent() ? 0 : 15;
    if (block == nullptr)
        return 13;
    return platform::MemoryReserveSpent() ? 0 : 14;
}

TEST(MemoryReserveHeap, EveryRequestFunctionSpendsTheReserveWhenRefused)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    for (const Entry& entry : kEntries) {
        for (const Case c : {Case::WithReserve, Case::WithoutReserve, Case::LargerThanTheReserve}) {
            SCOPED_TRACE(std::string(entry.name) + (c == Case::WithReserve ? " with the reserve"
                                                    : c == Case::WithoutReserve ? " without"
                                                                                : " too large"));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
                _exit(RequestInFullAddressSpace(entry, c));
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
            // 12: served without a reserve (the space was not full); 13:
            // refused with one; 14: served, the reserve untouched; 15: a
            // request larger than the reserve spent it.
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    }
}

// A std::bad_alloc of a refused request that nobody catches (in the
// programs: a library's static initializer, before main) ends the program
// with the start's message and status 1 while the reserve was never taken;
// one that is caught changes nothing, and after the start (the reserve
// taken) the C++ library's own end stands. A library of C that ends the
// program by exit() on a refused request before the start (the OpenMP
// runtime's constructor: "libgomp: Out of memory allocating 8 bytes",
// status 1) is followed by the start's message, its status kept; an exit
// with success, or after the start, says nothing more.
enum class After { Uncaught, Caught, ExitFailure, ExitSuccess };

struct Refusal {
    const char* name;
    bool started;  // the reserve taken before
    After after;
    int status;  // the exit status, or -signal
    bool message;
};

const Refusal kRefusals[] = {
    {"uncaught before the start", false, After::Uncaught, 1, true},
    {"caught before the start", false, After::Caught, 0, false},
    {"uncaught after the start", true, After::Uncaught, -SIGABRT, false},
    {"exit with a failure before the start", false, After::ExitFailure, 1, true},
    {"exit with success before the start", false, After::ExitSuccess, 0, false},
    {"exit with a failure after the start", true, After::ExitFailure, 1, false},
};

// Throws what the C++ library's operator new throws for a refused request;
// nothing above it may catch it.
void RequestUncaught(std::size_t bytes) noexcept
{
    void* volatile block = ::operator new(bytes);
    (void)block;
}

int RefusalInFullAddressSpace(const Refusal& r, const std::string& errors)
{
    if (r.started && !platform::TakeMemoryReserve())
        return 10;
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || dup2(file, STDERR_FILENO) < 0)
        return 17;
    if (!testsupport::FillAddressSpace())
        return 11;
    // After the start the reserve serves a small request: this one is
    // larger.
    const std::size_t bytes = r.started ? kLargeRequest : kSmallRequest;
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    while (__libc_malloc(bytes) != nullptr) {}
#endif
    switch (r.after) {
    case After::Uncaught:
        RequestUncaught(bytes);
        return 12;
    case After::Caught:
        break;
    case After::ExitFailure:
    case After::ExitSuccess:
        // As a library of C ends on a null block.
        if (std::malloc(bytes) != nullptr)
            return 12;
        std::fputs("library: Out of memory\n", stderr);
        std::exit(r.after == After::ExitFailure ? 1 : 0);
    }
    try {
        void* volatile block = ::operator new(bytes);
        (void)block;
        return 12;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

TEST(MemoryReserveHeap, AnUncaughtRefusalBeforeTheStartEndsWithTheStartsMessage)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    const std::string errors = ::testing::TempDir() + "refusal_before_start.txt";
    const std::string message = std::string(program_invocation_short_name) +
                                ": Not enough memory. The program cannot start.\n";
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        // Nothing of the parent's buffers is written again by a child's exit.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(RefusalInFullAddressSpace(r, errors));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const int end = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        // 12: the request was served (the space was not full).
        EXPECT_EQ(end, r.status);
        std::ifstream file(errors);
        const std::string written((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
        const std::string library = r.after == After::ExitFailure || r.after == After::ExitSuccess
                                        ? "library: Out of memory\n"
                                        : "";
        if (r.message)
            EXPECT_EQ(written, library + message);
        else
            EXPECT_EQ(written.find("Not enough memory"), std::string::npos) << written;
    }
    std::remove(errors.c_str());
}

}  // namespace
