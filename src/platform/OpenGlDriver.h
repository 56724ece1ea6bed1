// The OpenGL driver of a program that draws with OpenGL, under an
// address-space limit (prlimit --as).
//
// Mesa's software renderer (llvmpipe) takes, with the first context, its
// driver and code-generator libraries (LLVM), the context, and LP_NUM_THREADS
// pairs of threads (a rasteriser and a compute thread, one pair per core by
// default), each thread with a stack of the system's default size (8 MB
// under the usual stack limit). It waits for ever for a thread the system
// refused (the window stays black), and its code generator aborts the
// program when a mapping for compiled code is refused ("LLVM ERROR: Unable
// to allocate section memory!", SIGABRT). So the thread count is decided from
// the address space left before the first context, no context is made where
// not even the driver without threads fits, and the code generator's fatal
// errors end the program with its message naming memory.
#pragma once

#include <cstddef>

namespace platform {

// The threads (LP_NUM_THREADS) the driver is asked for when `headroom` bytes
// of address space are free before its first context: what `driverSpace`
// (its libraries, contexts, buffers and compiled code) leaves, divided by
// the space of a pair of threads, two stacks of `stackSpace`; at most
// `threads`. -1 when `headroom` is less than `driverSpace`: the driver
// cannot have what it needs.
int DriverThreadsForSpace(std::size_t headroom, std::size_t driverSpace, std::size_t stackSpace,
                          int threads);

// Right before the program's first OpenGL context. Under an address-space
// limit (RLIMIT_AS, unless unlimited), lowers LP_NUM_THREADS (the count set
// for a process limit or the user's own, else one per core) to what
// DriverThreadsForSpace leaves of the limit less the address space taken
// now, with the default stack and guard of a new thread. False, with
// nothing changed, when not even `driverSpace` is free: no context may be
// made.
bool PrepareOpenGlDriver(std::size_t driverSpace);

// Right after the first OpenGL context was made, once the driver has loaded
// its code generator (a library named libLLVM): a fatal error of that code
// generator ends the program with status 1 after a line on stderr,
// "<program>: Not enough memory. The OpenGL driver stopped: <reason>"
// (without "Not enough memory." when the error is no refused allocation of
// the code generator's and its reason names no memory). Nothing when no such
// library is loaded. `program`: static text.
void EndDriverFatalErrorsWithMessage(const char* program);

}  // namespace platform
