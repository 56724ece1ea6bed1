// Memory for the impedance matrix of a run.
//
// A matrix larger than the memory the system can still give is not asked
// for: the kernel would grant it (it overcommits), the fill would touch it,
// and the out-of-memory killer would end the program with the user's work.
// The room is the smaller of /proc/meminfo's MemAvailable and, for each
// memory cgroup the process sits in (v2 memory.max less memory.current, v1
// memory.limit_in_bytes less memory.usage_in_bytes, the group itself and
// every group above it), what the group still allows. A matrix that does not
// fit fails the step with "Not enough memory.".
//
// The block is left as the system gives it (no zeroing): the fill assigns
// every element, and its threads touch their own rows first. It is kept
// after the run, so the next run of the same size takes it again without
// asking the system; a run of another size gives it back first.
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

// The matrix block of the solver's runs. Used by the solver thread only
// (runs never overlap).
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

    // Bytes of the kept block (0 when none is kept).
    static std::size_t KeptBytes();

private:
    static void* TakeBytes(std::size_t bytes);
};
