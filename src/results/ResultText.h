// What the result lists and pages write alike: a number as the lists show
// it, the phase of a complex value in degrees, and the count of sources of
// the model.
#pragma once

#include "model/Complex.h"

#include <QString>

#include <cstddef>

// A number as the lists show it (FormatNumber; a negative zero shows as 0).
QString Number(double value);

// A number shown to the digits its error `error` (in its units) leaves
// it: rounded at the error's decade (the last digit shown is the first the
// error reaches: a value right to 0.004 shows three decimals), with at most
// the digits Number shows. The count of digits depends on the error alone.
// A value within its error of 0 reads "0". Number's text where the error is
// 0 or not finite.
QString NumberWithin(double value, double error);

// A figure that is never 0 by its rounding alone (a directivity, a gain, an
// efficiency): NumberWithin, but a value whose error reaches its leading
// digit keeps that digit ("5" for 4.77 dBi within 3 dB) instead of reading
// "0", a figure of its own.
QString FigureWithin(double value, double error);

// The error in dB of a ratio whose relative error is `relative`.
double DecibelsError(double relative);

// The phase of `z` in degrees, 0 for 0.
double PhaseDegrees(complexd z);

// The sources of all wires of the model.
std::size_t SourceCount();
