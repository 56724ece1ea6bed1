// Projection, markers, and the drawing and hit testing of the wires.
//
// Every class of wire is drawn and hit-tested by the same routines; what
// differs between the classes is a handful of constants (the poly-line step,
// the hit-test sample step, the test for lying flat on a substrate, the ends
// of a strip and the length of the direction arrow), gathered in DrawTraits.
#include "model/WireDrawing.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Curve.h"
#include "model/Helix.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"
#include "model/Wire.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

// pi / 20 in single precision: the poly-line and sample step of helices and
// spirals.
constexpr float kPiOver20 = std::numbers::pi_v<float> / 20.0f;
// Upper bound on the parameter samples of one walk, so that a degenerate
// step can never keep the drawing busy.
constexpr std::size_t kMaxSamples = 1000000;
// Colour of a transmission-line port marker: orange.
constexpr platform::Color kPortMarkerColor = 0x00A5FF;

// The parameters first, first + d, first + 2d, ... while t <= last (t < last
// when `strict`), stepped in single precision. Ends early when d cannot
// advance t.
std::vector<float> Samples(float first, float last, float d, bool strict = false)
{
    // When first already lies past last, or either is NaN, the loop condition fails at once and
    // the list comes back empty, so callers must cope with no samples.
    std::vector<float> ts;
    float t = first;
    while (strict ? t < last : t <= last) {
        ts.push_back(t);
        // The test follows the push, so the list holds at most kMaxSamples entries and simply ends
        // short of last when the step is too small for the range.
        if (ts.size() >= kMaxSamples)
            break;
        const float next = t + d;
        // Written as a negated comparison so that a zero, negative or NaN step ends the walk as
        // well. With t = 1 and d = 1e-8 the sum rounds back to 1 in single precision, and the list
        // ends after one sample instead of repeating it.
        if (!(next > t))
            break;
        t = next;
    }
    return ts;
}

FloatPoint3 DrawnPointOf(const Wire& w, float t)
{
    FloatPoint3 p;
    w.PointAt(t, p[0], p[1], p[2]);
    return p;
}

FloatPoint3 TangentOf(const Wire& w, float t)
{
    FloatPoint3 d;
    w.TangentAt(t, d[0], d[1], d[2]);
    return d;
}

void MoveToPoint(platform::Canvas& c, const FloatPoint3& p)
{
    const platform::CanvasPoint q = ProjectToPixel(p);
    c.MoveTo(q.x, q.y);
}

void LineToPoint(platform::Canvas& c, const FloatPoint3& p)
{
    const platform::CanvasPoint q = ProjectToPixel(p);
    c.LineTo(q.x, q.y);
}

// Normalises the direction d and finds a unit vector w perpendicular to it.
// False (nothing changed) for a zero or non-finite direction.
bool PerpendicularFrame(FloatPoint3& d, FloatPoint3& w)
{
    if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2]))
        return false;
    // Dividing by the first non-zero component makes the dot product vanish without a cross
    // product. For d = (3, 4, 0), w starts as (-4/3, 1, 0) and is scaled below to (-0.8, 0.6, 0),
    // while d becomes (0.6, 0.8, 0). A direction along y gives w along x, and one along z gives w
    // along y.
    if (d[0] != 0.0f)
        w = {-d[1] / d[0], 1.0f, 0.0f};
    else if (d[1] != 0.0f)
        w = {1.0f, -d[0] / d[1], 0.0f};
    else if (d[2] != 0.0f)
        w = {0.0f, 1.0f, -d[1] / d[2]};
    else
        return false;
    const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (int i = 0; i < 3; ++i) {
        d[i] = d[i] / dl;
        w[i] = w[i] / wl;
    }
    return true;
}

// What the drawing of one class needs to know.
struct DrawTraits {
    bool singleChord = false;  // Linear: drawn and hit-tested as one line
    float hitStep = 0.0f;      // parameter step of the hit-test samples
    bool flat = false;         // lies on the substrate surface (strip drawing)
    bool endLines = false;     // a strip gets a line across each end
    double arrowLength = 0.0;  // length of the direction arrow
};

// The tolerance is absolute and tiny: it absorbs rounding in a z that is meant to be zero, not a
// wire lying slightly above the surface. NaN counts as not zero.
bool ZeroZ(double z) { return std::fabs(z) <= 1e-14; }

