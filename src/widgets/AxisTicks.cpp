#include "widgets/AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

namespace {

// floor(log10(v)) for v > 0, steady against log10's rounding at powers of
// ten.
int DecadeOf(double v)
{
    int e = static_cast<int>(std::floor(std::log10(v)));
    if (std::pow(10.0, e + 1) <= v)
        ++e;
    else if (std::pow(10.0, e) > v)
        --e;
    return e;
}

// The decimals the fixed form of a multiple of `step` needs: steps are 1,
// 2 or 5 times a power of ten, so 0 from 1 on and 1 for 0.5.
int DecimalsOf(double step) { return std::max(0, -DecadeOf(step)); }

// Whether every tick of an axis whose largest value is `largest` and whose
// step is `step` reads in the fixed form within the digit limit.
bool FixedFits(double largest, double step)
{
    if (largest >= 1e6)
        return false;
    const int decimals = DecimalsOf(step);
    if (decimals > kMostLabelDigits)
        return false;
    if (largest == 0.0)
        return true;
    // Significant digits of the longest label: from the first digit of the
    // largest value down to the step's last decimal (the units where none).
    return DecadeOf(largest) + decimals + 1 <= kMostLabelDigits;
}

// The compact exponent form of a value that is a whole multiple of `step`.
QString ExponentText(double value, double step)
{
    if (value == 0.0)
        return QStringLiteral("0");
    const int digits =
        std::clamp(DecadeOf(std::abs(value)) - DecadeOf(step) + 1, 1, kMostLabelDigits);
    QString text = QString::number(value, 'e', digits - 1);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    const int exponent = text.mid(e + 1).toInt();
    if (mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.')))
            mantissa.chop(1);
    }
    return exponent == 0 ? mantissa : mantissa + QLatin1Char('E') + QString::number(exponent);
}

QString TickText(double value, double step, bool fixed, const QString& decimalSymbol)
{
    QString text =
        fixed ? QString::number(value, 'f', DecimalsOf(step)) : ExponentText(value, step);
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).toDouble() == 0.0)
        text = text.mid(1);
    if (decimalSymbol != QLatin1String("."))
        text.replace(QLatin1Char('.'), decimalSymbol);
    return text;
}

}  // namespace

double LeastReadableSpan(double largest, int maxTicks)
{
    if (!(largest > 0.0) || !std::isfinite(largest))
        return 0.0;
    // NiceTickStep puts at most maxTicks ticks in a span, so its step is at
    // least span / (maxTicks - 1): a span of (maxTicks - 1) units of the
    // sixth significant digit (of the largest value, a tenth above it as the
    // range may reach past it) gives steps the labels name in six digits.
    const double reach = std::min(largest * 1.1, std::numeric_limits<double>::max());
    const double unit = std::pow(10.0, DecadeOf(reach) - (kMostLabelDigits - 1));
    return unit * std::max(1, maxTicks - 1) * 1.001;
}

bool WidenToReadableSpan(double& lo, double& hi, int maxTicks, double leastSpan)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi >= lo))
        return false;
    bool widened = false;
    // A widened range may reach past a power of ten, where the least span is
    // ten times wider: widened once more then.
    for (int i = 0; i < 3; ++i) {
        const double least =
            std::max(leastSpan, LeastReadableSpan(std::max(std::abs(lo), std::abs(hi)), maxTicks));
        if (!(hi - lo < least * (1.0 - 1e-6)))
            break;
        const double middle = lo + 0.5 * (hi - lo);
        const double newLo = middle - 0.5 * least;
        const double newHi = middle + 0.5 * least;
        if (!std::isfinite(newLo) || !std::isfinite(newHi))
            break;
        lo = newLo;
        hi = newHi;
        widened = true;
    }
    return widened;
}

