// Which input quantities of a solution carry a digit. Where a source's input
// resistance lies below what the solve resolves (UnresolvedResistanceBound of
// engine/InputImpedance.h: a small loop, a short dipole at a very low
// frequency), the resistance is rounding noise, and so is everything formed
// from it: the input power, the gain and the efficiency, the VSWR and S11.
// The far-field step writes an input power of 0 into the records of such a
// frequency, and the result views show none of those there.
#pragma once

#include "model/Complex.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct AppSettingsBlock;
class ConnectList;
class GNDConnectList;
class WireList;

// The judgement of one frequency.
struct InputResolution {
    // The first source's resistance (the Rin, VSWR and S11 the views show).
    bool firstSource = true;
    // The input power: some source's resistance carries a digit.
    bool inputPower = true;
};

// Whether the model takes power at its only source: `sources` is 1, and no
// load of `wires` has a negative resistance at `frequency` (Hz) where loads
// are taken (`takeLoads`).
bool PassiveModel(const WireList& wires, std::size_t sources, double frequency, bool takeLoads);

// The bound (UnresolvedResistanceBound) of the model's unknowns (wire bases,
// junctions, ground contacts) in the medium of `settings`, in ohms.
double ModelResistanceBound(const WireList& wires, const ConnectList& junctions,
                            const GNDConnectList& contacts, const AppSettingsBlock& settings);

// The judgement of the input impedances `impedances` (V/I - Zs of every
// source of `wires`, in model order) at `frequency` against `bound`.
InputResolution JudgeSourceImpedances(const WireList& wires, std::span<const complexd> impedances,
                                      double frequency, double bound, bool takeLoads);

// Whether the input power of the solution `currents` of `wires` at
// `frequency` carries a digit (JudgeSourceImpedances' inputPower); the port
// unknowns start at `firstPortUnknown`, as for PowerBudget. True for a model
// without sources. Stores each source's voltage in its Excitation.
bool InputPowerResolved(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                        double frequency, double bound, bool takeLoads);
