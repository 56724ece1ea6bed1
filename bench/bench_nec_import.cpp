// Readers fed with hostile files: the work must follow the size of the input
// and the model's limits, never a number read from the file. Each case is one
// small input that once took minutes or could not end.
#include "bench_nec.h"
#include "exchange/NecImport.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/Helix.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Imports `deck` into empty lists, the error box answered by the script.
void ImportDeck(const std::string& deck, benchmark::State& state)
{
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder guard(dialogs);
    for (auto _ : state) {
        benchsupport::NecImportRun run;
        run.Import(deck, state);
    }
}

// One wire copied up to the model's 65535 segments, each copy joined to the
// one before.
void BM_NecCopiesToTheSegmentLimit(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    ImportDeck("GW 1 1 0 0 0 0 0 0.001 0.0001\nGM 0 65534 0 0 0 0 0 0.001 0\n", state);
}
BENCHMARK(BM_NecCopiesToTheSegmentLimit)->Unit(benchmark::kMillisecond);

// A copy count far past any model.
void BM_NecCopyCountBeyondAnyModel(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    ImportDeck("GW 1 1 0 0 0 1 0 0 0.001\nGM 0 1e30 0 0 0 0 0 0 0\n", state);
}
BENCHMARK(BM_NecCopyCountBeyondAnyModel)->Unit(benchmark::kMicrosecond);

// A helix of ten million turns (refused) and one at the turn limit (made).
void BM_NecHelixTurns(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    ImportDeck(state.range(0) == 0 ? "GH 1 20 0.1 1e6 1 0 0 0 0.001\n"
                                   : "GH 1 20 1 65535 1 0 0 0 0.001\n",
               state);
}
BENCHMARK(BM_NecHelixTurns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The view extent of a helix whose parameter range is far beyond a float's
// steps: bounded samples instead of a walk that stalls.
void BM_HelixViewExtentOfAHugeRange(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    Helix h;
    h.SetSectionAndMaterial(20, SectionKind::Circular, 0.001, 0, 0, 1, 1, 0);
    h.SetByStartRadiusPitchTurns(1, 0, 0, 1, 0.1, 1.6e29, 0, 0, 0, true);
    for (auto _ : state) {
        AppSettings.ViewExtent = 0.0f;
        h.ExtendViewExtent();
        benchmark::DoNotOptimize(AppSettings.ViewExtent);
    }
}
BENCHMARK(BM_HelixViewExtentOfAHugeRange)->Unit(benchmark::kMillisecond);

// A wire file of ten helices whose records claim T1 = 1e30: refused by the
// record check.
void BM_WireFileOfHugeHelices(benchmark::State& state)
{
    SetDefaultSettings(AppSettings);
    ConnectList connections;
    WireList wires;
    wires.SetConnectList(&connections);
    for (int i = 0; i < 10; ++i) {
        auto h = std::make_unique<Helix>();
        h->SetSectionAndMaterial(20, SectionKind::Circular, 0.001, 0, 0, 1, 1, 0);
        h->SetByStartRadiusPitchTurns(1, 0, 2.0 * i, 1, 0.1, 5, 0, 0, 0, true);
        wires.Append(std::move(h));
    }
    TransLineList lines;
    std::ostringstream out(std::ios::binary);
    platform::BinaryWriter writer(out);
    WriteWireFile(writer, wires, lines, true);
    std::string bytes = out.str();
    // T1 is the second real of each record: after the tag (8 bytes), the
    // count (2), then per wire its kind (4) and T0 (8).
    const double huge = 1e30;
    std::size_t at = 8 + 2;
    for (int i = 0; i < 10; ++i) {
        std::ostringstream one(std::ios::binary);
        platform::BinaryWriter w(one);
        WriteWireEntry(
            w, *[&] {
                Wire* x = wires.Head();
                for (int k = 0; k < i; ++k)
                    x = x->Next;
                return x;
            }());
        std::memcpy(&bytes[at + 4 + 8], &huge, sizeof huge);
        at += one.str().size();
    }
    for (auto _ : state) {
        ConnectList readConnections;
        WireList read;
        read.SetConnectList(&readConnections);
        TransLineList readLines;
        std::istringstream in(bytes, std::ios::binary);
        platform::BinaryReader reader(in);
        benchmark::DoNotOptimize(ReadWireFile(reader, read, readLines));
    }
}
BENCHMARK(BM_WireFileOfHugeHelices)->Unit(benchmark::kMicrosecond);

}  // namespace
