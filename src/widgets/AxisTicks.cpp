#include "widgets/AxisTicks.h"

#include <algorithm>
#include <cmath>

namespace {

// How a tick step is written: fixed with `decimals`, or the exponent form
// with `digits` significant digits.
struct StepForm {
    bool fixed = true;
    int decimals = 0;
    int digits = 1;
};

StepForm FormFor(double largest, double step)
{
    StepForm form;
    form.decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 15);
    const int integerDigits =
        largest < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(largest))) + 1;
    const int fixedWidth = integerDigits + (form.decimals > 0 ? form.decimals + 1 : 0);
    form.digits =
        std::clamp(static_cast<int>(std::ceil(std::log10(largest / step) - 1e-9)) + 1, 1, 15);
    const int exponentWidth = form.digits + (form.digits > 1 ? 1 : 0) + 4;
    form.fixed = fixedWidth <= exponentWidth;
    return form;
}

}  // namespace

QString FittingLabelFormat(double lo, double hi, int ticks)
{
    const double step = (hi - lo) / std::max(1, ticks - 1);
    const double largest = std::max(std::abs(lo), std::abs(hi));
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(largest))
        return QStringLiteral("%g");
    const StepForm form = FormFor(largest, step);
    if (form.fixed)
        return QStringLiteral("%.%1f").arg(form.decimals);
    return QStringLiteral("%.%1g").arg(form.digits);
}

double NiceTickStep(double lo, double hi, int maxTicks)
{
    const double span = hi - lo;
    if (!(span > 0.0) || !std::isfinite(span))
        return 0.0;
    const int intervals = std::max(1, maxTicks - 1);
    const double rough = span / intervals;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        const double step = m * power;
        // Whole multiples of the step inside lo..hi.
        const double count = std::floor(hi / step) - std::ceil(lo / step) + 1.0;
        if (count <= maxTicks)
            return step;
    }
    return 20.0 * power;
}

std::vector<AxisTick> AxisTicks(double lo, double hi, int maxTicks, const QString& decimalSymbol)
{
    std::vector<AxisTick> ticks;
    const int most = std::max(2, maxTicks);
    const double step = NiceTickStep(lo, hi, most);
    if (step == 0.0)
        return ticks;
    const double largest = std::max(std::abs(lo), std::abs(hi));
    const StepForm form = FormFor(largest, step);
    const double slack = step * 1e-6;
    const double first = std::ceil((lo - slack) / step);
    const double last = std::floor((hi + slack) / step);
    // A counted loop: far from zero, first + 1 may equal first.
    const int count = static_cast<int>(std::min(last - first, static_cast<double>(most - 1)));
    for (int i = 0; i <= count; ++i) {
        const double k = first + i;
        const double value = k == 0.0 ? 0.0 : k * step;
        // Zero is +0.0 here, so its text has no sign.
        QString text = form.fixed ? QString::number(value, 'f', form.decimals)
                                  : QString::number(value, 'g', form.digits);
        if (decimalSymbol != QLatin1String("."))
            text.replace(QLatin1Char('.'), decimalSymbol);
        ticks.push_back(AxisTick{value, text});
    }
    return ticks;
}

RoundTicks RoundAxisTicks(double lo, double hi, int maxTicks)
{
    RoundTicks ticks;
    const double step = NiceTickStep(lo, hi, std::max(2, maxTicks));
    if (step == 0.0)
        return ticks;
    const double slack = step * 1e-6;
    ticks.step = step;
    ticks.first = std::ceil((lo - slack) / step) * step;
    ticks.last = std::floor((hi + slack) / step) * step;
    StepForm form = FormFor(std::max(std::abs(lo), std::abs(hi)), step);
    if (ticks.first <= 0.0 && ticks.last >= 0.0)
        form.fixed = true;
    ticks.format = form.fixed ? QStringLiteral("%.%1f").arg(form.decimals)
                              : QStringLiteral("%.%1g").arg(form.digits);
    return ticks;
}
