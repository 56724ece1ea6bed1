#include "engine/LinearSolve.h"

#include "engine/WorkerPool.h"
#include "platform/MemoryReserve.h"

#include <dirent.h>
#include <elf.h>
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

extern "C" {
void zgetrf_(const int* m, const int* n, complexd* a, const int* lda, int* ipiv, int* info);
void cgetrf_(const int* m, const int* n, complexf* a, const int* lda, int* ipiv, int* info);
void zgetrs_(const char* trans, const int* n, const int* nrhs, const complexd* a, const int* lda,
             const int* ipiv, complexd* b, const int* ldb, int* info, std::size_t trans_len);
void cgetrs_(const char* trans, const int* n, const int* nrhs, const complexf* a, const int* lda,
             const int* ipiv, complexf* b, const int* ldb, int* info, std::size_t trans_len);
// OpenBLAS's thread count, when the BLAS linked is OpenBLAS (null otherwise).
void openblas_set_num_threads(int threads) __attribute__((weak));
int openblas_get_num_threads() __attribute__((weak));
}

static_assert(sizeof(int) == sizeof(std::int32_t), "LAPACK integers are 32-bit here");

namespace {

// Running tasks of the whole system (the calling thread among them), from
// /proc/stat's procs_running, the least of `readings` readings half a
// millisecond apart (a compiler or a test that runs for an instant is no
// load); -1 when it cannot be read.
int RunningTasks(int readings)
{
    int least = -1;
    for (int k = 0; k < readings; ++k) {
        if (k > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::ifstream in("/proc/stat");
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const int running = ProcsRunning(text);
        if (running >= 0)
            least = least < 0 ? running : std::min(least, running);
    }
    return least;
}

// The factorisation's thread count set for tests (0: its own choice).
std::atomic<int> gLapackThreadsSet{0};

// The name the library's workers inherit from the thread that starts them.
constexpr const char* kWorkerName = "velmor-lapack";

// Threads of this process whose name is `name`.
int ThreadsNamed(const char* name)
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    const std::string wanted = std::string(name) + "\n";
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string text((std::istreambuf_iterator<char>(comm)), std::istreambuf_iterator<char>());
        if (text == wanted)
            ++count;
    }
    closedir(tasks);
    return count;
}

// Whether the system gives this process one more thread now: a thread of
// our own is started and ended, and once it is gone from the process (the
// system counts a thread against a limit until then), true. Refused: false.
bool ProbeThreadStart()
{
    std::atomic<pid_t> id{0};
    try {
        StartThread([&id] { id.store(gettid()); }).join();
    } catch (const std::exception&) {
        // Refused by the system (or no memory for its start): a reserve the
        // refusal spent is taken again.
        platform::RenewMemoryReserve();
        return false;
    }
    const std::string task = "/proc/self/task/" + std::to_string(id.load());
    while (access(task.c_str(), F_OK) == 0)
        std::this_thread::yield();
    return true;
}

// The processors this process may run on.
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The library's work buffers and the room held for them. OpenBLAS keeps a
// table of buffers (blas_memory_alloc): a call of a routine that needs one
// (a factorisation, a solve) takes the first buffer no one is using for the
// call's while, and each worker thread takes one as it starts and keeps it
// for its life; a buffer is mapped on its first use (private, anonymous,
// readable and writable, of the size of its build: kLapackBufferBytes on
// x86-64) and kept for the life of the process. Where the system refuses
// that mapping (an address-space limit, a strict overcommit) the library
// asks again without end, on one core, and the call (or the factorisation
// waiting for its worker) never returns.
//
// So every user of the library's buffers is counted: a call from its start
// to its end (CallerBuffer), a worker from its start on (LibraryThreads).
// The library maps a new buffer only when every buffer it has is in use, so
// it maps at most as many more as there are users beyond its buffers; that
// many rooms are held, each a mapping of the size the library asks for with
// its protections, taken when a user comes (where a refusal can still end
// the run with its message, or leave a worker unstarted) and given back
// when users leave. The library's calls of mmap are led through LibraryMap
// (its entry of mmap in its table of imported functions is changed once,
// RouteLibraryMaps), which maps a buffer over a held room in one step
// (MAP_FIXED replaces the room; no other mapping can come between), grows a
// room smaller than the request in one step (mremap), and learns the size
// the library asks for, which every later room takes. Another thread's
// mapping can take no room: a room is held until a buffer takes it, whichever
// thread of the library asks, and every user that may ask has one. A request
// that no room serves and the system refuses all the same (a room that
// could not grow to it) ends the program with the message naming memory,
// where the library would ask again for ever.
class BufferRooms {
public:
    enum class Entry { Served, RoomTaken, Refused };

