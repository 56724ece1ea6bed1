#include "viewers/common/PlotDirectivity.h"

#include <cmath>
#include <numbers>

DirectivityBasis PlotDirectivityBasis(const PowerFigures& figures, double largest)
{
    DirectivityBasis basis;
    basis.leftOut = DirectivityOmission(figures);
    const bool overRadiated = DirectivityOverRadiatedPower(figures.GroundKind);
    if (!basis.leftOut) {
        basis.overRadiatedPower = overRadiated;
        basis.divisor =
            overRadiated ? figures.InputPower - figures.StructureLoss : figures.AverageDensity;
        return basis;
    }
    // Input minus loss gives no radiated power. The run then takes it from
    // the sphere, and the record's average density is that of a sphere that
    // covers all the space the model radiates into, also where the record
    // holds a cut or part of the sphere: the power that goes through it,
    // spread over the sphere. The directivity is the density over it, as
    // the results grid forms it from the same two figures.
    if (!overRadiated)
        return basis;
    const double average = figures.AverageDensity;
    if (!(average >= std::numeric_limits<double>::min()))
        return basis;
    const double peakDirectivity = figures.PeakDensity / average;
    if (!(peakDirectivity * (1.0 + kPeakRounding) <= largest))
        return basis;
    basis.leftOut = nullptr;
    basis.overRadiatedPower = false;
    basis.divisor = average;
    return basis;
}

double PlotDirectivity(const DirectivityBasis& basis, double density, double area)
{
    if (basis.leftOut || basis.divisor == 0.0)
        return 0.0;
    return basis.overRadiatedPower ? density * area / basis.divisor : density / basis.divisor;
}
