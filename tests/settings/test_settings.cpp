/*
 * Checks the settings block's start values, its reset, its bounded text copy and the functions
 * that turn a unit index into a factor and a text. Except for the first test, which reads the
 * global block, each test works on a local block, so they do not depend on each other. A unit is
 * changed in two steps: the index is stored in the block, then the matching setter fills in the
 * other two fields from its table. Numbers are mostly compared exactly, because the factors are
 * meant to be particular doubles.
 */
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

TEST(AppSettings, GlobalBlockStartsWithTheDefaults)
{
    // This is the shared global, so the test holds only while nothing earlier in the same process
    // has changed it.
    const AppSettingsBlock& s = AppSettings;

    EXPECT_EQ(s.FrequencyUnitIndex, 2);
    EXPECT_EQ(s.LengthUnitIndex, 3);
    EXPECT_EQ(s.RadiusUnitIndex, 1);
    EXPECT_EQ(s.InductanceUnitIndex, 2);
    EXPECT_EQ(s.CapacitanceUnitIndex, 0);
    // A factor turns the base unit into the shown one: 3e8 Hz * 1e-6 is 300 MHz, and 0.002 m *
    // 1000 is 2 mm. Index, factor and text must agree from the start, before any setter has run.
    EXPECT_EQ(s.FrequencyUnitFactor, 1e-6);
    EXPECT_EQ(s.LengthUnitFactor, 1.0);
    EXPECT_EQ(s.RadiusUnitFactor, 1000.0);
    EXPECT_EQ(s.InductanceUnitFactor, 1e6);
    EXPECT_EQ(s.CapacitanceUnitFactor, 1e12);
    EXPECT_STREQ(s.FrequencyUnitText, "MHz");
    EXPECT_STREQ(s.LengthUnitText, "m");
    EXPECT_STREQ(s.RadiusUnitText, "mm");
    EXPECT_STREQ(s.InductanceUnitText, "uH");
    EXPECT_STREQ(s.CapacitanceUnitText, "pF");

    EXPECT_EQ(s.BackgroundColor, 0x000000u);
    EXPECT_EQ(s.ForegroundColor, 0xFFFFFFu);
    EXPECT_EQ(s.SourceColor, 0x00FFFFu);
    EXPECT_EQ(s.LoadColor, 0x008000u);
    EXPECT_EQ(s.PenWidth, 2);
    EXPECT_EQ(s.SourceSize, 20.0f);
    EXPECT_EQ(s.SignificantDigits, 6);
    EXPECT_EQ(s.ShowMainToolbar, 1);
    EXPECT_EQ(s.AskDelWires, 0);
    EXPECT_EQ(s.AskAbort, 0);
    EXPECT_EQ(s.AskExit, 0);
    EXPECT_EQ(s.CalculateHfield, 0);
    EXPECT_EQ(s.CloseCharts, 0);
    EXPECT_EQ(s.PlotResults, 0);
    EXPECT_EQ(s.ShowSegments, 0);
    EXPECT_EQ(s.CommaDecimal, 0);

    ASSERT_EQ(s.Frequencies.size(), 1u);
    EXPECT_EQ(s.Frequencies[0], 3e8);
    EXPECT_EQ(s.FrequencyCount, 1);
    EXPECT_EQ(s.FrequencyMode, 0);
    // The range has its own values, 1e8 to 5e8 in steps of 1e8, while the frequency list holds the
    // single entry 3e8.
    EXPECT_EQ(s.FreqStart, 1e8);
    EXPECT_EQ(s.FreqStep, 1e8);
    EXPECT_EQ(s.FreqStop, 5e8);
    EXPECT_NEAR(s.MaxWaveNumber, 6.28754, 1e-5);

    EXPECT_EQ(s.PhiStart, 0.0);
    // Angles are in radians. The step is 5 degrees, so phi covers a full turn in 72 steps and
    // theta a half turn in 36.
    EXPECT_EQ(s.PhiStep, 0.08726646259971647);
    EXPECT_EQ(s.PhiStop, 6.283185307179586);
    EXPECT_EQ(s.ThetaStep, 0.08726646259971647);
    EXPECT_EQ(s.ThetaStop, 3.141592653589793);
    // One near-field point at (1, 1, 1).
    EXPECT_EQ(s.NearXStart, 1.0);
    EXPECT_EQ(s.NearYStart, 1.0);
    EXPECT_EQ(s.NearZStart, 1.0);
    EXPECT_EQ(s.NearXCount, 1);
    EXPECT_EQ(s.NearYCount, 1);
    EXPECT_EQ(s.NearZCount, 1);
    EXPECT_EQ(s.IncidentTheta, 1.5707963267948966);
    EXPECT_EQ(s.IncidentEMajor, 1.0);

    EXPECT_EQ(s.TakeLoads, 1);
    EXPECT_EQ(s.TakeResistivity, 1);
    EXPECT_EQ(s.TakeCoating, 1);
    EXPECT_EQ(s.ExactKernel, 1);
    EXPECT_EQ(s.NgfEnabled, 0);
    EXPECT_EQ(s.RefImpedance, 50.0);
    EXPECT_EQ(s.QuadTolerance, 0.001);
    EXPECT_EQ(s.InteractionDistance, 1.0);
    EXPECT_EQ(s.SizeThreshold, 4000);
    EXPECT_EQ(s.GroundEpsR, 13.0);
    EXPECT_EQ(s.GroundConductivity, 0.005);
    EXPECT_EQ(s.RadialCount, 120.0);
    EXPECT_EQ(s.SlabThickness, 0.01);
    EXPECT_EQ(s.TunerType, 1);
    EXPECT_EQ(s.TunerRL, 100.0);
    EXPECT_EQ(s.InductorQ, 250.0);
    // The f suffix matters: 0.8 has no exact binary form, so the float and the double 0.8 differ.
    EXPECT_EQ(s.ViewZoom, 0.8f);
    EXPECT_EQ(s.SmallAxes, 1);
    EXPECT_TRUE(s.RecentFilePath.isEmpty());
}

