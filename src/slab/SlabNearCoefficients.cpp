/*
 * Turns the geometry of one edge into diffraction coefficients, and a ray's electric field into
 * its magnetic field. UtdWedgeCoefficients comes first, because its edge record and face argument
 * are the inputs of UtdHalfPlaneCoefficient. Each function reads the wave number from
 * EngineSettings itself, so the settings must not change between the two calls.
 */
#include "slab/SlabNearCoefficients.h"

#include <cmath>
#include <numbers>

#include "engine/EngineSettings.h"
#include "engine/Kernels.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kQuarterPi = std::numbers::pi / 4.0;
constexpr double kSqrtTwoPi = 2.5066282746310007;

}  // namespace

void UtdWedgeCoefficients(double sinBeta0, double phiPrime, double phi, double rho, double s,
                          const UtdVector& source, const UtdVector& observer, const UtdVector& q1,
                          const UtdVector& q2, const UtdVector& e, UtdNearCoefficients& out)
{
    UtdElementWedgeCoefficients(sinBeta0, phiPrime, phi, rho, s, source, observer, q1, q2, e,
                                out.edge);
    // At phi = pi/2 the squared cosine is 1/2, so the face argument comes to k rho s.
    const double c = std::cos((kPi - phi) * 0.5);
    out.faceArgument = 2.0 * EngineSettings().WaveNumber * rho * s * (c * c);
}

void UtdHalfPlaneCoefficient(double a, complexd gMinus, complexd gPlus, double faceArgument,
                             double s, complexd& ds, complexd& dh)
{
    const double k = EngineSettings().WaveNumber;
    if (a == 0.0 || !(k > 0.0)) {
        ds = complexd(0.0, 0.0);
        dh = complexd(0.0, 0.0);
        return;
    }
    // Only the magnitude of the transition function enters, so the face factor scales the
    // coefficients without shifting their phase.
    const double face = std::abs(UtdTransitionAccurate(faceArgument));
    const complexd c = (kSqrtTwoPi * std::sqrt(k) * a * face) * ExpJ(-(k * s + kQuarterPi));
    ds = (gMinus - gPlus) * c;
    dh = (gMinus + gPlus) * c;
}

void UtdRayMagneticField(const UtdVector& q, const UtdVector& p, const UtdField& e, UtdField& h)
{
    double u[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    const double d =
        EngineSettings().WaveNumber * std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // d already contains k, so u ends up with length 1/k, not 1.
    if (d != 0.0) {
        u[0] /= d;
        u[1] /= d;
        u[2] /= d;
    }
    const complexd j(0.0, 1.0);
    h[0] = j * (u[1] * e[2] - u[2] * e[1]);
    h[1] = j * (u[2] * e[0] - u[0] * e[2]);
    h[2] = j * (u[0] * e[1] - u[1] * e[0]);
}
