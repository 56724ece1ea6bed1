#include "engine/Reflection.h"

#include "engine/InputImpedance.h"

#include <cmath>
#include <limits>
#include <numbers>

Reflection ReflectionOf(complexd z, double z0)
{
    Reflection r;
    const complexd below(z.real() - z0, z.imag());
    const complexd above(z.real() + z0, z.imag());
    if (z.real() >= kZeroCurrentImpedance) {
        r.gamma = complexd(1.0, 0.0);
        r.magnitude = 1.0;
        r.transmitted = 0.0;
        r.vswr = std::numeric_limits<double>::infinity();
        r.s11 = 0.0;
        return r;
    }
    r.gamma = below / above;
    // |Z - Z0| and |Z + Z0| by hypot: no overflow or underflow of the squares.
    const double num = std::abs(below);
    const double den = std::abs(above);
    r.magnitude = num / den;
    // 4 R Z0 / |Z + Z0|^2 in two factors, each of them in range.
    r.transmitted = (4.0 * z0 / den) * (z.real() / den);
    if (r.magnitude == 0.0) {
        r.vswr = 1.0;
        r.s11 = -std::numeric_limits<double>::infinity();
        return r;
    }
    // 1 - |Gamma| = (1 - |Gamma|^2) / (1 + |Gamma|).
    const double sum = 1.0 + r.magnitude;
    r.vswr =
        r.transmitted == 0.0 ? std::numeric_limits<double>::infinity() : sum * sum / r.transmitted;
    // Near a match |Gamma| keeps its digits (Z - Z0 is formed once); near a
    // total reflection 1 - |Gamma|^2 does.
    r.s11 = r.transmitted > 0.5 ? 20.0 * std::log10(r.magnitude)
                                : 10.0 * std::log1p(-r.transmitted) / std::numbers::ln10;
    return r;
}