std::vector<AxisTick> ReadableTicksOfStep(double lo, double hi, double step,
                                          const QString& decimalSymbol)
{
    std::vector<AxisTick> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi >= lo) || !(step > 0.0) ||
        !std::isfinite(step))
        return ticks;
    // Ends included to a billionth of the step: the rounding of a range
    // computed from its ticks, never a tick a pixel outside.
    const double slack = step * 1e-9;
    const double first = std::ceil((lo - slack) / step);
    const double last = std::floor((hi + slack) / step);
    if (!(last >= first) || last - first > 1000.0)
        return ticks;
    const double largest = std::max(std::abs(first * step), std::abs(last * step));
    const bool fixed = FixedFits(largest, step);
    // A counted loop: far from zero, first + 1 may equal first.
    const int count = static_cast<int>(last - first);
    for (int i = 0; i <= count; ++i) {
        const double k = first + i;
        // Zero is +0.0 here, so its text has no sign.
        const double value = k == 0.0 ? 0.0 : k * step;
        ticks.push_back(AxisTick{value, TickText(value, step, fixed, decimalSymbol)});
    }
    return ticks;
}

double ReadableTickStep(double lo, double hi, int maxTicks)
{
    double step = NiceTickStep(lo, hi, std::max(2, maxTicks));
    if (step == 0.0)
        return 0.0;
    // A range that holds only one round value of the step takes the next
    // finer steps (5, 2, 1 times a power of ten) until two labels show.
    for (int i = 0; i < 3; ++i) {
        const double slack = step * 1e-9;
        if (std::floor((hi + slack) / step) - std::ceil((lo - slack) / step) >= 1.0)
            break;
        const double mantissa = step / std::pow(10.0, DecadeOf(step));
        step = mantissa > 4.0 ? step * 0.4 : step * 0.5;
    }
    return step;
}

std::vector<AxisTick> ReadableAxisTicks(double lo, double hi, int maxTicks,
                                        const QString& decimalSymbol)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return {};
    return ReadableTicksOfStep(lo, hi, ReadableTickStep(lo, hi, maxTicks), decimalSymbol);
}

std::vector<AxisTick> LogAxisTicks(double lo, double hi, int maxTicks, const QString& decimalSymbol)
{
    std::vector<AxisTick> ticks;
    if (!(lo > 0.0) || !(hi > lo) || !std::isfinite(hi))
        return ticks;
    const int most = std::max(2, maxTicks);
    const auto within = [lo, hi](double v) {
        return v >= lo * (1.0 - 1e-9) && v <= hi * (1.0 + 1e-9);
    };
    const int firstDecade = DecadeOf(lo);
    const int lastDecade = DecadeOf(hi);
    const auto multiples = [&](std::initializer_list<int> factors, int every) {
        std::vector<double> values;
        for (int e = firstDecade; e <= lastDecade; ++e) {
            if (e % every != 0)
                continue;
            for (int f : factors) {
                const double v = f * std::pow(10.0, e);
                if (within(v))
                    values.push_back(v);
            }
        }
        return values;
    };
    std::vector<double> values;
    for (int every = 1; every <= 400; ++every) {
        values = multiples({1}, every);
        if (values.size() <= static_cast<std::size_t>(most))
            break;
    }
    if (values.size() < 3) {
        std::vector<double> finer = multiples({1, 2, 5}, 1);
        if (finer.size() < 3) {
            // A band of a decade or less (2 to 8, 20 to 50): every digit's
            // multiple, where that gives three labels the axis can hold.
            std::vector<double> digits = multiples({1, 2, 3, 4, 5, 6, 7, 8, 9}, 1);
            if (digits.size() >= 3 && digits.size() <= static_cast<std::size_t>(most))
                finer = std::move(digits);
        }
        if (finer.size() >= 2 && finer.size() <= static_cast<std::size_t>(most))
            values = finer;
        else if (values.size() < 2)
            return ReadableAxisTicks(lo, hi, maxTicks, decimalSymbol);
    }
    bool fixed = true;
    for (double v : values)
        fixed = fixed && FixedFits(v, std::pow(10.0, DecadeOf(v)));
    for (double v : values)
        ticks.push_back(
            AxisTick{v, TickText(v, std::pow(10.0, DecadeOf(v)), fixed, decimalSymbol)});
    return ticks;
}

