// Near electric and magnetic field points over the finite slab: a 41-segment
// dipole with a grounded vertical wire, on a dielectric slab with one wire in
// its top face, so every kind of basis and both surface terms take part.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/NearField.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "slab/SlabFields.h"

namespace {

// Times the electric and the magnetic field at one fixed point near three separate wires. The
// model's constructor fills the global settings first, then adds the wires, finds their ground
// contacts and sizes the currents from the finished lists. Both benchmarks build a fresh model
// before their loop, so only the field evaluation is timed.
struct SlabModel {
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    std::vector<complexd> currents;

    SlabModel()
    {
        AppSettings.EnvironmentKind = 3;
        AppSettings.FiniteSlab = 1;
        AppSettings.SlabLx = 4.0;
        AppSettings.SlabLy = 6.0;
        AppSettings.SlabThickness = 0.1;
        AppSettings.GroundZ = -0.1;
        AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
        AppSettings.HostEpsR = 4.0;
        AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
        AppSettings.RunFrequency = 3e8;
        AppSettings.WaveNumber = 2.0 * 3.141592653589793;
        // One integrand per component of the magnetic field, picked for the same kind as
        // EnvironmentKind above; the two have to agree.
        const IntegrandTriple h = NearHIntegrandsFor(3);
        NearFieldParams.H.NearHIntegrandX = h.x;
        NearFieldParams.H.NearHIntegrandY = h.y;
        NearFieldParams.H.NearHIntegrandZ = h.z;

        wires.SetConnectList(&junctions);
        Add(-0.5, 0.0, 0.3, 0.5, 0.0, 0.3, 41);
        // Starts at z = -0.1, the height of the ground plane, so it makes a ground contact. Its
        // five segments are 0.1 long, so the first one spans the slab's whole thickness.
        Add(1.0, 0.5, -0.1, 1.0, 0.5, 0.4, 5);
        // Lies at z = 0, the top face: ground at -0.1 plus a thickness of 0.1.
        Add(-1.0, -0.5, 0.0, -0.2, -0.5, 0.0, 9);
        // Has to follow the last Add and come before the count below, which includes the contacts.
        wires.BuildGroundConnections(contacts);
        const std::size_t n = wires.Total() + junctions.Count() + contacts.Count();
        for (std::size_t i = 0; i < n; ++i)
            currents.emplace_back(std::sin(0.1 * (i + 1.0)), 0.1);
    }

    void Add(double x1, double y1, double z1, double x2, double y2, double z2, std::uint16_t n)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByTwoPoints(x1, y1, z1, x2, y2, z2, true);
        wires.Append(std::move(w));
    }
};

void BM_NearESlabPoint(benchmark::State& state)
{
    SlabModel m;
    complexd ex, ey, ez;
    for (auto _ : state) {
        // The point is clear of the wires: the nearest, at y = 0 and z = 0.3, is sqrt(0.1² +
        // 0.3²), about 0.32, away.
        NearESlabPoint(m.wires, m.junctions, m.contacts, m.currents.data(), 0.3, 0.1, 0.6, ex, ey,
                       ez);
        benchmark::DoNotOptimize(ez);
    }
}
BENCHMARK(BM_NearESlabPoint);

void BM_NearHSlabPoint(benchmark::State& state)
{
    SlabModel m;
    complexd hx, hy, hz;
    for (auto _ : state) {
        NearHSlabPoint(m.wires, m.junctions, m.contacts, m.currents.data(), 0.3, 0.1, 0.6, hx, hy,
                       hz);
        benchmark::DoNotOptimize(hx);
    }
}
BENCHMARK(BM_NearHSlabPoint);

}  // namespace
