/*
 * Evaluates the plane-wave field that excites thin wires, in two stages. SetIncidentWave turns a
 * direction and two field components, which PolarizationEllipse can supply, into coefficients in
 * the per-thread IncidentParams block. An integrand then samples the wire at t and combines those
 * coefficients with the local derivative and phase. Both stages must be for the same environment,
 * because a FieldTerm slot holds different quantities from one environment to another.
 * SetIncidentWave leaves IntegrandWire alone, so that has to be set separately before an integrand
 * runs.
 */
#include "engine/IncidentWave.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineSettings.h"
#include "engine/Kernels.h"
#include "engine/Losses.h"
#include "model/Wire.h"

// A wave set on one thread is not seen by another: each thread that integrates needs its own
// SetIncidentWave call.
thread_local constinit IncidentParamsBlock IncidentParams{};

namespace {

struct Sample {
    double x, y, z;
    double tx, ty, tz;
};

inline Sample SampleWire(double t)
{
    Sample s;
    IncidentParams.IntegrandWire->PointTangentAt(t, s.x, s.y, s.z, s.tx, s.ty, s.tz);
    return s;
}

// exp(j k d . P)
inline complexd Phase(const Sample& s)
{
    const IncidentParamsBlock& p = IncidentParams;
    return ExpJ(p.WaveK * (s.x * p.DirX + s.y * p.DirY + s.z * p.DirZ));
}

}  // namespace

void PolarizationEllipse(double eMajor, double axialRatio, double gamma, double delta,
                         complexd& ePhi, complexd& eTheta)
{
    const complexd phase = ExpJ(delta);
    if (axialRatio == 0.0) {
        ePhi = eMajor * std::sin(gamma) * phase;
        eTheta = -eMajor * std::cos(gamma) * phase;
        return;
    }
    const double em = eMajor;
    const double emin = std::fabs(axialRatio) * em;
    if (emin == 0.0) {
        // No field at all: the ellipse's terms below would divide by zero.
        ePhi = eTheta = complexd(0.0, 0.0);
        return;
    }
    const double sg = std::sin(gamma);
    const double s = sg * sg;
    const double pe = (emin * em) * (emin * em);
    // fTheta and fPhi are the squared component sizes over (emin em)^2. With eMajor 2, axialRatio
    // 0.5 and gamma 0, emin is 1, fTheta 1 and fPhi 0.25, so |eTheta| is 2 and |ePhi| is 1.
    const double fTheta = (emin - em) * (emin + em) * s / pe + 1.0 / (emin * emin);
    const double fPhi = (em - emin) * (em + emin) * s / pe + 1.0 / (em * em);
    const double c = (em - emin) * (em + emin) * std::sin(2.0 * gamma) / pe;
    // In exact arithmetic the ratio lies in [-1, 1]; rounding can carry it just
    // past either end near linear polarisation, where acos would give NaN.
    const double ratio = std::clamp(-c / (2.0 * std::sqrt(fTheta * fPhi)), -1.0, 1.0);
    // acos yields only 0 to pi, so the sense of rotation has to come from the sign of axialRatio.
    // In the example above the ratio is 0 and eTheta lags ePhi by pi/2.
    double psi = std::acos(ratio);
    if (axialRatio > 0.0)
        psi = -psi;
    ePhi = emin * em * std::sqrt(fPhi) * phase;
    eTheta = emin * em * std::sqrt(fTheta) * ExpJ(delta + psi);
}

