// Curved wires whose ends "GE 1" connects to the ground, as a user gets them
// (File > Import Wires > NEC, Run Currents): a helix or an arc with an end a
// tenth of a millimetre below or above the plane (within a thousandth of its
// end segment) is put on the ground and solved as the same curve built on
// it; before, the helix below was refused and the one above solved open
// (62.77 - j4,845 ohm where the connected helix gives about 62.8 + j728).
#include "deck_run_fixture.h"

#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace curves_on_ground {

constexpr int kRin = 2, kXin = 3;

struct CurveDeck {
    const char* name;
    std::string offset;     // the geometry cards of the curve off the plane
    std::string connected;  // the same curve built on the plane
    const char* card;       // the source and frequency cards
};

void PrintTo(const CurveDeck& c, std::ostream* os) { *os << c.name; }

class CurvesOnGround : public DeckRunTest, public ::testing::WithParamInterface<CurveDeck> {
protected:
    struct Impedance {
        std::optional<double> r, x;
    };

    // Imports the deck over a perfect ground and runs the currents; the
    // input impedance the grid shows.
    Impedance Solve(const std::string& geometry, const char* cards, QStringList& boxes)
    {
        QString failure;
        TForm_Main& w = StartAfresh(failure);
        ImportDeckText(w, "CM c\nCE\n" + geometry + "GE 1\nGN 1\n" + cards);
        const std::size_t from = dialogs.shown.size();
        w.Simulate_RunCurrentsExecute(nullptr);
        StopWatching();
        boxes = BoxesFrom(from);
        EXPECT_EQ(failure, "");
        const std::vector<QStringList> rows = GridRows(w);
        if (rows.size() != 1 || rows[0].size() <= kXin)
            return {};
        return {GridNumber(rows[0][kRin]), GridNumber(rows[0][kXin])};
    }
};

TEST_P(CurvesOnGround, SolveAsTheCurveBuiltOnTheGround)
{
    const CurveDeck& c = GetParam();
    QStringList boxes;
    const Impedance reference = Solve(c.connected, c.card, boxes);
    ASSERT_TRUE(reference.r && reference.x);
    const Impedance z = Solve(c.offset, c.card, boxes);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_TRUE(z.r && z.x) << "no impedance";
    const double size = std::hypot(*reference.r, *reference.x);
    EXPECT_NEAR(*z.r, *reference.r, 1e-4 * size);
    EXPECT_NEAR(*z.x, *reference.x, 1e-4 * size);
}

// The helix of six turns, 0.5 m in radius, on 60 segments (0.33 mm of
// tolerance), fed at its foot.
const std::string kHelix = "GH 1 60 1.0 6.0 0.5 0.5 0.5 0.5 0.001\n";
const char* const kHelixFeed = "EX 0 1 1 0 1 0\nFR 0 1 0 0 7.1 0\n";
// A half circle of 1 m standing on the ground, fed at its top.
const char* const kArcFeed = "EX 0 1 11 0 1 0\nFR 0 1 0 0 30 0\n";

INSTANTIATE_TEST_SUITE_P(
    Decks, CurvesOnGround,
    ::testing::Values(CurveDeck{"HelixFootTenthOfAMillimetreBelow",
                                kHelix + "GM 0 0 0 0 0 0 0 -1e-4 1\n", kHelix, kHelixFeed},
                      CurveDeck{"HelixFootTenthOfAMillimetreAbove",
                                kHelix + "GM 0 0 0 0 0 0 0 1e-4 1\n", kHelix, kHelixFeed},
                      CurveDeck{"ArcEndsAboveAndBelow", "GA 1 21 1.0 0.005 180.005 0.001\n",
                                "GA 1 21 1.0 0 180 0.001\n", kArcFeed},
                      CurveDeck{"ArcEndsBothAbove",
                                "GA 1 21 1.0 0 180 0.001\nGM 0 0 0 0 0 0 0 5e-5 1\n",
                                "GA 1 21 1.0 0 180 0.001\n", kArcFeed}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

}  // namespace curves_on_ground
