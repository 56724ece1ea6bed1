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
                   "Line 2: wire 2 goes below the ground plane (z = 0) in GM", 1.0, "", ""}),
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

namespace {

// Curved wires under "GE 1": an end within a thousandth of its end segment
// of the plane is put on it as a straight wire's is, the whole curve moved
// (and turned about its start where both ends go on the plane at different
// heights); beyond that tolerance an end above stays open and one below is
// an error; a curve joined to another wire away from the ground stays open
// with words.
struct CurveCase {
    const char* name;
    std::string geometry;  // the cards before kPerfect and kTail, from line 1
    std::string error;     // the one error of the report, or empty
    std::string grounded;  // the notes' line for the curve, or empty
    std::string heldOpen;  // the report's line of an end held open, or empty
    int contacts;          // ground contacts of the model after the import
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class NecGroundCurves : public ExchangeTest, public ::testing::WithParamInterface<CurveCase> {
protected:
    // Imports the cards and returns the outcome; `notes` gets the notes.
    NecImportOutcome Import(const std::string& deck, QString& notes)
    {
        wires.Clear();
        connections.Clear();
        std::uint8_t imported = 0;
        NecImportSettings settings;
        settings.Preset();
        std::istringstream in(deck);
        return ReadNecFile(in, wires, connections, lines, notes, imported, settings);
    }

    // The segment ends of the first wire.
    std::vector<Wire::Point3> Ends() const
    {
        std::vector<Wire::Point3> out;
        const Wire& w = *wires.Head();
        for (std::uint16_t k = 0; k <= w.N; ++k)
            out.push_back(w.SegmentEnd(k));
        return out;
    }
};

TEST_P(NecGroundCurves, EndsWithinTheToleranceGoOnTheGroundAsStraightOnes)
{
    const CurveCase& c = GetParam();
    // The curve as the deck places it, in free space.
    QString freeNotes;
    Import(c.geometry + "GE 0\n" + kTail, freeNotes);
    const std::vector<Wire::Point3> placed = Ends();
    const double tolerance =
        1e-3 * std::min(std::hypot(placed[1][0] - placed[0][0], placed[1][1] - placed[0][1],
                                   placed[1][2] - placed[0][2]),
                        std::hypot(placed.back()[0] - placed.end()[-2][0],
                                   placed.back()[1] - placed.end()[-2][1],
                                   placed.back()[2] - placed.end()[-2][2]));

    QString notes;
    const NecImportOutcome outcome = Import(c.geometry + kPerfect + kTail, notes);
    EXPECT_FALSE(outcome.refused);
    if (c.error.empty())
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.FirstMessage().toStdString();
    else
        EXPECT_EQ(outcome.errors, QStringList{QString::fromStdString(c.error)});
    if (c.grounded.empty())
        EXPECT_FALSE(notes.contains(QStringLiteral("put on the ground"))) << notes.toStdString();
    else
        EXPECT_TRUE(notes.contains(QString::fromStdString(c.grounded) + QStringLiteral("\r\n")))
            << notes.toStdString();
    if (c.heldOpen.empty())
        EXPECT_TRUE(outcome.differences.filter(QStringLiteral("stays open")).isEmpty())
            << notes.toStdString();
    else
        EXPECT_EQ(outcome.differences.filter(QStringLiteral("stays open")),
                  QStringList{QString::fromStdString(c.heldOpen)});

    // The ends put on the ground are ground contacts of the model.
    GNDConnectList contacts;
    AppSettings.GroundZ = 0.0;
    wires.BuildGroundConnections(contacts);
    EXPECT_EQ(contacts.Count(), c.contacts);
    // No point of the curve moved further than the ends' tolerance, and a
    // curve left alone did not move at all.
    const std::vector<Wire::Point3> now = Ends();
    ASSERT_EQ(now.size(), placed.size());
    for (std::size_t k = 0; k < now.size(); ++k) {
        const double moved = std::hypot(now[k][0] - placed[k][0], now[k][1] - placed[k][1],
                                        now[k][2] - placed[k][2]);
        if (c.grounded.empty()) {
            EXPECT_EQ(moved, 0.0) << k;
        } else {
            EXPECT_LE(moved, tolerance) << k;
        }
    }
    if (!c.grounded.empty()) {
        const Wire& w = *wires.Head();
        const bool startNoted = c.grounded.find("start") != std::string::npos;
        const bool endNoted = c.grounded.find("end (") != std::string::npos;
        if (startNoted) {
            EXPECT_LT(std::fabs(w.Start[2]), 1e-12);
        }
        if (endNoted) {
            EXPECT_LT(std::fabs(w.End[2]), 1e-12);
        }
    }
}

// A helix of six turns, 0.5 m in radius, 1 m a turn, on 60 segments of
// 0.33 m: the tolerance is 0.33 mm.
const std::string kHelix = "GH 1 60 1.0 6.0 0.5 0.5 0.5 0.5 0.001\n";
// The same helix turned upside down, its end at the bottom.
const std::string kHelixDown = kHelix + "GM 0 0 180 0 0 0 0 6 1\n";

INSTANTIATE_TEST_SUITE_P(
    Decks, NecGroundCurves,
    ::testing::Values(
        CurveCase{"HelixStartTenthOfAMillimetreBelow", kHelix + "GM 0 0 0 0 0 0 0 -1e-4 1\n", "",
                  "Line 1: the start (0.0001 m below the ground) of wire 1 lies within a "
                  "thousandth of its end segment of the ground, which GE 1 connects to the "
                  "ground: it is put on the ground (z = 0), the whole GH curve moved 0.0001 m up.",
                  "", 1},
        CurveCase{"HelixStartTenthOfAMillimetreAbove", kHelix + "GM 0 0 0 0 0 0 0 1e-4 1\n", "",
                  "Line 1: the start (0.0001 m above the ground) of wire 1 lies within a "
                  "thousandth of its end segment of the ground, which GE 1 connects to the "
                  "ground: it is put on the ground (z = 0), the whole GH curve moved 0.0001 m "
                  "down.",
                  "", 1},
        CurveCase{"HelixStartJustBeyondBelow", kHelix + "GM 0 0 0 0 0 0 0 -4e-4 1\n",
                  "Line 1: wire 1 goes below the ground plane (z = 0) in GH", "", "", 0},
        CurveCase{"HelixStartJustBeyondAbove", kHelix + "GM 0 0 0 0 0 0 0 4e-4 1\n", "", "", "", 0},
        CurveCase{"HelixEndTenthOfAMillimetreAbove", kHelixDown + "GM 0 0 0 0 0 0 0 1e-4 1\n", "",
                  "Line 1: the end (0.0001 m above the ground) of wire 1 lies within a "
                  "thousandth of its end segment of the ground, which GE 1 connects to the "
                  "ground: it is put on the ground (z = 0), the whole GH curve moved 0.0001 m "
                  "down.",
                  "", 1},
        CurveCase{"HelixEndJustBeyondBelow", kHelixDown + "GM 0 0 0 0 0 0 0 -4e-4 1\n",
                  "Line 1: wire 1 goes below the ground plane (z = 0) in GH", "", "", 0},
        // An arc of radius 1 m on 20 segments over 180 degrees: 0.157 mm.
        CurveCase{"ArcBothEndsAboveAlike", "GA 1 20 1.0 0.005 179.995 0.001\n", "",
                  "Line 1: the start (8.72665e-05 m above the ground) and the end (8.72665e-05 m "
                  "above the ground) of wire 1 lie within a thousandth of its end segment of the "
                  "ground, which GE 1 connects to the ground: it is put on the ground (z = 0), "
                  "the whole GA curve moved 8.72665e-05 m down.",
                  "", 2},
        CurveCase{"ArcStartAboveEndBelow", "GA 1 20 1.0 0.005 180.005 0.001\n", "",
                  "Line 1: the start (8.72665e-05 m above the ground) and the end (8.72665e-05 m "
                  "below the ground) of wire 1 lie within a thousandth of its end segment of the "
                  "ground, which GE 1 connects to the ground: it is put on the ground (z = 0), "
                  "the whole GA curve turned 0.005 degrees about its start and moved "
                  "8.72665e-05 m down.",
                  "", 2},
        CurveCase{"ArcEndBelowStartOnTheGround", "GA 1 20 1.0 0 180.005 0.001\n", "",
                  "Line 1: the end (8.72665e-05 m below the ground) of wire 1 lies within a "
                  "thousandth of its end segment of the ground, which GE 1 connects to the "
                  "ground: it is put on the ground (z = 0), the whole GA curve turned 0.0025 "
                  "degrees about its start.",
                  "", 2},
        CurveCase{"ArcEndJustBeyondBelow", "GA 1 20 1.0 0 180.01 0.001\n",
                  "Line 1: wire 1 goes below the ground plane (z = 0) in GA", "", "", 1},
        CurveCase{"ArcEndJustBeyondAbove", "GA 1 20 1.0 0 179.99 0.001\n", "", "", "", 1},
        CurveCase{"ArcStartBelowTopFree", "GA 1 10 1.0 -0.005 90 0.001\n", "",
                  "Line 1: the start (8.72665e-05 m below the ground) of wire 1 lies within a "
                  "thousandth of its end segment of the ground, which GE 1 connects to the "
                  "ground: it is put on the ground (z = 0), the whole GA curve moved "
                  "8.72665e-05 m up.",
                  "", 1},
        CurveCase{"ArcJoinedAtItsTop", "GA 1 10 1.0 -0.005 90 0.001\nGW 2 5 0 0 1 0 0 2 0.001\n",
                  "Line 1: wire 1 goes below the ground plane (z = 0) in GA", "",
                  "Line 1: the start (8.72665e-05 m below the ground) of wire 1 lies within a "
                  "thousandth of its end segment of the ground, which GE 1 connects to the "
                  "ground, but stays open: the GA curve, joined to another wire away from the "
                  "ground, cannot be moved there",
                  0}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

}  // namespace

namespace {

// Drawn (fixed seed): helices and arcs of 1 to 400 segments, turned any way,
// with an end at -2 to 2 times its tolerance from the ground, and arcs with
// both ends near it at different heights. An end within its tolerance is a
// ground contact afterwards, as is one that was before; no point moves
// further than the largest tolerance; a curve with no end within it is left
// as it was; no import is refused.
TEST_F(ExchangeTest, DrawnCurvesNextToTheGroundGoOnItWithinTheTolerance)
{
    std::mt19937_64 draw(7144);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto import = [&](const std::string& deck, QString& notes) {
        wires.Clear();
        connections.Clear();
        std::uint8_t imported = 0;
        NecImportSettings settings;
        settings.Preset();
        std::istringstream in(deck);
        return ReadNecFile(in, wires, connections, lines, notes, imported, settings);
    };
    const auto endSegment = [](const Wire& w, bool atEnd) {
        const Wire::Point3 a = w.SegmentEnd(atEnd ? static_cast<std::uint16_t>(w.N - 1) : 0);
        const Wire::Point3 b = w.SegmentEnd(atEnd ? w.N : 1);
        return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    };
    for (int deck = 0; deck < 300; ++deck) {
        const int n = unit(draw) < 0.2 ? 1 + static_cast<int>(unit(draw) * 3.0)
                                       : 1 + static_cast<int>(unit(draw) * 400.0);
        const double radius = unit(draw) < 0.5 ? 1e-6 : 1e-3 * (0.1 + unit(draw));
        char card[200];
        const int kind = static_cast<int>(unit(draw) * 3.0);
        if (kind == 0) {
            std::snprintf(card, sizeof card, "GH 1 %d %.17g %.17g %.17g 0 0 0 %.17g\n", n,
                          0.05 + unit(draw),
                          (unit(draw) < 0.5 ? -1.0 : 1.0) * (0.1 + 5 * unit(draw)),
                          0.01 + unit(draw), radius);
        } else if (kind == 1) {
            const double a1 = 360.0 * unit(draw);
            std::snprintf(card, sizeof card, "GA 1 %d %.17g %.17g %.17g %.17g\n", n,
                          0.01 + 3.0 * unit(draw), a1, a1 + 10.0 + 340.0 * unit(draw), radius);
        } else {
            // Both ends near the plane, at different heights.
            std::snprintf(card, sizeof card, "GA 1 %d %.17g %.17g %.17g %.17g\n", n,
                          0.01 + 3.0 * unit(draw), -0.01 * unit(draw) * (unit(draw) - 0.5),
                          180.0 + 0.01 * unit(draw) * (unit(draw) - 0.5), radius);
        }
        std::string geometry = card;
        if (kind != 2) {
            std::snprintf(card, sizeof card, "GM 0 0 %.17g %.17g %.17g 0 0 0 1\n",
                          360.0 * unit(draw), 360.0 * unit(draw), 360.0 * unit(draw));
            geometry += card;
        }
        QString notes;
        import(geometry + "GE 0\n", notes);
        ASSERT_EQ(wires.WireCount(), 1u) << geometry;
        const Wire& placed = *wires.Head();
        // The lower end at -2 to 2 times its tolerance (arcs of both ends
        // near the plane stay where they are).
        const bool lowStart = placed.Start[2] <= placed.End[2];
        const double tolerance = 1e-3 * endSegment(placed, !lowStart);
        double shift = 0.0;
        if (kind != 2)
            shift =
                (4.0 * unit(draw) - 2.0) * tolerance - (lowStart ? placed.Start[2] : placed.End[2]);
        std::snprintf(card, sizeof card, "GM 0 0 0 0 0 0 0 %.17g 1\n", shift);
        geometry += card;
        notes.clear();
        import(geometry + "GE 0\n", notes);
        const Wire& before = *wires.Head();
        std::vector<Wire::Point3> points;
        for (std::uint16_t k = 0; k <= before.N; ++k)
            points.push_back(before.SegmentEnd(k));
        std::array<bool, 2> held{};
        double reach = 0.0;
        for (const bool atEnd : {false, true}) {
            if (atEnd && before.IsClosed())
                continue;
            const double z = atEnd ? before.End[2] : before.Start[2];
            const double t = 1e-3 * endSegment(before, atEnd);
            const bool contact = std::fabs(z) < 0.05 * before.EquivalentRadius;
            held[atEnd] = contact || std::fabs(z) <= t;
            if (!contact && std::fabs(z) <= t)
                reach = std::max(reach, 3.0 * t);
        }
        SCOPED_TRACE(geometry);

        const NecImportOutcome outcome = import(geometry + kPerfect, notes);
        ASSERT_FALSE(outcome.refused) << outcome.FirstMessage().toStdString();
        const Wire& after = *wires.Head();
        if (reach > 0.0) {
            EXPECT_TRUE(notes.contains(QStringLiteral("put on the ground"))) << notes.toStdString();
            for (const bool atEnd : {false, true}) {
                if (held[atEnd]) {
                    EXPECT_LT(std::fabs((atEnd ? after.End : after.Start)[2]),
                              0.05 * after.EquivalentRadius)
                        << atEnd;
                }
            }
        }
        for (std::uint16_t k = 0; k <= after.N; ++k) {
            const Wire::Point3 p = after.SegmentEnd(k);
            const double moved =
                std::hypot(p[0] - points[k][0], p[1] - points[k][1], p[2] - points[k][2]);
            EXPECT_LE(moved, reach) << k;
        }
    }
}

}  // namespace