// All three vectors need a vanishing z, since any sum of multiples of them then keeps a vanishing
// z too. A wire that is not a Curve is reported as not flat.
bool CurveIsFlat(const Wire& w)
{
    const auto* c = dynamic_cast<const Curve*>(&w);
    return c && ZeroZ(c->Center[2]) && ZeroZ(c->U[2]) && ZeroZ(c->V[2]);
}

// Kind picks the constants, and the dynamic_cast then reaches the fields of the class itself;
// where a cast gives null, the arrow length falls back to 0. A helix leaves flat at false, so
// DrawOnCanvas gives it a centre line even where flat wires are drawn as strips.
DrawTraits TraitsOf(const Wire& w)
{
    DrawTraits tr;
    const float range = static_cast<float>(w.T1 - w.T0);
    switch (w.Kind) {
    case WireKind::Linear:
        // hitStep and endLines keep their defaults here because HitSamples and DrawStrip take a
        // separate path for a single chord and do not read them.
        tr.singleChord = true;
        tr.flat = ZeroZ(w.Start[2]) && ZeroZ(w.End[2]);
        tr.arrowLength = 0.05 * w.LengthBetween(w.T0, w.T1);
        break;
    case WireKind::Quadratic: {
        // A fortieth of the parameter range, so the hit test follows the curve in 40 pieces
        // whatever its size.
        tr.hitStep = 0.025f * range;
        const auto* q = dynamic_cast<const Quadratic*>(&w);
        tr.flat = ZeroZ(w.Start[2]) && ZeroZ(w.End[2]) && (!q || ZeroZ(q->Middle[2]));
        tr.endLines = true;
        tr.arrowLength = 0.05 * w.LengthBetween(w.T0, w.T1);
        break;
    }
    case WireKind::ArcCurve: {
        tr.hitStep = 0.025f * range;
        tr.flat = CurveIsFlat(w);
        tr.endLines = true;
        const auto* a = dynamic_cast<const ArcCurve*>(&w);
        tr.arrowLength = a ? 0.1 * a->Radius : 0.0;
        break;
    }
    case WireKind::Circle: {
        tr.hitStep = 0.025f * range;
        tr.flat = CurveIsFlat(w);
        const auto* c = dynamic_cast<const Circle*>(&w);
        tr.arrowLength = c ? 0.15 * c->Radius : 0.0;
        break;
    }
    case WireKind::Helix: {
        tr.hitStep = kPiOver20;
        const auto* h = dynamic_cast<const Helix*>(&w);
        // This is 2.5 percent of the average length of one turn, so the arrow does not grow with
        // the number of turns: a length of 2 over 5 turns gives 0.025 * 2 / 5 = 0.01. The sign of
        // Turns must not reach the length, hence fabs.
        tr.arrowLength = h ? 0.025 * w.LengthBetween(w.T0, w.T1) / std::fabs(h->Turns) : 0.0;
        break;
    }
    default: {  // the spirals
        tr.hitStep = kPiOver20;
        tr.flat = CurveIsFlat(w);
        tr.endLines = true;
        const auto* s = dynamic_cast<const SpiralCurve*>(&w);
        tr.arrowLength = s ? 0.025 * w.LengthBetween(w.T0, w.T1) / std::fabs(s->Turns) : 0.0;
        break;
    }
    }
    return tr;
}

// Step of the drawn poly-line of a class other than Linear.
float PolyLineStep(const Wire& w)
{
    const double range = w.T1 - w.T0;
    switch (w.Kind) {
    case WireKind::ArcCurve:
        // Rounding the number of steps up makes them divide the range evenly. A range of 3.14159
        // gives ceil(17.9) = 18 steps of about 0.1745.
        return static_cast<float>(range / std::ceil(5.7 * range));
    case WireKind::Circle:
        return 0.025f * static_cast<float>(range);
    case WireKind::Quadratic: {
        const double length = w.LengthBetween(w.T0, w.T1);
        const FloatPoint3 d = TangentOf(w, 0.5f);
        const double speed2 = double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2];
        // The number of steps grows with the square of length over mid-point speed: a length of 3
        // with speed2 = 4 gives ceil(36 / 4) = 9 steps of 1/9. If speed2 is 0 and the length is
        // not, the step becomes 0, Samples stops after one value and DrawPolyLine draws just the
        // chord.
        return static_cast<float>(1.0 / std::ceil(4.0 * length * length / speed2));
    }
    default:
        return kPiOver20;
    }
}

