// Move, rotate, scale and copy of the current wire: each rebuilds the wire
// from its transformed definition.
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/WireList.h"
#include "model/WireTransforms.h"
#include "model/test_wire_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace wiretest;

namespace {

// Makes `w` the current wire for the life of the scope.
class Selected {
public:
    // The previous pointer is saved before it is overwritten, so scopes may nest. Declare the
    // object after the wire it selects: locals die in reverse order, and CurrentWire is then put
    // back before the wire is destroyed.
    explicit Selected(Wire& w) : saved_(CurrentWire) { CurrentWire = &w; }
    ~Selected() { CurrentWire = saved_; }

private:
    Wire* saved_;
};

// Evaluates the curve itself at parameter t and drops the tangent, so the result is independent of
// the stored Start and End.
Wire::Point3 PointOf(const Wire& w, double t)
{
    Wire::Point3 p;
    double dx, dy, dz;
    w.PointTangentAt(t, p[0], p[1], p[2], dx, dy, dz);
    return p;
}

// The tolerance is absolute and applies to each coordinate separately. A tolerance of 0 is allowed
// and demands equal values.
void ExpectPoint(const Wire::Point3& p, const Wire::Point3& q, double tol, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], q[i], tol) << what << " coordinate " << i;
}

// Compares the points of `after` with those of `before` mapped by `f` at
// both ends and at a few parameters in between.
template <typename F>
void ExpectMappedCurve(const Wire& before, const Wire& after, F f, const std::string& name)
{
    // Points are compared at equal parameter values, so a wire with the right shape but a
    // different parametrization or direction fails as well. The transforms must also keep the
    // segment count N.
    EXPECT_NEAR(after.T1, before.T1, 1e-12) << name;
    EXPECT_EQ(after.N, before.N) << name;
    // Start and End are stored in the wire, while the loop below evaluates the curve. Checking
    // both catches a transform that updates one and forgets to rebuild the other.
    ExpectPoint(after.Start, f(before.Start), 1e-9, name + " start");
    ExpectPoint(after.End, f(before.End), 1e-9, name + " end");
    for (double s : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        // The fraction s is mapped onto the parameter range of the untransformed wire, so 0 and 1
        // are its two ends whatever T0 and T1 are.
        const double t = before.T0 + s * (before.T1 - before.T0);
        ExpectPoint(PointOf(after, t), f(PointOf(before, t)), 1e-9,
                    name + " at " + std::to_string(s));
    }
}

// The section size 1e-3 passed here is the value that later tests expect to find unchanged in A.
// The last argument of SetByTwoPoints is passed as true throughout these tests.
std::unique_ptr<Linear> TwoPointLine(const Wire::Point3& a, const Wire::Point3& b,
                                     std::uint16_t n = 5)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(a[0], a[1], a[2], b[0], b[1], b[2], true);
    return w;
}

}  // namespace

// ---------------------------------------------------------------------------
// Every class and mode
// ---------------------------------------------------------------------------

TEST(WireTransforms, MoveTranslatesEveryClassAndMode)
{
    SettingsGuard guard;
    for (const WireCase& c : OrdinaryWires()) {
        // The transforms change the wire in place, so a second wire from the same case serves as
        // the untouched reference.
        auto before = c.make();
        auto after = c.make();
        Selected sel(*after);
        MoveCurrentWire(0.5, -1.25, 2.0);
        ExpectMappedCurve(
            *before, *after,
            [](Wire::Point3 p) {
                return Wire::Point3{p[0] + 0.5, p[1] - 1.25, p[2] + 2.0};
            },
            c.name);
        // The wire is rebuilt inside the same object. Code that holds a pointer to it, CurrentWire
        // included, stays valid after a move.
        EXPECT_EQ(CurrentWire, after.get());
    }
}