    // One more user. RoomTaken: a room was taken for the buffer it may need;
    // Served: a buffer or a room is there for it already; Refused: the
    // system refused the room (the user is not counted).
    static Entry Enter()
    {
        RouteLibraryMaps();
        const std::lock_guard<std::mutex> guard(gLock);
        Entry entry = Entry::Served;
        if (gUsers + 1 > gMapped + gRoomCount) {
            const std::size_t bytes = gAskedBytes.load();
            void* room =
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (room == MAP_FAILED)
                return Entry::Refused;
            if (!Routed() || gRoomCount == kMostRooms) {
                // The library's requests cannot be led to the room (not
                // found in its table): it is only a check then, and given
                // back.
                munmap(room, bytes);
            } else {
                gRooms[gRoomCount++] = {room, bytes};
            }
            entry = Entry::RoomTaken;
        }
        ++gUsers;
        return entry;
    }

    // A user leaves: the rooms no user may need any more are given back.
    static void Leave()
    {
        const std::lock_guard<std::mutex> guard(gLock);
        --gUsers;
        while (gRoomCount > 0 && gUsers < gMapped + gRoomCount) {
            const Room& room = gRooms[--gRoomCount];
            munmap(room.start, room.bytes);
        }
    }

    // Whether the library's mmap is led through LibraryMap.
    static bool Routed() { return gRouted.load(); }

    static void SetAskedBytes(std::size_t bytes) { gAskedBytes.store(bytes); }

private:
    struct Room {
        void* start;
        std::size_t bytes;
    };

    // The library's mmap. A request for a buffer (no address, private and
    // anonymous, of a megabyte or more) is mapped over a held room; with no
    // room held it goes to the system as it is, as every other request
    // does.
    static void* LibraryMap(void* address, std::size_t bytes, int protection, int flags, int fd,
                            off_t offset)
    {
        constexpr int kBuffer = MAP_PRIVATE | MAP_ANONYMOUS;
        constexpr std::size_t kLeastBuffer = std::size_t{1} << 20;
        if (address != nullptr || fd != -1 || (flags & ~MAP_NORESERVE) != kBuffer ||
            bytes < kLeastBuffer)
            return mmap(address, bytes, protection, flags, fd, offset);
        gAskedBytes.store(bytes);
        const std::lock_guard<std::mutex> guard(gLock);
        void* block = MAP_FAILED;
        if (gRoomCount > 0) {
            const Room room = gRooms[--gRoomCount];
            block = IntoRoom(room, bytes, protection, flags);
        }
        if (block == MAP_FAILED)
            block = mmap(address, bytes, protection, flags, fd, offset);
        if (block == MAP_FAILED)
            EndForRefusedBuffer();
        ++gMapped;
        return block;
    }

    // A buffer the system refused and no room served: the library would ask
    // for it again for ever, on one core, and its call never return. The
    // program ends with the message naming memory instead (status 1), as
    // nothing can be handed back through the library's code. Nothing is
    // allocated on the way.
    [[noreturn]] static void EndForRefusedBuffer()
    {
        const LapackMemoryRefused refusal;
        for (const char* part :
             {static_cast<const char*>(program_invocation_short_name), ": ",
              platform::kNotEnoughMemory, " The program ends: ", refusal.what(), ".\n"}) {
            std::size_t left = std::strlen(part);
            while (left > 0) {
                const ssize_t written = write(STDERR_FILENO, part, left);
                if (written <= 0 && errno != EINTR)
                    break;
                if (written > 0) {
                    part += written;
                    left -= static_cast<std::size_t>(written);
                }
            }
        }
        _exit(1);
    }