void SetIncidentWave(double phi, double theta, complexd ePhi, complexd eTheta)
{
    IncidentParamsBlock& p = IncidentParams;
    const AppSettingsBlock& a = EngineSettings();
    const double sp = std::sin(phi), cp = std::cos(phi);
    const double st = std::sin(theta), ct = std::cos(theta);
    const complexd ep = ePhi, et = eTheta;
    p.PlaneZ = a.GroundZ;
    p.DirZ = ct;
    p.DirX = cp * st;
    p.DirY = sp * st;
    switch (a.EnvironmentKind) {
    case 0:
    case 1:
        // Terms 1 to 3 are the x, y and z components of the direct wave; the perfect-ground
        // integrand adds the image itself.
        p.WaveK = a.WaveNumber;
        p.FieldTerm1 = et * ct * cp - ep * sp;
        p.FieldTerm2 = ep * cp + et * sp * ct;
        p.FieldTerm3 = -et * st;
        break;
    case 2: {
        // The theta and phi parts stay in separate terms, since each is reflected with its own
        // coefficient.
        p.WaveK = a.WaveNumber;
        p.FieldTerm1 = et * ct * cp;
        p.FieldTerm2 = et * ct * sp;
        p.FieldTerm3 = ep * cp;
        p.FieldTerm4 = ep * sp;
        p.FieldTerm5 = et * st;
        const complexd w = RealGroundFactor();
        const complexd h = std::sqrt(1.0 - w * w * (st * st));
        // For theta below 90 degrees, w = 1 makes h equal ct and both coefficients 0, so nothing
        // is reflected; as w tends to 0 they tend to 1 and -1, the perfect-ground limit.
        p.ReflV = (ct - w * h) / (ct + w * h);
        p.ReflH = (w * ct - h) / (w * ct + h);
        break;
    }
    default: {
        p.WaveK = a.WaveNumber * std::sqrt(a.MediumEpsR / a.EffectiveEpsR);
        const double er = a.HostEpsR / a.MediumEpsR;
        // The complex argument keeps the root defined when er is below st * st.
        const complexd u = std::sqrt(complexd(er - st * st, 0.0));
        const complexd rs = (ct - u) / (ct + u);
        const complexd rp = (er * ct - u) / (er * ct + u);
        p.SlabKz = std::sqrt((a.HostEpsR - st * st) / a.MediumEpsR) * p.WaveK;
        // Needs PlaneZ and SlabKz set above: the phase of a round trip through the slab.
        const complexd t4 = ExpJ(2.0 * p.SlabKz * p.PlaneZ);
        p.FieldTerm4 = t4;
        p.FieldTerm3 = et * (-(1.0 + rp) * st / a.HostEpsR) / (1.0 + rp * t4);
        // With PlaneZ = 0, t4 is 1 and both th and tv become 0: a slab of no thickness leaves no
        // horizontal field, as on a bare conductor.
        const complexd th = 1.0 + (rs - t4) / (1.0 - rs * t4);
        const complexd tv = 1.0 - (rp + t4) / (1.0 + rp * t4);
        p.FieldTerm1 = et * tv * ct * cp - ep * th * sp;
        p.FieldTerm2 = et * tv * ct * sp + ep * th * cp;
        break;
    }
    }
}

complexd IncidentFieldFreeSpace(double t)
{
    const IncidentParamsBlock& p = IncidentParams;
    const Sample s = SampleWire(t);
    return Phase(s) * (p.FieldTerm1 * s.tx + p.FieldTerm2 * s.ty + p.FieldTerm3 * s.tz);
}

complexd IncidentFieldPecGround(double t)
{
    const IncidentParamsBlock& p = IncidentParams;
    const Sample s = SampleWire(t);
    // Phase(s) * q is the phase at the point's mirror image in PlaneZ. On the plane q is 1, so the
    // horizontal part cancels and the vertical part doubles.
    const complexd q = ExpJ(2.0 * p.WaveK * (p.PlaneZ - s.z) * p.DirZ);
    return Phase(s) * ((p.FieldTerm1 * s.tx + p.FieldTerm2 * s.ty) * (1.0 - q) +
                       p.FieldTerm3 * s.tz * (1.0 + q));
}

complexd IncidentFieldRealGround(double t)
{
    const IncidentParamsBlock& p = IncidentParams;
    const Sample s = SampleWire(t);
    // Mirrors about z = 0 whatever PlaneZ holds.
    const complexd q = ExpJ(-2.0 * p.WaveK * s.z * p.DirZ);
    return Phase(s) * ((1.0 - p.ReflV * q) * (p.FieldTerm1 * s.tx + p.FieldTerm2 * s.ty) +
                       (1.0 + p.ReflH * q) * (p.FieldTerm3 * s.ty - p.FieldTerm4 * s.tx) -
                       (1.0 + p.ReflV * q) * p.FieldTerm5 * s.tz);
}

complexd IncidentFieldSubstrate(double t)
{
    const IncidentParamsBlock& p = IncidentParams;
    const Sample s = SampleWire(t);
    // Leaves z out of the phase, unlike Phase(): height enters only through SlabKz in the vertical
    // term, whose two waves are equal at PlaneZ.
    const complexd horizontal = ExpJ(p.WaveK * (s.x * p.DirX + s.y * p.DirY));
    const double kz = p.SlabKz;
    return horizontal *
           (p.FieldTerm1 * s.tx + p.FieldTerm2 * s.ty +
            p.FieldTerm3 * s.tz * (ExpJ(kz * s.z) + ExpJ(kz * (2.0 * p.PlaneZ - s.z))));
}

Integrand IncidentIntegrandFor(std::int32_t environmentKind)
{
    switch (environmentKind) {
    case 0:
        return IncidentFieldFreeSpace;
    case 1:
        return IncidentFieldPecGround;
    case 2:
        return IncidentFieldRealGround;
    default:
        return IncidentFieldSubstrate;
    }
}
