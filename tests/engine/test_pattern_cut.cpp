// The peak of a far-field grid and the front-to-rear and front-to-back
// ratios of the cuts through it, as the results grid forms them: the peak
// of tied maxima and every ratio the same whatever rounding the powers
// carry, a ratio left out where the grid lacks its direction, and on
// patterns without ties the figures of the quarter rule over a whole circle.
#include "engine/FeederTuner.h"
#include "engine/PatternCut.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace patterncuttest {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

struct Vec {
    double x, y, z;
};
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The far field at (theta, phi): E-phi and E-theta.
using Field = std::function<void(double theta, double phi, complexd& ePhi, complexd& eTheta)>;

Vec ThetaHat(double t, double p)
{
    return {std::cos(t) * std::cos(p), std::cos(t) * std::sin(p), -std::sin(t)};
}
Vec PhiHat(double p) { return {-std::sin(p), std::cos(p), 0.0}; }
Vec RHat(double t, double p)
{
    return {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
}

// A short dipole along `a`.
Field Dipole(Vec a)
{
    return [a](double t, double p, complexd& ePhi, complexd& eTheta) {
        eTheta = complexd(Dot(a, ThetaHat(t, p)), 0.3 * Dot(a, ThetaHat(t, p)));
        ePhi = complexd(Dot(a, PhiHat(p)), 0.3 * Dot(a, PhiHat(p)));
    };
}

// A small loop whose axis is `a`: the dipole's field turned a quarter.
Field Loop(Vec a)
{
    return [a](double t, double p, complexd& ePhi, complexd& eTheta) {
        eTheta = complexd(0.0, Dot(a, PhiHat(p)));
        ePhi = complexd(0.0, -Dot(a, ThetaHat(t, p)));
    };
}

// A half-wave dipole along z.
void HalfWave(double t, double, complexd& ePhi, complexd& eTheta)
{
    const double s = std::sin(t);
    ePhi = 0.0;
    eTheta = s == 0.0 ? 0.0 : std::cos(0.5 * kPi * std::cos(t)) / s;
}

// A far-field grid as the far-field step lays it out, with its settings.
struct Grid {
    const char* name;
    int environment;
    int option;
    double phiStart, phiStep;
    std::uint16_t phiCount;
    double thetaStart, thetaStep;
    std::uint16_t thetaCount;
};

struct Grids {
    std::vector<complexd> ePhi, eTheta;
    std::vector<const complexd*> phiRows, thetaRows;
};

// The grid's fields, each value times (1 + noise u) with u uniform in
// [-1, 1] from `draw`, as another machine's rounding moves it.
Grids Fill(const Grid& g, const Field& field, double noise, std::mt19937_64& draw)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Grids out;
    const std::size_t n = std::size_t{g.phiCount} * g.thetaCount;
    out.ePhi.resize(n);
    out.eTheta.resize(n);
    for (std::size_t p = 0; p < g.phiCount; ++p)
        for (std::size_t t = 0; t < g.thetaCount; ++t) {
            const std::size_t k = p * g.thetaCount + t;
            field((g.thetaStart + t * g.thetaStep) * kDeg, (g.phiStart + p * g.phiStep) * kDeg,
                  out.ePhi[k], out.eTheta[k]);
            out.ePhi[k] *= 1.0 + noise * unit(draw);
            out.eTheta[k] *= 1.0 + noise * unit(draw);
        }
    for (std::size_t p = 0; p < g.phiCount; ++p) {
        out.phiRows.push_back(out.ePhi.data() + p * g.thetaCount);
        out.thetaRows.push_back(out.eTheta.data() + p * g.thetaCount);
    }
    return out;
}

// The peak and the ratios of the cuts through it, as the results grid takes
// them, whatever the far-field option: the cut over phi at the peak's theta
// and the cut over theta at its phi, of whichever maximum tied with the
// peak holds their directions.
struct Figures {
    GridPeak peak;
    CutRatios horizontal;
    CutRatios vertical;
};

