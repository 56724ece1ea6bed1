// The solver thread's steps end to end: the currents step of one frequency
// (fill, loads, excitation, solve, record), that of a small loop whose
// spread has its matrix filled again at the tight quadrature tolerance, and
// the far-field step over a 5-degree full sphere.
#include "bench_phase_clock.h"
#include "model/Circle.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "solver/FieldStepThreads.h"
#include "solver/RunFiles.h"
#include "solver/Thread_MatrixFilling.h"

#include <benchmark/benchmark.h>

#include <numbers>

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// Four parallel straight wires of n/4 segments each, 20 segments per
// wavelength, half a wavelength apart, the first fed at its centre by a
// source of `amplitude` volts; the wavelength is 1 m.
void BuildModel(int unknowns, double amplitude = 1.0)
{
    CreateModelContainers();
    LinkModelContainers();
    ModelTransLineList->Clear();
    ModelGNDConnectList->Clear();
    ModelConnectList->Clear();
    ModelWireList->Clear();
    // Integer division gives each of the four wires a quarter of the unknowns, so 1000 becomes 250
    // segments per wire. A count that is not a multiple of 4 would lose its remainder and no
    // longer match the benchmark's argument.
    const auto n = static_cast<std::uint16_t>(unknowns / 4);
    // In metres, which are also wavelengths here: 250 segments give 251 / 20 = 12.55 m, or about
    // 0.0502 m per segment.
    const double length = (n + 1) / 20.0;
    for (int k = 0; k < 4; ++k) {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByTwoPoints(0.5 * k, 0.0, -length / 2, 0.5 * k, 0.0, length / 2, true);
        if (k == 0) {
            auto s = std::make_unique<WireSource>();
            s->Amplitude = amplitude;
            s->ImpedanceKind = LoadKind::ResistanceReactance;
            // Segment indices start at 0, so 250 segments put the source on index 125. The wire
            // takes ownership of the source, and the list then takes the wire, so neither local
            // pointer may be used after its move.
            w->SetSource(std::move(s), static_cast<std::uint16_t>(n / 2));
        }
        ModelWireList->Append(std::move(w));
    }
    // The speed of light divided by 1 m, about 299.8 MHz. It makes the wavelength exactly one
    // metre, which the spacing and lengths above rely on.
    const double f = 1.0 / std::sqrt(kEpsilon0 * kMu0);
    AppSettings.Frequencies.assign(1, f);
    AppSettings.FrequencyCount = 1;
    AppSettings.MaxWaveNumber = MaxWaveNumberAt(AppSettings, f);
    AppSettings.EnvironmentKind = 0;
    AppSettings.IncidentWave = 0;
    AppSettings.NgfEnabled = 0;
    AppSettings.NgfReady = 0;
}

// Runs one solver step and blocks until it ends: mode 0 computes currents, mode 1 the far field.
// The mode travels through the global settings, and the caller must have opened the result files
// beforehand. Because of the wait, a sink on the caller's stack outlives the thread.
void RunMode(int mode, ProgressSink* sink = nullptr)
{
    AppSettings.SimulationMode = mode;
    SolverRunOptions options;
    options.Sink = sink;
    Thread_MatrixFilling thread(false, options);
    thread.WaitFor();
}

