// NEC decks the import refuses as a whole (a wire that would not be finite, a
// junction list past its 16-bit count) and what it names when the model holds
// a card otherwise than the deck asks (a helix taper, the Sommerfeld ground).
#include "exchange/NecImport.h"

#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The end points and segment count of each wire, and each junction, so that a
// model can be compared with itself after an import.
struct ModelPicture {
    // Start x, y, z, then end x, y, z, then the segment count as a double, in list order.
    std::vector<std::array<double, 7>> wires;
    // The addresses of the two wires as integers, then the joined end of each. Comparing addresses
    // means that a wire swapped for an equal one elsewhere in memory counts as a change.
    std::vector<std::array<std::intptr_t, 4>> junctions;
    int lines = 0;
    float viewExtent = 0.0f;

    // Compares member by member without a tolerance: an untouched model gives the same values, so
    // even a coordinate recomputed with a rounding difference shows up.
    bool operator==(const ModelPicture&) const = default;
};

// Fixture with a small model already loaded, so that a test can tell what an import keeps, adds or
// overwrites. Read() returns the outcome for inspection, while tests about message boxes call
// ImportNecFile() and look at what the responder recorded in dialogs.shown.
class NecRefusalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AppSettings and CurrentWire are globals that outlive the fixture, so both are reset
        // before the model is built.
        SetDefaultSettings(AppSettings);
        // Linked before the first wire is appended, so that the junction list is in place when the
        // two wires meeting at (0, 0, 1) go in.
        wires.SetConnectList(&connections);
        settings.Preset();
        CurrentWire = nullptr;
        // A model already there: two joined wires, one of them selected, and
        // a transmission line between them.
        AddLine(0, 0, 0, 0, 0, 1, 5);
        // Starts where the first wire ends. With 5 and 7 segments the model has 12, the total the
        // refusal test expects.
        AddLine(0, 0, 1, 0, 0, 2, 7);
        auto line = std::make_unique<TransLine>();
        lines.Append(std::move(line));
        CurrentWire = wires.Head();
        // A known extent that Picture() records, so an import that changed the view would make the
        // pictures differ.
        AppSettings.ViewExtent = 2.0f;
        AppSettings.ViewExtentNegative = -2.0f;
        notes = QStringLiteral("earlier notes\r\n");
    }

    // The wires are members and die with the fixture, after this call; the global pointer must not
    // be left pointing at one of them.
    void TearDown() override { CurrentWire = nullptr; }

    // Appends a straight wire of n segments. Append() takes ownership of it, so w is empty
    // afterwards.
    void AddLine(double x1, double y1, double z1, double x2, double y2, double z2, std::uint16_t n)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(x1, y1, z1, x2, y2, z2, true);
        wires.Append(std::move(w));
    }

    // Walks both linked lists from the head, so the order of wires and junctions is part of what
    // is compared.
    ModelPicture Picture() const
    {
        ModelPicture p;
        for (const Wire* w = wires.Head(); w; w = w->Next)
            p.wires.push_back({w->Start[0], w->Start[1], w->Start[2], w->End[0], w->End[1],
                               w->End[2], w->N * 1.0});
        for (const Connection* c = connections.Head(); c; c = c->Next)
            p.junctions.push_back({reinterpret_cast<std::intptr_t>(c->WireA),
                                   reinterpret_cast<std::intptr_t>(c->WireB), c->EndA, c->EndB});
        p.lines = lines.Count();
        p.viewExtent = AppSettings.ViewExtent;
        return p;
    }

    NecImportOutcome Read(std::istream& in)
    {
        return ReadNecFile(in, wires, connections, lines, notes, imported, settings);
    }

    // Opened in binary mode so that the line ends of the deck reach the import untranslated. A
    // missing file gives a closed stream, which callers check with is_open().
    static std::ifstream DataFile(const std::string& name)
    {
        return std::ifstream(std::string(VELMOR_TEST_DATA_DIR) + "/nec/" + name, std::ios::binary);
    }

    WireList wires;
    ConnectList connections;
    TransLineList lines;
    QString notes;
    // Neither 0 nor 1, the values the tests expect afterwards, so that a flag the import never
    // wrote is noticed.
    std::uint8_t imported = 7;
    NecImportSettings settings;
    platform::ScriptedDialogResponder dialogs;
    // Declared after dialogs, which it refers to: members are built in this order and destroyed in
    // reverse, so the guard ends before the responder does.
    platform::ScopedDialogResponder dialogGuard{dialogs};
};

