#include "engine/FarField.h"

#include <cmath>

#include "engine/FieldBasisSum.h"
#include "engine/Kernels.h"
#include "engine/Losses.h"
#include "model/Helpers.h"
#include "settings/AppSettings.h"
#include "slab/SlabFields.h"

thread_local constinit FarFieldParamsBlock FarFieldParams{};

namespace {

struct Sample {
    double horizontalPhi;    // -(T . phi^)
    double horizontalTheta;  // horizontal part of (T . theta^)
    double vertical;         // Tz sin theta
    double z;                // height of the source point
    complexd weight;         // ramp times exp(jk r^ . r')
};

inline Sample SampleAt(double t)
{
    const FarFieldParamsBlock& p = FarFieldParams;
    double x, y, z, tx, ty, tz;
    p.CurrentWire->PointTangentAt(t, x, y, z, tx, ty, tz);
    const double ramp = 1.0 - std::fabs(t / p.CurrentWire->Step - p.PeakIndex);
    const double phase = p.WaveNumber * (p.Ux * x + p.Uy * y + p.CosTheta * z);
    Sample s;
    s.horizontalPhi = tx * p.SinPhi - ty * p.CosPhi;
    s.horizontalTheta = tx * p.CosPhiCosTheta + ty * p.SinPhiCosTheta;
    s.vertical = tz * p.SinTheta;
    s.z = z;
    s.weight = ramp * ExpJ(phase);
    return s;
}

}  // namespace

PairIntegrand FarFieldIntegrandFor(std::int32_t environmentKind)
{
    switch (environmentKind) {
    case 0:
        return FarFieldFreeSpace;
    case 2:
        return FarFieldRealGround;
    default:
        return FarFieldPecGround;
    }
}

void SetFarFieldDirection(complexd& p, complexd& q, double phi, double theta)
{
    FarFieldParamsBlock& b = FarFieldParams;
    const double k = AppSettings.WaveNumber;
    b.WaveNumber = k;
    b.SinPhi = std::sin(phi);
    b.CosPhi = std::cos(phi);
    b.SinTheta = std::sin(theta);
    b.CosTheta = std::cos(theta);
    b.Ux = b.CosPhi * b.SinTheta;
    b.CosPhiCosTheta = b.CosPhi * b.CosTheta;
    b.Uy = b.SinPhi * b.SinTheta;
    b.SinPhiCosTheta = b.SinPhi * b.CosTheta;

    const double distance = AppSettings.FarFieldDistance;
    const auto& origin = AppSettings.FarFieldOrigin;
    const double amplitude =
        0.5 * AppSettings.RunFrequency * AppSettings.MediumMuR * kMu0 / distance;
    const complexd retard =
        ExpJ(-k * (origin[0] * b.Ux + origin[1] * b.Uy + origin[2] * b.CosTheta + distance));
    p = complexd(0.0, amplitude) * retard;

    if (AppSettings.EnvironmentKind == 3) {
        q = (1.0 / AppSettings.HostEpsR - 1.0) * AppSettings.GroundZ * b.SinTheta * p;
    }
    b.GroundZ = AppSettings.GroundZ;

    if (AppSettings.EnvironmentKind == 2) {
        const complexd rho = RealGroundFactor();
        const complexd s = std::sqrt(1.0 - rho * rho * (b.SinTheta * b.SinTheta));
        b.Rv = (b.CosTheta - rho * s) / (b.CosTheta + rho * s);
        b.Rh = (rho * b.CosTheta - s) / (rho * b.CosTheta + s);
    }
}

void FarFieldFreeSpace(double t, complexd& ePhi, complexd& eTheta)
{
    const Sample s = SampleAt(t);
    ePhi = s.horizontalPhi * s.weight;
    eTheta = (s.vertical - s.horizontalTheta) * s.weight;
}

void FarFieldPecGround(double t, complexd& ePhi, complexd& eTheta)
{
    const FarFieldParamsBlock& p = FarFieldParams;
    const Sample s = SampleAt(t);
    // Phase of the image point (x, y, 2 ground z - z) relative to the source point.
    const complexd g = ExpJ(-2.0 * p.WaveNumber * (s.z - p.GroundZ) * p.CosTheta);
    ePhi = (1.0 - g) * s.horizontalPhi * s.weight;
    eTheta = ((g - 1.0) * s.horizontalTheta + (1.0 + g) * s.vertical) * s.weight;
}

