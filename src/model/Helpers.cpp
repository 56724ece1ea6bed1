// Materials, geometry and the small arithmetic helpers. The number texts are
// in NumberText.cpp.
#include "model/Helpers.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double Pi = std::numbers::pi;
}

long double SquareOf(double x)
{
    // Widening comes before the multiplication; squaring in double first would already have lost
    // the extra digits and range. Where long double is no wider than double, nothing is gained.
    const long double e = x;
    return e * e;
}

bool IsOdd(std::uint16_t count) { return (count & 1u) != 0; }

// ---------------------------------------------------------------------------
// Conductor materials
// ---------------------------------------------------------------------------

const std::array<ConductorMaterial, ConductorMaterialCount + 1> ConductorMaterialTable = {{
    {0, "Custom", 0.0},
    {1, "Perfect", 0.0},
    {2, "Aluminum (Pure)", 2.65e-08},
    {3, "Aluminum (6061-T6)", 4.01e-08},
    {4, "Aluminum (6063-T832)", 3.25e-08},
    {5, "Brass", 6.41e-08},
    {6, "Carbon Steel", 1.67e-07},
    {7, "Constantan", 4.42e-07},
    {8, "Copper", 1.74e-08},
    {9, "German Silver", 3.33e-07},
    {10, "Germanium", 4.55e-07},
    {11, "Gold", 2.44e-08},
    {12, "Iron", 9.71e-08},
    {13, "Manganin", 4.41e-07},
    {14, "Nichrome", 1e-06},
    {15, "Nickel", 6.9e-08},
    {16, "Phosphor Bronze", 1.1e-07},
    {17, "Silver", 1.59e-08},
    {18, "Solder", 1.43e-07},
    {19, "Stainless Steel", 9.09e-07},
    {20, "Stainless Steel 302", 7.19e-07},
    {21, "Tin", 1.14e-07},
    {22, "Tungsten", 5.49e-08},
    {23, "Zinc", 5.9e-08},
}};

double MaterialResistivity(std::uint8_t index, QString& name)
{
    // Row 0 is refused because its resistivity of 0 is only a placeholder and would read as a
    // perfect conductor. `name` is left untouched when this throws.
    if (index < 1 || index > ConductorMaterialCount)
        throw std::out_of_range("conductor material index " + std::to_string(index) +
                                " is not a preset (1 to 23)");
    const ConductorMaterial& row = ConductorMaterialTable[index];
    name = QString::fromLatin1(row.name);
    return row.resistivity;
}

std::uint8_t MaterialIndexOf(double resistivity, QString& name)
{
    // Starts at row 1 so that a resistivity of 0 finds "Perfect" and not "Custom". The match is
    // tight: 1.74e-08 is Copper, but 1.7400001e-08 differs by 1e-15, more than the 1.74e-16
    // allowed, and comes back as Custom.
    for (int i = 1; i <= ConductorMaterialCount; ++i) {
        const ConductorMaterial& row = ConductorMaterialTable[static_cast<std::size_t>(i)];
        if (NearlyEqual(row.resistivity, resistivity, 1e-8)) {
            name = QString::fromLatin1(row.name);
            return row.index;
        }
    }
    name = QString::fromLatin1(ConductorMaterialTable[0].name);
    return 0;
}