    // The buffer of `bytes` in `room`: over it in one step where it is large
    // enough (the rest given back), else the room grown to the request in
    // one step. MAP_FAILED when neither is done (a kernel that counts both,
    // or no room to grow): the room is given back then, and the request
    // goes to the system with its room free.
    static void* IntoRoom(const Room& room, std::size_t bytes, int protection, int flags)
    {
        if (room.bytes >= bytes) {
            void* block = mmap(room.start, bytes, protection, flags | MAP_FIXED, -1, 0);
            if (block == MAP_FAILED) {
                munmap(room.start, room.bytes);
                return MAP_FAILED;
            }
            if (room.bytes > bytes)
                munmap(static_cast<char*>(room.start) + bytes, room.bytes - bytes);
            return block;
        }
        void* grown = mremap(room.start, room.bytes, bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED) {
            munmap(room.start, room.bytes);
            return MAP_FAILED;
        }
        // The room's pages were never touched: mapped again with the
        // request's protections and flags, in one step.
        void* block = mmap(grown, bytes, protection, flags | MAP_FIXED, -1, 0);
        if (block == MAP_FAILED)
            munmap(grown, bytes);
        return block;
    }

    // Changes the library's entry of mmap to LibraryMap, once: the entry of
    // its table of imported functions (the jump-slot relocation named mmap
    // of the shared library whose name holds "openblas").
    static void RouteLibraryMaps()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            dl_iterate_phdr(
                [](dl_phdr_info* info, std::size_t, void*) -> int {
                    if (info->dlpi_name == nullptr ||
                        std::strstr(info->dlpi_name, "openblas") == nullptr)
                        return 0;
                    return RouteMapsOf(*info) ? 1 : 0;
                },
                nullptr);
        });
    }

    static bool RouteMapsOf(const dl_phdr_info& info)
    {
#if !defined(__x86_64__)
        (void)info;
        return false;
#endif
        const ElfW(Dyn)* dynamic = nullptr;
        for (int i = 0; i < info.dlpi_phnum; ++i)
            if (info.dlpi_phdr[i].p_type == PT_DYNAMIC)
                dynamic =
                    reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
        if (dynamic == nullptr)
            return false;
        const ElfW(Rela)* relocations = nullptr;
        std::size_t relocationBytes = 0;
        const ElfW(Sym)* symbols = nullptr;
        const char* names = nullptr;
        // glibc's loader has moved the addresses of these entries by the
        // library's base; one that has not, leaves them below it.
        const auto at = [&info](ElfW(Addr) address) {
            return address < info.dlpi_addr ? address + info.dlpi_addr : address;
        };
        for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_JMPREL)
                relocations = reinterpret_cast<const ElfW(Rela)*>(at(d->d_un.d_ptr));
            else if (d->d_tag == DT_PLTRELSZ)
                relocationBytes = d->d_un.d_val;
            else if (d->d_tag == DT_SYMTAB)
                symbols = reinterpret_cast<const ElfW(Sym)*>(at(d->d_un.d_ptr));
            else if (d->d_tag == DT_STRTAB)
                names = reinterpret_cast<const char*>(at(d->d_un.d_ptr));
        }
        if (relocations == nullptr || symbols == nullptr || names == nullptr)
            return false;
        for (std::size_t i = 0; i < relocationBytes / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela)& r = relocations[i];
            if (ELF64_R_TYPE(r.r_info) != R_X86_64_JUMP_SLOT ||
                std::strcmp(names + symbols[ELF64_R_SYM(r.r_info)].st_name, "mmap") != 0)
                continue;
            auto* slot = reinterpret_cast<void**>(info.dlpi_addr + r.r_offset);
            // The table may lie in the part the loader made read-only.
            const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
            auto* start =
                reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(slot) & ~(page - 1));
            if (mprotect(start, page, PROT_READ | PROT_WRITE) != 0)
                return false;
            *slot = reinterpret_cast<void*>(&LibraryMap);
            gRouted.store(true);
            return true;
        }
        return false;
    }

    // The most rooms held at once: one for each worker the library may have
    // and for as many calls again.
    static constexpr int kMostRooms = 2 * static_cast<int>(kMaxPoolThreads) + 2;
    static inline std::mutex gLock;
    static inline int gUsers = 0;   // calls running and workers started
    static inline int gMapped = 0;  // buffers the library has mapped
    static inline Room gRooms[kMostRooms] = {};
    static inline int gRoomCount = 0;
    static inline std::atomic<std::size_t> gAskedBytes{kLapackBufferBytes};
    static inline std::atomic<bool> gRouted{false};
};

