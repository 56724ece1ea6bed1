// The closed circle: P(t) = C + R cos t u + R sin t v, t from 0 to 2 pi.
// Its step is 2 pi / N and its last segment is centred on the start point.
#pragma once

#include "model/Curve.h"

class Circle : public Curve {
public:
    // Definition modes.
    static constexpr std::int32_t ByCenterRadiusAngles =
        0;                                            // defining values: phi, theta, rotation
    static constexpr std::int32_t ByThreePoints = 1;  // the second and the third point
    static constexpr std::int32_t ByCenterRadiusVector = 2;  // normal x, y, z, rotation

    std::int32_t Mode = ByCenterRadiusAngles;
    double Radius = 0.0;

    Circle();

    // Mode 0: centre, radius, normal by its angles phi and theta, and the
    // start turned about the normal by `rotation`.
    void SetByCenterRadiusAngles(double cx, double cy, double cz, double radius, double phi,
                                 double theta, double rotation, bool store);
    // Mode 1: the circle through three points, starting at p1.
    void SetByThreePoints(double x1, double y1, double z1, double x2, double y2, double z2,
                          double x3, double y3, double z3, bool store);
    // Mode 2: as mode 0 with the normal given as a vector.
    void SetByCenterRadiusVector(double cx, double cy, double cz, double radius, double nx,
                                 double ny, double nz, double rotation, bool store);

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

private:
    void UpdateClosedStep();
    void PlaceByAngles(double cx, double cy, double cz, double radius, double phi, double theta,
                       double rotation, bool store);
};
