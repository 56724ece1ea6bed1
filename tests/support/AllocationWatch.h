// A replacement of the global operator new that watches allocations: while
// an AllocationWatch lives it records the largest single request and fails
// every request past kAllocationCap as an exhausted heap would, so a test
// shows that nothing was sized by a number from a file without asking the
// machine for the memory.
//
// The same replacement counts the requests for an armed AllocationFault
// (AllocationFault.h) and fails the one it names. For its HeapExhausted mode
// malloc, calloc and realloc are replaced too (they hand over to glibc's own
// allocator, so free and every other function of the heap stay glibc's).
//
// The replacement functions are defined here, not inline: include this
// header in exactly one source file of a test program.
//
// Not in a thread-sanitizer build: there the sanitizer's own operator new
// must stay. A replacement made by this program would be the caller of every
// allocation, so the sanitizer could no longer tell the allocations that
// Qt's uninstrumented libraries make for themselves (and hand between their
// own threads) from those of this program. The watch then records nothing
// (Largest is 0) and the sanitizer's allocator has limits of its own. Nor
// malloc in an address-sanitizer build, whose allocator is its own.
#pragma once

#include "support/AllocationFault.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport {

inline constexpr std::size_t kAllocationCap = std::size_t{64} << 20;  // 64 MiB

inline std::atomic<bool> gAllocationWatched{false};
inline std::atomic<std::size_t> gLargestAllocation{0};

class AllocationWatch {
public:
    AllocationWatch()
    {
        gLargestAllocation = 0;
        gAllocationWatched = true;
    }
    ~AllocationWatch() { gAllocationWatched = false; }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    std::size_t Largest() const { return gLargestAllocation; }
};

}  // namespace testsupport

#if !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t size)
{
    using namespace testsupport;
    CountAllocation();
    if (gAllocationWatched) {
        if (size > kAllocationCap)
            throw std::bad_alloc();
        std::size_t seen = gLargestAllocation;
        while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {}
    }
    // Judged by who asked operator new.
    tNewCaller = __builtin_return_address(0);
    void* p = std::malloc(size ? size : 1);
    tNewCaller = nullptr;
    if (p)
        return p;
    throw std::bad_alloc();
}
// The nothrow form as the standard library defines it, through the one
// above. Without it an address-sanitizer build would hand a nothrow request
// (std::stable_sort's buffer) to the sanitizer's allocator, and the delete
// above would give that block to free: a mismatch the sanitizer ends the
// program for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) noexcept
{
    if (testsupport::HeapRequestFails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept
{
    if (testsupport::HeapRequestFails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept
{
    // A request to shrink to nothing frees; it never fails.
    if (size != 0 && testsupport::HeapRequestFails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, size);
}
}
#endif