Figures FiguresOf(const Grid& g, const Grids& grids)
{
    Figures f;
    f.peak = FindGridPeak(grids.ePhi, grids.eTheta, g.thetaCount, kPatternTieFloor);
    const auto ratios = [&](std::uint8_t overPhi) {
        return PeakCutRatios(grids.phiRows.data(), grids.thetaRows.data(), g.phiCount, g.thetaCount,
                             overPhi, static_cast<std::uint16_t>(f.peak.phiIndex),
                             static_cast<std::uint16_t>(f.peak.thetaIndex), AppSettings,
                             kPatternTieFloor);
    };
    f.horizontal = ratios(1);
    f.vertical = ratios(0);
    return f;
}

class PatternCut : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        SetDefaultSettings(AppSettings);
    }
    void TearDown() override { AppSettings = saved_; }

    static void Use(const Grid& g)
    {
        AppSettings.EnvironmentKind = g.environment;
        AppSettings.FiniteSlab = 0;
        AppSettings.FarFieldOption = g.option;
        AppSettings.PhiStart = g.phiStart * kDeg;
        AppSettings.PhiStep = g.phiStep * kDeg;
        AppSettings.ThetaStart = g.thetaStart * kDeg;
        AppSettings.ThetaStep = g.thetaStep * kDeg;
    }

private:
    AppSettingsBlock saved_{AppSettingsBlock::ZeroFilled{}};
};

const Grid kFullSphere{"full sphere", 0, 0, 0, 10, 37, 0, 10, 19};
const Grid kFullSphereTurnLessStep{"full sphere, phi to 350", 0, 0, 0, 10, 36, 0, 5, 37};
const Grid kUpperHalfOverGround{"upper half over ground", 1, 0, 0, 10, 37, 0, 10, 10};
const Grid kUpperHalfInFreeSpace{"upper half in free space", 0, 0, 0, 10, 37, 0, 5, 19};
const Grid kVerticalHalfCircle{"one cut over theta 0..180", 0, 1, 0, 0, 1, 0, 5, 37};
const Grid kHorizontalCut{"one cut over phi at theta 90", 0, 2, 0, 5, 72, 90, 0, 1};

