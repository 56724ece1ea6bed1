// Far field of the currents over the finite slab.
//
// For every basis of the current vector the sums S_theta and S_phi collect,
// for a unit peak current:
//   - the rays that the four edges of the ground plane and their corners
//     diffract toward the direction (at most twelve), scaled by 1/k^2;
//   - above the horizon, the direct ray and its image in the ground plane
//     (the run's far-field integrand);
// and the basis adds I times them. The total is multiplied by the far-field
// factor of the direction; over a slab of permittivity other than 1 the
// charge of the wires lying on the slab's face adds its term to E-theta.
#include "slab/SlabFarField.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/EngineSettings.h"
#include "engine/FarField.h"
#include "engine/FieldBasisSum.h"
#include "engine/NearField.h"
#include "engine/Quadrature.h"
#include "model/Connections.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "slab/SlabFarFieldUtd.h"
#include "slab/SlabFields.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The direction as the rays need it, from what SetFarFieldDirection stored.
struct FarDirection {
    UtdVector u{};         // unit vector toward the observer
    UtdVector thetaHat{};  // (cos phi cos theta, sin phi cos theta, -sin theta)
    double phiX = 0.0;     // phi^ = (-sin phi, cos phi, 0)
    double phiY = 0.0;
};

FarDirection CurrentDirection()
{
    const FarFieldParamsBlock& b = FarFieldParams;
    FarDirection d;
    d.u = {b.Ux, b.Uy, b.CosTheta};
    d.thetaHat = {b.CosPhiCosTheta, b.SinPhiCosTheta, -b.SinTheta};
    d.phiX = -b.SinPhi;
    d.phiY = b.CosPhi;
    return d;
}

// Keeps the observation angle off the edge's shadow boundaries (see
// SlabFarField.h). The tests are made on the sums and differences as they
// stand, so a value that is not a number is left alone.
void MoveObservationAngle(double alphaPrime, bool groundContact, double& alpha)
{
    if (groundContact) {
        if (alpha == kPi)
            alpha -= 1e-6;
        return;
    }
    if (alpha + alphaPrime >= kPi && kPi + alphaPrime >= alpha + alphaPrime) {
        alpha = kPi - 1.1 * alphaPrime;
    } else if (alpha - alphaPrime > kPi - alphaPrime && alpha - alphaPrime <= kPi) {
        alpha = kPi + 1.1 * alphaPrime;
    }
}

// The rays of edge i. The basis's near field at corner c1 (the edge's
// corner A) and c2 comes from `corners`.
void EdgeRays(const SlabEdge& edge, int i, const SlabSource& source, const UtdVector& p,
              bool groundContact, const FarDirection& dir, SlabCornerFields& corners,
              complexd& sTheta, complexd& sPhi)
{
    const double along = edge.alongX ? dir.u[0] : dir.u[1];
    if (!(std::fabs(along) < 1.0))
        return;  // the direction runs along this edge

    const double z = EngineSettings().GroundZ;
    bool ok = false;
    UtdVector q{};
    if (edge.alongX) {
        q = {UtdFarEdgePointX(p[0], p[1], p[2], along, edge.line, ok), edge.line, z};
    } else {
        q = {edge.line, UtdFarEdgePointY(p[0], p[1], p[2], along, edge.line, ok), z};
    }
    UtdFarRay ray;
    UtdFarWedgeAngles(p, q, dir.u, edge.direction, ray);
    MoveObservationAngle(ray.alphaPrime, groundContact, ray.alpha);

    UtdFarEdgeCoefficients c;
    UtdFarWedgeCoefficients(std::sin(ray.beta0), ray.alphaPrime, ray.alpha, ray.sPrime, p, dir.u,
                            edge.cornerA, edge.cornerB, edge.direction, c);
    if (c.h == 0.0)
        return;  // a caustic of this edge: no ray at all

    complexd oTheta;
    complexd oPhi;
    UtdFarDiffractedField(corners.At(edge, i, true), c.d1C1, c.d2C1, ray, dir.thetaHat, dir.phiX,
                          dir.phiY, oTheta, oPhi);
    sTheta += oTheta;
    sPhi += oPhi;
    UtdFarDiffractedField(corners.At(edge, i, false), c.d1C2, c.d2C2, ray, dir.thetaHat, dir.phiX,
                          dir.phiY, oTheta, oPhi);
    sTheta += oTheta;
    sPhi += oPhi;
    if (ok) {
        complexd d1;
        complexd d2;
        UtdFarHalfPlaneCoefficient(c.h, c.hMinus, c.hPlus, c.xg, ray.path, d1, d2);
        UtdFarDiffractedField(SlabSourceField(source, q[0], q[1]), d1, d2, ray, dir.thetaHat,
                              dir.phiX, dir.phiY, oTheta, oPhi);
        sTheta += oTheta;
        sPhi += oPhi;
    }
}