// Walks a poly-line: the point at t0, then every sample t0 + d, ... while
// t <= t1, then the point at t1.
template <typename PointFn>
void DrawPolyLine(platform::Canvas& c, float t0, float t1, float d, PointFn point)
{
    // Both ends are drawn explicitly because the summed single-precision steps may miss t1, and a
    // step of kPiOver20 need not divide the range. A sample that lands on t1 only adds a line of
    // no length.
    MoveToPoint(c, point(t0));
    for (float t : Samples(t0 + d, t1, d))
        LineToPoint(c, point(t));
    LineToPoint(c, point(t1));
}

// Offset from the centre line to an edge of a strip of width a at t:
// half the width across the tangent, in the plane z = 0.
FloatPoint3 StripOffset(const Wire& w, float t)
{
    // The tangent's x and y are turned a quarter and scaled to half the width: a tangent (3, 4)
    // with half = 0.05 gives the offset (0.04, -0.03). The tangent needs a non-zero part in the
    // x-y plane, as len is the divisor.
    const FloatPoint3 d = TangentOf(w, t);
    const long double len = std::sqrt(SquareOfFloat(d[0]) + SquareOfFloat(d[1]));
    const long double half = 0.5L * w.A;
    return {static_cast<float>(half * d[1] / len), static_cast<float>(-half * d[0] / len), 0.0f};
}

// The z of p is dropped and set to exactly 0, so the tiny heights that ZeroZ tolerates do not
// reach the projection. The sign selects the edge of the strip.
FloatPoint3 OnSurface(const FloatPoint3& p, const FloatPoint3& o, float sign)
{
    return {p[0] + sign * o[0], p[1] + sign * o[1], 0.0f};
}

void DrawStrip(platform::Canvas& c, const Wire& w, const DrawTraits& tr)
{
    const float t0 = static_cast<float>(w.T0);
    const float t1 = static_cast<float>(w.T1);
    if (tr.singleChord) {
        // A straight line has one direction, so a single offset serves both ends.
        const FloatPoint3 o = StripOffset(w, t0);
        const FloatPoint3 s = ToFloatPoint(w.Start);
        const FloatPoint3 e = ToFloatPoint(w.End);
        // The corners run round the outline: down the start edge, along one side, up the end edge.
        // Swapping the last two would make the sides cross like a bow tie.
        c.Polygon({ProjectToPixel(OnSurface(s, o, 1.0f)), ProjectToPixel(OnSurface(s, o, -1.0f)),
                   ProjectToPixel(OnSurface(e, o, -1.0f)), ProjectToPixel(OnSurface(e, o, 1.0f))});
        return;
    }
    const float d = PolyLineStep(w);
    // Each edge is an open poly-line of its own. The edges are joined only by the end lines below,
    // which a circle leaves out because its traits do not ask for them.
    for (float sign : {1.0f, -1.0f}) {
        DrawPolyLine(c, t0, t1, d, [&](float t) {
            return OnSurface(DrawnPointOf(w, t), StripOffset(w, t), sign);
        });
    }
    if (tr.endLines) {
        for (float t : {t0, t1}) {
            const FloatPoint3 p = DrawnPointOf(w, t);
            const FloatPoint3 o = StripOffset(w, t);
            MoveToPoint(c, OnSurface(p, o, 1.0f));
            LineToPoint(c, OnSurface(p, o, -1.0f));
        }
    }
}

void DrawCentreLine(platform::Canvas& c, const Wire& w, const DrawTraits& tr)
{
    const float t0 = static_cast<float>(w.T0);
    const float t1 = static_cast<float>(w.T1);
    if (tr.singleChord) {
        MoveToPoint(c, DrawnPointOf(w, t0));
        LineToPoint(c, DrawnPointOf(w, t1));
    } else {
        DrawPolyLine(c, t0, t1, PolyLineStep(w), [&](float t) { return DrawnPointOf(w, t); });
    }
    if (AppSettings.ShowSegments) {
        const float step = static_cast<float>(w.Step);
        // Ticks stand at the half steps, which are the limits DrawSegment uses for a segment. With
        // t0 = 0, t1 = 1 and a step of 0.25 they fall at 0.125, 0.375, 0.625 and 0.875. The strict
        // walk leaves out a tick that would land on t1 itself.
        for (float t : Samples(t0 + 0.5f * step, t1, step, true))
            DrawTickMark(DrawnPointOf(w, t));
    }
}

// The load markers and ground symbols that every wire carries.
void DrawLoadsAndGround(platform::Canvas& c, const Wire& w)
{
    for (const WireLoad* l = w.Loads.get(); l; l = l->Next.get()) {
        const platform::Color colour =
            l->Kind == LoadKind::PortMarker ? kPortMarkerColor : AppSettings.LoadColor;
        // The pen width is read before DrawSegment widens the pen to 3, and is handed over as the
        // width to restore, so later drawing keeps the width it had.
        w.DrawSegment(l->Segment, colour, 3, c.PenWidth());
    }
    if (AppSettings.EnvironmentKind != 0) {
        const double groundZ = AppSettings.GroundZ;
        for (const Wire::Point3* p : {&w.Start, &w.End}) {
            // An end counts as grounded when its height differs from the ground by less than a
            // twentieth of the wire's equivalent radius: 0.0005 for a radius of 0.01. The symbol
            // is placed at the ground's height, not at the end's own z.
            if (std::fabs((*p)[2] - groundZ) < 0.05 * w.EquivalentRadius) {
                DrawGroundSymbol({static_cast<float>((*p)[0]), static_cast<float>((*p)[1]),
                                  static_cast<float>(groundZ)},
                                 0.08f * AppSettings.ViewExtent);
            }
        }
    }
}

void DrawSources(platform::Canvas& c, const Wire& w)
{
    // Leaves before the pen and brush are touched, so a wire without sources costs no change of
    // canvas state.
    if (!w.Sources)
        return;
    const platform::Color pen = c.PenColor();
    const platform::Color brush = c.BrushColor();
    const platform::BrushStyle brushStyle = c.GetBrushStyle();
    c.SetPenColor(AppSettings.SourceColor);
    c.SetBrushColor(AppSettings.SourceColor);
    c.SetBrushStyle(platform::BrushStyle::Solid);
    // SourceSize is in thousandths of the view extent: a size of 10 with an extent of 2 gives a
    // radius of 0.02 in model units.
    const double radius = AppSettings.SourceSize * 0.001 * AppSettings.ViewExtent;
    const float t0 = static_cast<float>(w.T0);
    const float step = static_cast<float>(w.Step);
    for (const WireSource* s = w.Sources.get(); s; s = s->Next.get()) {
        // Segment + 1 steps from the start is the middle of the stretch DrawSegment draws for the
        // same index, which runs from Segment + 0.5 to Segment + 1.5 steps.
        const float t = t0 + static_cast<float>(s->Segment + 1) * step;
        // A fresh copy for each source, because DrawDiscMarker normalises the direction it is
        // given in place.
        FloatPoint3 d = TangentOf(w, t);
        DrawDiscMarker(DrawnPointOf(w, t), d, radius);
    }
    c.SetPenColor(pen);
    c.SetBrushColor(brush);
    c.SetBrushStyle(brushStyle);
}

// The projected samples of the hit test, unrounded.
std::vector<std::array<float, 2>> HitSamples(const Wire& w, const DrawTraits& tr)
{
    std::vector<float> ts;
    // A straight line stays straight under this projection, so its two ends are enough.
    if (tr.singleChord)
        ts = {static_cast<float>(w.T0), static_cast<float>(w.T1)};
    else
        ts = Samples(static_cast<float>(w.T0), static_cast<float>(w.T1), tr.hitStep);
    std::vector<std::array<float, 2>> screen;
    screen.reserve(ts.size());
    for (float t : ts) {
        const FloatPoint3 p = DrawnPointOf(w, t);
        float sx, sy;
        ProjectToScreen(p[0], p[1], p[2], sx, sy);
        screen.push_back({sx, sy});
    }
    return screen;
}

// Accepts the bounds in either order and includes both, so poly-line pieces may run in any
// direction. NaN gives false.
bool Between(float v, float a, float b) { return (a <= v && v <= b) || (b <= v && v <= a); }

}  // namespace

// ---------------------------------------------------------------------------
// Projection and markers
// ---------------------------------------------------------------------------

