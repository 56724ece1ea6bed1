// The threads of each phase of a run against one thread for everything, on a
// log-periodic array small enough that starting threads can cost more than
// they save: 11 dipoles of `segments` segments each joined by 10 crossed
// transmission lines between their centres, a stub behind the longest, fed
// at the shortest (11 x segments + 3 unknowns: 47, 58, 146, 498 and 1004),
// 21 frequencies from 14 to 30 MHz (BM_LogPeriodicFirstRun: its third
// argument); then the far field of every frequency on a 5-degree sphere.
//
// Thread modes: 0 the program's own choice per phase, 1 one thread for every
// phase (the factorisation's included), 2 every core for the fill and the field sums whatever the
// work. Counters per frequency: `currents_ms` (the whole currents step), `currents_cpu_ms` (the
// process's CPU time in it, every thread's, the library's idle workers too), `fill_ms`, `solve_ms`,
// `far_ms` (the far-field step). BM_LogPeriodicFirstRun is one run of each (modes 0 and 1) for a
// process of its own, as a user's first Run after the program starts: bench/nec2c_phase_compare.py
// runs it and nec2c on the same decks.
#include "bench_model.h"
#include "bench_phase_clock.h"
#include "engine/BlockFill.h"
#include "engine/LinePorts.h"
#include "engine/LinearSolve.h"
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

#include <QTemporaryDir>

#include <time.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// The array of the file comment, all its dipoles of `segments` segments;
// the geometry is the one the comparison script writes for nec2c.
void BuildLogPeriodic(std::uint16_t segments, int frequencies)
{
    CreateModelContainers();
    LinkModelContainers();
    benchsupport::BuildLogPeriodic(segments, segments);

    AppSettingsBlock& s = AppSettings;
    s.Frequencies.clear();
    for (int i = 0; i < frequencies; ++i)
        s.Frequencies.push_back(frequencies == 1 ? 14e6 : 14e6 + 16e6 * i / (frequencies - 1.0));
    s.FrequencyCount = static_cast<std::uint16_t>(frequencies);
    s.MaxWaveNumber = MaxWaveNumberAt(s, 30e6);
    s.EnvironmentKind = 0;
    s.IncidentWave = 0;
    s.NgfEnabled = 1;  // a line between ports needs the factors
    s.NgfReady = 0;
    s.SizeThreshold = 4000;
    s.FarFieldOption = 0;
    s.PhiStart = 0.0;
    s.PhiStep = 5.0 * std::numbers::pi / 180.0;
    s.PhiStop = 2.0 * std::numbers::pi;
    s.ThetaStart = 0.0;
    s.ThetaStep = 5.0 * std::numbers::pi / 180.0;
    s.ThetaStop = std::numbers::pi;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double RunStepSeconds(int mode, const std::filesystem::path& folder,
                      benchsupport::PhaseClock* times, double* cpuSeconds = nullptr)
{
    if (mode == 0) {
        AppSettings.NgfReady = 0;  // from scratch, not from the factors of the last run
        SolverResultFiles.Create(ResultFile::Current, folder);
        SolverResultFiles.Create(ResultFile::Ngf, folder);
    } else {
        SolverResultFiles.OpenForReading(ResultFile::Current, folder);
        SolverResultFiles.Create(ResultFile::Ephi, folder);
        SolverResultFiles.Create(ResultFile::Etheta, folder);
        SolverResultFiles.Create(ResultFile::Poynting, folder);
    }
    AppSettings.SimulationMode = mode;
    SolverRunOptions options;
    options.Sink = times;
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    {
        Thread_MatrixFilling thread(false, options);
        thread.WaitFor();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpuSeconds != nullptr)
        *cpuSeconds += ProcessCpuSeconds() - cpu;
    SolverResultFiles.CloseAll();
    return seconds;
}

void BM_LogPeriodicPhaseThreads(benchmark::State& state)
{
    const auto segments = static_cast<std::uint16_t>(state.range(0));
    const int threadMode = static_cast<int>(state.range(1));
    const int frequencies = state.range(2) > 0 ? static_cast<int>(state.range(2)) : 21;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned forced = threadMode == 1 ? 1u : threadMode == 2 ? cores : 0u;
    const AppSettingsBlock saved = AppSettings;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    BuildLogPeriodic(segments, frequencies);
    SetFillThreadCount(forced);
    SetFieldStepThreadCount(forced);
    // The factorisation too: the library's count follows the free cores
    // whatever OPENBLAS_NUM_THREADS said at the start.
    SetLapackThreadCount(threadMode == 1 ? 1 : 0);
    benchsupport::PhaseClock times;
    double currents = 0.0, currentsCpu = 0.0, far = 0.0;
    for (auto _ : state) {
        currents += RunStepSeconds(0, folder, &times, &currentsCpu);
        far += RunStepSeconds(1, folder, nullptr);
    }
    SetFillThreadCount(0);
    SetFieldStepThreadCount(0);
    SetLapackThreadCount(0);
    const double perFrequency = 1000.0 / (frequencies * static_cast<double>(state.iterations()));
    state.counters["currents_ms"] = currents * perFrequency;
    state.counters["currents_cpu_ms"] = currentsCpu * perFrequency;
    state.counters["fill_ms"] = times.Seconds[ProcessingPhase::PhaseWireElements] * perFrequency;
    state.counters["solve_ms"] = times.Seconds[ProcessingPhase::PhaseSolve] * perFrequency;
    state.counters["far_ms"] = far * perFrequency;
    state.counters["unknowns"] = 11.0 * segments + 3.0;
    state.SetLabel(threadMode == 0 ? "own choice" : threadMode == 1 ? "one thread" : "every core");
    ModelTransLineList->Clear();
    ModelWireList->Clear();
    AppSettings = saved;
}
BENCHMARK(BM_LogPeriodicPhaseThreads)
    ->ArgsProduct({{5, 13, 45}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LogPeriodicFirstRun(benchmark::State& state) { BM_LogPeriodicPhaseThreads(state); }
BENCHMARK(BM_LogPeriodicFirstRun)
    ->ArgsProduct({{4, 5, 13, 45, 91}, {0, 1}, {3, 21, 101}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
