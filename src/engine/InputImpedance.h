// Circuit quantities of the model's sources from a solved current vector.
//
// The current of a source on segment s of a wire is the current-vector entry
// of that wire's basis s, except for a port source: a source whose segment
// carries a transmission-line port marker whose second value is exactly 2.
// Its current is the port unknown numbered by the marker's first value
// (truncated), counted from the first port unknown. The run drives such a
// port without the source's internal impedance, so a port source is taken
// with Zs = 0 whatever impedance it carries.
//
// Each source's voltage V is stored in its Excitation: a voltage source
// A e^(j phase); a current source Zs Is with Is = A e^(j phase); a current
// source on a port I (Zs - j I / Is) with I its port unknown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/Complex.h"

class Wire;
class WireList;
struct WireSource;

// Internal impedance of a source at frequency f (Hz): R + j 2 pi f L,
// R - j / (2 pi f C) or R + jX by its impedance kind.
complexd SourceInternalImpedance(const WireSource& source, double frequency);

// What a source sees in a solution.
struct SourceDrive {
    complexd current;    // I
    complexd impedance;  // Zs (0 for a source on a driven port)
    complexd voltage;    // V
    bool portSource;     // a current source whose current is a port unknown
};

// The current of `source` on `wire`, whose first basis is the unknown
// `firstUnknown`: its segment's, or the port unknown of a port source.
complexd SourceCurrent(const Wire& wire, const WireSource& source, std::size_t firstUnknown,
                       std::uint16_t firstPortUnknown, const complexd* currents);

// Current, internal impedance and voltage of `source` on `wire`, whose first
// basis is the unknown `firstUnknown`; stores the voltage in the source.
SourceDrive EvaluateSource(const Wire& wire, WireSource& source, std::size_t firstUnknown,
                           std::uint16_t firstPortUnknown, const complexd* currents,
                           double frequency);

// The impedance InputImpedances gives a source whose current is exactly zero
// (its real part; the imaginary part is 0).
inline constexpr double kZeroCurrentImpedance = 1e308;

// The input impedance V/I - Zs of every source, in the order of the wires
// and of each wire's source list, into `out` (one element per source). A
// source whose current is exactly zero gets kZeroCurrentImpedance + j0.
// Stores each source's voltage in its Excitation.
void InputImpedances(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                     double frequency, complexd* out);

// The input resistance below which a source's resistance carries no digit,
// in ohms, for a system of `unknowns` unknowns in a medium of wave impedance
// `eta` (ohms). Every element's scalar-potential part sums terms of about
// eta / (4 pi) that cancel to a much smaller real part whatever the
// frequency, so each element carries a rounding noise of about
// eps eta / (4 pi) in its real part (eps of double precision, in which the
// elements are formed in both precisions of the run), and the noise adds up
// over the elements the source's current flows through. Measured on loops of
// 12 to 400 segments and dipoles of 11 to 101 segments from 100 Hz to 30 MHz
// against the resistance the far field gives (P radiated / |I|^2), the
// resistance's error lies between 0.009 and 0.052 eps eta n^2, frequency
// independent: a small loop's 3.8e-13 ohm at 100 kHz (96 segments) comes
// out between -9e-12 and +2e-12 ohm, a 1 m dipole's 2e-11 ohm at 100 Hz
// (101 segments) 40 % low, while 1e-9 ohm and more keep three digits. The
// bound, eps eta n^2 / 4, lies about five times above the largest error
// measured.
double UnresolvedResistanceBound(std::size_t unknowns, double eta);

// Whether a source's input resistance r carries a digit: above `bound` in
// magnitude, below kZeroCurrentImpedance (a source that draws no current
// has no input resistance to show), and not negative where `passive` (a
// model of one source and no load of negative resistance takes power at its
// only source).
bool ResistanceResolved(double r, double bound, bool passive);
