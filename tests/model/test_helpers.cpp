/*
 * Pins the number texts, the conductor material table and the geometry functions of the model to
 * literal expected values, mostly in tables of cases run through one loop. Two pieces of global
 * state steer the number functions: the digit and comma preferences in AppSettings, and the
 * decimal symbol in force. Tests change them through scope objects that put the old value back, so
 * the order of the tests does not matter. The geometry tests need no such setup; they compare
 * exactly where the arithmetic is exact and within a few rounding steps elsewhere.
 */
#include "model/Helpers.h"

#include "settings/AppSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// Sets the two number preferences for one test and puts them back after it.
class NumberPreferences {
public:
    // The old values are copied in the initializer list, before the body overwrites the settings.
    // Assigning first would save the test's own values and leak them into later tests.
    NumberPreferences(int digits, bool comma)
        : digits_(AppSettings.SignificantDigits), comma_(AppSettings.CommaDecimal)
    {
        AppSettings.SignificantDigits = digits;
        AppSettings.CommaDecimal = comma ? 1 : 0;
    }
    // Runs on an early return from a failed ASSERT too. It also undoes changes a test makes to the
    // two settings directly after construction, such as SignificantDigits = 8 further down.
    ~NumberPreferences()
    {
        AppSettings.SignificantDigits = digits_;
        AppSettings.CommaDecimal = comma_;
    }

private:
    std::int32_t digits_;
    std::uint8_t comma_;
};

// ---------------------------------------------------------------------------
// Number texts
// ---------------------------------------------------------------------------

TEST(FormatNumber, FollowsPercentG)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int digits;
        const char* symbol;
        const char* text;
    };
    // The exponent form starts when the decimal exponent reaches the digit count: 1500000 has
    // exponent 6, so 7 digits write it plainly and 6 digits give 1.5E+06. At the small end the
    // exponent -4 is still plain (0.000123) and -5 is not (1.23E-05). Trailing zeros are dropped,
    // and the symbol passed in replaces the point, as in -2,5.
    const std::vector<Case> cases = {
        {1500000, 3, ".", "1.5E+06"},
        {1500000, 8, ".", "1500000"},
        {1500000, 7, ".", "1500000"},
        {1500000, 6, ".", "1.5E+06"},
        {0.99930819333333, 6, ".", "0.999308"},
        {1e308, 6, ".", "1E+308"},
        {0.000123456, 3, ".", "0.000123"},
        {0.0000123456, 3, ".", "1.23E-05"},
        {-2.5, 6, ",", "-2,5"},
        {50, 16, ",", "50"},
        {0.1, 17, ".", "0.10000000000000001"},
        {100, 2, ".", "1E+02"},
        {1500000, 0, ".", "2E+06"},             // a precision of 0 counts as 1
        {1234567, -1, ".", "1.23457E+06"},      // a negative one as none given (6)
        {0.1, 18, ".", "0.10000000000000001"},  // more than 17 digits count as 17
        {1.0 / 3.0, 2000000000, ".", "0.33333333333333331"},
        {0.0, 6, ".", "0"},
        {inf, 6, ".", "INF"},
        {-inf, 6, ".", "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatNumber(c.value, c.digits, QString::fromLatin1(c.symbol)),
                  QString::fromLatin1(c.text));
    }
    EXPECT_EQ(FormatNumber(std::nan(""), 6, "."), "NAN");
}

TEST(FormatNumber, UsesTheDigitsPreferenceAndTheSystemDecimalSymbol)
{
    // The comma preference stays false for the whole test, yet the comma scope below yields
    // 1,5E+06. The one-argument form takes its digits from the preference but its symbol from
    // DecimalSymbol, not from CommaDecimal.
    NumberPreferences prefs(3, false);
    {
        ScopedDecimalSymbol point(".");
        EXPECT_EQ(FormatNumber(1500000), "1.5E+06");
        EXPECT_EQ(FormatNumber(2.345678), "2.35");
    }
    {
        ScopedDecimalSymbol comma(",");
        EXPECT_EQ(FormatNumber(1500000), "1,5E+06");
        EXPECT_EQ(FormatNumber(2.345678), "2,35");
    }
    // The setting is read at each call, so a direct change takes effect at once. Both symbol
    // scopes have ended here, which is harmless because 1500000 written with 8 digits contains no
    // decimal symbol.
    AppSettings.SignificantDigits = 8;
    EXPECT_EQ(FormatNumber(1500000), "1500000");
}

