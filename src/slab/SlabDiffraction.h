// Edge-diffracted field of a source basis at a test point over the finite
// slab: the part shared by every slab term of an impedance element.
//
// The source basis radiates, as in free space, at the two corners of each
// edge and at the diffraction point of the ray from the source to the test
// point; each of these fields becomes a diffracted field at the test point
// through its coefficient pair (SlabCoefficients.h), and the diffracted fields
// of the four edges are summed. The element terms (SlabTerms.h) then project
// the sum on the test basis.
//
// The source field of a half is one midpoint evaluation per component of the
// free-space near-field integrands, without prefactor. These work through
// the thread's NearFieldParams block: the caller runs SetNearEConstants
// first, and the functions here overwrite the block's wire, peak index, half
// sign and observation point.
#pragma once

#include <array>
#include <cstdint>

#include "model/Complex.h"
#include "slab/SlabEdgeGeometry.h"

class Wire;

// One half of a source basis: the triple of the impedance-element routines
// (flag 1 rising toward the end of segment `index`, 0 falling from its start)
// and the sign with which its field enters the basis.
struct SlabSourceHalf {
    const Wire* wire = nullptr;
    std::int32_t flag = 0;
    std::uint16_t index = 0;
    double sign = 1.0;
};

// A source basis of one half (ground connection) or two (wire or connection
// basis). Its source point is the peak of the first half.
struct SlabSource {
    std::array<SlabSourceHalf, 2> halves{};
    int count = 0;
};

// Wire or connection basis (A, B): the current runs along A into the peak and
// on along B, so A enters with +1 for flag 1 and -1 for flag 0, B with +1 for
// flag 0 and -1 for flag 1.
SlabSource SlabSourceBasis(const Wire* wA, std::int32_t fA, std::uint16_t iA, const Wire* wB,
                           std::int32_t fB, std::uint16_t iB);

// Ground-connection basis: the end half (w, g, i) whose peak is the ground
// contact; its current flows into the contact, so it enters with +1 at the
// wire's end (g != 0) and -1 at its start (g = 0).
SlabSource SlabSourceGround(const Wire* w, std::int32_t g, std::uint16_t i);

// Parameter of the peak of a half: end of segment `index` for flag != 0,
// its start for flag 0.
double SlabPeakParameter(const Wire* w, std::int32_t flag, std::uint16_t index);

// The source point: the first half's peak from Wire::PointAt in single
// precision, widened.
UtdVector SlabSourcePoint(const SlabSource& source);

// Free-space field of the source basis (no prefactor) at (x, y, GroundZ).
UtdField SlabSourceField(const SlabSource& source, double x, double y);

// The source field of one basis at the four corners of the ground plane,
// each evaluated the first time an edge asks for it. Corner A of edge i of
// SlabEdgeTable is corner B of edge (i + 1) % 4, so every corner serves two
// edges. A set used for one edge alone may give it any index: its two
// corners still take two different places.
class SlabCornerFields {
public:
    explicit SlabCornerFields(const SlabSource& source) : source_(source) {}

    // The field at corner A (cornerA) or corner B of `edge`, edge i of the table.
    const UtdField& At(const SlabEdge& edge, int i, bool cornerA);

private:
    SlabSource source_;
    std::array<UtdField, 4> field_{};
    std::array<bool, 4> known_{};
};

// The diffracted field at p of one edge: both corner rays and, when the
// diffraction point lies on the finite edge, its ray. No skip test.
UtdField SlabEdgeDiffractedField(const SlabEdge& edge, const SlabSource& source,
                                 const UtdVector& p);

// The sum over the four edges in table order, leaving out every edge when p
// lies exactly at z = GroundZ and an edge when p lies exactly in its
// vertical plane.
UtdField SlabDiffractedField(const SlabSource& source, const UtdVector& p);
