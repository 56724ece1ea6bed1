#include "model/Curve.h"

#include "model/ArcCurve.h"
#include "model/Helpers.h"

#include <cmath>

void Curve::SetFrameFromAngles(double phi, double theta)
{
    const AngleFrame f = FrameFromAngles(phi, theta);
    U = f.thetaHat;
    V = f.phiHat;
    Normal = f.rHat;
}

void Curve::RotateAboutAxis(double& x, double& y, double& z, double alpha) const
{
    const double c = std::cos(alpha);
    const double s = std::sin(alpha);
    const double k = 1.0 - c;
    const double nx = Normal[0], ny = Normal[1], nz = Normal[2];
    const double rx =
        (c + k * nx * nx) * x + (k * nx * ny - s * nz) * y + (k * nx * nz + s * ny) * z;
    const double ry =
        (k * nx * ny + s * nz) * x + (c + k * ny * ny) * y + (k * ny * nz - s * nx) * z;
    const double rz =
        (k * nx * nz - s * ny) * x + (k * ny * nz + s * nx) * y + (c + k * nz * nz) * z;
    x = rx;
    y = ry;
    z = rz;
}

void Curve::RotateFrame(double alpha)
{
    RotateAboutAxis(U[0], U[1], U[2], alpha);
    RotateAboutAxis(V[0], V[1], V[2], alpha);
}

void Curve::WriteFrame(platform::BinaryWriter& out) const
{
    for (const Point3* p : {&Center, &U, &V, &Normal})
        for (double c : *p)
            out.F64(c);
}

void Curve::ReadFrame(platform::BinaryReader& in)
{
    for (Point3* p : {&Center, &U, &V, &Normal})
        for (double& c : *p)
            c = in.F64();
}

CircleThroughPoints CircleThrough(const Wire::Point3& p1, const Wire::Point3& p2,
                                  const Wire::Point3& p3)
{
    CircleThroughPoints r;
    const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    double n[3];
    UnitCrossProduct(a, b, n);
    r.n = {n[0], n[1], n[2]};

    // Provisional frame: e along p2 - p1, w = n x e in the plane.
    const double d = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double e[3] = {a[0] / d, a[1] / d, a[2] / d};
    const double w[3] = {n[1] * e[2] - n[2] * e[1], n[2] * e[0] - n[0] * e[2],
                         n[0] * e[1] - n[1] * e[0]};
    const double bb = e[0] * b[0] + e[1] * b[1] + e[2] * b[2];
    const double hh = w[0] * b[0] + w[1] * b[1] + w[2] * b[2];
    const double y = (hh + (bb * bb - d * bb) / hh) / 2.0;
    const double half = d / 2.0;
    r.radius = std::sqrt(half * half + y * y);
    for (int i = 0; i < 3; ++i)
        r.center[i] = p1[i] + half * e[i] + y * w[i];

    const double ux = p1[0] - r.center[0], uy = p1[1] - r.center[1], uz = p1[2] - r.center[2];
    const double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
    r.u = {ux / ul, uy / ul, uz / ul};
    r.v = {n[1] * r.u[2] - n[2] * r.u[1], n[2] * r.u[0] - n[0] * r.u[2],
           n[0] * r.u[1] - n[1] * r.u[0]};
    return r;
}

void Curve::CirclePointTangent(double radius, double t, double& x, double& y, double& z, double& dx,
                               double& dy, double& dz) const
{
    const double c = radius * std::cos(t);
    const double s = radius * std::sin(t);
    x = Center[0] + c * U[0] + s * V[0];
    y = Center[1] + c * U[1] + s * V[1];
    z = Center[2] + c * U[2] + s * V[2];
    dx = c * V[0] - s * U[0];
    dy = c * V[1] - s * U[1];
    dz = c * V[2] - s * U[2];
}

void Curve::CircleChordTangent(double radius, double ts, double t, double& cx, double& cy,
                               double& cz, double& dx, double& dy, double& dz) const
{
    // cos ts - cos t = -2 sin(m) sin(h), sin ts - sin t = 2 cos(m) sin(h) with
    // m the mean angle and h half the difference; t = m - h.
    const double h = 0.5 * (ts - t);
    const double m = 0.5 * (ts + t);
    const double sh = std::sin(h), ch = std::cos(h);
    // From the start (ts = 0, the fill's points) m is -h: the sine and
    // cosine are those of h, exactly, and need not be taken again.
    const bool mirrored = m == -h;
    const double sm = mirrored ? -sh : std::sin(m), cm = mirrored ? ch : std::cos(m);
    const double chord = 2.0 * radius * sh;
    const double a = -chord * sm, b = chord * cm;
    cx = a * U[0] + b * V[0];
    cy = a * U[1] + b * V[1];
    cz = a * U[2] + b * V[2];
    const double c = radius * (cm * ch + sm * sh);  // r cos t
    const double s = radius * (sm * ch - cm * sh);  // r sin t
    dx = c * V[0] - s * U[0];
    dy = c * V[1] - s * U[1];
    dz = c * V[2] - s * U[2];
}

std::unique_ptr<Wire> Curve::ArcPiece(double radius, double ta, double tb, const Point3& a,
                                      const Point3& b, std::uint16_t n) const
{
    // Through the two ends and the point halfway between them: three points
    // of an arc shorter than the whole turn fix its circle and its sense.
    double m[3], d[3];
    CirclePointTangent(radius, (ta + tb) / 2.0, m[0], m[1], m[2], d[0], d[1], d[2]);
    auto piece = std::make_unique<ArcCurve>();
    CopySectionTo(*piece, n);
    piece->SetByThreePoints(a[0], a[1], a[2], m[0], m[1], m[2], b[0], b[1], b[2], true);
    return piece;
}
