// Shared set-up of the engine benchmarks.
#pragma once

#include <cmath>

#include "engine/Kernels.h"
#include "settings/AppSettings.h"

namespace benchsupport {

// The run constants of free space at `frequency` (Hz): exact kernel,
// quadrature tolerance 1e-3, interaction distance of one wavelength unit.
inline void SetUpFreeSpaceRun(double frequency)
{
    AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
    AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
    AppSettings.RunFrequency = frequency;
    AppSettings.WaveNumber = 6.283185307179586 * frequency * std::sqrt(kEpsilon0 * kMu0);
    AppSettings.EfiePrefactor = {0.0, 1430413293.254107 / frequency};
    AppSettings.GroundFactor = {0.0, 0.0};
    AppSettings.EnvironmentKind = 0;
    AppSettings.FiniteSlab = 0;
    AppSettings.IncidentWave = 0;
    AppSettings.ExactKernel = 1;
    AppSettings.QuadTolerance = 0.001;
    AppSettings.InteractionDistance = 1.0;
    InitEngineConstants();
}

}  // namespace benchsupport