// Symmetric patterns whose maxima tie over a circle (and at the zenith,
// which every phi row holds), each power moved by a relative 1e-13 (seeded)
// as another machine's sums move it: the peak is the same direction for
// every seed, and every ratio is 0 or left out; a ratio is left out only
// where its direction is off the grid (never on a whole sphere), and shown
// where the grid holds it.
TEST_F(PatternCut, SymmetricPatternsKeepTheirPeakAndRatiosUnderRounding)
{
    // Whether each of F/R H, F/B H, F/R V, F/B V is shown (1), left out (0)
    // or either (-1).
    using Shown = std::array<int, 4>;
    constexpr Shown kAll{1, 1, 1, 1};
    struct Case {
        const char* name;
        Field field;
        const Grid& grid;
        Shown shown;
    };
    const Field zDipole = Dipole({0, 0, 1});
    const Field xDipole = Dipole({1, 0, 0});
    const Field yDipole = Dipole({0, 1, 0});
    const Field zLoop = Loop({0, 0, 1});
    const Field xLoop = Loop({1, 0, 0});
    const Case cases[] = {
        {"z dipole", zDipole, kFullSphere, kAll},
        {"x dipole", xDipole, kFullSphere, kAll},
        {"y dipole", yDipole, kFullSphere, kAll},
        {"z loop", zLoop, kFullSphere, kAll},
        {"x loop", xLoop, kFullSphere, kAll},
        {"half-wave z dipole", HalfWave, kFullSphere, kAll},
        {"y dipole", yDipole, kFullSphereTurnLessStep, kAll},
        {"x loop", xLoop, kFullSphereTurnLessStep, kAll},
        // The peak at the horizon: its back is the opposite horizon.
        {"z dipole", zDipole, kUpperHalfOverGround, kAll},
        // The peak at the zenith: its back, the nadir, is below the ground;
        // that of the maximum tied with it on the horizon is the opposite
        // horizon.
        {"y dipole", yDipole, kUpperHalfOverGround, kAll},
        {"x loop", xLoop, kUpperHalfOverGround, kAll},
        // Free space seen over the upper half only: the cut over theta is
        // half a circle, through the zenith; a maximum on the horizon has
        // its back on it, none the half turn behind it.
        {"y dipole", yDipole, kUpperHalfInFreeSpace, {1, 1, 0, 1}},
        {"z loop", zLoop, kUpperHalfInFreeSpace, {1, 1, 0, 1}},
        // One cut over theta from 0 to 180 degrees: the back of the
        // horizon's maximum and its rear lie in the other half-plane; the
        // cut over phi is one direction.
        {"half-wave z dipole", HalfWave, kVerticalHalfCircle, {0, 0, 0, 0}},
        {"z dipole", zDipole, kVerticalHalfCircle, {0, 0, 0, 0}},
        {"x dipole", xDipole, kVerticalHalfCircle, {0, 0, 0, 1}},
        // One cut over phi: the cut over theta is one direction.
        {"z dipole", zDipole, kHorizontalCut, {1, 1, 0, 0}},
        {"y loop", Loop({0, 1, 0}), kHorizontalCut, {1, 1, 0, 0}},
    };
    std::mt19937_64 draw(1609);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on the " + c.grid.name);
        Use(c.grid);
        const Figures exact = FiguresOf(c.grid, Fill(c.grid, c.field, 0.0, draw));
        for (int seed = 0; seed < 8; ++seed) {
            SCOPED_TRACE(seed);
            const Figures f = FiguresOf(c.grid, Fill(c.grid, c.field, 1e-13, draw));
            EXPECT_EQ(f.peak.phiIndex, exact.peak.phiIndex);
            EXPECT_EQ(f.peak.thetaIndex, exact.peak.thetaIndex);
            const std::array<std::optional<double>, 4> ratios = {
                f.horizontal.frontToRear, f.horizontal.frontToBack, f.vertical.frontToRear,
                f.vertical.frontToBack};
            for (std::size_t k = 0; k < ratios.size(); ++k) {
                SCOPED_TRACE(k);
                if (ratios[k]) {
                    EXPECT_EQ(*ratios[k], 0.0);
                }
                if (c.shown[k] >= 0) {
                    EXPECT_EQ(ratios[k].has_value(), c.shown[k] == 1);
                }
            }
        }
    }
}

// A pattern of power `power`(theta, phi) (radians), all of it in E-theta.
Field PowerPattern(std::function<double(double, double)> power)
{
    return [power](double t, double p, complexd& ePhi, complexd& eTheta) {
        ePhi = 0.0;
        eTheta = std::sqrt(power(t, p));
    };
}

const Grid kFullSphereCustom{"full sphere, custom", 0, 3, 0, 10, 36, 0, 10, 19};
const Grid kVerticalFullTurn{"one cut over theta -180..175", 0, 1, 0, 0, 1, -180, 5, 72};
const Grid kSinglePoint{"single direction", 0, 0, 0, 0, 1, 90, 0, 1};
const Grid kQuarter{"phi and theta 0..90", 0, 0, 0, 10, 10, 0, 10, 10};

