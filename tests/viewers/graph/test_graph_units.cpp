// The unit lists of the XY chart viewer: item texts, caption suffixes,
// factors, and the list of each axis by data kind, subkind and view.
#include "viewers/graph/GraphUnits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Turns a list into its name, so that a failed check prints readable text, and a missing list into
// "none", which the tables below use as an expected value.
const char* Name(std::optional<UnitList> list)
{
    if (!list)
        return "none";
    // Indexed by the enum's value, so the names must stand in the order of UnitList. A name too
    // many does not compile, but one too few leaves a null pointer at the end.
    static const char* const kNames[kUnitListCount] = {
        "LengthUnits",       "FrequencyUnits",       "AngleUnits",         "CurrentUnits",
        "ImpedanceUnits",    "VoltageUnits",         "ApparentPowerUnits", "PowerUnits",
        "PowerDensityUnits", "EFieldUnits",          "HFieldUnits",        "AreaUnits",
        "RatioScales",       "EfficiencyScales",     "DecibelScales",      "DbiScales",
        "DbwScales",         "WavelengthAreaScales", "DbswScales"};
    return kNames[static_cast<int>(*list)];
}

}  // namespace

// An item's place in its list is the code by which its suffix and factor are found, so reordering
// a list changes what a code means: code 4 of the lengths is "in" only while five items do not
// come before it.
TEST(GraphUnits, ListsHoldTheirItemsInCodeOrder)
{
    struct Case {
        UnitList list;
        QStringList texts;
    };
    const Case cases[] = {
        {UnitList::LengthUnits, {"um", "mm", "cm", "m", "in", "ft"}},
        {UnitList::FrequencyUnits, {"Hz", "KHz", "MHz", "GHz"}},
        {UnitList::AngleUnits, {"deg", "rad"}},
        {UnitList::CurrentUnits, {"uA", "mA", "A", "KA"}},
        {UnitList::ApparentPowerUnits, {"uVA", "mVA", "VA", "KVA"}},
        {UnitList::PowerDensityUnits, {"uW/m\u00B2", "mW/m\u00B2", "W/m\u00B2", "KW/m\u00B2"}},
        {UnitList::HFieldUnits, {"uA/m", "mA/m", "A/m", "KA/m"}},
        {UnitList::AreaUnits,
         {"mm\u00B2", "cm\u00B2", "m\u00B2", "Km\u00B2", "in\u00B2", "ft\u00B2"}},
        {UnitList::RatioScales, {"x100", "x10", "x1", "/10", "/100"}},
        {UnitList::EfficiencyScales, {"x10", "/10", "%", "None"}},
        {UnitList::DbwScales, {"dBW x100", "dBW x10", "dBW", "dBW /10", "dBW /100"}},
        {UnitList::WavelengthAreaScales,
         {"WL\u00B2 x100", "WL\u00B2 x10", "WL\u00B2", "WL\u00B2 /10", "WL\u00B2 /100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.list));
        EXPECT_EQ(UnitTexts(c.list), c.texts);
    }
    // The square is one character, U+00B2.
    EXPECT_EQ(UnitTexts(UnitList::AreaUnits)[2].size(), 2);
    EXPECT_EQ(UnitTexts(UnitList::AreaUnits)[2][1], QChar(0x00B2));
}

TEST(GraphUnits, SuffixesAndFactorsByCode)
{
    struct Case {
        UnitList list;
        int code;
        // Puts the scale behind the bracket for the wavelength-area and dBsw lists: code 0 of the
        // former gives " [WL²]x100" with it and " [WL² x100]" without. An unscaled item has
        // nothing to move, so code 2 gives a plain " [WL²]".
        bool sweep;
        const char* suffix;
        double factor;  // unused for codes outside the list
    };
    // A factor is how many shown units make one base unit: 1 m is 39.37 in, and 1 m² is the square
    // of that, 1550.0031 in². A scale's factor is the inverse of its text: under x100 a value of
    // 250 is shown as 2.5, so the factor is 0.01, and under /100 it is 100. Code 2 of the ratios
    // and code 3 of the efficiencies change nothing, so they have factor 1 and an empty suffix.
    const Case cases[] = {
        {UnitList::LengthUnits, 4, false, " [in]", 39.37007874015748},
        {UnitList::FrequencyUnits, 2, false, " [MHz]", 1e-06},
        {UnitList::AngleUnits, 0, false, " [deg]", 57.29577951308232},
        {UnitList::CurrentUnits, 0, false, " [uA]", 1000000.0},
        {UnitList::AreaUnits, 4, false, " [in\u00B2]", 1550.0031000062},
        {UnitList::RatioScales, 2, false, "", 1.0},
        {UnitList::RatioScales, 0, false, " [x100]", 0.01},
        {UnitList::EfficiencyScales, 2, false, " [%]", 100.0},
        {UnitList::EfficiencyScales, 3, false, "", 1.0},
        {UnitList::DecibelScales, 4, false, " [dB /100]", 100.0},
        {UnitList::WavelengthAreaScales, 0, true, " [WL\u00B2]x100", 0.01},
        {UnitList::WavelengthAreaScales, 0, false, " [WL\u00B2 x100]", 0.01},
        {UnitList::WavelengthAreaScales, 2, true, " [WL\u00B2]", 1.0},
        {UnitList::DbswScales, 4, true, " [dBsw]/100", 100.0},
        {UnitList::DbswScales, 3, false, " [dBsw /10]", 10.0},
        {UnitList::CurrentUnits, 4, false, "", 0.0},
        {UnitList::AngleUnits, -1, false, "", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.list)) + " " + std::to_string(c.code));
        // Codes outside the list are asked for too: 4 is one past the four current units and -1
        // lies before the first angle unit. Both must give an empty suffix.
        EXPECT_EQ(UnitSuffix(c.list, c.code, c.sweep), QString::fromUtf8(c.suffix));
        const auto items = UnitItems(c.list);
        // Only a code inside the list has an item to index. The factor is compared exactly,
        // without a tolerance, so one formed with another rounding fails.
        if (c.code >= 0 && c.code < static_cast<int>(items.size())) {
            EXPECT_EQ(items[static_cast<std::size_t>(c.code)].factor, c.factor);
        }
    }
}

