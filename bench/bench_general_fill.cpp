// Speed of the engine where a user waits for it:
// - GeneralFill: the fill of a general model per matrix element, on one
//   thread (CPU time) and on all cores (wall time). The model: `wires`
//   parallel straight wires of `unknowns` bases each, 0.25 m apart, 1 mm
//   radius, (unknowns + 1) x 5 cm long, at 300 MHz (1 m wavelength): every
//   pair block is computed element by element; in free space or (fourth
//   argument 1) half a metre over perfect ground. bench/nec2c_fill_ratio.py runs
//   a NEC-2 engine on the same deck and prints the ratio of the two.
// - LoopFill: the fill of a loop of radius 0.1 m, 1 mm wire, `segments`
//   segments in all, at 100 kHz, on one thread: a circle in free space
//   (second argument 0), the circle half a metre over perfect ground (1),
//   two half-turn arcs joined at both ends (2). Curved wires' points are
//   formed in their own frames; a term across two wires or an image needs
//   the wires' anchors.
// - FarFieldShareOfCurrents: the full sphere at 5 degrees (73 x 37
//   directions) against the currents step (fill, excitation, LU solve) of
//   the same model on the same threads; "share" is far field / currents.
// - SweepMatrixAllocations: a currents step over 10 frequencies through the
//   solver thread; "matrix_allocations" counts the allocations of the
//   impedance matrix's size or more (1: the buffer is kept across the sweep).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "bench_heap.h"
#include "bench_support.h"
#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/FarField.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/WorkerPool.h"
#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "solver/RunFiles.h"
#include "solver/Thread_MatrixFilling.h"

