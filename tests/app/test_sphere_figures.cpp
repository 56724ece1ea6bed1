// One model's power figures on every output grid, as a user gets them
// (File > Import Wires > NEC, Run ALL): the efficiency is the same within
// 2 % on a fine, a coarse and a partial whole-sphere grid and on a cut, in
// free space, over a perfect ground (behind a lossless line), over a real
// ground; a model without loss shows an efficiency of 100 % and its gain
// equal to its directivity; every row has Gain = Dir. + 10 log10 Eff. and
// no efficiency above 100 %. The radiated power is input minus loss where
// that is resolved, else the program's judging sphere's: never a coarse or
// partial grid's integral.
#include "deck_run_fixture.h"

#include "results/ResultLists.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sphere_figures {

constexpr int kDir = 6, kGain = 7, kEff = 8;

// The figures of one run's first frequency; none where the grid leaves them
// out.
struct Figures {
    std::optional<double> rin;             // ohm
    std::optional<double> dir, gain, eff;  // dBi, dBi, %
    QString notes;
};

// The output grids a model is run on.
struct Grid {
    const char* name;
    const char* card;
};
const Grid kFine{"fine", "RP 0 37 73 1000 0 0 5 5\n"};
const Grid kFineHalf{"fine", "RP 0 19 73 1000 0 0 5 5\n"};
const Grid kCoarse{"10 by 15 degrees", "RP 0 19 25 1000 0 0 10 15\n"};
const Grid kCoarseHalf{"10 by 15 degrees", "RP 0 10 25 1000 0 0 10 15\n"};
const Grid kPartial{"partial", "RP 0 5 7 1000 10 20 10 15\n"};
const Grid kCut{"one cut", "RP 0 37 1 1000 0 0 5 0\n"};
const Grid kHalfCut{"one cut", "RP 0 19 1 1000 0 0 5 0\n"};

class SphereFiguresTest : public DeckRunTest {
protected:
    Figures RunAll(const std::string& deck)
    {
        SCOPED_TRACE(deck);
        QString failure;
        QStringList boxes;
        TForm_Main& w = RunAllOnDeckText(deck, failure, boxes);
        Figures figures;
        EXPECT_EQ(failure, "");
        EXPECT_EQ(boxes, QStringList());
        figures.notes = w.MemoSide->toPlainText();
        const std::vector<QStringList> rows = GridRows(w);
        EXPECT_EQ(rows.size(), 1u);
        if (rows.empty() || rows[0].size() <= kEff)
            return figures;
        figures.rin = GridNumber(rows[0][2]);
        figures.dir = GridNumber(rows[0][kDir]);
        figures.gain = GridNumber(rows[0][kGain]);
        figures.eff = GridNumber(rows[0][kEff]);
        // The Power Budget reads the same judgement.
        const ResultTable budget = PowerBudgetTable();
        const std::optional<double> budgetEff = GridNumber(budget.Value(5, 0).trimmed());
        const std::optional<double> budgetDir = GridNumber(budget.Value(7, 0).trimmed());
        EXPECT_EQ(budgetEff.has_value(), figures.eff.has_value());
        if (budgetEff && figures.eff) {
            EXPECT_NEAR(*budgetEff, *figures.eff, 1e-4 * *figures.eff);
        }
        if (budgetDir && figures.dir) {
            EXPECT_NEAR(*budgetDir, *figures.dir, 1e-4);
        }
        return figures;
    }
};

// The invariants of every row: Gain = Dir. + 10 log10 Eff. (to the digits
// shown), Eff. never above 100 % in a passive model; a left-out figure
// comes with words.
void ExpectInvariants(const Figures& f)
{
    SCOPED_TRACE(f.notes.toStdString());
    if (f.dir && f.gain && f.eff) {
        EXPECT_NEAR(*f.gain, *f.dir + 10.0 * std::log10(*f.eff / 100.0), 1e-3);
    }
    if (f.eff) {
        EXPECT_LE(*f.eff, 100.0 * (1.0 + 1e-6));
    }
    if (!f.dir || !f.gain || !f.eff) {
        EXPECT_FALSE(f.notes.isEmpty());
    }
}

std::string WithGrid(std::string deck, const Grid& grid)
{
    deck.insert(deck.find("EN\n"), grid.card);
    return deck;
}

