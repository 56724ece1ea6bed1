// How many threads of the shared worker pool (engine/WorkerPool.h) a field
// step takes.
#pragma once

#include <cstddef>

// Threads the field steps use; 0 (the default) lets each step choose by its
// work (FieldStepThreads), any other count is used as it is.
void SetFieldStepThreadCount(unsigned count);

// Threads for a field step whose frequency computes `points` points of
// `unitsPerPoint` work units each (a far-field point costs one unit per
// unknown): one per core when every thread gets at least kFieldUnitsPerThread
// units, fewer below, one for a small grid, and no more than the cores free
// at the step's start (FreeCoreCount); the count set by
// SetFieldStepThreadCount when there is one.
inline constexpr std::size_t kFieldUnitsPerThread = 100000;
unsigned FieldStepThreads(std::size_t points, std::size_t unitsPerPoint);

// Threads for one block of a step that took `stepThreads` (FieldStepThreads):
// no more than the cores free now, since a thread the scheduler puts aside
// holds the block up for a time slice; the count set by
// SetFieldStepThreadCount when there is one.
unsigned FieldBlockThreads(unsigned stepThreads);
