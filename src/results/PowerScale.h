// Results brought to the input power the user set: the plots read currents
// and fields computed at the run's own input power and multiply them by the
// factor InputPowerScale gives (engine/Losses.h).
#pragma once

#include "model/Complex.h"

#include <span>

// Multiplies each of `values` in place by `factor`; a factor of exactly 1
// leaves them untouched.
inline void ScaleBy(std::span<complexd> values, double factor)
{
    if (factor == 1.0)
        return;
    for (complexd& v : values)
        v *= factor;
}