// The ratios of every kind of cut through the maximum and of every way
// maxima tie, each power also moved by a relative 1e-13 (seeded) as
// another machine's sums move it: a ratio is the grid's where it holds
// its directions, of whichever maximum tied with the peak holds them
// (the first in the grid's order), left out only where none does, and 0
// never stands for a ratio left out.
TEST_F(PatternCut, RatiosOfEveryCutKindAndTiePattern)
{
    constexpr double kOut = std::numeric_limits<double>::quiet_NaN();
    // A beam along +x whose rear maximum lies a quarter turn off it and
    // whose back is its floor.
    const Field beam = PowerPattern([](double t, double p) {
        const double c = (1.0 + std::sin(t) * std::cos(p)) / 2.0;
        return c * c + 0.01;
    });
    const double rear = 10.0 * std::log10(1.01 / 0.26);
    const double back = 10.0 * std::log10(1.01 / 0.01);
    // The same along +z: one direction, which every phi row holds.
    const Field zenithBeam = PowerPattern([](double t, double) {
        const double c = (1.0 + std::cos(t)) / 2.0;
        return c * c + 0.01;
    });
    // A maximum at the zenith tied with maxima on the horizon at phi 90 and
    // 180, whose backs (phi 270 and 0) hold a tenth and a fifth of it.
    const Field zenithAndHorizon = PowerPattern([](double t, double p) {
        const int phi = static_cast<int>(std::lround(p / kDeg)) % 360;
        const double g = phi == 90 || phi == 180 ? 1.0 : phi == 270 ? 0.1 : phi == 0 ? 0.2 : 0.5;
        return std::max(std::cos(t) * std::cos(t), std::sin(t) * std::sin(t) * g);
    });
    struct Case {
        const char* name;
        Field field;
        const Grid& grid;
        std::array<double, 4> ratios;  // F/R H, F/B H, F/R V, F/B V; NaN left out
    };
    const Case cases[] = {
        {"unique maximum", beam, kFullSphere, {rear, back, rear, back}},
        // "Custom": the cut over theta is its half-plane alone.
        {"unique maximum", beam, kFullSphereCustom, {rear, back, kOut, kOut}},
        // One cut over theta: no cut over phi; over half a circle, the back
        // and the half turn behind the horizon lie off it.
        {"unique maximum", beam, kVerticalHalfCircle, {kOut, kOut, kOut, kOut}},
        {"unique maximum", beam, kVerticalFullTurn, {kOut, kOut, rear, back}},
        {"unique maximum", beam, kHorizontalCut, {rear, back, kOut, kOut}},
        {"unique maximum", beam, kSinglePoint, {kOut, kOut, kOut, kOut}},
        // Over a ground the rear of the horizon is the other side of the
        // zenith, whose largest is the zenith.
        {"unique maximum", beam, kUpperHalfOverGround, {rear, back, rear, back}},
        {"unique maximum", beam, kUpperHalfInFreeSpace, {rear, back, kOut, back}},
        // The zenith, a cut over phi of one direction: 0 dB; its back is
        // the nadir.
        {"zenith of every row",
         zenithBeam,
         kFullSphere,
         {0.0, 0.0, 10.0 * std::log10(1.01 / 0.26), 10.0 * std::log10(1.01 / 0.01)}},
        {"zenith of every row", zenithBeam, kUpperHalfInFreeSpace, {0.0, 0.0, kOut, kOut}},
        // Tied maxima on the y-z circle and at the zenith: the first whose
        // back lies on the grid is on the horizon at phi 90.
        {"x dipole, tied", Dipole({1, 0, 0}), kUpperHalfInFreeSpace, {0.0, 0.0, kOut, 0.0}},
        {"zenith and horizon, tied", zenithAndHorizon, kUpperHalfOverGround, {0.0, 0.0, 0.0, 10.0}},
        {"zenith and horizon, tied", zenithAndHorizon, kFullSphere, {0.0, 0.0, 0.0, 0.0}},
        // Tied maxima none of whose backs or rears lies on the grid.
        {"z dipole, tied", Dipole({0, 0, 1}), kQuarter, {kOut, kOut, kOut, kOut}},
        {"z dipole, tied", Dipole({0, 0, 1}), kVerticalHalfCircle, {kOut, kOut, kOut, kOut}},
    };
    std::mt19937_64 draw(4404);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on the " + c.grid.name);
        Use(c.grid);
        for (const double noise : {0.0, 1e-13, 1e-13, 1e-13}) {
            SCOPED_TRACE(noise);
            const Figures f = FiguresOf(c.grid, Fill(c.grid, c.field, noise, draw));
            const std::array<std::optional<double>, 4> got = {
                f.horizontal.frontToRear, f.horizontal.frontToBack, f.vertical.frontToRear,
                f.vertical.frontToBack};
            for (std::size_t k = 0; k < got.size(); ++k) {
                SCOPED_TRACE(k);
                if (std::isnan(c.ratios[k])) {
                    EXPECT_FALSE(got[k]) << *got[k];
                    continue;
                }
                if (!got[k]) {
                    ADD_FAILURE() << "left out";
                    continue;
                }
                if (c.ratios[k] == 0.0)
                    EXPECT_EQ(*got[k], 0.0);
                else
                    EXPECT_NEAR(*got[k], c.ratios[k], 1e-9);
            }
        }
    }
}

