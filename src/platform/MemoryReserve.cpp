#include "platform/MemoryReserve.h"

#include <errno.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <typeinfo>

namespace platform {

namespace {

// The reserve's state. The block and the state change together, under the
// lock: the state says held exactly while a block is held. Readers of the
// state alone (MemoryReserveSpent) read the atomic.
enum class State { NeverTaken, Held, Spent };

// A pthread mutex: made without the heap, taken by the heap's replacement
// functions on a refusal. A fork holds it (pthread_atfork), so that a child
// never starts with it taken by a thread it does not have.
std::mutex gLock;
std::atomic<State> gState{State::NeverTaken};
void* gBlock = nullptr;
// How often the reserve was given back: a refused request whose mark is
// older makes its request again.
std::atomic<unsigned long> gGiven{0};
std::atomic<void (*)()> gTakeHook{nullptr};

void HoldLockOverFork()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork([] { gLock.lock(); }, [] { gLock.unlock(); }, [] { gLock.unlock(); });
    });
}

// Gives the held block back; the lock is held. The count rises after the
// room is free, so a request that sees it risen finds the room.
void GiveBackLocked()
{
    munmap(gBlock, kMemoryReserveBytes);
    gBlock = nullptr;
    gGiven.fetch_add(1);
    gState.store(State::Spent);
}

// Writes all of `text` to stderr, with nothing allocated.
void WriteToStderr(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

std::atomic<std::terminate_handler> gPreviousTerminate{nullptr};
std::atomic<bool> gTerminateInstalled{false};

// Whether the exception being handled is the C++ library's or Qt's for a
// refused request: a std::bad_alloc (std::bad_array_new_length for an
// array too long to ask for). Its type is read, nothing is allocated (a
// rethrow would allocate, with no memory left).
bool HandlingBadAlloc()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr &&
           (*type == typeid(std::bad_alloc) || *type == typeid(std::bad_array_new_length));
}

// The start's message for want of memory, as the program's start writes it.
void WriteStartWithoutMemory()
{
    WriteToStderr(program_invocation_short_name);
    WriteToStderr(": ");
    WriteToStderr(kNotEnoughMemory);
    WriteToStderr(" The program cannot start.\n");
}

// std::terminate while the reserve was never taken: the program's own start
// has not come (its libraries' constructors run, or its main has not yet
// taken the reserve). A std::bad_alloc nobody caught ends the program with
// its message, as the start's own refusal does; anything else goes to the
// handler that was there before.
[[noreturn]] void TerminateBeforeStart()
{
    if (gState.load() == State::NeverTaken && HandlingBadAlloc()) {
        WriteStartWithoutMemory();
        _exit(1);
    }
    if (std::terminate_handler previous = gPreviousTerminate.load())
        previous();
    std::abort();
}

// exit() with a failure while the reserve was never taken, after a request
// was refused: a library met the refusal before the program's start and
// ended the program itself. The OpenMP runtime does so in its constructor,
// before main, for the few bytes of its processor set ("libgomp: Out of
// memory allocating 8 bytes", status 1): the program's own line follows
// the library's, and the status stays. A program that took the reserve has
// started, and says its own ends; _exit, as the start's own ends use, calls
// nothing here.
void ExitBeforeStart(int status, void*)
{
    if (status != 0 && gState.load() == State::NeverTaken)
        WriteStartWithoutMemory();
}

// At the first request refused before the reserve was ever taken: a
// std::bad_alloc it may become (the C++ library's operator new throws one
// for a refused malloc, Qt throws one for a null block) is thrown where the
// program cannot catch it, in a library's static initializer, and ended the
// program by abort(); a library of C may end it by exit() instead. Both
// are installed only then: a start that meets no refusal keeps the C++
// library's handler and its exit as they are. Neither set_terminate nor
// on_exit allocates while the C library has room for a few exit functions
// (a refused one leaves the exit without the line).
void EndUncaughtRefusalBeforeStart()
{
    if (gTerminateInstalled.exchange(true))
        return;
    gPreviousTerminate.store(std::set_terminate(TerminateBeforeStart));
    on_exit(ExitBeforeStart, nullptr);
}

}  // namespace

bool TakeMemoryReserve() noexcept
{
    // Outside the lock: registering the fork handlers may allocate.
    HoldLockOverFork();
    if (gState.load() == State::Held)
        return true;
    // Address space only: the limit counts it whether or not a page of it is
    // ever touched, and the pages are never touched.
    void* block = mmap(nullptr, kMemoryReserveBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return gState.load() == State::Held;
    if (void (*hook)() = gTakeHook.load())
        hook();
    {
        const std::lock_guard<std::mutex> guard(gLock);
        if (gState.load() != State::Held) {
            gBlock = block;
            gState.store(State::Held);
            return true;
        }
    }
    // Another thread took one meanwhile.
    munmap(block, kMemoryReserveBytes);
    return true;
}

bool SpendMemoryReserve() noexcept
{
    if (gState.load() != State::Held)
        return false;
    const std::lock_guard<std::mutex> guard(gLock);
    if (gState.load() != State::Held)
        return false;
    GiveBackLocked();
    return true;
}

unsigned long MemoryReserveMark() noexcept { return gGiven.load(); }

bool SpendMemoryReserveFor(std::size_t bytes, unsigned long& mark) noexcept
{
    if (gState.load() == State::NeverTaken) {
        EndUncaughtRefusalBeforeStart();
        return false;
    }
    if (bytes > kMemoryReserveBytes)
        return false;
    // Under the lock: a thread giving the reserve back now has its room free
    // and its count raised by the time this one looks.
    const std::lock_guard<std::mutex> guard(gLock);
    if (gState.load() == State::Held)
        GiveBackLocked();
    const unsigned long given = gGiven.load();
    if (given == mark)
        return false;
    mark = given;
    return true;
}

bool MemoryReserveSpent() noexcept { return gState.load() == State::Spent; }

void RenewMemoryReserve() noexcept
{
    if (MemoryReserveSpent())
        TakeMemoryReserve();
}

void SetMemoryReserveTakeHook(void (*hook)()) noexcept { gTakeHook.store(hook); }

bool AddressSpaceShort(std::size_t bytes) noexcept
{
    if (MemoryReserveSpent())
        return true;
    void* probe =
        mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return true;
    munmap(probe, bytes);
    return false;
}

}  // namespace platform
