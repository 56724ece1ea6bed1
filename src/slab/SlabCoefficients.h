// Diffraction coefficients of the slab's ground-plane edges for the terms of
// impedance elements.
//
// Each edge is the straight edge of a perfectly conducting half-plane
// (exterior wedge angle 2 pi) with a corner at each end. For one edge and one
// pair of points (source P1, observation P2) three coefficient pairs are
// needed, each handed to UtdDiffractedField with the incident field at its
// own point: corner A, corner B, and the diffraction point on the edge when
// that point lies on the finite edge.
//
// The edge pair is the uniform theory of diffraction for a half-plane lit by
// a spherical wave:
//   t = -D_s A e^(-jks), u = -D_h A e^(-jks),
//   D_s,h = -e^(-j pi/4) / (2 sqrt(2 pi k) sin b0)
//           [F(kL a(phi - phi'))/cos((phi - phi')/2)
//            -+ F(kL a(phi + phi'))/cos((phi + phi')/2)],
// with A = sqrt(s'/(s (s' + s))), L = s s' sin^2 b0/(s + s'),
// a(x) = 2 cos^2(x/2) and F the transition function (UtdTransitionFunction).
// The corner pairs are corner-diffraction terms built on the same transition
// terms.
//
// The formulas divide by zero at a few places; these give finite values:
// - on a shadow or reflection boundary (cos((phi -+ phi')/2) = 0, within
//   rounding of the angles) the transition term takes its limit from the lit
//   side, sqrt(pi W) e^(j pi/4); near the boundary the term is formed from
//   the series of F, which keeps full precision where F itself is tiny;
// - a ray along the edge (sin b0 = 0), an observation point on the edge
//   point (s = 0), or a zero wave number give no diffracted field at all;
// - a corner at which the source or the observation point sits, or whose two
//   rays both run along the edge line, adds nothing;
// - corner cosines that rounding puts outside [-1, 1] are clamped.
// k is the WaveNumber of EngineSettings, read at every call.
#pragma once

#include "model/Complex.h"
#include "slab/SlabEdgeGeometry.h"

// Intermediate quantities and corner pairs of one edge.
struct UtdEdgeCoefficients {
    double c0 = 0.0;      // A / (4 pi k sin b0)
    double xMinus = 0.0;  // W cos^2((phi - phi')/2), W = 2 k s (s'/(s' + s)) sin^2 b0
    double xPlus = 0.0;   // W cos^2((phi + phi')/2)
    complexd tMinus{};    // F(X-)/cos((phi - phi')/2)
    complexd tPlus{};     // F(X+)/cos((phi + phi')/2)
    complexd tA{}, uA{};  // soft and hard pair of corner A
    complexd tB{}, uB{};  // soft and hard pair of corner B
};

// Both corner pairs and the edge quantities. ratio is s'/(s' + s) and s the
// distance from the edge point to P2, with sin b0, phi' and phi of
// UtdWedgeAngles for the same edge point; e is the edge's unit vector, corner
// A the end it points to.
void UtdElementWedgeCoefficients(double sinBeta0, double phiPrime, double phi, double ratio,
                                 double s, const UtdVector& p1, const UtdVector& p2,
                                 const UtdVector& cornerA, const UtdVector& cornerB,
                                 const UtdVector& e, UtdEdgeCoefficients& out);

// The pair of one corner from the edge quantities; tau is the edge direction
// pointing away from the edge at that corner (e for corner A, -e for B).
void UtdElementCornerPair(const UtdEdgeCoefficients& edge, const UtdVector& p1, const UtdVector& p2,
                          const UtdVector& corner, const UtdVector& tau, complexd& t, complexd& u);

// The edge point's pair: K0 = c0 sqrt(k) sqrt(2 pi) e^(-j(ks + pi/4)),
// t = K0 (T- - T+), u = K0 (T- + T+).
void UtdElementHalfPlaneCoefficient(double c0, complexd tMinus, complexd tPlus, double s,
                                    complexd& t, complexd& u);

// |F(x / (2 pi xc))|, the weight of a transition term in a corner pair (of
// the element terms, the plane-wave excitation and the far field); a zero xc
// gives the limit (1 for x > 0, 0 for x = 0).
double UtdCornerWeight(double x, double xc);

// F(W c^2)/c from UtdTransitionAccurate, with the lit-side limit
// sqrt(pi W) e^(j pi/4) when c is 0 within the rounding of the angles
// (|c| <= 1e-12).
complexd UtdTransitionOverCosine(double w, double c);

// The transition function F: UtdTransitionFunction for arguments from 1e-4
// to 100, below that its power series (which keeps full relative precision
// where 1 - A(-jx) cancels), above it its asymptotic series
// sum (2n - 1)!! (j/(2x))^n (exact to double precision there, and much
// cheaper). 0 for x <= 0, 1 for x = +inf.
complexd UtdTransitionAccurate(double x);
