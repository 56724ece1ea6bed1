/*
 * Turns typed geometry texts into wires and placed wires back into texts, one definition class per
 * curve. Check refuses texts that cannot describe the curve, NewWire makes an empty wire of the
 * matching class, and Place converts the texts to metres and radians and runs one setter on that
 * wire, so Place relies on being given a wire of the class its own NewWire makes. The
 * TextsFromWire functions go the other way, reading the wire's fields and its defining values by
 * index; those indices have to match what the setters store. Each definition holds its own texts
 * and length factor and changes neither.
 */
#include "dialogs/curves/CurveDefinitions.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"

#include <cmath>
#include <numbers>

namespace {

// Multiplying by this takes typed degrees to radians, and dividing takes stored radians back: 90 *
// kDegree is pi / 2, and pi / 2 / kDegree shows 90 again.
constexpr double kDegree = std::numbers::pi / 180.0;

// Turns above this would take a wire's parameter past kMaxWireParameter,
// which no wire file accepts back.
constexpr double kMaxTurns = 65535.0;

QString Text(double value) { return FloatToText(value); }

// Reads all nine texts, so one that is no number throws ConversionError even when the chosen
// definition does not use its row. The values stay in the typed unit, with no length factor
// applied.
std::array<double, 9> NumbersOf(const std::array<QString, 9>& texts)
{
    std::array<double, 9> v{};
    for (std::size_t i = 0; i < 9; ++i)
        v[i] = TextToFloat(texts[i]);
    return v;
}

// The reverse of PointOfTexts: `p` is in metres and is multiplied by the factor, so 0.5 m with a
// factor of 1000 is written as 500.
void WritePoint(std::array<QString, 3>& texts, const Wire::Point3& p, double lengthFactor)
{
    for (std::size_t i = 0; i < 3; ++i)
        texts[i] = Text(p[i] * lengthFactor);
}

void WritePoint(std::array<QString, 9>& texts, int row, const Wire::Point3& p, double lengthFactor)
{
    // Row 0 fills texts 0 to 2, row 1 texts 3 to 5 and row 2 texts 6 to 8, the same order
    // PointOfTexts reads them in.
    for (std::size_t i = 0; i < 3; ++i)
        texts[3 * row + i] = Text(p[i] * lengthFactor);
}

// The point's three texts compared as numbers, pair by pair: true when all
// three pairs are equal.
bool SamePoint(const std::array<QString, 3>& a, const std::array<QString, 3>& b)
{
    // Comparing numbers rather than strings makes "1" and "1.0" the same coordinate. The loop
    // stops at the first pair that differs, so a later text that is no number is not noticed here.
    for (std::size_t i = 0; i < 3; ++i)
        if (TextToFloat(a[i]) != TextToFloat(b[i]))
            return false;
    return true;
}

// The geometry tab is the default because most checks concern it; the null vector checks pass the
// orientation tab instead, so the user lands on the edits to correct.
CheckFailure Fail(const QString& message, CurveTab tab = CurveTab::Geometry)
{
    return CheckFailure{message, tab};
}

const QString kPointsInLine = QStringLiteral("Points are on a straight line");
const QString kSamePoints = QStringLiteral("Start Point equal to End Point");

// The preview and OK word the same failure with different capitals, so both forms are kept side by
// side.
QString TurnsMessage(bool preview)
{
    return preview ? QStringLiteral("Invalid Number of Turns")
                   : QStringLiteral("Invalid number of turns");
}

QString NullVectorMessage(bool preview)
{
    return preview ? QStringLiteral("Null Direction Vector (Nx,Ny,Nz)")
                   : QStringLiteral("Null direction vector (Nx,Ny,Nz)");
}

double RaiseToTurns(double n, double turns)
{
    const double t = std::fabs(turns);
    return (t > 1.0 && n < t) ? std::ceil(t) : n;
}

}  // namespace