TEST(WireTransforms, UniformScaleScalesEveryClassAndModeAboutTheOrigin)
{
    SettingsGuard guard;
    for (const WireCase& c : OrdinaryWires()) {
        auto before = c.make();
        auto after = c.make();
        Selected sel(*after);
        // The per-axis factors of 5 must have no effect in this mode; if they were used, the
        // factor 2 in the comparison would not match. The two zeros before them keep the section
        // and its coating unscaled.
        ScaleCurrentWire(ScaleMode::SingleFactor, 2.0, 0, 0, 5.0, 5.0, 5.0);
        ExpectMappedCurve(
            *before, *after,
            [](Wire::Point3 p) {
                return Wire::Point3{2 * p[0], 2 * p[1], 2 * p[2]};
            },
            c.name);
        // With the section flag at 0 only the path of the wire grows, so the equivalent radius
        // must be exactly the old one.
        EXPECT_EQ(after->EquivalentRadius, before->EquivalentRadius) << c.name;
    }
}

// Every class and mode turns as a rigid body about the coordinate axes and
// about a skew axis through a point off the origin: a curve built from an
// axis and a turn about it (circles, helices, spirals) keeps its frame
// turned with it, not rebuilt from the turned axis alone.
TEST(WireTransforms, RotationTurnsEveryClassAndModeRigidly)
{
    SettingsGuard guard;
    struct Axis {
        const char* name;
        double angle, theta, phi;
        Wire::Point3 through;
    };
    // Theta is the angle of the axis from z and phi its azimuth, so Pi / 2 and 0 mean the x axis.
    // The first three axes pass through the origin; only the skew one shows whether the offset of
    // the axis is taken into account.
    const Axis axes[] = {
        {"x", std::numbers::pi / 2, std::numbers::pi / 2, 0.0, {0, 0, 0}},
        {"y", 0.6, std::numbers::pi / 2, std::numbers::pi / 2, {0, 0, 0}},
        {"z", -1.1, 0.0, 0.0, {0, 0, 0}},
        {"skew", 0.9, 0.7, 2.1, {1.0, -0.5, 0.25}},
    };
    for (const Axis& axis : axes) {
        // The point arrives by value and is overwritten in that copy. Mind the argument order:
        // RotatePointAboutAxis takes the axis point first, then theta, phi and the angle, while
        // RotateCurrentWire takes the angle, theta and phi first and the axis point last.
        auto turn = [&](Wire::Point3 p) {
            RotatePointAboutAxis(p[0], p[1], p[2], axis.through[0], axis.through[1],
                                 axis.through[2], axis.theta, axis.phi, axis.angle, p[0], p[1],
                                 p[2]);
            return p;
        };
        for (const WireCase& c : OrdinaryWires()) {
            auto before = c.make();
            auto after = c.make();
            Selected sel(*after);
            RotateCurrentWire(axis.angle, axis.theta, axis.phi, axis.through[0], axis.through[1],
                              axis.through[2]);
            ExpectMappedCurve(*before, *after, turn, c.name + " about " + axis.name);
            // Turned twice, the wire still is the twice-turned original.
            RotateCurrentWire(axis.angle, axis.theta, axis.phi, axis.through[0], axis.through[1],
                              axis.through[2]);
            // The second turn starts from the definition that the first one stored, so this shows
            // that the rebuilt wire carries its full orientation and not just the right points.
            ExpectMappedCurve(
                *before, *after, [&](Wire::Point3 p) { return turn(turn(p)); },
                c.name + " twice about " + axis.name);
        }
    }
}

// Scaling by a negative factor mirrors every class through the origin.
TEST(WireTransforms, NegativeUniformScaleMirrorsEveryClassThroughTheOrigin)
{
    SettingsGuard guard;
    for (const WireCase& c : OrdinaryWires()) {
        auto before = c.make();
        auto after = c.make();
        Selected sel(*after);
        // The factor -0.5 takes (1, 2, 3) to (-0.5, -1, -1.5). Such a mirroring reverses the
        // handedness of a helix, which no rotation can do, so scaling the sizes and turning the
        // axis is not enough.
        ScaleCurrentWire(ScaleMode::SingleFactor, -0.5, 0, 0, 1.0, 1.0, 1.0);
        ExpectMappedCurve(
            *before, *after,
            [](Wire::Point3 p) {
                return Wire::Point3{-0.5 * p[0], -0.5 * p[1], -0.5 * p[2]};
            },
            c.name);
    }
}

