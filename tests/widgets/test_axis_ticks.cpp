// Tick labels of the linear chart axes: round steps, texts that fit and no
// rounding noise.
#include "widgets/AxisTicks.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QStringList Texts(const std::vector<AxisTick>& ticks)
{
    QStringList texts;
    for (const AxisTick& t : ticks)
        texts << t.text;
    return texts;
}

TEST(AxisTicks, RoundStepsWithTextsThatFit)
{
    struct Case {
        const char* name;
        double lo;
        double hi;
        int maxTicks;
        QStringList texts;
    };
    const Case cases[] = {
        {"a whole cut ends at 360",
         0.0,
         360.0,
         11,
         {"0", "50", "100", "150", "200", "250", "300", "350"}},
        {"an Rin near 0.08 ohm",
         0.08,
         0.13,
         11,
         {"0.080", "0.085", "0.090", "0.095", "0.100", "0.105", "0.110", "0.115", "0.120", "0.125",
          "0.130"}},
        {"an Xin near -3383 ohm",
         -3423.0,
         -3383.0,
         11,
         {"-3420", "-3415", "-3410", "-3405", "-3400", "-3395", "-3390", "-3385"}},
        {"a VSWR up to 3e6",
         1.0,
         3e6,
         11,
         {"500000", "1000000", "1500000", "2000000", "2500000", "3000000"}},
        {"a zoomed range",
         -1.54506,
         2.3,
         11,
         {"-1.5", "-1.0", "-0.5", "0.0", "0.5", "1.0", "1.5", "2.0"}},
        {"tenths over zero", -0.3, 0.3, 7, {"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},
        {"a tiny span",
         -5e-12,
         5e-12,
         11,
         {"-5e-12", "-4e-12", "-3e-12", "-2e-12", "-1e-12", "0", "1e-12", "2e-12", "3e-12", "4e-12",
          "5e-12"}},
        {"large values close together",
         1e9,
         1e9 + 40.0,
         5,
         {"1000000000", "1000000010", "1000000020", "1000000030", "1000000040"}},
        {"large steps",
         0.0,
         3.2e7,
         8,
         {"0", "5e+06", "1e+07", "1.5e+07", "2e+07", "2.5e+07", "3e+07"}},
        {"an empty range", 2.0, 2.0, 11, {}},
        {"a range upside down", 3.0, 1.0, 11, {}},
        {"no number", 0.0, std::numeric_limits<double>::quiet_NaN(), 11, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AxisTick> ticks = AxisTicks(c.lo, c.hi, c.maxTicks);
        EXPECT_EQ(Texts(ticks), c.texts);
        EXPECT_LE(static_cast<int>(ticks.size()), c.maxTicks);
        // Each tick is the value its text says, within the range.
        for (const AxisTick& t : ticks) {
            EXPECT_GE(t.value, c.lo - 1e-9 * std::fabs(c.lo));
            EXPECT_LE(t.value, c.hi + 1e-9 * std::fabs(c.hi));
            EXPECT_DOUBLE_EQ(t.text.toDouble(), t.value) << t.text.toStdString();
        }
    }
}

TEST(AxisTicks, ZeroNeverCarriesASign)
{
    // Every range whose ticks pass zero labels it without a minus sign, as
    // a running sum of the step would not.
    for (double lo : {-0.7, -0.3, -0.09, -1.1e-5}) {
        for (const AxisTick& t : AxisTicks(lo, -lo * 0.5, 11)) {
            SCOPED_TRACE(t.text.toStdString());
            EXPECT_FALSE(t.text.startsWith(QLatin1String("-0")) && t.text.toDouble() == 0.0);
            if (std::fabs(t.value) < 1e-20) {
                EXPECT_EQ(t.value, 0.0);
            }
        }
    }
}

TEST(AxisTicks, FarFromZeroStaysWithinTheTickCount)
{
    // Steps so small against the values that k + 1 == k in doubles.
    for (double lo : {1e20, -1e20 - 1e5, 3e25}) {
        const std::vector<AxisTick> ticks = AxisTicks(lo, lo + std::fabs(lo) * 1e-15, 11);
        EXPECT_GE(ticks.size(), 1u) << lo;
        EXPECT_LE(ticks.size(), 11u) << lo;
    }
}

TEST(AxisTicks, DecimalSymbolReplacesThePoint)
{
    EXPECT_EQ(Texts(AxisTicks(0.0, 1.0, 3, QStringLiteral(","))),
              (QStringList{"0,0", "0,5", "1,0"}));
    EXPECT_EQ(Texts(AxisTicks(0.0, 1.5e7, 4, QStringLiteral(","))),
              (QStringList{"0", "5e+06", "1e+07", "1,5e+07"}));
}

TEST(AxisTicks, NiceStepIsOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double lo;
        double hi;
        int maxTicks;
        double step;
    };
    const Case cases[] = {
        {0.0, 360.0, 11, 50.0}, {0.0, 1.0, 11, 0.1},   {0.0, 1.0, 6, 0.2},
        {0.0, 1.0, 2, 1.0},     {-3.0, 7.0, 3, 5.0},   {0.0, 0.0, 11, 0.0},
        {0.0, 9.5, 11, 1.0},    {0.05, 0.95, 10, 0.1}, {1.0, 3e6, 11, 5e5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NiceTickStep(c.lo, c.hi, c.maxTicks), c.step)
            << c.lo << ".." << c.hi << " in " << c.maxTicks;
}

TEST(AxisTicks, LabelFormatFitsTheStep)
{
    struct Case {
        double lo;
        double hi;
        int ticks;
        const char* format;
    };
    const Case cases[] = {
        {0.0, 0.1, 6, "%.2f"},   {-3400.0, -3300.0, 5, "%.0f"}, {0.0, 3e6, 4, "%.0f"},
        {0.0, 3.2e7, 5, "%.2g"}, {1e9, 1e9 + 40.0, 5, "%.0f"},  {1.0, 1.0, 5, "%g"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittingLabelFormat(c.lo, c.hi, c.ticks).toStdString(), c.format)
            << c.lo << ".." << c.hi;
}

// An axis that draws its ticks by adding the step to its first one, a
// billionth of a step above the round value, as the result charts' axes
// do: each label names its round value, and zero reads "0" (the sums leave
// a residue of either sign: "-0.00", "1e-17").
TEST(RoundAxisTicks, SummedTicksReadTheirRoundValues)
{
    struct Case {
        double lo;
        double hi;
        int maxTicks;
        QStringList texts;
    };
    const Case cases[] = {
        {-0.65, 0.35, 6, {"-0.6", "-0.4", "-0.2", "0.0", "0.2"}},
        {-0.0151, 0.0251, 6, {"-0.01", "0.00", "0.01", "0.02"}},
        {-0.15, 0.2, 6, {"-0.1", "0.0", "0.1", "0.2"}},
        {28.476, 34.804, 6, {"29", "30", "31", "32", "33", "34"}},
        {13.9, 14.5, 7, {"13.9", "14.0", "14.1", "14.2", "14.3", "14.4", "14.5"}},
        {6.89146, 6.92964, 6, {"6.90", "6.91", "6.92"}},
        // The exponent form would print the sums' residue at zero.
        {-2e8, 3e8, 6, {"-200000000", "-100000000", "0", "100000000", "200000000", "300000000"}},
        {-2.5e-7,
         3.5e-7,
         6,
         {"-0.0000002", "-0.0000001", "0.0000000", "0.0000001", "0.0000002", "0.0000003"}},
        {1e8, 4e8, 5, {"1e+08", "2e+08", "3e+08", "4e+08"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        const RoundTicks ticks = RoundAxisTicks(c.lo, c.hi, c.maxTicks);
        ASSERT_GT(ticks.step, 0.0);
        QStringList texts;
        const double end = std::max(c.hi, ticks.last + ticks.step * 1e-6);
        for (double v = ticks.first + ticks.step * 1e-9; v <= end; v += ticks.step)
            texts << QString::asprintf(ticks.format.toLatin1().constData(), v);
        EXPECT_EQ(texts, c.texts) << ticks.format.toStdString();
    }
}

// Readable ticks: every label at a whole multiple of the step, in at most
// six significant digits, never cut, at least two of them, none alike.
TEST(ReadableAxisTicks, WholeMultiplesInSixDigitsAtMost)
{
    struct Case {
        const char* name;
        double lo;
        double hi;
        QStringList texts;  // empty: only the general rules are checked
    };
    const Case cases[] = {
        {"a VSWR from 1 to 2e9", 1.0, 2e9, {"5E8", "1E9", "1.5E9", "2E9"}},
        {"a step of a billion from zero",
         0.0,
         3e9,
         {"0", "5E8", "1E9", "1.5E9", "2E9", "2.5E9", "3E9"}},
        {"values below zero past a billion",
         -4.2e10,
         1e9,
         {"-4E10", "-3E10", "-2E10", "-1E10", "0"}},
        {"a resistance of 0.3 ohm over its least readable span",
         0.3 - 2.5e-6,
         0.3 + 2.5e-6,
         {"0.299998", "0.299999", "0.300000", "0.300001", "0.300002"}},
        {"below a billionth", 6.6e-11, 2.7e-10, {"1E-10", "1.5E-10", "2E-10", "2.5E-10"}},
        {"mixed signs", -3.2, 2.9, {"-3", "-2", "-1", "0", "1", "2"}},
        {"one round value only in the range", 13.91, 14.09, {"13.95", "14.00", "14.05"}},
        {"a million and more",
         1e6,
         1.6e6,
         {"1E6", "1.1E6", "1.2E6", "1.3E6", "1.4E6", "1.5E6", "1.6E6"}},
        {"an Xin near -3383 ohm", -3423.0, -3383.0, {"-3420", "-3410", "-3400", "-3390"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AxisTick> ticks = ReadableAxisTicks(c.lo, c.hi, 7);
        const QStringList texts = Texts(ticks);
        SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(texts, c.texts);
        }
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
        const double step = ticks[1].value - ticks[0].value;
        for (const AxisTick& t : ticks) {
            const double k = t.value / step;
            EXPECT_NEAR(k, std::round(k), 1e-6 + std::abs(k) * 1e-9) << t.text.toStdString();
            // The text names the tick's value.
            EXPECT_NEAR(t.text.toDouble(), t.value, step * 1e-6) << t.text.toStdString();
            QString digits = t.text.section(QLatin1Char('E'), 0, 0);
            digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
            while (digits.startsWith(QLatin1Char('0')))
                digits.remove(0, 1);
            EXPECT_LE(digits.size(), 6) << t.text.toStdString();
        }
    }
}

// Any range at least LeastReadableSpan wide, at any size and either side of
// zero, has ticks that read apart in six digits.
TEST(ReadableAxisTicks, TheLeastReadableSpanReadsApart)
{
    for (const double middle :
         {0.3, -0.3, 50.0, 99.99, 1e-10, 2.15, -7e6, 3e9, 123456.0, 0.0009999}) {
        for (const int ticks : {6, 7}) {
            const double span = LeastReadableSpan(std::abs(middle), ticks);
            SCOPED_TRACE(middle);
            const QStringList texts =
                Texts(ReadableAxisTicks(middle - span / 2.0, middle + span / 2.0, ticks));
            SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
            ASSERT_GE(texts.size(), 2);
            EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
        }
    }
}

// A range whose ticks would read alike, or that a chart cannot draw, is
// widened around its middle to a span whose ticks read apart; the widened
// range is not widened again (also where widening carries it past a power of
// ten), and a range wide enough or bad is kept.
TEST(WidenToReadableSpan, NarrowRangesReadApartOnce)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        double lo;
        double hi;
        double leastSpan;
        bool widened;
    };
    const Case cases[] = {
        {"a near-flat resistance of 0.3 ohm", 0.3, 0.3 + 2e-9, 0.0, true},
        {"one value", 50.0, 50.0, 0.0, true},
        {"below zero", -3383.0 - 1e-7, -3383.0, 0.0, true},
        {"just below where the least span grows tenfold", 9.0909, 9.0909, 0.0, true},
        {"rounding noise around zero", -2e-15, 3e-15, 1e-11, true},
        {"a tiny positive band of a log axis", 1e-300, 1e-300 * (1.0 + 1e-12), 0.0, true},
        {"near the largest double", kMax * 0.95, kMax * 0.95, 0.0, true},
        {"wide enough", 0.0, 1.0, 1e-11, false},
        {"as wide as the least span", 100.0, 100.0 + LeastReadableSpan(100.0, 11), 0.0, false},
        {"upside down", 2.0, 1.0, 0.0, false},
        {"no number", std::numeric_limits<double>::quiet_NaN(), 1.0, 0.0, false},
        {"an infinity", 0.0, std::numeric_limits<double>::infinity(), 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double lo = c.lo;
        double hi = c.hi;
        ASSERT_EQ(WidenToReadableSpan(lo, hi, 11, c.leastSpan), c.widened);
        if (!c.widened) {
            EXPECT_TRUE(lo == c.lo || (std::isnan(lo) && std::isnan(c.lo)));
            EXPECT_EQ(hi, c.hi);
            continue;
        }
        EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi));
        EXPECT_NEAR(lo + 0.5 * (hi - lo), c.lo + 0.5 * (c.hi - c.lo), (hi - lo) * 1e-6);
        EXPECT_GE(hi - lo, c.leastSpan);
        if (c.lo > 0.0) {
            EXPECT_GT(lo, 0.0);
        }
        double againLo = lo;
        double againHi = hi;
        EXPECT_FALSE(WidenToReadableSpan(againLo, againHi, 11, c.leastSpan));
        const QStringList texts = Texts(ReadableAxisTicks(lo, hi, 11));
        SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
    }
}

// A logarithmic axis labels its decades, or 1, 2 and 5 times them, or a
// band within a decade at linear round values.
TEST(LogAxisTicks, DecadesOrRoundValuesWithinOne)
{
    struct Case {
        const char* name;
        double lo;
        double hi;
        QStringList texts;
    };
    const Case cases[] = {
        {"a 13.9 to 14.5 MHz band",
         13.87,
         14.53,
         {"13.9", "14.0", "14.1", "14.2", "14.3", "14.4", "14.5"}},
        {"one frequency widened by a tenth",
         27.0,
         33.0,
         {"27", "28", "29", "30", "31", "32", "33"}},
        {"1 to 9 MHz", 0.9, 9.5, {"1", "2", "5"}},
        {"three decades", 0.9, 1100.0, {"1", "10", "100", "1000"}},
        {"150 to 300 Hz in MHz", 1.4e-4, 3.1e-4, {"0.00015", "0.00020", "0.00025", "0.00030"}},
        {"decades in gigahertz", 9e8, 2e11, {"1E9", "1E10", "1E11"}},
        {"one decade", 0.9, 11.0, {"1", "2", "5", "10"}},
        {"a decade and a half", 0.9, 35.0, {"1", "2", "5", "10", "20"}},
        {"two decades", 0.9, 110.0, {"1", "10", "100"}},
        {"2 to 8", 2.0, 8.0, {"2", "3", "4", "5", "6", "7", "8"}},
        {"20 to 50 zoomed", 20.0, 50.0, {"20", "30", "40", "50"}},
        {"more digits than ticks", 1.5, 9.5, {"2", "5"}},
        {"small values",
         2e-5,
         7e-5,
         {"0.00002", "0.00003", "0.00004", "0.00005", "0.00006", "0.00007"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts(LogAxisTicks(c.lo, c.hi, 7)), c.texts);
    }
    EXPECT_TRUE(LogAxisTicks(0.0, 10.0, 7).empty());
    EXPECT_TRUE(LogAxisTicks(1.0, std::numeric_limits<double>::infinity(), 7).empty());
}

}  // namespace
