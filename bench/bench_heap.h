// The heap watch of the benchmarks: velmor_bench replaces the global
// operator new once (bench_heap.cpp) so that a benchmark can count large
// allocations or follow the bytes in use during a run.
#pragma once

#include <atomic>
#include <cstddef>
#include <limits>

namespace benchsupport {

// Allocations of at least gLargeSize bytes are counted in gLargeAllocations
// (the size is the largest std::size_t, that is none, unless a benchmark sets
// it).
extern std::atomic<std::size_t> gLargeAllocations;
extern std::atomic<std::size_t> gLargeSize;

extern std::atomic<bool> gHeapWatched;
extern std::atomic<long long> gHeapInUse;
extern std::atomic<long long> gHeapPeak;

// Follows the heap while it lives: Peak() is the largest growth of the bytes
// allocated through operator new, less those freed, since its construction
// (usable sizes as malloc gives them). One at a time.
class HeapPeak {
public:
    HeapPeak()
    {
        gHeapInUse = 0;
        gHeapPeak = 0;
        gHeapWatched = true;
    }
    ~HeapPeak() { gHeapWatched = false; }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    long long Peak() const { return gHeapPeak; }
};

}  // namespace benchsupport
