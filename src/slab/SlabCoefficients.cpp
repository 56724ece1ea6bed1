#include "slab/SlabCoefficients.h"

#include <cmath>
#include <numbers>

#include "engine/EngineSettings.h"
#include "engine/Kernels.h"
#include "engine/Losses.h"

#include "slab/UtdVectorMath.h"

using namespace utdmath;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kFourPi = 12.56637061435917;
constexpr double kSqrtTwoPi = 2.5066282746310007;
constexpr double kQuarterPi = std::numbers::pi / 4.0;
constexpr double kSqrtPi = 1.7724538509055159;
const complexd kEjQuarterPi(0.7071067811865476, 0.7071067811865476);

// Below this argument the transition function is taken from its series:
// F(X) = 1 - A(-jX) cancels to nothing as X -> 0, while the series keeps
// full relative precision.
constexpr double kSmallArgument = 1e-4;
// From this argument on F is taken from its asymptotic series, whose twelve
// terms are exact to double precision here and cost a fraction of the
// error-function evaluation.
constexpr double kAsymptoticArgument = 100.0;
// A cosine of a half angle sum or difference this small means the direction
// lies on a shadow or reflection boundary up to the rounding of the angles.
constexpr double kBoundaryCosine = 1e-12;

// S(X) = sum over n of (-jX)^n / (n! (2n + 1)), the series part of
// F(X) = e^(jX) [sqrt(pi X) e^(j pi/4) - 2j X S(X)]; for X < 1e-4 five
// terms are far beyond double precision.
complexd TransitionSeriesSum(double x)
{
    complexd sum(0.0, 0.0);
    complexd power(1.0, 0.0);
    double factorial = 1.0;
    for (int n = 0; n < 5; ++n) {
        sum += power / (factorial * (2.0 * n + 1.0));
        power *= complexd(0.0, -x);
        factorial *= n + 1.0;
    }
    return sum;
}

// F(X) ~ sum over n of (2n - 1)!! (j / (2X))^n for large X.
complexd TransitionAsymptotic(double x)
{
    const complexd ratio(0.0, 0.5 / x);
    complexd sum(1.0, 0.0);
    complexd term(1.0, 0.0);
    for (int n = 1; n < 12; ++n) {
        term *= ratio * (2.0 * n - 1.0);
        sum += term;
    }
    return sum;
}

}  // namespace

complexd UtdTransitionAccurate(double x)
{
    if (!(x > 0.0))
        return complexd(0.0, 0.0);
    if (x < kSmallArgument) {
        return ExpJ(x) * (std::sqrt(kPi * x) * kEjQuarterPi -
                          complexd(0.0, 2.0 * x) * TransitionSeriesSum(x));
    }
    if (x >= kAsymptoticArgument)
        return x == HUGE_VAL ? complexd(1.0, 0.0) : TransitionAsymptotic(x);
    return UtdTransitionFunction(x);
}

double UtdCornerWeight(double x, double xc)
{
    double a = 0.0;
    if (xc > 0.0) {
        a = x / (kTwoPi * xc);
    } else if (x > 0.0) {
        a = HUGE_VAL;
    }
    return std::abs(UtdTransitionAccurate(a));
}

complexd UtdTransitionOverCosine(double w, double c)
{
    if (!(w > 0.0))
        return complexd(0.0, 0.0);
    const double x = w * (c * c);
    if (std::fabs(c) <= kBoundaryCosine || x < kSmallArgument) {
        // F(W c^2)/c = e^(jX) [sign(c) sqrt(pi W) e^(j pi/4) - 2j W c S(X)];
        // on the boundary itself the lit side's sign (+) is taken.
        const double sign = std::fabs(c) <= kBoundaryCosine ? 1.0 : (c > 0.0 ? 1.0 : -1.0);
        return ExpJ(x) * (sign * std::sqrt(kPi * w) * kEjQuarterPi -
                          complexd(0.0, 2.0 * w * c) * TransitionSeriesSum(x));
    }
    return UtdTransitionAccurate(x) * (1.0 / c);
}

