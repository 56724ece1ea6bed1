// What the result lists and pages write alike: a number as the lists show
// it, the phase of a complex value in degrees, and the count of sources of
// the model.
#pragma once

#include "model/Complex.h"

#include <QString>

#include <cstddef>

// A number as the lists show it (FormatNumber; a negative zero shows as 0).
QString Number(double value);

// The phase of `z` in degrees, 0 for 0.
double PhaseDegrees(complexd z);

// The sources of all wires of the model.
std::size_t SourceCount();
