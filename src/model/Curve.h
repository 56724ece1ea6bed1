// Base of the wires whose parameter is an angle in radians (arcs, circles,
// helices, spirals): a centre and an orthonormal frame u, v, n.
#pragma once

#include "model/Wire.h"

#include <numbers>

class Curve : public Wire {
public:
    Point3 Center{};  // centre of the circle, or the axis point at the level of the start
    Point3 U{};       // unit vector from the centre towards the point at t = 0
    Point3 V{};       // unit vector in the curve's plane, 90 degrees ahead of U
    Point3 Normal{};  // unit normal (axis) n = U x V

    // U, V and Normal from the azimuth phi and polar angle theta of the
    // normal: U and V are the unit vectors of increasing theta and phi.
    void SetFrameFromAngles(double phi, double theta);
    // Turns the vector (x, y, z) in place about Normal by alpha, right-handed.
    void RotateAboutAxis(double& x, double& y, double& z, double alpha) const;

protected:
    static constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // 1 / (2 pi), the turns per radian.
    static constexpr double kInverseTwoPi = std::numbers::inv_pi / 2.0;

    explicit Curve(std::int32_t kind) : Wire(kind) {}

    // Turns U and V about Normal by alpha.
    void RotateFrame(double alpha);
    // Point and tangent of the circle of the given radius in the frame at
    // angle t: P = C + r (cos t U + sin t V), dP/dt = r (cos t V - sin t U).
    void CirclePointTangent(double radius, double t, double& x, double& y, double& z, double& dx,
                            double& dy, double& dz) const;
    // The chord P(ts) - P(t) of that circle, 2 r sin((ts - t) / 2) along the
    // direction of the angle halfway between, and dP/dt at t.
    void CircleChordTangent(double radius, double ts, double t, double& cx, double& cy, double& cz,
                            double& dx, double& dy, double& dz) const;
    // The arc of the circle of the given radius in the frame between the
    // angles ta and tb (less than a turn apart), from `a` to `b` (the points
    // there), with n segments and this curve's section: the piece of an arc
    // or a circle.
    std::unique_ptr<Wire> ArcPiece(double radius, double ta, double tb, const Point3& a,
                                   const Point3& b, std::uint16_t n) const;
    // The frame (centre, U, V, Normal: 12 f64) of a record.
    void WriteFrame(platform::BinaryWriter& out) const;
    void ReadFrame(platform::BinaryReader& in);
};

// The circle through three points (they must not lie on one straight line):
// its centre and radius, and the frame with u towards p1 and n along
// (p2 - p1) x (p3 - p1).
struct CircleThroughPoints {
    Wire::Point3 center{};
    double radius = 0.0;
    Wire::Point3 u{}, v{}, n{};
};
CircleThroughPoints CircleThrough(const Wire::Point3& p1, const Wire::Point3& p2,
                                  const Wire::Point3& p3);