void ProjectToScreen(float x, float y, float z, const FloatPoint3& ax, const FloatPoint3& ay,
                     const FloatPoint3& az, std::int32_t height, float extent, float extentNegative,
                     float zoom, std::int32_t cx, std::int32_t cy, float& sx, float& sy)
{
    // Each axis vector holds the view coordinates of one model axis. Components 1 and 2 give the
    // horizontal and vertical position; component 0 does not enter the result, so there is no
    // perspective.
    const float u = x * ax[1] + y * ay[1] + z * az[1];
    const float v = x * ax[2] + y * ay[2] + z * az[2];
    const float h = static_cast<float>(height);
    // Pixels per model unit, taken from the height and used for both directions so that shapes
    // keep their proportions. The two extents must differ.
    const float k = h / (extent - extentNegative);
    const float half = h * 0.5f;
    // Zoom acts about the view centre, because half is subtracted first. With extents 1 and -1,
    // height 400, zoom 2 and cx = 300, u = 0.5 gives (1.5 * 200 - 200) * 2 + 300 = 500. The next
    // line turns v round, as screen y grows downwards.
    sx = ((u - extentNegative) * k - half) * zoom + static_cast<float>(cx);
    sy = ((extentNegative - v) * k + half) * zoom + static_cast<float>(cy);
}

void ProjectToScreen(float x, float y, float z, float& sx, float& sy)
{
    const AppSettingsBlock& s = AppSettings;
    ProjectToScreen(x, y, z, s.ViewAxisX, s.ViewAxisY, s.ViewAxisZ, s.ViewHeight, s.ViewExtent,
                    s.ViewExtentNegative, s.ViewZoom, s.ViewCenterX, s.ViewCenterY, sx, sy);
}

FloatPoint3 ToFloatPoint(const std::array<double, 3>& p)
{
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

std::int32_t ToPixel(float v)
{
    // Far beyond any canvas, yet safely inside the integer range.
    constexpr float kLimit = 1.0e9f;
    // NaN needs its own test: it passes both limit comparisons below as false, and converting it
    // to an integer is undefined, as is converting a value outside the integer range.
    if (std::isnan(v))
        return 0;
    if (v > kLimit)
        return static_cast<std::int32_t>(kLimit);
    if (v < -kLimit)
        return -static_cast<std::int32_t>(kLimit);
    // The conversion cuts towards zero: 3.9 becomes 3 and -3.9 becomes -3.
    return static_cast<std::int32_t>(v);
}

platform::CanvasPoint ProjectToPixel(const FloatPoint3& p)
{
    float sx, sy;
    ProjectToScreen(p[0], p[1], p[2], sx, sy);
    return {ToPixel(sx), ToPixel(sy)};
}

long double SquareOfFloat(float x)
{
    // Widening before multiplying keeps the square exact, since a float's 24 significant bits need
    // at most 48 when squared, and even the largest float cannot overflow.
    const long double v = x;
    return v * v;
}

void DrawTickMark(const FloatPoint3& point)
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    float sx, sy;
    ProjectToScreen(point[0], point[1], point[2], sx, sy);
    // The offsets are added after projection, so the mark stays about 4 pixels wide at every zoom.
    c->Polygon({{ToPixel(sx - 2.0f), ToPixel(sy - 2.0f)},
                {ToPixel(sx + 2.0f), ToPixel(sy - 2.0f)},
                {ToPixel(sx + 2.0f), ToPixel(sy + 2.0f)},
                {ToPixel(sx - 2.0f), ToPixel(sy + 2.0f)}});
}

void DrawArrowHead(const FloatPoint3& tip, FloatPoint3& direction, double length,
                   float halfAngleDegrees)
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    FloatPoint3 w;
    // The canvas is tested first, so without one the direction is left alone; otherwise it comes
    // back normalised. Callers therefore pass a vector they no longer need. A zero or non-finite
    // direction draws nothing.
    if (!c || !PerpendicularFrame(direction, w))
        return;
    // s / b equals h, which gives the head its half angle. At 15 degrees h is about 0.268, so the
    // barbs lie 1.04 * length behind the tip and 0.28 * length to each side. The half angle must
    // stay below 45 degrees, or the root has no real, non-zero value.
    const double h = std::tan(halfAngleDegrees * std::numbers::pi / 180.0);
    const float b = static_cast<float>(length / std::sqrt(1.0 - h * h));
    const float s = static_cast<float>(h) * b;
    FloatPoint3 left, right;
    for (int i = 0; i < 3; ++i) {
        left[i] = tip[i] - b * direction[i] + s * w[i];
        right[i] = tip[i] - b * direction[i] - s * w[i];
    }
    c->Polygon({ProjectToPixel(left), ProjectToPixel(tip), ProjectToPixel(right)});
}

