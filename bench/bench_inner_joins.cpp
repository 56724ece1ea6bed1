// The search for wires meeting at inner segment ends on a star: k + 1
// straight wires of two segments, each turned 0.005 degrees from the one
// before about the z axis, all crossing at their middle nodes in one point.
// Time and peak heap per wire must stay flat as k grows: the finder and the
// NEC import that splits the wires there work in proportion to the nodes.
//
// Counters: "s_per_wire" is the time of one run over the wires, "peak_B_per_wire"
// the largest heap in use during a run (above what was in use before it) over
// the wires. For times that show the work alone, keep malloc from returning
// memory to the system between runs:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=268435456
//   velmor_bench --benchmark_filter=OfAStar
#include "bench_heap.h"
#include "bench_nec.h"
#include "exchange/NecImport.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/TransLine.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using benchsupport::HeapPeak;

// The finder alone over the k + 1 wires of the star.
void BM_InnerJoinsOfAStar(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    const long k = state.range(0);
    WireList list;
    for (long i = 0; i <= k; ++i) {
        const double a = i * benchsupport::kStarTurnDegrees * std::numbers::pi / 180.0;
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(2, SectionKind::Circular, 0.001, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(-std::cos(a), -std::sin(a), 0, std::cos(a), std::sin(a), 0, true);
        list.Append(std::move(w));
    }
    std::vector<const Wire*> wires;
    for (const Wire* w = list.Head(); w != nullptr; w = w->Next)
        wires.push_back(w);
    long long peak = 0;
    for (auto _ : state) {
        HeapPeak heap;
        const auto found = FindInnerJoins(wires, list);
        benchmark::DoNotOptimize(found.data());
        peak = std::max(peak, heap.Peak());
    }
    benchsupport::SetPerWireCounters(state, k + 1, peak);
}
BENCHMARK(BM_InnerJoinsOfAStar)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

// The whole import of the star's deck: the wires are split at the common
// point and joined there.
void BM_NecImportOfAStar(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    const long k = state.range(0);
    const std::string deck = benchsupport::StarDeck(k);
    long long peak = 0;
    for (auto _ : state) {
        HeapPeak heap;
        benchsupport::NecImportRun run;
        run.Import(deck, state);
        peak = std::max(peak, heap.Peak());
    }
    benchsupport::SetPerWireCounters(state, k + 1, peak);
}
BENCHMARK(BM_NecImportOfAStar)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