namespace {

// The same ticks in the compact exponent form.
std::vector<AxisTick> InExponentForm(std::vector<AxisTick> ticks, bool logarithmic,
                                     const QString& decimalSymbol)
{
    double step = 0.0;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const double d = ticks[i].value - ticks[i - 1].value;
        step = step == 0.0 ? d : std::min(step, d);
    }
    for (AxisTick& t : ticks) {
        // In the digits the least step between two ticks needs (a log
        // tick is a digit times a power of ten: no more than its own); a
        // lone tick in its six digits. Trailing zeros are dropped.
        const double v = std::abs(t.value);
        const int decade = v > 0.0 ? DecadeOf(v) : 0;
        double of = step > 0.0 ? step : std::pow(10.0, decade - (kMostLabelDigits - 1));
        if (logarithmic)
            of = std::min(of, std::pow(10.0, decade));
        t.text = TickText(t.value, std::pow(10.0, DecadeOf(of)), false, decimalSymbol);
    }
    return ticks;
}

}  // namespace

bool TickLabelsFit(const std::vector<AxisTick>& ticks, double lo, double hi, bool logarithmic,
                   const AxisRoom& room)
{
    const auto at = [logarithmic](double v) { return logarithmic ? std::log10(v) : v; };
    const double span = at(hi) - at(lo);
    if (!(span > 0.0) || !std::isfinite(span) || !room.width)
        return true;
    if (room.evenShare) {
        const double share =
            room.length / static_cast<double>(ticks.size() + 1) - 2.0 * room.padding;
        for (const AxisTick& t : ticks)
            if (!(room.width(t.text) <= share))
                return false;
    }
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const double distance = (at(ticks[i].value) - at(ticks[i - 1].value)) / span * room.length;
        const double needed =
            0.5 * (room.width(ticks[i].text) + room.width(ticks[i - 1].text)) + room.gap;
        if (!(distance >= needed))
            return false;
    }
    return true;
}

std::vector<AxisTick> FittingAxisTicks(double lo, double hi, int maxTicks, bool logarithmic,
                                       const AxisRoom& room, const QString& decimalSymbol)
{
    const auto ticksOf = [&](int most) {
        return logarithmic ? LogAxisTicks(lo, hi, most, decimalSymbol)
                           : ReadableAxisTicks(lo, hi, most, decimalSymbol);
    };
    std::vector<AxisTick> plain = ticksOf(maxTicks);
    if (!(room.length > 0.0) || !room.width || plain.size() < 2)
        return plain;
    std::vector<AxisTick> fewest = plain;
    // A counted search: from the most ticks down to two, each in its own
    // form and then in the exponent form.
    for (int most = std::max(2, maxTicks); most >= 2; --most) {
        std::vector<AxisTick> ticks = most == maxTicks ? plain : ticksOf(most);
        if (ticks.empty())
            continue;
        if (TickLabelsFit(ticks, lo, hi, logarithmic, room))
            return ticks;
        std::vector<AxisTick> exponent = InExponentForm(ticks, logarithmic, decimalSymbol);
        if (TickLabelsFit(exponent, lo, hi, logarithmic, room))
            return exponent;
        fewest = std::move(ticks);
    }
    // Not even two labels fit: the one nearest the middle, in its narrower
    // form.
    const auto at = [logarithmic](double v) { return logarithmic ? std::log10(v) : v; };
    const double middle = 0.5 * (at(lo) + at(hi));
    std::size_t best = 0;
    for (std::size_t i = 1; i < fewest.size(); ++i)
        if (std::abs(at(fewest[i].value) - middle) < std::abs(at(fewest[best].value) - middle))
            best = i;
    AxisTick one = fewest[best];
    const AxisTick exponent = InExponentForm(fewest, logarithmic, decimalSymbol)[best];
    if (room.width(exponent.text) < room.width(one.text))
        one = exponent;
    return {one};
}