// Runs after a room for a buffer is held and before the library maps it
// (SetLapackRoomHook; tests only).
std::atomic<void (*)()> gRoomHook{nullptr};

// Counts a call of the library as a user of its buffers while it lives
// (BufferRooms); LapackMemoryRefused when the system refuses the room of a
// buffer the call may need.
class CallerBuffer {
public:
    CallerBuffer()
    {
        if (openblas_set_num_threads == nullptr)
            return;
        const BufferRooms::Entry entry = BufferRooms::Enter();
        if (entry == BufferRooms::Entry::Refused)
            throw LapackMemoryRefused();
        entered_ = true;
        if (entry == BufferRooms::Entry::RoomTaken)
            if (void (*hook)() = gRoomHook.load())
                hook();
    }
    ~CallerBuffer()
    {
        if (entered_)
            BufferRooms::Leave();
    }
    CallerBuffer(const CallerBuffer&) = delete;
    CallerBuffer& operator=(const CallerBuffer&) = delete;

private:
    bool entered_ = false;
};

// The library's threads. The program loads it with one thread
// (engine/LapackLoad.h) and keeps it there between calls: idle workers wait
// for work by spinning, on the cores the next fill wants. A factorisation
// given more threads (LapackThreadsFor) raises the count while it runs and
// puts one back at its end; such factorisations take turns, so that none
// sets the count under another.
//
// The library starts a worker it is asked for without looking whether the
// system gave it: a refused worker stays in its table and the next threaded
// call waits for it for ever. So the workers are asked for one at a time,
// each after a probe thread of our own has started and ended (under a
// thread or memory limit the probe is refused and the raise stops there),
// and each start is checked: a worker inherits the name of the thread that
// started it, so the workers are counted by the name the raising thread
// takes for the while. A worker refused all the same (another task took the
// room between the probe and the start) leaves its slot empty; the library
// hands a call's work to its slots from the first on, so the count is held
// below that slot from then on, and no call ever waits for it.
class LibraryThreads {
public:
    LibraryThreads(int n, bool factorisation)
    {
        if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr)
            return;
        State& state = TheState();
        int wanted = 1;
        if (factorisation && n >= kThreadedOrder) {
            const int online = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
            const int usable = std::min(UsableCores(), online);
            const int chosen = gLapackThreadsSet.load();
            wanted = chosen > 0 ? std::min(chosen, static_cast<int>(kMaxPoolThreads))
                                : LapackThreadsFor(n, state.Ceiling(usable), usable, online,
                                                   RunningTasks(3));
        }
        if (wanted > 1) {
            turn_ = std::unique_lock<std::mutex>(state.turn);
            openblas_set_num_threads(state.Raise(wanted));
        } else if (openblas_get_num_threads() != 1) {
            // A count another caller of the library left.
            openblas_set_num_threads(1);
        }
    }
    ~LibraryThreads()
    {
        if (turn_.owns_lock())
            openblas_set_num_threads(1);
    }
    LibraryThreads(const LibraryThreads&) = delete;
    LibraryThreads& operator=(const LibraryThreads&) = delete;

    static LapackThreadState Report()
    {
        if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr)
            return {};
        State& state = TheState();
        const std::lock_guard<std::mutex> turn(state.turn);
        return {state.started, state.workers, state.refused, state.forked.load()};
    }

