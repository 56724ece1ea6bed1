// Grid figures are shown to the digits their own error leaves them: the
// last digit shown is the one of the error's decade (a figure right to
// 0.004 shows three decimals, not two), and a value within its error of 0
// reads 0.
#include "results/ResultText.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"
#include "support/ShownDigits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(NumberWithin, ShowsTheDigitsTheErrorLeaves)
{
    testsupport::SettingsGuard settings;
    AppSettings.SignificantDigits = 6;
    struct Case {
        double value;
        double error;
        const char* text;
    };
    const Case cases[] = {
        // Directivities in dBi, each to the decade of its error.
        {4.77443, 0.008, "4.774"},
        {4.76658, 0.008, "4.767"},
        {1.74737, 0.003, "1.747"},
        {1.76091, 0.004, "1.761"},
        {1.76091, 4.3427e-4, "1.7609"},
        {4.77121, 0.06, "4.77"},
        {4.77535, 0.06, "4.78"},
        {4.77121, 0.12, "4.8"},
        // A front-to-rear ratio of rounding noise reads 0.
        {1.11862e-12, 3e-12, "0"},
        {-2.9e-13, 3e-12, "0"},
        {2.28698e-06, 6e-6, "0"},
        // A well-resolved figure keeps every digit Number shows.
        {2.15092345, 1e-11, "2.15092"},
        {-12.3456789, 1e-9, "-12.3457"},
        // No error known: Number's text.
        {4.77443, 0.0, "4.77443"},
        // An error below a unit of the last whole digit leaves a decimal.
        {37.2, 0.8, "37.2"},
        {1234.5, 0.5, "1234.5"},
        {37.2, 1.0, "37"},
        // Rounded to tens or hundreds, a whole number reads whole.
        {25.3, 5.0, "25"},
        {25.3, 12.0, "30"},
        {99.96, 40.0, "100"},
        {123456.7, 50.0, "123460"},
        {123456.7, 500.0, "123500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " within " << c.error);
        EXPECT_EQ(NumberWithin(c.value, c.error).toStdString(), c.text);
    }
}

// A directivity, gain or efficiency is a figure of its own: an error that
// reaches its leading digit leaves that digit, never a "0" it does not
// have; within a smaller error it reads as NumberWithin.
TEST(FigureWithin, KeepsTheLeadingDigit)
{
    testsupport::SettingsGuard settings;
    AppSettings.SignificantDigits = 6;
    struct Case {
        double value;
        double error;
        const char* text;
    };
    const Case cases[] = {
        {4.77121, 3.0, "5"},        {4.77121, 0.2, "4.8"},          {-4.2, 6.0, "-4"},
        {0.3, 0.5, "0.3"},          {100.0, 40.0, "100"},           {81.5123, 0.008, "81.512"},
        {1.76091, 0.0043, "1.761"}, {2.15504, 1e-10, "2.15504"},    {1.76091, 0.043, "1.76"},
        {1.76091, 0.43, "1.8"},     {1.76091, 4.3427e-4, "1.7609"}, {1.76091, 1.1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " within " << c.error);
        EXPECT_EQ(FigureWithin(c.value, c.error).toStdString(), c.text);
    }
    // Decibels of a relative error.
    EXPECT_NEAR(DecibelsError(1.0), 3.0103, 1e-4);
    EXPECT_NEAR(DecibelsError(1e-4), 4.3427e-4, 1e-8);
}

// The tests compare figures of full precision with such cells to a unit of
// the last digit the cell shows: that unit read from the text, exponent
// and sign included, and the figure lies within half of it.
TEST(ShownDigits, TheUnitOfTheLastDigitShown)
{
    testsupport::SettingsGuard settings;
    AppSettings.SignificantDigits = 6;
    struct Case {
        double value;
        double error;
        const char* text;
        double unit;
    };
    const Case cases[] = {
        {4.77121, 0.008, "4.771", 0.001},  {1.76505, 0.02, "1.77", 0.01},
        {-1.65367, 4e-4, "-1.6537", 1e-4}, {4.77121, 3.0, "5", 1.0},
        {100.0, 0.0, "100", 1.0},          {3.71749e-16, 5e-17, "3.7E-16", 1e-17},
        {2.15504, 1e-10, "2.15504", 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " within " << c.error);
        const QString text = FigureWithin(c.value, c.error);
        ASSERT_EQ(text.toStdString(), c.text);
        const double unit = testsupport::LastShownDigitUnit(text);
        EXPECT_NEAR(unit, c.unit, 1e-9 * c.unit);
        EXPECT_LE(std::abs(text.toDouble() - c.value), 0.5 * unit * (1.0 + 1e-9));
        EXPECT_DOUBLE_EQ(testsupport::WithinShownDigits(text, 0.0), 1.0000001 * unit);
        EXPECT_EQ(testsupport::WithinShownDigits(text, 10.0 * unit), 10.0 * unit);
    }
    for (const char* blank : {"", " ", "INF"})
        EXPECT_EQ(testsupport::LastShownDigitUnit(QString::fromLatin1(blank)), 0.0) << blank;
}

}  // namespace
