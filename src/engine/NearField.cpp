/*
 * Computes the Cartesian electric or magnetic field that a current vector produces at one
 * observation point. NearEPoint and NearHPoint put the settings in force, fill their own half of
 * the per-thread NearFieldParams block, choose three integrands, sum them over the half bases and
 * scale the sums by c1. SumHalves stores wire, peak and sign in that block before it integrates a
 * half, and the integrands read them back, since their sole argument is t. The order is therefore
 * constants, observation point, sums. On an infinite substrate with HostEpsR other than 1, a
 * second sum over the surface wires adds a correction scaled by c2; a finite slab leaves this path
 * at the start.
 */
#include "engine/NearField.h"

#include <cmath>
#include <numbers>

#include "engine/EngineSettings.h"
#include "engine/FieldBasisSum.h"
#include "engine/Kernels.h"
#include "engine/Losses.h"
#include "slab/SlabFields.h"

// The integrands get their context from here, so calling one directly needs CurrentWire,
// PeakIndex, HalfSign, the point and the constants set on the same thread first. constinit
// guarantees static initialisation, so the block holds its start-up values before any code of the
// thread runs.
thread_local constinit NearFieldParamsBlock NearFieldParams{};

namespace {

constexpr double kOneOverFourPi = std::numbers::inv_pi / 4.0;
constexpr double kOneOverPi = std::numbers::inv_pi;

// Source point, tangent, ramp and its derivative of the current half at t,
// with the offset to the observation point and the thin-wire distance.
struct HalfSample {
    double x, y, z;     // source point r'
    double tx, ty, tz;  // dr'/dt
    double ramp;        // L(t) = 1 + s (t/D - m)
    double slope;       // L' = s / D
    // dx and dy serve the image source as well, because mirroring in a horizontal plane changes
    // the vertical offset alone.
    double dx, dy, dz;  // r_o - r'
    double radius2;     // (0.1 a)^2
};

// Templated on the block so that the E and H parts, which are separate types with the same member
// names, share one sampling routine. CurrentWire must not be null here.
template <class Block>
inline HalfSample SampleHalf(const Block& p, double t)
{
    HalfSample s;
    const Wire& w = *p.CurrentWire;
    w.PointTangentAt(t, s.x, s.y, s.z, s.tx, s.ty, s.tz);
    s.slope = p.HalfSign / w.Step;
    // With D = 0.5 and m = 2 the rising half gives 1 + (1 - 2) = 0 at t = 0.5 and 1 at t = 1.0;
    // the falling half gives 1 - (3 - 2) = 0 at t = 1.5.
    s.ramp = 1.0 + p.HalfSign * (t / w.Step - p.PeakIndex);
    s.dx = p.ObservationPoint[0] - s.x;
    s.dy = p.ObservationPoint[1] - s.y;
    s.dz = p.ObservationPoint[2] - s.z;
    // A radius of 1 mm gives a = 0.1 mm and radius2 = 1e-8 square metres. This keeps R above zero
    // on the wire's axis, where the kernels would otherwise divide by zero, so the equivalent
    // radius has to be nonzero.
    const double a = 0.1 * w.EquivalentRadius;
    s.radius2 = a * a;
    return s;
}

// exp(-jkR) / R
inline complexd Green(double k, double r) { return ExpJ(-k * r) / r; }

// (1/R + jk) G / R: the radial factor of the gradient of G, from G itself.
inline complexd GradientFactor(double k, double r, complexd g)
{
    // dG/dR is -(1/R + jk) G. The further division by R turns the offset component that the
    // callers multiply in into a component of the unit vector.
    return complexd(1.0 / r, k) * g / r;
}
// For the magnetic integrands, which don't need G by itself; the electric ones pass the G they
// already have and save a second exponential.
inline complexd GradientFactor(double k, double r) { return GradientFactor(k, r, Green(k, r)); }

// ---- Electric field, free space and image ----

// Component c of the free-space field: G (L' d_c / R (1/R + jk) - k^2 L T_c).
inline complexd ElectricDirect(const NearEParamsBlock& p, const HalfSample& s, double dc, double tc)
{
    const double r = std::sqrt(s.dx * s.dx + s.dy * s.dy + s.dz * s.dz + s.radius2);
    const complexd g = Green(p.WaveNumber, r);
    // The first part is the field of the charge, proportional to the slope of the current; the
    // second is the field of the current itself along the tangent. Both share the prefactor c1,
    // which is why the second carries k^2.
    return s.slope * dc * GradientFactor(p.WaveNumber, r, g) -
           p.WaveNumberSquared * s.ramp * tc * g;
}

// Image distance and vertical offset in a perfect ground plane.
inline double ImageOffsetZ(double observationZ, double twiceGroundZ, const HalfSample& s)
{
    // The image of a source at height z lies at 2h - z, so the offset is zo - (2h - z). With h =
    // 1, z = 3 and zo = 5 the image is at -1 and the offset is 5 + 3 - 2 = 6.
    return observationZ + s.z - twiceGroundZ;
}

// ---- Real ground (z = 0), shared by the electric and magnetic integrands ----

struct RealGroundRays {
    double ramp;
    double cphi, sphi;  // horizontal direction from source to point
    double c1, s1;      // direct ray: cosine and sine from the vertical
    double c2, s2;      // reflected ray
    double tRho, tPsi;  // tangent along the horizontal direction and across it
    double tz;
    complexd g1, g2;   // exp(-jkR) / R of the two rays
    complexd u, root;  // ground factor and S = sqrt(1 - u^2 s2^2)
    complexd rv, rh;   // reflection coefficients of the reflected ray
    double numerical;  // k R2 / (2 s2^2)
};

template <class Block>
inline RealGroundRays TraceRealGround(const Block& p, double t)
{
    // The heights below are measured from z = 0, so TwiceGroundZ plays no part in this path.
    const HalfSample s = SampleHalf(p, t);
    RealGroundRays g;
    const double k = p.WaveNumber;
    const double zo = p.ObservationPoint[2];
    // Including radius2 keeps q above zero for a point straight above the source. There cphi and
    // sphi become 0 instead of 0/0, and s2 stays positive for the division in `numerical`.
    const double q = std::sqrt(s.dx * s.dx + s.dy * s.dy + s.radius2);
    const double r1 = std::sqrt(q * q + (zo - s.z) * (zo - s.z));
    // With q = 3, zo = 3 and z = 1 the reflected ray has r2 = sqrt(9 + 16) = 5, so c2 = 0.8 and s2
    // = 0.6.
    const double r2 = std::sqrt(q * q + (zo + s.z) * (zo + s.z));
    g.ramp = s.ramp;
    g.g1 = Green(k, r1);
    g.g2 = Green(k, r2);
    g.cphi = s.dx / q;
    g.sphi = s.dy / q;
    g.c1 = (zo - s.z) / r1;
    g.s1 = q / r1;
    g.c2 = (zo + s.z) / r2;
    g.s2 = q / r2;
    g.u = p.GroundFactor;
    g.root = std::sqrt(1.0 - g.u * g.u * (g.s2 * g.s2));
    // As u goes to 0 the root goes to 1, rv to +1 and rh to -1, which are the reflection
    // coefficients of a perfect conductor.
    g.rv = (g.c2 - g.u * g.root) / (g.c2 + g.u * g.root);
    g.rh = (g.u * g.c2 - g.root) / (g.u * g.c2 + g.root);
    g.numerical = k * r2 * 0.5 / (g.s2 * g.s2);
    g.tRho = s.tx * g.cphi + s.ty * g.sphi;
    // Component along (sphi, -cphi), which is opposite to the direction (-sphi, cphi) used for the
    // y and x results. The `across` terms of the callers rely on this sign: with cphi = 1 and ty =
    // 1, tPsi is -1. Reversing it here would flip the transverse part of both fields.
    g.tPsi = s.tx * g.sphi - s.ty * g.cphi;
    g.tz = s.tz;
    return g;
}

// Attenuation functions of the vertically and horizontally polarised waves.
inline complexd VerticalAttenuation(const RealGroundRays& g)
{
    // The same sum as the denominator of rv. Its square times -j k R2 / (2 s2^2) is the argument
    // of the attenuation function.
    const complexd a = g.c2 + g.u * g.root;
    return AttenuationFunction(complexd(0.0, -g.numerical) * (a * a));
}
inline complexd HorizontalAttenuation(const RealGroundRays& g)
{
    // The denominator of rh divided by u, so the ground factor must not be zero.
    const complexd a = g.c2 + g.root / g.u;
    return AttenuationFunction(complexd(0.0, -g.numerical) * (a * a));
}

// Horizontal electric components: A_rho, A_psi and A_z of the real-ground
// formulas combined into the x or y component.
inline complexd ElectricRealGroundHorizontal(double t, bool wantX)
{
    // Reads the E block, while the magnetic counterpart reads H; SetNearEConstants must have
    // stored GroundFactor and the wave number there. The slope L' does not enter, since this form
    // keeps no separate charge term.
    const RealGroundRays g = TraceRealGround(NearFieldParams.E, t);
    const complexd fv = VerticalAttenuation(g);
    const complexd fh = HorizontalAttenuation(g);
    const complexd oneMinusRv = 1.0 - g.rv;
    // Direct ray, then reflected ray, then the surface wave weighted by 1 - rv. For u going to 0
    // this tends to c1^2 g1 - c2^2 g2, the direct field minus that of a reversed horizontal image.
    const complexd aRho =
        g.c1 * g.c1 * g.g1 -
        g.g2 * (g.rv * (g.c2 * g.c2) + oneMinusRv * g.u * g.u * g.root * g.root * fv);
    const complexd aPsi = g.g1 + g.g2 * (g.rh + (1.0 - g.rh) * fh);
    const complexd aZ =
        g.s1 * g.c1 * g.g1 + g.s2 * g.g2 * (g.rv * g.c2 - oneMinusRv * g.u * g.root * fv);
    // A vertical element contributes along the horizontal radius alone; the transverse part comes
    // from the horizontal tangent through tPsi.
    const complexd radial = g.tz * aZ - g.tRho * aRho;
    const complexd across = g.tPsi * aPsi;
    if (wantX)
        return g.ramp * (g.cphi * radial - g.sphi * across);
    // Turns the radial and transverse parts into y. As tPsi already has the opposite sign, an
    // element along y with cphi = 1 gives -aPsi, a field opposing the current like the -k^2 L T
    // term of free space.
    return g.ramp * (g.sphi * radial + g.cphi * across);
}

// Horizontal magnetic components.
inline complexd MagneticRealGroundHorizontal(double t, bool wantX)
{
    const RealGroundRays g = TraceRealGround(NearFieldParams.H, t);
    const complexd fv = VerticalAttenuation(g);
    const complexd fh = HorizontalAttenuation(g);
    const complexd hPsi = g.c1 * g.g1 + g.g2 * (g.rh * g.c2 - (1.0 - g.rh) * (g.root / g.u) * fh);
    const complexd hRho = g.c1 * g.g1 + g.g2 * ((1.0 - g.rv) * g.u * g.root * fv - g.rv * g.c2);
    const complexd hZ = g.s1 * g.g1 + g.s2 * g.g2 * (g.rv + (1.0 - g.rv) * fv);
    // The roles are swapped against the electric case: the radial tangent and the vertical tangent
    // drive the transverse magnetic field, and tPsi drives the radial one.
    const complexd radial = g.tRho * hRho - g.tz * hZ;
    const complexd across = g.tPsi * hPsi;
    if (wantX)
        return g.ramp * (g.sphi * radial - g.cphi * across);
    // For a vertical element and cphi = 1, radial is -tz hZ and y becomes +tz hZ, the right-hand
    // direction around an upward current.
    return g.ramp * (-g.cphi * radial - g.sphi * across);
}

// ---- Magnetic field, free space and image ----

inline double MagneticDistance(const HalfSample& s, double dz)
{
    return std::sqrt(s.dx * s.dx + s.dy * s.dy + dz * dz + s.radius2);
}

// ---- Driver ----

using Triple = fieldsum::Values<3>;

// The integrands f summed over every half basis of the currents with the
// midpoint rule, at the point stored in block p. `counts` and `withContacts`
// choose the bases as in fieldsum::SumOverBases.
template <std::size_t K, class Block, class Counts>
fieldsum::Values<K> SumHalves(Block& p, const Integrand (&f)[K], const WireList& wires,
                              const ConnectList& junctions, const GNDConnectList& contacts,
                              const complexd* currents, Counts counts, bool withContacts)
{
    using Vals = fieldsum::Values<K>;
    // Block p has to be the one the integrands f read: E integrands with NearFieldParams.E, H
    // integrands with NearFieldParams.H. The compiler cannot check this, because both kinds have
    // the same function type.
    const auto integrate = [&p, &f](const Wire& w, std::uint16_t peak, std::int32_t sign, double a,
                                    double b) {
        // These three must be stored before the quadrature starts, as the integrands find their
        // half through them. They change with the half, while the observation point and the
        // constants stay as the caller set them.
        p.CurrentWire = &w;
        p.PeakIndex = peak;
        p.HalfSign = sign;
        Vals v;
        // Each component is a quadrature pass of its own, so the sampling of the wire is repeated
        // K times per half.
        for (std::size_t k = 0; k < K; ++k)
            v[k] = MidpointRule(f[k], a, b);
        return v;
    };
    // With T0 = 0, Step = 0.5 and i = 1 the rising half covers 0.5 to 1.0, the falling half 1.0 to
    // 1.5, and the peak index is 2. The halves are integrated apart because the slope jumps from
    // +1/D to -1/D at the peak.
    const auto basis = [&integrate](const Wire& w, std::uint16_t i) {
        const double a = w.T0 + i * w.Step;
        const double m = w.T0 + (i + 1) * w.Step;
        const double b = w.T0 + (i + 2) * w.Step;
        const auto peak = static_cast<std::uint16_t>(i + 1);
        const Vals rising = integrate(w, peak, 1, a, m);
        const Vals falling = integrate(w, peak, -1, m, b);
        Vals v;
        for (std::size_t k = 0; k < K; ++k)
            v[k] = rising[k] + falling[k];
        return v;
    };
    // A single half at a wire's end, for junctions and ground contacts. The sign has to agree with
    // the peak from EndHalfOf: end 1 rises towards the wire's end, any other value falls away from
    // its start.
    const auto half = [&integrate](const Wire& w, std::int32_t end) {
        const fieldsum::EndHalf h = fieldsum::EndHalfOf(w, end);
        return integrate(w, h.peak, end == 1 ? 1 : -1, h.a, h.b);
    };
    Vals sum{};
    fieldsum::SumOverBases<K>(wires, junctions, contacts, currents, basis, half, counts,
                              withContacts, sum);
    return sum;
}

// Field of the currents at the point stored in block p, integrated with the
// three integrands f over every half basis.
template <class Block>
Triple SumField(Block& p, const IntegrandTriple& f, const WireList& wires,
                const ConnectList& junctions, const GNDConnectList& contacts,
                const complexd* currents)
{
    // The array order fixes the result order: element 0 is x, 1 is y and 2 is z.
    const Integrand xyz[3] = {f.x, f.y, f.z};
    return SumHalves(p, xyz, wires, junctions, contacts, currents, fieldsum::AllWires, true);
}

// Substrate term of the wires on the slab's surface: one or two integrands
// over every half basis of those wires (ground contacts excluded).
template <class Block, std::size_t K>
fieldsum::Values<K> SumSurfaceTerm(Block& p, const Integrand (&f)[K], const WireList& wires,
                                   const ConnectList& junctions, const GNDConnectList& contacts,
                                   const complexd* currents)
{
    // The filter and the false flag restrict the sum to bases on the surface. It overwrites the
    // wire and half in p but keeps the observation point of the preceding main sum.
    return SumHalves(p, f, wires, junctions, contacts, currents, fieldsum::LiesOnSurface, false);
}

}  // namespace

