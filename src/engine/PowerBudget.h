// Input power of the sources and power lost in the structure, from a solved
// current vector.
#pragma once

#include <cstdint>

#include "model/Complex.h"

struct AppSettingsBlock;
class WireList;

// Input power of the sources of `wires` (left at 0 under plane-wave
// excitation) and power lost in loads, conductors and coatings, in watts
// (|I|^2 R, no factor 1/2) for the currents at `frequency`. Stores each
// visited source's voltage in its Excitation.
void PowerBudget(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                 double frequency, double& inputPower, double& lossPower,
                 const AppSettingsBlock& settings);
