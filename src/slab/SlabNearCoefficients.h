// Diffraction coefficients of the slab's ground-plane edges for the near
// fields, and the magnetic field of a diffracted ray.
//
// A near-field ray starts at a corner of the ground plane or at the
// diffraction point Q on an edge and ends at the observation point P. For one
// edge and one (source point S, observation point P) pair:
//
//   UtdWedgeCoefficients    the edge record (A, G-, G+, X) and the soft and
//                           hard coefficients of both corners;
//   UtdHalfPlaneCoefficient the soft and hard coefficients of Q from the
//                           edge record;
//   UtdRayMagneticField     H of a ray from its electric field.
//
// The corner coefficients and the edge record's A, G- and G+ are those of the
// impedance-element terms (UtdElementWedgeCoefficients), with their finite
// values on shadow boundaries and at the caustics. The near fields add the
// face factor |F(X)|, X = 2 k rho s cos^2((pi - phi)/2), to the edge point's
// coefficients: it vanishes for an observer along the upper face of the
// plate (phi = 0) and is |F(2 k rho s)| for one in the plane of the plate
// beyond the edge (phi = pi).
//
// The coefficients hold the spreading factor, the phase along the diffracted
// ray and the sign of the dyadic, so a ray's electric field is
// UtdDiffractedField(incident field at the ray's start, soft, hard, ray).
// k is the WaveNumber of EngineSettings, read at every call.
#pragma once

#include "model/Complex.h"
#include "slab/SlabCoefficients.h"
#include "slab/SlabEdgeGeometry.h"

// Edge record and corner coefficients of one edge.
struct UtdNearCoefficients {
    // edge.c0 is A = sqrt(rho/s) / (4 pi k sin b0), edge.tMinus and edge.tPlus
    // are G- = F(x-)/cos((phi - phi')/2) and G+ = F(x+)/cos((phi + phi')/2);
    // (edge.tA, edge.uA) are the soft and hard coefficients of corner Q1 (the
    // end the edge direction points to), (edge.tB, edge.uB) those of Q2.
    UtdEdgeCoefficients edge;
    // X = 2 k rho s cos^2((pi - phi)/2), the argument of the face factor.
    double faceArgument = 0.0;
};

// The edge record and both corners' coefficients. sinBeta0, phiPrime, phi,
// s are those of UtdWedgeAngles at the diffraction point (phi after the
// caller's shadow-boundary rule), rho = s'/(s' + s); source S, observer P,
// corners q1, q2 at z = GroundZ and the edge's unit vector e (from q2 to q1).
void UtdWedgeCoefficients(double sinBeta0, double phiPrime, double phi, double rho, double s,
                          const UtdVector& source, const UtdVector& observer, const UtdVector& q1,
                          const UtdVector& q2, const UtdVector& e, UtdNearCoefficients& out);

// Soft and hard coefficients of the diffraction point:
// c = sqrt(2 pi) sqrt(k) A |F(X)| e^(-j(ks + pi/4)), ds = (G- - G+) c,
// dh = (G- + G+) c. A zero A (a caustic of the edge) gives zero.
void UtdHalfPlaneCoefficient(double a, complexd gMinus, complexd gPlus, double faceArgument,
                             double s, complexd& ds, complexd& dh);

// H = j (u x E) with u = (P - Q)/(k |P - Q|): the magnetic field of a ray
// from q to p whose electric field at p is e, both without the near-field
// prefactors (the electric field scaled by j/(4 pi w eps), the magnetic by
// 1/(4 pi)). A ray of zero length gives H = 0.
void UtdRayMagneticField(const UtdVector& q, const UtdVector& p, const UtdField& e, UtdField& h);
