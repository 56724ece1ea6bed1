/*
 * Computes the field that the four edges of the slab's ground plane diffract when a plane wave
 * falls on them. SlabPlaneWaveSetup freezes the wave, the edge table and the incident field at the
 * corners; SlabPlaneWaveDiffractedField then adds up SlabPlaneWaveEdgeField over the edges for
 * each observation point. For one edge the order is fixed: diffraction point, angles,
 * coefficients, then the two corner rays and, if the point lies on the edge, the edge ray. The
 * coefficients read the wave number and slab size from EngineSettings at every call, so a change
 * of settings calls for a new setup.
 */
#include "slab/SlabPlaneWave.h"

#include <cmath>
#include <numbers>

#include "engine/EngineSettings.h"
#include "engine/IncidentWave.h"
#include "engine/Kernels.h"
#include "engine/Losses.h"
#include "model/Helpers.h"

#include "slab/UtdVectorMath.h"

using namespace utdmath;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFourPi = 12.56637061435917;
constexpr double kSqrtTwoPi = 2.5066282746310007;
constexpr double kQuarterPi = std::numbers::pi / 4.0;
// Below this corner argument F(Xc) and the cosine difference are both formed
// from the angle difference itself.
constexpr double kSmallCornerArgument = 1e-4;

// The edge line's diffraction point coordinate along the line: u - d L with
// L = sqrt(rho^2 / (1 - d^2)), the distance from the point to P.
double IncidentEdgePoint(double u, double across, double height, double d, double half,
                         bool& accepted)
{
    // The ray leaves the edge at the angle the wave makes with it, so its component along the edge
    // is L d and the rest is rho. With u = 10, rho = 4 and d = 0.6, L = 4 / 0.8 = 5 and q = 10 - 3
    // = 7. |d| must be below 1, or the division breaks down.
    const double rhoSq = static_cast<double>(SquareOf(across) + SquareOf(height));
    const double l = std::sqrt(rhoSq / (1.0 - d * d));
    const double q = u - l * d;
    // The limit is inclusive: a point exactly on a corner still counts as on the edge.
    accepted = std::fabs(q) <= half;
    return q;
}

// Pair of one corner; tau points away from the edge at that corner.
void IncidentCornerPair(const UtdEdgeCoefficients& edge, const UtdVector& p, const UtdVector& v,
                        const UtdVector& corner, const UtdVector& tau, complexd& t, complexd& u)
{
    // Zeroed first, so that both early returns leave a corner that adds nothing.
    t = complexd(0.0, 0.0);
    u = complexd(0.0, 0.0);
    const double k = EngineSettings().WaveNumber;
    const UtdVector r{p[0] - corner[0], p[1] - corner[1], p[2] - corner[2]};
    const double dc = Length(r);
    if (dc == 0.0)
        return;  // observation point on the corner: a caustic, no ray

    // Rounding can push a cosine slightly past 1, where acos would give NaN.
    const double cosC = Clamp1(Dot(r, tau) / dc);
    double cosI = Clamp1(Dot(v, tau));
    const double gc = std::acos(cosC);
    double gi = std::acos(cosI);
    // On the corner's own cone the diffraction point is the corner itself,
    // which counts as lying on the edge; the incident angle is moved to that
    // side (gc > gi), so the corner term joins the edge ray continuously.
    if (cosI == cosC) {
        gi -= 1e-8;
        cosI = std::cos(gi);
    }
    double xc = 0.0;
    complexd ratio;
    if (!UtdCornerTransitionRatio(2.0 * k * dc, gc, gi, cosC, cosI, xc, ratio))
        return;

    // The move above can carry gi past pi; its sine is then taken folded back.
    const double spread = std::sqrt(std::fabs(std::sin(gc)) * std::fabs(std::sin(gi)) / dc);
    // The corner ray has its own distance dc in both spreading and phase; only the amplitude c0
    // comes from the edge record.
    const complexd kc = (edge.c0 * spread) * ratio * (complexd(0.0, -1.0) * ExpJ(-k * dc));
    const complexd minus = UtdCornerWeight(edge.xMinus, xc) * edge.tMinus;
    const complexd plus = UtdCornerWeight(edge.xPlus, xc) * edge.tPlus;
    t = kc * (minus - plus);
    u = kc * (minus + plus);
}

