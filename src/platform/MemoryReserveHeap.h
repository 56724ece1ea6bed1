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
// A thread's stack is a request of address space too (8 MB, the stack
// limit's size, for each of Qt's threads): pthread_create, refused for want
// of room for the stack, spends the reserve and is made again alike. A
// thread refused for another reason (a process limit) with room for its
// stack spends nothing.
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
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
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

int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
                   void* (*start)(void*), void* __restrict arg) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // The C library's own, next in the search order after the program's.
    static std::atomic<Create> own{nullptr};
    Create create = own.load();
    if (create == nullptr) {
        create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
        if (create == nullptr)
            return EAGAIN;
        own.store(create);
    }
    unsigned long mark = platform::MemoryReserveMark();
    int result = create(thread, attr, start, arg);
    if (result != EAGAIN)
        return result;
    // The span the stack takes: its size (the default's when none is set)
    // and its guard.
    pthread_attr_t defaults;
    const pthread_attr_t* used = attr;
    if (used == nullptr) {
        if (pthread_getattr_default_np(&defaults) != 0)
            return result;
        used = &defaults;
    }
    std::size_t stack = 0;
    std::size_t guard = 0;
    pthread_attr_getstacksize(used, &stack);
    pthread_attr_getguardsize(used, &guard);
    if (used == &defaults)
        pthread_attr_destroy(&defaults);
    const std::size_t span = stack + guard;
    while (result == EAGAIN && platform::AddressSpaceShort(span) &&
           platform::SpendMemoryReserveFor(span, mark))
        result = create(thread, attr, start, arg);
    return result;
}
}
#endif
