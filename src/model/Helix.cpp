/*
 * Builds a helix from one of three sets of defining values and evaluates it as a circle that
 * advances along its axis. Each setter records its mode and defining values, reduces them to
 * angles and lets PlaceByAngles derive the frame, centre and advance per radian, which the point,
 * chord and length methods then use. With `store` set it also writes the parameter range and end
 * points. The record keeps the mode and defining values, so ReadRecord can run the matching setter
 * again, and ShapePiece uses the setters to make a shorter helix.
 */
#include "model/Helix.h"

#include "model/Helpers.h"

#include <cmath>
#include <numbers>
#include <string>

Helix::Helix() : Curve(WireKind::Helix) {}

void Helix::PlaceByAngles(double sx, double sy, double sz, double radius, double pitch,
                          double turns, double phi, double theta, double rotation)
{
    Radius = radius;
    Pitch = pitch;
    Turns = turns;
    SetFrameFromAngles(phi, theta);
    // The rotation is about Normal, so it moves only U and V. It must come before the centre is
    // computed, because the centre is placed along the final U.
    RotateFrame(rotation);
    Rise = pitch * kInverseTwoPi;
    AxisStep = {Rise * Normal[0], Rise * Normal[1], Rise * Normal[2]};
    // At t = 0 the circle gives Center + radius U, so stepping back from s by radius U makes the
    // curve begin exactly at s.
    Center = {sx - radius * U[0], sy - radius * U[1], sz - radius * U[2]};
}

void Helix::StoreTurnsFromStart(double sx, double sy, double sz)
{
    T0 = 0.0;
    T1 = kTwoPi * Turns;
    Start = {sx, sy, sz};
    double dx, dy, dz;
    // Evaluates the curve itself for the end point, so PlaceByAngles must have run first. The
    // tangent is not needed here.
    PointTangentAt(T1, End[0], End[1], End[2], dx, dy, dz);
}

void Helix::SetByStartRadiusPitchTurns(double sx, double sy, double sz, double radius, double pitch,
                                       double turns, double phi, double theta, double rotation,
                                       bool store)
{
    Mode = ByAngles;
    DefiningValues = {phi, theta, rotation};
    PlaceByAngles(sx, sy, sz, radius, pitch, turns, phi, theta, rotation);
    // Without `store`, Start, End, T0 and T1 keep their values; ReadRecord relies on this to
    // preserve what the base record restored.
    if (store)
        StoreTurnsFromStart(sx, sy, sz);
    UpdateOpenStep();
}

void Helix::SetByStartEndRadiusTurns(double sx, double sy, double sz, double ex, double ey,
                                     double ez, double radius, double turns, double rotation,
                                     bool store)
{
    Mode = ByStartEnd;
    DefiningValues = {rotation};
    double d[3] = {ex - sx, ey - sy, ez - sz};
    // Negative turns flip the axis here and make the pitch negative below, so the two signs cancel
    // in AxisStep and the helix still advances from s towards e. From z = 0 to z = 0.2 with -4
    // turns, the axis is -z, the pitch -0.05 and T1 8 pi: the advance is -0.2 along -z, which is
    // +0.2 in z.
    if (!(turns > 0.0))
        for (double& c : d)
            c = -c;
    double phi, theta;
    DirectionToAngles(d[0], d[1], d[2], phi, theta);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // No turns leave no advance per turn to spread the length over: the pitch
    // is taken as 0 rather than an infinite or undefined value.
    const double pitch = turns == 0.0 ? 0.0 : length / turns;
    PlaceByAngles(sx, sy, sz, radius, pitch, turns, phi, theta, rotation);
    if (store) {
        T0 = 0.0;
        // The range stays positive for negative turns, since the reversed axis already carries the
        // winding direction.
        T1 = kTwoPi * std::fabs(turns);
        Start = {sx, sy, sz};
        End = {ex, ey, ez};
    }
    UpdateOpenStep();
}

void Helix::SetByStartRadiusPitchTurnsVector(double sx, double sy, double sz, double radius,
                                             double pitch, double turns, double ax, double ay,
                                             double az, double rotation, bool store)
{
    Mode = ByAxisVector;
    DefiningValues = {ax, ay, az, rotation};
    double phi, theta;
    DirectionToAngles(ax, ay, az, phi, theta);
    PlaceByAngles(sx, sy, sz, radius, pitch, turns, phi, theta, rotation);
    if (store)
        StoreTurnsFromStart(sx, sy, sz);
    UpdateOpenStep();
}

void Helix::PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                           double& dz) const
{
    // The circle of the frame, advanced along the axis by t c n.
    CirclePointTangent(Radius, t, x, y, z, dx, dy, dz);
    x += t * AxisStep[0];
    y += t * AxisStep[1];
    z += t * AxisStep[2];
    dx += AxisStep[0];
    dy += AxisStep[1];
    dz += AxisStep[2];
}