// The choice must agree with the branch taken in SetNearEConstants: the real-ground integrands
// need GroundFactor, the perfect-ground ones TwiceGroundZ, and each is stored just for its own
// environments.
IntegrandTriple NearEIntegrandsFor(std::int32_t environmentKind)
{
    switch (environmentKind) {
    case 0:
        return {NearEFreeSpaceX, NearEFreeSpaceY, NearEFreeSpaceZ};
    case 2:
        return {NearERealGroundX, NearERealGroundY, NearERealGroundZ};
    default:
        return {NearEPecGroundX, NearEPecGroundY, NearEPecGroundZ};
    }
}

// Same mapping as for the electric field, paired with SetNearHConstants.
IntegrandTriple NearHIntegrandsFor(std::int32_t environmentKind)
{
    switch (environmentKind) {
    case 0:
        return {NearHFreeSpaceX, NearHFreeSpaceY, NearHFreeSpaceZ};
    case 2:
        return {NearHRealGroundX, NearHRealGroundY, NearHRealGroundZ};
    default:
        return {NearHPecGroundX, NearHPecGroundY, NearHPecGroundZ};
    }
}

// ---------------------------------------------------------------------------
// Electric field
// ---------------------------------------------------------------------------

void SetNearEConstants(complexd& c1, complexd& c2)
{
    // Works from EngineSettings(), not from an argument, so the wanted settings must be in force
    // before the call.
    NearEParamsBlock& p = NearFieldParams.E;
    const double f = EngineSettings().RunFrequency;
    const double k = EngineSettings().WaveNumber;
    p.WaveNumber = k;
    p.WaveNumberSquared = k * k;
    // 0.125 / (f pi^2 eps) equals 1 / (4 pi w eps) with w = 2 pi f. The frequency must be nonzero.
    const complexd electric(0.0, 0.125 / (f * (std::numbers::pi * std::numbers::pi) *
                                          EngineSettings().MediumEpsR * kEpsilon0));
    switch (EngineSettings().EnvironmentKind) {
    case 0:
        c1 = electric;
        break;
    case 1:
        p.TwiceGroundZ = 2.0 * EngineSettings().GroundZ;
        c1 = electric;
        break;
    case 2:
        p.GroundFactor = RealGroundFactor();
        // 0.5 f mu equals w mu / (4 pi). The real-ground integrands leave out the k^2 factor, so
        // their prefactor differs from the other environments.
        c1 = complexd(0.0, 0.5 * f * EngineSettings().MediumMuR * kMu0);
        break;
    default:
        p.TwiceGroundZ = 2.0 * EngineSettings().GroundZ;
        c1 = electric;
        // The contrast factor is 0 for HostEpsR = 1 and 0.5 for HostEpsR = 2, so the correction
        // fades out as the substrate approaches free space.
        c2 = complexd(0.0, (1.0 - 1.0 / EngineSettings().HostEpsR) * 0.5 * f *
                               EngineSettings().MediumMuR * kMu0 * EngineSettings().GroundZ);
        break;
    }
}

