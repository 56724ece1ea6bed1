#include "slab/SlabEdgeGeometry.h"

#include <cmath>
#include <numbers>

#include "engine/EngineSettings.h"
#include "model/Helpers.h"

#include "slab/UtdVectorMath.h"

using namespace utdmath;

namespace {

constexpr double kPi = std::numbers::pi;

// Diffraction point on a line parallel to one axis. u1, u2 are the two
// points' coordinates along the line, rho1Sq, rho2Sq their squared distances
// from the line, half the half length of the finite edge.
//
// The equal-angle condition (u - u1)/rho1 = (u2 - u)/rho2, squared, is a
// quadratic in u. It is solved in the dimensionless position w along the
// segment from u1 to u2 (u = u1 + w (u2 - u1)) with the distances scaled to
// the larger one, (r1 - r2) w^2 - 2 r1 w + r1 = 0, so the solver's tolerance
// acts on a number of order one whatever the size of the model. Its roots
// are w = sqrt(r1)/(sqrt(r1) +- sqrt(r2)): the one in [0, 1] divides the
// segment internally and is the diffraction point.
double EdgePointOnLine(double u1, double u2, double rho1Sq, double rho2Sq, double half,
                       bool& accepted, QuadraticSolver solver)
{
    double u = 0.0;
    if (rho1Sq == rho2Sq) {
        u = (u1 + u2) * 0.5;
        accepted = std::fabs(u) <= half;
        return u;
    }
    if (u1 == u2 || rho1Sq == 0.0) {
        // Double roots: both points over the same place of the line, or the
        // first point on the line itself.
        u = u1;
    } else if (rho2Sq == 0.0) {
        u = u2;
    } else {
        const double m = rho1Sq > rho2Sq ? rho1Sq : rho2Sq;
        const double r1 = rho1Sq / m;
        const double r2 = rho2Sq / m;
        double w1 = 0.0;
        double w2 = 0.0;
        if (solver == nullptr)
            solver = SolveQuadratic;
        if (!solver(r1 - r2, -2.0 * r1, r1, 1e-8, w1, w2)) {
            accepted = false;
            return 0.0;
        }
        const double w = (w1 >= 0.0 && w1 <= 1.0) ? w1 : w2;
        u = (1.0 - w) * u1 + w * u2;
    }
    accepted = std::fabs(u) <= half;
    return u;
}

}  // namespace

std::array<SlabEdge, 4> SlabEdgeTable()
{
    const double hx = 0.5 * EngineSettings().SlabLx;
    const double hy = 0.5 * EngineSettings().SlabLy;
    const double z = EngineSettings().GroundZ;
    std::array<SlabEdge, 4> t{};
    t[0] = SlabEdge{true, -hy, {1.0, 0.0, 0.0}, {hx, -hy, z}, {-hx, -hy, z}};
    t[1] = SlabEdge{false, hx, {0.0, 1.0, 0.0}, {hx, hy, z}, {hx, -hy, z}};
    t[2] = SlabEdge{true, hy, {-1.0, 0.0, 0.0}, {-hx, hy, z}, {hx, hy, z}};
    t[3] = SlabEdge{false, -hx, {0.0, -1.0, 0.0}, {-hx, -hy, z}, {-hx, hy, z}};
    return t;
}

bool SlabEdgeSkipped(const SlabEdge& edge, const UtdVector& p)
{
    if (p[2] == EngineSettings().GroundZ)
        return true;
    return (edge.alongX ? p[1] : p[0]) == edge.line;
}

double UtdEdgePointX(double x1, double y1, double z1, double x2, double y2, double z2, double edgeY,
                     bool& accepted, QuadraticSolver solver)
{
    const double h = EngineSettings().SlabThickness;
    const double rho1Sq = static_cast<double>(SquareOf(edgeY - y1) + SquareOf(z1 + h));
    const double rho2Sq = static_cast<double>(SquareOf(edgeY - y2) + SquareOf(z2 + h));
    return EdgePointOnLine(x1, x2, rho1Sq, rho2Sq, 0.5 * EngineSettings().SlabLx, accepted, solver);
}

