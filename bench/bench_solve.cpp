// Solve of a dense complex system through the wrapper, against bare LAPACK;
// the condition check (scalings and norm before the factorisation, the
// estimate from the factors after it) and the probe by which a currents step
// judges its solve, beside the factorisation alone.
#include "bench_matrix.h"
#include "engine/LinearSolve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

extern "C" {
void zgetrf_(const int*, const int*, complexd*, const int*, int*, int*);
void zgetrs_(const char*, const int*, const int*, const complexd*, const int*, const int*,
             complexd*, const int*, int*, std::size_t);
}

namespace {

void BM_LuSolveWrapper(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto z0 = benchsupport::DominantMatrix(n, 7);
    std::vector<complexd> z(z0.size()), v(n);
    std::vector<std::int32_t> piv(n);
    for (auto _ : state) {
        state.PauseTiming();
        z = z0;
        std::fill(v.begin(), v.end(), complexd(1, 0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(LuSolve(z.data(), n, piv.data(), v.data()));
    }
}

void BM_LuSolveBareLapack(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto z0 = benchsupport::DominantMatrix(n, 7);
    std::vector<complexd> z(z0.size()), v(n);
    std::vector<int> piv(n);
    for (auto _ : state) {
        state.PauseTiming();
        z = z0;
        std::fill(v.begin(), v.end(), complexd(1, 0));
        state.ResumeTiming();
        int info = 0, one = 1;
        const char t = 'N';
        zgetrf_(&n, &n, z.data(), &n, piv.data(), &info);
        zgetrs_(&t, &n, &one, z.data(), &n, piv.data(), v.data(), &n, &info, 1);
        benchmark::DoNotOptimize(v.data());
    }
}

// The scalings and the estimate alone: factored once, outside the timing.
void BM_ConditionCheck(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto z0 = benchsupport::DominantMatrix(n, 7);
    auto lu = z0;
    std::vector<std::int32_t> piv(n);
    if (!LuFactor(lu.data(), n, piv.data()).Ok())
        state.SkipWithError("factorisation failed");
    for (auto _ : state) {
        const ConditionScaling scaling = ScaleForCondition(z0.data(), n);
        benchmark::DoNotOptimize(ReciprocalCondition(lu.data(), n, piv.data(), scaling, n));
    }
}

// What a currents step adds to judge a solve, in either precision: the
// probe's pass over the matrix before the factorisation (SolveProbe::Form)
// and its two solves with the factors after it (Judge); factored once,
// outside the timing.
template <class C>
void BM_SolveProbe(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto z0 = benchsupport::DominantMatrix(n, 7);
    std::vector<C> z(z0.begin(), z0.end()), lu = z;
    std::vector<std::int32_t> piv(n);
    if (!LuFactor(lu.data(), n, piv.data()).Ok())
        state.SkipWithError("factorisation failed");
    for (auto _ : state) {
        SolveProbe<C> probe;
        probe.Form(z.data(), n);
        benchmark::DoNotOptimize(probe.Judge(lu.data(), n, piv.data(), n));
    }
}

void BM_LuFactor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto z0 = benchsupport::DominantMatrix(n, 7);
    std::vector<complexd> z(z0.size());
    std::vector<std::int32_t> piv(n);
    for (auto _ : state) {
        state.PauseTiming();
        z = z0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(LuFactor(z.data(), n, piv.data()));
    }
}

}  // namespace

BENCHMARK(BM_LuSolveWrapper)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuSolveBareLapack)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConditionCheck)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveProbe<complexd>)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveProbe<complexf>)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuFactor)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