void FarFieldRealGround(double t, complexd& ePhi, complexd& eTheta)
{
    const FarFieldParamsBlock& p = FarFieldParams;
    const Sample s = SampleAt(t);
    const complexd g = ExpJ(-2.0 * p.WaveNumber * s.z * p.CosTheta);
    const complexd rvg = p.Rv * g;
    ePhi = (1.0 + p.Rh * g) * s.horizontalPhi * s.weight;
    eTheta = ((rvg - 1.0) * s.horizontalTheta + (1.0 + rvg) * s.vertical) * s.weight;
}

complexd FarFieldCharge(double t)
{
    const FarFieldParamsBlock& p = FarFieldParams;
    double x, y, z, tx, ty, tz;
    p.CurrentWire->PointTangentAt(t, x, y, z, tx, ty, tz);
    const double step = p.CurrentWire->Step;
    const double phase = p.WaveNumber * (p.Ux * x + p.Uy * y + p.CosTheta * z);
    return (SignOf(p.PeakIndex * step - t) / step) * ExpJ(phase);
}

void FarFieldPoint(const WireList& wires, const ConnectList& junctions,
                   const GNDConnectList& contacts, const complexd* currents, double phi,
                   double theta, complexd& ePhi, complexd& eTheta)
{
    if (AppSettings.EnvironmentKind == 3 && AppSettings.FiniteSlab != 0) {
        FarFieldSlabPoint(wires, junctions, contacts, currents, phi, theta, ePhi, eTheta);
        return;
    }

    PairIntegrand f = FarFieldParams.FarFieldIntegrand;
    if (f == nullptr)
        f = FarFieldIntegrandFor(AppSettings.EnvironmentKind);
    complexd p, q;
    SetFarFieldDirection(p, q, phi, theta);

    using Pair = fieldsum::Values<2>;
    const auto wholeBasis = [f](const Wire& w, std::uint16_t i) {
        FarFieldParams.CurrentWire = &w;
        FarFieldParams.PeakIndex = static_cast<std::uint16_t>(i + 1);
        Pair v;
        SimpsonPairInterior(f, w.T0 + i * w.Step, w.T0 + (i + 2) * w.Step, v[0], v[1]);
        return v;
    };
    const auto endHalf = [f](const Wire& w, std::int32_t end) {
        const fieldsum::EndHalf h = fieldsum::EndHalfOf(w, end);
        FarFieldParams.CurrentWire = &w;
        FarFieldParams.PeakIndex = h.peak;
        Pair v;
        if (end == 0) {
            SimpsonPairZeroAtEnd(f, h.a, h.b, v[0], v[1]);
        } else {
            SimpsonPairZeroAtStart(f, h.a, h.b, v[0], v[1]);
        }
        return v;
    };
    Pair sum{};
    fieldsum::SumOverBases<2>(wires, junctions, contacts, currents, wholeBasis, endHalf,
                              fieldsum::AllWires, true, sum);
    ePhi = p * sum[0];
    eTheta = p * sum[1];

    // Charge of the wires lying on an infinite substrate's surface.
    if (AppSettings.EnvironmentKind == 3 && AppSettings.HostEpsR != 1.0) {
        using One = fieldsum::Values<1>;
        const auto chargeBasis = [](const Wire& w, std::uint16_t i) {
            FarFieldParams.CurrentWire = &w;
            FarFieldParams.PeakIndex = static_cast<std::uint16_t>(i + 1);
            const double a = w.T0 + i * w.Step;
            const double m = w.T0 + (i + 1) * w.Step;
            const double b = w.T0 + (i + 2) * w.Step;
            return One{MidpointRule(FarFieldCharge, a, m) + MidpointRule(FarFieldCharge, m, b)};
        };
        const auto chargeHalf = [](const Wire& w, std::int32_t end) {
            const fieldsum::EndHalf h = fieldsum::EndHalfOf(w, end);
            FarFieldParams.CurrentWire = &w;
            FarFieldParams.PeakIndex = h.peak;
            return One{MidpointRule(FarFieldCharge, h.a, h.b)};
        };
        One s{};
        fieldsum::SumOverBases<1>(wires, junctions, contacts, currents, chargeBasis, chargeHalf,
                                  fieldsum::LiesOnSurface, false, s);
        eTheta += q * s[0];
    }
}