TEST(FormatShortNumber, FollowsPercentFourGWithTheDecimalSymbol)
{
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    // Four significant digits and a lower-case e, unlike FormatNumber: 12345.6 has exponent 4,
    // which reaches the digit count, so it becomes 1.235e+04. 0.000123456 has exponent -4 and
    // stays plain as 0.0001235.
    for (const Case c :
         {Case{0.0, "0", "0"}, Case{2.5, "2.5", "2,5"}, Case{12345.6, "1.235e+04", "1,235e+04"},
          Case{0.000123456, "0.0001235", "0,0001235"}, Case{-7.0, "-7", "-7"}}) {
        {
            ScopedDecimalSymbol point(".");
            EXPECT_EQ(FormatShortNumber(c.value).toStdString(), c.point) << c.value;
        }
        ScopedDecimalSymbol comma(",");
        EXPECT_EQ(FormatShortNumber(c.value).toStdString(), c.comma) << c.value;
    }
}

TEST(DecimalSymbol, IsTheSystemLocalesUnlessReplacedForAScope)
{
    // The expected symbol is asked from the system locale rather than written as a literal, so the
    // test holds on point and comma systems alike.
    const QString system = QLocale::system().decimalPoint();
    EXPECT_EQ(DecimalSymbol(), system);
    {
        ScopedDecimalSymbol comma(",");
        EXPECT_EQ(DecimalSymbol(), ",");
        EXPECT_TRUE(SystemUsesDecimalComma());
        {
            // Scopes nest like a stack: when this one ends, the comma of the outer scope must be
            // back, not the symbol of the system. The checks after each closing brace test exactly
            // that.
            ScopedDecimalSymbol point(".");
            EXPECT_EQ(DecimalSymbol(), ".");
            EXPECT_FALSE(SystemUsesDecimalComma());
        }
        EXPECT_EQ(DecimalSymbol(), ",");
    }
    EXPECT_EQ(DecimalSymbol(), system);
}