void DrawDiscMarker(const FloatPoint3& centre, FloatPoint3& direction, double radius)
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    FloatPoint3 w;
    if (!c || !PerpendicularFrame(direction, w))
        return;
    std::vector<platform::CanvasPoint> corners;
    corners.reserve(10);
    // Ten corners 36 degrees apart stand in for the circle. They lie in the plane spanned by the
    // direction and w, so the disc contains the wire's direction rather than standing across it;
    // corner 0 lies on the direction itself.
    for (int i = 0; i < 10; ++i) {
        const float cs = static_cast<float>(radius * std::cos(i * 0.6283185307179586));
        const float sn = static_cast<float>(radius * std::sin(i * 0.6283185307179586));
        FloatPoint3 p;
        for (int k = 0; k < 3; ++k)
            p[k] = centre[k] + cs * direction[k] + sn * w[k];
        corners.push_back(ProjectToPixel(p));
    }
    c->Polygon(corners);
}

void DrawGroundSymbol(const FloatPoint3& point, float size)
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    // Three bars parallel to the y axis, each shorter and lower than the one before. For size = 1
    // they are 1, 0.66 and 0.32 long, at 0, 0.1 and 0.2 below the point.
    const float halves[3] = {0.5f * size, 0.33f * size, 0.16f * size};
    const float drops[3] = {0.0f, 0.1f * size, 0.2f * size};
    for (int i = 0; i < 3; ++i) {
        const float z = point[2] - drops[i];
        MoveToPoint(*c, {point[0], point[1] - halves[i], z});
        LineToPoint(*c, {point[0], point[1] + halves[i], z});
    }
}

void DrawIncidentWave(float phi, float theta, float gamma)
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const float length = 1.5f * AppSettings.ViewExtent;
    // The angles are in radians. Theta is measured from the z axis and phi from the x axis, so a
    // lies at the distance length from the origin.
    const float sp = std::sin(phi), cp = std::cos(phi);
    const float st = std::sin(theta), ct = std::cos(theta);
    const float sg = std::sin(gamma), cg = std::cos(gamma);
    const FloatPoint3 a = {length * cp * st, length * sp * st, length * ct};
    const platform::Color saved = c->PenColor();

    // The direction of arrival.
    c->SetPenColor(platform::clSilver);
    // The view centre is the projected origin when ViewExtentNegative is minus ViewExtent, because
    // the shift by half then cancels. The lines go out to a, down to its foot in the plane z = 0
    // and back, showing both angles as a triangle.
    c->MoveTo(AppSettings.ViewCenterX, AppSettings.ViewCenterY);
    LineToPoint(*c, a);
    LineToPoint(*c, {a[0], a[1], 0.0f});
    c->LineTo(AppSettings.ViewCenterX, AppSettings.ViewCenterY);

    // The wave vector, pointing towards the origin.
    c->SetPenColor(platform::clBlue);
    const FloatPoint3 b = {0.66f * a[0], 0.66f * a[1], 0.66f * a[2]};
    MoveToPoint(*c, a);
    LineToPoint(*c, b);
    // The difference points from a towards the origin. Its length does not matter, as
    // DrawArrowHead normalises it.
    FloatPoint3 kd = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    DrawArrowHead(b, kd, 0.05 * length, 15.0f);
    const platform::CanvasPoint bp = ProjectToPixel(b);
    c->TextOut(bp.x, bp.y, "K");

    // The electric field: -cos(gamma) theta-hat + sin(gamma) phi-hat.
    c->SetPenColor(platform::clRed);
    // A unit vector at right angles to the direction of arrival. For phi = 0, theta = 90 degrees
    // and gamma = 0 it is (0, 0, 1), a field along z.
    const FloatPoint3 e = {-(sp * sg + ct * cp * cg), cp * sg - ct * sp * cg, st * cg};
    const float quarter = length / 4.0f;
    const FloatPoint3 ep = {a[0] + quarter * e[0], a[1] + quarter * e[1], a[2] + quarter * e[2]};
    MoveToPoint(*c, a);
    LineToPoint(*c, ep);
    FloatPoint3 ed = {ep[0] - a[0], ep[1] - a[1], ep[2] - a[2]};
    DrawArrowHead(ep, ed, 0.05 * length, 15.0f);
    const platform::CanvasPoint epp = ProjectToPixel(ep);
    c->TextOut(epp.x, epp.y, "Einc");

    c->SetPenColor(saved);
}

