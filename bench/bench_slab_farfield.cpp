// Far field and plane-wave excitation over a finite slab: a 101-segment
// wire bent into a horizontal and a vertical part, joined, on a 3 x 4
// wavelength slab.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/FarField.h"
#include "engine/IncidentWave.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "slab/SlabFields.h"
#include "slab/SlabTerms.h"

namespace {

// Times two calculations over one fixed geometry: the far field in one direction, and the
// excitation vector of an incident plane wave. Constructing the model writes the global settings
// and integrand choices that the engine calls work under, then builds the wires and made-up
// currents. Each benchmark function constructs its own model ahead of its loop, so neither relies
// on settings left by another benchmark and the setup stays out of the timing.
struct SlabModel {
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    std::vector<complexd> currents;

    SlabModel()
    {
        AppSettings.EnvironmentKind = 3;
        AppSettings.FiniteSlab = 1;
        AppSettings.SlabLx = 3.0;
        AppSettings.SlabLy = 4.0;
        AppSettings.SlabThickness = 0.02;
        // Minus the slab thickness, which puts the slab's top face at z = 0 and the horizontal
        // wire 0.3 above it.
        AppSettings.GroundZ = -0.02;
        AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
        AppSettings.HostEpsR = 2.2;
        AppSettings.HostMuR = 1.0;
        AppSettings.EffectiveEpsR = 1.0;
        AppSettings.RunFrequency = 3e8;
        AppSettings.WaveNumber = 2.0 * 3.141592653589793;
        AppSettings.FarFieldDistance = 100.0;
        AppSettings.IncidentWave = 1;
        AppSettings.IncidentEMajor = 1.0;
        AppSettings.IncidentAxialRatio = 0.0;
        AppSettings.IncidentGamma = 0.4;
        AppSettings.IncidentPhi = 0.3;
        AppSettings.IncidentTheta = 0.6;
        // The argument repeats EnvironmentKind above; change the two together.
        FarFieldParams.FarFieldIntegrand = FarFieldIntegrandFor(3);
        IncidentParams.IncidentIntegrand = IncidentIntegrandFor(3);

        wires.SetConnectList(&junctions);
        auto add = [&](double x0, double z0, double x1, double z1, std::uint16_t n) {
            auto w = std::make_unique<Linear>();
            w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
            w->SetByTwoPoints(x0, 0.1, z0, x1, 0.1, z1, true);
            wires.Append(std::move(w));
        };
        add(-0.5, 0.3, 0.25, 0.3, 51);
        // Starts exactly where the first wire ends, at (0.25, 0.1, 0.3), which makes the joint.
        add(0.25, 0.3, 0.25, 0.8, 50);
        // One current per wire unknown and per junction. Contacts add nothing: no wire comes down
        // to the ground plane, so that list stays empty.
        const std::size_t n = wires.Total() + junctions.Count();
        for (std::size_t i = 0; i < n; ++i)
            currents.emplace_back(std::sin(0.03 * (i + 1)), 0.1);
    }
};

void BM_FarFieldSlabPoint(benchmark::State& state)
{
    SlabModel m;
    complexd ePhi, eTheta;
    double theta = 0.1;
    for (auto _ : state) {
        FarFieldSlabPoint(m.wires, m.junctions, m.contacts, m.currents.data(), 0.3, theta, ePhi,
                          eTheta);
        benchmark::DoNotOptimize(eTheta);
        // The direction moves on each pass, so the time is an average over angles from 0.1 to
        // about 3.0, on both sides of the horizontal, and not the cost of one angle.
        theta += 0.01;
        if (theta > 3.0)
            theta = 0.1;
    }
}
BENCHMARK(BM_FarFieldSlabPoint);

void BM_FillSlabExcitationVector(benchmark::State& state)
{
    SlabModel m;
    std::vector<complexd> v(m.currents.size());
    for (auto _ : state) {
        FillSlabExcitationVector(m.wires, m.junctions, m.contacts, v.data());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_FillSlabExcitationVector);

}  // namespace
