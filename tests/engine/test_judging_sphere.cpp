// The judging sphere (JudgingSphereOf): its steps integrate the power
// pattern of any currents inside the structure's box (and its image over a
// ground) within the error the far-field step estimates for it
// (SphereIntegrationError), where the user's coarse grids miss the lobes;
// the two halves of the rule that holds input minus loss to the sphere's
// power (RadiatedPowerHeldToSphere), each failing alone.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "engine/InputJudgement.h"
#include "engine/Quadrature.h"
#include "engine/engine_test_support.h"

namespace judging_sphere {

using namespace enginetest;

constexpr double kPi = std::numbers::pi;
constexpr double kLight = 299792458.0;

// The trapezoidal integral of `density` (theta, phi) over the grid of
// `phiStep` over a turn and `thetaStep` from 0 to `thetaStop`, through
// IntegrateFarFieldPower (the density as |E-theta|^2), and the estimate of
// its error the far-field step holds powers to (SphereIntegrationError).
struct Integral {
    double value;
    double error;
};

template <class Density>
Integral GridIntegral(const Density& density, double phiStep, double thetaStep, double thetaStop)
{
    const auto phiCount = static_cast<std::uint16_t>(std::lround(2.0 * kPi / phiStep) + 1);
    const auto thetaCount = static_cast<std::uint16_t>(std::lround(thetaStop / thetaStep) + 1);
    std::vector<complexd> ePhi(std::size_t{phiCount} * thetaCount);
    std::vector<complexd> eTheta(ePhi.size());
    std::vector<const complexd*> phiRows(phiCount), thetaRows(phiCount);
    for (std::size_t p = 0; p < phiCount; ++p) {
        for (std::size_t t = 0; t < thetaCount; ++t)
            eTheta[p * thetaCount + t] = std::sqrt(density(t * thetaStep, p * phiStep));
        phiRows[p] = ePhi.data() + p * thetaCount;
        thetaRows[p] = eTheta.data() + p * thetaCount;
    }
    const double value = IntegrateFarFieldPower(phiRows.data(), thetaRows.data(), phiCount,
                                                thetaCount, phiStep, 0.0, thetaStep);
    return {value, SphereIntegrationError(phiRows.data(), thetaRows.data(), phiCount, thetaCount,
                                          phiStep, 0.0, thetaStep, value)};
}

// The judging sphere's integral of `density` against a reference `exact`:
// within the error the far-field step allows it, and that error a small
// share of the power (below the circuit's balance share: over a ground the
// rule's error at the horizon, where the pattern does not close on itself,
// is the largest part of it).
template <class Density>
void ExpectJudged(const Density& density, const JudgingSphere& sphere, double exact)
{
    const Integral judged =
        GridIntegral(density, sphere.phiStep, sphere.thetaStep, sphere.thetaStop);
    EXPECT_LE(std::abs(judged.value - exact), judged.error) << judged.value << " against " << exact;
    EXPECT_LT(judged.error, kCircuitBalanceShare * exact);
}

// Two isotropic sources in phase at the ends of a wire of `span`
// wavelengths along `axis` (x or z), `height` wavelengths above the
// origin: |1 + exp(i k d u)|^2 with u the direction cosine along the
// axis, whose integral over the sphere is 8 pi (1 + sin(k d) / (k d)).
// Over a perfect ground the horizontal pair has an image of opposite
// sign 2 height below it.
struct PairCase {
    const char* name;
    double span;    // wavelengths
    double height;  // wavelengths
    bool vertical;  // along z, else along x
    bool ground;    // a perfect ground (the upper half space)
};

class JudgingSphereIntegrates : public ::testing::TestWithParam<PairCase> {
protected:
    void SetUp() override { InitEngineConstants(); }
    SettingsGuard settings;
};

TEST_P(JudgingSphereIntegrates, PatternsOfCurrentsInsideTheBoxToRounding)
{
    const PairCase& c = GetParam();
    const double frequency = 1e6;
    const double lambda = kLight / frequency;
    const double k = 2.0 * kPi / lambda;
    const double d = c.span * lambda;
    const double h = c.height * lambda;
    Model m;
    const V3 a = c.vertical ? V3{0, 0, h - 0.5 * d} : V3{-0.5 * d, 0, h};
    const V3 b = c.vertical ? V3{0, 0, h + 0.5 * d} : V3{0.5 * d, 0, h};
    m.Add(MakeLinear(a, b, 9, 1e-3));
    AppSettings.MediumEpsR = 1.0;
    AppSettings.MediumMuR = 1.0;
    AppSettings.EnvironmentKind = c.ground ? 1 : 0;
    AppSettings.FiniteSlab = 0;
    const JudgingSphere sphere = JudgingSphereOf(m.wires, frequency, AppSettings);
    ASSERT_TRUE(sphere.resolves);
    EXPECT_LE(sphere.phiStep, 5.0 * kPi / 180.0 + 1e-12);
    EXPECT_LE(sphere.thetaStep, 5.0 * kPi / 180.0 + 1e-12);
    EXPECT_DOUBLE_EQ(sphere.thetaStop, c.ground ? 0.5 * kPi : kPi);
    // Whole numbers of steps over both ranges.
    EXPECT_NEAR(std::remainder(2.0 * kPi, sphere.phiStep), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder(sphere.thetaStop, sphere.thetaStep), 0.0, 1e-9);

    const auto density = [&](double t, double p) {
        // Source positions relative to the pair's centre and, over a
        // ground, the image's (of opposite sign for the horizontal pair,
        // the same for the vertical one).
        const double u = c.vertical ? std::cos(t) : std::sin(t) * std::cos(p);
        const complexd pair = 1.0 + std::polar(1.0, k * d * u);
        if (!c.ground)
            return std::norm(pair);
        const double sign = c.vertical ? 1.0 : -1.0;
        const complexd image = pair * std::polar(1.0, -2.0 * k * h * std::cos(t));
        return std::norm(pair + sign * image);
    };
    // The reference: the exact integral in free space, a grid ten times
    // finer than the judging sphere over a ground.
    const double exact = c.ground ? GridIntegral(density, sphere.phiStep / 10.0,
                                                 sphere.thetaStep / 10.0, sphere.thetaStop)
                                        .value
                                  : 8.0 * kPi * (1.0 + std::sin(k * d) / (k * d));
    ExpectJudged(density, sphere, exact);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, JudgingSphereIntegrates,
    ::testing::Values(PairCase{"short", 0.01, 0.0, true, false},
                      PairCase{"half wave", 0.5, 0.0, true, false},
                      PairCase{"three waves", 3.0, 0.0, false, false},
                      PairCase{"thirteen waves", 13.0, 0.0, true, false},
                      PairCase{"half wave two waves over a ground", 0.5, 2.0, false, true},
                      PairCase{"vertical half wave six waves up", 0.5, 6.0, true, true},
                      PairCase{"low horizontal wire", 1.0, 0.05, false, true}),
    [](const ::testing::TestParamInfo<PairCase>& info) {
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// Structures too large for the finest steps are not resolved (a half wave
// 10 or 77 wavelengths over a ground, a wire of 20 wavelengths; not the
// same half wave 77 wavelengths up in free space), and a grid of the
// user's coarse steps misses the lobes that the judging sphere resolves: a
// pair 10 wavelengths apart whose lobes a 10 by 15 degree grid steps over.
TEST(JudgingSphere, LargeStructuresAndCoarseGrids)
{
    InitEngineConstants();
    SettingsGuard settings;
    AppSettings.MediumEpsR = 1.0;
    AppSettings.MediumMuR = 1.0;
    AppSettings.FiniteSlab = 0;
    const double frequency = 300e6;
    const double lambda = kLight / frequency;
    struct Case {
        double height;  // wavelengths
        double span;
        int environment;
        bool resolves;
    };
    for (const Case& c :
         {Case{77.0, 0.5, 1, false}, Case{77.0, 0.5, 0, true}, Case{5.0, 0.5, 1, true},
          Case{10.0, 0.5, 1, false}, Case{0.0, 16.0, 0, true}, Case{0.0, 20.0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.span << " " << c.environment);
        Model m;
        m.Add(MakeLinear({0, 0, (c.height - 0.5 * c.span) * lambda},
                         {0, 0, (c.height + 0.5 * c.span) * lambda}, 21, 1e-3));
        AppSettings.EnvironmentKind = c.environment;
        const JudgingSphere sphere = JudgingSphereOf(m.wires, frequency, AppSettings);
        EXPECT_EQ(sphere.resolves, c.resolves);
        EXPECT_GE(sphere.phiStep, kFinestJudgingStep * (1.0 - 1e-12));
    }
    // A coarse covering grid against the judging sphere: the pair 10
    // wavelengths apart along z.
    const double kd = 2.0 * kPi * 10.0;
    const auto density = [&](double t, double) {
        return std::norm(1.0 + std::polar(1.0, kd * std::cos(t)));
    };
    const double exact = 8.0 * kPi * (1.0 + std::sin(kd) / kd);
    Model m;
    m.Add(MakeLinear({0, 0, -5.0 * lambda}, {0, 0, 5.0 * lambda}, 21, 1e-3));
    AppSettings.EnvironmentKind = 0;
    const JudgingSphere sphere = JudgingSphereOf(m.wires, frequency, AppSettings);
    AppSettings.FarFieldOption = 0;
    AppSettings.PhiStart = 0.0;
    AppSettings.PhiStop = 2.0 * kPi;
    AppSettings.ThetaStart = 0.0;
    AppSettings.ThetaStop = kPi;
    AppSettings.PhiStep = 10.0 * kPi / 180.0;
    AppSettings.ThetaStep = 15.0 * kPi / 180.0;
    EXPECT_FALSE(GridResolvesSphere(AppSettings, sphere));
    EXPECT_GT(
        std::abs(GridIntegral(density, AppSettings.PhiStep, AppSettings.ThetaStep, kPi).value -
                 exact),
        0.05 * exact);
    ExpectJudged(density, sphere, exact);
    AppSettings.PhiStep = sphere.phiStep;
    AppSettings.ThetaStep = sphere.thetaStep;
    EXPECT_TRUE(GridResolvesSphere(AppSettings, sphere));
    AppSettings.ThetaStop = 0.5 * kPi;  // half the sphere in free space
    EXPECT_FALSE(GridResolvesSphere(AppSettings, sphere));
}

// Held out: wires of random orientation, length and place (up to 6
// wavelengths across), in free space and over a ground, carrying random
// point currents at their ends and middle; the judging sphere's integral
// against a three times finer grid, within its estimated error.
TEST(JudgingSphereHeldOut, DrawnWiresIntegratedToRounding)
{
    InitEngineConstants();
    SettingsGuard settings;
    AppSettings.MediumEpsR = 1.0;
    AppSettings.MediumMuR = 1.0;
    AppSettings.FiniteSlab = 0;
    const double frequency = 1e6;
    const double lambda = kLight / frequency;
    const double k = 2.0 * kPi / lambda;
    std::mt19937 draw(2412);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 16; ++n) {
        const bool ground = n % 2 == 1;
        V3 a{}, b{};
        for (std::size_t c = 0; c < 3; ++c) {
            a[c] = (unit(draw) - 0.5) * 4.0 * lambda;
            b[c] = (unit(draw) - 0.5) * 4.0 * lambda;
        }
        if (ground) {
            a[2] = std::abs(a[2]);
            b[2] = std::abs(b[2]);
        }
        Model m;
        m.Add(MakeLinear(a, b, 5, 1e-3));
        AppSettings.EnvironmentKind = ground ? 1 : 0;
        const JudgingSphere sphere = JudgingSphereOf(m.wires, frequency, AppSettings);
        ASSERT_TRUE(sphere.resolves);
        std::vector<V3> points;
        std::vector<complexd> amplitudes;
        for (double s : {0.0, 0.5, 1.0}) {
            V3 p{};
            for (std::size_t c = 0; c < 3; ++c)
                p[c] = a[c] + s * (b[c] - a[c]);
            const complexd amplitude = std::polar(0.5 + unit(draw), 2.0 * kPi * unit(draw));
            points.push_back(p);
            amplitudes.push_back(amplitude);
            if (ground) {
                points.push_back(Mirror(p, 0.0));
                amplitudes.push_back(-amplitude);
            }
        }
        const auto density = [&](double t, double p) {
            const V3 u{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
            complexd sum{};
            for (std::size_t q = 0; q < points.size(); ++q)
                sum +=
                    amplitudes[q] * std::polar(1.0, k * (u[0] * points[q][0] + u[1] * points[q][1] +
                                                         u[2] * points[q][2]));
            return std::norm(sum);
        };
        SCOPED_TRACE(testing::Message() << n << " steps " << sphere.phiStep * 180.0 / kPi);
        ExpectJudged(
            density, sphere,
            GridIntegral(density, sphere.phiStep / 3.0, sphere.thetaStep / 3.0, sphere.thetaStop)
                .value);
    }
}

// Each half of the rule alone: the balance (an exact sphere: free space or
// a perfect ground) and the peak EIRP (any environment).
struct HeldCase {
    const char* name;
    double circuit, sphere, error, peakEirp;
    bool exact;
    bool held;
};

TEST(RadiatedPowerHeldToSphere, EachHalfAlone)
{
    const HeldCase cases[] = {
        {"agreeing within the balance share", 1.04, 1.0, 0.0, 1.64, true, false},
        {"agreeing within the integration error", 1.2, 1.0, 0.16, 1.64, true, false},
        {"off by the balance share and the error", 1.2, 1.0, 0.14, 1.64, true, true},
        {"balance off alone, below the peak EIRP", 1.5, 1.0, 0.01, 1.64, true, true},
        {"balance off over an inexact sphere", 1.5, 1.0, 0.01, 1.64, false, false},
        {"above the peak EIRP alone, inexact sphere", 1.7, 1.6, 0.2, 1.64, false, true},
        {"above the peak EIRP, sphere agreeing", 1.7, 1.7, 0.0, 1.64, true, true},
        {"below the circuit: a lossier sphere", 0.9, 1.0, 0.0, 1.64, true, true},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RadiatedPowerHeldToSphere(c.circuit, c.sphere, c.error, c.peakEirp, c.exact),
                  c.held);
    }
}

}  // namespace judging_sphere