// The three free-space components differ just in the offset and tangent component they hand to
// ElectricDirect.
complexd NearEFreeSpaceX(double t)
{
    const NearEParamsBlock& p = NearFieldParams.E;
    const HalfSample s = SampleHalf(p, t);
    return ElectricDirect(p, s, s.dx, s.tx);
}

complexd NearEFreeSpaceY(double t)
{
    const NearEParamsBlock& p = NearFieldParams.E;
    const HalfSample s = SampleHalf(p, t);
    return ElectricDirect(p, s, s.dy, s.ty);
}

complexd NearEFreeSpaceZ(double t)
{
    const NearEParamsBlock& p = NearFieldParams.E;
    const HalfSample s = SampleHalf(p, t);
    return ElectricDirect(p, s, s.dz, s.tz);
}

namespace {

// Image in the perfect ground: charge reversed; horizontal current reversed
// (sign -1) or vertical current kept (sign +1).
inline complexd ElectricImage(const NearEParamsBlock& p, const HalfSample& s, double dc, double tc,
                              double dzi, double currentSign)
{
    // radius2 is added here as for the direct distance, so that both distances agree exactly for a
    // point on the plane.
    const double ri = std::sqrt(s.dx * s.dx + s.dy * s.dy + dzi * dzi + s.radius2);
    const complexd g = Green(p.WaveNumber, ri);
    // dc is the offset from the image, so a vertical component has to pass dzi, whereas dx and dy
    // are the same for source and image.
    return -s.slope * dc * GradientFactor(p.WaveNumber, ri, g) -
           currentSign * p.WaveNumberSquared * s.ramp * tc * g;
}

}  // namespace

