/*
 * Builds a closed circle from one of three definitions, gives points, tangents and lengths along
 * it, and saves and restores it. Each setter records its mode and the values that defined the
 * circle, derives the centre, radius and frame, and ends by refreshing the step. Writing stores
 * those defining values after the frame and radius. Reading runs the matching setter again with
 * `store` false, so the geometry is derived anew while the parameter range and end points stay as
 * they were.
 */
#include "model/Circle.h"

#include "model/Helpers.h"

#include <cmath>
#include <string>

Circle::Circle() : Curve(WireKind::Circle) {}

// Depends on T0, T1 and N, so the setters call it after any change to the range. A full turn with
// N = 8 gives a step of pi / 4.
void Circle::UpdateClosedStep()
{
    // A circle without segments yet takes the whole turn as its step, so that
    // walks along the segments still end.
    Step = (T1 - T0) / (N == 0 ? 1 : N);
}

void Circle::PlaceByAngles(double cx, double cy, double cz, double radius, double phi, double theta,
                           double rotation, bool store)
{
    Center = {cx, cy, cz};
    Radius = radius;
    SetFrameFromAngles(phi, theta);
    RotateFrame(rotation);
    if (store) {
        T0 = 0.0;
        T1 = kTwoPi;
        // At t = 0 the cosine is 1 and the sine 0, so the start is C + R u. The frame must
        // therefore already be turned by `rotation`.
        Start = {cx + radius * U[0], cy + radius * U[1], cz + radius * U[2]};
        End = Start;
    }
    UpdateClosedStep();
}

void Circle::SetByCenterRadiusAngles(double cx, double cy, double cz, double radius, double phi,
                                     double theta, double rotation, bool store)
{
    Mode = ByCenterRadiusAngles;
    DefiningValues = {phi, theta, rotation};
    PlaceByAngles(cx, cy, cz, radius, phi, theta, rotation, store);
}

void Circle::SetByThreePoints(double x1, double y1, double z1, double x2, double y2, double z2,
                              double x3, double y3, double z3, bool store)
{
    Mode = ByThreePoints;
    const CircleThroughPoints c = CircleThrough({x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3});
    Center = c.center;
    Radius = c.radius;
    U = c.u;
    V = c.v;
    Normal = c.n;
    // The first point is not kept here: it lives in Start, from which ReadRecord passes it back.
    DefiningValues = {x2, y2, z2, x3, y3, z3};
    if (store) {
        T0 = 0.0;
        T1 = kTwoPi;
        Start = {x1, y1, z1};
        End = Start;
    }
    UpdateClosedStep();
}

void Circle::SetByCenterRadiusVector(double cx, double cy, double cz, double radius, double nx,
                                     double ny, double nz, double rotation, bool store)
{
    Mode = ByCenterRadiusVector;
    DefiningValues = {nx, ny, nz, rotation};
    double phi, theta;
    DirectionToAngles(nx, ny, nz, phi, theta);
    PlaceByAngles(cx, cy, cz, radius, phi, theta, rotation, store);
}

void Circle::PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                            double& dz) const
{
    CirclePointTangent(Radius, t, x, y, z, dx, dy, dz);
}

void Circle::ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                            double& dy, double& dz) const
{
    CircleChordTangent(Radius, ts, t, cx, cy, cz, dx, dy, dz);
}

// Arc length is radius times angle: radius 2 over 0 to pi gives 2 pi. It is negative when tb < ta.
double Circle::LengthBetween(double ta, double tb) const { return Radius * (tb - ta); }

void Circle::WriteRecord(platform::BinaryWriter& out) const
{
    Wire::WriteRecord(out);
    WriteFrame(out);
    out.F64(Radius);
    out.I32(Mode);
    // The count for each mode must equal the number of values ReadRecord takes for it, or whatever
    // follows in the stream is read out of place.
    std::size_t count = 0;
    switch (Mode) {
    case ByCenterRadiusAngles:
        count = 3;
        break;
    case ByThreePoints:
        count = 6;
        break;
    case ByCenterRadiusVector:
        count = 4;
        break;
    default:
        break;
    }
    for (std::size_t i = 0; i < count; ++i)
        out.F64(DefiningValueOr0(i));
}

void Circle::ReadRecord(platform::BinaryReader& in, std::uint16_t version)
{
    Wire::ReadRecord(in, version);
    ReadFrame(in);
    const double radius = in.F64();
    Radius = radius;
    const std::int32_t mode = in.I32();
    if (mode == ByCenterRadiusAngles) {
        // Separate declarators are evaluated left to right, which keeps the reads in stream order;
        // as call arguments their order would be unspecified.
        const double phi = in.F64(), theta = in.F64(), rotation = in.F64();
        SetByCenterRadiusAngles(Center[0], Center[1], Center[2], radius, phi, theta, rotation,
                                false);
    } else if (mode == ByThreePoints) {
        double p[6];
        for (double& c : p)
            c = in.F64();
        // The centre, radius and frame read above are replaced by those computed from the three
        // points.
        SetByThreePoints(Start[0], Start[1], Start[2], p[0], p[1], p[2], p[3], p[4], p[5], false);
    } else if (mode == ByCenterRadiusVector) {
        const double nx = in.F64(), ny = in.F64(), nz = in.F64(), rotation = in.F64();
        SetByCenterRadiusVector(Center[0], Center[1], Center[2], radius, nx, ny, nz, rotation,
                                false);
    } else {
        // The mode decides how many values follow, so an unknown one leaves no way to find the
        // record's end.
        throw WireRecordError("Circle record has the unknown mode " + std::to_string(mode));
    }
    CheckReadGeometry();
}

std::unique_ptr<Wire> Circle::ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                         std::uint16_t n) const
{
    return ArcPiece(Radius, ta, tb, a, b, n);
}