QStringList ConductorMaterialItems()
{
    QStringList items;
    items.reserve(static_cast<qsizetype>(ConductorMaterialTable.size()));
    for (const ConductorMaterial& row : ConductorMaterialTable)
        items << QString::fromLatin1(row.name);
    // Only the displayed item changes; the lookups by index and by resistivity still give the
    // table's name "Perfect".
    items[1] = QStringLiteral("Perfect (PEC)");
    return items;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

double AngleOf(double x, double y)
{
    if (x == 0.0) {
        if (y > 0.0)
            return Pi / 2.0;
        if (y < 0.0)
            return 3.0 * Pi / 2.0;
        return 0.0;
    }
    // atan covers only -pi/2 to pi/2, so the quadrant is restored from the signs: (-1, 1) gives
    // -pi/4 + pi = 3 pi/4, and (1, -1) gives -pi/4 + 2 pi = 7 pi/4.
    double angle = std::atan(y / x);
    if (x < 0.0)
        angle += Pi;
    else if (y < 0.0)
        angle += 2.0 * Pi;
    return angle;
}

void DirectionToAngles(double x, double y, double z, double& phi, double& theta)
{
    // Here z plays the part of x and the horizontal length, never negative, that of y, so theta
    // falls within 0 to pi: straight down gives pi.
    theta = z != 0.0 ? AngleOf(z, std::sqrt(x * x + y * y)) : Pi / 2.0;
    // For a vertical direction AngleOf would return 0, but pi/2 is chosen. This fixes the frame of
    // a vertical axis: for +z, thetaHat points along +y and phiHat along -x, so changing it would
    // turn every shape whose rotation is measured from that frame.
    phi = x != 0.0 ? AngleOf(x, y) : (y >= 0.0 ? Pi / 2.0 : 3.0 * Pi / 2.0);
}

AngleFrame FrameFromAngles(double phi, double theta)
{
    const double cp = std::cos(phi);
    const double sp = std::sin(phi);
    const double ct = std::cos(theta);
    const double st = std::sin(theta);
    AngleFrame f;
    f.thetaHat = {cp * ct, sp * ct, -st};
    // Having no z part, phiHat keeps unit length even at theta = 0, where the direction alone does
    // not determine it. The three vectors satisfy thetaHat x phiHat = rHat.
    f.phiHat = {-sp, cp, 0.0};
    f.rHat = {cp * st, sp * st, ct};
    return f;
}

void UnitCrossProduct(double ax, double ay, double az, double bx, double by, double bz, double& ox,
                      double& oy, double& oz)
{
    double x = ay * bz - az * by;
    double y = az * bx - ax * bz;
    double z = ax * by - ay * bx;
    const double length = std::sqrt(x * x + y * y + z * z);
    // Parallel or zero inputs would otherwise divide 0 by 0 and spread NaN into the caller's
    // frame.
    if (length != 0.0) {
        x /= length;
        y /= length;
        z /= length;
    }
    ox = x;
    oy = y;
    oz = z;
}

void UnitCrossProduct(const double a[3], const double b[3], double o[3])
{
    UnitCrossProduct(a[0], a[1], a[2], b[0], b[1], b[2], o[0], o[1], o[2]);
}

void RotatePointAboutAxis(double x, double y, double z, double ax, double ay, double az,
                          double theta, double phi, double alpha, double& rx, double& ry,
                          double& rz)
{
    // Unit axis direction.
    const double ux = std::sin(theta) * std::cos(phi);
    const double uy = std::sin(theta) * std::sin(phi);
    const double uz = std::cos(theta);

    // Foot W of the point on the axis, and the point relative to it.
    const double v = (x - ax) * ux + (y - ay) * uy + (z - az) * uz;
    const double wx = ax + v * ux;
    const double wy = ay + v * uy;
    const double wz = az + v * uz;
    const double px = x - wx;
    const double py = y - wy;
    const double pz = z - wz;

    // W + p cos(alpha) + (u x p) sin(alpha).
    const double c = std::cos(alpha);
    const double s = std::sin(alpha);
    const double cx = uy * pz - uz * py;
    const double cy = uz * px - ux * pz;
    const double cz = ux * py - uy * px;
    // The part along the axis sits in W and is unchanged. Turning (1, 0, 0) by pi/2 about the z
    // axis gives p = (1, 0, 0) and u x p = (0, 1, 0), so the result is (0, 1, 0) up to rounding.
    rx = wx + px * c + cx * s;
    ry = wy + py * c + cy * s;
    rz = wz + pz * c + cz * s;
}

double SignOf(double x) { return x >= 0.0 ? 1.0 : -1.0; }

bool SolveQuadratic(double a, double b, double c, double tolerance, double& root1, double& root2)
{
    root1 = 0.0;
    root2 = 0.0;
    if (a == 0.0)
        return false;
    // This is the discriminant divided by a, and the tolerance applies to that scale. With a = 1,
    // b = 2, c = 1.0000001 and tolerance 1e-6, d is -4e-7 and becomes 0, so a near miss still
    // yields roots close to -1.
    double d = b * b / a - 4.0 * c;
    if (std::fabs(d) <= tolerance)
        d = 0.0;
    const double discriminant = a * d;
    if (discriminant < 0.0)
        return false;
    // With b and c both 0, q in the other branch would be 0 and c / q undefined; here both roots
    // come out as 0.
    if (b == 0.0) {
        root1 = std::sqrt(discriminant) * 0.5 / a;
        root2 = -root1;
    } else {
        // Adding the square root with the sign of b avoids cancellation and keeps q away from 0.
        // For x^2 - 5x + 6, q is 3 and the roots are 3 and 2. They are not sorted by value: x^2 +
        // 5x + 6 gives -3, then -2.
        const double q = -0.5 * (b + SignOf(b) * std::sqrt(discriminant));
        root1 = q / a;
        root2 = c / q;
    }
    return true;
}

bool NearlyEqual(double a, double b, double tolerance)
{
    if (a == 0.0 || b == 0.0)
        return a == 0.0 && b == 0.0;
    // Scaling by the smaller magnitude makes the test symmetric in a and b. With tolerance 0.01,
    // 100 and 100.5 match because 0.5 is at most 1.
    return std::fabs(a - b) <= tolerance * std::fmin(std::fabs(a), std::fabs(b));
}
