// Peak memory of a currents step against its matrix: one frequency of a
// thin dipole of N segments (0.5 m, radius 10 um, 300 MHz, fed at its
// centre), N = 1000, 3000 and 6000, in double precision, and in single
// precision, whose solve of this dipole loses its digits and is solved again
// in double precision. The peak is the process's resident high-water mark
// (VmHWM, reset through /proc/self/clear_refs before the run) less what
// was resident before it, after one run outside the measure; counters
// `peak_over_double_matrix` (the peak against the N x N double-precision
// matrix) and `retried` (1 when the step solved the frequency again in
// double precision).
#include "bench_phase_clock.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "solver/MatrixMemory.h"
#include "solver/RunFiles.h"
#include "solver/Thread_MatrixFilling.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A field of /proc/self/status in bytes ("VmRSS:", "VmHWM:"); 0 when missing.
long long StatusBytes(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size())) * 1024;
    return 0;
}

// Resets the high-water mark to the resident size now; false when the
// system does not allow it.
bool ResetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return out.good();
}

// The phase clock of the step benchmarks, which also sees a retry in double
// precision (the solve's node given another text).
class RetryWatch : public benchsupport::PhaseClock {
public:
    bool Retried = false;
    void SetPhaseText(int, const std::string& text) override { Retried = Retried || !text.empty(); }
};

void BM_CurrentsStepPeakMemory(benchmark::State& state)
{
    const auto n = static_cast<std::uint16_t>(state.range(0));
    const bool single = state.range(1) != 0;
    const AppSettingsBlock saved = AppSettings;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    CreateModelContainers();
    LinkModelContainers();
    ModelWireList->Clear();
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-5, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(0.0, 0.0, -0.25, 0.0, 0.0, 0.25, true);
    auto s = std::make_unique<WireSource>();
    s->Amplitude = 1.0;
    s->ImpedanceKind = LoadKind::ResistanceReactance;
    w->SetSource(std::move(s), static_cast<std::uint16_t>(n / 2));
    ModelWireList->Append(std::move(w));
    AppSettings.Frequencies.assign(1, 3e8);
    AppSettings.FrequencyCount = 1;
    AppSettings.MaxWaveNumber = MaxWaveNumberAt(AppSettings, 3e8);
    AppSettings.EnvironmentKind = 0;
    AppSettings.IncidentWave = 0;
    AppSettings.NgfEnabled = 0;
    AppSettings.NgfReady = 0;
    AppSettings.SimulationMode = 0;
    AppSettings.SizeThreshold = static_cast<std::uint16_t>(single ? n - 1 : n);
    RetryWatch watch;
    const auto run = [&] {
        MatrixBlock::Release();
        SolverResultFiles.Create(ResultFile::Current, folder);
        SolverRunOptions options;
        options.Sink = &watch;
        Thread_MatrixFilling thread(false, options);
        thread.WaitFor();
        SolverResultFiles.CloseAll();
    };
    // A first run outside the measure: the threads' stacks and the LAPACK
    // library's buffers, which every later run finds in place.
    run();
    long long peak = 0;
    for (auto _ : state) {
        MatrixBlock::Release();
        const long long before = StatusBytes("VmRSS:");
        if (!ResetPeak())
            state.SkipWithError("the high-water mark cannot be reset");
        run();
        peak = std::max(peak, StatusBytes("VmHWM:") - before);
    }
    MatrixBlock::Release();
    const double matrix = 16.0 * n * n;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_over_double_matrix"] = static_cast<double>(peak) / matrix;
    state.counters["retried"] = watch.Retried ? 1 : 0;
    state.SetLabel(single ? "single" : "double");
    ModelWireList->Clear();
    AppSettings = saved;
}
BENCHMARK(BM_CurrentsStepPeakMemory)
    ->ArgsProduct({{1000, 3000, 6000}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
