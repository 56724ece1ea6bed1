#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/Quadrature.h"

namespace {

// Integrands take no context, so the tests steer them through globals.
int g_calls = 0;
std::vector<double> g_nodes;
int g_degree = 0;

complexd Zero(double)
{
    ++g_calls;
    return {0.0, 0.0};
}

// A complex polynomial of degree g_degree: sum of (k + 1)(1 - 0.5j) t^k.
complexd Polynomial(double t)
{
    ++g_calls;
    complexd v(0.0, 0.0);
    for (int k = g_degree; k >= 0; --k)
        v = v * t + complexd(k + 1.0, -0.5 * (k + 1.0));
    return v;
}

complexd PolynomialIntegral(double a, double b, int degree)
{
    complexd v(0.0, 0.0);
    for (int k = 0; k <= degree; ++k)
        v += complexd(k + 1.0, -0.5 * (k + 1.0)) * (std::pow(b, k + 1) - std::pow(a, k + 1)) /
             (k + 1.0);
    return v;
}

// Deterministic noise: never converges, so the adaptive rule goes to its depth limit.
complexd Noise(double t)
{
    ++g_calls;
    g_nodes.push_back(t);
    const double s = std::sin(t * 12345.678) * 43758.5453;
    return {s - std::floor(s), 0.0};
}

complexd Oscillating(double t)
{
    ++g_calls;
    return std::exp(complexd(0.0, 40.0 * t)) / std::sqrt(t + 1e-3);
}

complexd RecordingLinear(double t)
{
    ++g_calls;
    g_nodes.push_back(t);
    return {t, 0.0};
}

void ExpectNearAbs(complexd actual, complexd expected, double tol)
{
    EXPECT_LE(std::abs(actual - expected), tol) << "actual " << actual << " expected " << expected;
}

}  // namespace

TEST(Quadrature, ZeroIntegrandCostsNineCalls)
{
    g_calls = 0;
    const complexd r = CompositeQuadrature8(Zero, 0.0, 1.0, 1e-3);
    EXPECT_EQ(r, complexd(0.0, 0.0));
    EXPECT_EQ(g_calls, kQuad8MinCalls);
}

// A close panel is refined once even where the top level agrees.
TEST(Quadrature, ClosePanelCostsTheTopLevelAndOneRefinement)
{
    g_calls = 0;
    EXPECT_EQ(CompositeQuadrature8(Zero, 0.0, 1.0, 1e-3, true), complexd(0.0, 0.0));
    EXPECT_EQ(g_calls, 17);
}

TEST(Quadrature, PolynomialsUpToEachRulesDegreeAreExact)
{
    const double a = -0.3, b = 1.7;
    for (int degree = 0; degree <= 5; ++degree) {
        SCOPED_TRACE(degree);
        g_degree = degree;
        g_calls = 0;
        ExpectNearAbs(CompositeQuadrature8(Polynomial, a, b, 1e-9),
                      PolynomialIntegral(a, b, degree), 1e-12);
        EXPECT_EQ(g_calls, 9) << "degree <= 5 needs no refinement";
        if (degree <= 3) {
            g_calls = 0;
            ExpectNearAbs(GaussLegendre2(Polynomial, a, b), PolynomialIntegral(a, b, degree),
                          1e-12);
            EXPECT_EQ(g_calls, 2);
        }
        g_calls = 0;
        ExpectNearAbs(GaussLegendre3(Polynomial, a, b), PolynomialIntegral(a, b, degree), 1e-12);
        EXPECT_EQ(g_calls, 3);
        if (degree <= 1) {
            g_calls = 0;
            ExpectNearAbs(MidpointRule(Polynomial, a, b), PolynomialIntegral(a, b, degree), 1e-12);
            EXPECT_EQ(g_calls, 1);
        }
    }
    // The nine-point sum is exact to degree 9 even where Boole's rule is not.
    for (int degree = 6; degree <= 9; ++degree) {
        g_degree = degree;
        ExpectNearAbs(CompositeQuadrature8(Polynomial, a, b, 1e-9),
                      PolynomialIntegral(a, b, degree),
                      1e-11 * std::abs(PolynomialIntegral(a, b, degree)));
    }
    // The Gauss rules are not exact one degree higher.
    g_degree = 4;
    EXPECT_GT(std::abs(GaussLegendre2(Polynomial, a, b) - PolynomialIntegral(a, b, 4)), 1e-3);
    g_degree = 6;
    EXPECT_GT(std::abs(GaussLegendre3(Polynomial, a, b) - PolynomialIntegral(a, b, 6)), 1e-3);
}

