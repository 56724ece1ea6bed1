// The circular arc: P(t) = C + R cos t u + R sin t v, t from 0 to T1 < 2 pi.
#pragma once

#include "model/Curve.h"

class ArcCurve : public Curve {
public:
    // Definition modes.
    static constexpr std::int32_t ByThreePoints = 0;  // defining values: the second point
    static constexpr std::int32_t ByStartCenterEnd =
        1;  // defining values: the third point as entered

    std::int32_t Mode = ByThreePoints;
    double Radius = 0.0;

    ArcCurve();

    // Mode 0: the arc from p1 through p2 to p3.
    void SetByThreePoints(double x1, double y1, double z1, double x2, double y2, double z2,
                          double x3, double y3, double z3, bool store);
    // Mode 1: from the start s about the centre c, the shorter way towards the
    // direction of q; the end is q moved along the ray from c onto the circle.
    void SetByStartCenterEnd(double sx, double sy, double sz, double cx, double cy, double cz,
                             double qx, double qy, double qz, bool store);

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
