// The factorisation with the LAPACK library's threads, on an idle or a busy
// machine: mode 0 one thread per usable core (the count the library would
// start with if the program did not load it with one), 1 one thread, 2 the
// program's choice (LuFactor: the cores free at its start); each through
// LuFactor (SetLapackThreadCount), which starts the library's workers. bench/loaded_factor.py runs
// it while busy-loop processes load every core. Counter `threads` the count mode 2 chose when it
// started.
#include "bench_matrix.h"
#include "engine/LinearSolve.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" {
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads() __attribute__((weak));
}

namespace {

int ChosenThreads(int n, int library)
{
    std::ifstream in("/proc/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return LapackThreadsFor(n, library, CPU_COUNT(&set), online, ProcsRunning(text));
}

void BM_FactorOnALoadedMachine(benchmark::State& state)
{
    if (openblas_set_num_threads == nullptr || openblas_get_num_threads == nullptr) {
        state.SkipWithError("the LAPACK library linked is not OpenBLAS");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    const int library = std::max(1, CPU_COUNT(&set));
    const auto z0 = benchsupport::DominantMatrix(n, 11);
    std::vector<complexd> z(z0.size());
    std::vector<std::int32_t> pivots(n);
    double chosen = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        z = z0;
        state.ResumeTiming();
        if (mode == 2)
            chosen += ChosenThreads(n, library);
        SetLapackThreadCount(mode == 0 ? library : mode == 1 ? 1 : 0);
        benchmark::DoNotOptimize(LuFactor(z.data(), n, pivots.data()));
        SetLapackThreadCount(0);
    }
    state.counters["threads"] = mode == 0   ? library
                                : mode == 1 ? 1.0
                                            : chosen / static_cast<double>(state.iterations());
    state.SetLabel(mode == 0 ? "library's count" : mode == 1 ? "one thread" : "free cores");
}
BENCHMARK(BM_FactorOnALoadedMachine)
    ->ArgsProduct({{1000, 3000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