private:
    struct State {
        std::mutex turn;
        // The count the library started with: 1 once the start code has
        // done its work. Started with more (the program could not start
        // itself again), it keeps the workers it has, and no call asks it
        // for more: it never starts a worker then.
        int started = 1;
        // Workers the library has started for factorisations (started 1).
        int workers = 0;
        // A worker was refused: the count stays below its slot.
        bool refused = false;
        // The process forked once the library had workers: its fork handler
        // has ended them, and its next call that sets the count would start
        // them all at once (SIGINT on a refusal); so no call asks for more
        // than one thread from then on. A fork before the first worker
        // leaves none to start again, and counts for nothing. The
        // programs' own starts never fork (platform/Launcher.h spawns,
        // which runs no fork handler): this guards a fork by anyone else.
        std::atomic<bool> forked{false};
        // A worker was asked for (set before the library is asked).
        std::atomic<bool> raised{false};

        // The most threads a factorisation may have on `usable` cores.
        int Ceiling(int usable) const
        {
            if (forked.load())
                return 1;
            if (started > 1)
                return started;
            return refused ? workers + 1 : std::min(usable, static_cast<int>(kMaxPoolThreads));
        }

        // Starts workers up to `wanted` threads as far as the system gives
        // them; returns the count a call may use. `turn` held.
        int Raise(int wanted)
        {
            if (forked.load())
                return 1;
            if (started > 1)
                return std::min(wanted, started);
            while (workers + 1 < wanted && !refused) {
                if (!ProbeThreadStart())
                    break;
                // A worker takes a work buffer as it starts, and waits for
                // its mapping for ever when it is refused: it is counted as
                // a user of the buffers first, with a room held for it
                // where it may need one (BufferRooms).
                const BufferRooms::Entry entry = BufferRooms::Enter();
                if (entry == BufferRooms::Entry::Refused)
                    break;
                if (entry == BufferRooms::Entry::RoomTaken)
                    if (void (*hook)() = gRoomHook.load())
                        hook();
                const int before = workers;
                const NamedCaller named;
                raised.store(true);
                openblas_set_num_threads(before + 2);
                const int count = named.Count();
                if (count == before + 1) {
                    workers = before + 1;
                } else {
                    refused = true;
                    // Not started: it takes no buffer. (A count that cannot
                    // be read keeps it counted.)
                    if (count == before)
                        BufferRooms::Leave();
                }
            }
            return std::min(wanted, workers + 1);
        }
    };

    // The calling thread under the name the workers it starts inherit.
    class NamedCaller {
    public:
        NamedCaller()
        {
            named_ = pthread_getname_np(pthread_self(), previous_, sizeof previous_) == 0 &&
                     pthread_setname_np(pthread_self(), kWorkerName) == 0;
        }
        ~NamedCaller()
        {
            if (named_)
                pthread_setname_np(pthread_self(), previous_);
        }
        NamedCaller(const NamedCaller&) = delete;
        NamedCaller& operator=(const NamedCaller&) = delete;

        // Threads of the process so named, less the caller; -1 when they
        // cannot be counted (then no start counts as checked).
        int Count() const { return named_ ? ThreadsNamed(kWorkerName) - 1 : -1; }

    private:
        char previous_[32] = {};
        bool named_ = false;
    };

    static State& TheState()
    {
        // Never freed: the library may be called while the program ends.
        static State* const state = [] {
            auto* s = new State;
            s->started = std::max(1, openblas_get_num_threads());
            pthread_atfork(
                [] {
                    State& forking = TheState();
                    if (forking.started > 1 || forking.raised.load())
                        forking.forked.store(true);
                },
                nullptr, nullptr);
            return s;
        }();
        return *state;
    }

    // First: a call refused its buffer raises no thread.
    CallerBuffer buffer_;
    std::unique_lock<std::mutex> turn_;
};

template <typename C>
bool IsFinite(const C& c)
{
    return std::isfinite(c.real()) && std::isfinite(c.imag());
}

// The calling thread's record of its factorisations (RecordFactorisationsIn).
thread_local std::atomic<bool>* tFactorising = nullptr;

// Holds the calling thread's record set while it lives.
class FactorisationMark {
public:
    FactorisationMark() : flag_(tFactorising)
    {
        if (flag_ != nullptr)
            flag_->store(true);
    }
    ~FactorisationMark()
    {
        if (flag_ != nullptr)
            flag_->store(false);
    }
    FactorisationMark(const FactorisationMark&) = delete;
    FactorisationMark& operator=(const FactorisationMark&) = delete;

private:
    std::atomic<bool>* flag_;
};

template <typename C, typename F>
SolveStatus Factor(C* z, int n, std::int32_t* pivots, F getrf)
{
    SolveStatus s;
    if (n <= 0)
        return s;
    const int lda = n;
    const FactorisationMark mark;
    const LibraryThreads threads(n, true);
    getrf(&n, &n, z, &lda, reinterpret_cast<int*>(pivots), &s.info);
    if (s.info == 0)
        for (std::size_t k = 0; k < static_cast<std::size_t>(n) && !s.nonFinite; ++k)
            s.nonFinite = !IsFinite(z[k * (static_cast<std::size_t>(n) + 1)]);
    return s;
}