TEST(Quadrature, AdaptiveRuleStopsAtItsCallLimitAndNeverRepeatsANode)
{
    g_calls = 0;
    g_nodes.clear();
    CompositeQuadrature8(Noise, 0.0, 1.0, 1e-15);
    EXPECT_EQ(g_calls, kQuad8MaxCalls);
    const std::set<double> unique(g_nodes.begin(), g_nodes.end());
    EXPECT_EQ(unique.size(), g_nodes.size());
    // The finest panels are (b - a) / 2^14 wide.
    EXPECT_TRUE(unique.count(1.0 / 16384.0));

    g_calls = 0;
    CompositeQuadrature8(Oscillating, 0.0, 2.0, 1e-12);
    EXPECT_LE(g_calls, kQuad8MaxCalls);
    EXPECT_GT(g_calls, kQuad8MinCalls);
}

namespace {

// A peak of width 0.1 at t = 0.5 plus g_shift t^6: the nine-point sum
// integrates t^6 exactly and Boole's rule does not, so g_shift can make the
// two sums of the top level agree to the last bit while both are far from
// the peak's integral.
complexd g_shift;

complexd Peak(double t) { return {1.0 / ((t - 0.5) * (t - 0.5) + 0.01), 0.0}; }

complexd ShiftedPeak(double t)
{
    ++g_calls;
    return Peak(t) + g_shift * std::pow(t, 6);
}

// f at the nine top-level nodes of [0, 1].
void TopLevelValues(complexd (*f)(double), complexd* y)
{
    double x[9];
    Quadrature8Nodes(0.0, 1.0, x);
    for (int i = 0; i < 9; ++i)
        y[i] = f(x[i]);
}

// The nine-point sum minus Boole's rule on the nine nodes of [0, 1].
complexd TopLevelDifference(complexd (*f)(double))
{
    complexd y[9];
    TopLevelValues(f, y);
    complexd nine;
    Quadrature8TopLevel(0.0, 1.0, 0.0, y, nine);
    const double h = 0.125;
    const complexd boole =
        (4.0 / 45.0 * h) * (7.0 * y[0] + 32.0 * y[2] + 12.0 * y[4] + 32.0 * y[6] + 7.0 * y[8]);
    return nine - boole;
}

complexd Sixth(double t) { return {std::pow(t, 6), 0.0}; }

}  // namespace

// Where the top level's two sums agree by chance on a close panel, the rule
// still refines and meets its tolerance; ending there would be 0.37 % off.
TEST(Quadrature, AChanceAgreementAtTheTopLevelIsNotTheEnd)
{
    g_shift = 0.0;
    g_shift = -TopLevelDifference(Peak) / TopLevelDifference(Sixth);
    ASSERT_LT(std::abs(TopLevelDifference(ShiftedPeak)), 1e-12);
    const complexd exact = complexd(20.0 * std::atan(5.0), 0.0) + g_shift / 7.0;
    complexd y[9];
    TopLevelValues(ShiftedPeak, y);
    complexd top;
    ASSERT_TRUE(Quadrature8TopLevel(0.0, 1.0, 1e-3, y, top));
    EXPECT_GT(std::abs(top - exact), 3e-3 * std::abs(exact)) << top << " " << exact;

    g_calls = 0;
    const complexd r = CompositeQuadrature8(ShiftedPeak, 0.0, 1.0, 1e-3, true);
    EXPECT_GT(g_calls, 17);
    EXPECT_LE(std::abs(r - exact), 1e-3 * std::abs(exact)) << r << " " << exact;
}

TEST(Quadrature, AdaptiveRuleMeetsItsTolerance)
{
    // integral of exp(40jt)/sqrt(t + 1e-3) over [0, 2], reference by a fine
    // substitution-free composite Simpson sum.
    const int n = 2000000;
    const double h = 2.0 / n;
    complexd ref = Oscillating(0.0) + Oscillating(2.0);
    for (int i = 1; i < n; ++i)
        ref += (i % 2 ? 4.0 : 2.0) * Oscillating(i * h);
    ref *= h / 3.0;
    const complexd r = CompositeQuadrature8(Oscillating, 0.0, 2.0, 1e-6);
    EXPECT_LE(std::abs(r - ref), 1e-5 * std::abs(ref));
}

TEST(Quadrature, NodeOrderOfTheFixedRules)
{
    g_nodes.clear();
    GaussLegendre2(RecordingLinear, 0.0, 2.0);
    ASSERT_EQ(g_nodes.size(), 2u);
    EXPECT_LT(g_nodes[0], g_nodes[1]);
    g_nodes.clear();
    GaussLegendre3(RecordingLinear, 0.0, 2.0);
    ASSERT_EQ(g_nodes.size(), 3u);
    EXPECT_LT(g_nodes[0], 1.0);
    EXPECT_GT(g_nodes[1], 1.0);
    EXPECT_EQ(g_nodes[2], 1.0);
    g_nodes.clear();
    const complexd m = MidpointRule(RecordingLinear, 1.0, 4.0);
    EXPECT_EQ(g_nodes, std::vector<double>{2.5});
    EXPECT_EQ(m, complexd(7.5, 0.0));
}