TEST(FloatToText, WritesTheShortestGeneralFormWithFifteenDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Rounding to 15 digits hides binary noise, so 0.1 + 0.2 gives 0.3. Fifteen nines still fit
    // plainly, while 1e15 needs a sixteenth digit and turns to 1E15. Small values stay plain down
    // to 0.00001, and 9.99999e-6 is already written with an exponent. The exponent has no plus
    // sign and no padding zeros, and negative zero loses its sign.
    const std::vector<Case> cases = {
        {0.015, "0.015"},
        {5, "5"},
        {300, "300"},
        {0.005, "0.005"},
        {-50, "-50"},
        {12.5, "12.5"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.1 + 0.2, "0.3"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {1.19201e-5, "0.0000119201"},
        {9.99999e-6, "9.99999E-6"},
        {5.834e-6, "5.834E-6"},
        {0.0000099, "9.9E-6"},
        {-1.5e-7, "-1.5E-7"},
        {2.5e300, "2.5E300"},
        {299792458.0, "299792458"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToText(c.value, "."), QString::fromLatin1(c.text));
    }
}

TEST(FloatToText, OnACommaSystemWritesAndReadsTheComma)
{
    // The forms without a symbol argument follow the scoped symbol in both directions. Reading is
    // strict: with the comma in force, 0.015 with a point is an error and not a second accepted
    // spelling.
    ScopedDecimalSymbol comma(",");
    EXPECT_EQ(FloatToText(0.015), "0,015");
    EXPECT_EQ(FloatToText(-1.5e-7), "-1,5E-7");
    EXPECT_DOUBLE_EQ(TextToFloat("0,015"), 0.015);
    EXPECT_THROW(TextToFloat("0.015"), ConversionError);
}

TEST(FloatToText, ReadsBackWhatItWrites)
{
    // Fifteen digits do not restore each double bit for bit, so the text must be stable and the
    // value only close: 1/3 comes back as 0.333333333333333, off by about 1e-15 of its size. For
    // 4.9e-324 the tolerance itself underflows to 0, so that value must come back exactly.
    for (double v : {0.015, 1.0 / 3.0, -2.5e-300, 6.02214076e23, 1e-5, 123456.789, 4.9e-324}) {
        const QString text = FloatToText(v, ".");
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(FloatToText(TextToFloat(text, "."), "."), text);
        EXPECT_NEAR(TextToFloat(text, "."), v, std::fabs(v) * 1e-14);
    }
}

TEST(TextToFloat, AcceptsPlainNumbersOnly)
{
    struct Good {
        const char* text;
        double value;
    };
    // Spaces around the number are ignored, and a digit may be missing on one side of the point.
    // Underflow is accepted: 1e-400 reads as 0, whereas 1e400 in the list below is refused.
    const std::vector<Good> good = {
        {"1.5", 1.5},  {" 1.5 ", 1.5},  {"+2", 2.0},         {"-3.", -3.0}, {".5", 0.5},
        {"1e3", 1000}, {"1E-3", 0.001}, {"-2.5e+2", -250.0}, {"007", 7.0},  {"1e-400", 0.0},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        EXPECT_EQ(TextToFloat(QString::fromLatin1(g.text), "."), g.value);
    }
    // Covers what a lenient parser would let through: names of infinities and NaN, hexadecimal,
    // trailing text, an exponent without digits, and spaces inside the number. A tab is refused
    // although leading spaces are accepted.
    const std::vector<const char*> bad = {
        "",      " ",     "inf",   "-inf", "nan", "NAN",  "infinity", "1.5abc",
        "1..5",  "1.5.2", "e5",    "1e",   "1e+", "0x10", "1,5",      "\t1",
        "1 000", "- 1",   "1e400", "--1",  ".",   "+",    "1.5 x",
    };
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        EXPECT_THROW(TextToFloat(QString::fromLatin1(b), "."), ConversionError);
    }
}

TEST(ParseDecimal, ReadsWithTheCommaPreference)
{
    struct Case {
        const char* text;
        bool comma;
        double value;
        const char* textAfter;
    };
    // ParseDecimal also rewrites its argument to the preferred symbol. With the comma preference
    // both 1.5 and 1,5 are read as 1.5, and the text ends up as 1,5 in either case; without it the
    // text stays as it was.
    const std::vector<Case> cases = {
        {"1.5", true, 1.5, "1,5"},  {"1,5", true, 1.5, "1,5"},
        {"1.5", false, 1.5, "1.5"}, {"-2.5E-3", true, -0.0025, "-2,5E-3"},
        {"42", true, 42.0, "42"},   {"42", false, 42.0, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.comma ? " comma" : " point"));
        QString text = QString::fromLatin1(c.text);
        EXPECT_DOUBLE_EQ(ParseDecimal(text, c.comma), c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.textAfter));
    }
}

TEST(ParseDecimal, RefusesTextThatIsNoNumber)
{
    for (bool comma : {false, true}) {
        for (const char* t : {"inf", "nan", "1.5abc", "", "1.2.3", "abc"}) {
            SCOPED_TRACE(std::string(t) + (comma ? " comma" : " point"));
            QString text = QString::fromLatin1(t);
            EXPECT_THROW(ParseDecimal(text, comma), ConversionError);
        }
    }
    // Kept out of the loop because the result depends on the preference: 1,5 is a number with the
    // comma preference and an error without it.
    QString commaText = "1,5";
    EXPECT_THROW(ParseDecimal(commaText, false), ConversionError);
}

TEST(ParseDecimal, ReadsThePreferenceFromTheSettings)
{
    {
        // The digit count plays no part here. Only the comma flag matters, which the one-argument
        // ParseDecimal takes from AppSettings.
        NumberPreferences prefs(6, true);
        QString text = "1.5";
        EXPECT_DOUBLE_EQ(ParseDecimal(text), 1.5);
        EXPECT_EQ(text, "1,5");
        QString bad = "1.5abc";
        EXPECT_THROW(ParseDecimal(bad), ConversionError);
    }
    {
        NumberPreferences prefs(6, false);
        QString text = "1.5";
        EXPECT_DOUBLE_EQ(ParseDecimal(text), 1.5);
        EXPECT_EQ(text, "1.5");
    }
}