template <typename C, typename F>
SolveStatus Solve(const C* lu, int n, const std::int32_t* pivots, C* v, F getrs)
{
    SolveStatus s;
    if (n <= 0)
        return s;
    const char trans = 'N';
    const int nrhs = 1, lda = n, ldb = n;
    const LibraryThreads threads(n, false);
    getrs(&trans, &n, &nrhs, lu, &lda, reinterpret_cast<const int*>(pivots), v, &ldb, &s.info, 1);
    if (s.info == 0)
        for (int k = 0; k < n && !s.nonFinite; ++k)
            s.nonFinite = !IsFinite(v[k]);
    return s;
}

}  // namespace

int ProcsRunning(std::string_view procStat)
{
    constexpr std::string_view key = "procs_running ";
    std::size_t at = 0;
    while (at < procStat.size()) {
        auto end = procStat.find('\n', at);
        if (end == std::string_view::npos)
            end = procStat.size();
        const std::string_view line = procStat.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key)
            continue;
        int value = -1;
        const std::string_view number = line.substr(key.size());
        const auto [ptr, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        return error == std::errc() && ptr != number.data() ? value : -1;
    }
    return -1;
}

int LapackThreadsFor(int n, int libraryThreads, int usableCores, int onlineCores, int runningTasks)
{
    if (n < kThreadedOrder || libraryThreads <= 1 || usableCores <= 1)
        return 1;
    return std::min(FreeCoresOf(usableCores, onlineCores, runningTasks), libraryThreads);
}

int FreeCoresOf(int usableCores, int onlineCores, int runningTasks)
{
    const int usable = std::max(1, usableCores);
    if (runningTasks < 0)
        return usable;
    // The caller is one of the running tasks; what runs elsewhere takes
    // cores of the whole machine, and those left are shared with this
    // process's own processors at most.
    const int elsewhere = std::max(0, runningTasks - 1);
    return std::clamp(onlineCores - elsewhere, 1, usable);
}

int UsableCoreCount() { return UsableCores(); }

int FreeCoreCount(int readings)
{
    const int online = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    return FreeCoresOf(std::min(UsableCores(), online), online,
                       RunningTasks(std::max(1, readings)));
}

LapackThreadState LapackThreads() { return LibraryThreads::Report(); }

void RecordFactorisationsIn(std::atomic<bool>* flag) { tFactorising = flag; }

void SetLapackThreadCount(int threads) { gLapackThreadsSet.store(std::max(0, threads)); }

void SetLapackRoomHook(void (*hook)()) { gRoomHook.store(hook); }

void SetLapackRoomBytes(std::size_t bytes) { BufferRooms::SetAskedBytes(bytes); }

const char* LapackMemoryRefused::what() const noexcept
{
    return "the LAPACK library was refused the 128 MB of memory it works in (a limit on the "
           "program's address space)";
}

SolveStatus LuFactor(complexd* z, int n, std::int32_t* pivots)
{
    return Factor(z, n, pivots, zgetrf_);
}
SolveStatus LuFactor(complexf* z, int n, std::int32_t* pivots)
{
    return Factor(z, n, pivots, cgetrf_);
}

SolveStatus LuSolveFactored(const complexd* lu, int n, const std::int32_t* pivots, complexd* v)
{
    return Solve(lu, n, pivots, v, zgetrs_);
}

SolveStatus LuSolveFactored(const complexf* lu, int n, const std::int32_t* pivots, complexf* v)
{
    return Solve(lu, n, pivots, v, cgetrs_);
}

SolveStatus LuSolve(complexd* z, int n, std::int32_t* pivots, complexd* v)
{
    const SolveStatus f = LuFactor(z, n, pivots);
    if (!f.Ok())
        return f;
    return LuSolveFactored(z, n, pivots, v);
}

SolveStatus LuSolve(complexf* z, int n, std::int32_t* pivots, complexf* v)
{
    const SolveStatus f = LuFactor(z, n, pivots);
    if (!f.Ok())
        return f;
    return LuSolveFactored(z, n, pivots, v);
}

// ---------------------------------------------------------------------------
// Condition estimate
// ---------------------------------------------------------------------------

extern "C" {
void zlacn2_(const int* n, complexd* v, complexd* x, double* est, int* kase, int* isave);
void clacn2_(const int* n, complexf* v, complexf* x, float* est, int* kase, int* isave);
}

