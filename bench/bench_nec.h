// Empty model lists and a NEC import into them, as the import command fills
// them (the deck's settings preset, no box): shared by the import benchmarks.
#pragma once

#include "exchange/NecImport.h"
#include "model/Connections.h"
#include "model/TransLine.h"
#include "model/WireList.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdint>
#include <sstream>
#include <string>

namespace benchsupport {

struct NecImportRun {
    ConnectList connections;
    WireList wires;
    TransLineList lines;
    QString notes;

    NecImportRun() { wires.SetConnectList(&connections); }

    // Imports `deck` and puts the segment and junction counts on `state`.
    void Import(const std::string& deck, benchmark::State& state)
    {
        std::uint8_t imported = 0;
        NecImportSettings settings;
        settings.Preset();
        std::istringstream in(deck);
        ImportNecFile(in, wires, connections, lines, notes, imported, settings);
        benchmark::DoNotOptimize(wires.Total());
        state.counters["segments"] = wires.Total();
        state.counters["junctions"] = connections.Count();
    }
};

// The star deck of the import benchmarks: one wire 2 m long through the
// origin and k copies, each turned 0.005 degrees further about z.
inline constexpr double kStarTurnDegrees = 0.005;

inline std::string StarDeck(long k)
{
    return "GW 1 2 -1 0 0 1 0 0 0.001\nGM 1 " + std::to_string(k) + " 0 0 " +
           std::to_string(kStarTurnDegrees) + " 0 0 0 1\nGE 0\nEN\n";
}

// Puts the wire count, the time per wire and the peak heap per wire on
// `state`.
inline void SetPerWireCounters(benchmark::State& state, long wires, long long peak)
{
    state.counters["wires"] = static_cast<double>(wires);
    state.counters["s_per_wire"] = benchmark::Counter(
        static_cast<double>(wires),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_B_per_wire"] = static_cast<double>(peak) / static_cast<double>(wires);
}

}  // namespace benchsupport
