// The reflection figures of a load against a real reference impedance:
// known answers, loads within rounding of a total reflection (a short
// dipole's micro-ohms beside mega-ohms of reactance) against the first
// terms of their series, and loads drawn over forty decades against the
// definitions worked in long double where those keep their digits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/InputImpedance.h"
#include "engine/Reflection.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct KnownCase {
    const char* name;
    complexd z;
    double z0;
    double magnitude;
    double vswr;  // kInf: total reflection
    double s11;   // dB; -kInf: matched
};

// Hand-worked: Z = 3 Z0 and Z0 / 3 reflect a half (VSWR 3, -6.0206 dB),
// Z = -Z0 / 3 twice (an active load: VSWR -3, +6.0206 dB), Z0 + j Z0
// |1 / (2 + j)| = 1 / sqrt 5, a pure reactance and a short everything.
TEST(Reflection, KnownLoads)
{
    const double half = 20.0 * std::log10(0.5);
    const KnownCase cases[] = {
        {"matched", {50.0, 0.0}, 50.0, 0.0, 1.0, -kInf},
        {"matched 73.1 ohm", {73.1, 0.0}, 73.1, 0.0, 1.0, -kInf},
        {"three times Z0", {150.0, 0.0}, 50.0, 0.5, 3.0, half},
        {"a third of Z0", {50.0 / 3.0, 0.0}, 50.0, 0.5, 3.0, half},
        {"negative third of Z0", {-50.0 / 3.0, 0.0}, 50.0, 2.0, -3.0, -half},
        {"Z0 plus j Z0",
         {50.0, 50.0},
         50.0,
         1.0 / std::sqrt(5.0),
         (1.0 + 1.0 / std::sqrt(5.0)) / (1.0 - 1.0 / std::sqrt(5.0)),
         20.0 * std::log10(1.0 / std::sqrt(5.0))},
        {"pure reactance", {0.0, -300.0}, 50.0, 1.0, kInf, 0.0},
        {"short", {0.0, 0.0}, 50.0, 1.0, kInf, 0.0},
        {"no current", {kZeroCurrentImpedance, 0.0}, 50.0, 1.0, kInf, 0.0},
    };
    for (const KnownCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Reflection r = ReflectionOf(c.z, c.z0);
        EXPECT_NEAR(r.magnitude, c.magnitude, 1e-15 * std::max(1.0, c.magnitude));
        if (std::isinf(c.vswr)) {
            EXPECT_EQ(r.vswr, kInf);
            EXPECT_EQ(r.transmitted, 0.0);
        } else {
            EXPECT_NEAR(r.vswr, c.vswr, 1e-14 * std::abs(c.vswr));
        }
        if (std::isinf(c.s11))
            EXPECT_EQ(r.s11, c.s11);
        else
            EXPECT_NEAR(r.s11, c.s11, 1e-13);
        const double transmitted = 1.0 - c.magnitude * c.magnitude;
        EXPECT_NEAR(r.transmitted, transmitted, 1e-15 * std::max(1.0, std::abs(transmitted)));
    }
}

struct NearTotalCase {
    const char* name;
    double r;  // ohms
    double x;  // ohms
    double z0;
};

// Loads whose resistance lies far below the rounding of |Gamma| = 1, each
// against the first term of its series: 1 - |Gamma|^2 = 4 R Z0 / (Z0^2 +
// X^2) (R^2 and 2 R Z0 drop out below 1e-16 of the denominator), so
// S11 = -10 / ln 10 times that and VSWR = 4 over it. A passive load never
// shows an S11 above 0 dB, nor 0 dB where it takes power.
TEST(Reflection, LoadsWithinRoundingOfATotalReflection)
{
    const NearTotalCase cases[] = {
        {"1 m dipole at 8 kHz", 1.4e-7, -1.1e7, 50.0},
        {"1 m dipole at 8 kHz, 75 ohm", 1.4e-7, -1.1e7, 75.0},
        {"tiny dipole at 516 Hz", 9e-12, -2.4e9, 50.0},
        {"small loop", 3.8e-13, 0.02, 50.0},
        {"small loop, 300 ohm", 3.8e-13, 0.5, 300.0},
        {"near a short", 1e-15, 0.0, 50.0},
        {"large inductor", 1e-3, 1e9, 50.0},
    };
    for (const NearTotalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double share = 4.0 * c.r * c.z0 / (c.z0 * c.z0 + c.x * c.x);
        ASSERT_LT(share, 1e-12);
        const Reflection r = ReflectionOf({c.r, c.x}, c.z0);
        EXPECT_NEAR(r.transmitted, share, 1e-12 * share);
        EXPECT_NEAR(r.vswr, 4.0 / share, 1e-10 * (4.0 / share));
        const double s11 = -10.0 / std::log(10.0) * share;
        EXPECT_NEAR(r.s11, s11, 1e-10 * std::abs(s11));
        EXPECT_LT(r.s11, 0.0);
        EXPECT_NEAR(-10.0 * std::log10(r.transmitted), -10.0 * std::log10(share), 1e-9);
    }
}

// Loads drawn (fixed seed) with resistances of 1e-20 to 1e20 ohm, reactances
// of either sign to 1e20 ohm and references of 1 to 1000 ohm: a passive load
// (R >= 0) never shows a VSWR below 1 nor an S11 above 0 dB, an active one
// (R < 0) a reflection of 1 or more and a positive S11; where 1 - |Gamma|
// is 1e-8 or more, so that long double keeps eleven of its digits, the figures are its definitions.
TEST(Reflection, DrawnLoadsAgainstTheDefinitions)
{
    std::mt19937_64 draw(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int compared = 0;
    for (int k = 0; k < 4000; ++k) {
        const double r = (k % 5 == 4 ? -1.0 : 1.0) * std::pow(10.0, -20.0 + 40.0 * unit(draw));
        const double x =
            (unit(draw) < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -20.0 + 40.0 * unit(draw));
        const double z0 = std::pow(10.0, 3.0 * unit(draw));
        SCOPED_TRACE(testing::Message() << "R " << r << " X " << x << " Z0 " << z0);
        const Reflection got = ReflectionOf({r, x}, z0);
        if (r >= 0.0) {
            EXPECT_LE(got.s11, 0.0);
            EXPECT_GE(got.vswr, 1.0);
            EXPECT_LE(got.magnitude, 1.0);
            EXPECT_GE(got.transmitted, 0.0);
        } else {
            EXPECT_GE(got.magnitude, 1.0);
            EXPECT_GT(got.s11, 0.0);
            EXPECT_LT(got.transmitted, 0.0);
            EXPECT_LT(got.vswr, 0.0);
        }
        using L = long double;
        const L num = std::hypot(L(r) - L(z0), L(x));
        const L den = std::hypot(L(r) + L(z0), L(x));
        const L rho = num / den;
        if (std::abs(1.0L - rho) < 1e-8L)
            continue;
        ++compared;
        EXPECT_NEAR(got.magnitude, double(rho), 1e-14 * double(rho));
        const double vswr = double((1.0L + rho) / (1.0L - rho));
        EXPECT_NEAR(got.vswr, vswr, 1e-9 * std::abs(vswr));
        const double s11 = double(20.0L * std::log10(rho));
        EXPECT_NEAR(got.s11, s11, 1e-9 * std::max(1.0, std::abs(s11)));
    }
    // The draw reaches both kinds of load.
    EXPECT_GT(compared, 100);
}

}  // namespace
