// A large factorisation before and after the program starts another program
// (a viewer, through the platform's start): the start spawns, so no fork
// handler runs and the LAPACK library keeps its workers; the factorisation
// after a start takes as long as the one before (a start through fork left
// every later factorisation on one thread: 2.6 to 4.3 times slower at 2,500
// unknowns on four threads).
//
// Arguments: the order n and the threads a factorisation is given. Each
// iteration factors a copy of the same matrix, starts the program "true",
// and factors a copy again. Counters: `before_s` and `after_s`, the mean
// factorisation time before and after a start, and `after_per_before`, their
// quotient (within 1.1 unless the machine's load changed in between).
#include "bench_matrix.h"
#include "engine/LinearSolve.h"
#include "platform/Launcher.h"

#include <benchmark/benchmark.h>

#include <QStandardPaths>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

void BM_FactorAroundProgramStart(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    if (program.isEmpty()) {
        state.SkipWithError("no program \"true\" to start");
        return;
    }
    const auto z0 = benchsupport::DominantMatrix(n, 7);
    std::vector<complexd> z(z0.size());
    std::vector<std::int32_t> pivots(static_cast<std::size_t>(n));
    platform::QtLaunchResponder launcher;
    SetLapackThreadCount(static_cast<int>(state.range(1)));
    const auto factor = [&] {
        z = z0;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(LuFactor(z.data(), n, pivots.data()));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    factor();  // the library's workers start here, outside the figures
    double before = 0.0, after = 0.0;
    bool started = true;
    for (auto _ : state) {
        before += factor();
        started = started && launcher.StartProgram(program, {}, QString()) > 0;
        after += factor();
    }
    SetLapackThreadCount(0);
    if (!started) {
        state.SkipWithError("the program did not start");
        return;
    }
    const double count = static_cast<double>(state.iterations());
    state.counters["before_s"] = before / count;
    state.counters["after_s"] = after / count;
    state.counters["after_per_before"] = before > 0.0 ? after / before : 0.0;
    state.counters["forked"] = LapackThreads().Forked ? 1.0 : 0.0;
}

BENCHMARK(BM_FactorAroundProgramStart)
    ->Args({2500, 4})
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