void BM_CurrentsStepPerFrequency(benchmark::State& state)
{
    const int unknowns = static_cast<int>(state.range(0));
    const bool single = state.range(1) != 0;
    // The source's amplitude: 10 to this power volts (the excitation is
    // solved at unit order whatever it is).
    const double amplitude = std::pow(10.0, static_cast<double>(state.range(2)));
    // Taken before the model is built, because BuildModel overwrites the global settings; the copy
    // goes back at the end so the next benchmark does not inherit them.
    const AppSettingsBlock saved = AppSettings;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    BuildModel(unknowns, amplitude);
    // The threshold selects the precision: a model larger than it is solved in single. With 2000
    // unknowns, 1999 gives single and 2000 gives double.
    AppSettings.SizeThreshold = static_cast<std::uint16_t>(single ? unknowns - 1 : unknowns);
    benchsupport::PhaseClock clock;
    for (auto _ : state) {
        // Creating and closing the file sit inside the loop, so the reported iteration time
        // includes them.
        SolverResultFiles.Create(ResultFile::Current, folder);
        RunMode(0, &clock);
        SolverResultFiles.CloseAll();
    }
    // One clock serves all iterations, so its phase times are divided by their number to give
    // seconds per run.
    const double runs = static_cast<double>(state.iterations());
    state.counters["fill_s"] = clock.Seconds[ProcessingPhase::PhaseWireElements] / runs;
    state.counters["solve_s"] = clock.Seconds[ProcessingPhase::PhaseSolve] / runs;
    state.counters["alloc_s"] = clock.Seconds[ProcessingPhase::PhaseAllocate] / runs;
    state.counters["loads_s"] = clock.Seconds[ProcessingPhase::PhaseLoads] / runs;
    state.counters["excite_s"] = clock.Seconds[ProcessingPhase::PhaseExcitation] / runs;
    state.counters["store_s"] = clock.Seconds[ProcessingPhase::PhaseStoreCurrents] / runs;
    state.SetLabel(std::string(single ? "single" : "double") + ", source 1e" +
                   std::to_string(state.range(2)) + " V");
    ModelWireList->Clear();
    AppSettings = saved;
}
// The arguments are unknowns, single precision (1) or double (0), and the power of ten of the
// source voltage. Real time is used because the work runs on a solver thread, which the calling
// thread's CPU time would miss.
BENCHMARK(BM_CurrentsStepPerFrequency)
    ->Args({1000, 0, 0})
    ->Args({2000, 0, 0})
    ->Args({2000, 0, -60})
    ->Args({2000, 1, 0})
    ->Args({2000, 1, -60})
    ->Args({4000, 0, 0})
    ->Args({4000, 1, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// A loop of radius 0.1 m, 1 mm wire, `segments` segments, fed on its first
// segment, at `hertz`: at 1 kHz its spread (2.2e12 at 96 segments) has the
// matrix filled again at the tight tolerance, at 100 kHz not.
void BuildSmallLoop(int segments, double hertz)
{
    CreateModelContainers();
    LinkModelContainers();
    ModelTransLineList->Clear();
    ModelGNDConnectList->Clear();
    ModelConnectList->Clear();
    ModelWireList->Clear();
    const double r = 0.1;
    auto w = std::make_unique<Circle>();
    w->SetSectionAndMaterial(static_cast<std::uint16_t>(segments), SectionKind::Circular, 1e-3, 0.0,
                             0.0, 2.0, 1.0, 0.0);
    // Three points at 0, 120 and 240 degrees fix the circle in the xz plane around the origin; the
    // second is (-0.05, 0, 0.0866).
    w->SetByThreePoints(r, 0.0, 0.0, r * std::cos(2.0 * kPi / 3.0), 0.0,
                        r * std::sin(2.0 * kPi / 3.0), r * std::cos(4.0 * kPi / 3.0), 0.0,
                        r * std::sin(4.0 * kPi / 3.0), true);
    auto s = std::make_unique<WireSource>();
    s->Amplitude = 1.0;
    s->ImpedanceKind = LoadKind::ResistanceReactance;
    w->SetSource(std::move(s), 0);
    ModelWireList->Append(std::move(w));
    AppSettings.Frequencies.assign(1, hertz);
    AppSettings.FrequencyCount = 1;
    AppSettings.MaxWaveNumber = MaxWaveNumberAt(AppSettings, hertz);
    AppSettings.EnvironmentKind = 0;
    AppSettings.IncidentWave = 0;
    AppSettings.NgfEnabled = 0;
    AppSettings.NgfReady = 0;
    AppSettings.QuadTolerance = 1e-3;
    // Far above the 96 segments used, so the loop is solved in double precision.
    AppSettings.SizeThreshold = 4000;
}

// The currents step of the small loop at 1 kHz (filled twice) against
// 100 kHz (filled once); solve_s holds the second fill.
void BM_SmallLoopCurrentsStep(benchmark::State& state)
{
    const auto segments = static_cast<int>(state.range(0));
    const double hertz = static_cast<double>(state.range(1));
    const AppSettingsBlock saved = AppSettings;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    BuildSmallLoop(segments, hertz);
    benchsupport::PhaseClock clock;
    for (auto _ : state) {
        SolverResultFiles.Create(ResultFile::Current, folder);
        RunMode(0, &clock);
        SolverResultFiles.CloseAll();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["fill_s"] = clock.Seconds[ProcessingPhase::PhaseWireElements] / runs;
    state.counters["solve_s"] = clock.Seconds[ProcessingPhase::PhaseSolve] / runs;
    ModelWireList->Clear();
    AppSettings = saved;
}
// The iteration count is left to the library, so the counters average over as many runs as it
// chooses.
BENCHMARK(BM_SmallLoopCurrentsStep)
    ->Args({96, 1000})
    ->Args({96, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FarFieldStepFullSphere5Degrees(benchmark::State& state)
{
    const int unknowns = static_cast<int>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    const AppSettingsBlock saved = AppSettings;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    BuildModel(unknowns);
    // The currents are solved once, outside the timing. The file has to be closed here before the
    // loop can reopen it for reading.
    SolverResultFiles.Create(ResultFile::Current, folder);
    RunMode(0);
    SolverResultFiles.CloseAll();

    AppSettings.FarFieldOption = 0;
    AppSettings.PhiStart = 0.0;
    AppSettings.PhiStep = 5.0 * kPi / 180.0;
    // Both ends of each range are included: 360 / 5 + 1 = 73 values of phi and 180 / 5 + 1 = 37 of
    // theta, 2701 directions in all. The item count below repeats these numbers and must change
    // with the grid.
    AppSettings.PhiStop = 2.0 * kPi;
    AppSettings.ThetaStart = 0.0;
    AppSettings.ThetaStep = 5.0 * kPi / 180.0;
    AppSettings.ThetaStop = kPi;
    SetFieldStepThreadCount(threads);
    for (auto _ : state) {
        // Each iteration reads the same stored currents and recreates the three output files, so
        // every pass does the same work.
        SolverResultFiles.OpenForReading(ResultFile::Current, folder);
        SolverResultFiles.Create(ResultFile::Ephi, folder);
        SolverResultFiles.Create(ResultFile::Etheta, folder);
        SolverResultFiles.Create(ResultFile::Poynting, folder);
        RunMode(1);
        SolverResultFiles.CloseAll();
    }
    // The thread count is set apart from the settings block, so restoring that block is not relied
    // on; 0 returns the choice to the step.
    SetFieldStepThreadCount(0);
    state.SetItemsProcessed(state.iterations() * 73 * 37);
    // Only the counts 0 and 1 are registered; another count would need its own label.
    state.SetLabel(threads == 0 ? "own choice" : "1 thread");
    ModelWireList->Clear();
    AppSettings = saved;
}
BENCHMARK(BM_FarFieldStepFullSphere5Degrees)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({4000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
