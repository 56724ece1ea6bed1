// The memory reserve (platform/MemoryReserve.h) under several threads, each
// case in a child process whose address space is full but for the reserve:
// a mapping of the reserve's size succeeds there exactly while the reserve
// is not held, which tells the reserve apart from the state it reports.
// Requests are made as the heap's replacement functions make them (the
// mark, the request, SpendMemoryReserveFor and the request again), with
// mappings of their own in place of the heap.
#include "platform/MemoryReserve.h"
#include "support/ChildCase.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace reservethreads {

constexpr std::size_t kReserve = platform::kMemoryReserveBytes;

// Whether the room of a whole reserve is free now (the mapping is given
// back at once).
bool ReserveRoomFree()
{
    void* probe =
        mmap(nullptr, kReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    munmap(probe, kReserve);
    return true;
}

// A request of `bytes` as the heap's functions make it: true when served
// (the block is given back at once).
bool Request(std::size_t bytes)
{
    unsigned long mark = platform::MemoryReserveMark();
    const auto map = [bytes] {
        return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    };
    void* block = map();
    while (block == MAP_FAILED && platform::SpendMemoryReserveFor(bytes, mark))
        block = map();
    if (block == MAP_FAILED)
        return false;
    munmap(block, bytes);
    return true;
}

// Runs `child` in a forked process and expects exit status 0; the status
// names the check that failed.
void ExpectChildPasses(int (*child)())
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(child());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---------------------------------------------------------------------------
// The model: threads refuse, renew and take in a seeded order
// ---------------------------------------------------------------------------

enum class Op { None, Refuse, Renew, Take };

// A thread that runs the operations handed to it, one at a time; the
// caller waits for each to end. Nothing here allocates once started.
class Runner {
public:
    Runner() : thread_([this] { Loop(); }) {}
    ~Runner()
    {
        Run(Op::None, true);
        thread_.join();
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs `op` on this thread and returns its outcome (a refusal: served).
    bool Run(Op op, bool end = false)
    {
        std::unique_lock<std::mutex> lock(lock_);
        op_ = op;
        end_ = end;
        pending_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !pending_; });
        return outcome_;
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(lock_);
        for (;;) {
            changed_.wait(lock, [this] { return pending_; });
            if (end_) {
                pending_ = false;
                changed_.notify_all();
                return;
            }
            const Op op = op_;
            lock.unlock();
            bool outcome = true;
            if (op == Op::Refuse)
                outcome = Request(std::size_t{8} << 20);
            else if (op == Op::Renew)
                platform::RenewMemoryReserve();
            else if (op == Op::Take)
                outcome = platform::TakeMemoryReserve();
            lock.lock();
            outcome_ = outcome;
            pending_ = false;
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    Op op_ = Op::None;
    bool end_ = false;
    bool pending_ = false;
    bool outcome_ = false;
    std::thread thread_;
};

constexpr int kRunners = 3;
Runner* gRunners[kRunners] = {};
// The refusal a taking thread's hook hands to another thread: its runner
// (-1: none) and its outcome (-1: it did not run). The space is full
// then, the new reserve mapped and not yet recorded.
std::atomic<int> gRefuserInTake{-1};
std::atomic<int> gRefusedInTake{-1};

void RefuseWhileTaking()
{
    const int runner = gRefuserInTake.exchange(-1);
    if (runner >= 0)
        gRefusedInTake = gRunners[runner]->Run(Op::Refuse) ? 1 : 0;
}

// The child's case: 10 + the failed check, or 0.
int ModelChild()
{
    if (!platform::TakeMemoryReserve())
        return 10;
    Runner runners[kRunners];
    // Each thread has started before the space is filled: a sanitizer maps
    // a new thread's signal stack from the thread itself.
    for (int i = 0; i < kRunners; ++i) {
        gRunners[i] = &runners[i];
        runners[i].Run(Op::None);
    }
    platform::SetMemoryReserveTakeHook(&RefuseWhileTaking);
    if (!testsupport::FillAddressSpace())
        return 11;
    if (ReserveRoomFree())
        return 12;
    std::mt19937 random(20240611u);
    bool held = true;  // the reference: the reserve is held
    for (int step = 0; step < 400; ++step) {
        const int runner = static_cast<int>(random() % kRunners);
        const Op op = static_cast<Op>(1 + random() % 3);
        // A taking thread (a spent reserve renewed or taken) lets another
        // thread meet a refusal between its mapping and its record, at
        // random.
        const bool takes = !held && op != Op::Refuse;
        const bool refusalInTake = takes && random() % 2 == 0;
        gRefusedInTake = -1;
        if (refusalInTake)
            gRefuserInTake = static_cast<int>((runner + 1 + random() % (kRunners - 1)) % kRunners);
        const bool outcome = runners[runner].Run(op);
        if (op == Op::Refuse) {
            // Served by the reserve, or by the room a spent one left.
            if (!outcome)
                return 20;
            held = false;
        } else {
            if (!outcome)
                return 21;
            if (refusalInTake && gRefusedInTake < 0)
                return 22;
            held = true;
        }
        if (platform::MemoryReserveSpent() == held)
            return 23;
        if (ReserveRoomFree() == held)
            return 24;
    }
    platform::SetMemoryReserveTakeHook(nullptr);
    return 0;
}

TEST(MemoryReserveThreads, ModelOfRefusalsAndRenewalsKeepsTheStateAndTheReserveTogether)
{
    ExpectChildPasses(&ModelChild);
}

// ---------------------------------------------------------------------------
// What a refusal spends
// ---------------------------------------------------------------------------

// A request larger than the reserve leaves it held; one it can serve spends
// it and is served.
int LargeRequestChild()
{
    if (!platform::TakeMemoryReserve())
        return 10;
    if (!testsupport::FillAddressSpace())
        return 11;
    if (Request(kReserve + (std::size_t{8} << 20)))
        return 12;
    if (platform::MemoryReserveSpent() || ReserveRoomFree())
        return 13;
    if (!Request(std::size_t{8} << 20))
        return 14;
    return platform::MemoryReserveSpent() && ReserveRoomFree() ? 0 : 15;
}

TEST(MemoryReserveThreads, ARequestLargerThanTheReserveLeavesItHeld)
{
    ExpectChildPasses(&LargeRequestChild);
}

// Two threads refused at once: both have met their refusal before either
// spends. The reserve's room holds both requests, so both are served,
// whichever thread gave it back.
std::atomic<int> gRefused{0};

bool RequestAfterBothRefused(std::size_t bytes)
{
    unsigned long mark = platform::MemoryReserveMark();
    const auto map = [bytes] {
        return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    };
    void* block = map();
    if (block != MAP_FAILED)
        return false;  // the space was not full
    ++gRefused;
    while (gRefused.load() < 2)
        std::this_thread::yield();
    while (block == MAP_FAILED && platform::SpendMemoryReserveFor(bytes, mark))
        block = map();
    return block != MAP_FAILED;  // kept: the other's request takes its own room
}

int TwoRefusalsChild()
{
    if (!platform::TakeMemoryReserve())
        return 10;
    std::atomic<int> served{0};
    const auto request = [&served] {
        if (RequestAfterBothRefused(std::size_t{6} << 20))
            ++served;
    };
    // Started, and running, before the space is filled: a thread's stack is
    // address space, and a sanitizer maps its signal stack from the thread.
    std::atomic<bool> go{false};
    std::atomic<int> started{0};
    const auto body = [&] {
        ++started;
        while (!go.load())
            std::this_thread::yield();
        request();
    };
    std::thread first(body);
    std::thread second(body);
    while (started.load() < 2)
        std::this_thread::yield();
    const bool filled = testsupport::FillAddressSpace();
    go = true;
    first.join();
    second.join();
    if (!filled)
        return 11;
    return served.load() == 2 ? 0 : 12;
}

TEST(MemoryReserveThreads, TwoThreadsRefusedAtOnceAreBothServedByTheReserve)
{
    ExpectChildPasses(&TwoRefusalsChild);
}

}  // namespace reservethreads
