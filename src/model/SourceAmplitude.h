// The source amplitudes (volts or amperes, by magnitude) that a run can use.
#pragma once

// A run's powers go as the amplitude squared times an admittance, its
// densities as that over a distance squared. Within 1e-100 to 1e100 the square
// stays within 1e-200 to 1e200, a hundred decades from where a double
// underflows to 0 or overflows; beyond, every power of the run would read 0
// (or be no number) and no viewer could show its plots.
inline constexpr double kLeastSourceAmplitude = 1e-100;
inline constexpr double kLargestSourceAmplitude = 1e100;

// True when |amplitude| lies within those bounds (0 and NaN do not).
inline bool SourceAmplitudeUsable(double amplitude)
{
    const double magnitude = amplitude < 0 ? -amplitude : amplitude;
    return magnitude >= kLeastSourceAmplitude && magnitude <= kLargestSourceAmplitude;
}
