// Ray geometry of the edges of the finite slab's ground plane.
//
// The conducting plane under a finite slab is the rectangle SlabLx by SlabLy
// centred on the z axis at z = GroundZ = -SlabThickness. Every edge-diffracted
// term (impedance elements, excitation, near fields) treats its four edges as
// edges of a perfectly conducting half-plane with a corner at each end, and
// per edge:
//
//   1. finds the diffraction point on the edge line (UtdEdgePointX or
//      UtdEdgePointY, whichever the edge table names), keeping the returned
//      coordinate also when the point lies beyond the finite edge;
//   2. forms the ray angles and unit vectors there (UtdWedgeAngles);
//   3. evaluates coefficient pairs for both corners and, when the point was
//      accepted, for the diffraction point itself;
//   4. turns the incident field at each of those points into a diffracted
//      field at the observation point (UtdDiffractedField) and sums.
//
// Edge table (SlabEdgeTable), in the order every term visits the edges,
// anticlockwise seen from +z: ê points from corner B to corner A, and
// n̂ = ẑ × ê points from the edge into the plate.
//
//   edge  line           ê          corner A             corner B
//   0     y = -SlabLy/2  ( 1, 0, 0)  ( SlabLx/2, -SlabLy/2) (-SlabLx/2, -SlabLy/2)
//   1     x = +SlabLx/2  ( 0, 1, 0)  ( SlabLx/2,  SlabLy/2) ( SlabLx/2, -SlabLy/2)
//   2     y = +SlabLy/2  (-1, 0, 0)  (-SlabLx/2,  SlabLy/2) ( SlabLx/2,  SlabLy/2)
//   3     x = -SlabLx/2  ( 0,-1, 0)  (-SlabLx/2, -SlabLy/2) (-SlabLx/2,  SlabLy/2)
//
// A coefficient pair (t soft, u hard) carries everything of one diffracted ray
// except its polarisation: the diffraction coefficient, the spreading factor,
// the phase along the diffracted ray and the minus sign of the dyadic. The
// ray's field is β̂0 t (E · β̂0') + φ̂ u (E · φ̂').
//
// Everything here is a pure function of its arguments and of SlabLx, SlabLy,
// SlabThickness and GroundZ, read from EngineSettings at every call.
#pragma once

#include <array>
#include <cstdint>

#include "model/Complex.h"

using UtdVector = std::array<double, 3>;   // point or direction, metres
using UtdField = std::array<complexd, 3>;  // Cartesian field components

// One edge of the ground-plane rectangle.
struct SlabEdge {
    bool alongX = true;     // edge parallel to x: its point from UtdEdgePointX
    double line = 0.0;      // fixed coordinate of the edge line: y (alongX) or x
    UtdVector direction{};  // ê, from corner B to corner A
    UtdVector cornerA{};    // at z = GroundZ
    UtdVector cornerB{};    // at z = GroundZ
};

// The four edges for the current SlabLx, SlabLy and GroundZ, in visiting order.
std::array<SlabEdge, 4> SlabEdgeTable();

// True when the observation point p takes nothing from this edge: it lies
// exactly in the vertical plane of the edge line, or exactly at z = GroundZ.
bool SlabEdgeSkipped(const SlabEdge& edge, const UtdVector& p);

// Solver of a t^2 + b t + c = 0 with the contract of SolveQuadratic (roots
// written, false when none). Replaceable so the no-root branch of the edge
// point can be exercised.
using QuadraticSolver = bool (*)(double a, double b, double c, double tolerance, double& root1,
                                 double& root2);

// x of the diffraction point on the edge line {y = edgeY, z = -SlabThickness}
// for the points P1 = (x1, y1, z1) and P2 = (x2, y2, z2): the point where both
// rays make equal angles with the edge. Points at equal distance from the
// line (and coincident x, or a point on the line itself) are settled without
// the quadratic. accepted is set when a point was found and
// |x| <= SlabLx/2; the coordinate is returned either way, and 0.0 (with
// accepted clear) when the quadratic has no root.
double UtdEdgePointX(double x1, double y1, double z1, double x2, double y2, double z2, double edgeY,
                     bool& accepted, QuadraticSolver solver = nullptr);

// The same for the edge line {x = edgeX, z = -SlabThickness}: returns y,
// accepted when |y| <= SlabLy/2.
double UtdEdgePointY(double x1, double y1, double z1, double x2, double y2, double z2, double edgeX,
                     bool& accepted, QuadraticSolver solver = nullptr);

// The diffraction point of an edge of the table as a full point (at
// z = GroundZ), p1 the source point and p2 the observation point.
UtdVector SlabEdgePoint(const SlabEdge& edge, const UtdVector& p1, const UtdVector& p2,
                        bool& accepted, QuadraticSolver solver = nullptr);

// Edge-fixed ray quantities at a point of an edge.
struct UtdRay {
    double beta0 = 0.0;        // angle between the diffracted ray and ê, [0, pi]
    double phiPrime = 0.0;     // angle toward the source about the edge, [0, 2 pi]
    double phi = 0.0;          // angle toward the observer about the edge, [0, 2 pi]
    double sPrime = 0.0;       // |E - P1|
    double s = 0.0;            // |P2 - E|
    UtdVector betaHatPrime{};  // β̂0' of the incident ray
    UtdVector phiHatPrime{};   // φ̂' of the incident ray
    UtdVector betaHat{};       // β̂0 of the diffracted ray
    UtdVector phiHat{};        // φ̂ of the diffracted ray
};

// Angles are measured in the plane normal to the edge from n̂ (into the plate)
// and increase through +z: 0 along the upper face, pi/2 straight up, pi away
// from the plate, 3 pi/2 straight down, 2 pi along the lower face. A zero
// length ray leaves its direction, unit vectors and normal part at zero.
void UtdWedgeAngles(const UtdVector& p1, const UtdVector& edgePoint, const UtdVector& p2,
                    const UtdVector& e, UtdRay& ray);

// The diffracted field of one ray: β̂0 t (E · β̂0') + φ̂ u (E · φ̂'), E being
// the incident field at the diffraction point.
UtdField UtdDiffractedField(const UtdField& incident, complexd t, complexd u, const UtdRay& ray);
