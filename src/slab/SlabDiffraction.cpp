/*
 * Sums at one observation point the rays that a current basis sends off the ground-plane edges.
 * Ray geometry comes first, from a single source point, then the coefficients, and the incident
 * fields last, since a zero c0 makes them needless. Corner fields depend on the source alone and
 * are reused across edges within one sum; the edge-point field moves with the observation point
 * and is evaluated anew.
 */
#include "slab/SlabDiffraction.h"

#include <cmath>

#include "engine/EngineSettings.h"
#include "engine/NearField.h"
#include "engine/Quadrature.h"
#include "model/Wire.h"
#include "slab/SlabCoefficients.h"
#include "slab/SlabNearBases.h"
#include "slab/UtdVectorMath.h"

using utdmath::AddInPlace;

namespace {

// Adds the rays of edge i to `sum`: corner A, corner B, then the edge point
// when it lies on the edge. The corner fields are asked for only when the
// edge has a diffracted field at all.
void AccumulateEdge(const SlabEdge& edge, int i, const SlabSource& source, const UtdVector& s,
                    const UtdVector& p, SlabCornerFields& corners, UtdField& sum)
{
    bool accepted = false;
    // The point is used even when it is not accepted: its distances and angles also shape both
    // corner rays.
    const UtdVector q = SlabEdgePoint(edge, s, p, accepted);
    UtdRay ray;
    UtdWedgeAngles(s, q, p, edge.direction, ray);
    const double total = ray.s + ray.sPrime;
    // With both distances zero the ratio becomes 0 instead of NaN, and c0 then stays 0.
    const double ratio = total > 0.0 ? ray.sPrime / total : 0.0;
    UtdEdgeCoefficients c;
    UtdElementWedgeCoefficients(std::sin(ray.beta0), ray.phiPrime, ray.phi, ratio, ray.s, s, p,
                                edge.cornerA, edge.cornerB, edge.direction, c);
    if (c.c0 == 0.0)
        return;  // a caustic of this edge: no ray at all

    AddInPlace(sum, UtdDiffractedField(corners.At(edge, i, true), c.tA, c.uA, ray));
    AddInPlace(sum, UtdDiffractedField(corners.At(edge, i, false), c.tB, c.uB, ray));
    if (accepted) {
        complexd t;
        complexd u;
        UtdElementHalfPlaneCoefficient(c.c0, c.tMinus, c.tPlus, ray.s, t, u);
        // Passing only q[0] and q[1] loses nothing, because SlabSourceField and SlabEdgePoint both
        // take GroundZ as height.
        AddInPlace(sum, UtdDiffractedField(SlabSourceField(source, q[0], q[1]), t, u, ray));
    }
}

}  // namespace

SlabSource SlabSourceBasis(const Wire* wA, std::int32_t fA, std::uint16_t iA, const Wire* wB,
                           std::int32_t fB, std::uint16_t iB)
{
    SlabSource s;
    s.halves[0] = SlabSourceHalf{wA, fA, iA, fA != 0 ? 1.0 : -1.0};
    // Two wires meeting end to end (flags 1 and 1) get +1 and -1: the current leaves the peak
    // against B's own direction.
    s.halves[1] = SlabSourceHalf{wB, fB, iB, fB != 0 ? -1.0 : 1.0};
    s.count = 2;
    return s;
}

SlabSource SlabSourceGround(const Wire* w, std::int32_t g, std::uint16_t i)
{
    SlabSource s;
    s.halves[0] = SlabSourceHalf{w, g != 0 ? 1 : 0, i, g != 0 ? 1.0 : -1.0};
    // The second half keeps its null wire, so loops over halves must stop at count.
    s.count = 1;
    return s;
}

double SlabPeakParameter(const Wire* w, std::int32_t flag, std::uint16_t index)
{
    // Index 3 with flag 1 gives T0 + 4 Step, the same peak as index 4 with flag 0.
    const double n = flag != 0 ? index + 1.0 : static_cast<double>(index);
    return n * w->Step + w->T0;
}

UtdVector SlabSourcePoint(const SlabSource& source)
{
    const SlabSourceHalf& h = source.halves[0];
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    h.wire->PointAt(static_cast<float>(SlabPeakParameter(h.wire, h.flag, h.index)), x, y, z);
    return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
}

UtdField SlabSourceField(const SlabSource& source, double x, double y)
{
    static constexpr std::array<Integrand, 3> kFreeSpace{NearEFreeSpaceX, NearEFreeSpaceY,
                                                         NearEFreeSpaceZ};
    NearEParamsBlock& p = NearFieldParams.E;
    p.ObservationPoint[0] = x;
    p.ObservationPoint[1] = y;
    p.ObservationPoint[2] = EngineSettings().GroundZ;
    return slabnear::IntegrateHalves(p, source, kFreeSpace);
}

const UtdField& SlabCornerFields::At(const SlabEdge& edge, int i, bool cornerA)
{
    // Slots are numbered by corner A, so corner B of edge 0 uses slot 3, where edge 3 keeps its
    // corner A.
    const auto c = static_cast<std::size_t>(cornerA ? i : (i + 3) % 4);
    if (!known_[c]) {
        const UtdVector& at = cornerA ? edge.cornerA : edge.cornerB;
        field_[c] = SlabSourceField(source_, at[0], at[1]);
        known_[c] = true;
    }
    return field_[c];
}

UtdField SlabEdgeDiffractedField(const SlabEdge& edge, const SlabSource& source, const UtdVector& p)
{
    SlabCornerFields corners(source);
    UtdField sum{};
    AccumulateEdge(edge, 0, source, SlabSourcePoint(source), p, corners, sum);
    return sum;
}

UtdField SlabDiffractedField(const SlabSource& source, const UtdVector& p)
{
    UtdField sum{};
    // SlabEdgeSkipped would reject every edge at this height anyway; returning early saves
    // building the table and the source point.
    if (p[2] == EngineSettings().GroundZ)
        return sum;
    const std::array<SlabEdge, 4> table = SlabEdgeTable();
    const UtdVector s = SlabSourcePoint(source);
    // Shared by all four edges, this needs at most four corner evaluations instead of eight.
    SlabCornerFields corners(source);
    for (int i = 0; i < 4; ++i) {
        const SlabEdge& edge = table[static_cast<std::size_t>(i)];
        if (SlabEdgeSkipped(edge, p))
            continue;
        AccumulateEdge(edge, i, source, s, p, corners, sum);
    }
    return sum;
}
