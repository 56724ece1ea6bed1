// The cards of a NEC deck carried into the Setup page's values, as the NEC
// import and the bulk run fill them before the page shows them.
#include "app/ExchangeCommands.h"
#include "exchange/NecImport.h"
#include "settings/AppSettings.h"
#include "setup/SetupValues.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the table: `deck` changes a preset NecImportSettings the way cards would, the two
// "before" values seed the page, and the rest is what the carry must leave. Just the fields named
// in `texts` are compared, so a row says nothing about the others.
struct CarryCase {
    const char* name;
    std::function<void(NecImportSettings&)> deck;
    // The pair before the carry stands as far field, ground, but the expected values below as
    // ground, far field. They are plain ints, so a swapped pair in a row still compiles.
    int farFieldBefore;
    int groundBefore;
    // Expected texts and choices after the carry.
    std::vector<std::pair<const char*, std::string>> texts;
    int freqMode;
    int ground;
    int farField;
};

// Looks a field up by the name a row gives it, so that the table can hold plain text instead of
// member pointers. The result is a copy and does not depend on `v`.
std::string TextOf(const SetupValues& v, const std::string& field)
{
    const std::pair<const char*, const QString*> fields[] = {
        {"FreqSingle", &v.FreqSingle},
        {"FreqStart", &v.FreqStart},
        {"FreqStep", &v.FreqStep},
        {"FreqStop", &v.FreqStop},
        {"GHeight", &v.GHeight},
        {"GConduct", &v.GConduct},
        {"GDielr", &v.GDielr},
        {"RadialsNumber", &v.RadialsNumber},
        {"RadialsLength", &v.RadialsLength},
        {"RadialsRadius", &v.RadialsRadius},
        {"ThetaStart", &v.ThetaStart},
        {"ThetaStep", &v.ThetaStep},
        {"ThetaStop", &v.ThetaStop},
        {"PhiStart", &v.PhiStart},
        {"PhiStep", &v.PhiStep},
        {"PhiStop", &v.PhiStop},
        {"Distance", &v.Distance},
    };
    for (const auto& [name, text] : fields)
        if (field == name)
            return text->toStdString();
    // ADD_FAILURE works in a function that returns a value, where the ASSERT macros do not
    // compile. A misspelt field name thus fails the test even if the row expected an empty text.
    ADD_FAILURE() << "no field " << field;
    return {};
}

const CarryCase kCarryCases[] = {
    {"linear sweep",
     [](NecImportSettings& s) {
         // The stop is the last frequency of the sweep: 10 + (11 - 1) * 1 = 20, not 10 + 11 * 1 =
         // 21.
         s.StartFrequency = 10;
         s.FrequencyIncrement = 1;
         s.FrequencyCount = 11;
     },
     0,
     0,
     {{"FreqStart", "10"}, {"FreqStep", "1"}, {"FreqStop", "20"}},
     2,
     0,
     0},
    {"no frequency card", [](NecImportSettings&) {}, 0, 0, {{"FreqSingle", "299.8"}}, 0, 0, 0},
    {"perfect ground with a pattern",
     [](NecImportSettings& s) {
         // The counts are points, not steps: theta ends at (19 - 1) * 5 = 90 and phi at (73 - 1) *
         // 5 = 360. The far-field choice starts at 3 and must come back to 0.
         s.GroundPlane = 1;
         s.PatternMode = 0;
         s.ThetaCount = 19;
         s.PhiCount = 73;
         s.ThetaStep = 5;
         s.PhiStep = 5;
         s.PatternDistance = 2;
     },
     3,
     0,
     {{"GHeight", "0"},
      {"ThetaStart", "0"},
      {"ThetaStop", "90"},
      {"PhiStop", "360"},
      {"Distance", "2"}},
     0,
     1,
     0},
    {"free space without a pattern",
     [](NecImportSettings& s) { s.GroundPlane = 0; },
     1,
     1,
     {{"ThetaStart", "0"}, {"ThetaStop", "180"}, {"PhiStart", "0"}, {"PhiStop", "360"}},
     0,
     0,
     0},
    // The real ground is chosen after the pattern: its half space ends the
    // full 3D pattern at theta 90.
    {"radial screen after free space",
     [](NecImportSettings& s) {
         // This value alone gives free space, as the row above expects; the ground type 3 must win
         // over it and end with ground choice 2.
         s.GroundPlane = 0;
         s.GroundType = 3;
         s.RadialCount = 16;
         s.GroundPermittivity = 13;
         s.GroundConductivity = 0.005;
         s.RadialLength = 2.5;
         // The radius has its own unit factor: 0.001 * 1000 shows as "1", while the radial length,
         // with factor 1, stays "2.5".
         s.RadialWireRadius = 0.001;
     },
     0,
     1,
     {{"ThetaStop", "90"},
      {"GDielr", "13"},
      {"GConduct", "0.005"},
      {"RadialsNumber", "16"},
      {"RadialsLength", "2.5"},
      {"RadialsRadius", "1"}},
     0,
     2,
     0},
    {"vertical cut over real ground",
     [](NecImportSettings& s) {
         // The deck's cut runs from -180 to -180 + 36 * 10 = 180. Over a real ground it must be
         // cut to -90 to 90 with the step kept, and its single phi selects far-field choice 1.
         s.GroundPlane = 0;
         s.GroundType = 2;
         s.PatternMode = 0;
         s.ThetaCount = 37;
         s.PhiCount = 1;
         s.ThetaStart = -180;
         s.ThetaStep = 10;
     },
     0,
     0,
     {{"ThetaStart", "-90"}, {"ThetaStop", "90"}, {"ThetaStep", "10"}},
     0,
     2,
     1},
};

