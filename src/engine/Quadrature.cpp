/*
 * Integrates functions of one parameter, and sums the power of a sampled far-field grid. The
 * adaptive rule starts in CompositeQuadrature8, which samples nine nodes and returns at once if
 * its check passes and the panel is not close; otherwise RefineQuadrature8 halves the panel
 * recursively, reusing the values already computed. The Gauss, midpoint and Simpson rules make a
 * fixed number of calls and do not check their error. IntegrateFarFieldPower calls no integrand
 * but reads values already stored in the grid.
 */
#include "engine/Quadrature.h"

#include <cmath>

namespace {

using quadrature_detail::Exceeds;
using quadrature_detail::kW9;

// ((b - a) / 16) / 14175
constexpr double kHalfPanelFactor = 4.409171075837742e-06;

}  // namespace

void Quadrature8Nodes(double a, double b, double* x)
{
    const double h = (b - a) * 0.125;
    for (int i = 0; i < 9; ++i)
        x[i] = a + i * h;
}

complexd CompositeQuadrature8(Integrand f, double a, double b, double tol, bool close)
{
    double x[9];
    complexd y[9];
    Quadrature8Nodes(a, b, x);
    for (int i = 0; i < 9; ++i)
        y[i] = f(x[i]);
    complexd i9;
    // The estimate is set even when the check fails, because the refinement compares its first sum
    // with it.
    const bool agreed = Quadrature8TopLevel(a, b, tol, y, i9);
    if (agreed && !close)
        return i9;
    return RefineQuadrature8(f, a, b, tol, 1, x, y, i9, agreed, close);
}

complexd RefineQuadrature8(Integrand f, double a, double b, double tol, std::uint8_t depth,
                           const double* x, const complexd* y, complexd previous,
                           bool previousAgreed, bool close)
{
    double xs[17];
    complexd ys[17];
    // Old nodes go to the even places and new midpoints to the odd ones, so only eight calls are
    // made. On [0, 8] the old nodes are 0, 1, ..., 8 and the new ones 0.5, 1.5, ..., 7.5.
    for (int i = 0; i < 9; ++i) {
        xs[2 * i] = x[i];
        ys[2 * i] = y[i];
    }
    for (int i = 0; i < 8; ++i) {
        xs[2 * i + 1] = (x[i] + x[i + 1]) * 0.5;
        ys[2 * i + 1] = f(xs[2 * i + 1]);
    }
    complexd left(0.0, 0.0), right(0.0, 0.0);
    // Each half has nine nodes of its own, and both use ys[8], the middle of the panel.
    for (int j = 0; j < 9; ++j) {
        left += kW9[j] * ys[j];
        right += kW9[j] * ys[j + 8];
    }
    const double scale = (b - a) * kHalfPanelFactor;
    left *= scale;
    right *= scale;
    complexd sum = left + right;
    const bool agreed = !Exceeds(sum - previous, tol, sum);
    // For a close panel, agreement here counts only if the comparison before it agreed as well; if
    // not, the halves are refined once more with `agreed` passed on.
    const bool done = agreed && (previousAgreed || !close);
    // Calls at depth 11 are the last: their sum is returned whether or not it agreed.
    if (depth <= 10 && !done) {
        const double m = (a + b) * 0.5;
        const auto next = static_cast<std::uint8_t>(depth + 1);
        // Each half gets half the tolerance, its own estimate as the value to compare with, and a
        // view of nine entries in xs and ys. The right half starts at entry 8, the shared middle.
        // These arrays live in this frame, which outlasts both calls.
        const complexd l = RefineQuadrature8(f, a, m, tol * 0.5, next, xs, ys, left, agreed, close);
        const complexd r =
            RefineQuadrature8(f, m, b, tol * 0.5, next, xs + 8, ys + 8, right, agreed, close);
        sum = l + r;
    }
    return sum;
}

double GaussLegendre2Nodes(double a, double b, double& lo, double& hi)
{
    const double c = (a + b) * 0.5;
    const double r = (b - a) * 0.5;
    // The factor is 1/sqrt(3). On [0, 2] the nodes are about 0.423 and 1.577, and both weights are
    // 1, so the returned half length is the only factor left to apply.
    const double d = r * 0.577350269189626;
    lo = c - d;
    hi = c + d;
    return r;
}

complexd GaussLegendre2(Integrand f, double a, double b)
{
    double x0, x1;
    const double r = GaussLegendre2Nodes(a, b, x0, x1);
    const complexd lo = f(x0);
    const complexd hi = f(x1);
    return r * (lo + hi);
}

