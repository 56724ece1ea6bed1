// Integration rules over a wire parameter.
//
// An integrand is a plain function of the parameter t; whatever else it needs
// (source wire, observation point, constants) it reads from the parameter
// block its caller filled before integrating. The rules keep no state.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/Complex.h"

// Single-valued integrand: t -> one complex value.
using Integrand = complexd (*)(double t);

// Two-valued integrand: t -> two complex values at once (the two transverse
// far-field components).
using PairIntegrand = void (*)(double t, complexd& first, complexd& second);

// Call limits of the adaptive rule: nine values at the top level, eight new
// values per refinement, refinements nested at most kQuad8MaxDepth deep.
inline constexpr int kQuad8MaxDepth = 11;
inline constexpr int kQuad8MinCalls = 9;
inline constexpr int kQuad8MaxCalls = 9 + 8 * 2047;  // 16385

// Adaptive nine-point Newton-Cotes rule checked against Boole's rule on the
// same nodes, refined by interval halving until the relative difference
// falls below tol (halved at each level) or the depth limit is reached.
//
// With `close` (the observation point within a few segment lengths of the
// panel, where the integrand can peak between the top-level nodes) the rule
// never ends on its first comparison: it always refines once and ends on a
// panel only where two successive comparisons agreed. All the sums can miss
// a peak that falls between the nine nodes, or their difference (a complex
// number) can pass near zero by chance as the geometry varies; either way
// the first comparison agrees while the estimate is far off, and the
// element carries an error far above the tolerance.
complexd CompositeQuadrature8(Integrand f, double a, double b, double tol, bool close = false);

// The top level of CompositeQuadrature8 split in two, for callers that
// evaluate the integrand themselves (several integrands sharing the nodes):
// the nine nodes of [a, b], and, from the values y at those nodes, the nine-
// point estimate and whether it passes the check. Where it does not (or the
// panel is close), the rule goes on with RefineQuadrature8(f, a, b, tol, 1,
// x, y, estimate, agreed, close).
void Quadrature8Nodes(double a, double b, double* x);
inline bool Quadrature8TopLevel(double a, double b, double tol, const complexd* y,
                                complexd& estimate);

// One refinement step of CompositeQuadrature8 over [a, b]: x and y hold the
// nine nodes and values of [a, b], previous its last estimate, previousAgreed
// whether the comparison that gave it agreed; `close` as above.
complexd RefineQuadrature8(Integrand f, double a, double b, double tol, std::uint8_t depth,
                           const double* x, const complexd* y, complexd previous,
                           bool previousAgreed, bool close);

// Two- and three-point Gauss-Legendre rules. GaussLegendre2 is
// r (f(lo) + f(hi)) with the nodes and the half length r that
// GaussLegendre2Nodes gives.
double GaussLegendre2Nodes(double a, double b, double& lo, double& hi);
complexd GaussLegendre2(Integrand f, double a, double b);
complexd GaussLegendre3(Integrand f, double a, double b);

// f((a + b) / 2) (b - a)
complexd MidpointRule(Integrand f, double a, double b);

// Simpson's rule for two-valued integrands whose value is zero at both ends
// (a whole triangle basis), at b (a half that ends at a junction) or at a
// (a half that starts at one); the zero end values are left out.
void SimpsonPairInterior(PairIntegrand f, double a, double b, complexd& first, complexd& second);
void SimpsonPairZeroAtEnd(PairIntegrand f, double a, double b, complexd& first, complexd& second);
void SimpsonPairZeroAtStart(PairIntegrand f, double a, double b, complexd& first, complexd& second);

// Double integral of (|Ephi|^2 + |Etheta|^2) sin(theta) over a far-field grid
// by the trapezoidal rule in phi and theta. Rows are phi indices, columns
// theta indices; phiCount and thetaCount must both be at least 1.
double IntegrateFarFieldPower(const complexd* const* ePhi, const complexd* const* eTheta,
                              std::uint16_t phiCount, std::uint16_t thetaCount, double phiStep,
                              double thetaStart, double thetaStep);

// ---- Inline parts of the nine-point rule (the fill calls its top level per term) ----

namespace quadrature_detail {

// Nine-point closed Newton-Cotes weights (times 14175 / h).
inline constexpr double kW9[9] = {3956.0,  23552.0, -3712.0, 41984.0, -18160.0,
                                  41984.0, -3712.0, 23552.0, 3956.0};
inline constexpr double kInv14175 = 7.054673721340387e-05;
inline constexpr double kFourOver45 = 0.0888888888888889;

// |d| > tol |e| with the magnitudes as std::abs gives them. The squared
// magnitudes decide wherever they leave no doubt (they cost no square root);
// near the boundary, with a non-positive tol, or when a square under- or
// overflows, the magnitudes themselves decide, so every decision is the one
// the magnitudes make.
inline bool Exceeds(complexd d, double tol, complexd e)
{
    if (tol > 0.0) {
        const double d2 = d.real() * d.real() + d.imag() * d.imag();
        const double e2 = (tol * tol) * (e.real() * e.real() + e.imag() * e.imag());
        if (d2 > e2 * (1.0 + 1e-9) && d2 < 1e300 && e2 > 1e-300)
            return true;
        if (d2 < e2 * (1.0 - 1e-9) && e2 < 1e300 && d2 > 1e-300)
            return false;
    }
    return std::abs(d) > tol * std::abs(e);
}

}  // namespace quadrature_detail

inline bool Quadrature8TopLevel(double a, double b, double tol, const complexd* y,
                                complexd& estimate)
{
    using namespace quadrature_detail;
    const double h = (b - a) * 0.125;
    complexd sum9(0.0, 0.0);
    for (int i = 0; i < 9; ++i)
        sum9 += kW9[i] * y[i];
    estimate = (h * kInv14175) * sum9;
    const complexd i5 =
        (kFourOver45 * h) * (7.0 * y[0] + 32.0 * y[2] + 12.0 * y[4] + 32.0 * y[6] + 7.0 * y[8]);
    return !Exceeds(estimate - i5, tol, estimate);
}
