// A plot whose arrays are refused memory as they are read: each refusal ends
// the read with AllocationError and takes again the memory reserve it spent,
// so that the next refusal finds one; a read refused nothing then loads.
#include "lobes_test_support.h"

#include "model/Arrays.h"
#include "support/AllocationWatch.h"
#include "support/ReserveAtRefusal.h"
#include "viewers/lobes/PlotData.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace lobestest;

namespace {

std::unique_ptr<PlotData> ReadRefused(const std::string& bytes)
{
    std::istringstream s(bytes);
    platform::BinaryReader in(s);
    return ReadPlotFile(in);
}

TEST(PlotMemory, ArraysRefusedInARowLeaveTheReserveHeld)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    const std::string bytes = FarFieldFile{}.Bytes();
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    int refusedArrays = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool fired = false;
        bool arrays = false;
        std::unique_ptr<PlotData> plot;
        try {
            testsupport::AllocationFault fault(n, &testsupport::SpendReserveAtRefusal);
            try {
                plot = ReadRefused(bytes);
            } catch (const AllocationError&) {
                arrays = true;
            }
            fired = fault.Fired();
        } catch (const std::bad_alloc&) {
            // Refused outside the arrays: the caller's to handle.
            platform::RenewMemoryReserve();
            fired = true;
        }
        if (!fired) {
            ASSERT_NE(plot, nullptr);
            break;
        }
        if (arrays) {
            ++refusedArrays;
            EXPECT_TRUE(reserve.Held());
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(refusedArrays, 1);
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
}

}  // namespace