namespace {

using benchsupport::gLargeAllocations;
using benchsupport::gLargeSize;

constexpr double kPi = std::numbers::pi;
constexpr double kFrequency = 299792458.0;  // 1 m wavelength, near enough

void SetUpRun()
{
    AppSettings.FarFieldDistance = 1.0;
    AppSettings.FarFieldOrigin = {0.0, 0.0, 0.0};
    benchsupport::SetUpFreeSpaceRun(kFrequency);
    FarFieldParams.FarFieldIntegrand = nullptr;
}

std::unique_ptr<Linear> ArrayWire(int index, int unknowns)
{
    auto w = std::make_unique<Linear>();
    const auto n = static_cast<std::uint16_t>(unknowns);
    const double x = 0.25 * index;
    w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(x, 0.0, 0.0, x, 0.0, (n + 1) * 0.05, true);
    if (index == 0) {
        auto s = std::make_unique<WireSource>();
        s->Kind = SourceKind::Voltage;
        s->Amplitude = 1.0;
        s->ImpedanceKind = LoadKind::ResistanceReactance;
        s->R = 50.0;
        w->SetSource(std::move(s), static_cast<std::uint16_t>(n / 2));
    }
    return w;
}

struct ArrayModel {
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    std::uint16_t n = 0;
    ArrayModel(int count, int unknowns)
    {
        wires.SetConnectList(&junctions);
        for (int i = 0; i < count; ++i)
            wires.Append(ArrayWire(i, unknowns));
        n = static_cast<std::uint16_t>(ModelUnknownCount(wires, junctions, contacts));
    }
};

void BM_GeneralFill(benchmark::State& state)
{
    SetUpRun();
    // Fourth argument 1: the array half a metre over perfect ground (the
    // image pass added to every element).
    if (state.range(3) == 1) {
        AppSettings.EnvironmentKind = 1;
        AppSettings.GroundZ = -0.5;
    }
    const unsigned threads = static_cast<unsigned>(state.range(2));
    SetFillThreadCount(threads);
    ArrayModel m(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<complexd> z(std::size_t{m.n} * m.n);
    for (auto _ : state) {
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), m.n, AppSettings);
        benchmark::DoNotOptimize(z.data());
    }
    state.counters["N"] = m.n;
    state.counters["threads"] = FillThreadCount();
    state.counters["s_per_element"] =
        benchmark::Counter(double(m.n) * m.n, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
    SetFillThreadCount(0);
    AppSettings.EnvironmentKind = 0;
    AppSettings.GroundZ = 0.0;
}
// One thread: CPU time per element (as a NEC-2 engine reports its fill).
BENCHMARK(BM_GeneralFill)
    ->Args({20, 50, 1, 0})
    ->Args({40, 50, 1, 0})
    ->Args({60, 51, 1, 0})
    ->Args({20, 50, 1, 1})
    ->Unit(benchmark::kMillisecond);
// All cores: wall time.
BENCHMARK(BM_GeneralFill)->Args({60, 51, 0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoopFill(benchmark::State& state)
{
    benchsupport::SetUpFreeSpaceRun(1e5);
    const auto kind = state.range(1);
    if (kind == 1) {
        AppSettings.EnvironmentKind = 1;
        AppSettings.GroundZ = -0.5;
    }
    SetFillThreadCount(1);
    const auto segments = static_cast<std::uint16_t>(state.range(0));
    const double r = 0.1;
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    wires.SetConnectList(&junctions);
    if (kind == 2) {
        for (const double side : {1.0, -1.0}) {
            auto a = std::make_unique<ArcCurve>();
            a->SetSectionAndMaterial(static_cast<std::uint16_t>(segments / 2 - 1),
                                     SectionKind::Circular, 1e-3, 0.0, 0.0, 2.0, 1.0, 0.0);
            a->SetByThreePoints(side * r, 0.0, 0.0, 0.0, 0.0, side * r, -side * r, 0.0, 0.0, true);
            wires.Append(std::move(a));
        }
    } else {
        auto w = std::make_unique<Circle>();
        w->SetSectionAndMaterial(segments, SectionKind::Circular, 1e-3, 0.0, 0.0, 2.0, 1.0, 0.0);
        w->SetByThreePoints(r, 0.0, 0.0, r * std::cos(2.0 * kPi / 3.0), 0.0,
                            r * std::sin(2.0 * kPi / 3.0), r * std::cos(4.0 * kPi / 3.0), 0.0,
                            r * std::sin(4.0 * kPi / 3.0), true);
        wires.Append(std::move(w));
    }
    const auto n = static_cast<std::uint16_t>(ModelUnknownCount(wires, junctions, contacts));
    std::vector<complexd> z(std::size_t{n} * n);
    for (auto _ : state) {
        FillImpedanceMatrix(wires, junctions, contacts, z.data(), n, AppSettings);
        benchmark::DoNotOptimize(z.data());
    }
    state.counters["N"] = n;
    SetFillThreadCount(0);
    AppSettings.EnvironmentKind = 0;
    AppSettings.GroundZ = 0.0;
}
BENCHMARK(BM_LoopFill)->Args({96, 0})->Args({96, 1})->Args({96, 2})->Unit(benchmark::kMillisecond);

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_FarFieldShareOfCurrents(benchmark::State& state)
{
    SetUpRun();
    ArrayModel m(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::size_t n = m.n;
    std::vector<complexd> z(n * n), v(n);
    std::vector<std::int32_t> pivots(n);
    std::vector<complexd> ePhi(73 * 37), eTheta(73 * 37);
    WorkerPool pool(0);
    double currents = 0.0, farField = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), m.n, AppSettings);
        FillExcitationVector(m.wires, m.junctions, m.contacts, m.n, z.data(), v.data(), 1,
                             AppSettings);
        if (!LuSolve(z.data(), m.n, pivots.data(), v.data()).Ok())
            state.SkipWithError("singular");
        currents += Seconds(start);

        start = std::chrono::steady_clock::now();
        const FarFieldPattern pattern(m.wires, m.junctions, m.contacts, v.data(), AppSettings);
        pool.ParallelFor(73 * 37, [&](std::size_t k) {
            const double phi = static_cast<double>(k / 37) * 5.0 * kPi / 180.0;
            const double theta = static_cast<double>(k % 37) * 5.0 * kPi / 180.0;
            pattern.Point(phi, theta, ePhi[k], eTheta[k]);
        });
        farField += Seconds(start);
        benchmark::DoNotOptimize(eTheta.data());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["N"] = static_cast<double>(n);
    state.counters["threads"] = pool.Size();
    state.counters["currents_s"] = currents / runs;
    state.counters["farfield_s"] = farField / runs;
    state.counters["share"] = farField / currents;
}
BENCHMARK(BM_FarFieldShareOfCurrents)
    ->Args({20, 50})
    ->Args({60, 51})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SweepMatrixAllocations(benchmark::State& state)
{
    const AppSettingsBlock saved = AppSettings;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    CreateModelContainers();
    LinkModelContainers();
    ModelTransLineList->Clear();
    ModelGNDConnectList->Clear();
    ModelConnectList->Clear();
    ModelWireList->Clear();
    const int count = 10, unknowns = 50;
    for (int i = 0; i < count; ++i)
        ModelWireList->Append(ArrayWire(i, unknowns));
    AppSettings.Frequencies.clear();
    for (int i = 0; i < 10; ++i)
        AppSettings.Frequencies.push_back(kFrequency * (0.9 + 0.02 * i));
    AppSettings.FrequencyCount = 10;
    AppSettings.MaxWaveNumber = MaxWaveNumberAt(AppSettings, AppSettings.Frequencies.back());
    AppSettings.EnvironmentKind = 0;
    AppSettings.FiniteSlab = 0;
    AppSettings.IncidentWave = 0;
    AppSettings.NgfEnabled = 0;
    AppSettings.NgfReady = 0;
    AppSettings.SimulationMode = 0;
    AppSettings.SizeThreshold = 4000;
    const std::size_t n = std::size_t{count} * unknowns;
    std::size_t allocations = 0;
    for (auto _ : state) {
        SolverResultFiles.Create(ResultFile::Current, folder);
        gLargeAllocations = 0;
        gLargeSize = n * n * sizeof(complexd);
        {
            Thread_MatrixFilling thread(false, SolverRunOptions{});
            thread.WaitFor();
        }
        gLargeSize = std::numeric_limits<std::size_t>::max();
        allocations = gLargeAllocations.load();
        SolverResultFiles.CloseAll();
    }
    state.counters["frequencies"] = 10;
    state.counters["matrix_allocations"] = static_cast<double>(allocations);
    ModelWireList->Clear();
    AppSettings = saved;
}
BENCHMARK(BM_SweepMatrixAllocations)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
