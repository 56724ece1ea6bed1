// The far-field step's sphere quadrature (IntegrateOverSphere): the step of
// one frequency for a half-wave dipole 0.05 wavelength over sea water on a
// partial grid of 35 directions, where the radiated power is the
// quadrature's (refined toward the horizon, where sea water's reflection
// coefficients turn within a degree); and the quadrature alone over the
// same dipole's analytic pattern in free space and over the half space, by
// the structure's size in wavelengths (the rule's degree, to 200
// wavelengths across, the levels within the step's point budget); the step of a
// lossless 1,000-unknown array on a whole 5-degree grid, which needs no
// quadrature; the step of a broadside array 100 wavelengths long over
// average soil, whose quadrature is sized to it. Counters:
// `points` the directions the quadrature computed, `level` the rule taken.
#include "bench_model.h"
#include "engine/SphereQuadrature.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "solver/RunFiles.h"
#include "solver/Thread_MatrixFilling.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// One frequency, no incident wave, the far field as entered, in
// `environment` (0 free space, 2 real ground); the grid is the caller's.
void SetSingleFrequencyRun(double f, std::int32_t environment)
{
    AppSettingsBlock& a = AppSettings;
    a.Frequencies.assign(1, f);
    a.FrequencyCount = 1;
    a.MaxWaveNumber = MaxWaveNumberAt(a, f);
    a.EnvironmentKind = environment;
    a.IncidentWave = 0;
    a.NgfEnabled = 0;
    a.NgfReady = 0;
    a.FarFieldOption = 0;
}

// A soil of relative permittivity `epsR` and conductivity `sigma` (S/m)
// under z = 0, and a far field over 5 by 7 directions from (10, 20)
// degrees in 10 by 15 degree steps.
void SetSoilAndPartialGrid(double epsR, double sigma)
{
    AppSettingsBlock& a = AppSettings;
    a.GroundZ = 0.0;
    a.GroundEpsR = epsR;
    a.GroundMuR = 1.0;
    a.GroundConductivity = sigma;
    a.PhiStart = 20.0 * kPi / 180.0;
    a.PhiStep = 15.0 * kPi / 180.0;
    a.PhiStop = a.PhiStart + 6.0 * a.PhiStep;
    a.ThetaStart = 10.0 * kPi / 180.0;
    a.ThetaStep = 10.0 * kPi / 180.0;
    a.ThetaStop = a.ThetaStart + 4.0 * a.ThetaStep;
}

// A vertical half wave of 21 segments at 14.2 MHz, its lower end 0.05
// wavelength over sea water, fed at its centre; far field over 5 by 7
// directions from (10, 20) degrees in 10 by 15 degree steps.
void BuildSeaWaterDipole()
{
    CreateModelContainers();
    LinkModelContainers();
    benchsupport::ClearModel();
    const double f = 14.2e6;
    const double lambda = 1.0 / (f * std::sqrt(kEpsilon0 * kMu0));
    Wire* w =
        benchsupport::AddDipole({0.0, 0.0, 0.05 * lambda}, {0.0, 0.0, 0.55 * lambda}, 21, 1e-3);
    benchsupport::AddVoltageSource(w, 10);
    SetSingleFrequencyRun(f, 2);
    SetSoilAndPartialGrid(80.0, 5.0);
}

void RunMode(int mode)
{
    AppSettings.SimulationMode = mode;
    Thread_MatrixFilling thread(false, SolverRunOptions{});
    thread.WaitFor();
}

// Solves the model `build` makes, then times the far-field step over its
// stored currents.
void TimeFarFieldStep(benchmark::State& state, void (*build)())
{
    const AppSettingsBlock saved = AppSettings;
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    build();
    SolverResultFiles.Create(ResultFile::Current, folder);
    RunMode(0);
    SolverResultFiles.CloseAll();
    for (auto _ : state) {
        SolverResultFiles.OpenForReading(ResultFile::Current, folder);
        SolverResultFiles.Create(ResultFile::Ephi, folder);
        SolverResultFiles.Create(ResultFile::Etheta, folder);
        SolverResultFiles.Create(ResultFile::Poynting, folder);
        RunMode(1);
        SolverResultFiles.CloseAll();
    }
    ModelWireList->Clear();
    AppSettings = saved;
}

