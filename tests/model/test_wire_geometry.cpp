// Geometry of the wire classes: setters, points, tangents, steps and lengths.
#include "model/test_wire_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>

using namespace wiretest;

namespace {

// Packs the six outputs into one array: indices 0 to 2 are the point, 3 to 5 the derivative with
// respect to t. The derivative is not normalised, so its length is the speed along the curve;
// later tests index the array by these positions.
std::array<double, 6> PointTangent(const Wire& w, double t)
{
    // Left uninitialised on purpose of the call below, which receives all six elements by
    // reference.
    std::array<double, 6> r;
    w.PointTangentAt(t, r[0], r[1], r[2], r[3], r[4], r[5]);
    return r;
}

// Checks the position only and ignores the tangent half of the array. The message carries t, so a
// failure inside a loop or a repeated call can be told apart.
void ExpectWirePoint(const Wire& w, double t, double x, double y, double z, double tol = 1e-12)
{
    const auto p = PointTangent(w, t);
    EXPECT_NEAR(p[0], x, tol) << "t = " << t;
    EXPECT_NEAR(p[1], y, tol) << "t = " << t;
    EXPECT_NEAR(p[2], z, tol) << "t = " << t;
}

// A tolerance of 0 turns this into an exact comparison, because EXPECT_NEAR then passes only for a
// difference of zero. Callers use that where a value must be stored unchanged or computed without
// rounding.
void ExpectVec(const Wire::Point3& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}

}  // namespace

// ---------------------------------------------------------------------------
// Segmentation
// ---------------------------------------------------------------------------

