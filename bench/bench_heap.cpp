/*
 * Replaces the program's global operator new and delete with malloc and free that also update
 * shared atomic counters, whichever thread calls; the byte counts move only while gHeapWatched is
 * set.
 */
#include "bench_heap.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace benchsupport {

std::atomic<std::size_t> gLargeAllocations{0};
std::atomic<std::size_t> gLargeSize{std::numeric_limits<std::size_t>::max()};
std::atomic<bool> gHeapWatched{false};
std::atomic<long long> gHeapInUse{0};
std::atomic<long long> gHeapPeak{0};

}  // namespace benchsupport

void* operator new(std::size_t n)
{
    using namespace benchsupport;
    if (n >= gLargeSize.load(std::memory_order_relaxed))
        ++gLargeAllocations;
    // malloc(0) may return null, which the test below would take for a failure.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p)
        throw std::bad_alloc();
    if (gHeapWatched.load(std::memory_order_relaxed)) {
        const long long now = gHeapInUse += static_cast<long long>(malloc_usable_size(p));
        long long peak = gHeapPeak;
        // A failed exchange reloads peak, so the loop ends once another thread has stored a value
        // at least as high.
        while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {}
    }
    return p;
}
void operator delete(void* p) noexcept
{
    using namespace benchsupport;
    if (p && gHeapWatched.load(std::memory_order_relaxed))
        gHeapInUse -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
