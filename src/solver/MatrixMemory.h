// Memory for the impedance matrix of a run.
//
// A matrix larger than the memory the system can still give is not asked
// for: the kernel would grant it (it overcommits), the fill would touch it,
// and the out-of-memory killer would end the program with the user's work.
// The room is the smaller of /proc/meminfo's MemAvailable and, for each
// memory cgroup the process sits in (the group itself and every group above
// it), what the group still allows: its limit (v2 memory.max, v1
// memory.limit_in_bytes) less its use (v2 memory.current, v1
// memory.usage_in_bytes), where the use leaves out the group's inactive
// file pages (memory.stat's inactive_file, v1 total_inactive_file): that
// page cache is reclaimed before the group's limit kills anything. A matrix
// that does not fit fails the step with "Not enough memory.".
//
// The block is mapped from the system on its own (no zeroing: the fill
// assigns every element, and its threads touch their own rows first); a
// block of 2 MiB or more starts on a 2 MiB boundary and asks the kernel for
// transparent huge pages (MADV_HUGEPAGE), so that its first touch takes one
// fault per 2 MiB instead of one per 4 KiB; without them it runs on small
// pages. It is kept after the run, so the next run of the same size takes it
// again without asking the system; a run of another size gives it back
// first, and so do File New and Open and a change of the model's size
// (GiveBack, FitModel). Given back, it is unmapped: the memory returns to
// the system, not to the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

// Bytes of MemAvailable in the text of /proc/meminfo; UINT64_MAX when the
// line is missing.
std::uint64_t MemAvailableBytes(std::string_view meminfo);

// What the memory cgroups of a process still allow, the tightest of them:
// `cgroups` is the text of /proc/<pid>/cgroup, `root` the folder the cgroup
// file systems are mounted under (/sys/fs/cgroup). UINT64_MAX when no group
// sets a limit.
std::uint64_t CgroupRoomBytes(std::string_view cgroups, const std::filesystem::path& root);

// The room of this process: the smaller of both figures above.
std::uint64_t AvailableMemoryBytes();

// Replaces the figure AvailableMemoryBytes gives while it lives (tests).
class ScopedAvailableMemory {
public:
    explicit ScopedAvailableMemory(std::function<std::uint64_t()> figure);
    ~ScopedAvailableMemory();
    ScopedAvailableMemory(const ScopedAvailableMemory&) = delete;
    ScopedAvailableMemory& operator=(const ScopedAvailableMemory&) = delete;

private:
    std::function<std::uint64_t()> saved_;
};

// The matrix block of the solver's runs. Take and Release are used by the
// solver thread only (runs never overlap); GiveBack and FitModel by the
// main window, which never waits for a run: a block a run still holds (an
// aborted run that has not ended yet) is given back when that run ends
// (RunEnded) or, at the latest, by the next Take.
class MatrixBlock {
public:
    // A block of `elements` values of type T, uninitialised. The kept block
    // when it has that size in bytes; otherwise the kept block is given back
    // and a new one is taken when the room allows it. Throws
    // StepFailure(FailureText::NoMemory) when it does not.
    template <class T>
    static T* Take(std::size_t elements)
    {
        return static_cast<T*>(TakeBytes(elements * sizeof(T)));
    }

    // Gives the kept block back to the system.
    static void Release();

    // Release, unless a run holds SolverLock: then that run gives the block
    // back at its end.
    static void GiveBack();

    // GiveBack, unless the kept block is the one a run of `unknowns`
    // unknowns takes: complexd elements up to `sizeThreshold` unknowns,
    // complexf above (the solver's choice of precision).
    static void FitModel(std::size_t unknowns, std::uint16_t sizeThreshold);

    // Called by the solver thread at the end of its run, holding SolverLock:
    // a give-back asked for while the run held the block happens now.
    static void RunEnded();

    // Bytes of the kept block (0 when none is kept).
    static std::size_t KeptBytes();

    // Whether blocks taken from now on ask for huge pages (on unless set
    // off; benchmarks compare both).
    static void SetHugePages(bool on);

private:
    static void* TakeBytes(std::size_t bytes);
};
