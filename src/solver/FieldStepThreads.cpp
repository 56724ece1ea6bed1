#include "solver/FieldStepThreads.h"

#include "engine/LinearSolve.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<unsigned> FieldThreads{0};
}

void SetFieldStepThreadCount(unsigned count) { FieldThreads.store(count); }

unsigned FieldStepThreads(std::size_t points, std::size_t unitsPerPoint)
{
    const unsigned set = FieldThreads.load();
    if (set != 0)
        return set;
    const auto cores = static_cast<std::size_t>(UsableCoreCount());
    const std::size_t units = points * std::max<std::size_t>(1, unitsPerPoint);
    const std::size_t byWork = std::clamp<std::size_t>(units / kFieldUnitsPerThread, 1, cores);
    if (byWork == 1)
        return 1;
    // Every block waits for its last thread: on a machine whose cores are
    // busy, threads beyond the free cores wait for the scheduler and make the
    // step slower than one thread.
    return static_cast<unsigned>(
        std::min<std::size_t>(byWork, static_cast<std::size_t>(FreeCoreCount())));
}

unsigned FieldBlockThreads(unsigned stepThreads)
{
    if (FieldThreads.load() != 0 || stepThreads <= 1)
        return std::max(1u, stepThreads);
    return std::min(stepThreads, static_cast<unsigned>(std::max(1, FreeCoreCount(1))));
}