complexd NearEPecGroundX(double t)
{
    const NearEParamsBlock& p = NearFieldParams.E;
    const HalfSample s = SampleHalf(p, t);
    const double dzi = ImageOffsetZ(p.ObservationPoint[2], p.TwiceGroundZ, s);
    // For a point on the plane dzi = -dz and both distances are equal, so the charge and current
    // parts cancel in pairs and the tangential field is zero, as a perfect conductor demands.
    return ElectricDirect(p, s, s.dx, s.tx) + ElectricImage(p, s, s.dx, s.tx, dzi, -1.0);
}

complexd NearEPecGroundY(double t)
{
    const NearEParamsBlock& p = NearFieldParams.E;
    const HalfSample s = SampleHalf(p, t);
    const double dzi = ImageOffsetZ(p.ObservationPoint[2], p.TwiceGroundZ, s);
    return ElectricDirect(p, s, s.dy, s.ty) + ElectricImage(p, s, s.dy, s.ty, dzi, -1.0);
}

complexd NearEPecGroundZ(double t)
{
    const NearEParamsBlock& p = NearFieldParams.E;
    const HalfSample s = SampleHalf(p, t);
    const double dzi = ImageOffsetZ(p.ObservationPoint[2], p.TwiceGroundZ, s);
    // On the plane the two parts add instead of cancelling: the reversed charge meets the reversed
    // offset, and the vertical current keeps its sign, so the normal field is doubled.
    return ElectricDirect(p, s, s.dz, s.tz) + ElectricImage(p, s, dzi, s.tz, dzi, 1.0);
}