// Tests the x, y and z components of the cross product in turn and leaves at the first that is not
// 0. For (0,0,0), (1,0,0), (0,1,0) the z component is 1, so the points are not in line; with
// (2,0,0) as the third point all components are 0. Two equal points also count as in line. There
// is no tolerance, so points that are only nearly in line pass.
bool PointsInLine(const std::array<double, 9>& p)
{
    const double x1 = p[0], y1 = p[1], z1 = p[2];
    const double x2 = p[3], y2 = p[4], z2 = p[5];
    const double x3 = p[6], y3 = p[7], z3 = p[8];
    if ((y2 - y1) * (z3 - z1) - (y3 - y1) * (z2 - z1) != 0.0)
        return false;
    if ((z2 - z1) * (x3 - x1) - (z3 - z1) * (x2 - x1) != 0.0)
        return false;
    return (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1) == 0.0;
}

// ---------------------------------------------------------------------------
// Line
// ---------------------------------------------------------------------------

std::optional<CheckFailure> LineDefinition::Check(bool) const
{
    // The option is compared with the mode constants of Linear, so the order of the items in the
    // dialog has to match those constants. Equal end points would give a wire without length.
    if (t_.option == Linear::ByTwoPoints && SamePoint(t_.p1, t_.p2))
        return Fail(kSamePoints);
    // Only a length of exactly 0 is refused; a negative one passes this check.
    if (t_.option == Linear::ByLengthAndAngles && TextToFloat(t_.length) == 0.0)
        return Fail(QStringLiteral("Length equal to zero"));
    return std::nullopt;
}

std::unique_ptr<Wire> LineDefinition::NewWire() const { return std::make_unique<Linear>(); }

void LineDefinition::Place(Wire& wire, const std::optional<Wire::Point3>& first) const
{
    // The cast is unchecked: it holds because the wire is a Linear made by NewWire of this class.
    // The other Place methods rely on the same pairing.
    auto& line = static_cast<Linear&>(wire);
    // A given first point is already in metres, so it bypasses the texts and is not divided by the
    // factor. That keeps a pasted point exact instead of rounding it through its text.
    const Wire::Point3 s = first ? *first : PointOfTexts(t_.p1, lf_);
    if (t_.option == Linear::ByLengthAndAngles) {
        // Phi goes before theta here, and LineTextsFromWire reads them back in the same order,
        // from defining values 0 and 1, with the length in 2. Swapping a pair on one side only
        // would show a changed direction on Modify.
        line.SetByLengthAndAngles(s[0], s[1], s[2], TextToFloat(t_.phi) * kDegree,
                                  TextToFloat(t_.theta) * kDegree, TextToFloat(t_.length) / lf_,
                                  true);
    } else {
        const Wire::Point3 e = PointOfTexts(t_.p2, lf_);
        line.SetByTwoPoints(s[0], s[1], s[2], e[0], e[1], e[2], true);
    }
}

// Fills both end points in either mode, so a line defined by its length also shows the end point
// that came out of it. The texts arrive by value, which leaves the caller's copy alone.
LineTexts LineTextsFromWire(const Linear& wire, double lengthFactor, LineTexts t)
{
    t.option = wire.Mode;
    WritePoint(t.p1, wire.Start, lengthFactor);
    WritePoint(t.p2, wire.End, lengthFactor);
    if (wire.Mode == Linear::ByLengthAndAngles) {
        t.phi = Text(wire.DefiningValueOr0(0) / kDegree);
        t.theta = Text(wire.DefiningValueOr0(1) / kDegree);
        t.length = Text(wire.DefiningValueOr0(2) * lengthFactor);
    } else {
        // A line by two points has no angles or length among its defining values, so these texts
        // are set to 0 rather than kept from the base.
        t.phi = t.theta = t.length = QStringLiteral("0");
    }
    return t;
}

// ---------------------------------------------------------------------------
// Arc and quadratic curve
// ---------------------------------------------------------------------------

std::optional<CheckFailure> ArcDefinition::Check(bool) const
{
    // Applies to both options. With start, center and end a half circle is refused too, since its
    // three points are in line and fix no plane: (1,0,0), (0,0,0), (-1,0,0) give a cross product
    // of 0.
    if (PointsInLine(NumbersOf(t_.points)))
        return Fail(kPointsInLine);
    return std::nullopt;
}

