// Grid figures are shown to the digits their own error leaves them: a
// digit only where its unit is no smaller than the error, so that the
// same figure computed with other rounding reads alike.
#include "results/ResultText.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"

#include <gtest/gtest.h>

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
        // Directivities in dBi that moved with the machine's arithmetic,
        // each with an error that covers the move.
        {4.77443, 0.008, "4.77"},
        {4.76658, 0.008, "4.77"},
        {1.74737, 0.003, "1.75"},
        {1.74949, 0.003, "1.75"},
        {4.77121, 0.06, "4.8"},
        {4.77535, 0.06, "4.8"},
        // A front-to-rear ratio of rounding noise reads 0.
        {1.11862e-12, 3e-12, "0"},
        {-2.9e-13, 3e-12, "0"},
        {2.28698e-06, 6e-6, "0"},
        // A well-resolved figure keeps every digit Number shows.
        {2.15092345, 1e-11, "2.15092"},
        {-12.3456789, 1e-9, "-12.3457"},
        // No error known: Number's text.
        {4.77443, 0.0, "4.77443"},
        // An error of a unit of the leading digit leaves that digit.
        {37.2, 0.8, "37"},
        {1234.5, 0.5, "1235"},
        // Rounded to tens or hundreds, a whole number reads whole.
        {25.3, 5.0, "30"},
        {99.96, 40.0, "100"},
        {123456.7, 50.0, "123500"},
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
        {4.77121, 3.0, "5"},       {4.77121, 0.2, "5"},     {-4.2, 6.0, "-4"},
        {0.3, 0.5, "0.3"},         {100.0, 40.0, "100"},    {81.5123, 0.008, "81.51"},
        {1.76091, 0.0043, "1.76"}, {2.15504, 1e-10, "2.15504"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " within " << c.error);
        EXPECT_EQ(FigureWithin(c.value, c.error).toStdString(), c.text);
    }
    // Decibels of a relative error.
    EXPECT_NEAR(DecibelsError(1.0), 3.0103, 1e-4);
    EXPECT_NEAR(DecibelsError(1e-4), 4.3427e-4, 1e-8);
}

}  // namespace
