// Fill and solve of the moment-method system for one frequency, reported
// separately (one frequency per iteration), in double and single precision.
//
// Models, at 300 MHz with segments of about a twentieth of a wavelength:
// - StraightWire: one straight wire of N unknowns. Its self block is filled
//   by the Toeplitz shortcut (N element computations, N^2 copies).
// - WireArray: N / 50 parallel straight wires of 50 unknowns, 0.25 m apart;
//   every pair block is computed element by element, so this is the fill
//   cost of a general model. Run on one thread and on all cores (second
//   argument 1 or 0) to show the speed-up; "s_per_element" is the wall time
//   per matrix element.
// - ResonantArray: N / 9 half-wave wires of 9 unknowns, 0.1 m apart: most
//   elements are integrated by the adaptive rule (within a wavelength).
// - Solve: LU factorisation and solve of the filled StraightWire system
//   through the wrapper (zgetrf/zgetrs, cgetrf/cgetrs), next to the bare
//   LAPACK calls on the same buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

extern "C" {
void zgetrf_(const int*, const int*, complexd*, const int*, int*, int*);
void zgetrs_(const char*, const int*, const int*, const complexd*, const int*, const int*,
             complexd*, const int*, int*, std::size_t);
}

namespace {

constexpr double kSegment = 0.05;  // metres, a twentieth of the wavelength

void SetUpRun() { benchsupport::SetUpFreeSpaceRun(300e6); }

struct Model {
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    Model() { wires.SetConnectList(&junctions); }
    void AddStraight(double x, double length, std::uint16_t n)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByTwoPoints(x, 0.0, 0.0, x, 0.0, length, true);
        auto s = std::make_unique<WireSource>();
        s->Kind = SourceKind::Voltage;
        s->Amplitude = 1.0;
        s->ImpedanceKind = LoadKind::ResistanceReactance;
        s->R = 50.0;
        w->SetSource(std::move(s), n / 2);
        wires.Append(std::move(w));
    }
};

std::unique_ptr<Model> StraightWire(std::uint16_t n)
{
    auto m = std::make_unique<Model>();
    m->AddStraight(0.0, (n + 1) * kSegment, n);
    return m;
}

// n / per parallel straight wires of `per` unknowns, `spacing` apart.
std::unique_ptr<Model> ParallelWires(std::uint16_t n, std::uint16_t per, double spacing)
{
    auto m = std::make_unique<Model>();
    for (int i = 0; i < n / per; ++i)
        m->AddStraight(spacing * i, (per + 1) * kSegment, per);
    return m;
}

std::unique_ptr<Model> WireArray(std::uint16_t n) { return ParallelWires(n, 50, 0.25); }

// Half-wave wires (9 unknowns, 0.5 m) side by side 0.1 m apart: most
// elements lie within the wavelength where the adaptive rule integrates,
// so this is the fill cost of a compact antenna (a Yagi, a phased array).
std::unique_ptr<Model> ResonantArray(std::uint16_t n) { return ParallelWires(n, 9, 0.1); }

template <class C>
void Fill(Model& m, std::vector<C>& z, std::vector<C>& v)
{
    const auto n = static_cast<std::uint16_t>(v.size());
    if constexpr (sizeof(C) == sizeof(complexd)) {
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n, AppSettings);
        FillExcitationVector(m.wires, m.junctions, m.contacts, n, z.data(), v.data(), 1,
                             AppSettings);
    } else {
        FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, z.data(), n, AppSettings);
        FillExcitationVectorSingle(m.wires, m.junctions, m.contacts, n, z.data(), v.data(), 1,
                                   AppSettings);
    }
}

template <class C>
void FillBenchmark(benchmark::State& state, std::unique_ptr<Model> (*build)(std::uint16_t))
{
    SetUpRun();
    const auto n = static_cast<std::uint16_t>(state.range(0));
    SetFillThreadCount(static_cast<unsigned>(state.range(1)));
    auto m = build(n);
    std::vector<C> z(std::size_t{n} * n), v(n);
    for (auto _ : state) {
        Fill(*m, z, v);
        benchmark::DoNotOptimize(z.data());
    }
    state.counters["threads"] = FillThreadCount();
    state.counters["s_per_element"] = benchmark::Counter(
        double(n) * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    SetFillThreadCount(0);
}

void BM_FillStraightWire(benchmark::State& s) { FillBenchmark<complexd>(s, StraightWire); }
void BM_FillStraightWireSingle(benchmark::State& s) { FillBenchmark<complexf>(s, StraightWire); }
void BM_FillWireArray(benchmark::State& s) { FillBenchmark<complexd>(s, WireArray); }
void BM_FillWireArraySingle(benchmark::State& s) { FillBenchmark<complexf>(s, WireArray); }
void BM_FillResonantArray(benchmark::State& s) { FillBenchmark<complexd>(s, ResonantArray); }

// Solve of the filled straight-wire system; the copy of the filled matrix
// before each solve is not timed.
template <class C>
void SolveBenchmark(benchmark::State& state)
{
    SetUpRun();
    const auto n = static_cast<std::uint16_t>(state.range(0));
    auto m = StraightWire(n);
    std::vector<C> z0(std::size_t{n} * n), v0(n);
    Fill(*m, z0, v0);
    std::vector<C> z(z0.size()), v(n);
    std::vector<std::int32_t> pivots(n);
    for (auto _ : state) {
        state.PauseTiming();
        z = z0;
        v = v0;
        state.ResumeTiming();
        const SolveStatus st = LuSolve(z.data(), n, pivots.data(), v.data());
        if (!st.Ok())
            state.SkipWithError("singular");
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_SolveStraightWire(benchmark::State& s) { SolveBenchmark<complexd>(s); }
void BM_SolveStraightWireSingle(benchmark::State& s) { SolveBenchmark<complexf>(s); }

void BM_SolveStraightWireBareLapack(benchmark::State& state)
{
    SetUpRun();
    const int n = static_cast<int>(state.range(0));
    auto m = StraightWire(static_cast<std::uint16_t>(n));
    std::vector<complexd> z0(std::size_t(n) * n), v0(n);
    Fill(*m, z0, v0);
    std::vector<complexd> z(z0.size()), v(n);
    std::vector<int> pivots(n);
    for (auto _ : state) {
        state.PauseTiming();
        z = z0;
        v = v0;
        state.ResumeTiming();
        int info = 0;
        const int one = 1;
        const char trans = 'N';
        zgetrf_(&n, &n, z.data(), &n, pivots.data(), &info);
        zgetrs_(&trans, &n, &one, z.data(), &n, pivots.data(), v.data(), &n, &info, 1);
        benchmark::DoNotOptimize(v.data());
    }
}

void FillSizes(benchmark::internal::Benchmark* b)
{
    for (int n : {500, 1000, 2000, 4000})
        for (int threads : {1, 0})
            b->Args({n, threads});
}

void ResonantSizes(benchmark::internal::Benchmark* b)
{
    for (int n : {90, 180, 450, 900})
        for (int threads : {1, 0})
            b->Args({n, threads});
}

}  // namespace

BENCHMARK(BM_FillStraightWire)->Apply(FillSizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillStraightWireSingle)
    ->Apply(FillSizes)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWireArray)->Apply(FillSizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWireArraySingle)->Apply(FillSizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillResonantArray)->Apply(ResonantSizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveStraightWire)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveStraightWireSingle)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveStraightWireBareLapack)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
