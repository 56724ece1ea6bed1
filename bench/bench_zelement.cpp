// Cost of one impedance element between wire bases in free space: the
// diagonal (self terms with the static subtraction), a basis on a nearby
// wire (adaptive rule within the interaction distance) and a distant pair
// (two-point rule). One element per iteration, so the reported time is the
// time per element.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/ImpedanceElements.h"
#include "engine/Kernels.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "settings/AppSettings.h"

namespace {

struct ElementScene {
    Quadratic bent;  // test wire, 20 segments over half a wavelength
    Linear near;     // parallel, 0.2 wavelengths away
    Linear far;      // parallel, 3 wavelengths away

    ElementScene()
    {
        const double f = 300e6;  // wavelength about 1 m
        AppSettings.RunFrequency = f;
        AppSettings.EffectiveEpsR = 1.0;
        AppSettings.WaveNumber = 2.0 * 3.141592653589793 * f / 299792458.0;
        AppSettings.EfiePrefactor = {0.0, 1430413293.254107 / f};
        AppSettings.EnvironmentKind = 0;
        AppSettings.ExactKernel = 1;
        AppSettings.QuadTolerance = 0.001;
        AppSettings.InteractionDistance = 1.0;
        InitEngineConstants();
        bent.SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        bent.SetByThreePoints(0.0, 0.0, 0.0, 0.05, 0.0, 0.25, 0.0, 0.0, 0.5, true);
        near.SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        near.SetByTwoPoints(0.2, 0.0, 0.0, 0.2, 0.0, 0.5, true);
        far.SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        far.SetByTwoPoints(3.0, 0.0, 0.0, 3.0, 0.0, 0.5, true);
    }
};

ElementScene& Scene()
{
    static ElementScene scene;
    return scene;
}

void RunElement(benchmark::State& state, const Wire* source)
{
    const Wire* w = &Scene().bent;
    const std::uint16_t i = 9;
    for (auto _ : state) {
        complexd z = ZElement(w, 1, i, w, 0, i + 1, source, 1, i, source, 0, i + 1);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ZElementSelf(benchmark::State& state) { RunElement(state, &Scene().bent); }
void BM_ZElementNear(benchmark::State& state) { RunElement(state, &Scene().near); }
void BM_ZElementFar(benchmark::State& state) { RunElement(state, &Scene().far); }

}  // namespace

BENCHMARK(BM_ZElementSelf);
BENCHMARK(BM_ZElementNear);
BENCHMARK(BM_ZElementFar);