std::unique_ptr<Wire> ArcDefinition::NewWire() const { return std::make_unique<ArcCurve>(); }

void ArcDefinition::Place(Wire& wire, const std::optional<Wire::Point3>& first) const
{
    auto& arc = static_cast<ArcCurve&>(wire);
    const Wire::Point3 p1 = first ? *first : PointOfTexts(t_.points, 0, lf_);
    const Wire::Point3 p2 = PointOfTexts(t_.points, 1, lf_);
    const Wire::Point3 p3 = PointOfTexts(t_.points, 2, lf_);
    // The middle row is the center for this option and a point on the arc for the other; the rows
    // are read alike and only the setter gives them their meaning.
    if (t_.option == ArcCurve::ByStartCenterEnd)
        arc.SetByStartCenterEnd(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2],
                                true);
    else
        arc.SetByThreePoints(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], true);
}

ThreePointTexts ArcTextsFromWire(const ArcCurve& wire, double lengthFactor, ThreePointTexts t)
{
    t.option = wire.Mode;
    // The first three defining values hold one point, whose meaning depends on the mode: the end
    // point for start, center and end, and the second point for three points. The remaining points
    // come from the wire's own fields.
    const Wire::Point3 defined{wire.DefiningValueOr0(0), wire.DefiningValueOr0(1),
                               wire.DefiningValueOr0(2)};
    WritePoint(t.points, 0, wire.Start, lengthFactor);
    if (wire.Mode == ArcCurve::ByStartCenterEnd) {
        WritePoint(t.points, 1, wire.Center, lengthFactor);
        WritePoint(t.points, 2, defined, lengthFactor);
    } else {
        WritePoint(t.points, 1, defined, lengthFactor);
        WritePoint(t.points, 2, wire.End, lengthFactor);
    }
    return t;
}

std::optional<CheckFailure> QuadraticDefinition::Check(bool) const
{
    if (PointsInLine(NumbersOf(t_.points)))
        return Fail(kPointsInLine);
    return std::nullopt;
}

std::unique_ptr<Wire> QuadraticDefinition::NewWire() const { return std::make_unique<Quadratic>(); }

void QuadraticDefinition::Place(Wire& wire, const std::optional<Wire::Point3>& first) const
{
    auto& curve = static_cast<Quadratic&>(wire);
    const Wire::Point3 p1 = first ? *first : PointOfTexts(t_.points, 0, lf_);
    const Wire::Point3 p2 = PointOfTexts(t_.points, 1, lf_);
    const Wire::Point3 p3 = PointOfTexts(t_.points, 2, lf_);
    curve.SetByThreePoints(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], true);
}

// All three points are fields of the wire, so no defining values are needed, and the option keeps
// the value of the base.
ThreePointTexts QuadraticTextsFromWire(const Quadratic& wire, double lengthFactor,
                                       ThreePointTexts t)
{
    WritePoint(t.points, 0, wire.Start, lengthFactor);
    WritePoint(t.points, 1, wire.Middle, lengthFactor);
    WritePoint(t.points, 2, wire.End, lengthFactor);
    return t;
}

// ---------------------------------------------------------------------------
// Circle
// ---------------------------------------------------------------------------

std::optional<CheckFailure> CircleDefinition::Check(bool preview) const
{
    // Every point text is read first, shown or not.
    const std::array<double, 9> p = NumbersOf(t_.points);
    // In this option the nine numbers read above are not used further; reading them still makes a
    // text in a hidden row throw when it is no number.
    if (t_.option == 0) {
        if (TextToFloat(t_.radius) <= 0.0)
            return Fail(preview ? QStringLiteral("Invalid Circle Radius")
                                : QStringLiteral("Invalid circle radius"));
        // The normal matters only when the direction is typed as a vector. With angles a null
        // vector left in the hidden edits is ignored.
        if (t_.direction == 1 && TextToFloat(t_.normal[0]) == 0.0 &&
            TextToFloat(t_.normal[1]) == 0.0 && TextToFloat(t_.normal[2]) == 0.0)
            return Fail(NullVectorMessage(preview), CurveTab::Orientation);
    } else if (t_.option == 1) {
        if (PointsInLine(p))
            return Fail(kPointsInLine);
    }
    return std::nullopt;
}

