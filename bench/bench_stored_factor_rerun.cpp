// A rerun on the stored factors of a line-fed model after a change of its
// line's length, against the rerun of a plain model of the same size.
//
// The model: a dipole of `unknowns` - 1 segments and a one-segment feed wire
// a quarter wavelength beside it, at 14 MHz. Line-fed: a 450-ohm line from
// the feed wire (which carries the source) to the dipole's centre, whose
// length changes before every rerun; plain: the same wires with the source
// at the dipole's centre and no line. Each is run once from scratch with
// NGF on, then rerun on its stored factors in turn (each rerun reads its
// factors and their check, solves the excitation and the probe's two
// vectors, and, line-fed, the port network). Counters: `line_ms` and
// `plain_ms` per rerun, `ratio` (line over plain; the acceptance is at most
// 1.2), and `scratch_ms`, the line-fed model's first run from scratch (what
// a rerun cost when line-fed models were always solved from scratch).
#include "bench_model.h"
#include "solver/RunFiles.h"
#include "solver/Thread_MatrixFilling.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

namespace {

constexpr double kFrequency = 14e6;
constexpr double kLight = 299792458.0;

// Builds the model of the file comment in the global containers.
void BuildModel(std::uint16_t unknowns, bool lineFed, double lineLength)
{
    using namespace benchsupport;
    ClearModel();
    const double lambda = kLight / kFrequency;
    const auto segments = static_cast<std::uint16_t>(unknowns - 1);
    Wire* dipole = AddDipole({0.0, 0.0, -0.25 * lambda}, {0.0, 0.0, 0.25 * lambda}, segments, 1e-3);
    const double x = 0.25 * lambda, half = 1e-3 * lambda;
    Wire* feed = AddDipole({x, 0.0, -half}, {x, 0.0, half}, 1, 1e-3);
    const auto centre = static_cast<std::uint16_t>(segments / 2);
    if (lineFed) {
        AddVoltageSource(feed, 0);
        AddPort(feed, 0);
        AddPort(dipole, centre);
        AddLine(SegmentCentre(dipole, centre), SegmentCentre(feed, 0), 450.0, lineLength);
    } else {
        AddVoltageSource(dipole, centre);
    }
    ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
}

// One currents step: from scratch keeping the factors, or on them.
double RunCurrents(const std::filesystem::path& folder, bool fromScratch)
{
    AppSettings.NgfReady = fromScratch ? 0 : 1;
    SolverResultFiles.Create(ResultFile::Current, folder);
    if (fromScratch)
        SolverResultFiles.Create(ResultFile::Ngf, folder);
    else
        SolverResultFiles.OpenForReading(ResultFile::Ngf, folder);
    AppSettings.SimulationMode = 0;
    SolverRunOptions options;
    const auto start = std::chrono::steady_clock::now();
    {
        Thread_MatrixFilling thread(false, options);
        thread.WaitFor();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SolverResultFiles.CloseAll();
    return seconds;
}

void BM_StoredFactorRerunAfterALineEdit(benchmark::State& state)
{
    const auto unknowns = static_cast<std::uint16_t>(state.range(0));
    const AppSettingsBlock saved = AppSettings;
    CreateModelContainers();
    LinkModelContainers();
    AppSettingsBlock& s = AppSettings;
    s.Frequencies = {kFrequency};
    s.FrequencyCount = 1;
    s.MaxWaveNumber = MaxWaveNumberAt(s, kFrequency);
    s.EnvironmentKind = 0;
    s.IncidentWave = 0;
    s.NgfEnabled = 1;
    s.SizeThreshold = 4000;
    QTemporaryDir lineDir, plainDir;
    const std::filesystem::path lineFolder = lineDir.path().toStdString();
    const std::filesystem::path plainFolder = plainDir.path().toStdString();
    const double quarter = 0.25 * 0.95 * kLight / kFrequency;

    BuildModel(unknowns, false, 0.0);
    RunCurrents(plainFolder, true);
    BuildModel(unknowns, true, quarter);
    const double scratch = RunCurrents(lineFolder, true);

    double line = 0.0, plain = 0.0;
    int k = 0;
    for (auto _ : state) {
        BuildModel(unknowns, true, quarter * (1.0 + 0.01 * (++k % 7)));
        line += RunCurrents(lineFolder, false);
        BuildModel(unknowns, false, 0.0);
        plain += RunCurrents(plainFolder, false);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["line_ms"] = 1000.0 * line / iterations;
    state.counters["plain_ms"] = 1000.0 * plain / iterations;
    state.counters["ratio"] = plain > 0.0 ? line / plain : 0.0;
    state.counters["scratch_ms"] = 1000.0 * scratch;
    state.counters["unknowns"] = unknowns;
    benchsupport::ClearModel();
    AppSettings = saved;
}
BENCHMARK(BM_StoredFactorRerunAfterALineEdit)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
