#include "results/ResultText.h"

#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/DisplayUnits.h"

#include <cmath>

QString Number(double value) { return FormatNumber(value + 0.0); }

double PhaseDegrees(complexd z)
{
    if (z.real() == 0.0 && z.imag() == 0.0)
        return 0.0;
    return std::atan2(z.imag(), z.real()) * kDegreesPerRadian;
}

std::size_t SourceCount()
{
    std::size_t count = 0;
    for (const Wire* w = ModelWireList ? ModelWireList->Head() : nullptr; w; w = w->Next)
        count += w->CountSources();
    return count;
}
