// NEC decks against their ground: a wire end that "GE 1" connects to the
// ground (within a thousandth of its end segment) is put on it, and a wire
// below the ground plane is an error of the card that made it, named by its
// number in the wire list.
#include "exchange_test_support.h"

#include "exchange/NecImport.h"
#include "support/TestNames.h"

#include <QStringList>

#include <array>
#include <cstdio>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>

namespace {

const char* const kPerfect = "GE 1\nGN 1\n";
const char* const kReal = "GE 1\nGN 2 0 0 0 13 0.005\n";
const char* const kTail = "EX 0 1 1 0 1 0\nFR 0 1 0 0 14.0 0\nEN\n";

struct GroundCase {
    const char* name;
    std::string deck;  // the cards before kTail, from line 1
    int wiresBefore;   // wires in the list before the import
    // The error of the report, or empty for none.
    std::string error;
    // The z of the first imported wire's start after the import.
    double startZ;
    // The line of the notes that says an end was put on the ground, or empty.
    std::string grounded;
    // The line of the report of an end held open, or empty.
    std::string heldOpen;
};

void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

class NecGroundPlane : public ExchangeTest, public ::testing::WithParamInterface<GroundCase> {};

// A vertical wire 5 m high of ten 0.5 m segments: "GE 1" grounds an end
// within 0.5 mm of the ground. (nec2c connects the end at 0.1 mm above
// and 0.4 mm below, leaves it open at 1 mm, and refuses the wire at 0.6 mm
// below as extending below ground; with eleven segments of a 1 m wire it
// leaves the end at 0.1 mm open.)
TEST_P(NecGroundPlane, EndsOnTheGroundAreGroundedAndWiresBelowItAreReported)
{
    const GroundCase& c = GetParam();
    for (int k = 0; k < c.wiresBefore; ++k)
        AddLine(3.0 * (k + 1), 0, 1, 3.0 * (k + 1), 0, 2);
    QString notes;
    std::uint8_t imported = 0;
    NecImportSettings settings;
    settings.Preset();
    std::istringstream in(c.deck + kTail);
    const NecImportOutcome outcome =
        ReadNecFile(in, wires, connections, lines, notes, imported, settings);
    ASSERT_EQ(imported, 1);
    EXPECT_FALSE(outcome.refused);
    if (c.error.empty()) {
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.FirstMessage().toStdString();
    } else {
        EXPECT_EQ(outcome.errors, QStringList{QString::fromStdString(c.error)});
        EXPECT_TRUE(notes.contains(QString::fromStdString(c.error) + QStringLiteral("\r\n")))
            << notes.toStdString();
        // The card's wire is kept: its card is no card "not taken".
        EXPECT_EQ(outcome.takenWithErrorLines, outcome.errorLines);
    }
    const Wire* first = Wires().at(static_cast<std::size_t>(c.wiresBefore));
    EXPECT_EQ(first->Start[2], c.startZ);
    if (c.grounded.empty())
        EXPECT_FALSE(notes.contains(QStringLiteral("put on the ground"))) << notes.toStdString();
    else
        EXPECT_TRUE(notes.contains(QString::fromStdString(c.grounded) + QStringLiteral("\r\n")))
            << notes.toStdString();
    if (c.heldOpen.empty())
        EXPECT_TRUE(outcome.differences.filter(QStringLiteral("stays open")).isEmpty());
    else
        EXPECT_EQ(outcome.differences.filter(QStringLiteral("stays open")),
                  QStringList{QString::fromStdString(c.heldOpen)});
    // An end put on the ground is a ground contact of the model's test.
    GNDConnectList contacts;
    AppSettings.GroundZ = 0.0;
    wires.BuildGroundConnections(contacts);
    EXPECT_EQ(contacts.Count() > 0, c.startZ == 0.0 && c.heldOpen.empty());
}

const std::string kGroundedAbove =
    "Line 1: the start (0.0001 m above the ground) of wire 1 lies within a thousandth of its "
    "end segment of the ground, which GE 1 connects to the ground: it is put on the ground "
    "(z = 0).";

INSTANTIATE_TEST_SUITE_P(
    Decks, NecGroundPlane,
    ::testing::Values(
        GroundCase{"OnPerfectGround", "GW 1 10 0 0 0 0 0 5 0.001\n" + std::string(kPerfect), 0, "",
                   0.0, "", ""},
        GroundCase{"OnRealGround", "GW 1 10 0 0 0 0 0 5 0.001\n" + std::string(kReal), 0, "", 0.0,
                   "", ""},
        GroundCase{"TenthOfAMillimetreAbovePerfectGround",
                   "GW 1 10 0 0 0.0001 0 0 5 0.001\n" + std::string(kPerfect), 0, "", 0.0,
                   kGroundedAbove, ""},
        GroundCase{"TenthOfAMillimetreAboveRealGround",
                   "GW 1 10 0 0 0.0001 0 0 5 0.001\n" + std::string(kReal), 0, "", 0.0,
                   kGroundedAbove, ""},
        GroundCase{"TenthOfAMillimetreAboveOnShortSegments",
                   "GW 1 11 0 0 0.0001 0 0 1 0.001\n" + std::string(kPerfect), 0, "", 0.0001, "",
                   ""},
        GroundCase{"OneMillimetreAbove", "GW 1 10 0 0 0.001 0 0 5 0.001\n" + std::string(kPerfect),
                   0, "", 0.001, "", ""},
        GroundCase{"FourTenthsOfAMillimetreBelow",
                   "GW 1 10 0 0 -0.0004 0 0 5 0.001\n" + std::string(kPerfect), 0, "", 0.0,
                   "Line 1: the start (0.0004 m below the ground) of wire 1 lies within a "
                   "thousandth of its end segment of the ground, which GE 1 connects to the "
                   "ground: it is put on the ground (z = 0).",
                   ""},
        GroundCase{"TenthOfAMillimetreAboveUnderGeMinusOne",
                   "GW 1 10 0 0 0.0001 0 0 5 0.001\nGE -1\nGN 1\n", 0, "", 0.0001, "", ""},
        GroundCase{"SixTenthsOfAMillimetreBelow",
                   "GW 1 10 0 0 -0.0006 0 0 5 0.001\n" + std::string(kPerfect), 0,
                   "Line 1: wire 1 goes below the ground plane (z = 0) in GW", -0.0006, "", ""},
        GroundCase{"BuriedUnderPerfectGround",
                   "GW 1 21 -9.9 0 -2 9.9 0 -2 0.001\n" + std::string(kPerfect), 0,
                   "Line 1: wire 1 goes below the ground plane (z = 0) in GW", -2.0, "", ""},
        GroundCase{"BuriedUnderRealGroundAfterTwoWires",
                   "GW 1 21 -9.9 0 -2 9.9 0 -2 0.001\n" + std::string(kReal), 2,
                   "Line 1: wire 3 goes below the ground plane (z = 0) in GW", -2.0, "", ""},
        GroundCase{"CrossingRealGround", "GW 1 10 0 0 -1 0 0 4 0.001\n" + std::string(kReal), 0,
                   "Line 1: wire 1 goes below the ground plane (z = 0) in GW", -1.0, "", ""},
        GroundCase{"BuriedUnderGeMinusOne", "GW 1 21 -9.9 0 -2 9.9 0 -2 0.001\nGE -1\n", 0,
                   "Line 1: wire 1 goes below the ground plane (z = 0) in GW", -2.0, "", ""},
        GroundCase{"BuriedUnderSommerfeldWithoutGe",
                   "GW 1 21 -9.9 0 -2 9.9 0 -2 0.001\nGN 2 0 0 0 13 0.005\n", 0,
                   "Line 1: wire 1 goes below the ground plane (z = 0) in GW", -2.0, "", ""},
        GroundCase{"BelowInFreeSpace", "GW 1 21 -9.9 0 -2 9.9 0 -2 0.001\nGE 0\n", 0, "", -2.0, "",
                   ""},
        GroundCase{"CopyMovedBelow",
                   "GW 1 10 0 0 1 0 0 5 0.001\nGM 1 1 0 0 0 0 0 -3 1\n" + std::string(kPerfect), 0,
                   "Line 2: wire 2 goes below the ground plane (z = 0) in GM", 1.0, "", ""},
        GroundCase{"ArcEndsNextToTheGround",
                   "GA 1 20 1.0 0.005 179.995 0.001\n" + std::string(kPerfect), 0, "",
                   std::sin(0.005 * M_PI / 180.0), "",
                   "Line 1: the start (8.72665e-05 m above the ground) and the end (8.72665e-05 m "
                   "above the ground) of wire 1 lie within a thousandth of its end segment of "
                   "the ground, which GE 1 connects to the ground, but stays open: the GA curve "
                   "cannot be moved there"}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

}  // namespace

namespace {

// Drawn (fixed seed): decks of straight wires over a perfect or real ground
// whose ends lie on the ground or clear of NEC's contact tolerance read as
// they did before the ground was judged: no report, no end moved, the
// ends on the ground and only those ground contacts.
TEST_F(ExchangeTest, DrawnDecksClearOfTheGroundImportAsWritten)
{
    std::mt19937_64 draw(1602);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int deck = 0; deck < 200; ++deck) {
        wires.Clear();
        connections.Clear();
        const int count = 1 + static_cast<int>(unit(draw) * 4.0);
        std::string text;
        std::vector<std::array<double, 6>> ends;
        int onGround = 0;
        for (int k = 0; k < count; ++k) {
            const int n = 1 + static_cast<int>(unit(draw) * 20.0);
            std::array<double, 6> p{3.0 * k,    unit(draw), 0.0, 3.0 * k + unit(draw),
                                    unit(draw), 0.0};
            const double rise = 0.2 + 3.0 * unit(draw);
            // Each end on the ground or at least 2 mm over it, more than a
            // thousandth of any segment here (at most 3.2 m long).
            p[2] = unit(draw) < 0.4 ? 0.0 : 0.002 + unit(draw);
            p[5] = p[2] + rise;
            if (unit(draw) < 0.5) {
                std::swap(p[0], p[3]);
                std::swap(p[1], p[4]);
                std::swap(p[2], p[5]);
            }
            onGround += (p[2] == 0.0) + (p[5] == 0.0);
            ends.push_back(p);
            char card[200];
            std::snprintf(card, sizeof card, "GW %d %d %.17g %.17g %.17g %.17g %.17g %.17g 0.001\n",
                          k + 1, n, p[0], p[1], p[2], p[3], p[4], p[5]);
            text += card;
        }
        text += unit(draw) < 0.5 ? "GE 1\nGN 1\n" : "GE 1\nGN 0 0 0 0 13 0.005\n";
        text += "FR 0 1 0 0 14 0\n";
        SCOPED_TRACE(text);
        QString notes;
        std::uint8_t imported = 0;
        NecImportSettings settings;
        settings.Preset();
        std::istringstream in(text);
        const NecImportOutcome outcome =
            ReadNecFile(in, wires, connections, lines, notes, imported, settings);
        EXPECT_FALSE(outcome.Reported()) << notes.toStdString();
        const std::vector<Wire*> made = Wires();
        ASSERT_EQ(made.size(), ends.size());
        for (std::size_t k = 0; k < made.size(); ++k)
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(made[k]->Start[i], ends[k][i]);
                EXPECT_EQ(made[k]->End[i], ends[k][3 + i]);
            }
        GNDConnectList contacts;
        AppSettings.GroundZ = 0.0;
        wires.BuildGroundConnections(contacts);
        EXPECT_EQ(contacts.Count(), onGround);
    }
}

}  // namespace
