// The C heap's request functions of a program, replaced so that a request
// refused for want of address space spends the memory reserve
// (MemoryReserve.h) and is made once more. They hand over to glibc's own
// allocator, so free and the rest of the heap's functions stay glibc's.
//
// The replacements are defined here, not inline: include this header in the
// source file of a program's main function only (never in a library, whose
// tests replace these functions themselves). Not in a sanitizer build,
// whose allocator is its own.
#pragma once

#include "platform/MemoryReserve.h"

#include <cstddef>

#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) noexcept
{
    void* p = __libc_malloc(size);
    while (p == nullptr && platform::SpendMemoryReserve())
        p = __libc_malloc(size);
    return p;
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    void* p = __libc_calloc(count, size);
    std::size_t total = 0;
    // An overflowing size is refused as it is: no memory would serve it.
    while (p == nullptr && !__builtin_mul_overflow(count, size, &total) &&
           platform::SpendMemoryReserve())
        p = __libc_calloc(count, size);
    return p;
}

void* realloc(void* block, std::size_t size) noexcept
{
    void* p = __libc_realloc(block, size);
    // A size of 0 frees the block: null is then no failure.
    while (p == nullptr && size != 0 && platform::SpendMemoryReserve())
        p = __libc_realloc(block, size);
    return p;
}
}
#endif