std::unique_ptr<Wire> CircleDefinition::NewWire() const { return std::make_unique<Circle>(); }

void CircleDefinition::Place(Wire& wire, const std::optional<Wire::Point3>& first) const
{
    auto& circle = static_cast<Circle&>(wire);
    // Row 0 is the center or the first point of the circle, depending on the option, so a pasted
    // point can replace either.
    const Wire::Point3 p1 = first ? *first : PointOfTexts(t_.points, 0, lf_);
    if (t_.option == 1) {
        const Wire::Point3 p2 = PointOfTexts(t_.points, 1, lf_);
        const Wire::Point3 p3 = PointOfTexts(t_.points, 2, lf_);
        circle.SetByThreePoints(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2],
                                true);
        return;
    }
    const double radius = TextToFloat(t_.radius) / lf_;
    if (t_.direction == 1) {
        // The normal is divided by the length factor like a point, and CircleTextsFromWire
        // multiplies it back: with a factor of 1000 a typed 1 reaches the setter as 0.001 and
        // shows as 1 again. Changing one side alone would break that round trip.
        const Wire::Point3 n = PointOfTexts(t_.normal, lf_);
        circle.SetByCenterRadiusVector(p1[0], p1[1], p1[2], radius, n[0], n[1], n[2],
                                       TextToFloat(t_.rotation) * kDegree, true);
    } else {
        circle.SetByCenterRadiusAngles(p1[0], p1[1], p1[2], radius, TextToFloat(t_.phi) * kDegree,
                                       TextToFloat(t_.theta) * kDegree,
                                       TextToFloat(t_.rotation) * kDegree, true);
    }
}

// A circle ends where it starts, so a single straight segment would have no length; a count of 1
// becomes 2.
double CircleDefinition::RaiseAutomaticCount(const Wire&, double n) const
{
    return n < 2.0 ? 2.0 : n;
}

CircleTexts CircleTextsFromWire(const Circle& wire, double lengthFactor, CircleTexts t)
{
    const auto dv = [&wire](std::size_t i) { return wire.DefiningValueOr0(i); };
    // Defining values 0 to 2 are the second point and 3 to 5 the third. The early return leaves
    // the radius, direction and angle texts as they were in the base.
    if (wire.Mode == Circle::ByThreePoints) {
        t.option = 1;
        WritePoint(t.points, 0, wire.Start, lengthFactor);
        WritePoint(t.points, 1, {dv(0), dv(1), dv(2)}, lengthFactor);
        WritePoint(t.points, 2, {dv(3), dv(4), dv(5)}, lengthFactor);
        return t;
    }
    t.option = 0;
    WritePoint(t.points, 0, wire.Center, lengthFactor);
    t.radius = Text(wire.Radius * lengthFactor);
    // The rotation sits at index 3 after a vector but at index 2 after the two angles, so the mode
    // has to be tested before any of these values is read.
    if (wire.Mode == Circle::ByCenterRadiusVector) {
        t.direction = 1;
        WritePoint(t.normal, {dv(0), dv(1), dv(2)}, lengthFactor);
        t.rotation = Text(dv(3) / kDegree);
    } else {
        t.direction = 0;
        t.phi = Text(dv(0) / kDegree);
        t.theta = Text(dv(1) / kDegree);
        t.rotation = Text(dv(2) / kDegree);
    }
    return t;
}

// ---------------------------------------------------------------------------
// Helix
// ---------------------------------------------------------------------------

