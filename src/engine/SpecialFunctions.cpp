/*
 * Evaluates the Kelvin functions and their derivative, the complex error function, and two closed
 * formulas for wire gauges and flat strips. The Kelvin functions use power series up to |x| = 8
 * and two complex exponentials beyond, both fed by the Horner evaluators and the coefficient
 * tables. Both they and the error function compute for non-negative arguments first and restore
 * signs by symmetry at the end. No state is shared beyond constants, so calls may come in any
 * order.
 */
#include "engine/SpecialFunctions.h"

#include <cmath>

namespace {

// Polynomials in v = (x/8)^4 for 0 <= x <= 8.
constexpr double kBerPoly[8] = {1.0,        -64.0,       113.77777774, -32.36345652,
                                2.64191397, -0.08349609, 0.00122552,   -0.00000901};
constexpr double kBeiPoly[7] = {16.0,       -113.77777774, 72.81777742, -10.56765779,
                                0.52185615, -0.01103667,   0.00011346};
constexpr double kBerDerivPoly[7] = {-4.0,        14.22222222, -6.0681481, 0.66047849,
                                     -0.02609253, 0.00045957,  -0.00000394};
constexpr double kBeiDerivPoly[7] = {0.5,        -10.66666666, 11.37777772, -2.31167514,
                                     0.14677204, -0.00379386,  0.00004609};

// Asymptotic phase (theta) and amplitude (phi) polynomials in 8/x for x > 8.
const complexd kThetaPoly[7] = {
    {0.0, -0.3926991}, {0.0110486, -0.0110485}, {0.0, -0.0009765},     {-0.0000906, -0.0000901},
    {-0.0000252, 0.0}, {-0.0000034, 0.0000051}, {0.0000006, 0.0000019}};
// The constant term is (1 + j) / sqrt 2, the derivative of a with respect to X, so for large X the
// derivative tends to that factor times the growing exponential.
const complexd kPhiPoly[7] = {{0.7071067811865475, 0.7071067811865475},
                              {-0.0625001, -0.0000001},
                              {-0.0013813, 0.0013811},
                              {0.0000005, 0.0002452},
                              {0.0000346, 0.0000338},
                              {0.0000117, -0.0000024},
                              {0.0000016, -0.0000032}};

constexpr double kInvSqrt2 = 0.7071067811865475;
constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kTwoOverSqrtPi = 1.12837916709551;

// exp(p + jq) = e^p (cos q, sin q)
complexd ComplexExp(complexd z)
{
    const double m = std::exp(z.real());
    return {m * std::cos(z.imag()), m * std::sin(z.imag())};
}

// The two exponentials of the asymptotic Kelvin expansions at X > 8:
// E1 = exp(Theta(-8/X) - a), E2 = exp(Theta(8/X) + a), a = (1 + j) X / sqrt 2.
void KelvinExponentials(double X, complexd& e1, complexd& e2)
{
    const double q = X * kInvSqrt2;
    const complexd a(q, q);
    const double s = 8.0 / X;
    // e1 decays and e2 grows as e^(X / sqrt 2), which leaves the range of a double for X a little
    // above 1000.
    e1 = ComplexExp(EvaluateComplexPolynomial(kThetaPoly, 6, -s) - a);
    e2 = ComplexExp(EvaluateComplexPolynomial(kThetaPoly, 6, s) + a);
}

}  // namespace

complexd NegateComplex(complexd z) { return {-z.real(), -z.imag()}; }

complexd ConjugateComplex(complexd z) { return {z.real(), -z.imag()}; }

double EvaluatePolynomial(const double* c, int n, double x)
{
    // c must hold n + 1 entries, so the callers pass 7 for a table of eight; n = 0 returns c[0].
    double acc = c[n];
    for (int i = n - 1; i >= 0; --i)
        acc = acc * x + c[i];
    return acc;
}

complexd EvaluateComplexPolynomial(const complexd* c, int n, double x)
{
    complexd acc = c[n];
    for (int i = n - 1; i >= 0; --i)
        acc = acc * x + c[i];
    return acc;
}

complexd KelvinBerBei(double x)
{
    const double X = std::fabs(x);
    if (X <= 8.0) {
        // 0.015625 is 1/64, so u = (X/8)^2 and v = (X/8)^4: X = 4 gives 0.25 and 0.0625. The
        // factor u supplies the powers of bei that lie between those of v.
        const double u = X * X * 0.015625;
        const double v = u * u;
        return {EvaluatePolynomial(kBerPoly, 7, v), u * EvaluatePolynomial(kBeiPoly, 6, v)};
    }
    complexd e1, e2;
    KelvinExponentials(X, e1, e2);
    return (complexd(0.0, 1.0) * e1 + e2) * (kInvSqrt2Pi / std::sqrt(X));
}