class NecSetupValues : public ::testing::TestWithParam<CarryCase> {
protected:
    testsupport::SettingsGuard guard;
};

TEST_P(NecSetupValues, CarriesTheCards)
{
    const CarryCase& c = GetParam();
    // The expected texts are in these display units, so the factors must be set before the carry
    // forms the texts.
    AppSettings.FrequencyUnitFactor = 1e-6;
    AppSettings.LengthUnitFactor = 1.0;
    AppSettings.RadiusUnitFactor = 1000.0;
    NecImportSettings deck;
    // The preset comes first because a row sets just the fields its cards would bring; the "no
    // frequency card" row relies on what is left, shown as 299.8.
    deck.Preset();
    c.deck(deck);
    SetupValues v;
    v.FarField = c.farFieldBefore;
    v.Ground = c.groundBefore;
    // No row sets an excitation, so starting from 1 and expecting 0 below shows that the carry
    // itself resets the choice.
    v.Excitation = 1;
    // The returned text is the note for the user; `true` says that a wire end lies on the ground,
    // and no row here expects a note.
    EXPECT_TRUE(CarryNecSettings(v, deck, true).isEmpty());
    for (const auto& [field, text] : c.texts) {
        SCOPED_TRACE(field);
        EXPECT_EQ(TextOf(v, field), text);
    }
    EXPECT_EQ(v.FreqMode, c.freqMode);
    EXPECT_EQ(v.Ground, c.ground);
    EXPECT_EQ(v.FarField, c.farField);
    EXPECT_EQ(v.Excitation, 0);
}

// gtest allows only letters, digits and underscores in these names and wants them unique, so the
// rows' names must still differ once reduced to that.
INSTANTIATE_TEST_SUITE_P(Table, NecSetupValues, ::testing::ValuesIn(kCarryCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// "GE 1" joins to the ground only the wire ends that lie on it: the zero-ohm
// box is ticked only where one does, and a box left clear says why where it
// acts, over a real ground whose method adds soil losses ("GN 2", "GN 3"):
// not over a perfect ground ("GN 1" or no "GN" card) or the
// reflection-weighted image ("GN 0"), where the page hides it. Without a
// GE card the box stays as it was.
struct ZeroOhmCase {
    const char* name;
    // The GE card's value; -2 stands for a deck without the card.
    double groundPlane;
    double groundType;  // the GN card's type; -2 for none
    bool endOnGround;
    bool boxBefore;
    bool boxAfter;
    bool note;
};

// Where the card must change the box, the row starts it in the opposite state; the rows for GE 0
// and for no GE card start ticked to show that the tick survives.
const ZeroOhmCase kZeroOhmCases[] = {
    {"GE 1 with an end on the ground", 1, 2, true, false, true, false},
    {"GE 1 without an end on the ground", 1, 2, false, false, false, true},
    {"GE 1 without an end clears a ticked box", 1, 2, false, true, false, true},
    {"GE 1 without an end over a radial screen", 1, 3, false, false, false, true},
    {"GE 1 without an end over the reflection coefficient image", 1, 0, false, false, false, false},
    {"GE 1 without an end over a perfect ground of GN 1", 1, 1, false, true, false, false},
    {"GE 1 without an end over a perfect ground without GN", 1, -2, false, false, false, false},
    {"GE minus 1 with an end on the ground", -1, 2, true, true, false, false},
    {"GE minus 1 without an end", -1, 2, false, false, false, false},
    {"GE 0 keeps a ticked box", 0, 2, false, true, true, false},
    {"no GE card keeps a ticked box", -2, 2, false, true, true, false},
};

class NecZeroOhm : public ::testing::TestWithParam<ZeroOhmCase> {
protected:
    testsupport::SettingsGuard guard;
};

TEST_P(NecZeroOhm, TicksTheBoxOnlyForEndsOnTheGround)
{
    const ZeroOhmCase& c = GetParam();
    NecImportSettings deck;
    deck.Preset();
    deck.GroundPlane = c.groundPlane;
    deck.GroundType = c.groundType;
    // The soil and radial values are the same for each row, whatever its ground type, so that the
    // rows differ just in the card values, the wire end and the box.
    deck.GroundPermittivity = 13;
    deck.GroundConductivity = 0.005;
    deck.RadialCount = 16;
    deck.RadialLength = 10;
    deck.RadialWireRadius = 0.001;
    SetupValues v;
    v.ZeroOhmGNDs = c.boxBefore;
    const QString note = CarryNecSettings(v, deck, c.endOnGround);
    EXPECT_EQ(v.ZeroOhmGNDs, c.boxAfter);
    // Types 0, 2 and 3 must give ground choice 2 whatever GE says; with GN 1 or no GN, GE 1 or -1
    // gives the perfect ground, choice 1. Each row of the table falls into one of the two
    // branches.
    const bool real = c.groundType == 0 || c.groundType == 2 || c.groundType == 3;
    if (real) {
        EXPECT_EQ(v.Ground, 2);
    } else if (c.groundPlane == 1 || c.groundPlane == -1) {
        EXPECT_EQ(v.Ground, 1);
    }
    // The whole text is compared, so a reworded message must be changed here too, and a row
    // without a note demands an empty one.
    const std::string expected =
        c.note ? "GE 1: no wire end lies on the ground, so \"Zero-Ohm connections to gnd\" is "
                 "left clear (ticked, it would leave out every soil loss of a real ground)."
               : "";
    EXPECT_EQ(note.toStdString(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NecZeroOhm, ::testing::ValuesIn(kZeroOhmCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace
