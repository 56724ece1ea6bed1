/*
 * Evaluates the integrands whose integrals along a source wire give the impedance elements: direct
 * wave, direct wave less its static singularity, and two ground images. Settings are copied into a
 * per-thread parameter block first, an element then adds its geometry and current coefficients,
 * and each integrand takes only the wire parameter t. The static part removed from the self term
 * is integrated separately in closed form, so the two must be added back together.
 */
#include "engine/Kernels.h"

#include "engine/FarField.h"
#include "engine/NearField.h"
#include "engine/SinCos.h"

#include "engine/EngineSettings.h"
#include "model/Wire.h"

// With constinit the block needs no run-time initialiser, so reading it inside the integrands
// costs no first-use check.
thread_local constinit KernelParamsBlock KernelParams{};

// Changes only the calling thread's block, so every thread that evaluates kernels has to call it
// itself.
complexd SetKernelConstants()
{
    const AppSettingsBlock& s = EngineSettings();
    KernelParams.MinusWaveNumber = -s.WaveNumber;
    KernelParams.TwiceGroundZ = 2.0 * s.GroundZ;
    KernelParams.GroundFactor = s.GroundFactor;
    return s.EfiePrefactor;
}

void InitEngineConstants()
{
    // A zero factor stands for perfect ground, which agrees with the far-field coefficients 1 and
    // -1 set next.
    KernelParams.GroundFactor = complexd(0.0, 0.0);
    FarFieldParams.Rv = complexd(1.0, 0.0);
    FarFieldParams.Rh = complexd(-1.0, 0.0);
    NearFieldParams.E.GroundFactor = complexd(0.0, 0.0);
    NearFieldParams.H.GroundFactor = complexd(0.0, 0.0);
}

namespace {

struct SourceSample {
    double x, y, z;     // P(t) in the frame of the source wire (minus P(T0))
    double tx, ty, tz;  // dP/dt
};

inline SourceSample SampleSource(double t)
{
    SourceSample s;
    const Wire* w = KernelParams.SourceWire;
    w->ChordTangentAt(w->T0, t, s.x, s.y, s.z, s.tx, s.ty, s.tz);
    // The chord runs from P(t) to the anchor, so its sign is flipped to get P(t) relative to the
    // anchor.
    s.x = -s.x;
    s.y = -s.y;
    s.z = -s.z;
    return s;
}

// (n / R) e^(-jkR)
inline complexd Retarded(double n, double r)
{
    // SinCos, not ExpJ, and n times 1 / R: the fill's batched kernel values
    // are the same bits.
    double sine, cosine;
    SinCos(KernelParams.MinusWaveNumber * r, sine, cosine);
    const double f = n * (1.0 / r);
    return {f * cosine, f * sine};
}

}  // namespace

complexd KernelFreeSpace(double t)
{
    const KernelParamsBlock& p = KernelParams;
    const SourceSample s = SampleSource(t);
    const double dx = p.ObservationPoint[0] - s.x;
    const double dy = p.ObservationPoint[1] - s.y;
    const double dz = p.ObservationPoint[2] - s.z;
    // A nonzero radius keeps R above zero even where the two points coincide.
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz + p.RadiusSquared);
    const double n = (p.TestVector[0] * s.tx + p.TestVector[1] * s.ty + p.TestVector[2] * s.tz) *
                         (p.CurrentSlope * t + p.CurrentOffset) +
                     p.ChargeTerm;
    return Retarded(n, r);
}

complexd KernelSelfSubtracted(double t)
{
    const KernelParamsBlock& p = KernelParams;
    double cx, cy, cz, tx, ty, tz;
    p.SourceWire->ChordTangentAt(p.SingularParameter, t, cx, cy, cz, tx, ty, tz);
    const double dx = p.SingularOffset[0] + cx;
    const double dy = p.SingularOffset[1] + cy;
    const double dz = p.SingularOffset[2] + cz;
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz + p.RadiusSquared);
    const double n = (p.TestVector[0] * tx + p.TestVector[1] * ty + p.TestVector[2] * tz) *
                         (p.CurrentSlope * t + p.CurrentOffset) +
                     p.ChargeTerm;
    // At the singular point dt is 0 and R0 is just the radius. K / R0 is real, so the imaginary
    // part needs no subtraction.
    const double dt = p.SingularParameter - t;
    const double r0 = std::sqrt(dt * dt * p.TangentLengthSquared + p.RadiusSquared);
    const complexd v = Retarded(n, r);
    return {v.real() - p.StaticCoefficient / r0, v.imag()};
}

