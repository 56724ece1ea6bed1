/*
 * Builds the diffracted rays that one source basis sends to a point and, for the magnetic field,
 * sums them. For each edge it finds the diffraction point, takes the angles there, shifts phi off
 * the shadow boundaries and only then forms the coefficients. Both corner rays use that one set of
 * angles, and the edge's own ray is added only when its point was accepted. One corner-field
 * object serves all edges of a basis.
 */
#include "slab/SlabRays.h"

#include <cmath>
#include <numbers>

#include "engine/EngineSettings.h"
#include "slab/SlabNearCoefficients.h"
#include "slab/UtdVectorMath.h"

namespace {

constexpr double kPi = std::numbers::pi;

void Append(SlabRaySet& set, const UtdVector& start, const UtdField& field)
{
    // There is no bounds check: the array holds 4 edges times 3 rays, so a caller appending edge
    // by edge must start from a suitable count.
    SlabRay& r = set.rays[static_cast<std::size_t>(set.count++)];
    r.start = start;
    r.field = field;
}

// The rays of edge i from source point s; the source field at its corners
// comes from `corners`.
void EdgeRays(const SlabEdge& edge, int i, const SlabSource& source, const UtdVector& s,
              const UtdVector& p, SlabAngleRule rule, SlabCornerFields& corners, SlabRaySet& set)
{
    bool accepted = false;
    const UtdVector q = SlabEdgePoint(edge, s, p, accepted);
    UtdRay ray;
    UtdWedgeAngles(s, q, p, edge.direction, ray);
    // Only the coefficients see the shifted angle; ray.phi and the unit vectors stay as measured.
    const double phi = SlabAdjustedAngle(ray.phi, ray.phiPrime, rule);
    const double total = ray.sPrime + ray.s;
    // Source share of the path: sPrime = 3 and s = 1 give 0.75.
    const double rho = total > 0.0 ? ray.sPrime / total : 0.0;
    UtdNearCoefficients c;
    UtdWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, phi, rho, ray.s, s, p, edge.cornerA,
                         edge.cornerB, edge.direction, c);
    if (c.edge.c0 == 0.0)
        return;  // caustic of the edge: every coefficient is zero

    Append(set, edge.cornerA,
           UtdDiffractedField(corners.At(edge, i, true), c.edge.tA, c.edge.uA, ray));
    Append(set, edge.cornerB,
           UtdDiffractedField(corners.At(edge, i, false), c.edge.tB, c.edge.uB, ray));
    if (accepted) {
        complexd ds;
        complexd dh;
        UtdHalfPlaneCoefficient(c.edge.c0, c.edge.tMinus, c.edge.tPlus, c.faceArgument, ray.s, ds,
                                dh);
        Append(set, q, UtdDiffractedField(SlabSourceField(source, q[0], q[1]), ds, dh, ray));
    }
}

}  // namespace

double SlabAdjustedAngle(double phi, double phiPrime, SlabAngleRule rule)
{
    // With phi' = 0 the sector rule would turn pi into pi - 1.1 * 0, still on the boundary, hence
    // the fixed offset.
    if (rule == SlabAngleRule::GroundContact)
        return phi == kPi ? kPi - 1e-6 : phi;
    const double sum = phi + phiPrime;
    const double difference = phi - phiPrime;
    // For phi' = 0.5 and phi = 3.0 the sum 3.5 lies in [3.14, 3.64], so phi becomes about 2.59.
    if (sum >= kPi && sum <= kPi + phiPrime)
        return kPi - 1.1 * phiPrime;
    if (difference > kPi - phiPrime && difference <= kPi)
        return kPi + 1.1 * phiPrime;
    return phi;
}

void SlabEdgeRays(const SlabEdge& edge, const SlabSource& source, const UtdVector& p,
                  SlabAngleRule rule, SlabRaySet& set)
{
    SlabCornerFields corners(source);
    EdgeRays(edge, 0, source, SlabSourcePoint(source), p, rule, corners, set);
}

void SlabBasisRays(const SlabSource& source, const UtdVector& p, SlabAngleRule rule,
                   SlabRaySet& set)
{
    // Cleared before the early return, so a reused set comes back empty.
    set.count = 0;
    if (p[2] == EngineSettings().GroundZ)
        return;
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    const UtdVector s = SlabSourcePoint(source);
    SlabCornerFields corners(source);
    for (int i = 0; i < 4; ++i) {
        const SlabEdge& edge = table[static_cast<std::size_t>(i)];
        if (SlabEdgeSkipped(edge, p))
            continue;
        EdgeRays(edge, i, source, s, p, rule, corners, set);
    }
}

void AddSlabEdgeRays(const SlabSource& source, const UtdVector& p, SlabAngleRule rule,
                     UtdField& acc)
{
    SlabRaySet set;
    SlabBasisRays(source, p, rule, set);
    for (int i = 0; i < set.count; ++i) {
        const SlabRay& r = set.rays[static_cast<std::size_t>(i)];
        UtdField h;
        UtdRayMagneticField(r.start, p, r.field, h);
        utdmath::AddInPlace(acc, h);
    }
}