// One refused deck, read from `file` when that is set and from `text` otherwise.
struct RefusedDeck {
    const char* name;
    const char* file;  // a deck of tests/data/nec, or null for `text`
    const char* text;
    const char* message;
};

class RefusedDecks : public NecRefusalTest, public ::testing::WithParamInterface<RefusedDeck> {};

TEST_P(RefusedDecks, ModelNotesAndSettingsStayAsTheyWere)
{
    const RefusedDeck& c = GetParam();
    const ModelPicture before = Picture();
    // Kept as a pointer, since the selection must still be the same wire object and not just an
    // equal one.
    const Wire* selected = CurrentWire;
    NecImportOutcome outcome;
    if (c.file) {
        std::ifstream in = DataFile(c.file);
        ASSERT_TRUE(in.is_open()) << c.file;
        outcome = Read(in);
    } else {
        std::istringstream in(c.text);
        outcome = Read(in);
    }
    EXPECT_TRUE(outcome.refused);
    // The whole list is compared: a refusal leaves exactly one error, with no follow-up messages
    // from later cards.
    EXPECT_EQ(outcome.errors, QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(outcome.FirstMessage().toStdString(), c.message);
    EXPECT_EQ(NecImportBoxText(outcome).toStdString(),
              std::string(c.message) + "\nNothing was imported from the NEC file.");
    EXPECT_TRUE(Picture() == before);
    EXPECT_EQ(wires.Total(), 12);
    EXPECT_EQ(CurrentWire, selected);
    // The flag was 7 before the call, so the import itself must have written 0.
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(notes, QStringLiteral("earlier notes\r\n"));
    // These are the values from before the import. The inline deck with the 14 MHz FR card has
    // that card ahead of the failing GM, so 0 here shows that a card read before the refusal
    // leaves no trace.
    EXPECT_EQ(settings.StartFrequency, 0.0);
    EXPECT_EQ(settings.GroundPlane, -2.0);
    EXPECT_EQ(settings.GroundType, -2.0);
}

// The inline decks start from finite wires and overflow in the GM card; a double ends near
// 1.798e308. Turning the point (1.7e308, 1.7e308) by 45 degrees about z gives y = 1.7e308 x
// 1.41421 = 2.4e308. Shifting x = 1.7e308 by 1e308 gives 2.7e308 in the first copy. The line
// number in a message is that of the card that fails, so adding a line to a deck means changing
// its message.
INSTANTIATE_TEST_SUITE_P(
    Decks, RefusedDecks,
    ::testing::Values(RefusedDeck{"EndsAtPlusAndMinus1e308", "not_finite_gw.nec", nullptr,
                                  "Line 1: wire coordinates or length not finite in GW"},
                      RefusedDeck{"ScaleBy1e308", "not_finite_gs.nec", nullptr,
                                  "Line 2: wire coordinates or length not finite in GS"},
                      RefusedDeck{"TwoShiftsOf1e308", "not_finite_gm.nec", nullptr,
                                  "Line 3: wire coordinates or length not finite in GM"},
                      RefusedDeck{"RotationDeckWithEndsAt1e308", "not_finite_gm_rotate_nan.nec",
                                  nullptr, "Line 1: wire coordinates or length not finite in GW"},
                      RefusedDeck{"ArcRadius1e308", "not_finite_ga.nec", nullptr,
                                  "Line 1: wire coordinates or length not finite in GA"},
                      RefusedDeck{"RotationThatOverflows", nullptr,
                                  "GW 1 3 1.7e308 1.7e308 0 1.7e308 1.7e308 1 0.001\n"
                                  "FR 0 1 0 0 14 0\n"
                                  "GM 0 0 0 0 45 0 0 0\n",
                                  "Line 3: wire coordinates or length not finite in GM"},
                      RefusedDeck{"CopyShiftedPastTheRange", nullptr,
                                  "GW 1 3 1.7e308 0 0 1.7e308 1 0 0.001\n"
                                  "GE 0\n"
                                  "GM 1 2 0 0 0 1e308 0 0\n",
                                  "Line 3: wire coordinates or length not finite in GM"},
                      RefusedDeck{"SplitPastTheJunctionCount", "split_junctions_overflow.nec",
                                  nullptr, "Line 5: too many segments or junctions in GM"}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// The box of a refused deck comes from the import; nothing else is shown.
TEST_F(NecRefusalTest, ImportShowsTheRefusalInOneBox)
{
    std::ifstream in = DataFile("not_finite_gw.nec");
    ASSERT_TRUE(in.is_open());
    ImportNecFile(in, wires, connections, lines, notes, imported, settings);
    // Has to stop the test on failure, because the next lines index the first box.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(),
              "Line 1: wire coordinates or length not finite in GW\n"
              "Nothing was imported from the NEC file.");
    // The two wires from SetUp().
    EXPECT_EQ(wires.WireCount(), 2u);
}

struct HeldOtherwise {
    const char* name;
    const char* deck;
    QStringList report;   // lines of the report in the notes
    const char* clauses;  // the box's sentence, or null for no box
};

class HeldOtherwiseDecks : public NecRefusalTest,
                           public ::testing::WithParamInterface<HeldOtherwise> {};

TEST_P(HeldOtherwiseDecks, AreNamedInTheNotesAndTheBox)
{
    const HeldOtherwise& c = GetParam();
    // Drops the fixture's earlier text, so that the checks below see nothing but what this import
    // wrote.
    notes.clear();
    std::istringstream in(c.deck);
    ImportNecFile(in, wires, connections, lines, notes, imported, settings);
    // A difference is no refusal: the deck counts as imported whether or not something is
    // reported.
    EXPECT_EQ(imported, 1);
    for (const QString& line : c.report)
        EXPECT_TRUE(notes.contains(line + QStringLiteral("\r\n"))) << notes.toStdString();
    // Without a difference there must be neither a report in the notes nor a box.
    if (c.clauses == nullptr) {
        EXPECT_FALSE(notes.contains(QStringLiteral("REPORT"))) << notes.toStdString();
        EXPECT_TRUE(dialogs.shown.empty());
        return;
    }
    const QString sentence = QStringLiteral("The model differs from the NEC file: %1.")
                                 .arg(QString::fromLatin1(c.clauses));
    // The summary sentence closes the notes, after the report lines, and opens the box text below.
    EXPECT_TRUE(notes.endsWith(sentence)) << notes.toStdString();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // Every card was taken: the box informs, it reports no error.
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(dialogs.shown[0].text,
              sentence +
                  QStringLiteral(
                      "\nPlease check the Note panel in the Setup tab for a detailed report."));
}

const char* const kTaper = "Line 1: GH radii other than the start radius are not modelled; the "
                           "helix has the radius 0.05 m throughout";
const char* const kSommerfeld = "Line 2: GN 2 (Sommerfeld ground) is computed as "
                                "\"Sommerfeld-Wait/Asymptotic\", which gives horizontal wires no "
                                "ground loss";

// The four numbers before the wire radius of a GH card are the x and y radii at the start and at
// the end. Any readable, nonzero one that differs from the first, 0.05, is reported: 0.03 at the
// end, or 0.04 as the start's y radius. Zeros and unreadable words count as not given. GN 2 is
// reported when it has no radials and is still the ground in force at the end, so 16 radials or a
// later GN 1 silence it.
INSTANTIATE_TEST_SUITE_P(
    Decks, HeldOtherwiseDecks,
    ::testing::Values(
        HeldOtherwise{"TaperedHelix",
                      "GH 1 80 0.05 0.25 0.05 0.05 0.03 0.03 0.001\n",
                      {kTaper},
                      "the GH helix taper is not modelled"},
        HeldOtherwise{"EllipticHelix",
                      "GH 1 80 0.05 0.25 0.05 0.04 0 0 0.001\n",
                      {kTaper},
                      "the GH helix taper is not modelled"},
        HeldOtherwise{"HelixWithItsOwnRadiiRepeated",
                      "GH 1 80 0.05 0.25 0.05 0.05 0.05 0.05 0.001\n",
                      {},
                      nullptr},
        HeldOtherwise{
            "HelixWithUnreadableOtherRadii", "GH 1 80 0.05 0.25 0.05 x y z 0.001\n", {}, nullptr},
        HeldOtherwise{
            "HelixWithZeroOtherRadii", "GH 1 80 0.05 0.25 0.05 0 0 0 0.001\n", {}, nullptr},
        HeldOtherwise{"SommerfeldGround",
                      "GW 1 11 -5 0 1 5 0 1 0.001\nGN 2 0 0 0 13 0.005\n",
                      {kSommerfeld},
                      "the GN 2 ground gives horizontal wires no ground loss"},
        HeldOtherwise{"SommerfeldGroundWithRadials",
                      "GW 1 11 -5 0 1 5 0 1 0.001\nGN 2 16 0 0 13 0.005 2.5 0.001\n",
                      {},
                      nullptr},
        HeldOtherwise{"ReflectionCoefficientGround",
                      "GW 1 11 -5 0 1 5 0 1 0.001\nGN 0 0 0 0 13 0.005\n",
                      {},
                      nullptr},
        HeldOtherwise{"SommerfeldReplacedByALaterCard",
                      "GW 1 11 -5 0 1 5 0 1 0.001\nGN 2 0 0 0 13 0.005\nGN 1\n",
                      {},
                      nullptr},
        HeldOtherwise{"TaperAndSommerfeld",
                      "GH 1 80 0.05 0.25 0.05 0.05 0.03 0.03 0.001\nGN 2 0 0 0 13 0.005\n",
                      {kTaper, kSommerfeld},
                      "the GH helix taper is not modelled; the GN 2 ground gives horizontal "
                      "wires no ground loss"}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// The tapered helix deck: a 0.05 m helix tapering to 0.03 m is imported with
// 0.05 m throughout, and the note says so.
TEST_F(NecRefusalTest, TaperedHelixDeckNamesItsTaper)
{
    notes.clear();
    std::ifstream in = DataFile("tapered_helix.nec");
    ASSERT_TRUE(in.is_open());
    // Read() shows no box, yet the notes checked at the end are already written by it.
    const NecImportOutcome outcome = Read(in);
    // Clean() stays true although a difference is listed next.
    EXPECT_TRUE(outcome.Clean());
    EXPECT_EQ(outcome.differences,
              QStringList{QStringLiteral("Line 3: GH radii other than the start radius are not "
                                         "modelled; the helix has the radius 0.05 m throughout")});
    // The two wires from SetUp() stay, and the helix is appended after them.
    ASSERT_EQ(wires.WireCount(), 3u);
    const Wire& helix = *wires.Last();
    EXPECT_NEAR(helix.Start[0], 0.05, 1e-15);
    // The distance of the end point from the z axis: 0.05 shows the constant radius, where the
    // deck's taper would give 0.03.
    EXPECT_NEAR(std::hypot(helix.End[0], helix.End[1]), 0.05, 1e-12);
    EXPECT_TRUE(notes.endsWith(QStringLiteral(
        "The model differs from the NEC file: the GH helix taper is not modelled.")));
}

}  // namespace
