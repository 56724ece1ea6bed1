// The search for coincident or overlapping wires on the star deck: one wire
// of two segments and k copies, each turned 0.005 degrees further about the
// z axis, imported as the NEC import command does (the wires are cut where
// they cross and joined there). Every copy crosses all the others at one
// point; only copies turned by less than about a sixth of a degree lie
// within their radii of each other from end to end, so the pairs grow with
// k, not with k squared. Time and peak heap per wire must stay flat as k
// grows. Below them, the shapes of the search, and near copies: thousands
// of wires within r1 + r2 of each other, whose note stops at its bound
// (under 5 s and 300 MB for the import with its note).
//
// Counters: "s_per_wire" is the time of one search over the wires,
// "peak_B_per_wire" the largest heap in use during a search (above what was
// in use before it) over the wires, "pairs" the pairs found. For times that
// show the work alone, keep malloc from returning memory to the system
// between runs:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=268435456
//   velmor_bench --benchmark_filter='CoincidentWire|NearCopies'
#include "bench_heap.h"
#include "bench_nec.h"
#include "model/WireChecks.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <fstream>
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
//              last point);
//   5 fan      k diameters of a 2 m sphere through its centre, of 3
//              segments, r = 1 mm, directions spread evenly over a
//              hemisphere (no pair: the ends of the middle segments, 1/3 m
//              from the centre, lie some millimetres apart);
//   6 fan of one segment  the same diameters of one segment each, whose
//              only points away from the centre are their ends.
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
    case 5:
    case 6: {
        const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
        for (long i = 0; i < k; ++i) {
            const double z = 1.0 - (static_cast<double>(i) + 0.5) / static_cast<double>(k);
            const double rho = std::sqrt(1.0 - z * z);
            const double phi = golden * static_cast<double>(i);
            const double d[3] = {rho * std::cos(phi), rho * std::sin(phi), z};
            deck << "GW " << i + 1 << (shape == 5 ? " 3" : " 1");
            for (const double sign : {-1.0, 1.0})
                for (const double x : d)
                    deck << " " << sign * x;
            deck << " 0.001\n";
        }
        break;
    }
    default:
        deck << "GW 1 " << k << " 0 0 0 0 0 100 0.0001\n";
        break;
    }
    deck << "GE 0\nEN\n";
    return deck.str();
}

