// A refused request as a program meets it: the program's replacement of the
// C heap (platform/MemoryReserveHeap.h) spends the memory reserve before a
// request fails, and the place that handles the refusal must take it again
// (platform::RenewMemoryReserve), or the next refusal finds none and, made
// in Qt's code, ends the program. A test program replaces the heap with its
// own counting functions, so an AllocationFault spends the reserve through
// SpendReserveAtRefusal (its onFault), which counts the refusals that found
// no reserve to spend.
#pragma once

#include "platform/MemoryReserve.h"

#include <atomic>

namespace testsupport {

inline std::atomic<int> gRefusalsWithoutReserve{0};

// An AllocationFault's onFault: the refusal spends the reserve.
inline void SpendReserveAtRefusal()
{
    if (!platform::SpendMemoryReserve())
        ++gRefusalsWithoutReserve;
}

// Holds the reserve while it lives, as a program does from its start, and
// counts the refusals that find none. At its end the reserve is left held
// and not spent (as the start's test leaves it): a spent one would make
// every later start of the test program end for want of memory.
class HeldReserve {
public:
    HeldReserve()
    {
        gRefusalsWithoutReserve = 0;
        held_ = platform::TakeMemoryReserve();
    }
    ~HeldReserve() { platform::TakeMemoryReserve(); }
    HeldReserve(const HeldReserve&) = delete;
    HeldReserve& operator=(const HeldReserve&) = delete;

    bool Taken() const { return held_; }
    // Whether the reserve is held now (taken again after every refusal).
    static bool Held() { return !platform::MemoryReserveSpent(); }
    static int RefusalsWithoutReserve() { return gRefusalsWithoutReserve; }

private:
    bool held_ = false;
};

}  // namespace testsupport
