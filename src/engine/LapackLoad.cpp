// The LAPACK library's thread count as it is loaded (engine/LapackLoad.h).
//
// OpenBLAS (pthread build) starts one worker per core in its constructor,
// before main, reading its count from OPENBLAS_NUM_THREADS alone; a worker
// the system refuses there makes it raise SIGINT, and the program ends
// before it has shown anything. So every program that loads the library
// checks its environment before any library's constructor has run (an entry
// of the executable's .preinit_array, which the dynamic loader calls first),
// and when it does not hold OPENBLAS_NUM_THREADS=1, the program starts
// itself again at once with that setting in place of any other. The library
// then starts no worker at all; a factorisation that can use more threads
// asks for them itself (engine/LinearSolve.cpp), one by one.
//
// Nothing of the C library's own start-up may be relied on here (its
// initialiser has not run yet): the environment comes as the argument, the
// new one is built in pages of its own, and only execve is called.
#include "engine/LapackLoad.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr char kSetting[] = "OPENBLAS_NUM_THREADS=1";
constexpr char kName[] = "OPENBLAS_NUM_THREADS=";

bool NamesTheSetting(const char* entry)
{
    return std::strncmp(entry, kName, sizeof kName - 1) == 0;
}

void OneLibraryThreadAtLoad(int /*argc*/, char** argv, char** envp)
{
    if (argv == nullptr || envp == nullptr)
        return;
    std::size_t count = 0;
    for (char** e = envp; *e != nullptr; ++e, ++count)
        if (NamesTheSetting(*e) && std::strcmp(*e, kSetting) == 0)
            return;
    // The environment as it is, less any other value of the setting, and
    // the setting itself.
    const std::size_t bytes = (count + 2) * sizeof(char*);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return;
    auto** environment = static_cast<char**>(block);
    std::size_t kept = 0;
    for (char** e = envp; *e != nullptr; ++e)
        if (!NamesTheSetting(*e))
            environment[kept++] = *e;
    environment[kept++] = const_cast<char*>(kSetting);
    environment[kept] = nullptr;
    // The program's own file by its path (so that it keeps its name in the
    // process list), which /proc gives.
    static char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        execve(path, argv, environment);
    }
    // No /proc, or the start was refused: the program goes on as it was
    // started, with the library's own count (LinearSolve.cpp ends the
    // workers it started).
    munmap(block, bytes);
}

}  // namespace

extern "C" {
// Called by the dynamic loader before the constructor of any library.
__attribute__((used, section(".preinit_array"))) void (*const velmor_lapack_load_entry)(
    int, char**, char**) = &OneLibraryThreadAtLoad;

int velmor_lapack_load_anchor = 0;
}
