// The plane spirals about the centre C in the plane of u and v:
// Archimedean r = R0 + rate t, logarithmic r = R0 e^(rate t), t from 0 to
// 2 pi turns. Both are defined by the start, the start radius R0, the pitch,
// the turns and the axis angles phi, theta with a rotation of the frame
// (defining values: phi, theta, rotation).
#pragma once

#include "model/Curve.h"

// What the two spirals share: fields, setter frame and record.
class SpiralCurve : public Curve {
public:
    double StartRadius = 0.0;  // R0
    double Turns = 0.0;
    double Pitch = 0.0;  // growth of the radius per turn (at the start, for the logarithmic one)
    double Rate = 0.0;   // growth of the radius (Archimedean) or exponent (logarithmic) per radian

    virtual void SetByStartRadiusPitchTurns(double sx, double sy, double sz, double startRadius,
                                            double pitch, double turns, double phi, double theta,
                                            double rotation, bool store) = 0;

    void ExtendViewExtent() const override;
    void WriteRecord(platform::BinaryWriter& out) const override;
    void ReadRecord(platform::BinaryReader& in, std::uint16_t version) override;

protected:
    explicit SpiralCurve(std::int32_t kind) : Curve(kind) {}

    // Frame, centre and the stored values of a setter; with store also T0,
    // T1 and Start (the caller sets End).
    void Place(double sx, double sy, double sz, double startRadius, double pitch, double turns,
               double phi, double theta, double rotation, bool store);
    // End = the point at T1 at the distance r from the centre.
    void SetEndAtRadius(double r);
};

class Archspiral : public SpiralCurve {
public:
    Archspiral();

    // rate = pitch / (2 pi).
    void SetByStartRadiusPitchTurns(double sx, double sy, double sz, double startRadius,
                                    double pitch, double turns, double phi, double theta,
                                    double rotation, bool store) override;

    void PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                        double& dz) const override;
    void ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                        double& dy, double& dz) const override;
    double LengthBetween(double ta, double tb) const override;

protected:
    std::unique_ptr<Wire> ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                     std::uint16_t n) const override;
};

class Logspiral : public SpiralCurve {
public:
    Logspiral();

    // rate = pitch / (2 pi R0) (0 for a start radius of 0).
    void SetByStartRadiusPitchTurns(double sx, double sy, double sz, double startRadius,
                                    double pitch, double turns, double phi, double theta,
                                    double rotation, bool store) override;

    void PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                        double& dz) const override;
    void ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                        double& dy, double& dz) const override;
    double LengthBetween(double ta, double tb) const override;

protected:
    std::unique_ptr<Wire> ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                     std::uint16_t n) const override;
};
