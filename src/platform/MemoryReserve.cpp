#include "platform/MemoryReserve.h"

#include <sys/mman.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<void*> gReserve{nullptr};
std::atomic<bool> gSpent{false};
}  // namespace

bool TakeMemoryReserve() noexcept
{
    if (gReserve.load() != nullptr)
        return true;
    // Address space only: the limit counts it whether or not a page of it is
    // ever touched, and the pages are never touched.
    void* block = mmap(nullptr, kMemoryReserveBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    void* expected = nullptr;
    if (!gReserve.compare_exchange_strong(expected, block))
        munmap(block, kMemoryReserveBytes);
    gSpent.store(false);
    return true;
}

bool SpendMemoryReserve() noexcept
{
    void* block = gReserve.exchange(nullptr);
    if (block == nullptr)
        return false;
    munmap(block, kMemoryReserveBytes);
    gSpent.store(true);
    return true;
}

bool MemoryReserveSpent() noexcept { return gSpent.load(); }

void RenewMemoryReserve() noexcept
{
    if (gSpent.load())
        TakeMemoryReserve();
}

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