complexd KernelPecImage(double t)
{
    const KernelParamsBlock& p = KernelParams;
    const SourceSample s = SampleSource(t);
    const double dx = p.ObservationPoint[0] - s.x;
    const double dy = p.ObservationPoint[1] - s.y;
    // Heights above the plane add up. With the anchor at z = 5 and ground at 0, TwiceGroundZ is
    // -10; points at 7 and 6 give 2 + 1 + 10 = 13.
    const double dz = p.ObservationPoint[2] + s.z - p.TwiceGroundZ;
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz + p.RadiusSquared);
    // Mirrored source: horizontal current components reversed, vertical kept.
    const double n = (p.TestVector[2] * s.tz - p.TestVector[0] * s.tx - p.TestVector[1] * s.ty) *
                         (p.CurrentSlope * t + p.CurrentOffset) +
                     p.ChargeTerm;
    return Retarded(n, r);
}

complexd KernelReflectionImage(double t)
{
    const KernelParamsBlock& p = KernelParams;
    const SourceSample s = SampleSource(t);
    const double px = s.x - p.ObservationPoint[0];
    const double py = p.ObservationPoint[1] - s.y;
    const double rho = std::sqrt(px * px + py * py);
    // Horizontal unit normal of the plane of incidence.
    double nx = 1.0, ny = 0.0;
    // Directly above the image every horizontal direction is normal to the plane, so the default
    // (1, 0) stands and 0 / 0 is avoided.
    if (rho != 0.0) {
        nx = py / rho;
        ny = px / rho;
    }
    const double zs = p.ObservationPoint[2] + s.z + p.TwiceAnchorZ;
    const double r = std::sqrt(rho * rho + zs * zs + p.RadiusSquared);
    const double c = zs / r;  // cosine of the angle of incidence
    const double q = 1.0 - c * c;
    // With g = 0 and c not 0, w, g1 and g2 are all 1, leaving the perfect-conductor numerator.
    const complexd g = p.GroundFactor;
    const complexd w = std::sqrt(1.0 - g * g * q);  // principal root
    const complexd gc = g * c;
    const complexd gw = g * w;
    const complexd g1 = (w - gc) / (gc + w);  // negated horizontal Fresnel coefficient
    const complexd g2 = (c - gw) / (c + gw);  // vertical Fresnel coefficient
    const double vertical =
        p.TestVector[2] * s.tz - p.TestVector[0] * s.tx - p.TestVector[1] * s.ty;
    const double horizontal =
        (p.TestVector[0] * nx + p.TestVector[1] * ny) * (nx * s.tx + ny * s.ty);
    // The vertical term already weights the normal horizontal component by -g2; the correction
    // turns that into -g1.
    const complexd v = g2 * vertical - (g1 - g2) * horizontal;
    const complexd e = ExpJ(p.MinusWaveNumber * r);
    const complexd scaled(e.real() / r, e.imag() / r);
    return ((p.CurrentSlope * t + p.CurrentOffset) * v + g2 * p.ChargeTerm) * scaled;
}

namespace {

// Five-point Gauss-Legendre average over the circumference of the static
// part of the exact thin-wire kernel, integrated along x radii.
double StaticKernelIntegralExact(double x)
{
    // Each log is divided by sqrt(q + v^2), v being 1 plus or minus a node, which removes the
    // singularity at small x. The integral of that divisor's log over v from 0 to 2 is added back
    // exactly in the last terms.
    const double q = x * x;
    const double t1 =
        std::log((std::sqrt(q + 0.02167933081637238) + x) * (std::sqrt(q + 3.978320669183627) + x) /
                 std::sqrt((q + 0.008802221308092828) * (q + 3.633521605062748)));
    const double t2 =
        std::log((std::sqrt(q + 0.5029623134040838) + x) * (std::sqrt(q + 3.497037686595916) + x) /
                 std::sqrt((q + 0.2130105777143241) * (q + 2.366887818137056)));
    const double t3 = std::log((std::sqrt(q + 2.0) + x) / std::sqrt(q + 1.0));
    return 0.5 * (0.2369268850561891 * t1 + 0.4786286704993665 * t2 + 0.5688888888888889 * t3 +
                  std::log(q + 4.0) + x * std::atan(2.0 / x)) -
           1.0;
}

}  // namespace

double StaticKernelIntegral(double x)
{
    if (EngineSettings().ExactKernel)
        return StaticKernelIntegralExact(x);
    // This is an antiderivative, not an integral from 0: at x = 0 it gives ln sqrt(2), about
    // 0.347.
    return std::log(x + std::sqrt(x * x + 2.0));
}