std::optional<CheckFailure> HelixDefinition::Check(bool preview) const
{
    const QString radiusMessage =
        preview ? QStringLiteral("Invalid Helix Radius") : QStringLiteral("Invalid helix radius");
    if (t_.option == 0) {
        if (TextToFloat(t_.radius) <= 0.0)
            return Fail(radiusMessage);
        // This option takes fractions of a turn but no negative number. The pitch is tested after
        // the turns because a pitch of 0 is allowed up to one turn: 1 turn passes, 1.5 turns are
        // refused.
        const double turns = TextToFloat(t_.turns);
        if (turns <= 0.0 || turns > kMaxTurns)
            return Fail(TurnsMessage(preview));
        // With no pitch every turn after the first lies on the first.
        if (turns > 1.0 && TextToFloat(t_.pitch) == 0.0)
            return Fail(preview ? QStringLiteral("Invalid Pitch")
                                : QStringLiteral("Invalid pitch"));
        if (t_.direction == 1 && TextToFloat(t_.axis[0]) == 0.0 && TextToFloat(t_.axis[1]) == 0.0 &&
            TextToFloat(t_.axis[2]) == 0.0)
            return Fail(NullVectorMessage(preview), CurveTab::Orientation);
    } else if (t_.option == 1) {
        if (TextToFloat(t_.radius2) <= 0.0)
            return Fail(radiusMessage);
        // Rounds up as Place does, so the check sees the number the setter will get: 2.3 becomes 3
        // and -2.5 becomes -2. A text of -0.5 rounds to zero and is refused. Negative turns are
        // allowed in this option.
        const double turns = std::ceil(TextToFloat(t_.turns2));
        if (turns == 0.0 || std::fabs(turns) > kMaxTurns)
            return Fail(TurnsMessage(preview));
        if (SamePoint(t_.p1, t_.p2))
            return Fail(kSamePoints);
    }
    return std::nullopt;
}

std::unique_ptr<Wire> HelixDefinition::NewWire() const { return std::make_unique<Helix>(); }

void HelixDefinition::Place(Wire& wire, const std::optional<Wire::Point3>& first) const
{
    auto& helix = static_cast<Helix&>(wire);
    const Wire::Point3 s = first ? *first : PointOfTexts(t_.p1, lf_);
    if (t_.option == 1) {
        const Wire::Point3 e = PointOfTexts(t_.p2, lf_);
        // The rotation is the only typed value of this option that is kept as a defining value;
        // HelixTextsFromWire reads it from index 0 and takes the rest from the wire's fields.
        helix.SetByStartEndRadiusTurns(
            s[0], s[1], s[2], e[0], e[1], e[2], TextToFloat(t_.radius2) / lf_,
            std::ceil(TextToFloat(t_.turns2)), TextToFloat(t_.rotation2) * kDegree, true);
        return;
    }
    const double radius = TextToFloat(t_.radius) / lf_;
    const double pitch = TextToFloat(t_.pitch) / lf_;
    const double turns = TextToFloat(t_.turns);
    if (t_.direction == 1) {
        const Wire::Point3 a = PointOfTexts(t_.axis, lf_);
        helix.SetByStartRadiusPitchTurnsVector(s[0], s[1], s[2], radius, pitch, turns, a[0], a[1],
                                               a[2], TextToFloat(t_.rotation) * kDegree, true);
    } else {
        helix.SetByStartRadiusPitchTurns(
            s[0], s[1], s[2], radius, pitch, turns, TextToFloat(t_.phi) * kDegree,
            TextToFloat(t_.theta) * kDegree, TextToFloat(t_.rotation) * kDegree, true);
    }
}

// Takes the turns from the placed wire, not from the texts, so one rule serves both options. Place
// must have run on the wire before this.
double HelixDefinition::RaiseAutomaticCount(const Wire& wire, double n) const
{
    return RaiseToTurns(n, static_cast<const Helix&>(wire).Turns);
}

