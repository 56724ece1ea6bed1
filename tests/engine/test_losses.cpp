// Loss models, attenuation and transition functions, and power scalings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Losses.h"
#include "engine/engine_test_support.h"
#include "settings/AppSettings.h"

namespace {

using enginetest::kPi;
using enginetest::SettingsGuard;

void ExpectComplexNear(complexd actual, complexd expected, double tol)
{
    EXPECT_NEAR(actual.real(), expected.real(), tol)
        << "actual " << actual << " expected " << expected;
    EXPECT_NEAR(actual.imag(), expected.imag(), tol)
        << "actual " << actual << " expected " << expected;
}

}  // namespace

TEST(UtdTransitionFunction, MatchesFresnelIntegralDefinition)
{
    // 2 j sqrt(x) e^(jx) times the integral of e^(-j t^2) from sqrt(x) on.
    struct Case {
        double x;
        complexd expected;
    };
    const Case cases[] = {
        {0.01, {0.124205185773764, 0.106578973791883}},
        {0.1, {0.368103567800482, 0.234452962292473}},
        {1.0, {0.809525481747409, 0.232199390055265}},
        {10.0, {0.993041127011626, 0.048351495561654}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ExpectComplexNear(UtdTransitionFunction(c.x), c.expected, 2e-6);
    }
    ExpectComplexNear(UtdTransitionFunction(0.0), {0.0, 0.0}, 1e-15);
    // Large arguments approach 1 + j / (2x).
    for (double x : {200.0, 1000.0, 5000.0}) {
        SCOPED_TRACE(x);
        ExpectComplexNear(UtdTransitionFunction(x), {1.0, 0.5 / x}, 2.0 / (x * x));
    }
}

TEST(AttenuationFunction, MatchesClosedForm)
{
    // 1 - j sqrt(pi w) exp(-w) erfc(j sqrt w), computed to high precision.
    struct Case {
        complexd w;
        complexd expected;
    };
    const Case cases[] = {
        {{0.0, 0.0}, {1.0, 0.0}},
        {{1.0, 0.0}, {-0.0761590138255368, -0.652049332173292}},
        {{0.0, -1.0}, {0.190474518252591, -0.232199390055265}},
        {{10.0, -5.0}, {-0.0434737949360832, -0.0266149211836454}},
        {{0.3, 2.0}, {-3.51321525615123, -0.851722231343438}},
        {{-2.0, -3.0}, {0.0794751216062201, -0.0758940167976564}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ExpectComplexNear(AttenuationFunction(c.w), c.expected,
                          1e-6 * std::max(1.0, std::abs(c.expected)));
    }
}

TEST(SkinEffectImpedance, LowFrequencyTendsToDcResistance)
{
    const double rho = 1.74e-8;
    const double a = 1e-3;
    const complexd z = SkinEffectImpedance(1.0, rho, a);
    EXPECT_NEAR(z.real(), rho / (kPi * a * a), 1e-7 * rho / (kPi * a * a));
    // Internal inductance of a round wire, mu0 / (8 pi) per metre.
    EXPECT_NEAR(z.imag(), 2.0 * kPi * 1.0 * kMu0 / (8.0 * kPi),
                1e-3 * 2.0 * kPi * kMu0 / (8.0 * kPi));
}

TEST(SkinEffectImpedance, CopperAtTenMegahertz)
{
    const complexd z = SkinEffectImpedance(1e7, 1.74e-8, 1e-3);
    EXPECT_NEAR(z.real(), 0.1333046, 0.002 * 0.1333);
    EXPECT_NEAR(z.imag(), 0.1318979, 0.002 * 0.1319);
}

TEST(SkinEffectImpedance, HighFrequencyFormAndPerfectConductor)
{
    const double rho = 1.74e-8;
    const double a = 1e-3;
    // x = sqrt(2) a / skin depth grows as sqrt(f): pick f for x just above and below 1000.
    const double xPerSqrtF = std::sqrt(1.0 / rho) * 0.002809925892416291 * a;
    const double fAbove = std::pow(1000.5 / xPerSqrtF, 2);
    const double fBelow = std::pow(999.5 / xPerSqrtF, 2);
    const complexd above = SkinEffectImpedance(fAbove, rho, a);
    const double surface = std::sqrt(fAbove * rho * kMu0 / (4.0 * kPi)) / a;  // (c / sqrt 2)
    ExpectComplexNear(above, {surface, surface}, 1e-12 * surface);
    // The Kelvin-function ratio just below the switch agrees with the asymptotic form.
    const complexd below = SkinEffectImpedance(fBelow, rho, a);
    EXPECT_NEAR(below.real(), above.real(), 2e-3 * above.real());
    EXPECT_NEAR(below.imag(), above.imag(), 2e-3 * above.imag());
    ExpectComplexNear(SkinEffectImpedance(1e7, 0.0, a), {0.0, 0.0}, 0.0);
}

TEST(CoatingImpedance, LimitsOfThicknessAndInnerImpedance)
{
    const complexd zi(0.13, 0.12);
    ExpectComplexNear(CoatingImpedance(1e7, zi, 3.0, 1.0, 0.0, 1e-3), zi, 0.0);

    // Without an inner impedance the coating alone is a pure positive reactance.
    const complexd bare = CoatingImpedance(1e7, {0.0, 0.0}, 3.0, 1.0, 1e-3, 1e-3);
    EXPECT_EQ(bare.real(), 0.0);
    EXPECT_GT(bare.imag(), 0.0);
    const double eta = std::sqrt(kMu0 / (3.0 * kEpsilon0));
    const double turn = std::sqrt(3.0 * kEpsilon0 * kMu0) * 2.0 * kPi * 1e7 * 1e-3;
    EXPECT_NEAR(bare.imag(), eta / (2.0 * kPi * 2e-3) * std::tan(turn), 1e-9 * bare.imag());

    // An electrically thin coating adds the inductance mu0 / (2 pi) ln((a + t) / a)
    // of the layer to the inner impedance, referred to the outer radius.
    const double t = 1e-6;
    const complexd thin = CoatingImpedance(1e7, zi, 3.0, 1.0, t, 1e-3);
    const double layer = 2.0 * kPi * 1e7 * kMu0 / (2.0 * kPi) * std::log(1.0 + t / 1e-3);
    ExpectComplexNear(thin, zi * (1e-3 / (1e-3 + t)) + complexd(0.0, layer), 1e-3 * layer);
}

TEST(GroundLoss, SurfaceImpedance)
{
    ExpectComplexNear(GroundSurfaceImpedance(2.0, 0.0, 1.0), {376.9911184307752, 0.0}, 1e-9);
    // Average soil at 10 MHz: 120 pi / sqrt(13 - j 120 pi 0.005 / k).
    const double k = 2.0 * kPi * 1e7 / 299792458.0;
    const complexd expected =
        376.9911184307752 / std::sqrt(complexd(13.0, -376.9911184307752 * 0.005 / k));
    ExpectComplexNear(GroundSurfaceImpedance(k, 0.005, 13.0), expected, 1e-9);
    EXPECT_GT(expected.real(), 0.0);
    EXPECT_GT(expected.imag(), 0.0);
}

TEST(GroundLoss, NearGroundTermLimits)
{
    const complexd zs(80.0, 30.0);
    const double k = 0.2;
    const double a = 1e-3;
    ExpectComplexNear(NearGroundLossTerm(zs, k, 1.0, 0.0, a), {0.0, 0.0}, 0.0);
    const complexd contact = zs * (std::log(kPi / (k * a)) / (2.0 * kPi));
    ExpectComplexNear(NearGroundLossTerm(zs, k, 0.0, 0.0, a), contact, 1e-12);
    ExpectComplexNear(NearGroundLossTerm(zs, k, 0.0, 5.0, a), contact, 1e-12);

    // The term falls with height and scales with (k L)^2.
    const complexd low = NearGroundLossTerm(zs, k, 0.5, 1.0, a);
    const complexd high = NearGroundLossTerm(zs, k, 5.0, 1.0, a);
    EXPECT_GT(low.real(), high.real());
    EXPECT_GT(high.real(), 0.0);
    ExpectComplexNear(NearGroundLossTerm(zs, k, 0.5, 2.0, a), 4.0 * low, 1e-12 * std::abs(low));
}

TEST(GroundLoss, RadialScreenClampsItsLengthAndJoinsContinuously)
{
    SettingsGuard guard;
    AppSettings.RunFrequency = 1e7;
    const double k = 2.0 * kPi * 1e7 / 299792458.0;
    const double halfWave = kPi / k;
    const complexd zs(80.0, 30.0);
    const double a = 1e-3, ar = 1e-3, n = 32.0;

    for (double h : {0.0, 1.0}) {
        SCOPED_TRACE(h);
        // Radials shorter than the wire radius count as long as the radius.
        ExpectComplexNear(RadialScreenLossTerm(zs, k, h, 1.0, a, n, 1e-4, ar),
                          RadialScreenLossTerm(zs, k, h, 1.0, a, n, a, ar), 0.0);
        // Radials beyond half a wavelength count as half a wavelength.
        ExpectComplexNear(RadialScreenLossTerm(zs, k, h, 1.0, a, n, 100.0, ar),
                          RadialScreenLossTerm(zs, k, h, 1.0, a, n, halfWave, ar), 0.0);
    }

    // The two forms (loss region inside the screen, screen ending inside it)
    // meet where the radial length equals the radius of the loss region.
    const double h = 2.0;
    const double t = std::sqrt(halfWave * halfWave - h * h);
    const complexd inside = RadialScreenLossTerm(zs, k, h, 1.0, a, n, t * (1.0 + 1e-9), ar);
    const complexd outside = RadialScreenLossTerm(zs, k, h, 1.0, a, n, t * (1.0 - 1e-9), ar);
    ExpectComplexNear(inside, outside, 1e-6 * std::abs(inside));

    // A dense screen takes most of the soil's loss away.
    const complexd bare = NearGroundLossTerm(zs, k, h, 1.0, a);
    const complexd screened = RadialScreenLossTerm(zs, k, h, 1.0, a, 120.0, halfWave, ar);
    EXPECT_LT(screened.real(), 0.5 * bare.real());
    EXPECT_GT(screened.real(), 0.0);
}

TEST(InputPowerScaling, FactorBringsTheRunsPowerToTheSetOne)
{
    SettingsGuard guard;
    AppSettings.InputPower = 100.0;

    EXPECT_EQ(InputPowerScale(25.0, AppSettings), 2.0);
    EXPECT_EQ(InputPowerScale(400.0, AppSettings), 0.5);
    // No power to scale from: no factor.
    for (const double p : {0.0, -0.0, -25.0, std::nan(""), HUGE_VAL})
        EXPECT_EQ(InputPowerScale(p, AppSettings), std::nullopt) << p;
}
