/*
 * Judges the wires of a list against a horizontal ground plane and words the result for the user.
 * BelowGroundRefusal is the full path: it asks HasGroundPlane, collects wire numbers through
 * WiresBelowGround and WireBelowGround, and turns them into a text, where an empty text means no
 * objection. WireInGroundPlane and WiresLevelNearGround answer separate questions about wires in
 * or near the plane. The wires are only read, and the contact tolerance scales with the radius of
 * the wire at hand.
 */
#include "model/GroundEnds.h"

#include "model/Wire.h"
#include "model/WireList.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Points of a curved wire looked at per segment.
constexpr int kSamplesPerSegment = 8;
// Wires named by a list of numbers; the rest are counted.
constexpr std::size_t kNamedWires = 20;

// Whether the height `z` lies below the plane at `groundZ` and no ground
// contact of `wire` would take it (WireList::BuildGroundConnections).
bool Below(const Wire& wire, double z, double groundZ)
{
    // With an equivalent radius of 0.001 m the tolerance is 0.00005 m: over a ground at 0, an end
    // at -0.00004 passes and one at -0.0001 is below. A radius of 0 leaves no tolerance, so every
    // height under the plane counts.
    return z < groundZ && !(groundZ - z < 0.05 * wire.EquivalentRadius);
}

// True where `test` holds at some inner point of a curved wire, the
// points taken kSamplesPerSegment to a segment over its parameter range
// (the ends are the callers' to judge).
template <class Test>
bool AnyInnerPoint(const Wire& wire, Test test)
{
    // N = 0 is sampled as one segment, which also keeps the divisor below from being 0. Three
    // segments give 24 steps and so 23 inner points.
    const std::size_t samples =
        std::size_t{std::max<std::uint16_t>(wire.N, 1)} * kSamplesPerSegment;
    const double span = wire.T1 - wire.T0;
    for (std::size_t i = 1; i < samples; ++i) {
        const double t = wire.T0 + span * (static_cast<double>(i) / static_cast<double>(samples));
        double x, y, z, dx, dy, dz;
        wire.PointTangentAt(t, x, y, z, dx, dy, dz);
        if (test(z))
            return true;
    }
    return false;
}

}  // namespace

bool WireBelowGround(const Wire& wire, double groundZ)
{
    if (Below(wire, wire.Start[2], groundZ) || Below(wire, wire.End[2], groundZ))
        return true;
    // Height changes linearly along a straight wire, so its lowest point is an end and both have
    // passed. A curve can dip between its ends.
    if (wire.Kind == WireKind::Linear)
        return false;
    return AnyInnerPoint(wire, [&wire, groundZ](double z) { return Below(wire, z, groundZ); });
}

bool WireInGroundPlane(const Wire& wire, double groundZ)
{
    const auto inPlane = [&wire, groundZ](double z) {
        return std::abs(z - groundZ) < 0.05 * wire.EquivalentRadius;
    };
    if (!inPlane(wire.Start[2]) || !inPlane(wire.End[2]))
        return false;
    if (wire.Kind == WireKind::Linear)
        return true;
    // Looks for one inner point outside the tolerance band and negates the answer, so the sampling
    // stops at the first point that leaves the plane.
    return !AnyInnerPoint(wire, [&inPlane](double z) { return !inPlane(z); });
}

bool HasGroundPlane(std::int32_t environmentKind) { return environmentKind != 0; }

std::vector<std::size_t> WiresBelowGround(const WireList& wires, double groundZ)
{
    std::vector<std::size_t> numbers;
    std::size_t number = 1;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++number)
        if (WireBelowGround(*w, groundZ))
            numbers.push_back(number);
    return numbers;
}

std::vector<std::size_t> WiresLevelNearGround(const WireList& wires, double groundZ, double reach)
{
    std::vector<std::size_t> numbers;
    std::size_t number = 1;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++number) {
        Wire::Point3 a = w->SegmentEnd(0);
        for (std::uint16_t k = 1; k <= w->N; ++k) {
            const Wire::Point3 b = w->SegmentEnd(k);
            // At exactly 45 degrees the two extents are equal and the segment does not count as
            // level.
            const bool level = std::hypot(b[0] - a[0], b[1] - a[1]) > std::fabs(b[2] - a[2]);
            if (level && std::min(a[2], b[2]) - groundZ < reach) {
                numbers.push_back(number);
                // One matching segment is enough; going on could enter the same wire number twice.
                break;
            }
            a = b;
        }
    }
    return numbers;
}

QString WireNumbersText(const std::vector<std::size_t>& numbers)
{
    QStringList named;
    for (std::size_t i = 0; i < numbers.size() && i < kNamedWires; ++i)
        named << QString::number(numbers[i]);
    QString which = named.join(QStringLiteral(", "));
    // With 23 numbers this adds " and 3 more" after the first 20.
    if (numbers.size() > kNamedWires)
        which += QStringLiteral(" and %1 more").arg(numbers.size() - kNamedWires);
    return (numbers.size() == 1 ? QStringLiteral("Wire ") : QStringLiteral("Wires ")) + which;
}

QString BelowGroundText(const std::vector<std::size_t>& numbers, double groundZ)
{
    if (numbers.empty())
        return {};
    const bool one = numbers.size() == 1;
    return QStringLiteral("%1 %2 below the ground plane at z = %3 m. The thin-wire model "
                          "over a ground has no meaning for a wire under the plane, so the "
                          "model is not solved: raise %4 above the ground, or let %5 end on "
                          "it.")
        .arg(WireNumbersText(numbers), one ? QStringLiteral("goes") : QStringLiteral("go"),
             QString::number(groundZ, 'g', 6),
             one ? QStringLiteral("the wire") : QStringLiteral("the wires"),
             one ? QStringLiteral("it") : QStringLiteral("them"));
}

QString BelowGroundRefusal(const WireList& wires, std::int32_t environmentKind, double groundZ)
{
    if (!HasGroundPlane(environmentKind))
        return {};
    return BelowGroundText(WiresBelowGround(wires, groundZ), groundZ);
}