TEST(FormatDecimalForFile, TurnsTheFirstCommaIntoAPointWithThePreference)
{
    struct Case {
        const char* text;
        bool comma;
        const char* out;
    };
    // This is a plain text replacement, not a parse: 1,5,6 becomes 1.5,6 without an error, because
    // only the first comma is touched. Text without a comma passes unchanged, and so does 1,5 when
    // the preference is off.
    const std::vector<Case> cases = {
        {"1,5", true, "1.5"},
        {"1,5", false, "1,5"},
        {"1,5,6", true, "1.5,6"},
        {"2.5", true, "2.5"},
        {"-7,25E-06", true, "-7.25E-06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(FormatDecimalForFile(text, c.comma), c.out);
        // The argument is changed in place as well as returned, so a caller that still needs the
        // comma text must keep its own copy.
        EXPECT_EQ(text, QString::fromLatin1(c.out));
    }
    NumberPreferences prefs(6, true);
    QString text = "3,25";
    EXPECT_EQ(FormatDecimalForFile(text), "3.25");
}

TEST(SmallHelpers, SquareOfKeepsExtendedPrecision)
{
    EXPECT_EQ(SquareOf(3.0), 9.0L);
    EXPECT_EQ(SquareOf(-1.5), 2.25L);
    // (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60: the last term is lost in a double.
    const double x = 1.0 + std::ldexp(1.0, -30);
    // The exact square spans 61 significant bits, from 1 down to 2^-60, while a double holds 53.
    // The check therefore needs a long double wider than a double, and it fails if the argument is
    // squared before it is widened.
    EXPECT_EQ(SquareOf(x) - (1.0L + std::ldexp(1.0L, -29)), std::ldexp(1.0L, -60));
}

TEST(SmallHelpers, IsOddTestsBitZero)
{
    EXPECT_FALSE(IsOdd(0));
    EXPECT_TRUE(IsOdd(1));
    // The two largest 16-bit values show that the upper bits have no influence on the result.
    EXPECT_FALSE(IsOdd(65534));
    EXPECT_TRUE(IsOdd(65535));
}

// ---------------------------------------------------------------------------
// Materials
// ---------------------------------------------------------------------------

TEST(Materials, TableHoldsTheCustomRowAndTwentyThreePresets)
{
    // ASSERT rather than EXPECT, because the lines below index the table and must not run on a
    // shorter one.
    ASSERT_EQ(ConductorMaterialTable.size(), 24u);
    EXPECT_STREQ(ConductorMaterialTable[0].name, "Custom");
    std::set<std::string> names;
    for (std::size_t i = 0; i < ConductorMaterialTable.size(); ++i) {
        // A row's stored index must equal its position, so inserting a preset in the middle means
        // renumbering the rows behind it.
        EXPECT_EQ(ConductorMaterialTable[i].index, i);
        names.insert(ConductorMaterialTable[i].name);
    }
    // The set drops duplicates, so 24 entries prove that no two rows share a name.
    EXPECT_EQ(names.size(), 24u);
}

TEST(Materials, ResistivityOfAPreset)
{
    struct Case {
        std::uint8_t index;
        const char* name;
        double resistivity;
    };
    const std::vector<Case> cases = {
        {1, "Perfect", 0.0},
        {2, "Aluminum (Pure)", 2.65e-08},
        {4, "Aluminum (6063-T832)", 3.25e-08},
        {8, "Copper", 1.74e-08},
        {14, "Nichrome", 1e-06},
        {16, "Phosphor Bronze", 1.1e-07},
        {20, "Stainless Steel 302", 7.19e-07},
        {23, "Zinc", 5.9e-08},
    };
    for (const Case& c : cases) {
        QString name;
        EXPECT_EQ(MaterialResistivity(c.index, name), c.resistivity);
        EXPECT_EQ(name, c.name);
    }
    QString name = "unchanged";
    // Index 0 is the custom row, which has no resistivity of its own and is refused just like 24,
    // the first index past the table. The name must not be written before the throw.
    EXPECT_THROW(MaterialResistivity(0, name), std::out_of_range);
    EXPECT_THROW(MaterialResistivity(24, name), std::out_of_range);
    EXPECT_EQ(name, "unchanged");
}

TEST(Materials, IndexOfAResistivity)
{
    struct Case {
        double resistivity;
        std::uint8_t index;
        const char* name;
    };
    // The match is relative, with a tolerance between the two Nichrome cases: a deviation of 5e-9
    // is still the preset, 5e-8 is custom. A value that matches no preset, including a negative
    // one, yields row 0 instead of an error.
    const std::vector<Case> cases = {
        {0.0, 1, "Perfect"},
        {1.7400000001e-08, 8, "Copper"},
        {1.8e-08, 0, "Custom"},
        {1e-06 * (1 + 5e-9), 14, "Nichrome"},
        {1e-06 * (1 + 5e-8), 0, "Custom"},
        {-1.74e-08, 0, "Custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString name;
        EXPECT_EQ(MaterialIndexOf(c.resistivity, name), c.index);
        EXPECT_EQ(name, c.name);
    }
    // Every preset is found again by its own resistivity.
    for (std::uint8_t i = 1; i <= ConductorMaterialCount; ++i) {
        QString name;
        QString found;
        // This also requires the presets to be distinguishable: if two resistivities lay within
        // the matching tolerance, the search would return the same row for both and one of them
        // would fail here.
        EXPECT_EQ(MaterialIndexOf(MaterialResistivity(i, name), found), i);
        EXPECT_EQ(found, name);
    }
}

TEST(Materials, DialogItemsFollowTheTableWithThePerfectConductorNamedPec)
{
    const QStringList items = ConductorMaterialItems();
    ASSERT_EQ(items.size(), 24);
    // Entry 1 reads Perfect (PEC) in the dialog but Perfect in the table, so the text of a dialog
    // item cannot be used to look up a table name.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "Custom"},  {1, "Perfect (PEC)"},    {2, "Aluminum (Pure)"},      {8, "Copper"},
        {17, "Silver"}, {19, "Stainless Steel"}, {20, "Stainless Steel 302"}, {23, "Zinc"},
    };
    for (const auto& [index, name] : cases)
        EXPECT_EQ(items[index], name) << "item " << index;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

TEST(Geometry, AngleOfCoversTheFullTurn)
{
    struct Case {
        double x, y, angle;
    };
    // Angles run from 0 up to, but not including, a full turn. A bare atan2 would give -3 Pi / 4
    // for (-1, -1), where 5 Pi / 4 is expected. The zero vector yields 0 by definition.
    const std::vector<Case> cases = {
        {1, 0, 0},           {1, 1, Pi / 4},      {0, 2, Pi / 2},
        {-1, 1, 3 * Pi / 4}, {-1, 0, Pi},         {-1, -1, 5 * Pi / 4},
        {0, -3, 3 * Pi / 2}, {1, -1, 7 * Pi / 4}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_NEAR(AngleOf(c.x, c.y), c.angle, 1e-15);
    }
}

TEST(Geometry, DirectionToAnglesSpecialCases)
{
    struct Case {
        double x, y, z, phi, theta;
    };
    // Theta is measured from the positive z axis, phi in the xy plane. On the z axis phi is
    // undetermined and set to Pi / 2, unlike the 0 that AngleOf returns for (0, 0). The zero
    // vector gives Pi / 2 for both.
    const std::vector<Case> cases = {
        {1, 1, std::sqrt(2.0), Pi / 4, Pi / 4},
        {-1, 0, -1, Pi, 3 * Pi / 4},
        {0, 0, -1, Pi / 2, Pi},
        {0, 0, 1, Pi / 2, 0},
        {0, -2, 2, 3 * Pi / 2, Pi / 4},
        {1, -1, 0, 7 * Pi / 4, Pi / 2},
        {0, 1, 0, Pi / 2, Pi / 2},
        {0, -1, 0, 3 * Pi / 2, Pi / 2},
        {0, 0, 0, Pi / 2, Pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z));
        // No expected angle is negative, so an output that was never written shows up as a
        // failure.
        double phi = -1;
        double theta = -1;
        DirectionToAngles(c.x, c.y, c.z, phi, theta);
        EXPECT_NEAR(phi, c.phi, 1e-15);
        EXPECT_NEAR(theta, c.theta, 1e-15);
    }
}

TEST(Geometry, FrameFromAnglesIsOrthonormalAndPointsAlongTheDirection)
{
    const AngleFrame axes = FrameFromAngles(0, 0);
    // The comparison treats -0.0 and 0.0 as equal, so the signs of the zeros are written out but
    // not tested.
    EXPECT_EQ(axes.thetaHat, (std::array<double, 3>{1, 0, -0.0}));
    EXPECT_EQ(axes.phiHat, (std::array<double, 3>{-0.0, 1, 0}));
    EXPECT_EQ(axes.rHat, (std::array<double, 3>{0, 0, 1}));

    const double phi = 2.1;
    const double theta = 0.7;
    const AngleFrame f = FrameFromAngles(phi, theta);
    const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    EXPECT_NEAR(dot(f.thetaHat, f.thetaHat), 1, 1e-15);
    EXPECT_NEAR(dot(f.phiHat, f.phiHat), 1, 1e-15);
    EXPECT_NEAR(dot(f.rHat, f.rHat), 1, 1e-15);
    EXPECT_NEAR(dot(f.thetaHat, f.phiHat), 0, 1e-15);
    EXPECT_NEAR(dot(f.thetaHat, f.rHat), 0, 1e-15);
    EXPECT_NEAR(dot(f.phiHat, f.rHat), 0, 1e-15);
    // theta-hat x phi-hat = r-hat (right-handed).
    double cross[3];
    UnitCrossProduct(f.thetaHat.data(), f.phiHat.data(), cross);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(cross[i], f.rHat[static_cast<std::size_t>(i)], 1e-15);
    // The way back recovers phi only because 2.1 already lies within the range that
    // DirectionToAngles returns; a negative phi would come back a full turn larger.
    double phiBack = 0;
    double thetaBack = 0;
    DirectionToAngles(f.rHat[0], f.rHat[1], f.rHat[2], phiBack, thetaBack);
    EXPECT_NEAR(phiBack, phi, 1e-14);
    EXPECT_NEAR(thetaBack, theta, 1e-14);
}

TEST(Geometry, UnitCrossProduct)
{
    double o[3];
    const double x[3] = {2, 0, 0};
    const double y[3] = {0, 3, 0};
    UnitCrossProduct(x, y, o);
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], 0);
    EXPECT_EQ(o[2], 1);

    // The vectors are antiparallel, so the product has length zero. The result must be the zero
    // vector and not the NaN that dividing by that length would give.
    const double a[3] = {1, 2, 3};
    const double b[3] = {-2, -4, -6};
    UnitCrossProduct(a, b, o);
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], 0);
    EXPECT_EQ(o[2], 0);

    // The output may be one of the inputs.
    double c[3] = {0, 0, 5};
    const double d[3] = {1, 1, 0};
    // The raw product is (-5, 5, 0). Storing components while the inputs are still needed would
    // spoil the last one: with c[0] and c[1] already replaced it would become -5 - 5 = -10 instead
    // of 0.
    UnitCrossProduct(c, d, c);
    EXPECT_NEAR(c[0], -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(c[1], std::sqrt(0.5), 1e-15);
    EXPECT_EQ(c[2], 0);
}