// Each field set here first gets a value that differs from its default, so a reset that skips one
// of them fails the comparison with a fresh block.
TEST(AppSettings, SetDefaultSettingsClearsEverythingElse)
{
    AppSettingsBlock s;
    s.SignificantDigits = 12;
    s.Frequencies.assign(20, 1e6);
    s.FrequencyCount = 20;
    s.WaveNumber = 3.0;
    s.CurrentsDone = 1;
    s.RecentFilePath = "/tmp/x.emm";
    CopySettingText(s.ProjectName, "Project7");
    SetDefaultSettings(s);
    EXPECT_EQ(s, AppSettingsBlock{});
    // These two are also checked directly, in case the block's equality should not cover them.
    EXPECT_EQ(s.WaveNumber, 0.0);
    EXPECT_EQ(s.ProjectName[0], '\0');
}

TEST(AppSettings, TextFieldsAreNeverWrittenPastTheirEnd)
{
    AppSettingsBlock s;
    const std::string longPath(300, 'a');
    CopySettingText(s.WorkFolder, longPath);
    // 300 characters are cut to 255, which leaves room for the terminator in a field of 256.
    EXPECT_EQ(std::strlen(s.WorkFolder), 255u);
    EXPECT_EQ(s.ProjectFolder[0], '\0');  // the next field is untouched
    CopySettingText(s.WorkFolder, "abc");
    EXPECT_STREQ(s.WorkFolder, "abc");
    // Position 4 held an 'a' from the long path. The string comparison stops at the terminator in
    // position 3 and would not notice old text behind it.
    EXPECT_EQ(s.WorkFolder[4], '\0');  // the rest of the old text is cleared
}

// One row per setter and index, with pointers to members so that a single loop can serve all five
// units. The text is reached through a function because a pointer to an array member has the
// array's size in its type.
struct UnitCase {
    void (*setter)(AppSettingsBlock&);
    std::int32_t AppSettingsBlock::*index;
    double AppSettingsBlock::*factor;
    const char* (*text)(const AppSettingsBlock&);
    std::int32_t indexValue;
    double factorValue;
    const char* textValue;
};

