// The C heap's request functions of a program, replaced so that a request
// refused for want of address space spends the memory reserve
// (MemoryReserve.h) and is made once more; a request larger than the
// reserve leaves it held, and a request refused while another thread gave
// the reserve back is made again in the room given. They hand over to
// glibc's own allocator, so free and the rest of the heap's functions stay
// glibc's.
// Every function that takes a block is replaced: malloc, calloc and realloc,
// reallocarray, and the aligned ones (aligned_alloc, memalign,
// posix_memalign, valloc, pvalloc); the C++ library's operator new asks
// malloc, and its aligned forms (align_val_t, the nothrow ones too) ask
// aligned_alloc, so they come here as well.
//
// The replacements are defined here, not inline: include this header in the
// source file of a program's main function only (never in a library, whose
// tests replace these functions themselves). Not in a sanitizer build,
// whose allocator is its own.
#pragma once

#include "platform/MemoryReserve.h"

#include <cstddef>
#include <cstdint>

#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#include <cerrno>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size) noexcept
{
    unsigned long mark = platform::MemoryReserveMark();
    void* p = __libc_malloc(size);
    while (p == nullptr && platform::SpendMemoryReserveFor(size, mark))
        p = __libc_malloc(size);
    return p;
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    unsigned long mark = platform::MemoryReserveMark();
    void* p = __libc_calloc(count, size);
    std::size_t total = 0;
    // An overflowing size is refused as it is: no memory would serve it.
    while (p == nullptr && !__builtin_mul_overflow(count, size, &total) &&
           platform::SpendMemoryReserveFor(total, mark))
        p = __libc_calloc(count, size);
    return p;
}

void* realloc(void* block, std::size_t size) noexcept
{
    unsigned long mark = platform::MemoryReserveMark();
    void* p = __libc_realloc(block, size);
    // A size of 0 frees the block: null is then no failure.
    while (p == nullptr && size != 0 && platform::SpendMemoryReserveFor(size, mark))
        p = __libc_realloc(block, size);
    return p;
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept
{
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, total);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    unsigned long mark = platform::MemoryReserveMark();
    void* p = __libc_memalign(alignment, size);
    // A bad alignment (EINVAL) is refused as it is. The block may lie
    // anywhere in a span of its size and its alignment.
    std::size_t span = 0;
    if (__builtin_add_overflow(size, alignment, &span))
        span = SIZE_MAX;
    while (p == nullptr && errno == ENOMEM && platform::SpendMemoryReserveFor(span, mark))
        p = __libc_memalign(alignment, size);
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept
{
    // A power of two and a multiple of a pointer's size, as glibc asks.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;
    // The result says a failure; errno stays as it was.
    const int saved = errno;
    void* p = memalign(alignment, size);
    errno = saved;
    if (p == nullptr)
        return ENOMEM;
    *block = p;
    return 0;
}

void* valloc(std::size_t size) noexcept
{
    unsigned long mark = platform::MemoryReserveMark();
    void* p = __libc_valloc(size);
    while (p == nullptr && errno == ENOMEM && platform::SpendMemoryReserveFor(size, mark))
        p = __libc_valloc(size);
    return p;
}

void* pvalloc(std::size_t size) noexcept
{
    unsigned long mark = platform::MemoryReserveMark();
    void* p = __libc_pvalloc(size);
    while (p == nullptr && errno == ENOMEM && platform::SpendMemoryReserveFor(size, mark))
        p = __libc_pvalloc(size);
    return p;
}
}
#endif