// The diffracted sums of one basis over the four edges. A corner ends two
// edges; the basis's field there is evaluated once.
void DiffractedSums(const std::array<SlabEdge, 4>& table, const SlabSource& source,
                    const UtdVector& p, bool groundContact, const FarDirection& dir,
                    complexd& sTheta, complexd& sPhi)
{
    SlabCornerFields corners(source);
    for (int i = 0; i < 4; ++i) {
        EdgeRays(table[static_cast<std::size_t>(i)], i, source, p, groundContact, dir, corners,
                 sTheta, sPhi);
    }
}

// Wire::PointAt of a parameter rounded to single precision, widened.
UtdVector ReferencePoint(const Wire* w, double t)
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    w->PointAt(static_cast<float>(t), x, y, z);
    return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
}

// Direct part of the end half of wire w (0 start, 1 end): the half rule
// whose zero end lies away from the junction or contact.
void EndHalfDirect(PairIntegrand f, const Wire* w, std::int32_t end, complexd& first,
                   complexd& second)
{
    const fieldsum::EndHalf h = fieldsum::EndHalfOf(*w, end);
    FarFieldParams.CurrentWire = w;
    FarFieldParams.PeakIndex = h.peak;
    if (end == 0) {
        SimpsonPairZeroAtEnd(f, h.a, h.b, first, second);
    } else {
        SimpsonPairZeroAtStart(f, h.a, h.b, first, second);
    }
}

bool IsEndFlag(std::int32_t f) { return f == 0 || f == 1; }

// Charge term of the wires lying in the slab's face (both end heights
// exactly 0), in the unknown order of the wire and junction bases.
complexd FaceCharge(const WireList& wires, const ConnectList& junctions, const complexd* currents)
{
    complexd sum(0.0, 0.0);
    std::size_t n = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        if (fieldsum::LiesOnSurface(*w)) {
            FarFieldParams.CurrentWire = w;
            for (std::uint16_t s = 0; s < w->N; ++s) {
                FarFieldParams.PeakIndex = static_cast<std::uint16_t>(s + 1);
                const double ta = w->T0 + s * w->Step;
                const complexd v = MidpointRule(FarFieldCharge, ta, ta + w->Step) +
                                   MidpointRule(FarFieldCharge, ta + w->Step, ta + 2.0 * w->Step);
                sum += currents[n + s] * v;
            }
        }
        n += w->N;
    }
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next, ++n) {
        if (!IsEndFlag(c->EndA) || !IsEndFlag(c->EndB))
            continue;
        const complexd current = currents[n];
        const auto half = [&](const Wire* w, std::int32_t end, double sign) {
            if (!fieldsum::LiesOnSurface(*w))
                return;
            const fieldsum::EndHalf h = fieldsum::EndHalfOf(*w, end);
            FarFieldParams.CurrentWire = w;
            FarFieldParams.PeakIndex = h.peak;
            sum += sign * (MidpointRule(FarFieldCharge, h.a, h.b) * current);
        };
        half(c->WireA, c->EndA, c->EndA == 1 ? 1.0 : -1.0);
        half(c->WireB, c->EndB, c->EndB == 0 ? 1.0 : -1.0);
    }
    return sum;
}

}  // namespace

void FarFieldSlabEdgeRays(const SlabEdge& edge, const SlabSource& source, const UtdVector& p,
                          bool groundContact, complexd& sTheta, complexd& sPhi)
{
    sTheta = complexd(0.0, 0.0);
    sPhi = complexd(0.0, 0.0);
    SlabCornerFields corners(source);
    EdgeRays(edge, 0, source, p, groundContact, CurrentDirection(), corners, sTheta, sPhi);
}