complexd KelvinBerBeiDerivative(double x)
{
    const double X = std::fabs(x);
    complexd r;
    if (X <= 8.0) {
        const double u = X * (X * 0.015625);
        const double v = u * u;
        r = {X * u * EvaluatePolynomial(kBerDerivPoly, 6, v),
             X * EvaluatePolynomial(kBeiDerivPoly, 6, v)};
    } else {
        complexd e1, e2;
        KelvinExponentials(X, e1, e2);
        const double s = 8.0 / X;
        r = (e2 * EvaluateComplexPolynomial(kPhiPoly, 6, s) -
             complexd(0.0, 1.0) * e1 * EvaluateComplexPolynomial(kPhiPoly, 6, -s)) *
            (kInvSqrt2Pi / std::sqrt(X));
    }
    // r was formed from |x|; both parts are odd, so one negation serves either branch.
    return x < 0.0 ? NegateComplex(r) : r;
}

complexd ComplexErrorFunction(complexd z)
{
    const double x = z.real();
    const double y = z.imag();
    const double X = std::fabs(x);
    const double Y = std::fabs(y);

    // Computed in the first quadrant: Taylor-series-accelerated continued
    // fraction near the origin, the plain continued fraction elsewhere.
    double h = 0.0, h2 = 0.0, lambda = 0.0;
    int capn = 0, nu = 8;
    if (Y < 4.29 && X < 5.33) {
        // Both factors stay above 0 inside the limits, so the root is real and s lies in (0, 1].
        // At the origin s = 1 gives h = 1.6, capn = 29 and nu = 30.
        const double s =
            (1.0 - Y * 0.2331002331002331) * std::sqrt(1.0 - X * X * 0.03519887363604365);
        h = 1.6 * s;
        h2 = 2.0 * h;
        capn = static_cast<int>(std::ceil(23.0 * s + 6.0));
        nu = static_cast<int>(std::ceil(21.0 * s + 9.0));
        lambda = std::pow(h2, capn);
    }
    // Must be tested before the loop, which divides lambda down. A power that underflowed to 0
    // would leave s1 and s2 at 0, so r1 and r2 are taken instead.
    const bool b = (h == 0.0) || (lambda == 0.0);
    double r1 = 0.0, r2 = 0.0, s1 = 0.0, s2 = 0.0;
    // Runs from the tail of the fraction inward. With h > 0, nu exceeds capn, so the sums start at
    // n = capn, and lambda equals h2^n at each step from there.
    for (int n = nu; n >= 0; --n) {
        const double t1 = Y + h + (n + 1) * r1;
        const double t2 = X - (n + 1) * r2;
        const double c = 0.5 / (t1 * t1 + t2 * t2);
        r1 = c * t1;
        r2 = c * t2;
        if (h > 0.0 && n <= capn) {
            // t keeps the old s1, which the next assignment overwrites before s2 is formed.
            const double t = lambda + s1;
            const double oldS2 = s2;
            s1 = r1 * t - r2 * oldS2;
            s2 = r2 * t + r1 * oldS2;
            lambda = lambda / h2;
        }
    }
    const complexd w(Y == 0.0 ? std::exp(-X * X) : kTwoOverSqrtPi * (b ? r1 : s1),
                     kTwoOverSqrtPi * (b ? r2 : s2));

    // Mirroring x conjugates w. Below the real axis w(z) = 2 exp(-z^2) - w(-z), and -z has real
    // part -x, hence the reversed test on x: z = 1 - j needs w(-1 + j), the conjugate of w(1 + j).
    if (y >= 0.0)
        return x >= 0.0 ? w : ConjugateComplex(w);
    const complexd twiceExp = ComplexExp(NegateComplex(z * z)) * 2.0;
    return x <= 0.0 ? twiceExp - w : twiceExp - ConjugateComplex(w);
}

// The exponential is in millimetres: n = 10 gives about 2.588, returned as 0.002588 m.
double AwgDiameter(double n) { return 0.001 * std::exp(2.11039049398326 - 0.11594329684741 * n); }

double MicrostripEffectivePermittivity(double em, double es, double u, double tau)
{
    // u must be above 0. With es = 4, em = 1, u = 10 and tau = 0 this is 2.5 + 1.5 / sqrt 2, about
    // 3.56; a very wide strip tends to es.
    return (es + em) / 2.0 + ((es - em) / 2.0) / std::sqrt(1.0 + 10.0 / u) -
           (es - em) * tau / (4.6 * std::sqrt(u));
}