void Helix::ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                           double& dy, double& dz) const
{
    CircleChordTangent(Radius, ts, t, cx, cy, cz, dx, dy, dz);
    // The axial part is linear in t, so it needs only the parameter difference. Together with the
    // circle's closed-form chord this avoids subtracting two nearly equal points when ts is close
    // to t.
    const double d = ts - t;
    cx += d * AxisStep[0];
    cy += d * AxisStep[1];
    cz += d * AxisStep[2];
    dx += AxisStep[0];
    dy += AxisStep[1];
    dz += AxisStep[2];
}

double Helix::LengthBetween(double ta, double tb) const
{
    // The circular and axial parts of the tangent are perpendicular, so the speed is constant and
    // no integration is needed. Radius 0.03 and rise 0.04 give 0.05 per radian. The result is
    // negative when tb is less than ta.
    return std::sqrt(Radius * Radius + Rise * Rise) * (tb - ta);
}

void Helix::ExtendViewExtent() const { ExtendViewExtentBySamples(std::numbers::pi / 2.0); }

void Helix::WriteRecord(platform::BinaryWriter& out) const
{
    Wire::WriteRecord(out);
    WriteFrame(out);
    out.F64(Radius);
    out.F64(Pitch);
    out.F64(Turns);
    out.I32(Mode);
    std::size_t count = 0;
    // The counts must match what each setter puts in DefiningValues and what ReadRecord reads for
    // the same mode, or everything after this record is read out of step.
    switch (Mode) {
    case ByAngles:
        count = 3;
        break;
    case ByStartEnd:
        count = 1;
        break;
    case ByAxisVector:
        count = 4;
        break;
    default:
        break;
    }
    for (std::size_t i = 0; i < count; ++i)
        out.F64(DefiningValueOr0(i));
}

void Helix::ReadRecord(platform::BinaryReader& in, std::uint16_t version)
{
    Wire::ReadRecord(in, version);
    // The frame has to be read to advance the stream, although the setter chosen below computes it
    // afresh from the defining values.
    ReadFrame(in);
    const double radius = in.F64();
    const double pitch = in.F64();
    const double turns = in.F64();
    Radius = radius;
    Pitch = pitch;
    Turns = turns;
    const std::int32_t mode = in.I32();
    if (mode == ByAngles) {
        // Separate initialisers are evaluated from left to right, which keeps the file order.
        // Passing the reads directly as call arguments would leave their order unspecified.
        const double phi = in.F64(), theta = in.F64(), rotation = in.F64();
        SetByStartRadiusPitchTurns(Start[0], Start[1], Start[2], radius, pitch, turns, phi, theta,
                                   rotation, false);
    } else if (mode == ByStartEnd) {
        const double rotation = in.F64();
        // The pitch is derived again from the restored ends and the turns, and replaces the one
        // just read.
        SetByStartEndRadiusTurns(Start[0], Start[1], Start[2], End[0], End[1], End[2], radius,
                                 turns, rotation, false);
    } else if (mode == ByAxisVector) {
        const double ax = in.F64(), ay = in.F64(), az = in.F64(), rotation = in.F64();
        SetByStartRadiusPitchTurnsVector(Start[0], Start[1], Start[2], radius, pitch, turns, ax, ay,
                                         az, rotation, false);
    } else {
        throw WireRecordError("Helix record has the unknown mode " + std::to_string(mode));
    }
    CheckReadGeometry();
}

std::unique_ptr<Wire> Helix::ShapePiece(double ta, double tb, const Point3& a, const Point3&,
                                        std::uint16_t n) const
{
    // The helix from the point at ta: the same radius, pitch and axis, the
    // frame turned on by ta about the axis, (tb - ta) / (2 pi) turns. A
    // helix set by its start and end is continued by its axis vector, since
    // the piece's ends do not lie on that axis.
    const double turns = (tb - ta) * kInverseTwoPi;
    auto piece = std::make_unique<Helix>();
    CopySectionTo(*piece, n);
    // The piece counts its parameter from 0 at `a`, so ta goes into the rotation: a rotation of
    // 0.5 cut at ta = pi becomes about 3.64. For a helix set by start and end, Normal and Pitch
    // are passed with their signs, so a reversed axis keeps its advance.
    if (Mode == ByAngles)
        piece->SetByStartRadiusPitchTurns(a[0], a[1], a[2], Radius, Pitch, turns,
                                          DefiningValueOr0(0), DefiningValueOr0(1),
                                          DefiningValueOr0(2) + ta, true);
    else if (Mode == ByAxisVector)
        piece->SetByStartRadiusPitchTurnsVector(
            a[0], a[1], a[2], Radius, Pitch, turns, DefiningValueOr0(0), DefiningValueOr0(1),
            DefiningValueOr0(2), DefiningValueOr0(3) + ta, true);
    else
        piece->SetByStartRadiusPitchTurnsVector(a[0], a[1], a[2], Radius, Pitch, turns, Normal[0],
                                                Normal[1], Normal[2], DefiningValueOr0(0) + ta,
                                                true);
    return piece;
}