complexd GaussLegendre3(Integrand f, double a, double b)
{
    const double c = (a + b) * 0.5;
    const double r = (b - a) * 0.5;
    const double d = r * 0.774596669241483;
    const complexd lo = f(c - d);
    const complexd hi = f(c + d);
    const complexd mid = f(c);
    // The weights 5/9, 8/9 and 5/9 add up to 2, so a constant 1 over [0, 2], where r = 1, gives 2.
    return r * (0.555555555555556 * (lo + hi) + 0.888888888888889 * mid);
}

complexd MidpointRule(Integrand f, double a, double b) { return f((a + b) * 0.5) * (b - a); }

namespace {

// Clears both outputs, adds weight times value at each node, scales by h/3.
template <int Count>
void SimpsonPair(PairIntegrand f, double h, const double (&nodes)[Count],
                 const double (&weights)[Count], complexd& first, complexd& second)
{
    first = complexd(0.0, 0.0);
    second = complexd(0.0, 0.0);
    for (int i = 0; i < Count; ++i) {
        complexd a, b;
        f(nodes[i], a, b);
        first += weights[i] * a;
        second += weights[i] * b;
    }
    const double scale = h * 0.3333333333333333;
    first *= scale;
    second *= scale;
}

}  // namespace

void SimpsonPairInterior(PairIntegrand f, double a, double b, complexd& first, complexd& second)
{
    const double h = (b - a) / 4.0;
    const double nodes[3] = {a + h, a + 2.0 * h, a + 3.0 * h};
    // Four intervals have Simpson weights 1, 4, 2, 4, 1; the outer two fall away with the zero
    // ends. On [0, 4] the nodes are 1, 2 and 3.
    const double weights[3] = {4.0, 2.0, 4.0};
    SimpsonPair<3>(f, h, nodes, weights, first, second);
}

void SimpsonPairZeroAtEnd(PairIntegrand f, double a, double b, complexd& first, complexd& second)
{
    const double h = (b - a) / 2.0;
    const double nodes[2] = {a, a + h};
    // Weights 1, 4, 1 over two intervals, without the last: f is not called at b.
    const double weights[2] = {1.0, 4.0};
    SimpsonPair<2>(f, h, nodes, weights, first, second);
}

void SimpsonPairZeroAtStart(PairIntegrand f, double a, double b, complexd& first, complexd& second)
{
    const double h = (b - a) / 2.0;
    const double nodes[2] = {a + h, b};
    const double weights[2] = {4.0, 1.0};
    SimpsonPair<2>(f, h, nodes, weights, first, second);
}

namespace {

double Power(complexd z) { return z.real() * z.real() + z.imag() * z.imag(); }

// Trapezoidal sum over phi of one theta column, times sin(theta).
double ColumnPower(const complexd* const* ePhi, const complexd* const* eTheta, int rows, int i,
                   double sinTheta)
{
    // The first and last phi rows count half each, so a full circle that repeats its first row at
    // the end counts that direction once. With a single row the two halves are the same row and
    // add up to it.
    double u = (Power(ePhi[0][i]) + Power(eTheta[0][i]) + Power(ePhi[rows - 1][i]) +
                Power(eTheta[rows - 1][i])) *
               0.5;
    for (int j = 1; j <= rows - 2; ++j)
        u += Power(ePhi[j][i]) + Power(eTheta[j][i]);
    return u * sinTheta;
}

}  // namespace

double IntegrateFarFieldPower(const complexd* const* ePhi, const complexd* const* eTheta,
                              std::uint16_t phiCount, std::uint16_t thetaCount, double phiStep,
                              double thetaStart, double thetaStep)
{
    const int rows = phiCount;
    const int cols = thetaCount;
    // Column sums are formed on the fly in the order of the trapezoidal sum.
    const double gFirst = ColumnPower(ePhi, eTheta, rows, 0, std::sin(thetaStart));
    const double gLast =
        ColumnPower(ePhi, eTheta, rows, cols - 1, std::sin(thetaStart + (cols - 1) * thetaStep));
    // The same halving in theta: three columns give g0/2 + g1 + g2/2, and a single column counts
    // whole.
    double s = (gFirst + gLast) * 0.5;
    for (int i = 1; i <= cols - 2; ++i)
        s += ColumnPower(ePhi, eTheta, rows, i, std::sin(thetaStart + i * thetaStep));
    return phiStep * thetaStep * s;
}
