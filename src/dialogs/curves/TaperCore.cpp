/*
 * Turns the typed texts of a tapered curve into a chain of wires, each with its own constant
 * radius and coating. RunTaperOk drives it: it checks the curve and the frame, asks the curve for
 * sample points, fills one spec per piece and builds every wire before it touches the list.
 * Neighbouring pieces share a sample, so the chain has no gaps. Samples relies on a passed Check,
 * since some of its divisions need what Check rules out. A failure at any step leaves the list as
 * it was.
 */
#include "dialogs/curves/TaperCore.h"

#include "dialogs/curves/CurveDefinitions.h"
#include "dialogs/curves/DrawingHost.h"
#include "model/ArcCurve.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/WireList.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

using Point3 = Wire::Point3;

constexpr double kTaperDegree = std::numbers::pi / 180.0;

Point3 Add(const Point3& a, const Point3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point3 Sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point3 Scale(const Point3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point3 Cross(const Point3& a, const Point3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Norm(const Point3& a) { return std::sqrt(Dot(a, a)); }

// Each failed geometry check goes through here and so names the Geometry tab as the place of the
// bad entry.
CheckFailure GeometryFailure(const QString& message) { return {message, CurveTab::Geometry}; }

// ---- Tapered line ----

class TaperLine : public TaperCurve {
public:
    TaperLine(TaperLineTexts texts, double lengthFactor) : t_(std::move(texts)), lf_(lengthFactor)
    {}
    TaperPiece PieceClass() const override { return TaperPiece::Linear; }
    std::optional<CheckFailure> Check() const override
    {
        // One differing coordinate is enough to pass. The texts are compared as numbers, and both
        // points carry the same unit, so no factor is needed.
        for (std::size_t i = 0; i < 3; ++i)
            if (TextToFloat(t_.p1[i]) != TextToFloat(t_.p2[i]))
                return std::nullopt;
        return GeometryFailure(QStringLiteral("Start Point equal to End Point"));
    }
    std::vector<Point3> Samples(unsigned pieces) const override
    {
        const Point3 p1 = PointOfTexts(t_.p1, lf_);
        const Point3 d = Sub(PointOfTexts(t_.p2, lf_), p1);
        // N pieces have N + 1 ends: with 4 pieces the samples lie at 0, 0.25, 0.5, 0.75 and 1 of
        // the way from p1 to p2.
        std::vector<Point3> s(pieces + 1);
        const double step = 1.0 / pieces;
        for (unsigned i = 0; i <= pieces; ++i)
            s[i] = Add(p1, Scale(d, i * step));
        return s;
    }

private:
    // Kept as typed; Check and Samples each parse them anew.
    TaperLineTexts t_;
    double lf_;
};

// ---- Tapered quadratic and arc: three typed points ----

class TaperThreePoint : public TaperCurve {
public:
    TaperThreePoint(bool arc, TaperThreePointTexts texts, double lengthFactor)
        : arc_(arc), t_(std::move(texts)), lf_(lengthFactor)
    {}
    TaperPiece PieceClass() const override
    {
        return arc_ ? TaperPiece::Arc : TaperPiece::Quadratic;
    }
    std::optional<CheckFailure> Check() const override
    {
        std::array<double, 9> p{};
        // Being in line does not depend on the unit, so the points are tested as typed. For an
        // arc, Samples divides by a cross product that would be zero for points in line.
        for (std::size_t i = 0; i < 9; ++i)
            p[i] = TextToFloat(t_.points[i]);
        if (PointsInLine(p))
            return GeometryFailure(QStringLiteral("Points are on a straight line"));
        return std::nullopt;
    }
    std::vector<Point3> Samples(unsigned pieces) const override
    {
        const Point3 p1 = Row(0), p2 = Row(1), p3 = Row(2);
        // Each piece needs a middle point besides its two ends. Even samples are the ends and odd
        // ones the middles, so 3 pieces take 7 samples.
        const unsigned m = 2 * pieces;
        std::vector<Point3> s(m + 1);
        if (!arc_) {
            const double step = 1.0 / m;
            for (unsigned i = 0; i <= m; ++i) {
                const double t = i * step;
                // The three weights add up to 1 and make the curve pass p1 at t = 0, p2 at t = 0.5
                // and p3 at t = 1. At t = 0.25 they are 0.375, 0.75 and -0.125.
                s[i] = Add(Add(Scale(p1, (2 * t - 1) * (t - 1)), Scale(p2, -4 * t * (t - 1))),
                           Scale(p3, t * (2 * t - 1)));
            }
            return s;
        }
        // The circle through the three points, in the plane they span.
        const Point3 d2 = Sub(p2, p1), d3 = Sub(p3, p1);
        // Its direction is the normal of the circle's plane, and its length is zero only for
        // points in line.
        const Point3 cross = Cross(d2, d3);
        const Point3 n = Scale(cross, 1.0 / Norm(cross));
        const double d = Norm(d2);
        Point3 u = Scale(d2, 1.0 / d);
        Point3 v = Cross(n, u);
        const double a = Dot(u, d3), b = Dot(v, d3);
        // In the frame with p1 as origin and u towards p2, the centre lies at (d/2, c), and c
        // follows from equal distances to p1 and p3 = (a, b). With d = 2, a = 1 and b = 1, c is 0:
        // the centre is midway between p1 and p2 and the radius is 1. The division holds because b
        // is the distance of p3 from the line through p1 and p2.
        const double c = (b + (a * a - d * a) / b) / 2.0;
        const Point3 centre = Add(Add(p1, Scale(u, d / 2.0)), Scale(v, c));
        const double radius = std::sqrt((d / 2.0) * (d / 2.0) + c * c);
        const Point3 r1 = Sub(p1, centre);
        // The frame is turned so that u points from the centre to p1; angle 0 then gives the start
        // point, and the angle of p3 is the whole sweep.
        u = Scale(r1, 1.0 / Norm(r1));
        v = Cross(n, u);
        const Point3 r3 = Sub(p3, centre);
        const double angle = AngleOf(Dot(u, r3), Dot(v, r3));
        const double step = angle / m;
        for (unsigned i = 0; i <= m; ++i)
            s[i] = Add(Add(centre, Scale(u, radius * std::cos(i * step))),
                       Scale(v, radius * std::sin(i * step)));
        return s;
    }

private:
    Point3 Row(int row) const { return PointOfTexts(t_.points, row, lf_); }

    // Selects both the piece class and the sampling: true for the circle through the points, false
    // for the second-order curve.
    bool arc_;
    TaperThreePointTexts t_;
    double lf_;
};

// ---- Tapered circle, helix and spirals: a frame from two angles and a
// rotation ----

class TaperRoundCurve : public TaperCurve {
public:
    TaperRoundCurve(TaperRound kind, TaperRoundTexts texts, double lengthFactor)
        : kind_(kind), t_(std::move(texts)), lf_(lengthFactor)
    {}
    TaperPiece PieceClass() const override { return TaperPiece::Arc; }
    // A circle needs no such test: RunTaperOk asks for at least 2 pieces, so one piece spans at
    // most half a turn and its middle stays off the chord.
    bool RefusesStraightPieces() const override { return kind_ != TaperRound::Circle; }

    std::optional<CheckFailure> Check() const override
    {
        switch (kind_) {
        case TaperRound::Circle:
            if (TextToFloat(t_.radius) <= 0.0)
                return GeometryFailure(QStringLiteral("Invalid circle radius"));
            break;
        case TaperRound::Helix: {
            if (TextToFloat(t_.radius) <= 0.0)
                return GeometryFailure(QStringLiteral("Invalid helix radius"));
            const double turns = TextToFloat(t_.turns);
            if (turns <= 0.0)
                return GeometryFailure(QStringLiteral("Invalid number of turns"));
            // With no pitch every turn after the first lies on the first.
            if (turns > 1.0 && TextToFloat(t_.pitch) == 0.0)
                return GeometryFailure(QStringLiteral("Invalid pitch"));
            break;
        }
        // The start radius is not tested here, since no formula divides by it; with 0 the spiral
        // winds out of the start point itself. A negative pitch passes and makes the radius
        // shrink.
        case TaperRound::ArchSpiral:
            if (TextToFloat(t_.pitch) == 0.0)
                return GeometryFailure(QStringLiteral("Invalid pitch"));
            if (TextToFloat(t_.turns) <= 0.0)
                return GeometryFailure(QStringLiteral("Invalid number of turns"));
            break;
        case TaperRound::LogSpiral:
            // The growth formula in Samples divides by the radius, so zero has to be refused here.
            if (TextToFloat(t_.radius) <= 0.0)
                return GeometryFailure(QStringLiteral("Invalid start radius"));
            if (TextToFloat(t_.pitch) == 0.0)
                return GeometryFailure(QStringLiteral("Invalid start pitch"));
            if (TextToFloat(t_.turns) <= 0.0)
                return GeometryFailure(QStringLiteral("Invalid number of turns"));
            break;
        }
        return std::nullopt;
    }

    std::vector<Point3> Samples(unsigned pieces) const override
    {
        const Point3 p0 = PointOfTexts(t_.p1, lf_);
        // Lengths are divided by the unit factor: 250 typed with a factor of 100 becomes 2.5.
        // Turns and angles take no factor.
        const double radius = TextToFloat(t_.radius) / lf_;
        // A circle is one turn without pitch, whatever the pitch and turns texts hold.
        const double pitch = kind_ == TaperRound::Circle ? 0.0 : TextToFloat(t_.pitch) / lf_;
        const double turns = kind_ == TaperRound::Circle ? 1.0 : TextToFloat(t_.turns);
        const double theta = TextToFloat(t_.theta) * kTaperDegree;
        const double phi = TextToFloat(t_.phi) * kTaperDegree;
        const double psi = TextToFloat(t_.rotation) * kTaperDegree;

        // u, v, n from the angles, u and v turned about n by psi.
        const AngleFrame f = FrameFromAngles(phi, theta);
        const Point3 n = f.rHat;
        // Rodrigues' formula for a turn by psi about the unit vector n. For x at right angles to n
        // the last term vanishes, and psi = 90 degrees gives the cross product of n and x.
        const auto turn = [&n, psi](const Point3& x) {
            return Add(Add(Scale(x, std::cos(psi)), Scale(Cross(n, x), std::sin(psi))),
                       Scale(n, Dot(n, x) * (1.0 - std::cos(psi))));
        };
        const Point3 u = turn(f.thetaHat);
        const Point3 v = turn(f.phiHat);

        const unsigned m = 2 * pieces;
        // The whole angle is spread over two steps per piece. With 3 turns and 6 pieces there are
        // 12 steps of 90 degrees, so each piece spans half a turn.
        const double step = 2.0 * std::numbers::pi * turns / m;
        std::vector<Point3> s(m + 1);
        for (unsigned i = 0; i <= m; ++i) {
            const double a = i * step;
            switch (kind_) {
            case TaperRound::Circle:
                // Here p0 is the centre. In the other kinds it is the start point, which is why
                // they subtract the radius along u.
                s[i] = Add(Add(p0, Scale(u, radius * std::cos(a))), Scale(v, radius * std::sin(a)));
                break;
            case TaperRound::Helix:
                // At a = 0 all three terms vanish and the sample is p0; each full turn then moves
                // it by one pitch along n.
                s[i] = Add(Add(Add(p0, Scale(u, radius * (std::cos(a) - 1.0))),
                               Scale(v, radius * std::sin(a))),
                           Scale(n, pitch * a / (2.0 * std::numbers::pi)));
                break;
            case TaperRound::ArchSpiral:
            case TaperRound::LogSpiral: {
                // Both spirals start at the typed radius and grow at first at the same rate, pitch
                // per turn. With radius 1 and pitch 1, one turn leads to 2 for the Archimedean and
                // to about 2.718 for the logarithmic spiral.
                const double r =
                    kind_ == TaperRound::ArchSpiral
                        ? radius + pitch * a / (2.0 * std::numbers::pi)
                        : radius * std::exp(pitch * a / (2.0 * std::numbers::pi * radius));
                // The centre lies one start radius behind p0 along u, so the first sample falls on
                // p0. Both spirals stay in the plane of u and v.
                s[i] = Add(Add(p0, Scale(u, r * std::cos(a) - radius)), Scale(v, r * std::sin(a)));
                break;
            }
            }
        }
        return s;
    }

private:
    TaperRound kind_;
    TaperRoundTexts t_;
    double lf_;
};

double Distance(const Point3& a, const Point3& b) { return Norm(Sub(a, b)); }

}  // namespace

std::unique_ptr<TaperCurve> MakeTaperLine(TaperLineTexts texts, double lengthFactor)
{
    return std::make_unique<TaperLine>(std::move(texts), lengthFactor);
}

std::unique_ptr<TaperCurve> MakeTaperQuadratic(TaperThreePointTexts texts, double lengthFactor)
{
    return std::make_unique<TaperThreePoint>(false, std::move(texts), lengthFactor);
}

std::unique_ptr<TaperCurve> MakeTaperArc(TaperThreePointTexts texts, double lengthFactor)
{
    return std::make_unique<TaperThreePoint>(true, std::move(texts), lengthFactor);
}

std::unique_ptr<TaperCurve> MakeTaperRound(TaperRound kind, TaperRoundTexts texts,
                                           double lengthFactor)
{
    return std::make_unique<TaperRoundCurve>(kind, std::move(texts), lengthFactor);
}

// Tells whether three samples fail to define an arc. The quotient below is the sine of the angle
// at start between the directions to middle and end, so the test does not depend on the size of
// the piece.
bool SamplesInLine(const Point3& start, const Point3& middle, const Point3& end)
{
    const Point3 d2 = Sub(middle, start), d3 = Sub(end, start);
    const double n2 = Norm(d2), n3 = Norm(d3);
    // A sample that falls on the start leaves no direction to compare, and the division below
    // would be by zero.
    if (n2 == 0.0 || n3 == 0.0)
        return true;
    // Written as a negated comparison so that a NaN, for which any comparison is false, also
    // counts as in line.
    return !(Norm(Cross(d2, d3)) / (n2 * n3) >= 1e-9);
}

// Builds one wire from its spec without touching the list, so the caller can still drop it. The
// middle point is read for curves and arcs only.
std::unique_ptr<Wire> MakeTaperPiece(const TaperPieceSpec& p)
{
    std::unique_ptr<Wire> wire;
    const auto attributes = [&p](Wire& w) {
        w.SetSectionAndMaterial(p.count, SectionKind::Circular, p.radius, 0.0, p.resistivity,
                                p.permittivity, p.permeability, p.thickness);
    };
    switch (p.kind) {
    case TaperPiece::Linear: {
        auto line = std::make_unique<Linear>();
        attributes(*line);
        line->SetByTwoPoints(p.start[0], p.start[1], p.start[2], p.end[0], p.end[1], p.end[2],
                             true);
        wire = std::move(line);
        break;
    }
    case TaperPiece::Quadratic: {
        auto curve = std::make_unique<Quadratic>();
        attributes(*curve);
        curve->SetByThreePoints(p.start[0], p.start[1], p.start[2], p.middle[0], p.middle[1],
                                p.middle[2], p.end[0], p.end[1], p.end[2], true);
        wire = std::move(curve);
        break;
    }
    case TaperPiece::Arc: {
        auto arc = std::make_unique<ArcCurve>();
        attributes(*arc);
        arc->DefiningValues = {p.middle[0], p.middle[1], p.middle[2]};
        arc->SetByThreePoints(p.start[0], p.start[1], p.start[2], p.middle[0], p.middle[1],
                              p.middle[2], p.end[0], p.end[1], p.end[2], true);
        wire = std::move(arc);
        break;
    }
    }
    // Every second piece gets another colour, which keeps neighbours apart on screen; pieces 0, 2,
    // 4 keep the colour they were built with.
    if (p.index % 2 == 1)
        wire->Color = kTaperOddColor;
    return wire;
}

void AddTaperPiece(WireList& list, std::unique_ptr<Wire> piece)
{
    // This has to come before the append, because the move leaves piece empty.
    piece->ExtendViewExtent();
    list.Append(std::move(piece));
}

// Checks run in a fixed order and the first failure is the one reported: geometry, wire count,
// segments, radii, then coating. The sampled pieces are checked after that, and the list changes
// only at the end.
TaperOkOutcome RunTaperOk(const TaperCurve& curve, const TaperFrameTexts& frame,
                          const CurveUnits& units, WireList& list)
{
    TaperOkOutcome outcome;
    // No wire has been appended at any place this is called, so a failed outcome carries an empty
    // appended list.
    const auto fail = [&outcome](const QString& message, CurveTab tab) {
        outcome.failure = CheckFailure{message, tab};
        return outcome;
    };
    if (auto failure = curve.Check()) {
        outcome.failure = failure;
        return outcome;
    }

    const bool straight = curve.PieceClass() == TaperPiece::Linear;
    // Three-point members take 2N + 1 samples, so 2N must fit 16 bits too.
    const double maxPieces = straight ? 65535.0 : 32767.0;
    const double wires = TextToFloat(frame.wires);
    // A fraction is rounded up, so 1.2 means 2 wires. Values up to 1 are refused, which also keeps
    // the divisor of the taper share at 1 or more.
    if (wires <= 1.0 || std::ceil(wires) > maxPieces)
        return fail(TaperMessage::InvalidWires, CurveTab::Attributes);
    const double seg = TextToFloat(frame.seg);
    // A count is whole: a fraction is refused, not rounded.
    if (seg < 0.0 || seg != std::trunc(seg) || seg > kMaxSegmentCount)
        return fail(TaperMessage::InvalidSegments, CurveTab::Attributes);
    if (TextToFloat(frame.startRadius) <= 0.0)
        return fail(QStringLiteral("Invalid cross section start radius"), CurveTab::Attributes);
    if (TextToFloat(frame.endRadius) <= 0.0)
        return fail(QStringLiteral("Invalid cross section end radius"), CurveTab::Attributes);
    if (TextToFloat(frame.startThick) < 0.0)
        return fail(QStringLiteral("Invalid coating start thickness"), CurveTab::Materials);
    if (TextToFloat(frame.endThick) < 0.0)
        return fail(QStringLiteral("Invalid coating end thickness"), CurveTab::Materials);

    // Radii and coating thicknesses share one unit factor, apart from the length factor held by
    // the curve.
    const double rs = TextToFloat(frame.startRadius) / units.radius;
    const double re = TextToFloat(frame.endRadius) / units.radius;
    const double ts = TextToFloat(frame.startThick) / units.radius;
    const double te = TextToFloat(frame.endThick) / units.radius;
    const double res = TextToFloat(frame.res);
    const double eps = TextToFloat(frame.eps);
    const double mu = TextToFloat(frame.mu);
    const auto pieces = static_cast<unsigned>(std::ceil(wires));
    // Zero segments stands for an automatic count, worked out for each piece from its length.
    const double typedCount = std::ceil(seg);

    const std::vector<Point3> samples = curve.Samples(pieces);

    std::vector<TaperPieceSpec> specs(pieces);
    // Starts from what the list already holds, so the limit is tested against old and new segments
    // together.
    double total = list.Total();
    for (unsigned k = 0; k < pieces; ++k) {
        TaperPieceSpec& p = specs[k];
        p.kind = curve.PieceClass();
        p.index = k;
        p.resistivity = res;
        p.permittivity = eps;
        p.permeability = mu;
        double length;
        double share;
        if (straight) {
            p.start = samples[k];
            p.end = samples[k + 1];
            // A line has no middle sample; MakeTaperPiece does not read this for a Linear.
            p.middle = p.start;
            length = Distance(p.end, p.start);
            // Runs from 0 at the first piece to exactly 1 at the last, so both typed end values
            // occur. With 5 pieces and radii from 2 to 1 the pieces get 2, 1.75, 1.5, 1.25 and 1.
            share = static_cast<double>(k) / (pieces - 1);
        } else {
            const unsigned j = 2 * k;
            p.start = samples[j];
            p.middle = samples[j + 1];
            p.end = samples[j + 2];
            // Too few wires for the turns can put all three samples on one line. An Archimedean
            // spiral of 4 turns in 4 wires has start, half turn and end of each piece on u, so it
            // is refused as a wire count error.
            if (curve.RefusesStraightPieces() && SamplesInLine(p.start, p.middle, p.end))
                return fail(TaperMessage::InvalidWires, CurveTab::Attributes);
            // The two chords stand in for the curve's length and come out a little short: a half
            // circle of radius 1 gives 2.83 instead of 3.14.
            length = Distance(p.middle, p.start) + Distance(p.end, p.middle);
            // The same share as for a line, written with the sample index: 2k / (2N - 2) equals k
            // / (N - 1).
            share = static_cast<double>(j) / (2.0 * pieces - 2.0);
        }
        p.radius = rs + (re - rs) * share;
        p.thickness = ts + (te - ts) * share;
        const double count =
            typedCount != 0.0 ? typedCount : AutomaticCountOfLength(length, units.maxWaveNumber);
        // The negated test refuses a NaN as well as a count that is too large, before the cast to
        // 16 bits below.
        if (!(count <= kMaxSegmentCount))
            return fail(TaperMessage::InvalidSegments, CurveTab::Attributes);
        p.count = static_cast<std::uint16_t>(count);
        total += count;
    }
    // The list refuses a wire past 65535 segments in all: refusing here keeps
    // the curve whole or leaves it out.
    if (total > kMaxSegmentCount)
        return fail(TaperMessage::InvalidSegments, CurveTab::Attributes);

    // The wires are owned here until all of them prove usable; an early return destroys them and
    // the list never sees part of a curve.
    std::vector<std::unique_ptr<Wire>> made;
    made.reserve(pieces);
    for (const TaperPieceSpec& p : specs) {
        made.push_back(MakeTaperPiece(p));
        // A piece the wire file could not read back is never stored.
        if (!made.back()->GeometryUsable())
            return fail(CurveMessage::NotFinite, CurveTab::Geometry);
    }

    // No check follows this call, so a snapshot is written only when the wires really are
    // appended.
    HostBeforeModelChange();
    for (auto& piece : made) {
        // Taken before the move empties piece. The pointers in appended do not own the wires.
        Wire* w = piece.get();
        AddTaperPiece(list, std::move(piece));
        outcome.appended.push_back(w);
    }
    // Reached only after at least two wires were appended, since smaller counts were refused
    // above.
    HostEnableRunCurrents();
    return outcome;
}
