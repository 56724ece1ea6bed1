// Edge and corner rays of one basis function for the near fields over the
// finite slab.
//
// Each of the four edges of the slab's ground plane (SlabEdgeTable order)
// sends up to three rays to the observation point P: one from each of its
// corners and, when the diffraction point Q lies on the finite edge, one from
// Q. The incident field at a ray's start is the free-space field of the basis
// there (SlabSourceField, no prefactor); the corner rays use the angles and
// unit vectors of Q, also when Q lies beyond the edge's ends.
//
// An edge sends nothing when P lies exactly in the vertical plane of its
// line, and no edge sends anything when P lies exactly at z = GroundZ.
//
// Before the coefficients are evaluated the observation angle phi is kept off
// the shadow boundaries (SlabAdjustedAngle): the direct and image field that
// the drivers add is taken above the ground plane everywhere and nowhere
// below it, so the sector between the reflection boundary phi = pi - phi' and
// the incidence boundary phi = pi + phi' is treated as lying on the side of
// the plane of the plate where it is.
//
// The functions write the electric part of NearFieldParams (wire, half and
// evaluation point); the caller runs SetNearEConstants first.
#pragma once

#include <array>

#include "model/Complex.h"
#include "slab/SlabDiffraction.h"
#include "slab/SlabEdgeGeometry.h"

// How the observation angle is moved off the shadow boundaries.
enum class SlabAngleRule {
    // Wire and junction bases: phi in [pi - phi', pi] becomes pi - 1.1 phi',
    // phi in (pi, pi + phi'] becomes pi + 1.1 phi'.
    Sector,
    // Ground-contact bases (their source point lies on the ground plane, so
    // phi' is 0): phi = pi exactly becomes pi - 1e-6.
    GroundContact,
};

// phi after the rule. The sector tests are made on phi + phi' and phi - phi'
// as formed in floating point.
double SlabAdjustedAngle(double phi, double phiPrime, SlabAngleRule rule);

// One diffracted ray: where it starts (a corner or the diffraction point, at
// z = GroundZ) and its electric field at the observation point, without the
// near-field prefactor.
struct SlabRay {
    UtdVector start{};
    UtdField field{};
};

// The rays of one basis: at most four edges of three rays.
struct SlabRaySet {
    std::array<SlabRay, 12> rays{};
    int count = 0;
};

// Appends the rays of one edge to `set`, in the order corner A, corner B,
// diffraction point (when it lies on the edge). No skip test. An edge whose
// diffracted ray runs along the edge line or ends on the diffraction point
// (a caustic) sends nothing.
void SlabEdgeRays(const SlabEdge& edge, const SlabSource& source, const UtdVector& p,
                  SlabAngleRule rule, SlabRaySet& set);

// Replaces `set` by the rays of every edge that is not skipped for p, edges
// in table order. The source field at each corner is evaluated once.
void SlabBasisRays(const SlabSource& source, const UtdVector& p, SlabAngleRule rule,
                   SlabRaySet& set);

// Adds the magnetic field at p of every ray of the basis to acc (the rays'
// electric fields turned by UtdRayMagneticField; scale by 1/(4 pi)).
void AddSlabEdgeRays(const SlabSource& source, const UtdVector& p, SlabAngleRule rule,
                     UtdField& acc);
