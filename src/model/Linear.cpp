/*
 * Holds a straight wire as an origin plus an unnormalised direction vector, so that a parameter
 * step of 1 spans its whole length. Both setters reduce their input to Origin and Direction, and
 * the point, chord, tangent and length methods read only those two. With store set, a setter also
 * writes Start, End and the range T0 to T1; without it they stay as they are, which lets
 * ReadRecord rebuild the geometry around the ends it has read.
 */
#include "model/Linear.h"

#include "settings/AppSettings.h"

#include <cmath>
#include <string>

Linear::Linear() : Wire(WireKind::Linear) {}

Linear::Linear(platform::Color color) : Wire(WireKind::Linear, color) {}

void Linear::SetByTwoPoints(double sx, double sy, double sz, double ex, double ey, double ez,
                            bool store)
{
    Mode = ByTwoPoints;
    Origin = {sx, sy, sz};
    Direction = {ex - sx, ey - sy, ez - sz};
    DefiningValues.clear();
    if (store) {
        T0 = 0.0;
        T1 = 1.0;
        Start = {sx, sy, sz};
        End = {ex, ey, ez};
    }
    UpdateOpenStep();
}

void Linear::SetByLengthAndAngles(double sx, double sy, double sz, double phi, double theta,
                                  double length, bool store)
{
    Mode = ByLengthAndAngles;
    Origin = {sx, sy, sz};
    // Theta is measured from the z axis: theta 0 gives (0, 0, length), and theta pi/2 with phi 0
    // gives (length, 0, 0) up to rounding.
    Direction = {length * std::cos(phi) * std::sin(theta), length * std::sin(phi) * std::sin(theta),
                 length * std::cos(theta)};
    // WriteRecord writes these by index and ReadRecord takes them back in the same order, so the
    // order is part of the record format.
    DefiningValues = {phi, theta, length};
    if (store) {
        T0 = 0.0;
        T1 = 1.0;
        Start = {sx, sy, sz};
        End = {sx + Direction[0], sy + Direction[1], sz + Direction[2]};
    }
    UpdateOpenStep();
}

void Linear::PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                            double& dz) const
{
    x = Origin[0] + t * Direction[0];
    y = Origin[1] + t * Direction[1];
    z = Origin[2] + t * Direction[2];
    dx = Direction[0];
    dy = Direction[1];
    dz = Direction[2];
}

void Linear::ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                            double& dy, double& dz) const
{
    // Origin cancels out of the difference, so a wire far from zero loses no digits here.
    const double d = ts - t;
    cx = d * Direction[0];
    cy = d * Direction[1];
    cz = d * Direction[2];
    dx = Direction[0];
    dy = Direction[1];
    dz = Direction[2];
}

void Linear::TangentAt(float, float& dx, float& dy, float& dz) const
{
    dx = static_cast<float>(Direction[0]);
    dy = static_cast<float>(Direction[1]);
    dz = static_cast<float>(Direction[2]);
}

double Linear::LengthBetween(double ta, double tb) const
{
    const double d = std::sqrt(Direction[0] * Direction[0] + Direction[1] * Direction[1] +
                               Direction[2] * Direction[2]);
    // The result is signed, negative when tb is below ta. Direction (3, 4, 0) from 0.25 to 0.75
    // gives 5 * 0.5 = 2.5.
    return d * (tb - ta);
}

void Linear::ExtendViewExtent() const
{
    // The ends suffice, since a coordinate along a straight line is largest in magnitude at one of
    // them. The shared extent only grows here: an end at y = -7 raises 5 to 7.
    for (const Point3* p : {&Start, &End}) {
        for (double c : *p) {
            const double a = std::fabs(c);
            if (a > AppSettings.ViewExtent) {
                AppSettings.ViewExtent = SaturatedFloat(a);
                AppSettings.ViewExtentNegative = -AppSettings.ViewExtent;
            }
        }
    }
}

void Linear::WriteRecord(platform::BinaryWriter& out) const
{
    Wire::WriteRecord(out);
    for (double c : Origin)
        out.F64(c);
    for (double c : Direction)
        out.F64(c);
    out.I32(Mode);
    if (Mode == ByLengthAndAngles) {
        for (std::size_t i = 0; i < 3; ++i)
            out.F64(DefiningValueOr0(i));
    }
}

void Linear::ReadRecord(platform::BinaryReader& in, std::uint16_t version)
{
    Wire::ReadRecord(in, version);
    // Either setter below overwrites these six values, but they must be read to bring the stream
    // to the mode.
    for (double& c : Origin)
        c = in.F64();
    for (double& c : Direction)
        c = in.F64();
    const std::int32_t mode = in.I32();
    if (mode == ByTwoPoints) {
        SetByTwoPoints(Start[0], Start[1], Start[2], End[0], End[1], End[2], false);
    } else if (mode == ByLengthAndAngles) {
        const double phi = in.F64();
        const double theta = in.F64();
        const double length = in.F64();
        SetByLengthAndAngles(Start[0], Start[1], Start[2], phi, theta, length, false);
    } else {
        throw WireRecordError("Straight wire record has the unknown mode " + std::to_string(mode));
    }
    CheckReadGeometry();
}

std::unique_ptr<Wire> Linear::ShapePiece(double, double, const Point3& a, const Point3& b,
                                         std::uint16_t n) const
{
    // The new ends alone define the piece, so the parameter range is unused and the piece has mode
    // ByTwoPoints even when this wire was given by angles.
    auto piece = std::make_unique<Linear>(Color);
    CopySectionTo(*piece, n);
    piece->SetByTwoPoints(a[0], a[1], a[2], b[0], b[1], b[2], true);
    return piece;
}
