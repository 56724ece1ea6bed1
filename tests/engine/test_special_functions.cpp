/*
 * Checks complex helpers, Kelvin functions, the complex error function, wire gauge diameters and
 * microstrip permittivity against values obtained another way. The reference functions in the
 * unnamed namespace sum a power series or an integral directly, trading speed for independence
 * from the routines under test. Their results go to ExpectNearRel, which compares complex numbers
 * by relative distance. Exact comparisons are kept for symmetries and for values that need no
 * approximation. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/SpecialFunctions.h"

namespace {

// Kelvin functions from their power series (independent of the polynomial
// and asymptotic approximations under test).
complexd KelvinSeries(double x)
{
    double ber = 0.0, bei = 0.0;
    const double h = 0.5 * x;
    for (int k = 0; k < 40; ++k) {
        // tgamma(2k + 1) is (2k)!. For x = 2, h is 1 and ber is 1 - 1/4 + 1/576 - ..., which is
        // 0.751734. At k = 39 the squared factorials still fit in a double.
        const double f2k = std::tgamma(2.0 * k + 1.0);
        const double f2k1 = std::tgamma(2.0 * k + 2.0);
        const double sign = (k % 2 == 0) ? 1.0 : -1.0;
        ber += sign * std::pow(h, 4.0 * k) / (f2k * f2k);
        bei += sign * std::pow(h, 4.0 * k + 2.0) / (f2k1 * f2k1);
    }
    return {ber, bei};
}

complexd KelvinSeriesDerivative(double x)
{
    double ber = 0.0, bei = 0.0;
    const double h = 0.5 * x;
    for (int k = 0; k < 40; ++k) {
        const double f2k = std::tgamma(2.0 * k + 1.0);
        const double f2k1 = std::tgamma(2.0 * k + 2.0);
        const double sign = (k % 2 == 0) ? 1.0 : -1.0;
        // Differentiating h^(4k) with h = x/2 gives 2k h^(4k-1). The constant term k = 0 is
        // skipped, since at x = 0 it would be 0 times infinity, a NaN.
        if (k > 0)
            ber += sign * 2.0 * k * std::pow(h, 4.0 * k - 1.0) / (f2k * f2k);
        bei += sign * (2.0 * k + 1.0) * std::pow(h, 4.0 * k + 1.0) / (f2k1 * f2k1);
    }
    return {ber, bei};
}

// w(z) = (j/pi) * integral of exp(-t^2) / (z - t) dt for Im z > 0, by the
// trapezoidal rule (exponentially accurate for this analytic integrand).
complexd FaddeevaByIntegral(complexd z)
{
    const double h = 0.005;
    complexd sum(0.0, 0.0);
    // The sum covers t from -12 to 12, where exp(-144) is negligible, so the end points need no
    // half weights. Im z must stay well above the step h, because the pole at t = z spoils the
    // rule's accuracy as it nears the real axis.
    for (int i = -2400; i <= 2400; ++i) {
        const double t = i * h;
        sum += std::exp(-t * t) / (z - t);
    }
    return complexd(0.0, 1.0 / M_PI) * sum * h;
}

void ExpectNearRel(complexd actual, complexd expected, double relTol)
{
    // The floor avoids 0/0 when the expected value is zero. A relTol of 0 demands equality, and a
    // NaN fails the comparison.
    const double scale = std::max(std::abs(expected), 1e-300);
    EXPECT_LE(std::abs(actual - expected) / scale, relTol)
        << "actual " << actual << " expected " << expected;
}

}  // namespace

TEST(SpecialFunctions, ComplexHelpersAndPolynomials)
{
    EXPECT_EQ(NegateComplex({1.5, -2.0}), complexd(-1.5, 2.0));
    EXPECT_EQ(ConjugateComplex({1.5, -2.0}), complexd(1.5, 2.0));
    const double c[4] = {1.0, -2.0, 0.5, 3.0};
    // Coefficients run from the constant term upwards, and the second argument is the degree, one
    // less than their count.
    EXPECT_DOUBLE_EQ(EvaluatePolynomial(c, 3, 2.0), 1.0 - 4.0 + 2.0 + 24.0);
    EXPECT_DOUBLE_EQ(EvaluatePolynomial(c, 0, 7.0), 1.0);
    const complexd cc[3] = {{1.0, 1.0}, {0.0, 2.0}, {-1.0, 0.0}};
    EXPECT_EQ(EvaluateComplexPolynomial(cc, 2, 3.0), complexd(1.0 - 9.0, 1.0 + 6.0));
}

TEST(SpecialFunctions, KelvinReferenceValues)
{
    ExpectNearRel(KelvinBerBei(0.0), {1.0, 0.0}, 0.0);
    const complexd k2 = KelvinBerBei(2.0);
    EXPECT_NEAR(k2.real(), 0.751734, 5e-7);
    EXPECT_NEAR(k2.imag(), 0.972292, 5e-7);
    const complexd k8 = KelvinBerBei(8.0);
    EXPECT_NEAR(k8.real(), 20.9739556, 5e-7 * 21.0);
    EXPECT_NEAR(k8.imag(), -35.0167252, 5e-7 * 35.0);
    EXPECT_EQ(KelvinBerBei(-3.7), KelvinBerBei(3.7));
}

TEST(SpecialFunctions, KelvinBranchesAgreeAtEight)
{
    // The next double above 8 leaves the functions practically unchanged, so a visible jump would
    // come from switching approximations.
    const double above = std::nextafter(8.0, 9.0);
    const complexd poly = KelvinBerBei(8.0);
    const complexd asym = KelvinBerBei(above);
    EXPECT_NEAR(asym.real() / poly.real(), 1.0, 1e-6);
    EXPECT_NEAR(asym.imag() / poly.imag(), 1.0, 1e-6);
    const complexd dpoly = KelvinBerBeiDerivative(8.0);
    const complexd dasym = KelvinBerBeiDerivative(above);
    EXPECT_NEAR(dasym.real() / dpoly.real(), 1.0, 1e-6);
    EXPECT_NEAR(dasym.imag() / dpoly.imag(), 1.0, 1e-6);
}

TEST(SpecialFunctions, KelvinAgainstSeries)
{
    for (double x : {0.3, 1.0, 2.5, 5.0, 7.9, 8.5, 10.0, 12.0}) {
        SCOPED_TRACE(x);
        ExpectNearRel(KelvinBerBei(x), KelvinSeries(x), 1e-6);
        ExpectNearRel(KelvinBerBeiDerivative(x), KelvinSeriesDerivative(x), 1e-6);
        // Both functions are even, so their derivatives are odd, here to the last bit.
        EXPECT_EQ(KelvinBerBeiDerivative(-x), NegateComplex(KelvinBerBeiDerivative(x)));
    }
    const complexd d0 = KelvinBerBeiDerivative(0.0);
    EXPECT_EQ(d0.real(), 0.0);
    EXPECT_EQ(d0.imag(), 0.0);
}

TEST(SpecialFunctions, ErrorFunctionValues)
{
    ExpectNearRel(ComplexErrorFunction({0.0, 0.0}), {1.0, 0.0}, 1e-12);
    const complexd w1 = ComplexErrorFunction({1.0, 0.0});
    // On the real axis the real part is exactly exp(-x^2), hence equality instead of a tolerance.
    EXPECT_EQ(w1.real(), std::exp(-1.0));
    EXPECT_NEAR(w1.imag(), 0.607158, 5e-7);
    for (double x : {-2.0, 0.5, 6.0})
        EXPECT_EQ(ComplexErrorFunction({x, 0.0}).real(), std::exp(-x * x));
    // On the imaginary axis w(jy) = exp(y^2) erfc(y), real.
    for (double y : {0.1, 0.5, 1.0, 2.0, 4.0, 4.5, 8.0}) {
        SCOPED_TRACE(y);
        const complexd w = ComplexErrorFunction({0.0, y});
        EXPECT_NEAR(w.real() / (std::exp(y * y) * std::erfc(y)), 1.0, 1e-9);
        EXPECT_EQ(w.imag(), 0.0);
    }
}

TEST(SpecialFunctions, ErrorFunctionAgainstIntegralInAllQuadrants)
{
    // Upper half plane: both branches (near the origin and continued fraction).
    const complexd points[] = {{1.0, 1.0}, {0.3, 0.2}, {2.0, 3.0},  {5.0, 0.5},
                               {6.0, 0.5}, {1.0, 4.5}, {-1.5, 0.7}, {-6.0, 2.0}};
    for (complexd z : points) {
        SCOPED_TRACE(z);
        ExpectNearRel(ComplexErrorFunction(z), FaddeevaByIntegral(z), 1e-9);
    }
    // Lower half plane through w(-z) = 2 exp(-z^2) - w(z).
    for (complexd z : points) {
        SCOPED_TRACE(z);
        // Negating points from the upper half plane, with real parts of both signs, reaches both
        // lower quadrants. The integral is still evaluated at z, where it holds.
        const complexd lower = -z;
        ExpectNearRel(ComplexErrorFunction(lower), 2.0 * std::exp(-z * z) - FaddeevaByIntegral(z),
                      1e-9);
    }
}

TEST(SpecialFunctions, AwgDiameter)
{
    EXPECT_NEAR(AwgDiameter(0.0), 8.2515e-3, 5e-8);
    EXPECT_NEAR(AwgDiameter(14.0), 1.6277e-3, 5e-8);
    // Diameters are in metres and shrink as the gauge number grows.
    EXPECT_NEAR(AwgDiameter(36.0), 1.27e-4, 5e-7);
}

TEST(SpecialFunctions, MicrostripEffectivePermittivity)
{
    // With the same permittivity above and below the strip, width and thickness must not matter.
    EXPECT_DOUBLE_EQ(MicrostripEffectivePermittivity(1.0, 1.0, 0.7, 0.05), 1.0);
    EXPECT_DOUBLE_EQ(MicrostripEffectivePermittivity(2.2, 2.2, 3.0, 0.2), 2.2);
    // Thin strip, es = 4.4 under air, w/h = 2: 2.7 + 1.7 / sqrt(6).
    EXPECT_NEAR(MicrostripEffectivePermittivity(1.0, 4.4, 2.0, 0.0), 2.7 + 1.7 / std::sqrt(6.0),
                1e-14);
    // The thickness correction lowers it by (es - em) tau / (4.6 sqrt u).
    EXPECT_NEAR(MicrostripEffectivePermittivity(1.0, 4.4, 2.0, 0.1),
                2.7 + 1.7 / std::sqrt(6.0) - 3.4 * 0.1 / (4.6 * std::sqrt(2.0)), 1e-14);
}
