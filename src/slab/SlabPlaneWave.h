// Edge diffraction of an incident plane wave by the finite slab's ground
// plane, seen from one observation point on the wires.
//
// These are the plane-wave counterparts of the point-source routines of
// SlabEdgeGeometry.h and SlabCoefficients.h. The incident ray is the one unit
// propagation vector v of the wave, so:
//   - the diffraction point on an edge line has a closed form: it is the point
//     Q from which P lies on the cone of the incident ray, (P - Q) . x^ / |P - Q|
//     = v . x^ (edge along x) or the same along y;
//   - the cosine fixing b0 and the normal parts of both rays is v . e^;
//   - the spreading factor is that of a plane wave, 1 / sqrt(s), s = |P - Q|;
//   - a corner's diffracted ray runs from the corner C to P, so its cosine is
//     taken along P - C and compared with v . e^ (the singular set of a corner
//     term is then the corner's own diffraction cone).
//
// Per edge and point the excitation calls the edge point, UtdIncWedgeAngles
// with Q at z = GroundZ, UtdIncWedgeCoefficients with the angles just found
// and, only when the edge point lies on the finite edge,
// UtdIncHalfPlaneCoefficient; every pair then goes to UtdDiffractedField
// (SlabEdgeGeometry.h) with the incident field at its own point and the unit
// vectors of the ray at Q.
//
// Degenerate geometry gives finite values: a point on the edge's diffraction
// point (s = 0) or a wave along the edge (sin b0 = 0) gives no ray at all, a
// point exactly on a shadow or reflection boundary takes the transition
// term's lit-side limit (UtdTransitionOverCosine), a point on a corner gets
// no ray from that corner, a corner whose two rays both run along the edge
// line adds nothing, and corner cosines that rounding puts outside [-1, 1]
// are clamped. k is the WaveNumber of EngineSettings, read at every call.
#pragma once

#include "model/Complex.h"
#include "slab/SlabCoefficients.h"
#include "slab/SlabEdgeGeometry.h"

// x of the diffraction point on the edge line {y = edgeY, z = -SlabThickness}
// for the observation point (px, py, pz) and the x component d of the
// propagation vector (|d| < 1): x = px - d sqrt(rho^2 / (1 - d^2)), rho the
// distance of P from the line. accepted is set when |x| <= SlabLx / 2; x is
// returned either way.
double UtdIncEdgePointX(double px, double py, double pz, double d, double edgeY, bool& accepted);

// The same for the edge line {x = edgeX, z = -SlabThickness} with the y
// component d: returns y, accepted when |y| <= SlabLy / 2.
double UtdIncEdgePointY(double px, double py, double pz, double d, double edgeX, bool& accepted);

// Angles and unit vectors at the diffraction point q for the observation
// point p, the propagation vector v and the edge direction e. Writes b0,
// phi' (toward where the wave comes from), phi (toward p), s = |p - q| and
// the four unit vectors in the order UtdDiffractedField takes them; sPrime
// is set to 0 (a plane wave has no source distance). Angles are measured
// about the edge from n^ = z^ x e^ through +z, in [0, 2 pi].
void UtdIncWedgeAngles(const UtdVector& p, const UtdVector& q, const UtdVector& v,
                       const UtdVector& e, UtdRay& ray);

// Common factor c0 = 1 / (4 pi k sin b0 sqrt(s)), the transition terms
// T-+ = F(W c-+^2) / c-+ with W = 2 k s sin^2 b0 and c-+ = cos((phi -+ phi')/2),
// and the pairs of corner A (tau = e) and corner B (tau = -e):
//   Kc = c0 sqrt(sin gc sin gi / dc) / (cos gc - cos gi) (-j) e^(-jk dc) F(Xc),
//   cos gc = (P - C) . tau / dc, cos gi = v . tau, Xc = 2 k dc sin^2((gc - gi)/2),
//   t = Kc (m- T- - m+ T+), u = Kc (m- T- + m+ T+), m-+ = |F(X-+ / (2 pi Xc))|.
// When the two cosines are equal (P on the corner's own cone, where the
// diffraction point is the corner itself and counts as on the edge) gi is
// decreased by 1e-8, which takes the corner term's value on that side. All
// outputs are overwritten.
void UtdIncWedgeCoefficients(double sinBeta0, double phiPrime, double phi, double s,
                             const UtdVector& p, const UtdVector& v, const UtdVector& cornerA,
                             const UtdVector& cornerB, const UtdVector& e,
                             UtdEdgeCoefficients& out);

// The edge point's pair: K0 = c0 sqrt(k) sqrt(2 pi) e^(-j(ks + pi/4)),
// t = K0 (T- - T+), u = K0 (T- + T+).
void UtdIncHalfPlaneCoefficient(double c0, complexd tMinus, complexd tPlus, double s, complexd& t,
                                complexd& u);

// Shared by the corner terms of the plane-wave excitation and of the far
// field: the ratio F(Xc) / (cos gd - cos gi) of the diffracted angle gd and
// the incident angle gi about the edge (cosD and cosI their cosines), with
// Xc = twoKd cos^2((pi + gd - gi)/2) written to xc. Where both vanish
// together (Xc below 1e-4 or equal cosines) the ratio is formed from the
// series of F, -F(twoKd h^2)/h / (2 sin((gd + gi)/2)) with
// h = sin((gd - gi)/2), which stays finite on the cone itself. Returns false
// (ratio 0) when both rays run along the edge line.
bool UtdCornerTransitionRatio(double twoKd, double gd, double gi, double cosD, double cosI,
                              double& xc, complexd& ratio);

// ---- The incident wave over the slab ----

// What the diffracted part of the excitation needs of the current wave, formed
// once per fill from the settings and the incident parameter block.
struct SlabPlaneWave {
    UtdVector direction{};    // r^ = (cos phi sin theta, sin phi sin theta, cos theta)
    UtdVector propagation{};  // v = -r^
    UtdField polarisation{};  // E_pol = E_theta theta^ + E_phi phi^
    double waveNumber = 0.0;  // k1 = WaveNumber sqrt(MediumEpsR / EffectiveEpsR)
    std::array<SlabEdge, 4> edges{};
    std::array<bool, 4> taken{};        // edge not grazed along its own axis
    std::array<UtdField, 4> cornerA{};  // incident field at each edge's corner A
    std::array<UtdField, 4> cornerB{};  // ... and corner B
};

// The wave of the components ePhi, eTheta from the direction IncidentPhi,
// IncidentTheta; the direction cosines are those SetIncidentWave stored in
// IncidentParams (call it first).
SlabPlaneWave SlabPlaneWaveSetup(complexd ePhi, complexd eTheta);

// The incident field E_pol e^(j k1 r^ . x) at the point x (its z included).
UtdField SlabPlaneWaveIncident(const SlabPlaneWave& wave, const UtdVector& x);

// The field that edge `edge` (0 to 3, table order) diffracts to p: both
// corner rays and, when the diffraction point lies on the finite edge, its
// ray. An edge grazed along its own axis gives zero.
UtdField SlabPlaneWaveEdgeField(const SlabPlaneWave& wave, int edge, const UtdVector& p);

// The sum over the four edges.
UtdField SlabPlaneWaveDiffractedField(const SlabPlaneWave& wave, const UtdVector& p);