TEST(GraphUnits, XListByKindAndLineAxis)
{
    struct Case {
        std::int32_t kind, lineAxis;
        const char* list;
    };
    // The line axis changes the list for kinds 12 and 14. Kind 12 has lengths on axes 0 and 1 but
    // angles on 2 and also on 7; kind 14 has an angle on axis 0 and a length on axis 1. Kinds -1
    // and 22 lie outside the known range and have no list.
    const Case cases[] = {
        {0, 0, "LengthUnits"},     {1, 0, "FrequencyUnits"},  {7, 0, "FrequencyUnits"},
        {8, 0, "AngleUnits"},      {9, 1, "AngleUnits"},      {10, 2, "LengthUnits"},
        {11, 0, "LengthUnits"},    {12, 0, "LengthUnits"},    {12, 1, "LengthUnits"},
        {12, 2, "AngleUnits"},     {12, 7, "AngleUnits"},     {13, 1, "LengthUnits"},
        {14, 0, "AngleUnits"},     {14, 1, "LengthUnits"},    {15, 2, "AngleUnits"},
        {16, 0, "FrequencyUnits"}, {21, 1, "FrequencyUnits"}, {22, 0, "none"},
        {-1, 0, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.lineAxis));
        EXPECT_STREQ(Name(XUnitListFor(c.kind, c.lineAxis)), c.list);
    }
}

