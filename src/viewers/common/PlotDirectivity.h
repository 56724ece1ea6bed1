// The directivity of a far-field plot as every viewer shows it, formed once
// from the plot's power figures, so that one record reads the same in the
// XY chart, the polar chart and the 3D pattern, and the same as the results
// grid of the run that wrote it.
#pragma once

#include "files/PlotRecords.h"

#include <limits>

// What a sample's directivity refers to. In free space and over a perfect
// ground the radiated power is the input power less the structure loss;
// where that difference does not give it (DirectivityOmission: a very lossy
// model whose radiated power is below the rounding of the two powers), the
// radiated power is the one the sphere carries, 4 pi r^2 times the plot's
// average density, as the results grid takes it: where the difference is
// noise the run takes the radiated power from a sphere that covers all the
// space the model radiates into, and writes that sphere's average density
// into a cut or a partial grid's record as into the whole sphere's. Over
// the other grounds it is the average density.
struct DirectivityBasis {
    // True: D = 4 pi r^2 S / divisor (a power in W); false: D = S / divisor
    // (a density in W/m^2).
    bool overRadiatedPower = false;
    double divisor = 0.0;
    // The reason the directivity is left out, a sentence, or nullptr. The
    // plot still shows its gain.
    const char* leftOut = nullptr;
};

// The basis of a radiation plot's directivity. The sphere's power stands in
// for input minus loss where the average density is a normal number
// and the directivity at the peak over it is one the viewer holds (at most
// `largest`); else the directivity is left out with DirectivityOmission's
// reason.
DirectivityBasis PlotDirectivityBasis(const PowerFigures& figures,
                                      double largest = std::numeric_limits<double>::max());

// The directivity of a sample of power density `density` (W/m^2) on the
// sphere of area `area` (4 pi r^2), as a ratio; 0 where it is left out.
double PlotDirectivity(const DirectivityBasis& basis, double density, double area);
