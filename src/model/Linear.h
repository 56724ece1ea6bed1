// The straight wire: P(t) = P0 + t D, t from 0 to 1.
#pragma once

#include "model/Wire.h"

class Linear : public Wire {
public:
    // Definition modes.
    static constexpr std::int32_t ByTwoPoints = 0;
    static constexpr std::int32_t ByLengthAndAngles = 1;  // defining values: phi, theta, length

    std::int32_t Mode = ByTwoPoints;
    Point3 Origin{};     // the start point as the geometry uses it (P0)
    Point3 Direction{};  // end point minus start point; its length is the wire's length

    Linear();
    explicit Linear(platform::Color color);

    // Mode 0: from the start to the end point.
    void SetByTwoPoints(double sx, double sy, double sz, double ex, double ey, double ez,
                        bool store);
    // Mode 1: from the start along the direction of azimuth phi and polar
    // angle theta (radians) for the given length.
    void SetByLengthAndAngles(double sx, double sy, double sz, double phi, double theta,
                              double length, bool store);

    void PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                        double& dz) const override;
    void ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                        double& dy, double& dz) const override;
    void TangentAt(float t, float& dx, float& dy, float& dz) const override;
    double LengthBetween(double ta, double tb) const override;
    void ExtendViewExtent() const override;
    void WriteRecord(platform::BinaryWriter& out) const override;
    void ReadRecord(platform::BinaryReader& in, std::uint16_t version) override;

protected:
    std::unique_ptr<Wire> ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                     std::uint16_t n) const override;
};