TEST(GraphUnits, YListByKindSubkindAndView)
{
    struct Case {
        std::int32_t kind, subKind, view;
        const char* list;
    };
    // What selects the list depends on the kind. Kinds 0 and 1 go by view. Kinds 2 to 4 go by
    // subkind, and subkind 3 also by view: view 2 is in watts, views 0 and 3 in volt-amperes.
    // Kinds 5 and 7 go by subkind; 5/14/7 shows a view that has no say. Kinds 6, 8 and 9 go by
    // view, and the same view can differ between kinds: 16 has no list for kind 8 but areas for
    // kind 9.
    const Case cases[] = {
        {0, 0, 0, "CurrentUnits"},
        {1, 0, 1, "AngleUnits"},
        {0, 0, 4, "none"},
        {2, 0, 3, "ImpedanceUnits"},
        {3, 2, 1, "AngleUnits"},
        {4, 3, 2, "PowerUnits"},
        {4, 3, 0, "ApparentPowerUnits"},
        {4, 3, 3, "ApparentPowerUnits"},
        {2, 4, 0, "RatioScales"},
        {2, 5, 9, "RatioScales"},
        {2, 6, 1, "DecibelScales"},
        {3, 8, 0, "DecibelScales"},
        {2, 9, 0, "none"},
        {5, 3, 0, "EfficiencyScales"},
        {5, 5, 0, "DbiScales"},
        {5, 9, 0, "DbwScales"},
        {5, 13, 0, "PowerDensityUnits"},
        {5, 14, 7, "AngleUnits"},
        {5, 19, 0, "DecibelScales"},
        {5, 20, 0, "none"},
        {6, 0, 0, "EFieldUnits"},
        {6, 0, 10, "AngleUnits"},
        {6, 0, 16, "EFieldUnits"},
        {6, 0, 17, "RatioScales"},
        {6, 0, 18, "DecibelScales"},
        {6, 0, 19, "none"},
        {7, 0, 0, "AreaUnits"},
        {7, 1, 0, "WavelengthAreaScales"},
        {7, 2, 0, "DbswScales"},
        {7, 8, 0, "AngleUnits"},
        {7, 9, 0, "none"},
        {8, 0, 0, "PowerDensityUnits"},
        {8, 0, 2, "DbiScales"},
        {8, 0, 5, "RatioScales"},
        {8, 0, 13, "AngleUnits"},
        {8, 0, 24, "AngleUnits"},
        {8, 0, 26, "EFieldUnits"},
        {8, 0, 16, "none"},
        {8, 0, 17, "none"},
        {8, 0, 18, "none"},
        {8, 0, 28, "DecibelScales"},
        {9, 0, 1, "none"},
        {9, 0, 4, "none"},
        {9, 0, 16, "AreaUnits"},
        {9, 0, 17, "WavelengthAreaScales"},
        {9, 0, 20, "AngleUnits"},
        {9, 0, 29, "none"},
        {10, 0, 0, "EFieldUnits"},
        {11, 0, 0, "HFieldUnits"},
        {13, 0, 6, "AngleUnits"},
        {20, 0, 12, "EFieldUnits"},
        {21, 0, 11, "HFieldUnits"},
        {17, 0, 13, "none"},
        {22, 0, 0, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.subKind) + "/" +
                     std::to_string(c.view));
        // Compares the text; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(Name(YUnitListFor(c.kind, c.subKind, c.view)), c.list);
    }
}

