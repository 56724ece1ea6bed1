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
    // Input minus loss gives no radiated power. Over a pattern that covers
    // the whole sphere the average density is the power that goes through
    // it, spread over the sphere: the directivity is the peak over it.
    if (!overRadiated || !figures.PeakOverWholeSphere)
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