// The first of tied maxima in the grid's order (phi outer, theta inner) is
// the peak, wherever rounding puts the largest: a zenith maximum is named
// with the first phi row.
TEST_F(PatternCut, PeakIsTheFirstTiedDirectionInGridOrder)
{
    struct Case {
        const char* name;
        std::vector<double> power;  // 3 phi rows of 3 thetas
        std::size_t phi, theta;
    };
    const double a = 1.0 + 1e-12;  // tied with 1
    const Case cases[] = {
        {"largest by rounding later", {0.5, 1.0, 0.2, 0.1, a, 0.3, 0.2, a, 0.3}, 0, 1},
        {"zenith in every row", {1.0, 0.5, 0.1, a, 0.5, 0.1, 1.0, 0.5, 0.1}, 0, 0},
        {"a clear maximum", {0.5, 1.0, 0.2, 0.1, 1.01, 0.3, 0.2, 1.0, 0.3}, 1, 1},
        {"silent", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<complexd> ePhi, eTheta;
        for (double p : c.power) {
            ePhi.push_back(std::sqrt(0.25 * p));
            eTheta.push_back(complexd(0.0, std::sqrt(0.75 * p)));
        }
        const GridPeak peak = FindGridPeak(ePhi, eTheta, 3, kPatternTieFloor);
        EXPECT_EQ(peak.phiIndex, c.phi);
        EXPECT_EQ(peak.thetaIndex, c.theta);
        double largest = 0.0;
        for (double p : c.power)
            largest = std::max(largest, p);
        EXPECT_NEAR(peak.density, largest, 1e-15);
    }
}

// The quarter rule of a cut that covers a whole circle in c samples (the
// last of equal maxima the front, e = c / 4 samples a quarter turn), as the
// ratios were formed before they were taken from the directions: on a
// whole sphere and a whole turn of phi the two agree.
std::array<double, 2> QuarterRule(const std::vector<double>& P)
{
    const std::size_t c = P.size();
    double front = 0.0;
    std::size_t u = 0;
    for (std::size_t i = 0; i < c; ++i)
        if (P[i] >= front) {
            front = P[i];
            u = i;
        }
    const std::size_t e = c / 4;
    const auto at = [&](std::size_t i) { return P[i % c]; };
    double rear = 0.0;
    const auto scan = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i <= to; ++i)
            rear = std::max(rear, at(i));
    };
    std::size_t back = 0;
    if (u <= e) {
        scan(u + e, u + 3 * e);
        back = u + 2 * e;
    } else if (u <= 2 * e) {
        scan(u + e, c - 1);
        scan(0, u - e);
        back = u + 2 * e;
    } else if (u <= 3 * e) {
        scan(u + e, c - 1);
        scan(0, u - e);
        back = u - 2 * e;
    } else {
        scan(u - 3 * e, u - e);
        back = u - 2 * e;
    }
    return {10.0 * std::log10(front / rear), 10.0 * std::log10(front / at(back))};
}

