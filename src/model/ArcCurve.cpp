/*
 * Turns either definition of a circular arc into one form: centre, radius, the in-plane axes U and
 * V, the normal, and an angle that starts at 0 on U. The setters serve two uses: with `store` they
 * also set the angle range and end points, and without it they rebuild only the circle. ReadRecord
 * relies on the second use, running the setter of the stored mode over values already read.
 */
#include "model/ArcCurve.h"

#include "model/Helpers.h"

#include <cmath>
#include <string>

ArcCurve::ArcCurve() : Curve(WireKind::ArcCurve) {}

void ArcCurve::SetByThreePoints(double x1, double y1, double z1, double x2, double y2, double z2,
                                double x3, double y3, double z3, bool store)
{
    Mode = ByThreePoints;
    const CircleThroughPoints c = CircleThrough({x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3});
    Center = c.center;
    Radius = c.radius;
    U = c.u;
    V = c.v;
    Normal = c.n;
    DefiningValues = {x2, y2, z2};
    if (store) {
        const double px = x3 - Center[0], py = y3 - Center[1], pz = z3 - Center[2];
        T0 = 0.0;
        // The offset of the third point from the centre has the components R cos T1 along U and R
        // sin T1 along V, which fixes T1.
        T1 = AngleOf(U[0] * px + U[1] * py + U[2] * pz, V[0] * px + V[1] * py + V[2] * pz);
        Start = {x1, y1, z1};
        End = {x3, y3, z3};
    }
    UpdateOpenStep();
}

// The start must differ from the centre, and q must not lie on the line through them, since the
// radius is a divisor and the normal comes from a cross product. Example: start (2,0,0), centre
// (0,0,0) and q (0,5,0) give radius 2, U (1,0,0), normal (0,0,1), V (0,1,0), T1 pi/2 and End
// (0,2,0).
void ArcCurve::SetByStartCenterEnd(double sx, double sy, double sz, double cx, double cy, double cz,
                                   double qx, double qy, double qz, bool store)
{
    Mode = ByStartCenterEnd;
    Center = {cx, cy, cz};
    const double a[3] = {sx - cx, sy - cy, sz - cz};
    const double q[3] = {qx - cx, qy - cy, qz - cz};
    Radius = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    U = {a[0] / Radius, a[1] / Radius, a[2] / Radius};
    double n[3];
    UnitCrossProduct(a, q, n);
    Normal = {n[0], n[1], n[2]};
    // V is normal x U, which puts q on the positive V side. That is why the arc takes the shorter
    // way, with T1 below pi.
    V = {n[1] * U[2] - n[2] * U[1], n[2] * U[0] - n[0] * U[2], n[0] * U[1] - n[1] * U[0]};
    DefiningValues = {qx, qy, qz};
    if (store) {
        const double ql = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        T0 = 0.0;
        T1 = AngleOf(U[0] * q[0] + U[1] * q[1] + U[2] * q[2],
                     V[0] * q[0] + V[1] * q[1] + V[2] * q[2]);
        Start = {sx, sy, sz};
        End = {cx + q[0] * Radius / ql, cy + q[1] * Radius / ql, cz + q[2] * Radius / ql};
    }
    UpdateOpenStep();
}

void ArcCurve::PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                              double& dz) const
{
    CirclePointTangent(Radius, t, x, y, z, dx, dy, dz);
}

void ArcCurve::ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                              double& dy, double& dz) const
{
    CircleChordTangent(Radius, ts, t, cx, cy, cz, dx, dy, dz);
}

// The result is signed: radius 2 from 0 to pi/2 gives pi, and swapping the angles gives -pi.
double ArcCurve::LengthBetween(double ta, double tb) const { return Radius * (tb - ta); }

// The field order must match ReadRecord, which expects three defining values after the mode.
void ArcCurve::WriteRecord(platform::BinaryWriter& out) const
{
    Wire::WriteRecord(out);
    WriteFrame(out);
    out.F64(Radius);
    out.I32(Mode);
    if (Mode == ByThreePoints || Mode == ByStartCenterEnd) {
        for (std::size_t i = 0; i < 3; ++i)
            out.F64(DefiningValueOr0(i));
    }
}

void ArcCurve::ReadRecord(platform::BinaryReader& in, std::uint16_t version)
{
    Wire::ReadRecord(in, version);
    ReadFrame(in);
    Radius = in.F64();
    const std::int32_t mode = in.I32();
    // The mode is checked before it selects a setter, so an unknown number never reaches the
    // geometry.
    if (mode != ByThreePoints && mode != ByStartCenterEnd)
        throw WireRecordError("Arc record has the unknown mode " + std::to_string(mode));
    double p[3];
    for (double& c : p)
        c = in.F64();
    // The setter computes the radius and axes anew, replacing those just read, while `false` keeps
    // the stored end points and angles. The geometry check comes last so that it sees the rebuilt
    // arc.
    if (mode == ByThreePoints)
        SetByThreePoints(Start[0], Start[1], Start[2], p[0], p[1], p[2], End[0], End[1], End[2],
                         false);
    else
        SetByStartCenterEnd(Start[0], Start[1], Start[2], Center[0], Center[1], Center[2], p[0],
                            p[1], p[2], false);
    CheckReadGeometry();
}

std::unique_ptr<Wire> ArcCurve::ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                           std::uint16_t n) const
{
    return ArcPiece(Radius, ta, tb, a, b, n);
}