namespace {

template <typename C>
double Magnitude(const C& c)
{
    const double re = c.real(), im = c.imag();
    return std::sqrt(re * re + im * im);
}

// Columns are contiguous: column m holds the rows 0 .. N-1.
template <typename C>
ConditionScaling Scale(const C* z, int n)
{
    ConditionScaling s;
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    s.rows.assign(size, 0.0);
    s.columns.assign(size, 0.0);
    // The rows' largest squared magnitudes first: one square root per row.
    for (std::size_t column = 0; column < size; ++column) {
        const C* c = z + column * size;
        for (std::size_t row = 0; row < size; ++row) {
            const double re = c[row].real(), im = c[row].imag();
            const double squared = re * re + im * im;
            // A value that is not a number marks its row too.
            if (!(squared <= s.rows[row]))
                s.rows[row] = squared;
        }
    }
    bool usable = true;
    for (double& r : s.rows) {
        usable = usable && r > 0.0 && std::isfinite(r);
        r = r > 0.0 ? 1.0 / std::sqrt(r) : 0.0;
    }
    for (std::size_t column = 0; column < size && usable; ++column) {
        const C* c = z + column * size;
        double largest = 0.0, sum = 0.0;
        for (std::size_t row = 0; row < size; ++row) {
            const double a = s.rows[row] * Magnitude(c[row]);
            largest = std::max(largest, a);
            sum += a;
        }
        usable = largest > 0.0 && std::isfinite(sum);
        s.columns[column] = usable ? 1.0 / largest : 0.0;
        s.oneNorm = std::max(s.oneNorm, usable ? sum / largest : 0.0);
    }
    if (!usable)
        s.oneNorm = 0.0;
    return s;
}

template <typename R, typename C, typename Lacn2, typename Getrs>
double Condition(const C* lu, int n, const std::int32_t* pivots, const ConditionScaling& s,
                 int part, Lacn2 lacn2, Getrs getrs)
{
    part = std::min(part, n);
    if (part <= 0)
        return 1.0;
    if (!(s.oneNorm > 0.0) || !std::isfinite(s.oneNorm) ||
        s.rows.size() != static_cast<std::size_t>(n) ||
        s.columns.size() != static_cast<std::size_t>(n))
        return 0.0;
    const LibraryThreads threads(n, false);
    std::vector<C> v(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n));
    R estimate = 0;
    int kase = 0;
    int isave[3] = {0, 0, 0};
    const int nrhs = 1;
    // (R Z C)^-1 = C^-1 Z^-1 R^-1, and its conjugate transpose
    // R^-1 Z^-H C^-1: the scalings are real. The unknowns past the part are
    // held at zero going in and dropped coming out.
    const std::size_t kept = static_cast<std::size_t>(part);
    for (;;) {
        lacn2(&n, v.data(), x.data(), &estimate, &kase, isave);
        if (kase == 0)
            break;
        const std::vector<double>& before = kase == 1 ? s.rows : s.columns;
        const std::vector<double>& after = kase == 1 ? s.columns : s.rows;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = i < kept ? x[i] / static_cast<R>(before[i]) : C(0);
        const char trans = kase == 1 ? 'N' : 'C';
        int info = 0;
        getrs(&trans, &n, &nrhs, lu, &n, reinterpret_cast<const int*>(pivots), x.data(), &n, &info,
              1);
        if (info != 0)
            return 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = i < kept ? x[i] / static_cast<R>(after[i]) : C(0);
    }
    const double inverseNorm = static_cast<double>(estimate);
    if (!(inverseNorm > 0.0) || !std::isfinite(inverseNorm))
        return 0.0;
    return 1.0 / (s.oneNorm * inverseNorm);
}

}  // namespace

ConditionScaling ScaleForCondition(const complexd* z, int n) { return Scale(z, n); }
ConditionScaling ScaleForCondition(const complexf* z, int n) { return Scale(z, n); }

double ReciprocalCondition(const complexd* lu, int n, const std::int32_t* pivots,
                           const ConditionScaling& scaling, int part)
{
    return Condition<double>(lu, n, pivots, scaling, part, zlacn2_, zgetrs_);
}

double ReciprocalCondition(const complexf* lu, int n, const std::int32_t* pivots,
                           const ConditionScaling& scaling, int part)
{
    return Condition<float>(lu, n, pivots, scaling, part, clacn2_, cgetrs_);
}

