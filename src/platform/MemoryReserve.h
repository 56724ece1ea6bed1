// A reserve of address space held against an exhausted heap.
//
// Under an address-space limit (prlimit --as) the heap runs out in Qt's code
// as often as in ours, and Qt uses some failed requests without a check, or
// has a std::bad_alloc thrown through its own internals, which it does not
// survive either: the program died by a signal. Each program holds a reserve
// from its start. A request of the C heap that fails gives the reserve back
// to the system and is made again (MemoryReserveHeap.h), so that request
// succeeds; the program sees the spent reserve at its next safe point (the
// main program between the forms it creates at its start) and ends there
// with its message, or shows a failure's box with the memory the reserve
// left free.
#pragma once

#include <cstddef>

namespace platform {

// The size of the reserve: enough for a form to be finished and taken down
// again and for a box to be shown.
inline constexpr std::size_t kMemoryReserveBytes = std::size_t{16} << 20;

// Takes the reserve unless it is held; false when the system refuses the
// address space. A reserve taken again is no longer spent.
bool TakeMemoryReserve() noexcept;

// Gives the reserve back to the system: true when it was held. Called
// before a failure's box is made (from any thread; nothing allocated).
bool SpendMemoryReserve() noexcept;

// A refused request of the heap, as its replacement functions
// (MemoryReserveHeap.h) meet it. The mark is read before the request is
// made; once the system has refused it, SpendMemoryReserveFor says whether
// to make it again: true when the reserve was held and is now given back,
// or when another thread gave it back since the mark was read (its room may
// serve this request too: two threads refused at once are both served when
// the reserve's room holds both). A request larger than the reserve spends
// nothing: the reserve could not serve it and stays for what it is held for.
// The mark is brought up to date on true, so a request is made again once
// for each giving back. Taking, spending and renewing are one step each
// under one lock, which nothing but the mapping calls run under (no
// allocation).
// A request refused before the reserve was ever taken (the program's
// libraries' constructors run, or its main has not yet come to its start)
// is refused as it is; should the std::bad_alloc it becomes go uncaught
// there (a static initializer of a library, which nothing of the program
// can catch), the program ends with "<name>: Not enough memory. The program
// cannot start." on stderr and status 1, as its start ends when the
// reserve is refused, not by abort(). A std::bad_alloc the library catches
// changes nothing. A library that ends the program by exit() with a failure
// there (the OpenMP runtime's constructor: "libgomp: Out of memory
// allocating 8 bytes", status 1) is followed by the same line, its status
// kept.
unsigned long MemoryReserveMark() noexcept;
bool SpendMemoryReserveFor(std::size_t bytes, unsigned long& mark) noexcept;

// For tests: `hook` runs after a new reserve is mapped and before it is
// recorded as held (null: none).
void SetMemoryReserveTakeHook(void (*hook)()) noexcept;

// Whether the reserve was given back since it was last taken.
bool MemoryReserveSpent() noexcept;

// Called wherever a refused request (a std::bad_alloc, or the program's own
// AllocationError for one) has been handled and the program goes on: the
// refused work has given back what it held by then, so a spent reserve is
// taken again, and the next refusal, in Qt's code as much as in ours, finds
// one to spend. Without it the reserve would be spent for good after the
// first refusal the program survived. Nothing when the reserve was never
// taken or is held; when the system refuses it again the reserve stays
// spent (and the start's checks see that).
void RenewMemoryReserve() noexcept;

// Whether the address space has no room left for `bytes` more: the reserve
// was spent, or a mapping of that size is refused now (it is given back at
// once). Tells memory as the reason of a failure that does not say its own
// (an OpenGL driver's).
bool AddressSpaceShort(std::size_t bytes) noexcept;

// The text naming an exhausted memory that the programs show for a
// std::bad_alloc.
inline constexpr const char* kNotEnoughMemory = "Not enough memory.";

}  // namespace platform