struct ModelCase {
    const char* name;
    std::string deck;  // without its RP card
    bool lossless;
    bool half;                  // over a ground: the grids of the upper half space
    std::optional<double> dir;  // dBi of an outside reference
    std::optional<double> eff;  // % of an outside reference
};

class SameOnEveryGrid : public SphereFiguresTest,
                        public ::testing::WithParamInterface<ModelCase> {};

TEST_P(SameOnEveryGrid, EfficiencyWithinTwoPercentAndInvariantsHold)
{
    const ModelCase& c = GetParam();
    std::vector<Grid> grids = c.half ? std::vector<Grid>{kFineHalf, kCoarseHalf, kPartial, kHalfCut}
                                     : std::vector<Grid>{kFine, kCoarse, kPartial, kCut};
    std::optional<double> firstEff, firstDir;
    for (const Grid& grid : grids) {
        SCOPED_TRACE(grid.name);
        const Figures f = RunAll(WithGrid(c.deck, grid));
        ExpectInvariants(f);
        ASSERT_TRUE(f.eff.has_value()) << f.notes.toStdString();
        ASSERT_TRUE(f.dir.has_value()) << f.notes.toStdString();
        if (c.lossless) {
            EXPECT_NEAR(*f.eff, 100.0, 1e-3);
            EXPECT_NEAR(*f.gain, *f.dir, 1e-3);
        }
        if (c.eff) {
            EXPECT_NEAR(*f.eff, *c.eff, 0.02 * *c.eff);
        }
        if (!firstEff) {
            firstEff = f.eff;
            firstDir = f.dir;
            if (c.dir) {
                EXPECT_NEAR(*f.dir, *c.dir, 0.05);
            }
            continue;
        }
        EXPECT_NEAR(*f.eff, *firstEff, 0.02 * *firstEff);
        // The directivity of a cut or a partial grid is its largest over
        // its own directions: no more than the whole grid's.
        if (grid.card == kCoarse.card || grid.card == kCoarseHalf.card) {
            EXPECT_NEAR(*f.dir, *firstDir, 1.0);
        } else {
            EXPECT_LE(*f.dir, *firstDir + 0.05);
        }
    }
}

const char* const kDipole = "GW 1 21 0 0 -2.4 0 0 2.4 0.001\nGE 0\nEX 0 1 11 0 1 0\n";