complexd NearERealGroundX(double t) { return ElectricRealGroundHorizontal(t, true); }

complexd NearERealGroundY(double t) { return ElectricRealGroundHorizontal(t, false); }

complexd NearERealGroundZ(double t)
{
    // Just the vertical polarisation is needed: the transverse tangent tPsi gives no vertical
    // electric field, so HorizontalAttenuation is not evaluated.
    const RealGroundRays g = TraceRealGround(NearFieldParams.E, t);
    const complexd fv = VerticalAttenuation(g);
    const complexd oneMinusRv = 1.0 - g.rv;
    const complexd bRho =
        g.s1 * g.c1 * g.g1 + g.s2 * g.g2 * (oneMinusRv * g.u * g.root * fv - g.rv * g.c2);
    const complexd bZ = g.s1 * g.s1 * g.g1 + g.s2 * g.s2 * g.g2 * (g.rv + oneMinusRv * fv);
    return g.ramp * (g.tRho * bRho - g.tz * bZ);
}

// Uses the direct distance without an image. With D = 0.5 the slope is +2 on the rising half and
// -2 on the falling one, so a full basis carries no net charge.
complexd NearEChargeTerm(double t)
{
    const NearEParamsBlock& p = NearFieldParams.E;
    const HalfSample s = SampleHalf(p, t);
    const double r = std::sqrt(s.dx * s.dx + s.dy * s.dy + s.dz * s.dz + s.radius2);
    return s.slope * Green(p.WaveNumber, r);
}

