// The helix: P(t) = C + R cos t u + R sin t v + t c n, with the rise
// c = pitch / (2 pi) per radian, t from 0 to 2 pi |turns|.
#pragma once

#include "model/Curve.h"

class Helix : public Curve {
public:
    // Definition modes.
    static constexpr std::int32_t ByAngles = 0;      // defining values: phi, theta, rotation
    static constexpr std::int32_t ByStartEnd = 1;    // defining values: rotation
    static constexpr std::int32_t ByAxisVector = 2;  // defining values: axis x, y, z, rotation

    std::int32_t Mode = ByAngles;
    double Radius = 0.0;
    double Pitch = 0.0;  // advance along the axis per turn
    double Turns = 0.0;
    double Rise = 0.0;  // c = pitch / (2 pi), advance per radian
    Point3 AxisStep{};  // c n, the advance vector per radian

    Helix();

    // Mode 0: from the start s with radius, pitch and turns about the axis of
    // azimuth phi and polar angle theta, the frame turned by `rotation`.
    void SetByStartRadiusPitchTurns(double sx, double sy, double sz, double radius, double pitch,
                                    double turns, double phi, double theta, double rotation,
                                    bool store);
    // Mode 1: from s to e with the radius and turns; negative turns reverse
    // the axis and the pitch, so the helix winds the other way.
    void SetByStartEndRadiusTurns(double sx, double sy, double sz, double ex, double ey, double ez,
                                  double radius, double turns, double rotation, bool store);
    // Mode 2: as mode 0 with the axis given as a vector.
    void SetByStartRadiusPitchTurnsVector(double sx, double sy, double sz, double radius,
                                          double pitch, double turns, double ax, double ay,
                                          double az, double rotation, bool store);

    void PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                        double& dz) const override;
    void ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                        double& dy, double& dz) const override;
    double LengthBetween(double ta, double tb) const override;
    void ExtendViewExtent() const override;
    void WriteRecord(platform::BinaryWriter& out) const override;
    void ReadRecord(platform::BinaryReader& in, std::uint16_t version) override;

protected:
    std::unique_ptr<Wire> ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                     std::uint16_t n) const override;

private:
    void PlaceByAngles(double sx, double sy, double sz, double radius, double pitch, double turns,
                       double phi, double theta, double rotation);
    // The range of Turns turns from the start s, and the end point it reaches.
    void StoreTurnsFromStart(double sx, double sy, double sz);
};
