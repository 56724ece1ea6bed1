// The error of each source's input impedance R + jX of a solution, in ohms,
// the resistance's and the reactance's apart: the digits the views show of
// Rin and Xin.
//
// The input impedance of a source is stationary in the moment matrix Z:
// an error dZ of its elements moves V / I of a source of current Is by
// I^T dZ I / Is^2 to first order (I the solved currents). The rounding of
// the fill and of the factorisation (another BLAS kernel: another order of
// its sums) leaves each element an error of a few n eps of its own size,
// independent from element to element. At low frequency the largest
// elements are a wire's charge terms, about eta / (pi k dl) ln(dl / a)
// (dl the segment, a the radius), which a loop's currents cancel down to a
// reactance orders below them: there the rounding of those terms is what
// the reactance carries (a 5 cm loop's 0.0037 ohm read 0.00374413 and
// 0.00374293 on two kernels), while a dipole's charge is not cancelled and
// its reactance keeps every digit. The resistance carries the rounding the
// model's resistance bound measures (SourceResistanceBounds), and the
// charge terms' rounding only through the currents' phase. A run in single
// precision keeps its impedances within kSinglePrecisionImpedanceError.
#pragma once

#include "model/Complex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct AppSettingsBlock;
class WireList;

struct ImpedanceError {
    double resistance = 0.0;  // ohms
    double reactance = 0.0;   // ohms
};

// How far above the rounding the estimate below lies: the elements' errors
// are summed by their squares (they are independent), and another
// machine's arithmetic may round each by a few times n eps. Measured under
// relative noise of n eps on every element: 6 to 50 times a circular
// loop's spread, 3 to 8 times a dipole's (which keeps every digit), and
// 1.7 times at least over 391 seeded models (loops, squares, V's and
// dipoles, loads, current sources, a quarter over a perfect ground); 8 to
// 300 times a loop's error against its reactance at 100 kHz scaled to the
// frequency. At 10 a 0.2 m loop of 96 segments at 1 kHz, right to 1 %,
// read 0 ohm.
inline constexpr double kImpedanceErrorMargin = 3.0;

// The errors of the input impedances of every source of `wires` (model
// order, as SourceDrives) for the solution `currents` (port unknowns from
// `firstPortUnknown`) at `frequency` (Hz) by the settings of the run
// (medium, loads, solve precision), against the model's resistance bound
// `bound` (ModelResistanceBound). 0 for a source that draws no current.
// Only the first `count` sources (all by default). Costs one pass over the
// model's loads and sources and one over the unknowns a source.
std::vector<ImpedanceError> InputImpedanceErrors(const WireList& wires,
                                                 std::uint16_t firstPortUnknown,
                                                 const complexd* currents, double frequency,
                                                 double bound, const AppSettingsBlock& settings,
                                                 std::size_t count = SIZE_MAX);
