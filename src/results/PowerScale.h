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

// The structure loss `loss` of a far-field record of input power `input`
// brought to the input power `scaledInput` by the power factor
// `powerFactor`. A record whose radiated power input minus loss lies below
// what the two resolve holds a loss equal to its input power (the far-field
// step's judgement, engine/InputJudgement.h), and keeps it equal: the
// product would leave a difference of a few units of the last digit, from
// which a reader would form a directivity.
inline double ScaledStructureLoss(double loss, double input, double powerFactor, double scaledInput)
{
    return loss == input ? scaledInput : loss * powerFactor;
}
