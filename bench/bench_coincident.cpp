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

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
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

namespace {

// The shapes of the search at k wires (or segments), each imported from a
// deck as the NEC import command reads it:
//   0 bundle   about k parallel wires of 5 segments of 0.8 m, radius 0.1 mm,
//              3 radii apart on a square grid (no pair coincides);
//   1 tiles    one wire of k segments and k one-segment wires along it,
//              each as long as a segment (neighbours within 2 mm pair);
//   2 lengths  k straight wires of 1 to 5 segments, lengths spread evenly
//              over the decades from 1 um to 1 km, centres in a 1 m cube,
//              random directions, radius 1 um;
//   3 copies   k copies of one one-segment dipole (every pair coincides);
//   4 one wire one wire of k segments (the grid's box once came from its
//              last point).
std::string ShapeDeck(int shape, long k)
{
    std::ostringstream deck;
    deck.precision(17);
    switch (shape) {
    case 0: {
        const long side = std::lround(std::sqrt(static_cast<double>(k)));
        deck << "GW 1 5 0 0 0 0 0 4 0.0001\nGM 0 " << side - 1 << " 0 0 0 0.0003 0 0 0\nGM 0 "
             << side - 1 << " 0 0 0 0 0.0003 0 0\n";
        break;
    }
    case 1: {
        const double step = 10.0 / static_cast<double>(k);
        deck << "GW 1 " << k << " 0 0 0 0 0 10 0.001\nGW 2 1 0.0005 0 0 0.0005 0 " << step
             << " 0.001\nGM 1 " << k - 1 << " 0 0 0 0 0 " << step << " 2\n";
        break;
    }
    case 2: {
        std::mt19937_64 random(20261214);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (long i = 0; i < k; ++i) {
            const double length = std::pow(10.0, -6.0 + 9.0 * unit(random));
            const double z = 2.0 * unit(random) - 1.0;
            const double phi = 2.0 * std::numbers::pi * unit(random);
            const double rho = std::sqrt(1.0 - z * z);
            const double d[3] = {rho * std::cos(phi), rho * std::sin(phi), z};
            double c[3];
            for (double& x : c)
                x = unit(random);
            deck << "GW " << i + 1 << " " << 1 + i % 5;
            for (const double sign : {-0.5, 0.5})
                for (int j = 0; j < 3; ++j)
                    deck << " " << c[j] + sign * length * d[j];
            deck << " 1e-6\n";
        }
        break;
    }
    case 3:
        deck << "GW 1 1 0 0 -0.5 0 0 0.5 0.001\nGM 1 " << k - 1 << " 0 0 0 0 0 0 1\n";
        break;
    default:
        deck << "GW 1 " << k << " 0 0 0 0 0 100 0.0001\n";
        break;
    }
    deck << "GE 0\nEN\n";
    return deck.str();
}

const char* const kShapeNames[] = {"bundle", "tiles", "lengths", "copies", "one wire"};

// The search the import and Run Currents make for their note (the pairs
// counted, the first ten named), on each shape. Time and peak heap per
// segment must stay flat as k grows.
void BM_CoincidentWireNoteOfShape(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    const int shape = static_cast<int>(state.range(0));
    benchsupport::NecImportRun run;
    run.Import(ShapeDeck(shape, state.range(1)), state);
    const long segments = static_cast<long>(run.wires.Total());
    long long peak = 0;
    qsizetype noteBytes = 0;
    for (auto _ : state) {
        HeapPeak heap;
        const QStringList notes = CoincidentWireNotes(run.wires);
        noteBytes = notes.join(QLatin1Char('\n')).toUtf8().size();
        peak = std::max(peak, heap.Peak());
    }
    state.SetLabel(kShapeNames[shape]);
    state.counters["wires"] = static_cast<double>(run.wires.WireCount());
    state.counters["s_per_segment"] = benchmark::Counter(
        static_cast<double>(segments),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_B_per_segment"] =
        static_cast<double>(peak) / static_cast<double>(segments);
    state.counters["note_bytes"] = static_cast<double>(noteBytes);
}
BENCHMARK(BM_CoincidentWireNoteOfShape)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1000, 4000, 16000}})
    ->Args({4, 65000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
