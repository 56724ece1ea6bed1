#include "model/Spiral.h"

#include <cmath>
#include <numbers>

// ---- Shared part ----

void SpiralCurve::Place(double sx, double sy, double sz, double startRadius, double pitch,
                        double turns, double phi, double theta, double rotation, bool store)
{
    StartRadius = startRadius;
    Pitch = pitch;
    Turns = turns;
    DefiningValues = {phi, theta, rotation};
    SetFrameFromAngles(phi, theta);
    RotateFrame(rotation);
    Center = {sx - startRadius * U[0], sy - startRadius * U[1], sz - startRadius * U[2]};
    if (store) {
        T0 = 0.0;
        T1 = kTwoPi * turns;
        Start = {sx, sy, sz};
    }
}

void SpiralCurve::SetEndAtRadius(double r)
{
    const double c = std::cos(T1), s = std::sin(T1);
    for (int i = 0; i < 3; ++i)
        End[i] = Center[i] + r * (c * U[i] + s * V[i]);
}

void SpiralCurve::ExtendViewExtent() const { ExtendViewExtentBySamples(std::numbers::pi / 2.0); }

void SpiralCurve::WriteRecord(platform::BinaryWriter& out) const
{
    Wire::WriteRecord(out);
    WriteFrame(out);
    out.F64(StartRadius);
    out.F64(Pitch);
    out.F64(Turns);
    for (std::size_t i = 0; i < 3; ++i)
        out.F64(DefiningValueOr0(i));
}

void SpiralCurve::ReadRecord(platform::BinaryReader& in, std::uint16_t version)
{
    Wire::ReadRecord(in, version);
    ReadFrame(in);
    const double startRadius = in.F64();
    const double pitch = in.F64();
    const double turns = in.F64();
    const double phi = in.F64(), theta = in.F64(), rotation = in.F64();
    SetByStartRadiusPitchTurns(Start[0], Start[1], Start[2], startRadius, pitch, turns, phi, theta,
                               rotation, false);
    CheckReadGeometry();
}

// ---- Archimedean spiral ----

Archspiral::Archspiral() : SpiralCurve(WireKind::Archspiral) {}

void Archspiral::SetByStartRadiusPitchTurns(double sx, double sy, double sz, double startRadius,
                                            double pitch, double turns, double phi, double theta,
                                            double rotation, bool store)
{
    Rate = pitch * kInverseTwoPi;
    Place(sx, sy, sz, startRadius, pitch, turns, phi, theta, rotation, store);
    if (store)
        SetEndAtRadius(startRadius + pitch * turns);
    UpdateOpenStep();
}

void Archspiral::PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                                double& dz) const
{
    const double r = StartRadius + Rate * t;
    const double c = std::cos(t), s = std::sin(t);
    x = Center[0] + r * c * U[0] + r * s * V[0];
    y = Center[1] + r * c * U[1] + r * s * V[1];
    z = Center[2] + r * c * U[2] + r * s * V[2];
    const double du = Rate * c - r * s;
    const double dv = Rate * s + r * c;
    dx = du * U[0] + dv * V[0];
    dy = du * U[1] + dv * V[1];
    dz = du * U[2] + dv * V[2];
}

void Archspiral::ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                                double& dy, double& dz) const
{
    // r(ts) (e(ts) - e(t)) + (r(ts) - r(t)) e(t), e the unit vector at the angle.
    const double d = ts - t;
    const double r = StartRadius + Rate * t;
    const double rs = StartRadius + Rate * ts;
    const double h = 0.5 * d, m = 0.5 * (ts + t);
    const double sh = std::sin(h), ch = std::cos(h);
    const double sm = std::sin(m), cm = std::cos(m);
    const double c = cm * ch + sm * sh, s = sm * ch - cm * sh;  // cos t, sin t
    const double chord = 2.0 * rs * sh;
    const double grow = Rate * d;
    const double a = -chord * sm + grow * c, b = chord * cm + grow * s;
    cx = a * U[0] + b * V[0];
    cy = a * U[1] + b * V[1];
    cz = a * U[2] + b * V[2];
    const double du = Rate * c - r * s;
    const double dv = Rate * s + r * c;
    dx = du * U[0] + dv * V[0];
    dy = du * U[1] + dv * V[1];
    dz = du * U[2] + dv * V[2];
}

double Archspiral::LengthBetween(double ta, double tb) const
{
    // |P'| = sqrt(r^2 + rate^2) with r running linearly from ra to rb; a
    // pitch of 0 gives the circle's R0 (tb - ta).
    return HypotPathLength(StartRadius + Rate * ta, StartRadius + Rate * tb, std::fabs(Rate),
                           tb - ta);
}

