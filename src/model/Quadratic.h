// The second-order curve through a start, a middle and an end point:
// P(0) = start, P(0.5) = middle point, P(1) = end.
#pragma once

#include "model/Wire.h"

class Quadratic : public Wire {
public:
    Point3 Middle{};  // M, the point of the curve at t = 0.5

    Quadratic();

    void SetByThreePoints(double sx, double sy, double sz, double mx, double my, double mz,
                          double ex, double ey, double ez, bool store);

    void PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                        double& dz) const override;
    void ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                        double& dy, double& dz) const override;
    double LengthBetween(double ta, double tb) const override;
    void WriteRecord(platform::BinaryWriter& out) const override;
    void ReadRecord(platform::BinaryReader& in, std::uint16_t version) override;

protected:
    std::unique_ptr<Wire> ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                     std::uint16_t n) const override;
};
