// Low horizontal and vertical dipoles over poor, average and sea-water soil,
// with the ground method that solves over the perfect ground's image
// (Sommerfeld-Wait/Asymptotic) and with the reflection-weighted image, as a
// user gets them (File > Import Wires > NEC, Run ALL): no efficiency above
// 100 % and no gain above the directivity is shown, in the results grid or
// the Power Budget. Where the power the far-field sphere collects exceeds
// the input power, the gain and efficiency are left out, the notes name the
// cause and, for the first method, the method that fits; where it does not,
// they are shown as the sphere's power over the input power.
#include "deck_run_fixture.h"

#include "results/ResultLists.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <string>

namespace ground_power_figures {

constexpr int kDir = 6, kGain = 7, kEff = 8;
// Power Budget columns: input power, radiated power (W), efficiency (%),
// average power density (W/m²).
constexpr int kBudgetInput = 2, kBudgetRadiated = 3, kBudgetEff = 5, kBudgetAverage = 14;
// The Power Budget's columns formed from the radiated power: radiated power,
// efficiency, gain, average EIRP (W, dBW) and the balance column (ground
// loss); left out together wherever the grid leaves out the efficiency. And
// those of the pattern alone (directivity, peak EIRP, densities), always
// shown.
constexpr int kFromRadiated[] = {3, 5, 8, 9, 10, 11, 22};
constexpr int kOfThePattern[] = {6, 7, 12, 13, 14, 15};

// The power the far-field sphere collects, from the budget's average
// density of row 0.
std::optional<double> SpherePower(const ResultTable& budget)
{
    const std::optional<double> density = GridNumber(budget.Value(kBudgetAverage, 0).trimmed());
    if (!density)
        return std::nullopt;
    const double r = AppSettings.FarFieldDistance;
    return 4.0 * std::numbers::pi * r * r * *density;
}

// Every column of the budget's row 0 formed from the radiated power is left
// out ("---") exactly where the grid leaves out the efficiency; the
// pattern's own are shown.
void ExpectBudgetLeavesOutWithTheGrid(const ResultTable& budget, bool gridShowsEfficiency)
{
    for (const int c : kFromRadiated) {
        SCOPED_TRACE("budget column " + std::to_string(c));
        const QString cell = budget.Value(c, 0).trimmed();
        if (gridShowsEfficiency)
            EXPECT_TRUE(GridNumber(cell).has_value()) << cell.toStdString();
        else
            EXPECT_EQ(cell.toStdString(), "---");
    }
    for (const int c : kOfThePattern) {
        SCOPED_TRACE("budget column " + std::to_string(c));
        EXPECT_TRUE(GridNumber(budget.Value(c, 0).trimmed()).has_value())
            << budget.Value(c, 0).toStdString();
    }
}

constexpr const char* kExceeds = "exceeds the input power by more than both their errors";
constexpr const char* kMethodFits = "the Reflection Coeff./Asymptotic method fits";

struct Soil {
    const char* name;
    double epsR;
    double sigma;  // S/m
};
const Soil kSoils[] = {{"poor", 5.0, 0.001}, {"average", 13.0, 0.005}, {"sea water", 80.0, 5.0}};

struct Method {
    const char* name;
    int card;  // the GN card's ground type
    bool perfectImage;
};
const Method kMethods[] = {{"Sommerfeld-Wait/Asymptotic", 2, true},
                           {"Reflection Coeff./Asymptotic", 0, false}};

// Heights of the lower end above the soil, in wavelengths.
const double kHeights[] = {0.01, 0.05, 0.2};

// A dipole of 0.48 wavelength, 11 segments, at 7.1 MHz, horizontal along x
// at `height` wavelengths or vertical from there up, on a 10 by 15 degree
// grid of the upper half space.
std::string Deck(bool horizontal, double height, const Soil& soil, const Method& method)
{
    const double lambda = 299.792458 / 7.1;
    const double half = 0.24 * lambda;
    const double z = height * lambda;
    char text[512];
    if (horizontal)
        std::snprintf(text, sizeof text, "GW 1 11 %.9g 0 %.9g %.9g 0 %.9g 0.001\n", -half, z, half,
                      z);
    else
        std::snprintf(text, sizeof text, "GW 1 11 0 0 %.9g 0 0 %.9g 0.001\n", z, z + 2.0 * half);
    std::string deck = std::string("CM low dipole\nCE\n") + text + "GE 1\n";
    std::snprintf(text, sizeof text, "GN %d 0 0 0 %.9g %.9g\n", method.card, soil.epsR, soil.sigma);
    deck += text;
    deck += "EX 0 1 6 0 1 0\nFR 0 1 0 0 7.1 0\nRP 0 10 25 1000 0 0 10 15\nEN\n";
    return deck;
}

class GroundPowerFigures : public DeckRunTest {};

TEST_F(GroundPowerFigures, NoEfficiencyAbove100NoGainAboveDirectivity)
{
    int leftOut = 0;
    for (const Method& method : kMethods)
        for (const Soil& soil : kSoils)
            for (const bool horizontal : {true, false})
                for (const double height : kHeights) {
                    const std::string deck = Deck(horizontal, height, soil, method);
                    SCOPED_TRACE(deck);
                    QString failure;
                    QStringList boxes;
                    TForm_Main& w = RunAllOnDeckText(deck, failure, boxes);
                    ASSERT_EQ(failure, "");
                    EXPECT_EQ(boxes, QStringList());
                    const QString notes = w.MemoSide->toPlainText();
                    SCOPED_TRACE(notes.toStdString());
                    const std::vector<QStringList> rows = GridRows(w);
                    ASSERT_EQ(rows.size(), 1u);
                    const std::optional<double> dir = GridNumber(rows[0][kDir]);
                    const std::optional<double> gain = GridNumber(rows[0][kGain]);
                    const std::optional<double> eff = GridNumber(rows[0][kEff]);
                    const ResultTable budget = PowerBudgetTable();
                    const std::optional<double> input =
                        GridNumber(budget.Value(kBudgetInput, 0).trimmed());
                    const std::optional<double> sphere = SpherePower(budget);
                    const std::optional<double> budgetEff =
                        GridNumber(budget.Value(kBudgetEff, 0).trimmed());
                    // The input power, the sphere's densities and the
                    // directivity are shown in every case; the radiated
                    // power and all formed from it where the efficiency is.
                    ASSERT_TRUE(input && sphere && dir);
                    EXPECT_EQ(budgetEff.has_value(), eff.has_value());
                    EXPECT_EQ(gain.has_value(), eff.has_value());
                    ExpectBudgetLeavesOutWithTheGrid(budget, eff.has_value());
                    const double share = *sphere / *input;
                    if (eff) {
                        EXPECT_LE(*eff, 100.0 * (1.0 + 1e-3));
                        EXPECT_LE(*gain, *dir + 0.005);
                        // Shown as the sphere's power over the input power.
                        EXPECT_NEAR(*eff, 100.0 * share, 1e-3 * *eff);
                        EXPECT_NEAR(*budgetEff, *eff, 1e-3 * *eff);
                        EXPECT_FALSE(notes.contains(kExceeds));
                    } else {
                        ++leftOut;
                        // Left out only where the sphere holds more than goes
                        // in, and the words say so.
                        EXPECT_GT(share, 1.0);
                        EXPECT_TRUE(notes.contains(kExceeds));
                        EXPECT_EQ(notes.contains(kMethodFits), method.perfectImage);
                    }
                    // A sphere below the input power is never left out.
                    if (share < 1.0) {
                        EXPECT_TRUE(eff.has_value());
                    }
                }
    // The low horizontal dipoles over the image of a perfect ground give off
    // more than they take: some are left out.
    EXPECT_GT(leftOut, 0);
}

// Held out: seeded small models over a real ground (a wire of drawn length,
// tilt, height and load over drawn soil, by the three ground methods): the
// efficiency and gain are left out exactly where the sphere holds more than
// goes in, and wherever they are shown they are what they were before,
// the sphere's power over the input power.
TEST_F(GroundPowerFigures, DrawnModelsLeftOutOnlyWhereTheSphereExceedsTheInput)
{
    std::mt19937 draw(7103);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* const grounds[] = {"GN 2 0 0 0 %.9g %.9g\n", "GN 0 0 0 0 %.9g %.9g\n",
                                   "GN 2 16 0 0 %.9g %.9g 2.5 0.001\n"};
    for (int k = 0; k < 16; ++k) {
        const double frequency = 3.0 + 27.0 * unit(draw);  // MHz
        const double lambda = 299.792458 / frequency;
        const double length = lambda * (0.2 + 0.4 * unit(draw));
        const double tilt = 0.5 * std::numbers::pi * std::pow(unit(draw), 2.0);  // from horizontal
        const double height = lambda * (0.003 + 0.15 * unit(draw));
        const double epsR = 4.0 + 76.0 * unit(draw);
        const double sigma = std::pow(10.0, -3.0 + 3.7 * unit(draw));
        const double load = unit(draw) < 0.3 ? 20.0 * unit(draw) : 0.0;
        const double dx = length * std::cos(tilt);
        const double dz = length * std::sin(tilt);
        char text[256];
        std::string deck = "CM drawn\nCE\n";
        std::snprintf(text, sizeof text, "GW 1 11 %.9g 0 %.9g %.9g 0 %.9g 0.001\nGE 1\n", -0.5 * dx,
                      height, 0.5 * dx, height + dz);
        deck += text;
        if (load > 0.0) {
            std::snprintf(text, sizeof text, "LD 0 1 6 6 %.9g 0 0\n", load);
            deck += text;
        }
        std::snprintf(text, sizeof text, grounds[k % 3], epsR, sigma);
        deck += text;
        std::snprintf(text, sizeof text,
                      "EX 0 1 6 0 1 0\nFR 0 1 0 0 %.9g 0\nRP 0 10 25 1000 0 0 10 15\nEN\n",
                      frequency);
        deck += text;
        SCOPED_TRACE(deck);
        QString failure;
        QStringList boxes;
        TForm_Main& w = RunAllOnDeckText(deck, failure, boxes);
        ASSERT_EQ(failure, "");
        const std::vector<QStringList> rows = GridRows(w);
        ASSERT_EQ(rows.size(), 1u);
        const ResultTable budget = PowerBudgetTable();
        const std::optional<double> input = GridNumber(budget.Value(kBudgetInput, 0).trimmed());
        const std::optional<double> sphere = SpherePower(budget);
        ASSERT_TRUE(input && sphere);
        const double share = *sphere / *input;
        const std::optional<double> eff = GridNumber(rows[0][kEff]);
        ExpectBudgetLeavesOutWithTheGrid(budget, eff.has_value());
        if (eff) {
            // The radiated power shown is the sphere's.
            const std::optional<double> radiated =
                GridNumber(budget.Value(kBudgetRadiated, 0).trimmed());
            ASSERT_TRUE(radiated.has_value());
            EXPECT_NEAR(*radiated, *sphere, 1e-5 * *sphere);
        }
        if (share <= 1.0) {
            ASSERT_TRUE(eff.has_value());
        }
        if (eff) {
            EXPECT_NEAR(*eff, 100.0 * share, 1e-3 * *eff);
            EXPECT_LE(*eff, 100.0 * (1.0 + 1e-3));
        } else {
            EXPECT_GT(share, 1.0);
            EXPECT_TRUE(w.MemoSide->toPlainText().contains(kExceeds));
        }
    }
}

}  // namespace ground_power_figures