HelixTexts HelixTextsFromWire(const Helix& wire, double lengthFactor, HelixTexts t)
{
    const auto dv = [&wire](std::size_t i) { return wire.DefiningValueOr0(i); };
    WritePoint(t.p1, wire.Start, lengthFactor);
    if (wire.Mode == Helix::ByStartEnd) {
        t.option = 1;
        WritePoint(t.p2, wire.End, lengthFactor);
        t.radius2 = Text(wire.Radius * lengthFactor);
        // Shows the stored number of turns, which was rounded up on entry: a typed 2.3 comes back
        // as 3.
        t.turns2 = Text(wire.Turns);
        t.rotation2 = Text(dv(0) / kDegree);
        return t;
    }
    t.option = 0;
    t.radius = Text(wire.Radius * lengthFactor);
    t.pitch = Text(wire.Pitch * lengthFactor);
    t.turns = Text(wire.Turns);
    if (wire.Mode == Helix::ByAxisVector) {
        t.direction = 1;
        WritePoint(t.axis, {dv(0), dv(1), dv(2)}, lengthFactor);
        t.rotation = Text(dv(3) / kDegree);
    } else {
        t.direction = 0;
        t.phi = Text(dv(0) / kDegree);
        t.theta = Text(dv(1) / kDegree);
        t.rotation = Text(dv(2) / kDegree);
    }
    return t;
}

// ---------------------------------------------------------------------------
// Spirals
// ---------------------------------------------------------------------------

std::optional<CheckFailure> SpiralDefinition::Check(bool preview) const
{
    // Only the logarithmic spiral needs a positive start radius; the Archimedean one accepts 0,
    // and its radius is not tested here.
    if (log_ && TextToFloat(t_.radius) <= 0.0)
        return Fail(preview ? QStringLiteral("Invalid Start Radius")
                            : QStringLiteral("Invalid start radius"));
    // A pitch of 0 is refused for both spirals whatever the number of turns, unlike the helix; a
    // negative pitch passes.
    if (TextToFloat(t_.pitch) == 0.0) {
        if (log_)
            return Fail(preview ? QStringLiteral("Invalid Start Pitch")
                                : QStringLiteral("Invalid start pitch"));
        return Fail(preview ? QStringLiteral("Invalid Pitch") : QStringLiteral("Invalid pitch"));
    }
    const double turns = TextToFloat(t_.turns);
    if (turns <= 0.0 || turns > kMaxTurns)
        return Fail(TurnsMessage(preview));
    return std::nullopt;
}

std::unique_ptr<Wire> SpiralDefinition::NewWire() const
{
    if (log_)
        return std::make_unique<Logspiral>();
    return std::make_unique<Archspiral>();
}

void SpiralDefinition::Place(Wire& wire, const std::optional<Wire::Point3>& first) const
{
    // Both spiral classes are handled through their common base and share one setter, so `log_`
    // matters only when the wire is made and in the checks.
    auto& spiral = static_cast<SpiralCurve&>(wire);
    const Wire::Point3 s = first ? *first : PointOfTexts(t_.p1, lf_);
    spiral.SetByStartRadiusPitchTurns(
        s[0], s[1], s[2], TextToFloat(t_.radius) / lf_, TextToFloat(t_.pitch) / lf_,
        TextToFloat(t_.turns), TextToFloat(t_.phi) * kDegree, TextToFloat(t_.theta) * kDegree,
        TextToFloat(t_.rotation) * kDegree, true);
}

double SpiralDefinition::RaiseAutomaticCount(const Wire& wire, double n) const
{
    return RaiseToTurns(n, static_cast<const SpiralCurve&>(wire).Turns);
}

// Serves both spirals. The angles are defining values 0 to 2 in the order phi, theta, rotation,
// the order in which Place passes them.
SpiralTexts SpiralTextsFromWire(const SpiralCurve& wire, double lengthFactor, SpiralTexts t)
{
    WritePoint(t.p1, wire.Start, lengthFactor);
    t.radius = Text(wire.StartRadius * lengthFactor);
    t.pitch = Text(wire.Pitch * lengthFactor);
    t.turns = Text(wire.Turns);
    t.phi = Text(wire.DefiningValueOr0(0) / kDegree);
    t.theta = Text(wire.DefiningValueOr0(1) / kDegree);
    t.rotation = Text(wire.DefiningValueOr0(2) / kDegree);
    return t;
}
