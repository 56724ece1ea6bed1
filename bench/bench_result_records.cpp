// Reading the currents of a sweep back, frequency after frequency, as the
// results grid, the lists and the field steps do: one record of 150 currents
// per frequency in a file of the work folder, each read by a reader of its
// own over the one open file. The time per record stays flat as the sweep
// grows (`per_record`); a search from the file's start for every record
// grew with the number of frequencies.
#include "files/ResultFiles.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::filesystem::path BenchFile()
{
    return std::filesystem::temp_directory_path() / "velmor_bench_records.tmp";
}

void BM_CurrentRecordsInTurn(benchmark::State& state)
{
    const auto frequencies = static_cast<std::uint16_t>(state.range(0));
    constexpr std::uint16_t kUnknowns = 150;
    std::vector<complexd> currents(kUnknowns, complexd(1e-3, -2e-3));
    {
        std::ofstream out(BenchFile(), std::ios::binary | std::ios::trunc);
        platform::BinaryWriter w(out);
        for (std::uint16_t f = 0; f < frequencies; ++f)
            WriteComplexRecord(w, kUnknowns, 1, 1e6 + f, currents);
    }
    std::vector<complexd> back(kUnknowns);
    for (auto _ : state) {
        std::ifstream in(BenchFile(), std::ios::binary);
        for (std::uint16_t f = 0; f < frequencies; ++f) {
            platform::BinaryReader r(in);
            if (!ReadComplexRecord(r, f, kUnknowns, 1, back))
                state.SkipWithError("a record was refused");
        }
        benchmark::DoNotOptimize(back.data());
    }
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * frequencies,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_CurrentRecordsInTurn)
    ->Arg(21)
    ->Arg(201)
    ->Arg(2001)
    ->Arg(20001)
    ->Unit(benchmark::kMillisecond);

}  // namespace