TEST(WireSegments, OpenWireStepAndSegmentStretches)
{
    // An open wire divides its parameter range by the segment count plus one, and centre i lies at
    // T0 + (i + 1) * Step. With 3 segments the step is 1 / 4, so the centres fall at 0.25, 0.5 and
    // 0.75 and neither wire end is a centre.
    Linear w;
    w.SetSectionAndMaterial(3, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    w.SetByTwoPoints(0, 0, 0, 1, 2, 2, true);
    EXPECT_EQ(w.T0, 0.0);
    EXPECT_EQ(w.T1, 1.0);
    EXPECT_DOUBLE_EQ(w.Step, 0.25);
    EXPECT_DOUBLE_EQ(w.SegmentCenter(0), 0.25);
    // Half steps lie midway between neighbouring centres: 0.125 is halfway from the start to
    // centre 0, and 0.375 is halfway from centre 0 to centre 1.
    EXPECT_DOUBLE_EQ(w.T0 + 0.5 * w.Step, 0.125);
    EXPECT_DOUBLE_EQ(w.T0 + 1.5 * w.Step, 0.375);
    EXPECT_DOUBLE_EQ(w.SegmentCenter(2), 0.75);
    EXPECT_FALSE(w.IsClosed());
}

TEST(WireSegments, ClosedCircleStepEndsOnStart)
{
    Circle c;
    // A closed wire divides the range by the segment count itself, unlike an open one. Four
    // segments over 2 pi give a step of pi / 2, and the last centre, at 4 * pi / 2, lands on the
    // start point again.
    c.SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    c.SetByCenterRadiusAngles(0, 0, 0, 2, 0, 0, 0, true);
    EXPECT_TRUE(c.IsClosed());
    EXPECT_DOUBLE_EQ(c.Step, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(c.SegmentCenter(3), 2 * std::numbers::pi);
    ExpectWirePoint(c, c.SegmentCenter(3), 2, 0, 0);
    // The equality is exact, without a tolerance. An end evaluated separately at 2 pi would miss
    // the start slightly, since the sine of the rounded 2 pi is not zero in double precision.
    EXPECT_EQ(c.Start, c.End);
}

TEST(WireSegments, StepFollowsTheSegmentCountStoredBeforeTheSetter)
{
    Helix h;
    // The section call must come before the geometry setter, because the setter reads the segment
    // count to compute Step. Two turns span 4 pi, so 9 segments give 4 pi / 10.
    h.SetSectionAndMaterial(9, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    h.SetByStartRadiusPitchTurns(1, 0, 0, 1, 1, 2, 0, 0, 0, true);
    EXPECT_DOUBLE_EQ(h.Step, 4 * std::numbers::pi / 10);
    // A new N takes effect only when the setter runs again.
    h.SetSectionAndMaterial(19, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    EXPECT_DOUBLE_EQ(h.Step, 4 * std::numbers::pi / 10);
    h.SetByStartRadiusPitchTurns(1, 0, 0, 1, 1, 2, 0, 0, 0, true);
    EXPECT_DOUBLE_EQ(h.Step, 4 * std::numbers::pi / 20);
}

// ---------------------------------------------------------------------------
// Straight and quadratic wires
// ---------------------------------------------------------------------------

TEST(LinearWire, TwoPoints)
{
    // The end is at distance sqrt(1 + 4 + 4) = 3 from the start. Direction holds the plain
    // difference of the two points, not a unit vector, so t = 0.5 gives the midpoint and the
    // tangent is the same at every t.
    Linear w;
    w.SetSectionAndMaterial(3, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    w.SetByTwoPoints(0, 0, 0, 1, 2, 2, true);
    ExpectVec(w.Direction, 1, 2, 2, 0);
    EXPECT_DOUBLE_EQ(w.LengthBetween(0, 1), 3.0);
    ExpectWirePoint(w, 0.5, 0.5, 1, 1, 0);
    // The float results can be compared exactly because 0.5, 1 and 2 are all representable in
    // binary.
    float x, y, z, dx, dy, dz;
    w.PointAt(0.5f, x, y, z);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(z, 1.0f);
    w.TangentAt(0.9f, dx, dy, dz);
    EXPECT_EQ(dx, 1.0f);
    EXPECT_EQ(dy, 2.0f);
    EXPECT_EQ(dz, 2.0f);
    // Two points define the line completely, and Start and End already hold them, so this mode has
    // no further values to keep.
    EXPECT_TRUE(w.DefiningValues.empty());
}

TEST(LinearWire, LengthAndAngles)
{
    struct Case {
        double phi, theta;
        double dx, dy, dz;
    };
    // Theta is measured from +z and phi around z from +x, giving length * (sin theta cos phi, sin
    // theta sin phi, cos theta). For phi = pi and theta = pi / 2 the length 2 becomes (-2, 0, 0).
    const Case cases[] = {
        {0.0, 0.0, 0, 0, 2},  // along +z whatever phi is
        {1.3, 0.0, 0, 0, 2},
        {std::numbers::pi / 2, std::numbers::pi / 2, 0, 2, 0},  // along +y
        {std::numbers::pi, std::numbers::pi / 2, -2, 0, 0},
        {std::numbers::pi / 4, std::numbers::pi, 0, 0, -2},
    };
    for (const Case& c : cases) {
        Linear w;
        w.SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        w.SetByLengthAndAngles(1, 1, 1, c.phi, c.theta, 2.0, true);
        EXPECT_EQ(w.Mode, Linear::ByLengthAndAngles);
        // This needs a tolerance, since the sine and cosine of rounded multiples of pi leave
        // residues around 1e-16 where the table says 0.
        ExpectVec(w.Direction, c.dx, c.dy, c.dz);
        ExpectVec(w.End, 1 + c.dx, 1 + c.dy, 1 + c.dz);
        EXPECT_NEAR(w.LengthBetween(0, 1), 2.0, 1e-15);
        // The angles and the length are kept exactly as passed in, so they are not recovered from
        // the rounded direction.
        EXPECT_EQ(w.DefiningValues, (std::vector<double>{c.phi, c.theta, 2.0}));
    }
}

TEST(LinearWire, SetterWithoutStoreKeepsRangeAndEnds)
{
    Linear w;
    w.SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    w.SetByTwoPoints(0, 0, 0, 1, 0, 0, true);
    // With the last argument false the setter changes the curve's Origin but leaves Start and End
    // from the previous call. Code that reads Start after such a call therefore sees the old line,
    // here (0, 0, 0) instead of (5, 5, 5).
    w.SetByTwoPoints(5, 5, 5, 6, 6, 6, false);
    ExpectVec(w.Start, 0, 0, 0, 0);
    ExpectVec(w.End, 1, 0, 0, 0);
    ExpectVec(w.Origin, 5, 5, 5, 0);
    // One over 4 + 1 segments.
    EXPECT_DOUBLE_EQ(w.Step, 0.2);
}

TEST(QuadraticWire, PassesThroughItsThreePoints)
{
    Quadratic q;
    q.SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The three points are met at t = 0, 0.5 and 1. The middle point need not lie halfway along
    // the length, only at the middle of the parameter range.
    q.SetByThreePoints(-1, 0.5, 2, 0.3, 0.9, 1.1, 2, -1, 0.4, true);
    ExpectWirePoint(q, 0.0, -1, 0.5, 2);
    ExpectWirePoint(q, 0.5, 0.3, 0.9, 1.1);
    ExpectWirePoint(q, 1.0, 2, -1, 0.4);
    // The weights of the three points in the derivative are 4t - 3, 4 - 8t and 4t - 1. At t = 0.5
    // they are -1, 0 and 1, so the middle point drops out and (2 + 1, -1 - 0.5, 0.4 - 2) = (3,
    // -1.5, -1.6) remains.
    const auto mid = PointTangent(q, 0.5);  // the derivative at 0.5 is E - S
    EXPECT_NEAR(mid[3], 3.0, 1e-14);
    EXPECT_NEAR(mid[4], -1.5, 1e-14);
    EXPECT_NEAR(mid[5], -1.6, 1e-14);
    EXPECT_DOUBLE_EQ(q.Step, 1.0 / 6.0);
}

// ---------------------------------------------------------------------------
// Curve frame, arcs and circles
// ---------------------------------------------------------------------------

TEST(CurveFrame, AnglesAndRotation)
{
    Circle c;
    // Zero angles must reproduce the coordinate axes, which gives the rotation below a known axis,
    // +z.
    c.SetFrameFromAngles(0, 0);
    ExpectVec(c.U, 1, 0, 0);
    ExpectVec(c.V, 0, 1, 0);
    ExpectVec(c.Normal, 0, 0, 1);
    double x = 1, y = 0, z = 0;
    // The vector is passed by reference and rotated in place. A positive angle turns
    // counterclockwise seen from the tip of the normal, so (1, 0, 0) becomes (0, 1, 0).
    c.RotateAboutAxis(x, y, z, std::numbers::pi / 2);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);
    EXPECT_NEAR(z, 0, 1e-15);

    // The frame of any direction is orthonormal with n = u x v.
    c.SetFrameFromAngles(1.1, 2.3);
    const auto& u = c.U;
    const auto& v = c.V;
    // The expected values are the components of the cross product of U and V, which fixes the
    // handedness of the frame: swapping the two vectors would flip the sign of all three.
    ExpectVec(c.Normal, u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
              u[0] * v[1] - u[1] * v[0]);
    EXPECT_NEAR(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], 0, 1e-15);
}

TEST(ArcWire, ThroughThreePoints)
{
    struct Case {
        Wire::Point3 p2;
        double nz;
    };
    // Through (0, 1, 0) the arc turns left about +z, through (0, -1, 0) about -z.
    for (const Case& c : {Case{{0, 1, 0}, 1.0}, Case{{0, -1, 0}, -1.0}}) {
        ArcCurve a;
        a.SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        // The first and third points are opposite ends of a diameter, so both half circles join
        // them and only the second point selects one. The parameter runs upwards from 0 in either
        // case; the change of side shows in the sign of the normal, not in the sign of T1.
        a.SetByThreePoints(1, 0, 0, c.p2[0], c.p2[1], c.p2[2], -1, 0, 0, true);
        ExpectVec(a.Center, 0, 0, 0);
        EXPECT_NEAR(a.Radius, 1, 1e-15);
        ExpectVec(a.Normal, 0, 0, c.nz);
        EXPECT_NEAR(a.T1, std::numbers::pi, 1e-15);
        ExpectWirePoint(a, std::numbers::pi / 2, c.p2[0], c.p2[1], c.p2[2]);
        ExpectWirePoint(a, a.T1, -1, 0, 0);
        EXPECT_NEAR(a.LengthBetween(0, a.T1), std::numbers::pi, 1e-15);
        // Only the middle point is kept here, as the outer two are the wire's start and end.
        EXPECT_EQ(a.DefiningValues, (std::vector<double>{c.p2[0], c.p2[1], c.p2[2]}));
    }
}

TEST(ArcWire, ThroughThreePointsInSpaceRunsFromFirstThroughSecondToThird)
{
    ArcCurve a;
    a.SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    const Wire::Point3 p1{1, 0, 0.5}, p2{0.2, 1.3, 0.1}, p3{-1, 0.4, 0};
    a.SetByThreePoints(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], true);
    ExpectWirePoint(a, 0, p1[0], p1[1], p1[2]);
    ExpectWirePoint(a, a.T1, p3[0], p3[1], p3[2]);
    // Some t strictly inside (0, T1) reaches p2: its angle in the frame lies there.
    const double px = p2[0] - a.Center[0], py = p2[1] - a.Center[1], pz = p2[2] - a.Center[2];
    // Projecting the offset from the centre onto U and V gives radius * cos t and radius * sin t,
    // so atan2 recovers t directly. It returns at most pi, and a point more than half a turn along
    // would come out negative.
    const double t2 = std::atan2(a.V[0] * px + a.V[1] * py + a.V[2] * pz,
                                 a.U[0] * px + a.U[1] * py + a.U[2] * pz);
    // These are assertions rather than expectations because the point check that follows says
    // nothing about the arc if t2 lies outside its range.
    ASSERT_GT(t2, 0.0);
    ASSERT_LT(t2, a.T1);
    ExpectWirePoint(a, t2, p2[0], p2[1], p2[2]);
}

TEST(ArcWire, StartCenterEnd)
{
    ArcCurve a;
    a.SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The third point gives only the direction of the end. The radius comes from start and centre,
    // here 1, so the target (0, 2, 0) yields the end (0, 1, 0), while DefiningValues keeps the
    // point as it was given.
    a.SetByStartCenterEnd(1, 0, 0, 0, 0, 0, 0, 2, 0, true);
    EXPECT_NEAR(a.T1, std::numbers::pi / 2, 1e-15);
    ExpectVec(a.End, 0, 1, 0);
    ExpectVec(a.Normal, 0, 0, 1);
    EXPECT_EQ(a.DefiningValues, (std::vector<double>{0, 2, 0}));

    // Just short of the opposite direction the arc still takes the shorter way.
    a.SetByStartCenterEnd(1, 0, 0, 0, 0, 0, -1, -0.001, 0, true);
    EXPECT_GT(a.T1, std::numbers::pi - 0.01);
    EXPECT_LT(a.T1, std::numbers::pi);
    ExpectWirePoint(a, a.T1, a.End[0], a.End[1], a.End[2]);
}

TEST(CircleWire, Modes)
{
    Circle c;
    c.SetSectionAndMaterial(8, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The start is the centre shifted by the radius along x: 1 + 0.5 = 1.5. The circumference is 2
    // pi * 0.5 = pi.
    c.SetByCenterRadiusAngles(1, 2, 3, 0.5, 0, 0, 0, true);
    ExpectVec(c.Start, 1.5, 2, 3);
    EXPECT_EQ(c.Start, c.End);
    EXPECT_DOUBLE_EQ(c.T1, 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(c.Step, 2 * std::numbers::pi / 8);
    EXPECT_NEAR(c.LengthBetween(0, c.T1), std::numbers::pi, 1e-15);

    // The rotation turns the start about the normal.
    c.SetByCenterRadiusAngles(0, 0, 0, 1, 0, 0, std::numbers::pi / 2, true);
    ExpectVec(c.Start, 0, 1, 0);
    // The two axis angles come first and the rotation last. The centre and the radius are not part
    // of this list.
    EXPECT_EQ(c.DefiningValues, (std::vector<double>{0, 0, std::numbers::pi / 2}));

    // A normal vector gives the same circle as its angles.
    Circle byVector;
    byVector.SetSectionAndMaterial(8, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The vector form keeps four values, the three vector components and the rotation, against
    // three for the angle form. Mode therefore has to be known before DefiningValues can be read.
    byVector.SetByCenterRadiusVector(0, 0, 0, 1, 0, 0, -1, 0.3, true);
    ExpectVec(byVector.Normal, 0, 0, -1);
    EXPECT_EQ(byVector.Mode, Circle::ByCenterRadiusVector);
    EXPECT_EQ(byVector.DefiningValues, (std::vector<double>{0, 0, -1, 0.3}));

    Circle three;
    three.SetSectionAndMaterial(8, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // All three points lie in the plane z = 1 at distance 1 from (1, 0, 1). The first becomes the
    // start without any rounding, and the other two are kept as defining values in the order
    // given.
    three.SetByThreePoints(2, 0, 1, 1, 1, 1, 0, 0, 1, true);
    ExpectVec(three.Center, 1, 0, 1);
    EXPECT_NEAR(three.Radius, 1, 1e-15);
    ExpectVec(three.Start, 2, 0, 1, 0);
    EXPECT_EQ(three.DefiningValues, (std::vector<double>{1, 1, 1, 0, 0, 1}));
}

// ---------------------------------------------------------------------------
// Helices and spirals
// ---------------------------------------------------------------------------

TEST(HelixWire, ByAngles)
{
    Helix h;
    h.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The arguments after the start point are radius, pitch and turns, then two axis angles and a
    // rotation. The parameter is the turning angle, so one turn ends at 2 pi, directly above the
    // start by one pitch.
    h.SetByStartRadiusPitchTurns(1, 0, 0, 1, 1, 1, 0, 0, 0, true);
    ExpectVec(h.Center, 0, 0, 0);
    ExpectVec(h.Normal, 0, 0, 1);
    EXPECT_DOUBLE_EQ(h.T1, 2 * std::numbers::pi);
    ExpectVec(h.End, 1, 0, 1);
    // Unrolled, one turn is the hypotenuse of a right triangle with sides 2 pi * radius and pitch,
    // both with the value 1 here.
    EXPECT_NEAR(h.LengthBetween(h.T0, h.T1), std::sqrt(4 * std::numbers::pi * std::numbers::pi + 1),
                1e-13);
    EXPECT_EQ(h.DefiningValues, (std::vector<double>{0, 0, 0}));
}

TEST(HelixWire, ByStartAndEnd)
{
    Helix h;
    h.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The axis points from start to end, and the pitch is derived as distance over turns: 2 / 2 =
    // 1. The end is compared with tolerance 0 because it is an input and must be stored as given,
    // while the evaluated point at T1 may carry rounding.
    h.SetByStartEndRadiusTurns(0, 0, 0, 0, 0, 2, 0.5, 2, 0, true);
    EXPECT_DOUBLE_EQ(h.Pitch, 1.0);
    ExpectVec(h.Normal, 0, 0, 1);
    ExpectVec(h.End, 0, 0, 2, 0);
    ExpectWirePoint(h, h.T1, 0, 0, 2);

    // Negative turns reverse axis and pitch: still from S to E, wound the other way.
    Helix r;
    r.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The parameter range stays positive, 4 pi for two turns. Rise along the axis is -1 * 2 = -2,
    // and along an axis of (0, 0, -1) that is +2 in z, so the end point is still reached.
    r.SetByStartEndRadiusTurns(0, 0, 0, 0, 0, 2, 0.5, -2, 0, true);
    ExpectVec(r.Normal, 0, 0, -1);
    EXPECT_DOUBLE_EQ(r.Pitch, -1.0);
    EXPECT_DOUBLE_EQ(r.T1, 4 * std::numbers::pi);
    ExpectWirePoint(r, r.T1, 0, 0, 2);
    // Same rise, but turning about +z the other way: the z component of
    // (P - C) x P' changes its sign.
    const auto turn = [](const Helix& w, double t) {
        const auto p = PointTangent(w, t);
        const double x = p[0] - w.Center[0], y = p[1] - w.Center[1];
        return x * p[4] - y * p[3];
    };
    EXPECT_NEAR(PointTangent(h, 0.3)[2], PointTangent(r, 0.3)[2], 1e-15);
    EXPECT_GT(turn(h, 0.3), 0.2);
    EXPECT_LT(turn(r, 0.3), -0.2);
    // Start, end, radius and turns are not repeated here; this mode lists the rotation alone.
    EXPECT_EQ(r.DefiningValues, (std::vector<double>{0}));
}

TEST(HelixWire, AxisVectorMatchesAngles)
{
    Helix byAngles, byVector;
    byAngles.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    byVector.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // Both angles at pi / 2 point the axis along +y, the same direction as the vector (0, 5, 0).
    // Only the direction of the vector matters, so its length of 5 must not scale the helix.
    byAngles.SetByStartRadiusPitchTurns(1, 2, 3, 0.4, 0.2, 3, std::numbers::pi / 2,
                                        std::numbers::pi / 2, 0.3, true);
    byVector.SetByStartRadiusPitchTurnsVector(1, 2, 3, 0.4, 0.2, 3, 0, 5, 0, 0.3, true);
    // The parameters cover the start, the first turn, the second turn (7.5 is beyond 2 pi) and the
    // end. All six values are compared, so a difference in the tangent would show as well.
    for (double t : {0.0, 1.0, 7.5, byAngles.T1}) {
        const auto a = PointTangent(byAngles, t);
        const auto b = PointTangent(byVector, t);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-12);
    }
    EXPECT_EQ(byVector.Mode, Helix::ByAxisVector);
    // The axis vector is kept with its original length, not normalised.
    EXPECT_EQ(byVector.DefiningValues, (std::vector<double>{0, 5, 0, 0.3}));
}

TEST(SpiralWire, ArchimedeanEndsOneTurnOut)
{
    Archspiral s;
    s.SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The radius grows linearly by one pitch per turn, from 1 to 2 after one turn. Rate is that
    // growth per radian, 1 / (2 pi).
    s.SetByStartRadiusPitchTurns(1, 0, 0, 1, 1, 1, 0, 0, 0, true);
    ExpectVec(s.Center, 0, 0, 0);
    ExpectVec(s.End, 2, 0, 0);
    ExpectWirePoint(s, s.T1, 2, 0, 0);
    EXPECT_DOUBLE_EQ(s.Rate, 0.15915494309189534);

    // Re-running the setter with other turns moves the end to the new T1.
    s.SetByStartRadiusPitchTurns(1, 0, 0, 1, 1, 1.5, 0, 0, 0, true);
    ExpectVec(s.End, -2.5, 0, 0);
}

TEST(SpiralWire, LogarithmicRateAndEnd)
{
    Logspiral s;
    s.SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // These inputs give a rate of 1, so the radius grows as e to the power t and reaches about 535
    // after one turn.
    s.SetByStartRadiusPitchTurns(1, 0, 0, 1, 2 * std::numbers::pi, 1, 0, 0, 0, true);
    EXPECT_NEAR(s.Rate, 1.0, 1e-15);
    const double r = std::hypot(s.End[0] - s.Center[0], s.End[1] - s.Center[1]);
    // Dividing by the expected radius makes the tolerance relative, which suits a value this
    // large.
    EXPECT_NEAR(r / std::exp(2 * std::numbers::pi), 1.0, 1e-14);
    // At rate 1 the radius and its derivative are equal, so the speed is sqrt(2) times the radius,
    // and integrating over one turn gives this expression.
    EXPECT_NEAR(std::sqrt(2.0) * (std::exp(2 * std::numbers::pi) - 1), s.LengthBetween(0, s.T1),
                1e-10);
}

// ---------------------------------------------------------------------------
// Lengths against numerical integration
// ---------------------------------------------------------------------------

TEST(WireLengths, ClosedFormsMatchNumericalIntegration)
{
    for (const WireCase& c : OrdinaryWires()) {
        SCOPED_TRACE(c.name);
        const auto w = c.make();
        const double span = w->T1 - w->T0;
        // The ranges are the whole wire, an inner part, and one that runs backwards. In the last
        // case the closed form must also agree with the numerical result in sign, and the absolute
        // value below keeps the tolerance positive either way.
        const double ranges[][2] = {{w->T0, w->T1},
                                    {w->T0 + 0.2 * span, w->T0 + 0.7 * span},
                                    {w->T0 + 0.9 * span, w->T0 + 0.3 * span}};
        for (const auto& r : ranges) {
            const double exact = w->LengthBetween(r[0], r[1]);
            const double numeric = NumericLength(*w, r[0], r[1]);
            EXPECT_NEAR(exact, numeric, 1e-9 * std::fabs(numeric)) << r[0] << " to " << r[1];
        }
    }
}

// The lengths are the closed forms as stated for the quadratic and the
// Archimedean spiral, only rearranged against cancellation: on ordinary shapes
// both forms agree to rounding.
TEST(WireLengths, AgreeWithTheTextbookClosedForms)
{
    // The squared speed of the quadratic is A t^2 + B t + C, built from the dot products of its
    // points. J and K are the speeds at both limits, p and qq the slopes of that polynomial there.
    // The formula divides by A, which equals 16 |S - 2M + E|^2, so it fails when the middle point
    // is exactly halfway.
    const auto quadraticForm = [](const Quadratic& q, double ta, double tb) {
        const auto dot = [](const Wire::Point3& a, const Wire::Point3& b) {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        };
        const auto& S = q.Start;
        const auto& M = q.Middle;
        const auto& E = q.End;
        const double ss = dot(S, S), mm = dot(M, M), ee = dot(E, E), sm = dot(S, M), se = dot(S, E),
                     me = dot(M, E);
        const double A = 16 * ss + 64 * mm + 16 * ee - 64 * sm + 32 * se - 64 * me;
        const double B = -24 * ss - 64 * mm - 8 * ee + 80 * sm - 32 * se + 48 * me;
        const double C = 9 * ss + 16 * mm + ee - 24 * sm + 6 * se - 8 * me;
        const double J = std::sqrt(A * ta * ta + B * ta + C),
                     K = std::sqrt(A * tb * tb + B * tb + C);
        const double p = B + 2 * A * ta, qq = B + 2 * A * tb, m = 2 * std::sqrt(A);
        return ((K * qq - J * p) + (4 * A * C - B * B) / m * std::log((m * K + qq) / (m * J + p))) /
               (4 * A);
    };
    // Here the speed is sqrt(r^2 + rate^2) with r linear in t. The result divides by the rate, so
    // this form cannot serve as a reference for a spiral of pitch zero.
    const auto archForm = [](const Archspiral& s, double ta, double tb) {
        const double rate = s.Rate;
        const double ra = s.StartRadius + rate * ta, rb = s.StartRadius + rate * tb;
        const double fa = std::sqrt(ra * ra + rate * rate), fb = std::sqrt(rb * rb + rate * rate);
        return (rate * rate * std::log((rb + fb) / (ra + fa)) + (rb * fb - ra * fa)) / (2 * rate);
    };
    for (const WireCase& c : OrdinaryWires()) {
        const auto w = c.make();
        // The casts pick the two classes that have a reference formula here; the other wires pass
        // through the loop without a check.
        if (const auto* q = dynamic_cast<const Quadratic*>(w.get())) {
            EXPECT_NEAR(q->LengthBetween(0, 1), quadraticForm(*q, 0, 1), 1e-13) << c.name;
            EXPECT_NEAR(q->LengthBetween(0.1, 0.6), quadraticForm(*q, 0.1, 0.6), 1e-13) << c.name;
        }
        if (const auto* s = dynamic_cast<const Archspiral*>(w.get())) {
            // A ratio makes this tolerance relative, whereas the quadratic checks above use an
            // absolute one.
            EXPECT_NEAR(s->LengthBetween(0, s->T1) / archForm(*s, 0, s->T1), 1.0, 1e-11) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Degenerate definitions give their finite limits
// ---------------------------------------------------------------------------

TEST(WireLengths, QuadraticOnItsChord)
{
    struct Case {
        const char* name;
        Wire::Point3 middle;
        double length;  // from 0 to 1
    };
    // On the chord the position is a multiple s(t) of the end vector, whose length is 3. A middle
    // at 0.3 gives s = 0.2t + 0.8t^2, which only grows on the range. A middle at 0.9 gives s =
    // 2.6t - 1.6t^2, which peaks at 1.05625 for t = 0.8125 and returns to 1, so the path is
    // 1.05625 + 0.05625 = 1.1125.
    const Case cases[] = {
        {"halfway: the straight line", {0.5, 1.0, 1.0}, 3.0},
        {"off-centre on the chord", {0.3, 0.6, 0.6}, 3.0},
        // Overshooting the end point and coming back: 1.1125 times the chord.
        {"beyond the turning point", {0.9, 1.8, 1.8}, 3.0 * 1.1125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quadratic q;
        q.SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        q.SetByThreePoints(0, 0, 0, c.middle[0], c.middle[1], c.middle[2], 1, 2, 2, true);
        const double l = q.LengthBetween(0, 1);
        // A fatal check, since a NaN or infinite length would make the comparisons below
        // meaningless.
        ASSERT_TRUE(std::isfinite(l));
        EXPECT_NEAR(l, c.length, 1e-12);
        EXPECT_NEAR(q.LengthBetween(0.25, 0.5), NumericLength(q, 0.25, 0.5), 1e-9);
    }

    // Just off the chord the length stays accurate.
    Quadratic q;
    q.SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The middle is 1e-9 away from halfway, so the leading coefficient of the squared speed is
    // about 6.4e-17. Dividing by it directly would magnify rounding errors, while the true length
    // differs from 3 by far less than the tolerance.
    q.SetByThreePoints(0, 0, 0, 0.5, 1.0 + 1e-9, 1.0, 1, 2, 2, true);
    EXPECT_NEAR(q.LengthBetween(0, 1), 3.0, 1e-13);
}

TEST(WireLengths, SpiralsOfPitchZeroAreCircles)
{
    Archspiral a;
    a.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // With no growth the radius stays 0.5 over two turns, a range of 4 pi, and the length is
    // simply radius times angle. Whole turns bring the end back to the start.
    a.SetByStartRadiusPitchTurns(2, 0, 0, 0.5, 0.0, 2, 0, 0, 0, true);
    Logspiral g;
    g.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    g.SetByStartRadiusPitchTurns(2, 0, 0, 0.5, 0.0, 2, 0, 0, 0, true);
    // Both casts are needed so that the braced list has a single element type for the loop to
    // deduce.
    for (const SpiralCurve* s :
         {static_cast<const SpiralCurve*>(&a), static_cast<const SpiralCurve*>(&g)}) {
        EXPECT_EQ(s->Rate, 0.0);
        EXPECT_DOUBLE_EQ(s->LengthBetween(0, s->T1), 0.5 * 4 * std::numbers::pi);
        EXPECT_DOUBLE_EQ(s->LengthBetween(1, 2), 0.5);
        ExpectVec(s->End, 2, 0, 0);
    }

    // Tiny rates approach the circle smoothly.
    a.SetByStartRadiusPitchTurns(2, 0, 0, 0.5, 1e-13, 2, 0, 0, 0, true);
    g.SetByStartRadiusPitchTurns(2, 0, 0, 0.5, 1e-13, 2, 0, 0, 0, true);
    EXPECT_NEAR(a.LengthBetween(0, a.T1), 2 * std::numbers::pi, 1e-11);
    EXPECT_NEAR(g.LengthBetween(0, g.T1), 2 * std::numbers::pi, 1e-11);

    // A logarithmic spiral from its own centre stays there.
    g.SetByStartRadiusPitchTurns(2, 0, 0, 0.0, 0.1, 2, 0, 0, 0, true);
    EXPECT_EQ(g.Rate, 0.0);
    EXPECT_EQ(g.LengthBetween(0, g.T1), 0.0);
    ExpectVec(g.End, 2, 0, 0);
}

TEST(WireLengths, HelixWithoutTurnsStaysFinite)
{
    Helix h;
    h.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // A distance of 2 spread over zero turns has no finite pitch. The expected result is pitch 0
    // and an empty parameter range, so the length is 0 although the two given points are apart.
    h.SetByStartEndRadiusTurns(0, 0, 0, 0, 0, 2, 0.5, 0, 0, true);
    EXPECT_EQ(h.Pitch, 0.0);
    EXPECT_EQ(h.T1, 0.0);
    EXPECT_EQ(h.LengthBetween(h.T0, h.T1), 0.0);
    const auto p = PointTangent(h, 0.0);
    for (double v : p)
        EXPECT_TRUE(std::isfinite(v));
}

// ---------------------------------------------------------------------------
// Single precision and view extent
// ---------------------------------------------------------------------------

TEST(WireSinglePrecision, PointAndTangentFollowTheDoubleGeometry)
{
    for (const WireCase& c : OrdinaryWires()) {
        SCOPED_TRACE(c.name);
        const auto w = c.make();
        // The parameter is rounded to float first and then used for both precisions. Using the
        // unrounded value for the double call would compare two slightly different points, and the
        // exact comparisons below would fail.
        const float t = static_cast<float>(w->T0 + 0.37 * (w->T1 - w->T0));
        const auto d = PointTangent(*w, t);
        float x, y, z, dx, dy, dz;
        w->PointAt(t, x, y, z);
        w->TangentAt(t, dx, dy, dz);
        // Exact equality requires the float functions to round the double result once at the end,
        // not to calculate in float.
        EXPECT_EQ(x, static_cast<float>(d[0]));
        EXPECT_EQ(y, static_cast<float>(d[1]));
        EXPECT_EQ(z, static_cast<float>(d[2]));
        EXPECT_EQ(dx, static_cast<float>(d[3]));
        EXPECT_EQ(dy, static_cast<float>(d[4]));
        EXPECT_EQ(dz, static_cast<float>(d[5]));
    }
}

TEST(WireViewExtent, RaisesToTheSamplesAndNeverLowers)
{
    SettingsGuard guard;
    // The extents are shared state that accumulates over wires, so they start from 0 here and the
    // order of the steps below matters.
    AppSettings.ViewExtent = 0.0f;
    AppSettings.ViewExtentNegative = 0.0f;

    Linear l;
    l.SetSectionAndMaterial(3, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    l.SetByTwoPoints(0.5, -1.5, 0, 1, 1, 1, true);
    l.ExtendViewExtent();
    // The extent is the largest absolute coordinate, here from y = -1.5 at the start, and the
    // negative extent is its mirror image.
    EXPECT_EQ(AppSettings.ViewExtent, 1.5f);
    EXPECT_EQ(AppSettings.ViewExtentNegative, -1.5f);

    // A circle of radius 3 about the origin reaches 3 at its quarter samples.
    Circle c;
    c.SetSectionAndMaterial(8, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    c.SetByCenterRadiusAngles(0, 0, 0, 3, 0, 0, 0, true);
    c.ExtendViewExtent();
    EXPECT_NEAR(AppSettings.ViewExtent, 3.0f, 1e-6f);
    EXPECT_EQ(AppSettings.ViewExtentNegative, -AppSettings.ViewExtent);

    // A smaller wire leaves it.
    l.SetByTwoPoints(0, 0, 0, 0.1, 0.1, 0.1, true);
    l.ExtendViewExtent();
    EXPECT_NEAR(AppSettings.ViewExtent, 3.0f, 1e-6f);

    // A helix is sampled every quarter turn: the last sample lies 5 turns up.
    Helix h;
    h.SetSectionAndMaterial(8, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // At four samples per turn, 5.1 turns hold 20 full quarter steps. The last sample is therefore
    // at height 5, and the remaining tenth of a turn does not count.
    h.SetByStartRadiusPitchTurns(1, 0, 0, 1, 1, 5.1, 0, 0, 0, true);
    h.ExtendViewExtent();
    EXPECT_NEAR(AppSettings.ViewExtent, 5.0f, 1e-5f);
}

// Ranges beyond a walk of quarter turns are sampled evenly, both ends
// included, so the work is bounded: the extent reaches the far end.
TEST(WireViewExtent, HugeRangesTakeBoundedSamplesWithTheirEnds)
{
    SettingsGuard guard;
    struct Case {
        double turns;
        double pitch;
    };
    // The heights are 5e4, 1.6e9 and 65535. Walking the second helix in quarter turns would take
    // about 6.4e29 steps, so the test could not finish without a bound on the samples.
    for (const Case& c : {Case{1e5, 0.5}, Case{1.6e29, 1e-20}, Case{65535, 1.0}}) {
        SCOPED_TRACE(c.turns);
        AppSettings.ViewExtent = 0.0f;
        AppSettings.ViewExtentNegative = 0.0f;
        Helix h;
        h.SetSectionAndMaterial(8, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        h.SetByStartRadiusPitchTurns(1, 0, 0, 1, c.pitch, c.turns, 0, 0, 0, true);
        h.ExtendViewExtent();
        const float far = static_cast<float>(std::fabs(h.End[2]));
        EXPECT_GE(AppSettings.ViewExtent, far);
        // The radius of 1 around the z axis can add at most 1 to the height. The relative term
        // allows for float rounding: near 1.6e9 neighbouring floats are 128 apart, so adding 1
        // alone would have no effect.
        EXPECT_LE(AppSettings.ViewExtent, far + 1.0f + far * 1e-6f);
        EXPECT_EQ(AppSettings.ViewExtentNegative, -AppSettings.ViewExtent);
    }
    // A coordinate beyond a float's range is held at the largest float.
    AppSettings.ViewExtent = 0.0f;
    Linear l;
    l.SetSectionAndMaterial(3, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    // The value 1e300 is finite as a double but has no float counterpart, and converting it
    // without a limit would be undefined behaviour.
    l.SetByTwoPoints(0, 0, 0, 1e300, 0, 0, true);
    l.ExtendViewExtent();
    EXPECT_EQ(AppSettings.ViewExtent, std::numeric_limits<float>::max());
}

// ---------------------------------------------------------------------------
// Pieces between segment ends
// ---------------------------------------------------------------------------

// Every class and mode cut at two inner segment ends into three pieces: each
// runs along the wire (its segment ends and the points halfway between them
// are the wire's), starts and ends exactly at the cut segment ends, keeps
// the segment density, section, materials and colour, carries no loads or
// sources, and the three lengths add up to the wire's.
TEST(WirePieces, KeepTheCurveTheDensityAndTheSection)
{
    for (const WireCase& c : OrdinaryWires()) {
        SCOPED_TRACE(c.name);
        const auto w = c.make();
        w->Color = 0x00123456;
        const std::uint16_t n = w->N;
        // Integer division places the cuts, so 7 segments are cut at 0, 2, 4 and 7. At least 3
        // segments are needed to keep all three pieces non-empty. The casts are required because
        // the arithmetic yields int, which a braced list will not narrow.
        const std::uint16_t cuts[] = {0, static_cast<std::uint16_t>(n / 3),
                                      static_cast<std::uint16_t>(2 * n / 3), n};
        // The largest coordinate at any segment end, but at least 1, scales the position tolerance
        // below, so large wires are not held to an absolute error beyond double precision.
        double size = 1.0;
        for (std::uint16_t k = 0; k <= n; ++k)
            for (const double v : w->SegmentEnd(k))
                size = std::max(size, std::fabs(v));
        double length = 0.0;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const std::uint16_t from = cuts[i], to = cuts[i + 1];
            const std::unique_ptr<Wire> piece = w->Piece(from, to);
            ASSERT_NE(piece, nullptr);
            // Part of a circle is no longer closed, so it becomes an arc; the other classes keep
            // their kind.
            EXPECT_EQ(piece->Kind, w->Kind == WireKind::Circle ? WireKind::ArcCurve : w->Kind);
            EXPECT_EQ(piece->N, to - from);
            // The ends are compared exactly, so neighbouring pieces share the very same point and
            // no gap can arise from rounding.
            EXPECT_EQ(piece->Start, w->SegmentEnd(from));
            EXPECT_EQ(piece->End, w->SegmentEnd(to));
            EXPECT_EQ(piece->Section, w->Section);
            EXPECT_EQ(piece->A, w->A);
            EXPECT_EQ(piece->B, w->B);
            EXPECT_EQ(piece->EquivalentRadius, w->EquivalentRadius);
            EXPECT_EQ(piece->Resistivity, w->Resistivity);
            EXPECT_EQ(piece->CoatingPermittivity, w->CoatingPermittivity);
            EXPECT_EQ(piece->CoatingPermeability, w->CoatingPermeability);
            EXPECT_EQ(piece->CoatingThickness, w->CoatingThickness);
            EXPECT_EQ(piece->Color, w->Color);
            EXPECT_EQ(piece->CountLoads(), 0);
            EXPECT_EQ(piece->CountSources(), 0);
            // Every piece follows the rule for open wires, including one cut from a closed circle,
            // whose own step divides by the segment count alone.
            EXPECT_EQ(piece->Step, (piece->T1 - piece->T0) / (piece->N + 1));
            // Even h are segment ends and odd h the points halfway between. f is the fraction
            // along the piece and g the matching fraction along the whole wire: with n = 7, a
            // piece from 2 to 4 and h = 1, f is 0.25 and g is 2.5 / 7.
            for (int h = 0; h <= 2 * piece->N; ++h) {
                const double f = h / (2.0 * piece->N);
                const double g = (from + h / 2.0) / n;
                const auto p = PointTangent(*piece, piece->T0 + f * (piece->T1 - piece->T0));
                const auto q = PointTangent(*w, w->T0 + g * (w->T1 - w->T0));
                // Only the positions are compared. A piece may have its own parameter range, and
                // then its derivative differs in length although the curve is the same.
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(p[k], q[k], 1e-12 * size) << "half step " << h;
            }
            length += piece->Length();
        }
        EXPECT_NEAR(length, w->Length(), 1e-12 * w->Length());
    }
}

// A piece needs at least one segment within the wire.
TEST(WirePieces, EmptyOrOutsideRangesGiveNone)
{
    const auto w = OrdinaryWires().front().make();
    // The ranges below are chosen for exactly 7 segments, so another first wire must stop the test
    // here.
    ASSERT_EQ(w->N, 7);
    // In order: an empty range, a reversed one, one that runs a single segment past the end, and
    // one that starts at the end. Each must give a null pointer.
    const std::uint16_t ranges[][2] = {{3, 3}, {4, 2}, {0, 8}, {7, 9}};
    for (const auto& r : ranges)
        EXPECT_EQ(w->Piece(r[0], r[1]), nullptr) << r[0] << " to " << r[1];
    // The full range is still valid, which shows that the upper limit is inclusive.
    EXPECT_NE(w->Piece(0, 7), nullptr);
}

// Segment ends: 0 the start, N the end (a closed circle's start), between
// them the fractions k / N of the parameter range.
TEST(WirePieces, SegmentEndsRunFromStartToEnd)
{
    for (const WireCase& c : OrdinaryWires()) {
        SCOPED_TRACE(c.name);
        const auto w = c.make();
        EXPECT_EQ(w->SegmentEnd(0), w->Start);
        EXPECT_EQ(w->SegmentEnd(w->N), w->IsClosed() ? w->Start : w->End);
        const auto p = PointTangent(*w, w->T0 + 0.5 * (w->T1 - w->T0));
        // Only an even count has a segment end at the middle of the range. Segment ends divide the
        // range by N, unlike the centres of an open wire, which use N + 1.
        if (w->N % 2 == 0)
            ExpectVec(w->SegmentEnd(w->N / 2), p[0], p[1], p[2], 1e-12);
    }
}
