// Stored matrix factors: one GreenRecord written to a file and read back (the
// block is transposed on the way), against the same bytes moved as one block.
#include "files/ResultFiles.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

namespace {

// Both benchmarks write, reread and remove this one path, so two runs at the same time would
// disturb each other's file.
std::filesystem::path BenchFile()
{
    return std::filesystem::temp_directory_path() / "velmor_bench_green.tmp";
}

void BM_GreenRecordWriteRead(benchmark::State& state)
{
    // Held in 16 bits, so an argument above 65535 would wrap.
    const auto n = static_cast<std::uint16_t>(state.range(0));
    std::vector<complexd> factors(std::size_t{n} * n, complexd(1.0, -1.0));
    std::vector<std::int32_t> pivots(n);
    // Pivots 1 to n: in LAPACK's one-based numbering, a factorisation that swapped no rows.
    std::iota(pivots.begin(), pivots.end(), 1);
    std::vector<complexd> back(factors.size());
    std::vector<complexd> probe(2 * std::size_t{n}, complexd(0.5, 0.25)), probeBack(probe.size());
    for (auto _ : state) {
        {
            // The inner scope destroys the stream, which flushes and closes the file before the
            // read opens it. Nothing forces the data to disk, so the read may come from the
            // system's file cache.
            std::ofstream out(BenchFile(), std::ios::binary | std::ios::trunc);
            platform::BinaryWriter w(out);
            WriteGreenRecord(w, n, 1e6, factors, pivots, 1, probe);
        }
        std::ifstream in(BenchFile(), std::ios::binary);
        platform::BinaryReader r(in);
        benchmark::DoNotOptimize(ReadGreenRecord(r, 0, n, 1, back, pivots, probeBack));
    }
    // The factor 2 counts the record once written and once read, so the rate covers both
    // directions together.
    state.SetBytesProcessed(state.iterations() * 2 *
                            static_cast<std::int64_t>(GreenRecordSize(n, false)));
    std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_GreenRecordWriteRead)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The baseline: the factors alone, in memory order, go through a single write and a single read,
// without pivots or probe.
void BM_PlainBlockWriteRead(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<complexd> factors(n * n, complexd(1.0, -1.0));
    std::vector<complexd> back(factors.size());
    std::vector<complexd> probe(2 * std::size_t{n}, complexd(0.5, 0.25)), probeBack(probe.size());
    const auto bytes = static_cast<std::streamsize>(factors.size() * sizeof(complexd));
    for (auto _ : state) {
        {
            std::ofstream out(BenchFile(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(factors.data()), bytes);
        }
        std::ifstream in(BenchFile(), std::ios::binary);
        in.read(reinterpret_cast<char*>(back.data()), bytes);
        benchmark::DoNotOptimize(back.data());
    }
    // With n = 200 and 16-byte elements, 2 x 640,000 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(bytes));
    std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_PlainBlockWriteRead)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
