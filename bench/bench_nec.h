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

}  // namespace benchsupport