TEST(GraphUnits, CaptionsAreTheWordAndTheItemSuffix)
{
    struct Case {
        char axis;  // 'X' or 'Y'
        std::int32_t kind, subKind, view;
        // Chooses the angle's word for the X axis of a pattern cut: 1 gives "Phi" in the kind 8
        // row, 0 gives "Theta" in the kind 9 row.
        std::uint8_t cutFlag;
        std::int32_t lineAxis;
        // The index picked in the unit list. With -1 nothing is picked, and the caption is the
        // word alone, as in "Frequency".
        int item;
        const char* caption;  // nullptr: no rule, the edit keeps its text
    };
    // Kind, subkind and view give the word and the list, and the item gives the suffix: 2/3/2 is
    // "Real Part" over the power units, where item 2 adds " [W]". An item with an empty suffix
    // leaves the bare word, as in "VSWR". Kind 7 writes the scale behind the bracket, "RCS
    // [WL²]x100", while kind 9 keeps it inside, "RCS [WL² x100]".
    const Case cases[] = {
        {'X', 0, 0, 0, 0, 0, 5, "Position [ft]"},
        {'Y', 0, 0, 1, 0, 0, 1, "Phase [rad]"},
        {'Y', 2, 3, 2, 0, 0, 2, "Real Part [W]"},
        {'Y', 2, 3, 0, 0, 0, 2, "Amplitude [VA]"},
        {'Y', 4, 3, 3, 0, 0, 0, "Imaginary Part [uVA]"},
        {'Y', 3, 5, 0, 0, 0, 2, "VSWR"},
        {'Y', 5, 3, 0, 0, 0, 3, "Efficiency"},
        {'Y', 5, 3, 0, 0, 0, 2, "Efficiency [%]"},
        {'Y', 5, 16, 0, 0, 0, 2, "F/ R  H [dB]"},
        {'Y', 5, 11, 0, 0, 0, 1, "EIRP [dBW x10]"},
        {'Y', 7, 1, 0, 0, 0, 0, "RCS [WL\u00B2]x100"},
        {'Y', 7, 2, 0, 0, 0, 4, "RCS [dBsw]/100"},
        {'Y', 9, 0, 17, 0, 0, 0, "RCS [WL\u00B2 x100]"},
        {'Y', 8, 0, 17, 0, 0, 0, nullptr},
        {'Y', 9, 0, 3, 0, 0, 0, nullptr},
        {'Y', 8, 0, 24, 0, 0, 0, "Phase [deg]"},
        {'Y', 6, 0, 16, 0, 0, 3, "Imaginary Part [KV/m]"},
        {'Y', 6, 0, 18, 0, 0, 2, "Axial Ratio [dB]"},
        {'X', 8, 0, 0, 1, 0, 1, "Phi [rad]"},
        {'X', 9, 0, 0, 0, 0, 1, "Theta [rad]"},
        {'X', 10, 0, 0, 0, 0, 3, "z [m]"},
        {'X', 11, 0, 0, 0, 3, 0, "y [um]"},
        {'X', 12, 0, 0, 0, 2, 0, "Phi [deg]"},
        {'X', 13, 0, 0, 0, 0, 2, "Z [cm]"},
        {'X', 14, 0, 0, 0, 1, 1, "R [mm]"},
        {'X', 15, 0, 0, 0, 2, 0, "Theta [deg]"},
        {'Y', 11, 0, 0, 0, 0, 2, "H-total [A/m]"},
        {'Y', 16, 0, 6, 0, 0, 0, "Phase [deg]"},
        {'Y', 21, 0, 12, 0, 0, 1, "Imaginary Part [mA/m]"},
        {'Y', 20, 0, 13, 0, 0, 1, nullptr},
        {'X', 3, 0, 0, 0, 0, -1, "Frequency"},
        {'X', 22, 0, 0, 0, 0, 0, nullptr},
        {'Y', 22, 0, 0, 0, 0, 0, nullptr},
        {'Y', 2, 9, 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.axis) + " " + std::to_string(c.kind) + "/" +
                     std::to_string(c.subKind) + "/" + std::to_string(c.view));
        // Each axis uses only its own arguments: the cut flag and line axis have no effect on a Y
        // row, nor the subkind and view on an X row.
        const std::optional<CaptionRule> rule = c.axis == 'X'
                                                    ? XCaptionRule(c.kind, c.cutFlag, c.lineAxis)
                                                    : YCaptionRule(c.kind, c.subKind, c.view);
        // An ASSERT, so that a rule that should not exist ends the test before its caption is
        // compared with a null text.
        ASSERT_EQ(rule.has_value(), c.caption != nullptr);
        if (rule) {
            EXPECT_EQ(rule->Caption(c.item), QString::fromUtf8(c.caption));
        }
    }
}

TEST(GraphUnits, CaptionListsAreTheListsOfTheUnitBoxes)
{
    // For every kind, subkind and view the caption rule names the list the
    // unit box shows, so the picked item indexes the right suffixes.
    for (std::int32_t kind = -1; kind <= 22; ++kind)
        for (std::int32_t subKind = -1; subKind <= 21; ++subKind)
            for (std::int32_t view = -1; view <= 30; ++view) {
                // The loops run through 24 kinds, 23 subkinds and 32 views, 17,664 combinations,
                // including the negative codes and kind 22, where neither function may give
                // anything.
                const std::optional<CaptionRule> rule = YCaptionRule(kind, subKind, view);
                const std::optional<UnitList> list = YUnitListFor(kind, subKind, view);
                // Both must exist or both be missing. This has to stop the test, since the check
                // below reads *list after testing only the rule.
                ASSERT_EQ(rule.has_value(), list.has_value())
                    << kind << "/" << subKind << "/" << view;
                if (rule) {
                    ASSERT_EQ(rule->list, *list) << kind << "/" << subKind << "/" << view;
                }
            }
    // The same for the X axis, with 24 kinds and six line axes.
    for (std::int32_t kind = -1; kind <= 22; ++kind)
        for (std::int32_t axis = -1; axis <= 4; ++axis) {
            // The cut flag stays 0: XUnitListFor takes no such flag, so there is only one list to
            // compare with for each kind and axis.
            const std::optional<CaptionRule> rule = XCaptionRule(kind, 0, axis);
            const std::optional<UnitList> list = XUnitListFor(kind, axis);
            ASSERT_EQ(rule.has_value(), list.has_value()) << kind << "/" << axis;
            if (rule) {
                ASSERT_EQ(rule->list, *list) << kind << "/" << axis;
            }
        }
}
