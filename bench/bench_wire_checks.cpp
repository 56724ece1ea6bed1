// The wire spacing check on 200 circles of 100 segments (a stacked set of
// loops 2 cm apart), through the grid of half segments.
#include "model/Circle.h"
#include "model/WireChecks.h"
#include "model/WireList.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BuildCircles(WireList& list)
{
    for (int k = 0; k < 200; ++k) {
        auto w = std::make_unique<Circle>();
        w->SetSectionAndMaterial(100, 0, 0.002, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByCenterRadiusAngles(0, 0, 0.02 * k, 0.5, 0, 0, 0, true);
        list.Append(std::move(w));
    }
}

void BM_WireSpacingCheck(benchmark::State& state)
{
    WireList list;
    BuildCircles(list);
    for (auto _ : state) {
        const SpacingCheckCounts counts = CheckWireSpacing(list);
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_WireSpacingCheck)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
