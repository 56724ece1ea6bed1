// The replaced request functions of the C heap (platform/MemoryReserveHeap.h,
// as every program's main file includes it), each in a child process whose
// address space is full: a request the system refuses spends the memory
// reserve and is then served; without a reserve it is refused. Every
// function a program or its libraries take a block with is tried, the C++
// library's aligned operator new among them (it asks aligned_alloc).
#include "platform/MemoryReserveHeap.h"
#include "support/ChildCase.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {

// Less than the reserve, more than a heap keeps free at its top.
constexpr std::size_t kRequest = std::size_t{8} << 20;
constexpr std::align_val_t kAlignment{64};

struct Entry {
    const char* name;
    void* (*request)();
};

const Entry kEntries[] = {
    {"malloc", [] { return std::malloc(kRequest); }},
    {"calloc", [] { return std::calloc(kRequest / 1024, 1024); }},
    {"realloc", [] { return std::realloc(nullptr, kRequest); }},
    {"reallocarray", [] { return reallocarray(nullptr, kRequest / 1024, 1024); }},
    {"aligned_alloc", [] { return std::aligned_alloc(64, kRequest); }},
    {"memalign", [] { return memalign(64, kRequest); }},
    {"posix_memalign",
     [] {
         void* p = nullptr;
         return posix_memalign(&p, 64, kRequest) == 0 ? p : nullptr;
     }},
    {"valloc", [] { return valloc(kRequest); }},
    {"pvalloc", [] { return pvalloc(kRequest); }},
    {"operator new aligned",
     []() -> void* {
         try {
             return ::operator new(kRequest, kAlignment);
         } catch (const std::bad_alloc&) {
             return nullptr;
         }
     }},
    {"operator new[] aligned",
     []() -> void* {
         try {
             return ::operator new[](kRequest, kAlignment);
         } catch (const std::bad_alloc&) {
             return nullptr;
         }
     }},
    {"operator new aligned nothrow",
     [] { return ::operator new(kRequest, kAlignment, std::nothrow); }},
};

// In the child: the address space limited to what it uses and 64 MiB more,
// and that room taken by mappings of its own down to the last page.
bool FillAddressSpace()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = testsupport::AddressSpaceOfProcess() + (std::uint64_t{64} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    for (std::size_t size = std::size_t{64} << 20; size >= 4096;) {
        if (mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) ==
            MAP_FAILED)
            size /= 2;
    }
    return true;
}

// The child's exit status: 0 when the request went as expected.
int RequestInFullAddressSpace(const Entry& entry, bool reserve)
{
    if (reserve && !platform::TakeMemoryReserve())
        return 10;
    if (!FillAddressSpace())
        return 11;
    const void* block = entry.request();
    if (!reserve)
        return block == nullptr ? 0 : 12;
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
        for (const bool reserve : {true, false}) {
            SCOPED_TRACE(std::string(entry.name) + (reserve ? " with the reserve" : " without"));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
                _exit(RequestInFullAddressSpace(entry, reserve));
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
            // 12: served without a reserve (the space was not full); 13:
            // refused with one; 14: served, the reserve untouched.
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    }
}

}  // namespace
