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
#include <vector>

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
    // V/I - Zs; kZeroCurrentImpedance + j0 where I is exactly zero.
    complexd input;
    bool portSource;  // a current source whose current is a port unknown
    bool onPort;      // its segment carries a port marker (a source at a line port)
};

// The current of `source` on `wire`, whose first basis is the unknown
// `firstUnknown`: its segment's, or the port unknown of a port source.
complexd SourceCurrent(const Wire& wire, const WireSource& source, std::size_t firstUnknown,
                       std::uint16_t firstPortUnknown, const complexd* currents);

// The impedance a source whose current is exactly zero is given (its real
// part; the imaginary part is 0).
inline constexpr double kZeroCurrentImpedance = 1e308;

// Current, internal impedance, voltage and input impedance of `source` on
// `wire`, whose first basis is the unknown `firstUnknown`.
SourceDrive SourceDriveOf(const Wire& wire, const WireSource& source, std::size_t firstUnknown,
                          std::uint16_t firstPortUnknown, const complexd* currents,
                          double frequency);
// The same, and stores the voltage in the source.
SourceDrive EvaluateSource(const Wire& wire, WireSource& source, std::size_t firstUnknown,
                           std::uint16_t firstPortUnknown, const complexd* currents,
                           double frequency);

// SourceDriveOf of every source, in the order of the wires and of each
// wire's source list.
std::vector<SourceDrive> SourceDrives(const WireList& wires, std::uint16_t firstPortUnknown,
                                      const complexd* currents, double frequency);
// The same, and stores each source's voltage in its Excitation.
std::vector<SourceDrive> EvaluateSources(WireList& wires, std::uint16_t firstPortUnknown,
                                         const complexd* currents, double frequency);

// The input impedance V/I - Zs of every source (SourceDrive::input), in the
// order of the wires and of each wire's source list, into `out` (one
// element per source). Stores each source's voltage in its Excitation.
void InputImpedances(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                     double frequency, complexd* out);