// ---------------------------------------------------------------------------
// Rotation
// ---------------------------------------------------------------------------

TEST(WireTransforms, QuarterTurnAboutZAddsAQuarterToTheAzimuthOfALine)
{
    SettingsGuard guard;
    struct Case {
        double phi, expectedPhi;
    };
    // The second case crosses the full turn: 5.0 + Pi / 2 is about 6.571, beyond 2 Pi, so the
    // stored azimuth must wrap to about 0.288.
    for (const Case& c : {Case{0.3, 0.3 + std::numbers::pi / 2},
                          Case{5.0, 5.0 + std::numbers::pi / 2 - 2 * std::numbers::pi}}) {
        Linear w;
        w.SetSectionAndMaterial(3, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        w.SetByLengthAndAngles(1.0, 0.0, 0.5, c.phi, 1.1, 2.5, true);
        Selected sel(w);
        RotateCurrentWire(std::numbers::pi / 2, 0.0, 0.0, 0.0, 0.0, 0.0);
        // The line must keep the way it was defined and not fall back to two end points, because
        // the values checked below only have their meaning in this mode.
        EXPECT_EQ(w.Mode, Linear::ByLengthAndAngles);
        ASSERT_EQ(w.DefiningValues.size(), 3u);
        EXPECT_NEAR(w.DefiningValues[0], c.expectedPhi, 1e-12) << c.phi;
        EXPECT_NEAR(w.DefiningValues[1], 1.1, 1e-12);
        // The length is compared exactly: a rotation has to carry it over, not compute it again
        // from the turned end points.
        EXPECT_EQ(w.DefiningValues[2], 2.5);
        ExpectPoint(w.Start, {0.0, 1.0, 0.5}, 1e-15, "start");
        // This is the horizontal part of the length. A quarter turn takes the horizontal offset (r
        // cos phi, r sin phi) to (-r sin phi, r cos phi), which is then added to the turned start
        // point (0, 1, 0.5).
        const double r = 2.5 * std::sin(1.1);
        ExpectPoint(w.End,
                    {-r * std::sin(c.phi), 1.0 + r * std::cos(c.phi), 0.5 + 2.5 * std::cos(1.1)},
                    1e-12, "end");
    }
}

TEST(WireTransforms, RotatingAHelixAboutItsOwnAxisMovesItsStartAndKeepsItsAxis)
{
    SettingsGuard guard;
    Helix h;
    h.SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    h.SetByStartRadiusPitchTurns(1.0, 0.5, 0.0, 0.4, 0.2, 3.0, 0.6, 0.8, 0.0, true);
    // Copies, because the rotation rewrites both members of the helix.
    const Wire::Point3 center = h.Center;
    const Wire::Point3 start = h.Start;
    Selected sel(h);
    // The direction is passed as theta 0.8 and phi 0.6, the reverse of the order in which the
    // helix was given them and stores them in DefiningValues.
    RotateCurrentWire(std::numbers::pi / 3, 0.8, 0.6, center[0], center[1], center[2]);
    EXPECT_NEAR(h.DefiningValues[0], 0.6, 1e-12);
    EXPECT_NEAR(h.DefiningValues[1], 0.8, 1e-12);
    EXPECT_EQ(h.Radius, 0.4);
    EXPECT_EQ(h.Pitch, 0.2);
    EXPECT_EQ(h.Turns, 3.0);
    Wire::Point3 expected = start;
    RotatePointAboutAxis(start[0], start[1], start[2], center[0], center[1], center[2], 0.8, 0.6,
                         std::numbers::pi / 3, expected[0], expected[1], expected[2]);
    ExpectPoint(h.Start, expected, 1e-12, "start");
    // Guards against a rotation that does nothing. The start lies 0.4 from the axis, so a turn of
    // Pi / 3 moves it by a chord of 2 * 0.4 * sin(Pi / 6) = 0.4.
    EXPECT_GT(std::hypot(h.Start[0] - start[0], h.Start[1] - start[1], h.Start[2] - start[2]), 0.3);
}

TEST(WireTransforms, RotationTurnsDirectionVectorsAboutTheOrigin)
{
    SettingsGuard guard;
    Circle c;
    c.SetSectionAndMaterial(8, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    c.SetByCenterRadiusVector(2.0, 0.0, 0.0, 0.5, 1.0, 0.0, 0.0, 0.25, true);
    Selected sel(c);
    RotateCurrentWire(std::numbers::pi / 2, 0.0, 0.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(c.DefiningValues.size(), 4u);
    // The first three defining values are the normal. It turns from (1, 0, 0) to (0, 1, 0) as a
    // direction, while the centre turns as a point from (2, 0, 0) to (0, 2, 0).
    ExpectPoint({c.DefiningValues[0], c.DefiningValues[1], c.DefiningValues[2]}, {0, 1, 0}, 1e-15,
                "normal");
    EXPECT_EQ(c.DefiningValues[3], 0.25);
    ExpectPoint(c.Center, {0, 2, 0}, 1e-15, "centre");
    EXPECT_EQ(c.Radius, 0.5);
}

// ---------------------------------------------------------------------------
// Scaling
// ---------------------------------------------------------------------------

TEST(WireTransforms, LineLengthModeAnchorsOneEndOfATwoPointLine)
{
    SettingsGuard guard;
    struct Case {
        double k;
        Wire::Point3 start, end;
    };
    // The sign of the factor selects the end that stays. With 3 the start is kept and the end
    // moves to x = 3; with -2 the end is kept at x = 1 and the start moves to 1 - 2 = -1. A factor
    // of 0 leaves the line as it was instead of collapsing it to a point.
    const Case cases[] = {
        {-2.0, {-1, 0, 0}, {1, 0, 0}},
        {3.0, {0, 0, 0}, {3, 0, 0}},
        {0.5, {0, 0, 0}, {0.5, 0, 0}},
        {0.0, {0, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        auto w = TwoPointLine({0, 0, 0}, {1, 0, 0});
        Selected sel(*w);
        // Both section flags are set on purpose, so the check of A below shows that this mode
        // ignores them.
        ScaleCurrentWire(ScaleMode::LineLength, c.k, 1, 1, 1, 1, 1);
        EXPECT_EQ(w->Start, c.start) << c.k;
        EXPECT_EQ(w->End, c.end) << c.k;
        EXPECT_EQ(w->A, 1e-3) << "the section is not scaled in this mode";
        // Five segments give a step of 1 / (5 + 1), whatever the factor is, because the parameter
        // range does not grow with the length.
        EXPECT_DOUBLE_EQ(w->Step, 1.0 / 6.0);
        ExpectPoint(PointOf(*w, 1.0), c.end, 0, "P(1)");
    }
}

TEST(WireTransforms, LineLengthAndPerAxisModesLeaveOtherWiresAlone)
{
    SettingsGuard guard;
    for (const WireCase& c : OrdinaryWires()) {
        auto w = c.make();
        const bool lineLength = c.name == "LinearTwoPoints";
        // The rfind call with position 0 tests for a name that begins with Quadratic. These flags
        // rely on the case names, so a new or renamed case that reacts to one of the two modes has
        // to be entered here.
        const bool perAxis =
            lineLength || c.name == "ArcThreePoints" || c.name.rfind("Quadratic", 0) == 0;
        // Taken once, before both scalings. They still serve for the second one, because a wire
        // that gets that far was left alone by the first.
        const Wire::Point3 start = w->Start, end = w->End;
        const std::vector<double> values = w->DefiningValues;
        Selected sel(*w);
        ScaleCurrentWire(ScaleMode::LineLength, 2.0, 1, 1, 2, 2, 2);
        if (!lineLength) {
            EXPECT_EQ(w->Start, start) << c.name;
            EXPECT_EQ(w->End, end) << c.name;
            EXPECT_EQ(w->DefiningValues, values) << c.name;
        }
        if (perAxis)
            continue;
        ScaleCurrentWire(ScaleMode::PerAxis, 2.0, 1, 1, 2, 1, 1);
        EXPECT_EQ(w->Start, start) << c.name;
        EXPECT_EQ(w->End, end) << c.name;
        EXPECT_EQ(w->DefiningValues, values) << c.name;
    }
}

TEST(WireTransforms, PerAxisModeScalesThePointsOfLinesArcsAndQuadratics)
{
    SettingsGuard guard;
    // Serves as the expected mapping for the quadratic's middle point: (0.5, 1, 0.2) goes to (1,
    // 0.5, -0.2). The negative z factor checks that mirroring along one axis is accepted.
    auto stretch = [](Wire::Point3 p) { return Wire::Point3{2 * p[0], 0.5 * p[1], -p[2]}; };
    auto line = TwoPointLine({1, 2, 3}, {-1, 4, 0.5});
    {
        Selected sel(*line);
        // The single factor 7 must be ignored in this mode. The start (1, 2, 3) becomes (2, 1,
        // -3), and the section stays as it is although its flags are set.
        ScaleCurrentWire(ScaleMode::PerAxis, 7.0, 1, 1, 2.0, 0.5, -1.0);
    }
    EXPECT_EQ(line->Start, (Wire::Point3{2, 1, -3}));
    EXPECT_EQ(line->End, (Wire::Point3{-2, 2, -0.5}));
    EXPECT_EQ(line->A, 1e-3);

    auto q = Build<Quadratic>(
        9, [](Quadratic& w) { w.SetByThreePoints(0, 0, 0, 0.5, 1, 0.2, 1, 0, 0, true); });
    {
        Selected sel(*q);
        ScaleCurrentWire(ScaleMode::PerAxis, 7.0, 1, 1, 2.0, 0.5, -1.0);
    }
    ExpectPoint(static_cast<Quadratic&>(*q).Middle, stretch({0.5, 1, 0.2}), 0, "middle");

    auto arc = Build<ArcCurve>(
        6, [](ArcCurve& w) { w.SetByThreePoints(1, 0, 0, 0, 1, 0, -1, 0, 0, true); });
    {
        Selected sel(*arc);
        ScaleCurrentWire(ScaleMode::PerAxis, 7.0, 1, 1, 2.0, 0.5, -1.0);
    }
    // Only the three defining points are compared, not the points between them: the arc is built
    // again through the scaled points, so the rest of the curve need not be the stretched old
    // curve.
    ExpectPoint(arc->Start, {2, 0, 0}, 0, "arc start");
    ExpectPoint(arc->End, {-2, 0, 0}, 0, "arc end");
    ExpectPoint({arc->DefiningValues[0], arc->DefiningValues[1], arc->DefiningValues[2]},
                {0, 0.5, 0}, 0, "arc second point");
}

TEST(WireTransforms, UniformScaleDoublesACircleAndPerAxisLeavesIt)
{
    SettingsGuard guard;
    Circle c;
    c.SetSectionAndMaterial(8, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    c.SetByCenterRadiusAngles(1.0, 2.0, -0.5, 0.3, 0.4, 0.9, 0.2, true);
    Selected sel(c);
    // Stretching a circle along one axis would give an ellipse, which a centre and a radius cannot
    // describe, so the wire must stay untouched.
    ScaleCurrentWire(ScaleMode::PerAxis, 2.0, 0, 0, 2.0, 1.0, 1.0);
    EXPECT_EQ(c.Radius, 0.3);
    EXPECT_EQ(c.Center, (Wire::Point3{1.0, 2.0, -0.5}));
    ScaleCurrentWire(ScaleMode::SingleFactor, 2.0, 0, 0, 1, 1, 1);
    EXPECT_EQ(c.Radius, 0.6);
    EXPECT_EQ(c.Center, (Wire::Point3{2.0, 4.0, -1.0}));
    // The remaining defining values are angles, which a uniform scaling does not change.
    EXPECT_EQ(c.DefiningValues, (std::vector<double>{0.4, 0.9, 0.2}));
}

TEST(WireTransforms, UniformScaleKeepsTurnsAndScalesSizes)
{
    SettingsGuard guard;
    Helix h;
    h.SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    h.SetByStartEndRadiusTurns(0, 0, 0, 0.2, 0.1, 2, 0.4, -3, 0.5, true);
    {
        Selected sel(h);
        ScaleCurrentWire(ScaleMode::SingleFactor, 3.0, 0, 0, 1, 1, 1);
    }
    // The number of turns is a count and its sign gives the winding sense, so it must survive
    // exactly while the radius grows from 0.4 to 1.2.
    EXPECT_EQ(h.Turns, -3.0);
    EXPECT_NEAR(h.Radius, 1.2, 1e-15);
    ExpectPoint(h.End, {0.6, 0.3, 6}, 1e-15, "end");
    EXPECT_EQ(h.DefiningValues, (std::vector<double>{0.5}));

    Archspiral s;
    s.SetSectionAndMaterial(20, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    s.SetByStartRadiusPitchTurns(1, 0, 0, 0.2, 0.3, 3, 0.3, 0.6, 0.2, true);
    {
        Selected sel(s);
        ScaleCurrentWire(ScaleMode::SingleFactor, 2.0, 0, 0, 1, 1, 1);
    }
    EXPECT_EQ(s.Turns, 3.0);
    // Doubling a double is exact, so these sizes can be compared for equality; the factor 3 above
    // needs a tolerance.
    EXPECT_EQ(s.StartRadius, 0.4);
    EXPECT_EQ(s.Pitch, 0.6);
    EXPECT_EQ(s.Start, (Wire::Point3{2, 0, 0}));
}

TEST(WireTransforms, SectionFlagScalesTheSectionAndTheCoatingOnlyWithItsFlag)
{
    SettingsGuard guard;
    AppSettings.EnvironmentKind = 0;
    // The section flag is 1 in both passes and only the coating flag changes, which shows that the
    // coating does not follow the section on its own.
    for (std::uint8_t coating : {std::uint8_t{0}, std::uint8_t{1}}) {
        auto w = Build<Linear>(7, [](Linear& l) { l.SetByTwoPoints(0, 0, 0, 1, 0, 0, true); });
        // Read before the scaling, because the transform updates the wire in place.
        const double radius = w->EquivalentRadius;
        Selected sel(*w);
        ScaleCurrentWire(ScaleMode::SingleFactor, 2.0, 1, coating, 1, 1, 1);
        EXPECT_EQ(w->A, 4e-3);
        EXPECT_EQ(w->B, 2e-3);
        EXPECT_NEAR(w->EquivalentRadius, 2 * radius, 1e-15);
        // The coating thickness 4e-4 stays without its flag and doubles to 8e-4 with it.
        EXPECT_EQ(w->CoatingThickness, coating ? 8e-4 : 4e-4);
        EXPECT_EQ(w->Section, SectionKind::Rectangular);
        EXPECT_EQ(w->N, 7);
        // Resistivity and permittivity are material constants, not lengths, so the factor must not
        // reach them.
        EXPECT_EQ(w->Resistivity, 1.74e-8);
        EXPECT_EQ(w->CoatingPermittivity, 3.5);
        EXPECT_EQ(w->End, (Wire::Point3{2, 0, 0}));
    }
}

// ---------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------

TEST(WireTransforms, ACopyCarriesNoLoadsOrSourcesAndJoinsItsOriginalInPlace)
{
    SettingsGuard guard;
    // Differs from the colour given to the original below, so the check on the copy can tell that
    // it takes the foreground colour from the settings and does not inherit.
    AppSettings.ForegroundColor = 0x00336699;
    // Both extents start at 0 so that their growth through the new wire can be seen.
    AppSettings.ViewExtent = 0.0f;
    AppSettings.ViewExtentNegative = 0.0f;
    ConnectList connections;
    WireList list;
    // Attached before the wires are appended, because the connections checked below are recorded
    // in this list.
    list.SetConnectList(&connections);

    auto original = TwoPointLine({0, 0, 0}, {2, 0, 0}, 5);
    original->Color = 0x000000FF;
    auto load = std::make_unique<WireLoad>();
    load->R = 50;
    original->SetLoad(std::move(load), 1);
    auto source = std::make_unique<WireSource>();
    source->Amplitude = 1;
    original->SetSource(std::move(source), 2);
    // The list takes ownership on Append and leaves the unique_ptr empty, so the plain pointer has
    // to be fetched first.
    Wire* orig = original.get();
    list.Append(std::move(original));

    Selected sel(*orig);
    // With a shift of 0 the copy lies exactly on its original, so both pairs of ends meet and two
    // connections must result.
    CopyCurrentWire(list, 0, 0, 0);
    EXPECT_EQ(CurrentWire, orig);
    ASSERT_NE(orig->Next, nullptr);
    const Wire& copy = *orig->Next;
    EXPECT_EQ(copy.Kind, WireKind::Linear);
    EXPECT_EQ(copy.Loads, nullptr);
    EXPECT_EQ(copy.Sources, nullptr);
    EXPECT_EQ(copy.Color, 0x00336699u);
    EXPECT_EQ(copy.N, 5);
    EXPECT_EQ(copy.EquivalentRadius, 1e-3);
    EXPECT_EQ(copy.Start, orig->Start);
    EXPECT_EQ(copy.End, orig->End);
    // The total counts segments, 5 for each of the two wires.
    EXPECT_EQ(list.Total(), 10);
    EXPECT_EQ(AppSettings.ViewExtent, 2.0f);

    // The copy is the first wire in both connections. Ends are numbered 0 for the start and 1 for
    // the end, and like ends are joined.
    ASSERT_EQ(connections.Count(), 2);
    const Connection* first = connections.Head();
    EXPECT_EQ(first->WireA, &copy);
    EXPECT_EQ(first->WireB, orig);
    EXPECT_EQ(first->EndA, 0);
    EXPECT_EQ(first->EndB, 0);
    const Connection* second = first->Next;
    EXPECT_EQ(second->WireA, &copy);
    EXPECT_EQ(second->WireB, orig);
    EXPECT_EQ(second->EndA, 1);
    EXPECT_EQ(second->EndB, 1);
}

TEST(WireTransforms, CopyTranslatesEveryClassAndModeAndKeepsTheSection)
{
    SettingsGuard guard;
    for (const WireCase& c : OrdinaryWires()) {
        WireList list;
        auto w = c.make();
        Wire* source = w.get();
        // The wire is owned by the list from here on; the pointer fetched above stays valid
        // because Append moves the ownership and not the object.
        list.Append(std::move(w));
        Selected sel(*source);
        CopyCurrentWire(list, 1.0, -2.0, 0.5);
        ASSERT_NE(source->Next, nullptr) << c.name;
        const Wire& copy = *source->Next;
        // The original itself serves as the reference, since copying must not change it. The copy
        // is found directly behind it in the list.
        ExpectMappedCurve(
            *source, copy,
            [](Wire::Point3 p) {
                return Wire::Point3{p[0] + 1, p[1] - 2, p[2] + 0.5};
            },
            c.name);
        EXPECT_EQ(copy.DefiningValues.size(), source->DefiningValues.size()) << c.name;
        EXPECT_EQ(copy.A, source->A) << c.name;
        EXPECT_EQ(copy.B, source->B) << c.name;
        EXPECT_EQ(copy.CoatingThickness, source->CoatingThickness) << c.name;
        EXPECT_EQ(copy.CoatingPermeability, source->CoatingPermeability) << c.name;
        EXPECT_EQ(copy.EquivalentRadius, source->EquivalentRadius) << c.name;
        // Compared exactly, because the copy takes over these values instead of deriving them from
        // the shifted points.
        EXPECT_EQ(copy.Step, source->Step) << c.name;
    }
}

TEST(WireTransforms, NothingHappensWithoutACurrentWire)
{
    // Saved and restored by hand, as Selected takes a reference and cannot select nothing. The
    // check below is an EXPECT, so a failure still reaches the line that restores the pointer.
    Wire* saved = CurrentWire;
    CurrentWire = nullptr;
    WireList list;
    MoveCurrentWire(1, 1, 1);
    RotateCurrentWire(1, 1, 1, 0, 0, 0);
    ScaleCurrentWire(0, 2, 1, 1, 1, 1, 1);
    CopyCurrentWire(list, 0, 0, 0);
    // An empty list shows that the copy returned without appending; for the other three calls the
    // test is that they do not follow the null pointer.
    EXPECT_EQ(list.Head(), nullptr);
    CurrentWire = saved;
}