TEST(DisplayUnits, SettersWriteTheTableFactorAndText)
{
    const auto freqText = [](const AppSettingsBlock& s) -> const char* {
        return s.FrequencyUnitText;
    };
    const auto lenText = [](const AppSettingsBlock& s) -> const char* { return s.LengthUnitText; };
    const auto radText = [](const AppSettingsBlock& s) -> const char* { return s.RadiusUnitText; };
    const auto indText = [](const AppSettingsBlock& s) -> const char* {
        return s.InductanceUnitText;
    };
    const auto capText = [](const AppSettingsBlock& s) -> const char* {
        return s.CapacitanceUnitText;
    };
    using S = AppSettingsBlock;
    // The default indices (2, 3, 1, 2 and 0) are left out on purpose: a fresh block already holds
    // their factor and text, so a setter that did nothing would pass.
    const UnitCase cases[] = {
        {SetFrequencyUnit, &S::FrequencyUnitIndex, &S::FrequencyUnitFactor, freqText, 0, 1.0, "Hz"},
        {SetFrequencyUnit, &S::FrequencyUnitIndex, &S::FrequencyUnitFactor, freqText, 1, 0.001,
         "KHz"},
        {SetFrequencyUnit, &S::FrequencyUnitIndex, &S::FrequencyUnitFactor, freqText, 3, 1e-9,
         "GHz"},
        {SetLengthUnit, &S::LengthUnitIndex, &S::LengthUnitFactor, lenText, 0, 1e6, "um"},
        {SetLengthUnit, &S::LengthUnitIndex, &S::LengthUnitFactor, lenText, 2, 100.0, "cm"},
        {SetLengthUnit, &S::LengthUnitIndex, &S::LengthUnitFactor, lenText, 4, 39.37007874015748,
         "in"},
        {SetLengthUnit, &S::LengthUnitIndex, &S::LengthUnitFactor, lenText, 5, 3.280839895013123,
         "ft"},
        {SetRadiusUnit, &S::RadiusUnitIndex, &S::RadiusUnitFactor, radText, 3, 1.0, "m"},
        {SetRadiusUnit, &S::RadiusUnitIndex, &S::RadiusUnitFactor, radText, 5, 3.280839895013123,
         "ft"},
        {SetInductanceUnit, &S::InductanceUnitIndex, &S::InductanceUnitFactor, indText, 0, 1e12,
         "pH"},
        {SetInductanceUnit, &S::InductanceUnitIndex, &S::InductanceUnitFactor, indText, 1, 1e9,
         "nH"},
        {SetInductanceUnit, &S::InductanceUnitIndex, &S::InductanceUnitFactor, indText, 3, 1000.0,
         "mH"},
        {SetInductanceUnit, &S::InductanceUnitIndex, &S::InductanceUnitFactor, indText, 4, 1.0,
         "H"},
        {SetCapacitanceUnit, &S::CapacitanceUnitIndex, &S::CapacitanceUnitFactor, capText, 1, 1e9,
         "nF"},
        {SetCapacitanceUnit, &S::CapacitanceUnitIndex, &S::CapacitanceUnitFactor, capText, 2, 1e6,
         "uF"},
        {SetCapacitanceUnit, &S::CapacitanceUnitIndex, &S::CapacitanceUnitFactor, capText, 4, 1.0,
         "F"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.textValue);
        AppSettingsBlock s;
        // The index must be stored first, as the setter takes no other argument and reads it from
        // the block.
        s.*c.index = c.indexValue;
        c.setter(s);
        EXPECT_EQ(s.*c.factor, c.factorValue);
        EXPECT_STREQ(c.text(s), c.textValue);
    }
}

TEST(DisplayUnits, FootIsTheNearestDoubleNotDerivedFromTheInch)
{
    AppSettingsBlock s;
    s.LengthUnitIndex = 5;
    SetLengthUnit(s);
    // 12 * 0.0254 is rounded before the division, and the result lands on a neighbouring double.
    // The table must therefore hold the literal and not this formula.
    EXPECT_NE(s.LengthUnitFactor, 1.0 / (12 * 0.0254));
    EXPECT_EQ(s.LengthUnitFactor, 3.280839895013123);
    // This comparison allows 4 units in the last place, since the product itself is rounded.
    EXPECT_DOUBLE_EQ(0.3048 * s.LengthUnitFactor, 1.0);  // shown as 1
}

// A setter alone leaves factor and text as they were and does not correct the index. Going back to
// the default unit is up to the caller, as loading a file does.
TEST(DisplayUnits, IndexOutsideTheTableKeepsFactorAndText)
{
    AppSettingsBlock s;
    // GHz is chosen because it is not the default, so keeping the old unit can be told apart from
    // a reset to MHz.
    s.FrequencyUnitIndex = 3;
    SetFrequencyUnit(s);
    for (const std::int32_t bad : {4, -1, 1000}) {
        s.FrequencyUnitIndex = bad;
        SetFrequencyUnit(s);
        EXPECT_EQ(s.FrequencyUnitIndex, bad);
        EXPECT_EQ(s.FrequencyUnitFactor, 1e-9);
        EXPECT_STREQ(s.FrequencyUnitText, "GHz");
    }
    // 5 and 6 are the first indices past these tables, whose last entries are 4 (H) and 5 (ft).
    // The block's default texts must remain.
    s.InductanceUnitIndex = 5;
    SetInductanceUnit(s);
    EXPECT_STREQ(s.InductanceUnitText, "uH");
    s.LengthUnitIndex = 6;
    SetLengthUnit(s);
    EXPECT_STREQ(s.LengthUnitText, "m");
}