double UtdEdgePointY(double x1, double y1, double z1, double x2, double y2, double z2, double edgeX,
                     bool& accepted, QuadraticSolver solver)
{
    const double h = EngineSettings().SlabThickness;
    const double rho1Sq = static_cast<double>(SquareOf(edgeX - x1) + SquareOf(z1 + h));
    const double rho2Sq = static_cast<double>(SquareOf(edgeX - x2) + SquareOf(z2 + h));
    return EdgePointOnLine(y1, y2, rho1Sq, rho2Sq, 0.5 * EngineSettings().SlabLy, accepted, solver);
}

UtdVector SlabEdgePoint(const SlabEdge& edge, const UtdVector& p1, const UtdVector& p2,
                        bool& accepted, QuadraticSolver solver)
{
    const double z = EngineSettings().GroundZ;
    if (edge.alongX) {
        const double q =
            UtdEdgePointX(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], edge.line, accepted, solver);
        return {q, edge.line, z};
    }
    const double q =
        UtdEdgePointY(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], edge.line, accepted, solver);
    return {edge.line, q, z};
}

void UtdWedgeAngles(const UtdVector& p1, const UtdVector& edgePoint, const UtdVector& p2,
                    const UtdVector& e, UtdRay& ray)
{
    UtdVector in{edgePoint[0] - p1[0], edgePoint[1] - p1[1], edgePoint[2] - p1[2]};
    ray.sPrime = Length(in);
    if (ray.sPrime != 0.0) {
        in[0] /= ray.sPrime;
        in[1] /= ray.sPrime;
        in[2] /= ray.sPrime;
    }
    ray.phiHatPrime = UnitCross(in, e);
    ray.betaHatPrime = UnitCross(ray.phiHatPrime, in);

    UtdVector out{p2[0] - edgePoint[0], p2[1] - edgePoint[1], p2[2] - edgePoint[2]};
    ray.s = Length(out);
    if (ray.s != 0.0) {
        out[0] /= ray.s;
        out[1] /= ray.s;
        out[2] /= ray.s;
    }
    ray.phiHat = UnitCross(e, out);
    ray.betaHat = UnitCross(ray.phiHat, out);

    const double c = Clamp1(Dot(out, e));
    ray.beta0 = std::acos(c);

    UtdVector inNormal{in[0] - c * e[0], in[1] - c * e[1], in[2] - c * e[2]};
    UtdVector outNormal{out[0] - c * e[0], out[1] - c * e[1], out[2] - c * e[2]};
    NormaliseInPlace(inNormal);
    NormaliseInPlace(outNormal);

    const UtdVector n = UnitCross(UtdVector{0.0, 0.0, 1.0}, e);
    const double toSource = Clamp1(-Dot(inNormal, n));
    const double toObserver = Clamp1(Dot(outNormal, n));
    ray.phiPrime = kPi - SignOf(-inNormal[2]) * (kPi - std::acos(toSource));
    ray.phi = kPi - SignOf(outNormal[2]) * (kPi - std::acos(toObserver));
}

UtdField UtdDiffractedField(const UtdField& incident, complexd t, complexd u, const UtdRay& ray)
{
    const complexd a = t * (incident[0] * ray.betaHatPrime[0] + incident[1] * ray.betaHatPrime[1] +
                            incident[2] * ray.betaHatPrime[2]);
    const complexd b = u * (incident[0] * ray.phiHatPrime[0] + incident[1] * ray.phiHatPrime[1] +
                            incident[2] * ray.phiHatPrime[2]);
    return {a * ray.betaHat[0] + b * ray.phiHat[0], a * ray.betaHat[1] + b * ray.phiHat[1],
            a * ray.betaHat[2] + b * ray.phiHat[2]};
}