void UtdElementCornerPair(const UtdEdgeCoefficients& edge, const UtdVector& p1, const UtdVector& p2,
                          const UtdVector& corner, const UtdVector& tau, complexd& t, complexd& u)
{
    t = complexd(0.0, 0.0);
    u = complexd(0.0, 0.0);
    const double k = EngineSettings().WaveNumber;
    if (edge.c0 == 0.0 || !(k > 0.0))
        return;

    const UtdVector a{corner[0] - p1[0], corner[1] - p1[1], corner[2] - p1[2]};
    const UtdVector b{p2[0] - corner[0], p2[1] - corner[1], p2[2] - corner[2]};
    const double d1 = Length(a);
    const double d2 = Length(b);
    // A source point on the corner gives no corner ray (the term vanishes as
    // the point approaches it); an observation point on it is a caustic.
    if (d1 == 0.0 || d2 == 0.0)
        return;

    const double cos1 = Clamp1(Dot(a, tau) / d1);
    double cos2 = Clamp1(Dot(b, tau) / d2);
    const double g1 = std::acos(cos1);
    double g2 = std::acos(cos2);
    if (cos2 == cos1) {
        g2 += 1e-8;
        cos2 = std::cos(g2);
    }
    const double q = d1 / (d1 + d2);
    const double kLength = 2.0 * k * q * d2;
    // cos((pi + g2 - g1)/2) = -sin((g2 - g1)/2)
    const double sHalf = std::sin((g2 - g1) * 0.5);
    const double xc = kLength * (sHalf * sHalf);

    // ratio = F(Xc) / (cos g2 - cos g1)
    complexd ratio;
    if (xc < kSmallArgument) {
        // Both numerator and denominator vanish with g2 - g1: with
        // cos g2 - cos g1 = -2 sin((g1 + g2)/2) sin((g2 - g1)/2) and the series
        // of F the common factor cancels exactly.
        const double sinMean = std::sin((g1 + g2) * 0.5);
        if (sinMean == 0.0)
            return;  // both rays along the edge line
        // Equal angles count as the side to which the equal-cosine move goes.
        const double sign = sHalf < 0.0 ? -1.0 : 1.0;
        ratio = ExpJ(xc) *
                (-sign * std::sqrt(kPi * kLength) * kEjQuarterPi +
                 complexd(0.0, 2.0 * kLength * sHalf) * TransitionSeriesSum(xc)) /
                (2.0 * sinMean);
    } else {
        const double den = cos2 - cos1;
        if (den == 0.0)
            return;
        ratio = UtdTransitionAccurate(xc) * (1.0 / den);
    }

    // The move above can carry g2 past pi; its sine is then taken folded back.
    const double spread =
        std::sqrt(std::fabs(std::sin(g1)) * std::fabs(std::sin(g2)) * d2 / q) / d2;
    const complexd kc = (edge.c0 * spread) * ratio * (complexd(0.0, -1.0) * ExpJ(-k * d2));
    const complexd minus = UtdCornerWeight(edge.xMinus, xc) * edge.tMinus;
    const complexd plus = UtdCornerWeight(edge.xPlus, xc) * edge.tPlus;
    t = kc * (minus - plus);
    u = kc * (minus + plus);
}

void UtdElementWedgeCoefficients(double sinBeta0, double phiPrime, double phi, double ratio,
                                 double s, const UtdVector& p1, const UtdVector& p2,
                                 const UtdVector& cornerA, const UtdVector& cornerB,
                                 const UtdVector& e, UtdEdgeCoefficients& out)
{
    out = UtdEdgeCoefficients{};
    const double k = EngineSettings().WaveNumber;
    if (!(k > 0.0))
        return;
    if (!(ratio >= 0.0))
        ratio = 0.0;  // s' + s = 0: no ray

    // A ray along the edge or an observation point on the edge point is a
    // caustic of the edge: no finite diffracted field, so none is added.
    if (sinBeta0 != 0.0 && s > 0.0)
        out.c0 = std::sqrt(ratio / s) / (kFourPi * k * sinBeta0);

    const double w = 2.0 * k * s * ratio * (sinBeta0 * sinBeta0);
    const double cMinus = std::cos((phi - phiPrime) * 0.5);
    const double cPlus = std::cos((phi + phiPrime) * 0.5);
    out.xMinus = w * (cMinus * cMinus);
    out.xPlus = w * (cPlus * cPlus);
    out.tMinus = UtdTransitionOverCosine(w, cMinus);
    out.tPlus = UtdTransitionOverCosine(w, cPlus);

    if (out.c0 == 0.0)
        return;
    UtdElementCornerPair(out, p1, p2, cornerA, e, out.tA, out.uA);
    const UtdVector back{-e[0], -e[1], -e[2]};
    UtdElementCornerPair(out, p1, p2, cornerB, back, out.tB, out.uB);
}

void UtdElementHalfPlaneCoefficient(double c0, complexd tMinus, complexd tPlus, double s,
                                    complexd& t, complexd& u)
{
    const double k = EngineSettings().WaveNumber;
    if (c0 == 0.0 || !(k > 0.0)) {
        t = complexd(0.0, 0.0);
        u = complexd(0.0, 0.0);
        return;
    }
    const complexd k0 = (c0 * std::sqrt(k) * kSqrtTwoPi) * ExpJ(-(k * s + kQuarterPi));
    t = k0 * (tMinus - tPlus);
    u = k0 * (tMinus + tPlus);
}