void BM_FarFieldStepSeaWaterPartialGrid(benchmark::State& state)
{
    TimeFarFieldStep(state, BuildSeaWaterDipole);
}
BENCHMARK(BM_FarFieldStepSeaWaterPartialGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// A lossless array of four parallel wires of 250 segments each (1,000
// unknowns, 12.5 wavelengths long, half a wavelength apart) in free space
// at 300 MHz, one fed at its middle; whole sphere in 5-degree steps. The
// grid is coarser than the judging steps, and every source's resistance
// lies far above its bound: the step computes the output grid alone
// (CircuitPowerInDoubt), no quadrature beside it.
void BuildLosslessArray()
{
    CreateModelContainers();
    LinkModelContainers();
    benchsupport::ClearModel();
    const double f = 1.0 / std::sqrt(kEpsilon0 * kMu0);
    constexpr std::uint16_t kSegments = 250;
    const double length = (kSegments + 1) / 20.0;
    for (int k = 0; k < 4; ++k) {
        Wire* w = benchsupport::AddDipole({0.5 * k, 0.0, -0.5 * length},
                                          {0.5 * k, 0.0, 0.5 * length}, kSegments, 1e-3);
        if (k == 0)
            benchsupport::AddVoltageSource(w, kSegments / 2);
    }
    SetSingleFrequencyRun(f, 0);
    AppSettingsBlock& a = AppSettings;
    a.PhiStart = 0.0;
    a.PhiStep = 5.0 * kPi / 180.0;
    a.PhiStop = 2.0 * kPi;
    a.ThetaStart = 0.0;
    a.ThetaStep = 5.0 * kPi / 180.0;
    a.ThetaStop = kPi;
}

void BM_FarFieldStepLosslessArray(benchmark::State& state)
{
    TimeFarFieldStep(state, BuildLosslessArray);
}
BENCHMARK(BM_FarFieldStepLosslessArray)->Unit(benchmark::kMillisecond)->UseRealTime();

// A broadside array 100 wavelengths long over average soil (13, 0.005 S/m)
// at 300 MHz: 200 half waves of 9 segments along x, centres half a
// wavelength apart, half a wavelength up, each fed at its centre; the far
// field over 5 by 7 directions. The quadrature's rules are sized to
// k R = 314 (about 220,000 directions a rule).
void BuildBroadsideArray()
{
    CreateModelContainers();
    LinkModelContainers();
    benchsupport::ClearModel();
    const double f = 1.0 / std::sqrt(kEpsilon0 * kMu0);
    for (int k = 0; k < 200; ++k) {
        const double x = 0.5 * (k - 99.5);
        Wire* w = benchsupport::AddDipole({x - 0.225, 0.0, 0.5}, {x + 0.225, 0.0, 0.5}, 9, 0.002);
        benchsupport::AddVoltageSource(w, 4);
    }
    SetSingleFrequencyRun(f, 2);
    SetSoilAndPartialGrid(13.0, 0.005);
}

void BM_FarFieldStepBroadsideArray(benchmark::State& state)
{
    TimeFarFieldStep(state, BuildBroadsideArray);
}
BENCHMARK(BM_FarFieldStepBroadsideArray)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quadrature alone: the pattern of a pair of isotropic sources
// `state.range(0)` wavelengths apart along a tilted axis (k R = pi times
// that), over the whole sphere; and a density that turns within `h` of the
// horizon, over the half space (sea water at 14 MHz: 0.0126).
void BM_SphereQuadrature(benchmark::State& state)
{
    const double span = static_cast<double>(state.range(0));
    const bool horizon = state.range(1) != 0;
    const double kd = 2.0 * kPi * span;
    const double h = 0.0126;
    SphereRuleShape shape;
    shape.degree = BandDegree(kd / 2.0);
    shape.halfSpace = horizon;
    shape.horizonScale = horizon ? h : 0.0;
    const SphereDensities densities = [&](const SphereRule& rule, std::vector<double>& out) {
        for (std::size_t r = 0; r < rule.theta.size(); ++r) {
            const double st = std::sin(rule.theta[r]);
            const double ct = std::cos(rule.theta[r]);
            for (std::size_t j = 0; j < rule.phiCount; ++j) {
                const double u = st * std::cos(rule.Phi(j)) * 0.6 + ct * 0.8;
                out[r * rule.phiCount + j] =
                    (2.0 + 2.0 * std::cos(kd * u)) * (horizon ? h * h / (ct * ct + h * h) : 1.0);
            }
        }
        return true;
    };
    SphereIntegral result;
    const int levels = SphereLevelsWithin(shape, kSphereMaxLevel, SpherePointBudget(0));
    for (auto _ : state) {
        IntegrateOverSphere(shape, kSphereTolerance, 0.0, levels, densities, result);
        benchmark::DoNotOptimize(result.value);
    }
    state.counters["points"] = static_cast<double>(result.points);
    state.counters["level"] = result.level;
}
BENCHMARK(BM_SphereQuadrature)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
