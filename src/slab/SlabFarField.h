// Parts of the far field over the finite slab (FarFieldSlabPoint,
// SlabFields.h) that are of use on their own: the edge rays of one basis.
//
// Every basis radiates toward the far direction along its direct ray and the
// ray mirrored in the ground plane (above the horizon only) and along the
// rays that the four edges of the ground plane and their corners diffract.
// A diffracted ray carries the basis's free-space near field at its
// diffraction point (SlabSourceField) through a pair of
// SlabFarFieldUtd.h. Before the coefficients are formed the observation
// angle alpha about the edge is kept off the edge's shadow boundaries:
//   - two-half bases (wire and junction bases): an alpha between pi - alpha'
//     and pi + alpha' is moved to pi - 1.1 alpha' (alpha <= pi) or
//     pi + 1.1 alpha' (alpha > pi);
//   - ground-contact bases: only alpha = pi exactly, moved to pi - 1e-6.
#pragma once

#include "model/Complex.h"
#include "slab/SlabDiffraction.h"
#include "slab/SlabEdgeGeometry.h"

// The diffracted sums of one edge for the basis `source` with reference
// point p (its peak, or a junction or ground contact), in the direction
// SetFarFieldDirection last stored in FarFieldParams: the rays of both corners
// and, when the diffraction point lies on the finite edge, its own ray,
// projected on theta^ (sTheta) and phi^ (sPhi). The values are those of a
// unit peak current, before the factor 1/k^2 and the far-field factor of the
// direction. An edge to which the direction is parallel (|u^ . e^| = 1)
// gives zero. SetNearEConstants must have run (the near fields use its k).
void FarFieldSlabEdgeRays(const SlabEdge& edge, const SlabSource& source, const UtdVector& p,
                          bool groundContact, complexd& sTheta, complexd& sPhi);