INSTANTIATE_TEST_SUITE_P(
    Models, SameOnEveryGrid,
    ::testing::Values(
        // A half-wave dipole: 2.15 dBi by the theory of a thin dipole
        // (2.13 dBi by an outside engine).
        ModelCase{"dipole in free space",
                  std::string("CM d\nCE\n") + kDipole + "FR 0 1 0 0 30 0\nEN\n", true, false, 2.14,
                  100.0},
        // 20 ohm in series with its about 73 ohm: an efficiency of 78 %
        // (an outside engine by hand: 77.91 %, 2.13 dBi).
        ModelCase{"dipole with a 20 ohm load",
                  std::string("CM d\nCE\n") + kDipole +
                      "LD 0 1 11 11 20 0 0\nFR 0 1 0 0 30 0\nEN\n",
                  false, false, 2.14, 77.91},
        // The half wave 77 wavelengths over a perfect ground behind a
        // lossless quarter-wave line: 8.20 dBi.
        ModelCase{"dipole 77 wavelengths over a perfect ground behind a line",
                  "CM d\nCE\nGW 1 21 0 0 76.6983 0 0 77.1979 0.001\n"
                  "GW 2 1 0.499654 0 76.9431 0.499654 0 76.9531 0.001\nGE 1\nGN 1\n"
                  "EX 0 2 1 0 1 0\nTL 2 1 1 11 50 0.249827 0 0 0 0\nFR 0 1 0 0 300 0\nEN\n",
                  true, true, std::nullopt, 100.0},
        ModelCase{"short dipole over a real ground",
                  "CM d\nCE\nGW 1 11 0 0 0.75 0 0 1.25 0.001\nGE 1\nGN 2 0 0 0 13 0.005\n"
                  "EX 0 1 6 0 1 0\nFR 0 1 0 0 1 0\nEN\n",
                  false, true, std::nullopt, std::nullopt},
        ModelCase{"half wave over a real ground",
                  "CM d\nCE\nGW 1 21 0 0 3 0 0 7.8 0.001\nGE 1\nGN 2 0 0 0 13 0.005\n"
                  "EX 0 1 11 0 1 0\nFR 0 1 0 0 30 0\nEN\n",
                  false, true, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<ModelCase>& info) {
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// A lossless dipole fed by a current source at frequencies where its input
// resistance may lie below what the solve resolves: whatever the kernel
// decides of it, the directivity is the short dipole's 1.76 dBi on the
// whole sphere and on one cut (the judging sphere's where the input power
// is left out), the gain equal to it where it is shown, the efficiency
// 100 %.
TEST_F(SphereFiguresTest, CurrentSourceDipolesOnTheSphereAndOnOneCut)
{
    struct Case {
        const char* segmentCard;
        double frequencyMhz;
        double dir;  // dBi: the short dipole's, over a ground its 3 dB more
        bool ground;
    };
    const Case cases[] = {
        {"GW 1 11 0 0 -0.5 0 0 0.5 0.001\nGE 0\n", 0.001, 1.761, false},
        {"GW 1 11 0 0 0.05 0 0 0.15 0.001\nGE 1\nGN 1\n", 0.01, 4.771, true},
        {"GW 1 11 0 0 -5 0 0 5 0.001\nGE 0\n", 0.0001, 1.761, false},
    };
    for (const Case& c : cases) {
        for (bool cut : {false, true}) {
            char deck[512];
            std::snprintf(deck, sizeof deck,
                          "CM c\nCE\n%sEX 6 1 6 0 1 0\nFR 0 1 0 0 %.9g 0\n%sEN\n", c.segmentCard,
                          c.frequencyMhz,
                          cut ? (c.ground ? kHalfCut.card : kCut.card)
                              : (c.ground ? kFineHalf.card : kFine.card));
            SCOPED_TRACE(deck);
            const Figures f = RunAll(deck);
            ExpectInvariants(f);
            ASSERT_TRUE(f.dir.has_value()) << f.notes.toStdString();
            EXPECT_NEAR(*f.dir, c.dir, 0.05);
            if (f.gain) {
                EXPECT_NEAR(*f.gain, *f.dir, 0.05);
            }
            if (f.eff) {
                EXPECT_NEAR(*f.eff, 100.0, 1.0);
            }
            // A resistance the sphere's power contradicts is not shown.
            if (f.notes.contains("the input resistance carries no digit there")) {
                EXPECT_FALSE(f.rin.has_value());
            }
        }
    }
}

// Held out: dipoles of drawn length (0.05 to 1.4 wavelengths), height and
// load over free space, a perfect and a real ground, each on a fine grid
// and on a drawn coarse, partial or cut grid: the same efficiency within
// 2 %, the invariants on both.
TEST_F(SphereFiguresTest, DrawnDipolesSameOnTheirGrids)
{
    std::mt19937 draw(12406);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 9; ++k) {
        const int ground = k % 3;                                    // free space, perfect, real
        const double frequency = 10.0 * std::pow(10.0, unit(draw));  // MHz
        const double lambda = 299.792458 / frequency;
        const double length = lambda * (0.05 + 1.35 * unit(draw));
        const double height = ground == 0 ? 0.0 : lambda * (0.1 + 2.0 * unit(draw));
        const double load = unit(draw) < 0.5 ? 0.0 : 50.0 * unit(draw);
        const double bottom = ground == 0 ? -0.5 * length : height;
        std::string deck = "CM drawn\nCE\n";
        char text[256];
        std::snprintf(text, sizeof text, "GW 1 21 0 0 %.9g 0 0 %.9g 0.001\nGE %d\n", bottom,
                      bottom + length, ground == 0 ? 0 : 1);
        deck += text;
        if (load > 0.0) {
            std::snprintf(text, sizeof text, "LD 0 1 11 11 %.9g 0 0\n", load);
            deck += text;
        }
        deck += ground == 0 ? "" : ground == 1 ? "GN 1\n" : "GN 2 0 0 0 13 0.005\n";
        std::snprintf(text, sizeof text, "EX 0 1 11 0 1 0\nFR 0 1 0 0 %.9g 0\nEN\n", frequency);
        deck += text;
        SCOPED_TRACE(deck);
        const bool half = ground != 0;
        const Figures fine = RunAll(WithGrid(deck, half ? kFineHalf : kFine));
        ExpectInvariants(fine);
        const Grid others[] = {half ? kCoarseHalf : kCoarse, kPartial, half ? kHalfCut : kCut};
        const Grid& other = others[static_cast<std::size_t>(unit(draw) * 3.0) % 3];
        SCOPED_TRACE(other.name);
        const Figures f = RunAll(WithGrid(deck, other));
        ExpectInvariants(f);
        ASSERT_TRUE(fine.eff && f.eff);
        EXPECT_NEAR(*f.eff, *fine.eff, 0.02 * *fine.eff);
        if (load == 0.0 && ground != 2) {
            EXPECT_NEAR(*f.eff, 100.0, 1e-3);
            EXPECT_NEAR(*fine.eff, 100.0, 1e-3);
        }
    }
}

// Two half waves `apart` wavelengths apart, half a wavelength over average
// soil (reflection coefficients: GN 0), at 14.2 MHz: the sphere quadrature
// cannot hold a structure so large and does not converge.
std::string PairDeck(double apart)
{
    const double lambda = 299.792458 / 14.2;
    char text[512];
    std::snprintf(text, sizeof text,
                  "CM pair\nCE\nGW 1 5 -4.961354 0 10.556072 4.961354 0 10.556072 0.001\n"
                  "GW 2 5 -4.961354 %.9g 10.556072 4.961354 %.9g 10.556072 0.001\nGE 0\n"
                  "GN 0 0 0 0 13 0.005\nEX 0 1 3 0 1 0\nEX 0 2 3 0 1 0\nFR 0 1 0 0 14.2 0\n"
                  "RP 0 19 73 1000 0 0 5 5\nEN\n",
                  apart * lambda, apart * lambda);
    return text;
}

TEST_F(SphereFiguresTest, GainShownAtAnySizeWhereOnlyTheSphereFails)
{
    for (const double apart : {600.0, 3000.0}) {
        SCOPED_TRACE(std::to_string(apart) + " wavelengths apart");
        QString failure;
        QStringList boxes;
        TForm_Main& w = RunAllOnDeckText(PairDeck(apart), failure, boxes);
        ASSERT_EQ(failure, "");
        const QString notes = w.MemoSide->toPlainText();
        SCOPED_TRACE(notes.toStdString());
        EXPECT_TRUE(notes.contains(QStringLiteral("did not converge")));
        const std::vector<QStringList> rows = GridRows(w);
        ASSERT_EQ(rows.size(), 1u);
        // The gain, the peak over the input power, is shown; the directivity
        // and the efficiency, which need the sphere, are not.
        const std::optional<double> gain = GridNumber(rows[0][kGain]);
        ASSERT_TRUE(gain.has_value()) << rows[0][kGain].toStdString();
        EXPECT_FALSE(GridNumber(rows[0][kDir]).has_value()) << rows[0][kDir].toStdString();
        EXPECT_FALSE(GridNumber(rows[0][kEff]).has_value()) << rows[0][kEff].toStdString();
        // The Power Budget's gain is the peak EIRP over the input power, as
        // the grid's; its radiated power, efficiency and directivity are
        // left out.
        const ResultTable budget = PowerBudgetTable();
        const std::optional<double> input = GridNumber(budget.Value(2, 0).trimmed());
        const std::optional<double> peak = GridNumber(budget.Value(12, 0).trimmed());
        const std::optional<double> budgetGain = GridNumber(budget.Value(9, 0).trimmed());
        ASSERT_TRUE(input && peak && budgetGain);
        EXPECT_NEAR(*budgetGain, 10.0 * std::log10(*peak / *input), 1e-3);
        EXPECT_NEAR(*gain, *budgetGain, 1e-3);
        // Two equal half waves over soil, fed in phase: a few dBi.
        EXPECT_GT(*gain, 3.0);
        EXPECT_LT(*gain, 15.0);
        for (const int col : {3, 5, 6, 7})
            EXPECT_EQ(budget.Value(col, 0).trimmed().toStdString(), "---") << col;
    }
}

}  // namespace sphere_figures