namespace {

// Two-valued cubic (t - a)(b - t)(1 + t) on [a, b] = [1, 3]; second value = j times the first.
void PairCubic(double t, complexd& first, complexd& second)
{
    ++g_calls;
    const double v = (t - 1.0) * (3.0 - t) * (1.0 + t);
    first = {v, 0.0};
    second = {0.0, v};
}

// Two-valued quadratic vanishing at t = 3 only: (3 - t)(t + 2).
void PairZeroAtThree(double t, complexd& first, complexd& second)
{
    ++g_calls;
    const double v = (3.0 - t) * (t + 2.0);
    first = {v, 0.0};
    second = {-2.0 * v, 0.0};
}

// Two-valued quadratic vanishing at t = 1 only: (t - 1)(t + 2).
void PairZeroAtOne(double t, complexd& first, complexd& second)
{
    ++g_calls;
    const double v = (t - 1.0) * (t + 2.0);
    first = {v, 0.0};
    second = {0.0, 3.0 * v};
}

}  // namespace

TEST(Quadrature, SimpsonPairsLeaveOutTheZeroEnds)
{
    complexd p, q;
    g_calls = 0;
    SimpsonPairInterior(PairCubic, 1.0, 3.0, p, q);
    EXPECT_EQ(g_calls, 3);
    // integral over [1, 3] of (t - 1)(3 - t)(1 + t) = 4
    ExpectNearAbs(p, {4.0, 0.0}, 1e-14);
    ExpectNearAbs(q, {0.0, 4.0}, 1e-14);

    // integral over [1, 3] of (3 - t)(t + 2) = 22/3
    g_calls = 0;
    SimpsonPairZeroAtEnd(PairZeroAtThree, 1.0, 3.0, p, q);
    EXPECT_EQ(g_calls, 2);
    ExpectNearAbs(p, {22.0 / 3.0, 0.0}, 1e-14);
    ExpectNearAbs(q, {-44.0 / 3.0, 0.0}, 1e-14);

    // integral over [1, 3] of (t - 1)(t + 2) = 26/3
    g_calls = 0;
    SimpsonPairZeroAtStart(PairZeroAtOne, 1.0, 3.0, p, q);
    EXPECT_EQ(g_calls, 2);
    ExpectNearAbs(p, {26.0 / 3.0, 0.0}, 1e-14);
    ExpectNearAbs(q, {0.0, 26.0}, 1e-13);
}

TEST(Quadrature, IntegrateFarFieldPower)
{
    // Uniform field |E|^2 = 1 (Ephi = 0.6, Etheta = 0.8j) on a 5 x 4 grid.
    const int P = 5, T = 4;
    std::vector<std::vector<complexd>> ephi(P, std::vector<complexd>(T, {0.6, 0.0}));
    std::vector<std::vector<complexd>> eth(P, std::vector<complexd>(T, {0.0, 0.8}));
    std::vector<const complexd*> rp, rt;
    for (int j = 0; j < P; ++j) {
        rp.push_back(ephi[j].data());
        rt.push_back(eth[j].data());
    }
    const double dphi = 0.5, t0 = 0.1, dth = 0.7;
    double s =
        0.5 * (std::sin(t0) + std::sin(t0 + 3 * dth)) + std::sin(t0 + dth) + std::sin(t0 + 2 * dth);
    EXPECT_NEAR(IntegrateFarFieldPower(rp.data(), rt.data(), P, T, dphi, t0, dth),
                dphi * dth * 4.0 * s, 1e-13);

    // Row weights: doubling the power of an end row adds half a row, of an inner row a whole one.
    ephi[0].assign(T, {std::sqrt(1.36), 0.0});  // |E|^2 = 2 on row 0
    EXPECT_NEAR(IntegrateFarFieldPower(rp.data(), rt.data(), P, T, dphi, t0, dth),
                dphi * dth * 4.5 * s, 1e-13);

    // One row counts once in full; one column gives that column times both steps.
    EXPECT_NEAR(IntegrateFarFieldPower(rp.data() + 1, rt.data() + 1, 1, T, dphi, t0, dth),
                dphi * dth * 1.0 * s, 1e-13);
    EXPECT_NEAR(IntegrateFarFieldPower(rp.data() + 1, rt.data() + 1, 3, 1, dphi, t0, dth),
                dphi * dth * 2.0 * std::sin(t0), 1e-13);
}