// The field sum comes first, then the substrate correction on top of ez. The call overwrites the
// thread's E block, and the H block is left untouched.
void NearEPoint(const WireList& wires, const ConnectList& junctions, const GNDConnectList& contacts,
                const complexd* currents, double x, double y, double z, complexd& ex, complexd& ey,
                complexd& ez, const AppSettingsBlock& settings)
{
    // Must come before SetNearEConstants, which reads EngineSettings(), and it stays open until
    // the function returns.
    const EngineSettingsScope scope(settings);
    if (settings.EnvironmentKind == 3 && settings.FiniteSlab != 0) {
        NearESlabPoint(wires, junctions, contacts, currents, x, y, z, ex, ey, ez);
        return;
    }
    complexd c1, c2;
    SetNearEConstants(c1, c2);
    NearEParamsBlock& p = NearFieldParams.E;
    // Integrands preset in the block win if all three are set. One null pointer replaces the whole
    // triple, so components of different environments are not mixed. A preset triple is not
    // checked against EnvironmentKind.
    IntegrandTriple f{p.NearEIntegrandX, p.NearEIntegrandY, p.NearEIntegrandZ};
    if (f.x == nullptr || f.y == nullptr || f.z == nullptr)
        f = NearEIntegrandsFor(settings.EnvironmentKind);
    p.ObservationPoint[0] = x;
    p.ObservationPoint[1] = y;
    p.ObservationPoint[2] = z;

    const Triple e = SumField(p, f, wires, junctions, contacts, currents);
    ex = c1 * e[0];
    ey = c1 * e[1];
    ez = c1 * e[2];

    // For HostEpsR = 1 the factor 1 - 1/HostEpsR is zero, so the extra sum would add nothing. The
    // correction is vertical, and ex and ey stay as they are.
    if (settings.EnvironmentKind == 3 && settings.HostEpsR != 1.0) {
        const Integrand charge[1] = {NearEChargeTerm};
        const fieldsum::Values<1> s =
            SumSurfaceTerm(p, charge, wires, junctions, contacts, currents);
        ez += c2 * s[0];
    }
}

