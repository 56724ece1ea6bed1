// The matrix block of a run and its fill: mode 0 a zeroed vector (every page
// faulted and cleared by one thread before the fill writes it again), 1 a
// fresh block (MatrixBlock) with huge pages asked for, whose pages the
// fill's threads touch first, 2 the block kept from the run before, 3 a
// fresh block on small pages (huge pages not asked for). Parallel straight
// wires of 51 segments, a quarter wavelength apart, free space; the third
// argument the fill's threads (0 the program's own choice, 1 one thread).
// Counters `block_s` (taking the block), `fill_s` (wall time) and, on one
// thread, `fill_cpu_ns_per_element` (the thread's CPU time, user and system:
// the page faults of a fresh block are in it, a busy machine is not).
// bench/nec2c_block_fill.py runs each in a process of its own beside a NEC-2
// engine's fill of the same deck.
#include "engine/BlockFill.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "solver/MatrixMemory.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_MatrixBlockAndFill(benchmark::State& state)
{
    const int wires = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const auto threads = static_cast<unsigned>(state.range(2));
    const AppSettingsBlock saved = AppSettings;
    benchsupport::SetUpFreeSpaceRun(3e8);
    SetFillThreadCount(threads);
    WireList list;
    for (int i = 0; i < wires; ++i) {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(51, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByTwoPoints(0.25 * i, 0.0, 0.0, 0.25 * i, 0.0, 2.6, true);
        list.Append(std::move(w));
    }
    ConnectList junctions;
    GNDConnectList contacts;
    const auto n = static_cast<std::uint16_t>(ModelUnknownCount(list, junctions, contacts));
    const std::size_t elements = std::size_t{n} * n;
    MatrixBlock::Release();
    MatrixBlock::SetHugePages(mode != 3);
    if (mode == 2)  // kept from a run before, which touched every page
        FillImpedanceMatrix(list, junctions, contacts, MatrixBlock::Take<complexd>(elements), n,
                            AppSettings);
    double blockSeconds = 0.0, fillSeconds = 0.0, fillCpu = 0.0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::vector<complexd> zeroed;
        complexd* z = nullptr;
        if (mode == 0) {
            zeroed.resize(elements);
            z = zeroed.data();
        } else {
            if (mode != 2)
                MatrixBlock::Release();
            z = MatrixBlock::Take<complexd>(elements);
        }
        const auto filled = Clock::now();
        const double cpu = ThreadCpuSeconds();
        FillImpedanceMatrix(list, junctions, contacts, z, n, AppSettings);
        fillCpu += ThreadCpuSeconds() - cpu;
        const auto end = Clock::now();
        blockSeconds += std::chrono::duration<double>(filled - start).count();
        fillSeconds += std::chrono::duration<double>(end - filled).count();
        benchmark::DoNotOptimize(z);
    }
    MatrixBlock::Release();
    MatrixBlock::SetHugePages(true);
    SetFillThreadCount(0);
    const double runs = static_cast<double>(state.iterations());
    state.counters["block_s"] = blockSeconds / runs;
    state.counters["fill_s"] = fillSeconds / runs;
    if (threads == 1)
        state.counters["fill_cpu_ns_per_element"] =
            1e9 * fillCpu / runs / static_cast<double>(elements);
    state.counters["unknowns"] = n;
    state.SetLabel(mode == 0   ? "zeroed vector"
                   : mode == 1 ? "fresh block, huge pages"
                   : mode == 2 ? "kept block"
                               : "fresh block, small pages");
    AppSettings = saved;
}
// 20, 59 and 118 wires: 1,020, 3,009 and 6,018 unknowns; every core and one
// thread.
BENCHMARK(BM_MatrixBlockAndFill)
    ->ArgsProduct({{20, 59, 118}, {0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace
