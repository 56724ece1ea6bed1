// A matrix element that holds the solver's fill: it waits until the test lets
// the fill go on (gFillReleased) or the run that entered it is told to stop
// (unless gHoldThroughStop, which keeps it held like a long fill), then gives
// the engine's own element (gEngineFreeSpace). gFillEntered tells the test
// that the fill has started, so a test can act while a step is running.
#pragma once

#include "engine/BlockFill.h"
#include "solver/Thread_MatrixFilling.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace solvertest {

inline std::atomic<bool> gFillEntered{false};
inline std::atomic<bool> gFillReleased{false};
inline std::atomic<bool> gHoldThroughStop{false};
// The run whose fill is held (the first to enter); reset with gFillEntered.
inline std::atomic<const Thread_MatrixFilling*> gHeldRun{nullptr};
inline BasisElementFn gEngineFreeSpace = nullptr;

inline complexd HeldElement(const Wire* a, std::int32_t b, std::uint16_t c, const Wire* d,
                            std::int32_t e, std::uint16_t f, const Wire* g, std::int32_t h,
                            std::uint16_t i, const Wire* j, std::int32_t k, std::uint16_t l)
{
    if (!gFillEntered) {
        const Thread_MatrixFilling* none = nullptr;
        gHeldRun.compare_exchange_strong(none, CurrentSolverThread());
        gFillEntered = true;
    }
    const Thread_MatrixFilling* thread = gHeldRun.load();
    while (!gFillReleased) {
        if (!gHoldThroughStop && thread != nullptr && thread->Terminated())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return gEngineFreeSpace(a, b, c, d, e, f, g, h, i, j, k, l);
}

}  // namespace solvertest
