// The matrix block of a run and its fill: mode 0 a zeroed vector (every page
// faulted and cleared by one thread before the fill writes it again), 1 a
// fresh uninitialised block whose pages the fill's threads touch first, 2
// the block kept from the run before (MatrixBlock). Parallel straight wires
// of 51 segments, a quarter wavelength apart, free space. Counters
// `block_s` (taking the block) and `fill_s`.
#include "engine/BlockFill.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "solver/MatrixMemory.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

void BM_MatrixBlockAndFill(benchmark::State& state)
{
    const int wires = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const AppSettingsBlock saved = AppSettings;
    benchsupport::SetUpFreeSpaceRun(3e8);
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
    if (mode == 2)
        MatrixBlock::Take<complexd>(elements);
    double blockSeconds = 0.0, fillSeconds = 0.0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::vector<complexd> zeroed;
        complexd* z = nullptr;
        if (mode == 0) {
            zeroed.resize(elements);
            z = zeroed.data();
        } else {
            if (mode == 1)
                MatrixBlock::Release();
            z = MatrixBlock::Take<complexd>(elements);
        }
        const auto filled = Clock::now();
        FillImpedanceMatrix(list, junctions, contacts, z, n, AppSettings);
        const auto end = Clock::now();
        blockSeconds += std::chrono::duration<double>(filled - start).count();
        fillSeconds += std::chrono::duration<double>(end - filled).count();
        benchmark::DoNotOptimize(z);
    }
    MatrixBlock::Release();
    const double runs = static_cast<double>(state.iterations());
    state.counters["block_s"] = blockSeconds / runs;
    state.counters["fill_s"] = fillSeconds / runs;
    state.counters["unknowns"] = n;
    state.SetLabel(mode == 0 ? "zeroed vector" : mode == 1 ? "fresh block" : "kept block");
    AppSettings = saved;
}
// 20 and 60 wires: 1,020 and 3,060 unknowns.
BENCHMARK(BM_MatrixBlockAndFill)
    ->ArgsProduct({{20, 60}, {0, 1, 2}})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace
