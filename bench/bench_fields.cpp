// Far-field and near-field points of a 101-segment dipole, per environment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/FarField.h"
#include "engine/NearField.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

// A straight dipole along z with a made-up current, ready for the field functions without a solve.
// The constructor also writes the global settings and integrands, so the model built last decides
// the environment for all of them.
struct DipoleModel {
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    std::vector<complexd> currents;

    explicit DipoleModel(std::int32_t environment)
    {
        AppSettings.EnvironmentKind = environment;
        AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
        AppSettings.HostEpsR = AppSettings.HostMuR = 1.0;
        AppSettings.RunFrequency = 3e8;
        // This is 2 pi / wavelength for a wavelength of 1 m, matching 3e8 Hz, so the 0.5 m wire
        // below is half a wave long.
        AppSettings.WaveNumber = 2.0 * 3.141592653589793;
        AppSettings.FarFieldDistance = 100.0;
        // The wire's lower end is at z = 0.25, hence 0.25 m above this level for environment 2 and
        // 0.75 m above it for the others.
        AppSettings.GroundZ = environment == 2 ? 0.0 : -0.5;
        AppSettings.GroundEpsR = 13.0;
        AppSettings.GroundMuR = 1.0;
        AppSettings.GroundConductivity = 0.005;
        AppSettings.FiniteSlab = 0;
        // The point functions take no integrand as an argument; the choice for the environment is
        // left in these globals before the first call.
        FarFieldParams.FarFieldIntegrand = FarFieldIntegrandFor(environment);
        const IntegrandTriple e = NearEIntegrandsFor(environment);
        NearFieldParams.E.NearEIntegrandX = e.x;
        NearFieldParams.E.NearEIntegrandY = e.y;
        NearFieldParams.E.NearEIntegrandZ = e.z;
        const IntegrandTriple h = NearHIntegrandsFor(environment);
        NearFieldParams.H.NearHIntegrandX = h.x;
        NearFieldParams.H.NearHIntegrandY = h.y;
        NearFieldParams.H.NearHIntegrandZ = h.z;

        wires.SetConnectList(&junctions);
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(101, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByTwoPoints(0.0, 0.0, 0.25, 0.0, 0.0, 0.75, true);
        // The wire gets its section and ends first, because the move leaves w empty.
        wires.Append(std::move(w));
        // Half a sine over the wire: the real part peaks at i = 50, where the angle is 51/102 of
        // pi, and falls towards both ends. The callees get a bare pointer, so the count must keep
        // up with the 101 segments.
        for (int i = 0; i < 101; ++i)
            currents.emplace_back(std::sin(3.14159 * (i + 1) / 102.0), 0.1);
    }
};

// The angle moves on by 0.001 rad each round, so no two successive calls ask for the same
// direction.
void BM_FarFieldPoint(benchmark::State& state)
{
    DipoleModel m(static_cast<std::int32_t>(state.range(0)));
    complexd ePhi, eTheta;
    double theta = 0.1;
    for (auto _ : state) {
        FarFieldPoint(m.wires, m.junctions, m.contacts, m.currents.data(), 0.3, theta, ePhi, eTheta,
                      AppSettings);
        benchmark::DoNotOptimize(eTheta);
        theta += 1e-3;
    }
}
BENCHMARK(BM_FarFieldPoint)->Arg(0)->Arg(1)->Arg(2);

// The point lies about 0.32 m from the wire's axis, level with its upper half, and stays fixed so
// that every round does the same work.
void BM_NearEPoint(benchmark::State& state)
{
    DipoleModel m(static_cast<std::int32_t>(state.range(0)));
    complexd ex, ey, ez;
    for (auto _ : state) {
        NearEPoint(m.wires, m.junctions, m.contacts, m.currents.data(), 0.3, 0.1, 0.6, ex, ey, ez,
                   AppSettings);
        benchmark::DoNotOptimize(ez);
    }
}
BENCHMARK(BM_NearEPoint)->Arg(0)->Arg(1)->Arg(2);

// Uses the same point as the electric field, so the two times can be compared for each
// environment.
void BM_NearHPoint(benchmark::State& state)
{
    DipoleModel m(static_cast<std::int32_t>(state.range(0)));
    complexd hx, hy, hz;
    for (auto _ : state) {
        NearHPoint(m.wires, m.junctions, m.contacts, m.currents.data(), 0.3, 0.1, 0.6, hx, hy, hz,
                   AppSettings);
        benchmark::DoNotOptimize(hx);
    }
}
BENCHMARK(BM_NearHPoint)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