UtdField Scaled(const UtdField& f, complexd c) { return {f[0] * c, f[1] * c, f[2] * c}; }

}  // namespace

double UtdIncEdgePointX(double px, double py, double pz, double d, double edgeY, bool& accepted)
{
    // The height is taken from the plane z = -SlabThickness, and the edge spans -SlabLx/2 to
    // SlabLx/2 about the origin.
    return IncidentEdgePoint(px, edgeY - py, pz + EngineSettings().SlabThickness, d,
                             0.5 * EngineSettings().SlabLx, accepted);
}

double UtdIncEdgePointY(double px, double py, double pz, double d, double edgeX, bool& accepted)
{
    return IncidentEdgePoint(py, edgeX - px, pz + EngineSettings().SlabThickness, d,
                             0.5 * EngineSettings().SlabLy, accepted);
}

// Fills the ray's distance, unit vectors and angles from p, q and the propagation direction v. q
// must be the diffraction point for this p and v: only then do the outgoing ray and the wave share
// the same component c along e, which is subtracted from both below.
void UtdIncWedgeAngles(const UtdVector& p, const UtdVector& q, const UtdVector& v,
                       const UtdVector& e, UtdRay& ray)
{
    UtdVector out{p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    ray.s = Length(out);
    // A plane wave has no source at a finite distance, so there is no incident path length to
    // record.
    ray.sPrime = 0.0;
    if (ray.s != 0.0) {
        out[0] /= ray.s;
        out[1] /= ray.s;
        out[2] /= ray.s;
    } else {
        out = UtdVector{};
    }
    ray.phiHatPrime = UnitCross(v, e);
    ray.betaHatPrime = UnitCross(ray.phiHatPrime, v);
    ray.phiHat = UnitCross(e, out);
    ray.betaHat = UnitCross(ray.phiHat, out);

    const double c = Clamp1(Dot(v, e));
    ray.beta0 = std::acos(c);

    UtdVector outNormal{out[0] - c * e[0], out[1] - c * e[1], out[2] - c * e[2]};
    UtdVector inNormal{v[0] - c * e[0], v[1] - c * e[1], v[2] - c * e[2]};
    NormaliseInPlace(outNormal);
    NormaliseInPlace(inNormal);

    const UtdVector n = UnitCross(UtdVector{0.0, 0.0, 1.0}, e);
    // Angles run from the direction n over the upper side through a full turn. A ray straight up
    // has a zero dot product, acos gives pi/2 and phi = pi - (pi - pi/2) = pi/2; straight down the
    // sign flips and phi = pi + pi/2 = 3 pi/2. phiPrime applies the same rule to the reversed
    // incident direction, which points back to where the wave comes from.
    ray.phi = kPi - SignOf(outNormal[2]) * (kPi - std::acos(Clamp1(Dot(outNormal, n))));
    ray.phiPrime = kPi - SignOf(-inNormal[2]) * (kPi - std::acos(Clamp1(-Dot(inNormal, n))));
}

void UtdIncWedgeCoefficients(double sinBeta0, double phiPrime, double phi, double s,
                             const UtdVector& p, const UtdVector& v, const UtdVector& cornerA,
                             const UtdVector& cornerB, const UtdVector& e, UtdEdgeCoefficients& out)
{
    out = UtdEdgeCoefficients{};
    const double k = EngineSettings().WaveNumber;
    if (!(k > 0.0))
        return;
    // A wave along the edge or a point on the diffraction point lies on the
    // edge's caustic: no finite diffracted field, so none is added.
    if (sinBeta0 != 0.0 && s > 0.0)
        out.c0 = 1.0 / (kFourPi * k * sinBeta0 * std::sqrt(s));

    const double w = 2.0 * k * s * (sinBeta0 * sinBeta0);
    const double cMinus = std::cos((phi - phiPrime) / 2.0);
    const double cPlus = std::cos((phi + phiPrime) / 2.0);
    out.xMinus = w * (cMinus * cMinus);
    out.xPlus = w * (cPlus * cPlus);
    // When phi - phiPrime = pi the cosine vanishes, and the transition function with it. The
    // quotient is therefore formed in one call instead of dividing here.
    out.tMinus = UtdTransitionOverCosine(w, cMinus);
    out.tPlus = UtdTransitionOverCosine(w, cPlus);

    if (out.c0 == 0.0)
        return;
    // The corner pairs read c0, the arguments and the quotients from out, so these must be filled
    // before this point. e points from cornerB to cornerA, hence the reversed vector for the other
    // corner.
    IncidentCornerPair(out, p, v, cornerA, e, out.tA, out.uA);
    const UtdVector back{-e[0], -e[1], -e[2]};
    IncidentCornerPair(out, p, v, cornerB, back, out.tB, out.uB);
}

void UtdIncHalfPlaneCoefficient(double c0, complexd tMinus, complexd tPlus, double s, complexd& t,
                                complexd& u)
{
    const double k = EngineSettings().WaveNumber;
    if (c0 == 0.0 || !(k > 0.0)) {
        t = complexd(0.0, 0.0);
        u = complexd(0.0, 0.0);
        return;
    }
    // With c0 from UtdIncWedgeCoefficients the amplitude reduces to 1 / (2 sinBeta0 sqrt(2 pi k
    // s)), the 1/sqrt(s) decay of an edge wave.
    const complexd k0 = (c0 * std::sqrt(k) * kSqrtTwoPi) * ExpJ(-k * s - kQuarterPi);
    t = k0 * (tMinus - tPlus);
    u = k0 * (tMinus + tPlus);
}

// Gives F(xc) / (cosD - cosI) and xc itself, switching form where both numerator and denominator
// get small. With twoKd = 100, an angle difference of 0.01 gives xc of about 2.5e-3 and the direct
// quotient; a difference of 0.001 gives about 2.5e-5 and the cancelled form.
bool UtdCornerTransitionRatio(double twoKd, double gd, double gi, double cosD, double cosI,
                              double& xc, complexd& ratio)
{
    ratio = complexd(0.0, 0.0);
    const double c = std::cos((kPi + gd - gi) / 2.0);
    xc = twoKd * (c * c);
    const double den = cosD - cosI;
    // The cosines can be equal although the angles differ: near angle 0 a step of 1e-8 changes the
    // cosine by only 5e-17, which rounds away. The test on den sends such cases to the form built
    // on the angles.
    if (xc >= kSmallCornerArgument && den != 0.0) {
        ratio = UtdTransitionFunction(xc) * (1.0 / den);
        return true;
    }
    // cos gd - cos gi = -2 sin((gd + gi)/2) sin((gd - gi)/2) and
    // Xc = twoKd sin^2((gd - gi)/2): the common factor cancels.
    const double sinMean = std::sin((gd + gi) / 2.0);
    // Both angles at 0 end here; the common factor no longer helps, and the caller drops the
    // corner.
    if (sinMean == 0.0) {
        xc = 0.0;
        return false;
    }
    const double h = std::sin((gd - gi) / 2.0);
    xc = twoKd * (h * h);
    ratio = -UtdTransitionOverCosine(twoKd, h) / (2.0 * sinMean);
    return true;
}

SlabPlaneWave SlabPlaneWaveSetup(complexd ePhi, complexd eTheta)
{
    const AppSettingsBlock& a = EngineSettings();
    SlabPlaneWave w;
    const double sp = std::sin(a.IncidentPhi);
    const double cp = std::cos(a.IncidentPhi);
    const double st = std::sin(a.IncidentTheta);
    // The cosine of theta is taken from IncidentParams while the sines come from the settings, so
    // both must describe the same direction before this call. For theta = 0 and phi = 0 the
    // polarisation comes out as (eTheta, ePhi, 0).
    const double ct = IncidentParams.DirZ;
    w.direction = {IncidentParams.DirX, IncidentParams.DirY, IncidentParams.DirZ};
    w.propagation = {-w.direction[0], -w.direction[1], -w.direction[2]};
    w.polarisation = {eTheta * (ct * cp) - ePhi * sp, ePhi * cp + eTheta * (ct * sp), -eTheta * st};
    w.waveNumber = a.WaveNumber * std::sqrt(a.MediumEpsR / a.EffectiveEpsR);
    w.edges = SlabEdgeTable();
    for (int i = 0; i < 4; ++i) {
        const double along = w.edges[i].alongX ? w.direction[0] : w.direction[1];
        // An edge parallel to the wave is left out, since 1 - d * d would be zero in the search
        // for its diffraction point.
        w.taken[i] = std::fabs(along) < 1.0;
        // The corner fields do not depend on the observation point, so they are computed once here
        // and reused for every point.
        w.cornerA[i] = SlabPlaneWaveIncident(w, w.edges[i].cornerA);
        w.cornerB[i] = SlabPlaneWaveIncident(w, w.edges[i].cornerB);
    }
    return w;
}

UtdField SlabPlaneWaveIncident(const SlabPlaneWave& wave, const UtdVector& x)
{
    // direction points against the travel of the wave, so the positive exponent is a phase that
    // falls along propagation.
    return Scaled(wave.polarisation, ExpJ(wave.waveNumber * Dot(wave.direction, x)));
}

UtdField SlabPlaneWaveEdgeField(const SlabPlaneWave& wave, int edge, const UtdVector& p)
{
    UtdField sum{};
    // The range check must stand before the lookup in taken, which it protects from a bad index.
    if (edge < 0 || edge > 3 || !wave.taken[edge])
        return sum;
    const SlabEdge& e = wave.edges[edge];
    bool accepted = false;
    UtdVector q{};
    if (e.alongX) {
        q = {UtdIncEdgePointX(p[0], p[1], p[2], wave.propagation[0], e.line, accepted), e.line,
             EngineSettings().GroundZ};
    } else {
        q = {e.line, UtdIncEdgePointY(p[0], p[1], p[2], wave.propagation[1], e.line, accepted),
             EngineSettings().GroundZ};
    }
    UtdRay ray;
    UtdIncWedgeAngles(p, q, wave.propagation, e.direction, ray);
    UtdEdgeCoefficients c;
    UtdIncWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, ray.phi, ray.s, p, wave.propagation,
                            e.cornerA, e.cornerB, e.direction, c);
    if (c.c0 == 0.0)
        return sum;  // a caustic of this edge: no ray at all

    // Both corners contribute even when the diffraction point falls beyond the end of the edge.
    // They use the angles and unit vectors of the ray from q, not ones of their own.
    AddInPlace(sum, UtdDiffractedField(wave.cornerA[edge], c.tA, c.uA, ray));
    AddInPlace(sum, UtdDiffractedField(wave.cornerB[edge], c.tB, c.uB, ray));
    // Off the edge there is no point for this ray to start from, so only the corner terms remain.
    if (accepted) {
        complexd t;
        complexd u;
        UtdIncHalfPlaneCoefficient(c.c0, c.tMinus, c.tPlus, ray.s, t, u);
        AddInPlace(sum, UtdDiffractedField(SlabPlaneWaveIncident(wave, q), t, u, ray));
    }
    return sum;
}

UtdField SlabPlaneWaveDiffractedField(const SlabPlaneWave& wave, const UtdVector& p)
{
    UtdField sum{};
    for (int i = 0; i < 4; ++i)
        AddInPlace(sum, SlabPlaneWaveEdgeField(wave, i, p));
    return sum;
}