// ---------------------------------------------------------------------------
// Magnetic field
// ---------------------------------------------------------------------------

void SetNearHConstants(complexd& c1, double& c2)
{
    // No squared wave number is needed here, since the magnetic integrands have no charge term to
    // balance against the current term.
    NearHParamsBlock& p = NearFieldParams.H;
    p.WaveNumber = EngineSettings().WaveNumber;
    switch (EngineSettings().EnvironmentKind) {
    case 0:
        c1 = complexd(kOneOverFourPi, 0.0);
        break;
    case 1:
        p.TwiceGroundZ = 2.0 * EngineSettings().GroundZ;
        c1 = complexd(kOneOverFourPi, 0.0);
        break;
    case 2:
        p.GroundFactor = RealGroundFactor();
        // This is j k / (4 pi). The far-zone integrands carry plain G, so the jk that remains of
        // (1/R + jk) at large distance sits in the prefactor.
        c1 = complexd(0.0, p.WaveNumber * 0.25 * kOneOverPi);
        break;
    default:
        p.TwiceGroundZ = 2.0 * EngineSettings().GroundZ;
        c1 = complexd(kOneOverFourPi, 0.0);
        // With HostEpsR = 2 and GroundZ = -0.001 this is 0.5 * 0.001 / (4 pi), about 3.98e-5. A
        // surface below z = 0 thus gives a positive factor.
        c2 = (1.0 - 1.0 / EngineSettings().HostEpsR) * (-EngineSettings().GroundZ) * kOneOverFourPi;
        break;
    }
}

// The Biot-Savart integrands take the cross product T x d (current element
// towards the observation point), which gives the physical field with the
// real prefactor 1 / (4 pi); the image element has the tangent (-Tx, -Ty, Tz).

complexd NearHFreeSpaceX(double t)
{
    const NearHParamsBlock& p = NearFieldParams.H;
    const HalfSample s = SampleHalf(p, t);
    const double r = MagneticDistance(s, s.dz);
    // The x component of T x d. The magnetic field follows from the current alone, so the ramp
    // enters and the slope does not.
    return s.ramp * (s.ty * s.dz - s.tz * s.dy) * GradientFactor(p.WaveNumber, r);
}

// A current along +z seen from +x gives tz dx > 0, a field along +y as the right-hand rule
// requires.
complexd NearHFreeSpaceY(double t)
{
    const NearHParamsBlock& p = NearFieldParams.H;
    const HalfSample s = SampleHalf(p, t);
    const double r = MagneticDistance(s, s.dz);
    return s.ramp * (s.tz * s.dx - s.tx * s.dz) * GradientFactor(p.WaveNumber, r);
}

complexd NearHFreeSpaceZ(double t)
{
    const NearHParamsBlock& p = NearFieldParams.H;
    const HalfSample s = SampleHalf(p, t);
    const double r = MagneticDistance(s, s.dz);
    return s.ramp * (s.tx * s.dy - s.ty * s.dx) * GradientFactor(p.WaveNumber, r);
}

complexd NearHPecGroundX(double t)
{
    const NearHParamsBlock& p = NearFieldParams.H;
    const HalfSample s = SampleHalf(p, t);
    const double dzi = ImageOffsetZ(p.ObservationPoint[2], p.TwiceGroundZ, s);
    const double r = MagneticDistance(s, s.dz);
    const double ri = MagneticDistance(s, dzi);
    // The image term is the x component of (-tx, -ty, tz) x (dx, dy, dzi), that is -ty dzi - tz
    // dy, written as a subtraction.
    return s.ramp * ((s.ty * s.dz - s.tz * s.dy) * GradientFactor(p.WaveNumber, r) -
                     (s.ty * dzi + s.tz * s.dy) * GradientFactor(p.WaveNumber, ri));
}

complexd NearHPecGroundY(double t)
{
    const NearHParamsBlock& p = NearFieldParams.H;
    const HalfSample s = SampleHalf(p, t);
    const double dzi = ImageOffsetZ(p.ObservationPoint[2], p.TwiceGroundZ, s);
    const double r = MagneticDistance(s, s.dz);
    const double ri = MagneticDistance(s, dzi);
    // Here the image gives tz dx + tx dzi. For a point on the plane dzi = -dz, so it equals the
    // direct part and the tangential field doubles.
    return s.ramp * ((s.tz * s.dx - s.tx * s.dz) * GradientFactor(p.WaveNumber, r) +
                     (s.tz * s.dx + s.tx * dzi) * GradientFactor(p.WaveNumber, ri));
}

