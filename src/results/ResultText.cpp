#include "results/ResultText.h"

#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"

#include <algorithm>
#include <cmath>

QString Number(double value) { return FormatNumber(value + 0.0); }

QString NumberWithin(double value, double error)
{
    if (!(error > 0.0) || !std::isfinite(error) || !std::isfinite(value))
        return Number(value);
    // A digit is shown where its unit is no smaller than the error.
    const double place = std::ceil(std::log10(error));
    const double unit = std::pow(10.0, place);
    const double rounded = std::round(value / unit) * unit;
    if (rounded == 0.0)
        return QStringLiteral("0");
    const double lead = std::floor(std::log10(std::abs(rounded)));
    // As FormatNumber: a negative count is printf's 6.
    const int shown =
        AppSettings.SignificantDigits < 0 ? 6 : std::max(1, AppSettings.SignificantDigits);
    const int digits = static_cast<int>(std::clamp(lead - place + 1.0, 1.0, double(shown)));
    return FormatNumber(rounded + 0.0, digits, DecimalSymbol());
}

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
