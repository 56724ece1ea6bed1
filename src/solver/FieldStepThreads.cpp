#include "solver/FieldStepThreads.h"

#include "engine/LinearSolve.h"
#include "engine/WorkerPool.h"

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
    // Every block waits for its last thread: on a machine whose cores are
    // busy, threads beyond the free cores wait for the scheduler and make the
    // step slower than one thread.
    return ThreadsForWork(points * std::max<std::size_t>(1, unitsPerPoint), kFieldUnitsPerThread,
                          3);
}

unsigned FieldBlockThreads(unsigned stepThreads)
{
    if (FieldThreads.load() != 0 || stepThreads <= 1)
        return std::max(1u, stepThreads);
    return std::min(stepThreads, static_cast<unsigned>(std::max(1, FreeCoreCount(1))));
}
