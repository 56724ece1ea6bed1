/*
 * Rounds an angle's offset, counted in steps, and clamps it before narrowing.
 */
#include "results/AngleIndex.h"

#include <cmath>

std::uint16_t NearestGridIndex(double angle, double start, double step, std::uint16_t count)
{
    if (count == 0 || !(step > 0.0))
        return 0;
    const double position = std::round((angle - start) / step);
    if (!(position > 0.0))  // below the grid, or not a number
        return 0;
    // Compared as double, because casting a position beyond 65535 to uint16_t is undefined.
    if (position >= count - 1.0)
        return static_cast<std::uint16_t>(count - 1);
    return static_cast<std::uint16_t>(position);
}
