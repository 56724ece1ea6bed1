#include "model/Quadratic.h"

#include <cmath>

Quadratic::Quadratic() : Wire(WireKind::Quadratic) {}

void Quadratic::SetByThreePoints(double sx, double sy, double sz, double mx, double my, double mz,
                                 double ex, double ey, double ez, bool store)
{
    Middle = {mx, my, mz};
    DefiningValues.clear();
    if (store) {
        T0 = 0.0;
        T1 = 1.0;
        Start = {sx, sy, sz};
        End = {ex, ey, ez};
    }
    UpdateOpenStep();
}

void Quadratic::PointTangentAt(double t, double& x, double& y, double& z, double& dx, double& dy,
                               double& dz) const
{
    const double ws = (2.0 * t - 1.0) * (t - 1.0);
    const double wm = -4.0 * t * (t - 1.0);
    const double we = t * (2.0 * t - 1.0);
    const double ds = 4.0 * t - 3.0;
    const double dm = 4.0 - 8.0 * t;
    const double de = 4.0 * t - 1.0;
    x = ws * Start[0] + wm * Middle[0] + we * End[0];
    y = ws * Start[1] + wm * Middle[1] + we * End[1];
    z = ws * Start[2] + wm * Middle[2] + we * End[2];
    dx = ds * Start[0] + dm * Middle[0] + de * End[0];
    dy = ds * Start[1] + dm * Middle[1] + de * End[1];
    dz = ds * Start[2] + dm * Middle[2] + de * End[2];
}

void Quadratic::ChordTangentAt(double ts, double t, double& cx, double& cy, double& cz, double& dx,
                               double& dy, double& dz) const
{
    // P(t) = S + t V + t^2 U / 2 with U = 4S - 8M + 4E, V = -3S + 4M - E:
    // P(ts) - P(t) = (ts - t) (V + (ts + t) U / 2). U and V are formed from
    // M - S and E - S, differences of the wire's own size, so that they do
    // not carry the rounding of coordinates far from the origin.
    const double d = ts - t;
    const double h = 0.5 * (ts + t);
    double c[3], p[3];
    for (int i = 0; i < 3; ++i) {
        const double m = Middle[i] - Start[i];
        const double e = End[i] - Start[i];
        const double u = 4.0 * (e - 2.0 * m);
        const double v = 4.0 * m - e;
        c[i] = d * (v + h * u);
        p[i] = v + t * u;
    }
    cx = c[0];
    cy = c[1];
    cz = c[2];
    dx = p[0];
    dy = p[1];
    dz = p[2];
}

double Quadratic::LengthBetween(double ta, double tb) const
{
    // P'(t) = t U + V with U = 4S - 8M + 4E, V = -3S + 4M - E. Split P' into
    // its component s along U, which runs linearly with t, and the constant
    // component h across U: |P'| = sqrt(s^2 + h^2), integrated in closed form.
    // When U is 0 (the middle point halfway between the ends) the wire is a
    // straight line travelled at the constant speed |V|.
    Point3 u, v;
    for (int i = 0; i < 3; ++i) {
        u[i] = 4.0 * Start[i] - 8.0 * Middle[i] + 4.0 * End[i];
        v[i] = -3.0 * Start[i] + 4.0 * Middle[i] - End[i];
    }
    const double uu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (uu == 0.0)
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) * (tb - ta);
    const double cx = u[1] * v[2] - u[2] * v[1];
    const double cy = u[2] * v[0] - u[0] * v[2];
    const double cz = u[0] * v[1] - u[1] * v[0];
    const double h = std::sqrt(cx * cx + cy * cy + cz * cz) / uu;
    auto along = [&](double t) {
        return (u[0] * (t * u[0] + v[0]) + u[1] * (t * u[1] + v[1]) + u[2] * (t * u[2] + v[2])) /
               uu;
    };
    return HypotPathLength(along(ta), along(tb), h, tb - ta);
}

void Quadratic::WriteRecord(platform::BinaryWriter& out) const
{
    Wire::WriteRecord(out);
    for (double c : Middle)
        out.F64(c);
}

void Quadratic::ReadRecord(platform::BinaryReader& in, std::uint16_t version)
{
    Wire::ReadRecord(in, version);
    Point3 m;
    for (double& c : m)
        c = in.F64();
    SetByThreePoints(Start[0], Start[1], Start[2], m[0], m[1], m[2], End[0], End[1], End[2], false);
    CheckReadGeometry();
}

std::unique_ptr<Wire> Quadratic::ShapePiece(double ta, double tb, const Point3& a, const Point3& b,
                                            std::uint16_t n) const
{
    // A stretch of a second-order curve, its parameter mapped linearly onto
    // 0 to 1, is the second-order curve through its ends and its middle.
    double m[3], d[3];
    PointTangentAt((ta + tb) / 2.0, m[0], m[1], m[2], d[0], d[1], d[2]);
    auto piece = std::make_unique<Quadratic>();
    CopySectionTo(*piece, n);
    piece->SetByThreePoints(a[0], a[1], a[2], m[0], m[1], m[2], b[0], b[1], b[2], true);
    return piece;
}
