// The reflection of a load Z against a real reference impedance Z0, with
// the figures formed from it: VSWR, S11 (return loss) and the share of the
// incident power the load takes (transmission loss).
//
// A load whose resistance is tiny beside its reactance (a short dipole at a
// low frequency: Rin 1e-7 ohm beside -1e7 ohm) reflects all but
// 4 R Z0 / |Z + Z0|^2 of the incident power. Formed as 1 - |Gamma| or
// 1 - |Gamma|^2, that share is lost to rounding (|Gamma| rounds to 1 or to
// 1 +- eps), and the VSWR and S11 formed from it are noise: 1E16 or 9E15,
// an S11 of +2E-15 dB, a passive load that reflects more than it takes.
// Here the share is formed from R itself, so the VSWR keeps its digits and
// the S11 of a load with R >= 0 is never above 0 dB.
#pragma once

#include "model/Complex.h"

struct Reflection {
    complexd gamma{0.0, 0.0};  // (Z - Z0) / (Z + Z0)
    double magnitude = 0.0;    // |Gamma|
    // 1 - |Gamma|^2 = 4 R Z0 / |Z + Z0|^2: positive for a load that takes
    // power, 0 for a total reflection, negative for R < 0 (|Gamma| > 1).
    double transmitted = 0.0;
    // (1 + |Gamma|) / (1 - |Gamma|); infinite where `transmitted` is 0, and
    // negative where it is (|Gamma| > 1: no standing-wave ratio).
    double vswr = 1.0;
    // 20 log10 |Gamma| in dB; minus infinity where Gamma is 0.
    double s11 = 0.0;
};

// The reflection of `z` against `z0` (ohms, real). A load whose resistance is
// kZeroCurrentImpedance or more (a source that draws no current) reflects
// everything: |Gamma| 1, nothing transmitted.
Reflection ReflectionOf(complexd z, double z0);