void FarFieldSlabPoint(const WireList& wires, const ConnectList& junctions,
                       const GNDConnectList& contacts, const complexd* currents, double phi,
                       double theta, complexd& ePhi, complexd& eTheta)
{
    complexd nearPrefactor;
    complexd nearCharge;
    SetNearEConstants(nearPrefactor, nearCharge);
    PairIntegrand f = FarFieldParams.FarFieldIntegrand;
    if (f == nullptr)
        f = FarFieldIntegrandFor(EngineSettings().EnvironmentKind);
    complexd f0;
    complexd fq(0.0, 0.0);
    SetFarFieldDirection(f0, fq, phi, theta);

    const FarDirection dir = CurrentDirection();
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    const double kSquared = NearFieldParams.E.WaveNumberSquared;
    const double scale = kSquared > 0.0 ? 1.0 / kSquared : 0.0;
    // The direct and mirrored rays only toward the upper half space.
    const bool direct = FarFieldParams.CosTheta >= 0.0;

    complexd sumPhi(0.0, 0.0);
    complexd sumTheta(0.0, 0.0);
    std::size_t n = 0;

    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (std::uint16_t s = 0; s < w->N; ++s) {
            const double ta = w->T0 + s * w->Step;
            const SlabSource source =
                SlabSourceBasis(w, 1, s, w, 0, static_cast<std::uint16_t>(s + 1));
            const UtdVector p = ReferencePoint(w, ta + w->Step);
            complexd sTheta(0.0, 0.0);
            complexd sPhi(0.0, 0.0);
            DiffractedSums(table, source, p, false, dir, sTheta, sPhi);
            sTheta *= scale;
            sPhi *= scale;
            if (direct) {
                FarFieldParams.CurrentWire = w;
                FarFieldParams.PeakIndex = static_cast<std::uint16_t>(s + 1);
                complexd first;
                complexd second;
                SimpsonPairInterior(f, ta, ta + 2.0 * w->Step, first, second);
                sPhi += first;
                sTheta += second;
            }
            const complexd current = currents[n + s];
            sumTheta += current * sTheta;
            sumPhi += current * sPhi;
        }
        n += w->N;
    }

    // Junction bases: the current runs along wire a into the junction and on
    // along wire b; a half counts +1 where that is its wire's direction.
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next, ++n) {
        if (!IsEndFlag(c->EndA) || !IsEndFlag(c->EndB))
            continue;
        const Wire* wa = c->WireA;
        const Wire* wb = c->WireB;
        const SlabSource source = SlabSourceBasis(wa, c->EndA, c->EndA != 0 ? wa->N : 0, wb,
                                                  c->EndB, c->EndB != 0 ? wb->N : 0);
        const UtdVector p = ReferencePoint(wa, c->EndA != 0 ? wa->T1 : wa->T0);
        complexd sTheta(0.0, 0.0);
        complexd sPhi(0.0, 0.0);
        DiffractedSums(table, source, p, false, dir, sTheta, sPhi);
        sTheta *= scale;
        sPhi *= scale;
        if (direct) {
            complexd first;
            complexd second;
            EndHalfDirect(f, wa, c->EndA, first, second);
            const double sa = c->EndA == 1 ? 1.0 : -1.0;
            sPhi += sa * first;
            sTheta += sa * second;
            EndHalfDirect(f, wb, c->EndB, first, second);
            const double sb = c->EndB == 0 ? 1.0 : -1.0;
            sPhi += sb * first;
            sTheta += sb * second;
        }
        const complexd current = currents[n];
        sumTheta += current * sTheta;
        sumPhi += current * sPhi;
    }

    // Ground-contact bases: the one step next to the contact, its current
    // flowing into the contact; any end flag other than 0 is the wire's end.
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next, ++n) {
        const Wire* w = g->GroundedWire;
        const std::int32_t end = g->End != 0 ? 1 : 0;
        const SlabSource source = SlabSourceGround(w, end, end != 0 ? w->N : 0);
        const UtdVector p = ReferencePoint(w, end != 0 ? w->T1 : w->T0);
        complexd sTheta(0.0, 0.0);
        complexd sPhi(0.0, 0.0);
        DiffractedSums(table, source, p, true, dir, sTheta, sPhi);
        sTheta *= scale;
        sPhi *= scale;
        if (direct) {
            complexd first;
            complexd second;
            EndHalfDirect(f, w, end, first, second);
            const double sign = end != 0 ? 1.0 : -1.0;
            sPhi += sign * first;
            sTheta += sign * second;
        }
        const complexd current = currents[n];
        sumTheta += current * sTheta;
        sumPhi += current * sPhi;
    }

    ePhi = f0 * sumPhi;
    eTheta = f0 * sumTheta;
    if (EngineSettings().HostEpsR == 1.0)
        return;
    eTheta += fq * FaceCharge(wires, junctions, currents);
}
