#include "platform/OpenGlDriver.h"

#include "platform/MemoryReserve.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace platform {

int DriverThreadsForSpace(std::size_t headroom, std::size_t driverSpace, std::size_t stackSpace,
                          int threads)
{
    if (headroom < driverSpace)
        return -1;
    const std::size_t pair = 2 * std::max<std::size_t>(stackSpace, 1);
    const std::size_t fit = (headroom - driverSpace) / pair;
    return static_cast<int>(
        std::min<std::size_t>(fit, static_cast<std::size_t>(std::max(threads, 0))));
}

namespace {

// The address space the process takes now (VmSize), in bytes; 0 when unknown.
std::size_t AddressSpaceTaken()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<std::size_t>(std::strtoull(line.c_str() + 7, nullptr, 10)) << 10;
    }
    return 0;
}

// The address space a new thread of default attributes takes: its stack and
// its guard.
std::size_t ThreadSpace()
{
    std::size_t stack = std::size_t{8} << 20;
    std::size_t guard = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        std::size_t size = 0;
        if (pthread_attr_getstacksize(&attributes, &size) == 0 && size > 0)
            stack = size;
        if (pthread_attr_getguardsize(&attributes, &size) == 0)
            guard = size;
        pthread_attr_destroy(&attributes);
    }
    return stack + guard;
}

// The thread count the driver would take: the LP_NUM_THREADS in force (a
// process limit's or the user's own), else one per core.
int DriverThreadsNow()
{
    if (const char* own = std::getenv("LP_NUM_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(own, &end, 10);
        if (end != own && *end == '\0' && value >= 0)
            return static_cast<int>(std::min<long>(value, 1L << 16));
    }
    return static_cast<int>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

const char* gDriverProgram = "program";

// `memory`: the error is a refused allocation, or its reason names memory
// ("Unable to allocate section memory!").
[[noreturn]] void EndForDriverError(const char* reason, bool memory)
{
    memory = memory || (reason != nullptr && strcasestr(reason, "memory") != nullptr);
    std::fprintf(stderr, "%s: %s%sThe OpenGL driver stopped: %s\n", gDriverProgram,
                 memory ? kNotEnoughMemory : "", memory ? " " : "",
                 reason != nullptr ? reason : "(no reason given)");
    std::fflush(stderr);
    std::_Exit(1);
}

// LLVM's C interface: void LLVMInstallFatalErrorHandler(void (*)(const char*)).
using FatalHandler = void (*)(const char*);
using InstallFatal = void (*)(FatalHandler);
// LLVM's llvm::install_bad_alloc_error_handler(void (*)(void*, const char*,
// bool), void*), whose handler a failed allocation of the code generator's
// own calls.
using AllocHandler = void (*)(void*, const char*, bool);
using InstallAlloc = void (*)(AllocHandler, void*);

}  // namespace

bool PrepareOpenGlDriver(std::size_t driverSpace)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    const std::size_t allowed = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t taken = AddressSpaceTaken();
    const std::size_t headroom = allowed > taken ? allowed - taken : 0;
    const int threads =
        DriverThreadsForSpace(headroom, driverSpace, ThreadSpace(), DriverThreadsNow());
    if (threads < 0)
        return false;
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    return true;
}

void EndDriverFatalErrorsWithMessage(const char* program)
{
    gDriverProgram = program;
    // Once: LLVM takes a handler only where none is installed.
    static bool installed = false;
    if (installed)
        return;
    std::string library;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const char* name = info->dlpi_name;
            if (name == nullptr || std::strstr(name, "/libLLVM") == nullptr)
                return 0;
            *static_cast<std::string*>(found) = name;
            return 1;
        },
        &library);
    if (library.empty())
        return;
    // A reference to the loaded library, never closed: the handlers live in
    // its data.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    if (handle == nullptr)
        return;
    installed = true;
    if (auto install =
            reinterpret_cast<InstallFatal>(dlsym(handle, "LLVMInstallFatalErrorHandler")))
        install([](const char* reason) { EndForDriverError(reason, false); });
    if (auto install = reinterpret_cast<InstallAlloc>(
            dlsym(handle, "_ZN4llvm31install_bad_alloc_error_handlerEPFvPvPKcbES0_")))
        install([](void*, const char* reason, bool) { EndForDriverError(reason, true); }, nullptr);
}

}  // namespace platform
