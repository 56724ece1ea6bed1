// Cost of the finite-slab terms of one impedance element: the edge-diffracted
// part between two wire bases over a slab of 4 by 6 wavelengths, and the same
// with a ground-connection source basis. One element per iteration.
#include <benchmark/benchmark.h>

#include "engine/Kernels.h"
#include "model/Linear.h"
#include "settings/AppSettings.h"
#include "slab/SlabTerms.h"

namespace {

struct SlabScene {
    Linear source;    // 10 segments over the slab
    Linear test;      // 10 segments near one edge
    Linear grounded;  // rising from the ground plane

    SlabScene()
    {
        const double f = 299792458.0;  // wavelength 1 m
        AppSettings.RunFrequency = f;
        AppSettings.WaveNumber = 2.0 * 3.141592653589793;
        AppSettings.MediumEpsR = 1.0;
        AppSettings.EnvironmentKind = 3;
        AppSettings.FiniteSlab = 1;
        AppSettings.SlabLx = 4.0;
        AppSettings.SlabLy = 6.0;
        AppSettings.SlabThickness = 0.05;
        AppSettings.GroundZ = -0.05;
        InitEngineConstants();
        source.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        source.SetByTwoPoints(-0.3, -1.2, 0.1, 0.4, -0.9, 0.35, true);
        test.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        test.SetByTwoPoints(0.2, -2.6, 0.2, 0.1, -3.4, 0.45, true);
        grounded.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        grounded.SetByTwoPoints(0.6, -2.2, -0.05, 0.6, -2.2, 0.2, true);
    }
};

SlabScene& Scene()
{
    static SlabScene scene;
    return scene;
}

void BM_SlabElementWireBases(benchmark::State& state)
{
    const SlabScene& s = Scene();
    for (auto _ : state) {
        complexd z =
            ZSlabDiffraction(&s.test, 1, 4, &s.test, 0, 5, &s.source, 1, 4, &s.source, 0, 5);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SlabElementWireBases);

void BM_SlabElementGroundSource(benchmark::State& state)
{
    const SlabScene& s = Scene();
    for (auto _ : state) {
        complexd z = ZSlabDiffractionGndSource(&s.test, 1, 4, &s.test, 0, 5, &s.grounded, 0, 0);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SlabElementGroundSource);

}  // namespace
