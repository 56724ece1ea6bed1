/*
 * Builds the diffracted-ray terms of one ground-plane edge for a single source point and a far
 * direction. The edge point comes first, then the angles and unit vectors about the edge there,
 * then an edge record that both corners and the edge point share. Each coefficient pair is finally
 * applied to a near field and projected on the two far-field directions. The steps depend on one
 * another in that order: the angles assume a point on the diffraction cone, and the pairs assume a
 * filled record. Wave number and slab size are read from the engine settings at each call, and no
 * state is kept here.
 */
#include "slab/SlabFarFieldUtd.h"

#include <cmath>
#include <numbers>

#include "engine/EngineSettings.h"
#include "engine/Kernels.h"
#include "model/Helpers.h"
#include "slab/SlabCoefficients.h"
#include "slab/SlabPlaneWave.h"

#include "slab/UtdVectorMath.h"

using namespace utdmath;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFourPi = 12.56637061435917;
constexpr double kSqrtTwoPi = 2.5066282746310007;
constexpr double kQuarterPi = std::numbers::pi / 4.0;

// The offset along the edge is rho cot(beta), with u = cos(beta), so the incident ray meets the
// edge at the same angle as the outgoing one. With v = 0, across = 3, height = 4 and u = 0.6, rho
// is 5 and q is 3.75; the incident ray is 6.25 long and 3.75 / 6.25 = 0.6 again. Needs |u| < 1, or
// the division breaks down.
double FarEdgePoint(double v, double across, double height, double u, double half, bool& ok)
{
    const double rhoSq = static_cast<double>(SquareOf(across) + SquareOf(height));
    const double q = v + u * std::sqrt(rhoSq / (1.0 - u * u));
    // Inclusive, so a point exactly on a corner still counts as on the edge.
    ok = std::fabs(q) <= half;
    return q;
}

// Pair of corner c; sigma +1 for c1 (e^ points toward it), -1 for c2.
void FarCornerPair(const UtdFarEdgeCoefficients& edge, const UtdVector& s, const UtdVector& u,
                   const UtdVector& c, const UtdVector& e, double sigma, complexd& d1, complexd& d2)
{
    d1 = complexd(0.0, 0.0);
    d2 = complexd(0.0, 0.0);
    const double k = EngineSettings().WaveNumber;
    const UtdVector r{c[0] - s[0], c[1] - s[1], c[2] - s[2]};
    const double d = Length(r);
    if (d == 0.0)
        return;  // sample on the corner: no ray from it

    // sigma turns the edge direction toward this corner, so one formula serves both ends. Without
    // the clamp, a cosine rounded just past 1 would make acos return NaN.
    const double cosIn = Clamp1(sigma * Dot(r, e) / d);
    double cosOut = Clamp1(sigma * Dot(u, e));
    const double betaIn = std::acos(cosIn);
    double betaOut = std::acos(cosOut);
    // Equal cosines would put a zero in the denominator of the corner ratio. cosOut is recomputed
    // so that it still matches the shifted angle.
    if (cosOut == cosIn) {
        betaOut += 1e-8;
        cosOut = std::cos(betaOut);
    }
    double xc = 0.0;
    complexd ratio;
    if (!UtdCornerTransitionRatio(2.0 * k * d, betaOut, betaIn, cosOut, cosIn, xc, ratio))
        return;

    // The move above can carry the angle past pi; its sine is then folded back.
    const double spread = std::sqrt(std::fabs(std::sin(betaIn)) * std::fabs(std::sin(betaOut)) / d);
    // The phase is taken at the corner itself, not at the edge point, whose phase is ray.path.
    const complexd cc = (spread * edge.h) * ratio * (complexd(0.0, -1.0) * ExpJ(k * Dot(c, u)));
    const complexd minus = edge.hMinus * UtdCornerWeight(edge.xMinus, xc);
    const complexd plus = edge.hPlus * UtdCornerWeight(edge.xPlus, xc);
    d1 = (minus - plus) * cc;
    d2 = (minus + plus) * cc;
}

}  // namespace

double UtdFarEdgePointX(double x, double y, double z, double u, double edgeY, bool& ok)
{
    return FarEdgePoint(x, edgeY - y, z + EngineSettings().SlabThickness, u,
                        0.5 * EngineSettings().SlabLx, ok);
}

double UtdFarEdgePointY(double x, double y, double z, double u, double edgeX, bool& ok)
{
    return FarEdgePoint(y, edgeX - x, z + EngineSettings().SlabThickness, u,
                        0.5 * EngineSettings().SlabLy, ok);
}