// ---------------------------------------------------------------------------
// The wire's drawing and hit test
// ---------------------------------------------------------------------------

void Wire::DrawOnCanvas() const
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    // No pen colour is set here: the body takes the one the caller has chosen, which
    // DrawHighlighted relies on. Loads and sources follow the body so that they appear on top of
    // it.
    const DrawTraits tr = TraitsOf(*this);
    if (AppSettings.EnvironmentKind == 3 && tr.flat)
        DrawStrip(*c, *this, tr);
    else
        DrawCentreLine(*c, *this, tr);
    DrawLoadsAndGround(*c, *this);
    DrawSources(*c, *this);
}

void Wire::DrawHighlighted() const
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const platform::Color saved = c->PenColor();
    c->SetPenColor(platform::clAqua);
    // DrawSegment and DrawSources both restore the pen colour they found, so the pen is still aqua
    // for the arrow head drawn next.
    DrawOnCanvas();
    const float t1 = static_cast<float>(T1);
    FloatPoint3 direction = TangentOf(*this, t1);
    DrawArrowHead(DrawnPointOf(*this, t1), direction, TraitsOf(*this).arrowLength, 15.0f);
    c->SetPenColor(saved);
}

void Wire::DrawSegment(std::uint16_t segment, platform::Color color, std::int32_t width,
                       std::int32_t restoreWidth) const
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const platform::Color saved = c->PenColor();
    c->SetPenColor(color);
    c->SetPenWidth(width);
    const float t0 = static_cast<float>(T0);
    const float step = static_cast<float>(Step);
    // Segments count from 0 and start half a step into the wire. With t0 = 0 and a step of 0.25,
    // segment 0 runs from 0.125 to 0.375.
    const float ta = t0 + (static_cast<float>(segment) + 0.5f) * step;
    const float tb = t0 + (static_cast<float>(segment) + 1.5f) * step;
    MoveToPoint(*c, DrawnPointOf(*this, ta));
    // Twenty pieces per segment let the marker follow a curved wire. The point at tb is added
    // afterwards, as rounding may end the samples just before it.
    for (float t : Samples(ta, tb, 0.05f * step))
        LineToPoint(*c, DrawnPointOf(*this, t));
    LineToPoint(*c, DrawnPointOf(*this, tb));
    // The width comes from the caller, while the colour is the one saved above; a caller that
    // passes another width changes the pen for whatever is drawn next.
    c->SetPenWidth(restoreWidth);
    c->SetPenColor(saved);
}

bool Wire::HitTestScreen(std::int32_t x, std::int32_t y, float tx, float ty,
                         std::uint8_t boxFlag) const
{
    const DrawTraits tr = TraitsOf(*this);
    const std::vector<std::array<float, 2>> pts = HitSamples(*this, tr);
    const float mx = static_cast<float>(x);
    const float my = static_cast<float>(y);

    if (boxFlag) {
        // Without this test the loop below would find nothing outside the box and report a wire
        // with no samples as selected.
        if (pts.empty())
            return false;
        // Box mode: (x, y) is the centre, and tx and ty are half the width and height. Every
        // sample must lie inside, so a wire that is only partly enclosed is not hit; a NaN
        // coordinate fails the negated test as well.
        for (const auto& p : pts)
            if (!(std::fabs(p[0] - mx) <= tx && std::fabs(p[1] - my) <= ty))
                return false;
        return true;
    }

    for (std::size_t i = 1; i < pts.size(); ++i) {
        const float x1 = pts[i - 1][0], y1 = pts[i - 1][1];
        const float x2 = pts[i][0], y2 = pts[i][1];
        // Pieces spanning no more than tx across are treated as vertical, which keeps the division
        // below away from a zero or tiny width. Outside box mode tx is the tolerance in both
        // directions and ty is not used.
        if (std::fabs(x2 - x1) <= tx) {
            if (Between(my, y1, y2) && std::fabs(x1 - mx) <= tx)
                return true;
        } else if (Between(mx, x1, x2)) {
            // The height of the piece at the mouse's x. From (100, 50) to (200, 150) with mx = 130
            // it is 80, so a tolerance of 3 accepts my from 77 to 83.
            const float yc = y1 + (y2 - y1) * (mx - x1) / (x2 - x1);
            if (std::fabs(yc - my) <= tx)
                return true;
        }
    }
    return false;
}
