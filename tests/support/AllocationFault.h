// Fails a chosen allocation of the thread that arms it, as an exhausted
// heap would: while an AllocationFault lives, the global operator new counts
// the requests of this thread and throws std::bad_alloc for the n-th one:
// only that one (Once), or that one and every one after it (FromThenOn, a
// heap that stays exhausted). A test walks a command through its
// allocations this way and shows that a failure at any of them leaves
// nothing half done.
//
// In these two modes a request made by Qt's own code (a Qt library among the
// nearest callers) is not failed: Qt is not written to survive an exception
// thrown through its internals, so the next request of the program's code
// fails instead. The third mode (HeapExhausted) fails at malloc, calloc and
// realloc from the n-th request on, for every caller but Qt's code: the
// program's own, operator new's (judged by who asked it) and the C and C++
// libraries' (HeapFailureReachesTheProgram). Qt's requests, its containers'
// included, are passed over: Qt uses some of them without a check, which
// no program survives.
//
// The counting is done by the replacement operator new and malloc of
// AllocationWatch.h, which one source file of the test program must include;
// without it (or in a sanitizer build) nothing is counted and Fired() stays
// false, so a test asserts Fired() and Seen().
#pragma once

#include <dlfcn.h>
#include <execinfo.h>

#include <cstring>
#include <new>

namespace testsupport {

enum class FaultMode {
    Once,        // only the n-th request fails
    FromThenOn,  // the n-th request and every later one fail
    // The n-th request to the C heap and every later one fail, whoever
    // makes it (malloc returns null; operator new then throws).
    HeapExhausted,
    // Only the n-th request of the program's own code fails; Qt's requests
    // are not counted (Seen() counts the program's), so every n names a
    // request of its own.
    ProgramOnce,
};

struct AllocationFaultState {
    bool armed = false;
    bool paused = false;
    bool fired = false;
    long seen = 0;                // requests counted since arming
    long failAt = 0;              // the request to fail (from 1); 0 only counts
    void (*onFault)() = nullptr;  // runs just before the first throw; must not allocate
    FaultMode mode = FaultMode::Once;
    long failed = 0;  // requests failed
    // ProgramOnce: runs at each request counted, with its number, before it
    // is failed or served; must not allocate.
    void (*onCount)(long) = nullptr;
};

inline thread_local AllocationFaultState tAllocationFault;

class AllocationFault {
public:
    explicit AllocationFault(long failAt, void (*onFault)() = nullptr,
                             FaultMode mode = FaultMode::Once)
    {
        tAllocationFault = AllocationFaultState{true, false, false, 0, failAt, onFault, mode, 0};
    }
    ~AllocationFault() { tAllocationFault.armed = false; }
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;

    // Calls `onCount` with the number of each request counted from now on
    // (ProgramOnce): where a request's failure would find the program, in
    // one run that fails none.
    void ObserveCounts(void (*onCount)(long)) { tAllocationFault.onCount = onCount; }

    long Seen() const { return tAllocationFault.seen; }
    bool Fired() const { return tAllocationFault.fired; }
    long Failed() const { return tAllocationFault.failed; }

    // Stops the count for its lifetime (the test's own allocations).
    class Pause {
    public:
        Pause() : was_(tAllocationFault.paused) { tAllocationFault.paused = true; }
        ~Pause() { tAllocationFault.paused = was_; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        bool was_;
    };
};

// True when a Qt library is among the nearest callers of operator new.
inline bool CalledFromQt()
{
    void* frames[6];
    const int n = backtrace(frames, 6);
    for (int i = 1; i < n; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) != 0 && info.dli_fname &&
            std::strstr(info.dli_fname, "libQt6") != nullptr)
            return true;
    }
    return false;
}

// Called by the replacement operator new for every request.
inline void CountAllocation()
{
    AllocationFaultState& f = tAllocationFault;
    if (!f.armed || f.paused ||
        (f.fired && (f.mode == FaultMode::Once || f.mode == FaultMode::ProgramOnce)) ||
        f.mode == FaultMode::HeapExhausted)
        return;
    if (f.mode == FaultMode::ProgramOnce) {
        if (CalledFromQt())
            return;
        ++f.seen;
        if (f.onCount)
            f.onCount(f.seen);
        if (f.seen != f.failAt)
            return;
        if (f.onFault)
            f.onFault();
        f.fired = true;
        ++f.failed;
        throw std::bad_alloc();
    }
    if (++f.seen >= f.failAt && f.failAt > 0 && !CalledFromQt()) {
        if (!f.fired && f.onFault)
            f.onFault();
        f.fired = true;
        ++f.failed;
        throw std::bad_alloc();
    }
}

inline thread_local bool tHeapCallerCheck = false;  // a check runs (its own requests pass)
// Where a request of operator new returns to, while it asks malloc.
inline thread_local const void* tNewCaller = nullptr;

// Whether a failed request of the C heap comes back to the program as an
// exception it can catch: a request of the program's own code or of the
// C++ and C libraries (operator new throws, the program's checks throw).
// Requests made by Qt's code are passed over: Qt's containers (also their
// inline code compiled into the program) and its text layout use some of
// them without a check, and no program survives that. `caller` is where
// the request returns to.
inline bool HeapFailureReachesTheProgram(const void* caller)
{
    Dl_info info;
    return dladdr(caller, &info) == 0 || !info.dli_fname ||
           std::strstr(info.dli_fname, "libQt6") == nullptr;
}

// Called by the replacement malloc, calloc and realloc for every request,
// with the address their caller returns to: whether it fails.
inline bool HeapRequestFails(const void* caller)
{
    AllocationFaultState& f = tAllocationFault;
    if (!f.armed || f.paused || f.mode != FaultMode::HeapExhausted || tHeapCallerCheck)
        return false;
    if (++f.seen < f.failAt || f.failAt <= 0)
        return false;
    tHeapCallerCheck = true;
    const bool reaches = HeapFailureReachesTheProgram(tNewCaller ? tNewCaller : caller);
    tHeapCallerCheck = false;
    if (!reaches)
        return false;
    if (!f.fired && f.onFault)
        f.onFault();
    f.fired = true;
    ++f.failed;
    return true;
}

}  // namespace testsupport