TEST(Geometry, RotatePointAboutAxisIsRightHanded)
{
    struct Case {
        const char* what;
        double p[3], a[3], theta, phi, alpha, r[3];
    };
    // Theta and phi give the direction of the axis and the second triple a point on it. A positive
    // quarter turn about z takes x to y. The half turn about the axis through (1, 1) takes x = 2
    // to 0 and leaves z alone. The diagonal is (1, 1, 1), about which a third of a turn moves the
    // x axis onto the y axis.
    const std::vector<Case> cases = {
        {"about z through the origin", {1, 0, 0}, {0, 0, 0}, 0, 0, Pi / 2, {0, 1, 0}},
        {"about x", {0, 1, 0}, {0, 0, 0}, Pi / 2, 0, Pi / 2, {0, 0, 1}},
        {"about y", {0, 0, 1}, {0, 0, 0}, Pi / 2, Pi / 2, Pi / 2, {1, 0, 0}},
        {"half turn about a shifted z axis", {2, 1, 5}, {1, 1, 0}, 0, 0, Pi, {0, 1, 5}},
        {"point on the axis stays", {1, 1, 7}, {1, 1, 0}, 0, 0, 1.3, {1, 1, 7}},
        {"third turn about the diagonal",
         {1, 0, 0},
         {0, 0, 0},
         std::acos(1 / std::sqrt(3.0)),
         Pi / 4,
         2 * Pi / 3,
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double r[3];
        RotatePointAboutAxis(c.p[0], c.p[1], c.p[2], c.a[0], c.a[1], c.a[2], c.theta, c.phi,
                             c.alpha, r[0], r[1], r[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], c.r[i], 1e-14);
    }
}

TEST(Geometry, SignOf)
{
    // Zero counts as positive, whichever sign bit it carries, so the result is never 0.
    EXPECT_EQ(SignOf(0.0), 1.0);
    EXPECT_EQ(SignOf(-0.0), 1.0);
    EXPECT_EQ(SignOf(2.5), 1.0);
    EXPECT_EQ(SignOf(-1e-300), -1.0);
}

TEST(Geometry, SolveQuadratic)
{
    struct Case {
        double a, b, c, tolerance;
        bool found;
        double root1, root2;
    };
    // A zero leading coefficient is refused even though x + 1 = 0 has a solution. For the
    // near-double root the discriminant is about -4e-12: a tolerance of 1e-8 accepts it, a
    // tolerance of 0 does not. In the last case the textbook formula subtracts two numbers near
    // 1e8 and would give about 7.5e-9 instead of 1e-8.
    const std::vector<Case> cases = {
        {1, -3, 2, 0, true, 2, 1},
        {1, 0, -4, 0, true, 2, -2},
        {1, 0, 4, 0, false, 0, 0},
        {0, 1, 1, 0, false, 0, 0},
        {2, -4, -6, 0, true, 3, -1},
        {-1, 3, -2, 0, true, 2, 1},
        {1, -2, 1 + 1e-12, 1e-8, true, 1, 1 + 1e-12},  // near-double root snapped
        {1, -2, 1 + 1e-12, 0, false, 0, 0},
        {1, -1e8, 1, 0, true, 1e8, 1e-8},  // no cancellation in the small root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
        // The start values differ from each expected root, which proves that a refusal also writes
        // its outputs and sets both to 0.
        double r1 = -99;
        double r2 = -99;
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, c.tolerance, r1, r2), c.found);
        EXPECT_DOUBLE_EQ(r1, c.root1);
        EXPECT_DOUBLE_EQ(r2, c.root2);
    }
}

TEST(Geometry, NearlyEqual)
{
    // Zero is nearly equal to nothing but zero, however large the tolerance, because the allowed
    // difference scales with the smaller magnitude and is 0 here.
    for (double t : {0.0, 1e-8, 1.0, 1e300})
        EXPECT_FALSE(NearlyEqual(0, 1e-300, t));
    EXPECT_TRUE(NearlyEqual(0, 0, 0));
    EXPECT_TRUE(NearlyEqual(0, -0.0, 0));
    EXPECT_TRUE(NearlyEqual(1, 1 + 1e-9, 1e-8));
    EXPECT_FALSE(NearlyEqual(1, 1 + 1e-7, 1e-8));
    EXPECT_TRUE(NearlyEqual(-5, -5, 0));
    // Relative to the smaller magnitude.
    EXPECT_TRUE(NearlyEqual(100, 110, 0.1));
    // The difference of 11 exceeds 0.1 * 100 = 10. Measured against the larger number the limit
    // would be 11.1 and the pair would pass.
    EXPECT_FALSE(NearlyEqual(100, 111, 0.1));
}

}  // namespace
