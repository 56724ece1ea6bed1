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

namespace {

QString Within(double value, double error, bool keepLead)
{
    if (!(error > 0.0) || !std::isfinite(error) || !std::isfinite(value))
        return Number(value);
    // A value within its error of 0 is 0 (a figure keeps its leading digit).
    if (!keepLead && std::abs(value) <= error)
        return QStringLiteral("0");
    // The last digit shown is the one of the error's decade: a value right
    // to 0.004 shows its thousandths, one right to 0.04 its hundredths.
    double place = std::floor(std::log10(error));
    if (keepLead && value != 0.0)
        place = std::min(place, std::floor(std::log10(std::abs(value))));
    // As FormatNumber: a negative count is printf's 6.
    const int shown =
        AppSettings.SignificantDigits < 0 ? 6 : std::max(1, AppSettings.SignificantDigits);
    // An error below the last digit Number shows leaves it every digit: its
    // own text, not rounded twice.
    if (value != 0.0 && place <= std::floor(std::log10(std::abs(value))) - (shown - 1))
        return Number(value);
    const double unit = std::pow(10.0, place);
    const double rounded = std::round(value / unit) * unit;
    if (rounded == 0.0)
        return QStringLiteral("0");
    const double lead = std::floor(std::log10(std::abs(rounded)));
    // A whole number keeps its whole digits ("100", "20", not "1E+02").
    const double whole = place >= 0.0 ? lead + 1.0 : lead - place + 1.0;
    const int digits = static_cast<int>(std::clamp(whole, 1.0, double(shown)));
    return FormatNumber(rounded + 0.0, digits, DecimalSymbol());
}

}  // namespace

QString NumberWithin(double value, double error) { return Within(value, error, false); }

QString FigureWithin(double value, double error) { return Within(value, error, true); }

double DecibelsError(double relative) { return 10.0 * std::log10(1.0 + std::abs(relative)); }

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