// ---------------------------------------------------------------------------
// Error estimate by one step of iterative refinement
// ---------------------------------------------------------------------------

namespace {

// The probe's sums run in a type wider than the system's: a
// single-precision system in double, a double-precision one in long double
// (the x87's 64-bit mantissa on this platform), so that the rounding of
// b = Z y stays well below the error its solve measures.
template <typename C>
struct Wider;
template <>
struct Wider<complexd> {
    using Real = long double;
};
template <>
struct Wider<complexf> {
    using Real = double;
};

// SplitMix64: a well-mixed 64-bit value of any 64-bit input.
std::uint64_t Mixed(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

complexd SolveProbeEntry(std::size_t index)
{
    constexpr double kTurn = 6.283185307179586 / 18446744073709551616.0;
    const double angle = kTurn * static_cast<double>(Mixed(index));
    return {std::cos(angle), std::sin(angle)};
}

template <class C>
void SolveProbe<C>::Form(const C* z, int n)
{
    using W = typename Wider<C>::Real;
    using R = typename C::value_type;
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::vector<W> re(size, W(0)), im(size, W(0));
    std::vector<double> eRe(size, 0.0), eIm(size, 0.0);
    // Row `row` of the system is the sum over m of Z[ZIndex(m, row)] y_m: the
    // matrix is walked column by column (contiguous).
    for (std::size_t column = 0; column < size; ++column) {
        const C* c = z + ZIndex(column, 0, size);
        const complexd y = SolveProbeEntry(column);
        const W yr = static_cast<W>(y.real()), yi = static_cast<W>(y.imag());
        const std::uint64_t seed = Mixed(~column);
        for (std::size_t row = 0; row < size; ++row) {
            const double zr = static_cast<double>(c[row].real());
            const double zi = static_cast<double>(c[row].imag());
            re[row] += static_cast<W>(zr) * yr - static_cast<W>(zi) * yi;
            im[row] += static_cast<W>(zr) * yi + static_cast<W>(zi) * yr;
            const std::uint64_t signs = Mixed(seed + row);
            const double er = (signs & 1u) != 0 ? -std::abs(zr) : std::abs(zr);
            const double ei = (signs & 2u) != 0 ? -std::abs(zi) : std::abs(zi);
            eRe[row] += er * y.real() - ei * y.imag();
            eIm[row] += er * y.imag() + ei * y.real();
        }
    }
    product.resize(size);
    spread.resize(size);
    for (std::size_t row = 0; row < size; ++row) {
        product[row] = C(static_cast<R>(re[row]), static_cast<R>(im[row]));
        spread[row] = C(static_cast<R>(eRe[row]), static_cast<R>(eIm[row]));
    }
}

template <class C>
typename SolveProbe<C>::Figures SolveProbe<C>::Judge(const C* lu, int n, const std::int32_t* pivots,
                                                     int part)
{
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    part = std::min(part, n);
    if (n <= 0 || part <= 0)
        return {};
    if (product.size() != static_cast<std::size_t>(n) || spread.size() != product.size())
        return {kInfinite, kInfinite};
    const auto solve = [&](std::vector<C>& v) {
        if constexpr (std::is_same_v<C, complexd>)
            return Solve(lu, n, pivots, v.data(), zgetrs_).Ok();
        else
            return Solve(lu, n, pivots, v.data(), cgetrs_).Ok();
    };
    if (!solve(product) || !solve(spread))
        return {kInfinite, kInfinite};
    double largestY = 0.0, largestError = 0.0, largestSpread = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(part); ++i) {
        const complexd y = SolveProbeEntry(i);
        const complexd solved(product[i].real(), product[i].imag());
        const complexd moved(spread[i].real(), spread[i].imag());
        const double error = Magnitude(solved - y), shift = Magnitude(moved);
        if (!std::isfinite(error) || !std::isfinite(shift))
            return {kInfinite, kInfinite};
        largestY = std::max(largestY, Magnitude(y));
        largestError = std::max(largestError, error);
        largestSpread = std::max(largestSpread, shift);
    }
    return {largestError / largestY, largestSpread / largestY};
}

template struct SolveProbe<complexd>;
template struct SolveProbe<complexf>;
