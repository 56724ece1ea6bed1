// Which input quantities of a run carry a digit. Where a source's input
// resistance lies below what the solve resolves (UnresolvedResistanceBound
// of engine/InputImpedance.h: a small loop, a short dipole at a very low
// frequency), the resistance is rounding noise, and so is everything formed
// from it: the input power, the gain and the efficiency, the VSWR and S11.
// The views show none of those there; the directivity is then formed from
// the power the far-field sphere collects where the grid covers it.
#pragma once

#include "model/Complex.h"

#include <QString>

#include <span>
#include <vector>

// The judgement of one frequency.
struct InputResolution {
    // The first source's resistance (the Rin, VSWR and S11 the views show).
    bool firstSource = true;
    // The input power: some source's resistance carries a digit.
    bool inputPower = true;
};

// The bound of the model in force (its unknowns, the medium's wave
// impedance), in ohms.
double ModelResistanceBound();

// The judgement of the input impedances `impedances` (V/I - Zs of every
// source, in model order) at `frequency` against `bound`.
InputResolution JudgeInputs(std::span<const complexd> impedances, double frequency, double bound);

// The judgement of every frequency of the currents in the work folder
// ("current.tmp"), for the model and settings in force. Frequencies whose
// currents cannot be read are judged resolved: the views that read the
// currents themselves (the impedance pass and list) report such a file.
std::vector<InputResolution> JudgeRunInputs();

// The note of a run whose judgement `judged` holds a frequency without a
// resolved input power or first-source resistance; empty otherwise.
QString UnresolvedInputNote(const std::vector<InputResolution>& judged);

// Whether the far-field grid in force covers all the space the model
// radiates into: the whole sphere over free space and a finite slab, the
// upper half space over a ground.
bool FarFieldCoversSphere();
