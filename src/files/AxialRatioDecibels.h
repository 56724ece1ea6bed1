// The axial ratio in decibels, as every program of the suite shows it.
#pragma once

#include <cmath>

// The floor of the axial ratio in decibels: a linearly polarised field.
inline constexpr double kAxialRatioFloorDb = -100.0;

// 20 log10(ar) for an axial ratio ar (minor over major axis, 0 to 1), never
// below -100 dB: a ratio of 0 (linear polarisation), the rounding noise of a
// linear field (ratios near 1e-16) and anything that is no number read -100.
inline double AxialRatioDecibels(double ar)
{
    if (!(ar > 0.0))
        return kAxialRatioFloorDb;
    const double db = 20.0 * std::log10(ar);
    return db > kAxialRatioFloorDb ? db : kAxialRatioFloorDb;
}
