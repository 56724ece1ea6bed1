// A save command walked through its requests: each request of a save that
// works is refused in turn, twice in a row, the refusal spending the memory
// reserve as a program's heap does (ReserveAtRefusal.h). The replacement
// operator new of AllocationWatch.h must be in the test program.
#pragma once

#include "support/AllocationFault.h"
#include "support/ReserveAtRefusal.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace testsupport {

// Runs `save` once counting its requests (`prepare` before it), then, for
// every request, twice: `prepare`, `save` with that request refused, and
// `afterRefusal` when the refusal was made (a request Qt made itself is
// never refused). A refusal that leaves `save` is a failure: no event guard
// would catch it. Returns how many runs were refused.
inline int RefuseEachRequestTwice(const std::function<void()>& prepare,
                                  const std::function<void()>& save,
                                  const std::function<void()>& afterRefusal)
{
    long requests = 0;
    prepare();
    {
        AllocationFault count(0);
        save();
        requests = count.Seen();
    }
    int refused = 0;
    for (long n = 1; n <= requests; ++n) {
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(::testing::Message() << "request " << n << ", refusal " << round);
            prepare();
            bool fired = false;
            {
                AllocationFault fault(n, &SpendReserveAtRefusal);
                try {
                    save();
                } catch (const std::bad_alloc&) {
                    // In a program it would reach Qt's event loop.
                    ADD_FAILURE() << "the refusal left the command";
                    platform::RenewMemoryReserve();
                }
                fired = fault.Fired();
            }
            if (!fired)
                continue;
            ++refused;
            afterRefusal();
            if (::testing::Test::HasFailure())
                return refused;
        }
    }
    return refused;
}

}  // namespace testsupport
