// Edge and corner diffraction of the slab's ground plane toward a far
// observer.
//
// For one current sample at S, one edge of the ground plane (unit vector e^
// from corner c2 to corner c1, both at z = GroundZ) and the far direction u^:
//   - UtdFarEdgePointX/Y find the point Q of the edge line from which the ray
//     S -> Q leaves on the cone of u^ about the edge;
//   - UtdFarWedgeAngles gives the angles about the edge and the ray-fixed
//     unit vectors there;
//   - UtdFarWedgeCoefficients the edge record (h, H-, H+, Xg) and the
//     coefficient pairs of both corners;
//   - UtdFarHalfPlaneCoefficient the pair of the edge point itself;
//   - UtdFarDiffractedField turns the near field at a diffraction point and
//     a pair into E-theta and E-phi contributions.
// A pair already holds the spreading factor sqrt(s') of the incident ray, the
// far-field phase e^(jk D . u^) of its diffraction point D and the sign of the
// diffraction dyadic; the caller applies only the far-field factor of the
// direction. The edge point's pair carries the face factor |F(Xg)|, which is
// 0 for a ray leaving exactly along the ground plane away from the plate.
//
// Degenerate geometry gives finite values: a direction along the edge
// (sin b0 = 0) or a sample on the diffraction point (s' = 0) gives no ray
// (h = 0), a direction on a shadow or reflection boundary takes the
// transition term's lit-side limit, a sample on a corner gets no ray from
// that corner, a corner whose two rays both run along the edge line adds
// nothing, and corner cosines outside [-1, 1] by rounding are clamped.
// k is the WaveNumber of EngineSettings, read at every call.
#pragma once

#include "model/Complex.h"
#include "slab/SlabEdgeGeometry.h"

// x of the diffraction point on the edge line {y = edgeY, z = -SlabThickness}
// for the sample (x, y, z) and the x component u of the direction (|u| < 1):
// x + u sqrt(rho^2 / (1 - u^2)), rho the distance of the sample from the
// line. ok is set when |x| <= SlabLx / 2; x is returned either way.
double UtdFarEdgePointX(double x, double y, double z, double u, double edgeY, bool& ok);

// The same for the edge line {x = edgeX, z = -SlabThickness} and the y
// component u: returns y, ok when |y| <= SlabLy / 2.
double UtdFarEdgePointY(double x, double y, double z, double u, double edgeX, bool& ok);

// Angles and unit vectors of one diffraction event.
struct UtdFarRay {
    double beta0 = 0.0;        // angle between u^ and e^, [0, pi]
    double alphaPrime = 0.0;   // about the edge, toward the sample
    double alpha = 0.0;        // about the edge, toward the observer
    double sPrime = 0.0;       // |Q - S|
    double path = 0.0;         // Q . u^
    UtdVector betaHatPrime{};  // of the incident ray S -> Q
    UtdVector alphaHatPrime{};
    UtdVector betaHat{};  // of the outgoing ray along u^
    UtdVector alphaHat{};
};

// The angles alpha' and alpha are measured about the edge from the face
// direction z^ x e^ through +z: 0 to pi for directions at or above the edge's
// level, pi to 2 pi below it.
void UtdFarWedgeAngles(const UtdVector& s, const UtdVector& q, const UtdVector& u,
                       const UtdVector& e, UtdFarRay& ray);

// The edge record and the corner pairs of one edge.
struct UtdFarEdgeCoefficients {
    double h = 0.0;           // sqrt(s') / (4 pi k sin b0)
    double xMinus = 0.0;      // L cos^2((alpha - alpha')/2), L = 2 k s' sin^2 b0
    double xPlus = 0.0;       // L cos^2((alpha + alpha')/2)
    complexd hMinus{};        // F(X-) / cos((alpha - alpha')/2)
    complexd hPlus{};         // F(X+) / cos((alpha + alpha')/2)
    double xg = 0.0;          // 2 k s' cos^2((pi - alpha)/2)
    complexd d1C1{}, d2C1{};  // soft and hard pair of corner c1
    complexd d1C2{}, d2C2{};  // ... of corner c2
};

// Corner c (sigma = +1 for c1, -1 for c2): d = |c - S|,
// cos b' = sigma (c - S) . e^ / d, cos b = sigma u^ . e^ (b moved by 1e-8 when
// the two are equal), Xc = 2 k d cos^2((pi + b - b')/2),
// C = h sqrt(sin b' sin b / d) / (cos b - cos b') (-j) e^(jk c . u^) F(Xc),
// D1 = C (H- |F(X- / (2 pi Xc))| - H+ |F(X+ / (2 pi Xc))|), D2 the sum.
void UtdFarWedgeCoefficients(double sinBeta0, double alphaPrime, double alpha, double sPrime,
                             const UtdVector& s, const UtdVector& u, const UtdVector& c1,
                             const UtdVector& c2, const UtdVector& e, UtdFarEdgeCoefficients& out);

// The edge point's pair: sigma = sqrt(k) sqrt(2 pi) h |F(Xg)| e^(j(k path - pi/4)),
// d1 = (H- - H+) sigma, d2 = (H- + H+) sigma.
void UtdFarHalfPlaneCoefficient(double h, complexd hMinus, complexd hPlus, double xg, double path,
                                complexd& d1, complexd& d2);

// One ray: G = d1 (E . b^') b^ + d2 (E . a^') a^; eTheta = G . theta^,
// ePhi = Gx phiX + Gy phiY. Both outputs are overwritten.
void UtdFarDiffractedField(const UtdField& e, complexd d1, complexd d2, const UtdFarRay& ray,
                           const UtdVector& thetaHat, double phiX, double phiY, complexd& eTheta,
                           complexd& ePhi);
