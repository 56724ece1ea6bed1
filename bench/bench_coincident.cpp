// The search for coincident or overlapping wires on the star deck: one wire
// of two segments and k copies, each turned 0.005 degrees further about the
// z axis, imported as the NEC import command does (the wires are cut where
// they cross and joined there). Every copy crosses all the others at one
// point; only copies turned by less than about a sixth of a degree lie
// within their radii of each other from end to end, so the pairs grow with
// k, not with k squared. Time and peak heap per wire must stay flat as k
// grows.
//
// Counters: "s_per_wire" is the time of one search over the wires,
// "peak_B_per_wire" the largest heap in use during a search (above what was
// in use before it) over the wires, "pairs" the pairs found. For times that
// show the work alone, keep malloc from returning memory to the system
// between runs:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=268435456
//   velmor_bench --benchmark_filter=CoincidentWires
#include "bench_heap.h"
#include "bench_nec.h"
#include "model/WireChecks.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace {

using benchsupport::HeapPeak;

// The search alone over the imported star.
void BM_CoincidentWiresOfAStar(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    benchsupport::NecImportRun run;
    run.Import(benchsupport::StarDeck(state.range(0)), state);
    const long wires = static_cast<long>(run.wires.WireCount());
    long long peak = 0;
    std::size_t pairs = 0;
    for (auto _ : state) {
        HeapPeak heap;
        const std::vector<std::pair<int, int>> found = FindCoincidentWires(run.wires);
        benchmark::DoNotOptimize(found.data());
        pairs = found.size();
        peak = std::max(peak, heap.Peak());
    }
    benchsupport::SetPerWireCounters(state, wires, peak);
    state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_CoincidentWiresOfAStar)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

// What the import command does with the deck: the reader, then the note of
// the coincident pairs.
void BM_NecImportWithCoincidentNoteOfAStar(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    const std::string deck = benchsupport::StarDeck(state.range(0));
    long long peak = 0;
    long wires = 0;
    qsizetype noteBytes = 0;
    for (auto _ : state) {
        HeapPeak heap;
        benchsupport::NecImportRun run;
        run.Import(deck, state);
        const QStringList notes = CoincidentWireNotes(run.wires);
        noteBytes = notes.join(QLatin1Char('\n')).toUtf8().size();
        wires = static_cast<long>(run.wires.WireCount());
        peak = std::max(peak, heap.Peak());
    }
    benchsupport::SetPerWireCounters(state, wires, peak);
    state.counters["note_bytes"] = static_cast<double>(noteBytes);
}
BENCHMARK(BM_NecImportWithCoincidentNoteOfAStar)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