// Seeded random patterns of three short dipoles at random places and
// phases, on a whole sphere in free space: the peak is the largest power's
// direction and the ratios are those of the quarter rule, as before.
TEST_F(PatternCut, PatternsWithoutTiesKeepTheirFigures)
{
    Use(kFullSphere);
    const Grid& g = kFullSphere;
    std::mt19937_64 draw(77);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int model = 0; model < 40; ++model) {
        SCOPED_TRACE(model);
        struct Element {
            Vec axis, place;
            complexd current;
        };
        std::vector<Element> elements;
        for (int m = 0; m < 3; ++m)
            elements.push_back({{unit(draw), unit(draw), unit(draw)},
                                {2 * unit(draw), 2 * unit(draw), 2 * unit(draw)},
                                {unit(draw), unit(draw)}});
        const Field field = [&](double t, double p, complexd& ePhi, complexd& eTheta) {
            ePhi = eTheta = 0.0;
            for (const Element& e : elements) {
                const complexd w = e.current * std::polar(1.0, Dot(e.place, RHat(t, p)));
                eTheta += w * Dot(e.axis, ThetaHat(t, p));
                ePhi += w * Dot(e.axis, PhiHat(p));
            }
        };
        const Grids grids = Fill(g, field, 0.0, draw);
        const Figures f = FiguresOf(g, grids);

        const auto power = [&](std::size_t p, std::size_t t) {
            const std::size_t k = p * g.thetaCount + t;
            return std::norm(grids.ePhi[k]) + std::norm(grids.eTheta[k]);
        };
        std::size_t best = 0;
        for (std::size_t k = 1; k < grids.ePhi.size(); ++k)
            if (power(k / g.thetaCount, k % g.thetaCount) >
                power(best / g.thetaCount, best % g.thetaCount))
                best = k;
        // The same direction (phi 0 and 360, and the zenith of every row,
        // are one direction each).
        const auto direction = [&](std::size_t p, std::size_t t) {
            return RHat((g.thetaStart + t * g.thetaStep) * kDeg,
                        (g.phiStart + p * g.phiStep) * kDeg);
        };
        ASSERT_NEAR(Dot(direction(f.peak.phiIndex, f.peak.thetaIndex),
                        direction(best / g.thetaCount, best % g.thetaCount)),
                    1.0, 1e-12);

        std::vector<double> overPhi;
        for (std::size_t p = 0; p < g.phiCount; ++p)
            overPhi.push_back(power(p, f.peak.thetaIndex));
        // Theta down this half-plane, then up the opposite one (phi 180
        // degrees on), the zenith once more at the end.
        const std::size_t k = f.peak.phiIndex;
        const std::size_t opposite = k >= 18 ? k - 18 : k + 18;
        std::vector<double> overTheta;
        for (std::size_t t = 0; t < g.thetaCount; ++t)
            overTheta.push_back(power(k, t));
        for (std::size_t t = g.thetaCount - 1; t-- > 0;)
            overTheta.push_back(power(opposite, t));

        const std::array<double, 2> h = QuarterRule(overPhi);
        const std::array<double, 2> v = QuarterRule(overTheta);
        ASSERT_TRUE(f.horizontal.frontToRear && f.horizontal.frontToBack &&
                    f.vertical.frontToRear && f.vertical.frontToBack);
        EXPECT_NEAR(*f.horizontal.frontToRear, h[0], 1e-12);
        EXPECT_NEAR(*f.horizontal.frontToBack, h[1], 1e-12);
        EXPECT_NEAR(*f.vertical.frontToRear, v[0], 1e-12);
        EXPECT_NEAR(*f.vertical.frontToBack, v[1], 1e-12);
    }
}

}  // namespace patterncuttest