complexd NearHPecGroundZ(double t)
{
    const NearHParamsBlock& p = NearFieldParams.H;
    const HalfSample s = SampleHalf(p, t);
    const double dzi = ImageOffsetZ(p.ObservationPoint[2], p.TwiceGroundZ, s);
    const double r = MagneticDistance(s, s.dz);
    const double ri = MagneticDistance(s, dzi);
    // The image's horizontal tangent is reversed while dx and dy stay, so the normal magnetic
    // field cancels on the plane.
    return s.ramp * ((s.tx * s.dy - s.ty * s.dx) * GradientFactor(p.WaveNumber, r) +
                     (s.ty * s.dx - s.tx * s.dy) * GradientFactor(p.WaveNumber, ri));
}

complexd NearHRealGroundX(double t) { return MagneticRealGroundHorizontal(t, true); }

complexd NearHRealGroundY(double t) { return MagneticRealGroundHorizontal(t, false); }

complexd NearHRealGroundZ(double t)
{
    // The mirror case of NearERealGroundZ: just the transverse tangent gives a vertical magnetic
    // field, so the horizontal attenuation alone is needed.
    const RealGroundRays g = TraceRealGround(NearFieldParams.H, t);
    const complexd fh = HorizontalAttenuation(g);
    const complexd hZPsi = g.s1 * g.g1 + g.s2 * g.g2 * (g.rh + (1.0 - g.rh) * fh);
    return g.ramp * g.tPsi * hZPsi;
}

// z^ x d is (-dy, dx, 0). The term has no z component, which is why NearHPoint corrects hx and hy
// but not hz.
complexd NearHVerticalTermX(double t)
{
    const NearHParamsBlock& p = NearFieldParams.H;
    const HalfSample s = SampleHalf(p, t);
    const double r = MagneticDistance(s, s.dz);
    return -s.slope * s.dy * GradientFactor(p.WaveNumber, r);
}

complexd NearHVerticalTermY(double t)
{
    const NearHParamsBlock& p = NearFieldParams.H;
    const HalfSample s = SampleHalf(p, t);
    const double r = MagneticDistance(s, s.dz);
    return s.slope * s.dx * GradientFactor(p.WaveNumber, r);
}

void NearHPoint(const WireList& wires, const ConnectList& junctions, const GNDConnectList& contacts,
                const complexd* currents, double x, double y, double z, complexd& hx, complexd& hy,
                complexd& hz, const AppSettingsBlock& settings)
{
    const EngineSettingsScope scope(settings);
    if (settings.EnvironmentKind == 3 && settings.FiniteSlab != 0) {
        NearHSlabPoint(wires, junctions, contacts, currents, x, y, z, hx, hy, hz);
        return;
    }
    complexd c1;
    // Starts at zero because SetNearHConstants assigns it in its default branch alone, and a plain
    // double would otherwise stay indeterminate.
    double c2 = 0.0;
    SetNearHConstants(c1, c2);
    NearHParamsBlock& p = NearFieldParams.H;
    IntegrandTriple f{p.NearHIntegrandX, p.NearHIntegrandY, p.NearHIntegrandZ};
    // Same rule as in NearEPoint: a partly filled triple is discarded as a whole.
    if (f.x == nullptr || f.y == nullptr || f.z == nullptr)
        f = NearHIntegrandsFor(settings.EnvironmentKind);
    p.ObservationPoint[0] = x;
    p.ObservationPoint[1] = y;
    p.ObservationPoint[2] = z;

    const Triple h = SumField(p, f, wires, junctions, contacts, currents);
    hx = c1 * h[0];
    hy = c1 * h[1];
    hz = c1 * h[2];

    if (settings.EnvironmentKind == 3 && settings.HostEpsR != 1.0) {
        const Integrand vertical[2] = {NearHVerticalTermX, NearHVerticalTermY};
        // The two-element array sets K = 2. The sum reuses the observation point stored above and
        // has to follow the assignments of hx and hy, to which it adds.
        const fieldsum::Values<2> s =
            SumSurfaceTerm(p, vertical, wires, junctions, contacts, currents);
        hx += c2 * s[0];
        hy += c2 * s[1];
    }
}