const char* const kShapeNames[] = {"bundle",   "tiles", "lengths",           "copies",
                                   "one wire", "fan",   "fan of one segment"};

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
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1000, 4000, 16000}})
    ->Args({4, 65000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

namespace {

// Wires that all lie within r1 + r2 of each other without being equal bit
// for bit: copies of a dipole of five segments (r = 1 mm), each moved
// 12.5 nm along x and 6.25 nm along y from the one before, every pair a
// pair. The decks:
//   0 near copies   8000 such copies (the deck of a GW and a GM card);
//   1 copies first  4000 copies equal bit for bit, then 4000 moved ones;
//   2 moved first   the same 8000 wires, the moved ones first.
// The note counts some 32 million pairs: it stops at its bound
// (kCoincidentPairBound), so time and memory stay those of the wires.
std::string NearCopiesDeck(int deck)
{
    if (deck == 0)
        return "GW 1 5 0 0 -0.5 0 0 0.5 0.001\nGM 1 7999 0 0 0 1.25e-8 6.25e-9 0 1\nGE 0\nEN\n";
    std::ostringstream copies, moved;
    copies.precision(17);
    moved.precision(17);
    for (int i = 0; i < 4000; ++i) {
        copies << "GW " << (deck == 1 ? i + 1 : 4001 + i) << " 5 0 0 -0.5 0 0 0.5 0.001\n";
        const double x = 1.25e-8 * (i + 1), y = 6.25e-9 * (i + 1);
        moved << "GW " << (deck == 1 ? 4001 + i : i + 1) << " 5 " << x << " " << y << " -0.5 " << x
              << " " << y << " 0.5 0.001\n";
    }
    return (deck == 1 ? copies.str() + moved.str() : moved.str() + copies.str()) + "GE 0\nEN\n";
}

const char* const kNearCopiesNames[] = {"8000 near copies", "4000 copies, 4000 moved",
                                        "4000 moved, 4000 copies"};

// What the import command does with the deck, the reader and the note of
// the coincident pairs (mode 0), or what Check Wire Spacing asks of the
// search on the imported wires: every wire of a pair marked, with the note
// (mode 1). "peak_MB" is the largest heap in use during the run.
void BM_NearCopiesImportAndNote(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    const int deck = static_cast<int>(state.range(0));
    const bool marks = state.range(1) == 1;
    const std::string text = NearCopiesDeck(deck);
    long long peak = 0;
    long wires = 0;
    QString note;
    for (auto _ : state) {
        HeapPeak heap;
        benchsupport::NecImportRun run;
        run.Import(text, state);
        if (marks) {
            const CoincidentWireMarks found = MarkCoincidentWires(run.wires);
            benchmark::DoNotOptimize(found.inPair.data());
            note = found.notes.join(QLatin1Char('\n'));
        } else {
            note = CoincidentWireNotes(run.wires).join(QLatin1Char('\n'));
        }
        wires = static_cast<long>(run.wires.WireCount());
        peak = std::max(peak, heap.Peak());
    }
    state.SetLabel(std::string(kNearCopiesNames[deck]) + (marks ? ", marks" : ", note") + ": " +
                   note.left(note.indexOf(QLatin1Char(','))).toStdString());
    state.counters["wires"] = static_cast<double>(wires);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_NearCopiesImportAndNote)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

namespace {

// Decks where wires crowd into one place, as the import builds them:
//   0, 1  two decks of card errors whose GM cards build 13,831 and 32,724
//         wires, most of them lying near each other (the import once took
//         20 to 37 s for its note, and Check Wire Spacing and every Run
//         Currents as long again);
//   2     65,535 near copies of a dipole of one segment (the most wires a
//         model holds), each moved 12.5 nm along x from the one before
//         (every pair a pair);
//   3     65,535 copies of a wire of one segment through one point, each
//         turned 0.0005 degrees about z from the one before (each lies near
//         thousands of others, along some hundreds of them);
//   4     arcs of 20 segments, as many as the segments of a model allow
//         (3,276), each 0.5 mm beside the one before with radii of 0.1 mm
//         (each lies near hundreds of others without coming within twice
//         the sum of the radii: their pairs are tested half segment by half
//         segment).
// Each of the note (the import's), the check (the whole of Check Wire
// Spacing: its rating of pairs has its own bound, kSpacingWorkBound) and the
// run's check (the note and the finding Run Currents hands to the step, and
// the step's own search where a coating changes the radii) must stay within
// its bound of work (kCoincidentWorkBound), at most 2 s.
std::string CrowdedDeck(int deck)
{
    switch (deck) {
    case 0:
    case 1: {
        std::ifstream in(std::string(VELMOR_TEST_DATA_DIR) + "/nec/" +
                         (deck == 0 ? "slow-note-13831.nec" : "slow-note-32724.nec"));
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    case 2:
        return "GW 1 1 0 0 -0.5 0 0 0.5 0.001\nGM 1 65534 0 0 0 1.25e-8 0 0 1\nGE 0\nEN\n";
    case 3:
        return "GW 1 1 -1 0 0 1 0 0 0.001\nGM 1 65534 0 0 0.0005 0 0 0 1\nGE 0\nEN\n";
    default:
        return "GA 1 20 1 0 90 0.0001\nGM 1 65534 0 0 0 0 0.0005 0 1\nGE 0\nEN\n";
    }
}

const char* const kCrowdedNames[] = {"slow-note-13831.nec", "slow-note-32724.nec",
                                     "65535 near copies", "65535 turned copies",
                                     "3276 stacked arcs"};
const char* const kCrowdedSteps[] = {"note", "check", "run check"};

void BM_CoincidentSearchOfCrowdedDeck(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    const int deck = static_cast<int>(state.range(0));
    const int step = static_cast<int>(state.range(1));
    benchsupport::NecImportRun run;
    run.Import(CrowdedDeck(deck), state);
    QString note;
    for (auto _ : state) {
        QStringList notes;
        if (step == 0) {
            notes = CoincidentWireNotes(run.wires);
        } else if (step == 1) {
            // The whole of Check Wire Spacing: the rating of pairs with the
            // coincident note, and the touches at inner segment ends.
            SpacingCheckCounts counts = CheckWireSpacing(run.wires, &notes);
            notes += MarkInnerJoinWarnings(run.wires, counts);
            benchmark::DoNotOptimize(counts);
        } else {
            bool anyPair = false;
            notes = CoincidentWireNotes(run.wires, kCoincidentPairBound, kCoincidentWorkBound,
                                        &anyPair);
            benchmark::DoNotOptimize(anyPair);
            benchmark::DoNotOptimize(HasCoincidentWires(run.wires));
        }
        note = notes.join(QLatin1Char('\n'));
    }
    state.SetLabel(std::string(kCrowdedNames[deck]) + ", " + kCrowdedSteps[step] + ": " +
                   note.left(160).toStdString());
    state.counters["wires"] = static_cast<double>(run.wires.WireCount());
}
BENCHMARK(BM_CoincidentSearchOfCrowdedDeck)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
