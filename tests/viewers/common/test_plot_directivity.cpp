// The directivity every viewer shows of a far-field plot, formed once from
// its power figures: input minus loss where that gives the radiated power;
// where it does not, the power the covering sphere carries (its average
// density, on a cut or a partial grid as on the whole sphere), as the
// results grid takes it; over the lossy grounds the average density.
#include "viewers/common/PlotDirectivity.h"

#include "support/PlotRefusalReasons.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

namespace {

using namespace testsupport::plotreasons;

constexpr double kArea = 4.0 * std::numbers::pi;  // of 1 m
constexpr double kPeak = 1e-3;                    // W/m^2
constexpr double kPeakEirp = kArea * kPeak;       // W
constexpr double kLoopIn = 38.43;                 // W, the copper loop's at 1 kHz
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct DirectivityCase {
    const char* name;
    PowerFigures figures;
    double directivity;  // at the peak; NaN: left out with `reason`
    const char* reason;
};

// Distance, peak, average, input, loss, ground, peak over the whole sphere.
const DirectivityCase kCases[] = {
    {"LosslessInFreeSpace",
     {1.0, kPeak, kPeak / 1.64, 0.008, 0.0, 0, true},
     kPeakEirp / 0.008,
     nullptr},
    {"LossyInFreeSpace",
     {1.0, kPeak, kPeak / 1.64, 0.01, 0.004, 0, true},
     kPeakEirp / 0.006,
     nullptr},
    {"LossyCustomCut", {1.0, kPeak, kPeak / 1.64, 10.0, 4.0, 0, false}, kPeakEirp / 6.0, nullptr},
    {"LossyOverAPerfectGround",
     {1.0, kPeak, kPeak / 3.3, 0.01, 0.006, 1, true},
     kPeakEirp / 0.004,
     nullptr},
    {"OverARealGround", {1.0, kPeak, kPeak / 7.0, 10.0, 9.999999, 2, false}, 7.0, nullptr},
    {"OverASubstrate", {1.0, kPeak, kPeak / 5.0, 10.0, 10.0, 3, true}, 5.0, nullptr},
    // The copper loop at 1 kHz: its loss written as the whole input, its
    // sphere carrying 1.5 times less than its peak would.
    {"VeryLossyOverTheWholeSphere",
     {1.0, kPeak, kPeak / 1.5, kLoopIn, kLoopIn, 0, true},
     1.5,
     nullptr},
    {"VeryLossyOverAPerfectGround",
     {1.0, kPeak, kPeak / 3.0, kLoopIn, kLoopIn, 1, true},
     3.0,
     nullptr},
    {"VeryLossyLossAboveTheInput",
     {1.0, kPeak, kPeak / 1.5, kLoopIn, kLoopIn + 2.3e-8, 0, true},
     1.5,
     nullptr},
    // Input minus loss (6.47e-9 W) more than the whole sphere's pattern
    // radiates: the sphere's power instead.
    {"VeryLossyMoreThanThePatternRadiates",
     {1.0, 1e-17, 1e-17 / 1.5, kLoopIn, kLoopIn - 6.47e-9, 0, true},
     1.5,
     nullptr},
    // A cut or a partial grid: its average density is still the run's
    // covering sphere's, and the results grid forms its directivity over it.
    {"VeryLossyCustomCut", {1.0, kPeak, kPeak / 1.5, kLoopIn, kLoopIn, 0, false}, 1.5, nullptr},
    {"VeryLossyCustomCutOverAPerfectGround",
     {1.0, kPeak, kPeak / 3.0, kLoopIn, kLoopIn, 1, false},
     3.0,
     nullptr},
    // A partial grid away from the main lobe: its peak lies below the
    // sphere's average, and the grid shows that directivity below 0 dBi.
    {"VeryLossyPartialGridOffTheLobe",
     {1.0, kPeak, kPeak / 0.25, kLoopIn, kLoopIn, 0, false},
     0.25,
     nullptr},
    {"VeryLossyCustomCutWithoutAnAverageDensity",
     {1.0, kPeak, 0.0, kLoopIn, kLoopIn, 0, false},
     kNaN,
     kWithinRounding},
    {"VeryLossyWithoutAnAverageDensity",
     {1.0, kPeak, 0.0, kLoopIn, kLoopIn, 0, true},
     kNaN,
     kWithinRounding},
    {"VeryLossyAverageBelowTheNormalRange",
     {1.0, kPeak, std::numeric_limits<double>::denorm_min(), kLoopIn, kLoopIn, 0, true},
     kNaN,
     kWithinRounding},
    // An average density below the normal range leaves it out even where
    // the directivity over it is a number (1e10 here).
    {"VeryLossySubnormalAverageUnderATinyPeak",
     {1.0, 1e-300, 1e-310, kLoopIn, kLoopIn, 0, true},
     kNaN,
     kWithinRounding},
    {"VeryLossyAverageDensityOfNaN",
     {1.0, kPeak, kNaN, kLoopIn, kLoopIn, 0, true},
     kNaN,
     kWithinRounding},
    {"RealGroundWithoutAnAverageDensity",
     {1.0, kPeak, 0.0, 10.0, 1.0, 2, true},
     kNaN,
     kAverageNearZero},
};

TEST(PlotDirectivity, FormsTheDirectivityAtThePeakOrLeavesItOutWithItsReason)
{
    for (const DirectivityCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const DirectivityBasis basis = PlotDirectivityBasis(c.figures);
        const double area = kArea * c.figures.Distance * c.figures.Distance;
        if (c.reason) {
            ASSERT_NE(basis.leftOut, nullptr);
            EXPECT_STREQ(basis.leftOut, c.reason);
            EXPECT_EQ(PlotDirectivity(basis, c.figures.PeakDensity, area), 0.0);
            continue;
        }
        ASSERT_EQ(basis.leftOut, nullptr) << basis.leftOut;
        const double d = PlotDirectivity(basis, c.figures.PeakDensity, area);
        EXPECT_NEAR(10.0 * std::log10(d), 10.0 * std::log10(c.directivity), 1e-9);
        // A sample at half the peak's density reads half the directivity.
        EXPECT_NEAR(PlotDirectivity(basis, 0.5 * c.figures.PeakDensity, area) / d, 0.5, 1e-12);
    }
}

// The sphere's power stands in only for a directivity the viewer holds: the
// 3D viewer's single precision leaves out what the doubles would still show.
TEST(PlotDirectivity, SpheresPowerWithinWhatTheViewerHolds)
{
    const struct {
        const char* name;
        double average;
        double largest;
        bool shown;
    } cases[] = {
        {"WithinTheDoubles", kPeak / 1e300, std::numeric_limits<double>::max(), true},
        {"PastTheFloats", kPeak / 1e300, std::numeric_limits<float>::max(), false},
        {"WithinTheFloats", kPeak / 1e30, std::numeric_limits<float>::max(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DirectivityBasis basis =
            PlotDirectivityBasis({1.0, kPeak, c.average, kLoopIn, kLoopIn, 0, true}, c.largest);
        EXPECT_EQ(basis.leftOut == nullptr, c.shown);
        if (!c.shown) {
            EXPECT_STREQ(basis.leftOut, kWithinRounding);
        }
    }
}

// Drawn figures over every ground: whether the record's peak is the whole
// sphere's changes no directivity but the one a whole sphere's pattern
// contradicts (below 0 dBi over input minus loss). A directivity over input
// minus loss or over the average density reads as it did on the whole
// sphere, and where input minus loss is noise every grid reads the sphere's
// Pk / Pa.
TEST(PlotDirectivity, CoverOfTheSphereChangesNoDrawnDirectivity)
{
    std::mt19937_64 draw(20261216);
    std::uniform_real_distribution<double> exponent(-12.0, 3.0), share(0.0, 1.0);
    std::uniform_int_distribution<int> ground(0, 3);
    const auto logDraw = [&] { return std::pow(10.0, exponent(draw)); };
    int sphereStandsIn = 0;
    for (int n = 0; n < 20000; ++n) {
        PowerFigures f;
        f.Distance = logDraw();
        f.PeakDensity = logDraw();
        f.AverageDensity = f.PeakDensity * (0.05 + share(draw));
        f.InputPower = logDraw();
        // A loss anywhere from none to the whole input, and one that rounds
        // to it (a very lossy model's).
        const double lossShare = share(draw);
        f.StructureLoss = lossShare < 0.2 ? f.InputPower : f.InputPower * lossShare;
        f.GroundKind = ground(draw);
        SCOPED_TRACE(n);
        f.PeakOverWholeSphere = true;
        const DirectivityBasis whole = PlotDirectivityBasis(f);
        f.PeakOverWholeSphere = false;
        const DirectivityBasis part = PlotDirectivityBasis(f);
        ASSERT_EQ(part.leftOut, nullptr) << part.leftOut;
        const double area = kArea * f.Distance * f.Distance;
        const double d = PlotDirectivity(part, f.PeakDensity, area);
        if (whole.leftOut == nullptr && whole.overRadiatedPower == part.overRadiatedPower) {
            EXPECT_EQ(PlotDirectivity(whole, f.PeakDensity, area), d);
        }
        if (!DirectivityOverRadiatedPower(f.GroundKind) ||
            !RadiatedPowerResolved(f.InputPower, f.StructureLoss)) {
            EXPECT_FALSE(part.overRadiatedPower);
            EXPECT_EQ(d, f.PeakDensity / f.AverageDensity);
            sphereStandsIn += DirectivityOverRadiatedPower(f.GroundKind) ? 1 : 0;
        } else {
            EXPECT_TRUE(part.overRadiatedPower);
            EXPECT_EQ(d, area * f.PeakDensity / (f.InputPower - f.StructureLoss));
        }
    }
    // The draw reaches the very lossy records the change is about.
    EXPECT_GT(sphereStandsIn, 1000);
}

}  // namespace