void UtdFarWedgeAngles(const UtdVector& s, const UtdVector& q, const UtdVector& u,
                       const UtdVector& e, UtdFarRay& ray)
{
    ray.path = q[0] * u[0] + q[1] * u[1] + q[2] * u[2];
    UtdVector w{q[0] - s[0], q[1] - s[1], q[2] - s[2]};
    ray.sPrime = Length(w);
    if (ray.sPrime != 0.0) {
        w[0] /= ray.sPrime;
        w[1] /= ray.sPrime;
        w[2] /= ray.sPrime;
    }
    ray.alphaHatPrime = UnitCross(w, e);
    ray.betaHatPrime = UnitCross(ray.alphaHatPrime, w);
    ray.alphaHat = UnitCross(e, u);
    ray.betaHat = UnitCross(ray.alphaHat, u);

    const double c = Clamp1(Dot(u, e));
    ray.beta0 = std::acos(c);

    // The same c serves both rays because q lies on the diffraction cone, where w . e equals u .
    // e. A q found any other way would leave an along-edge part in wNormal.
    UtdVector wNormal{w[0] - c * e[0], w[1] - c * e[1], w[2] - c * e[2]};
    UtdVector uNormal{u[0] - c * e[0], u[1] - c * e[1], u[2] - c * e[2]};
    NormaliseInPlace(wNormal);
    NormaliseInPlace(uNormal);

    const UtdVector t = UnitCross(UtdVector{0.0, 0.0, 1.0}, e);
    // acos alone covers only 0 to pi; the sign of the z part selects the half above or below the
    // plane. For u straight up, acos gives pi/2 and alpha is pi/2; straight down gives 3 pi/2. w
    // is negated because it runs from the sample to the edge, while the angle looks back toward
    // the sample.
    ray.alphaPrime = kPi - SignOf(-wNormal[2]) * (kPi - std::acos(Clamp1(-Dot(wNormal, t))));
    ray.alpha = kPi - SignOf(uNormal[2]) * (kPi - std::acos(Clamp1(Dot(uNormal, t))));
}

void UtdFarWedgeCoefficients(double sinBeta0, double alphaPrime, double alpha, double sPrime,
                             const UtdVector& s, const UtdVector& u, const UtdVector& c1,
                             const UtdVector& c2, const UtdVector& e, UtdFarEdgeCoefficients& out)
{
    // Resetting first means that each early return leaves zero pairs behind.
    out = UtdFarEdgeCoefficients{};
    const double k = EngineSettings().WaveNumber;
    if (!(k > 0.0))
        return;
    // A direction along the edge is a caustic of the edge: no finite ray.
    if (sinBeta0 != 0.0 && sPrime > 0.0)
        out.h = std::sqrt(sPrime) / (kFourPi * k * sinBeta0);

    const double l = 2.0 * k * sPrime * (sinBeta0 * sinBeta0);
    const double cMinus = std::cos((alpha - alphaPrime) * 0.5);
    const double cPlus = std::cos((alpha + alphaPrime) * 0.5);
    out.xMinus = l * (cMinus * cMinus);
    out.xPlus = l * (cPlus * cPlus);
    out.hMinus = UtdTransitionOverCosine(l, cMinus);
    out.hPlus = UtdTransitionOverCosine(l, cPlus);
    // g squared is 1 at alpha = pi and falls to 0, up to rounding, at alpha = 0 or 2 pi, along the
    // plate.
    const double g = std::cos((kPi - alpha) * 0.5);
    out.xg = 2.0 * k * sPrime * (g * g);

    if (out.h == 0.0)
        return;
    // Must follow the record: the corner pairs read h, xMinus, xPlus, hMinus and hPlus from out.
    FarCornerPair(out, s, u, c1, e, 1.0, out.d1C1, out.d2C1);
    FarCornerPair(out, s, u, c2, e, -1.0, out.d1C2, out.d2C2);
}

void UtdFarHalfPlaneCoefficient(double h, complexd hMinus, complexd hPlus, double xg, double path,
                                complexd& d1, complexd& d2)
{
    const double k = EngineSettings().WaveNumber;
    if (h == 0.0 || !(k > 0.0)) {
        d1 = complexd(0.0, 0.0);
        d2 = complexd(0.0, 0.0);
        return;
    }
    const double face = std::abs(UtdTransitionAccurate(xg));
    // Since h holds 1 / (4 pi k), the real factors reduce to sqrt(s') / (2 sqrt(2 pi k) sin b0)
    // times face.
    const complexd sigma = (std::sqrt(k) * kSqrtTwoPi * h * face) * ExpJ(k * path - kQuarterPi);
    d1 = (hMinus - hPlus) * sigma;
    d2 = (hMinus + hPlus) * sigma;
}

void UtdFarDiffractedField(const UtdField& e, complexd d1, complexd d2, const UtdFarRay& ray,
                           const UtdVector& thetaHat, double phiX, double phiY, complexd& eTheta,
                           complexd& ePhi)
{
    const complexd a =
        d1 * (e[0] * ray.betaHatPrime[0] + e[1] * ray.betaHatPrime[1] + e[2] * ray.betaHatPrime[2]);
    const complexd b = d2 * (e[0] * ray.alphaHatPrime[0] + e[1] * ray.alphaHatPrime[1] +
                             e[2] * ray.alphaHatPrime[2]);
    const complexd gx = a * ray.betaHat[0] + b * ray.alphaHat[0];
    const complexd gy = a * ray.betaHat[1] + b * ray.alphaHat[1];
    const complexd gz = a * ray.betaHat[2] + b * ray.alphaHat[2];
    eTheta = gx * thetaHat[0] + gy * thetaHat[1] + gz * thetaHat[2];
    // phi^ is horizontal, so gz has no share here.
    ePhi = gx * phiX + gy * phiY;
}