// ---- Logarithmic spiral ----

Logspiral::Logspiral() : SpiralCurve(WireKind::Logspiral) {}

void Logspiral::SetByStartRadiusPitchTurns(double sx, double sy, double sz, double startRadius,
                                           double pitch, double turns, double phi, double theta,
                                           double rotation, bool store)
{
    // A start radius of 0 leaves the spiral at its centre whatever the rate:
    // the rate is taken as 0 rather than an infinite or undefined value.
    Rate = startRadius == 0.0 ? 0.0 : pitch * kInverseTwoPi / startRadius;
    Place(sx, sy, sz, startRadius, pitch, turns, phi, theta, rotation, store);
    if (store)
        SetEndAtRadius(startRadius * std::exp(Rate * T1));
    UpdateOpenStep();
}

void Logspiral::PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                               double& dz) const
{
    const double r = StartRadius * std::exp(Rate * t);
    const double c = std::cos(t), s = std::sin(t);
    x = Center[0] + r * c * U[0] + r * s * V[0];
    y = Center[1] + r * c * U[1] + r * s * V[1];
    z = Center[2] + r * c * U[2] + r * s * V[2];
    const double du = r * (Rate * c - s);
    const double dv = r * (Rate * s + c);
    dx = du * U[0] + dv * V[0];
    dy = du * U[1] + dv * V[1];
    dz = du * U[2] + dv * V[2];
}

void Logspiral::ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                               double& dy, double& dz) const
{
    // r(ts) (e(ts) - e(t)) + (r(ts) - r(t)) e(t), e the unit vector at the angle.
    const double d = ts - t;
    const double r = StartRadius * std::exp(Rate * t);
    const double grow = r * std::expm1(Rate * d);  // r(ts) - r(t)
    const double rs = r + grow;
    const double h = 0.5 * d, m = 0.5 * (ts + t);
    const double sh = std::sin(h), ch = std::cos(h);
    const double sm = std::sin(m), cm = std::cos(m);
    const double c = cm * ch + sm * sh, s = sm * ch - cm * sh;  // cos t, sin t
    const double chord = 2.0 * rs * sh;
    const double a = -chord * sm + grow * c, b = chord * cm + grow * s;
    cx = a * U[0] + b * V[0];
    cy = a * U[1] + b * V[1];
    cz = a * U[2] + b * V[2];
    const double du = r * (Rate * c - s);
    const double dv = r * (Rate * s + c);
    dx = du * U[0] + dv * V[0];
    dy = du * U[1] + dv * V[1];
    dz = du * U[2] + dv * V[2];
}

double Logspiral::LengthBetween(double ta, double tb) const
{
    // sqrt(rate^2 + 1) R0 (e^(rate tb) - e^(rate ta)) / rate, with the
    // difference of exponentials taken through expm1 so that it stays exact
    // for small rates; a pitch of 0 gives the circle's R0 (tb - ta).
    const double dt = tb - ta;
    double growth;  // (e^(rate tb) - e^(rate ta)) / rate
    if (Rate == 0.0) {
        growth = dt;
    } else {
        const double x = Rate * dt;
        growth = std::exp(Rate * ta) * (x == 0.0 ? dt : std::expm1(x) / x * dt);
    }
    return std::sqrt(Rate * Rate + 1.0) * StartRadius * growth;
}

// A piece of a spiral runs from the point at ta with the radius there, the
// same rate of growth and centre, and the frame turned on by ta.

std::unique_ptr<Wire> Archspiral::ShapePiece(double ta, double tb, const Point3& a, const Point3&,
                                             std::uint16_t n) const
{
    auto piece = std::make_unique<Archspiral>();
    CopySectionTo(*piece, n);
    piece->SetByStartRadiusPitchTurns(a[0], a[1], a[2], StartRadius + Rate * ta, Pitch,
                                      (tb - ta) * kInverseTwoPi, DefiningValueOr0(0),
                                      DefiningValueOr0(1), DefiningValueOr0(2) + ta, true);
    return piece;
}

std::unique_ptr<Wire> Logspiral::ShapePiece(double ta, double tb, const Point3& a, const Point3&,
                                            std::uint16_t n) const
{
    // The pitch is the growth per turn at the start: it grows with the
    // radius, which keeps the rate.
    const double growth = std::exp(Rate * ta);
    auto piece = std::make_unique<Logspiral>();
    CopySectionTo(*piece, n);
    piece->SetByStartRadiusPitchTurns(a[0], a[1], a[2], StartRadius * growth, Pitch * growth,
                                      (tb - ta) * kInverseTwoPi, DefiningValueOr0(0),
                                      DefiningValueOr0(1), DefiningValueOr0(2) + ta, true);
    return piece;
}
