// The wires in the 3D scene: each class sampled along its parameter, drawn
// as a line (or as a flat strip on a substrate's top face), with loads,
// ground contacts and sources.
#include "viewers/lobes/SceneDraw.h"

#include "model/Curve.h"
#include "model/Quadratic.h"
#include "model/Wire.h"
#include "model/WireList.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kFixedAngleStep =
    std::numbers::pi_v<float> / 20.0f;  // pi / 20, for helices and spirals
// Model units, before scaling. The tolerance only forgives rounding: a wire 1e-6 above the face is
// still drawn as a line, not a strip.
constexpr double kFlat = 1e-14;
// The most points a wire's path takes between two of its stations: the
// parameter steps are single precision, and far from zero a step may not
// move the parameter at all (a damaged plot file's wire), so every walk
// along a wire is counted as well as bounded by its end.
constexpr int kMostPathPoints = 200000;

bool Flat(double z) { return std::abs(z) <= kFlat; }

// Whether the wire lies in the plane z = 0 of a substrate's top face.
bool OnSubstrate(const Wire& w, std::int32_t groundKind)
{
    if (groundKind != 3 || w.Kind == WireKind::Helix)
        return false;
    if (w.Kind == WireKind::Linear)
        return Flat(w.Start[2]) && Flat(w.End[2]);
    if (w.Kind == WireKind::Quadratic) {
        // If Kind and the object's real class disagree, the cast gives null and the wire falls
        // back to a plain line.
        const auto* q = dynamic_cast<const Quadratic*>(&w);
        return q && Flat(w.Start[2]) && Flat(q->Middle[2]) && Flat(w.End[2]);
    }
    const auto* c = dynamic_cast<const Curve*>(&w);
    // A centre on the face is not enough, since U or V with a height would tilt the curve out of
    // the plane.
    return c && Flat(c->Center[2]) && Flat(c->U[2]) && Flat(c->V[2]);
}

// Emits the vertices of one wire: a point, or a pair across the strip.
class WirePath {
public:
    WirePath(SceneGL& gl, const Wire& w, const WireDrawArgs& args)
        : gl_(gl), w_(w), s_(args.scale), strip_(OnSubstrate(w, args.groundKind))
    {
        // A straight wire keeps one direction, so its tangent is taken once here; Point asks for a
        // new one at each point of the other kinds.
        if (strip_ && w.Kind == WireKind::Linear)
            w.TangentAt(static_cast<float>(w.T0), fixedT_[0], fixedT_[1], fixedT_[2]);
    }
    bool Strip() const { return strip_; }

    void At(float t)
    {
        float x, y, z;
        w_.PointAt(t, x, y, z);
        Point(x, y, z, t);
    }
    // Must run between gl.Begin and gl.End, in the mode that Strip() selects. On a strip it emits
    // two vertices, each A / 2 from the path at right angles to the tangent. With tangent (1, 0)
    // and A = 2 they are (x, y - 1) and (x, y + 1). GL_QUAD_STRIP relies on this fixed order of
    // the pair; swapping it at some points would twist the strip. A tangent with no x or y part
    // gives no offset, so both vertices coincide.
    void Point(float x, float y, float z, float t)
    {
        if (!strip_) {
            gl_.Vertex3f(x * s_, y * s_, z * s_);
            return;
        }
        float tx = fixedT_[0], ty = fixedT_[1], tz = fixedT_[2];
        if (w_.Kind != WireKind::Linear)
            w_.TangentAt(t, tx, ty, tz);
        const float b = std::sqrt(tx * tx + ty * ty);
        const float h = static_cast<float>(w_.A / 2.0);
        const float ox = b != 0.0f ? h * ty / b : 0.0f;
        const float oy = b != 0.0f ? h * tx / b : 0.0f;
        gl_.Vertex3f((x + ox) * s_, (y - oy) * s_, 0.0f);
        gl_.Vertex3f((x - ox) * s_, (y + oy) * s_, 0.0f);
    }

private:
    SceneGL& gl_;
    const Wire& w_;
    float s_;
    bool strip_;
    float fixedT_[3] = {0.0f, 0.0f, 0.0f};
};

void SetColor(SceneGL& gl, const RGBf& c) { gl.Color3f(c[0], c[1], c[2]); }

// Needs args.values to be set. An index past the end counts as 0, so a value list shorter than the
// wires' segments is never overrun.
float ValueAt(const WireDrawArgs& args, std::size_t index)
{
    return index < args.values->size() ? (*args.values)[index] : 0.0f;
}

// The curve itself, by class.
void DrawCurve(SceneGL& gl, const Wire& w, std::uint16_t first, const WireDrawArgs& args)
{
    WirePath path(gl, w, args);
    gl.Begin(path.Strip() ? GL_QUAD_STRIP : GL_LINE_STRIP);
    const double t0 = w.T0, t1 = w.T1, step = w.Step;
    if (!args.values) {
        SetColor(gl, TColorToRGBf(w.Color));
        if (w.Kind == WireKind::Linear) {
            path.Point(static_cast<float>(w.Start[0]), static_cast<float>(w.Start[1]),
                       static_cast<float>(w.Start[2]), static_cast<float>(t0));
            path.Point(static_cast<float>(w.End[0]), static_cast<float>(w.End[1]),
                       static_cast<float>(w.End[2]), static_cast<float>(t1));
        } else {
            // Helices and spirals may run over many turns, so their step is a fixed angle and the
            // point count grows with the length. Other curves get 40 equal parts of their range,
            // whatever its size.
            const bool fixed = w.Kind == WireKind::Helix || w.Kind == WireKind::Archspiral ||
                               w.Kind == WireKind::Logspiral;
            const float d = fixed ? kFixedAngleStep : static_cast<float>(0.025 * (t1 - t0));
            path.At(static_cast<float>(t0));
            int n = 0;
            if (d > 0.0f)
                for (float t = static_cast<float>(t0) + d; t < t1 && n < kMostPathPoints;
                     t += d, ++n)
                    path.At(t);
            // The end is added separately because the summed float steps seldom land on t1
            // exactly.
            path.At(static_cast<float>(t1));
        }
        gl.End();
        return;
    }

    // Segment numbers count from the wire's own start: with first = 10, segment 3 takes its colour
    // from value 13.
    auto colour = [&](std::size_t segment) {
        SetColor(gl, ColorScale(ValueAt(args, first + segment)));
    };
    const std::uint16_t n = w.N;
    if (w.Kind == WireKind::Linear) {
        colour(0);
        path.At(static_cast<float>(t0));
        // Segment i runs from T0 + (i + 0.5) * Step to T0 + (i + 1.5) * Step. With T0 = 0, Step =
        // 1 and N = 3 the segments are 0.5 to 1.5, 1.5 to 2.5 and 2.5 to 3.5. Inner borders are
        // emitted twice, once in each neighbour's colour, so colours change sharply there instead
        // of blending along a segment. The half steps at the wire's ends take the colour of the
        // nearest segment.
        for (std::uint16_t i = 0; i < n; ++i) {
            colour(i);
            path.At(static_cast<float>(t0 + (i + 0.5) * step));
            path.At(static_cast<float>(t0 + (i + 1.5) * step));
        }
        // The test keeps n - 1u from wrapping round on a wire without segments.
        if (n > 0)
            colour(n - 1u);
        path.At(static_cast<float>(t1));
        gl.End();
        return;
    }
    const float d = static_cast<float>(0.1 * step);
    colour(0);
    path.At(static_cast<float>(t0));
    // When the step is zero, negative or too small for a float, only the two end points are drawn.
    if (d > 0.0f) {
        int n = 0;
        for (float t = static_cast<float>(t0) + d; t < t0 + 0.5 * step && n < kMostPathPoints;
             t += d, ++n)
            path.At(t);
        for (std::uint16_t i = 0; i < n; ++i) {
            colour(i);
            n = 0;
            for (float t = static_cast<float>(t0 + (i + 0.5) * step);
                 t <= t0 + (i + 1.5) * step && n < kMostPathPoints; t += d, ++n)
                path.At(t);
        }
        n = 0;
        for (float t = static_cast<float>(t1 - 0.5 * step) + d; t < t1 && n < kMostPathPoints;
             t += d, ++n)
            path.At(t);
    }
    path.At(static_cast<float>(t1));
    gl.End();
}

// Draws segment k over the wire in the current colour, as a line even where the wire itself is a
// strip. The limits match those in DrawCurve: with T0 = 0 and Step = 1, segment 2 runs from 2.5 to
// 3.5, here in about 20 pieces.
void DrawSegment(SceneGL& gl, const Wire& w, std::uint16_t k, float scale, std::int32_t width,
                 std::int32_t penWidth)
{
    // OpenGL rejects a width change between Begin and End, so it is set before and put back to
    // penWidth after.
    gl.LineWidth(static_cast<float>(width));
    gl.Begin(GL_LINE_STRIP);
    const float d = static_cast<float>(0.05 * w.Step);
    if (d > 0.0f) {
        int n = 0;
        for (float t = static_cast<float>(w.T0 + (k + 0.5) * w.Step);
             t <= w.T0 + (k + 1.5) * w.Step && n < kMostPathPoints; t += d, ++n) {
            float x, y, z;
            w.PointAt(t, x, y, z);
            gl.Vertex3f(x * scale, y * scale, z * scale);
        }
    }
    gl.End();
    gl.LineWidth(static_cast<float>(penWidth));
}

}  // namespace

// The radius is in scene units; scale applies to the centre alone. The direction d comes by value
// because it is normalised in place.
void DrawDisc(SceneGL& gl, const Vec3f& center, Vec3f d, float scale, double radius)
{
    // Picks u at right angles to d: d = (1, 2, 0) gives (-2, 1, 0), whose dot product with d is 0.
    // The branches avoid dividing by a zero d[0].
    Vec3f u{0.0f, 1.0f, 0.0f};
    if (d[0] != 0.0f)
        u = {-d[1] / d[0], 1.0f, 0.0f};
    else if (d[1] != 0.0f)
        u = {1.0f, 0.0f, 0.0f};
    for (Vec3f* v : {&d, &u}) {
        const float l = std::sqrt((*v)[0] * (*v)[0] + (*v)[1] * (*v)[1] + (*v)[2] * (*v)[2]);
        if (l != 0.0f)
            for (float& c : *v)
                c /= l;
    }
    gl.Begin(GL_POLYGON);
    for (int i = 0; i < 10; ++i) {
        // A tenth of a full turn, so the disc is a ten-sided polygon in the plane spanned by d and
        // u.
        const double w = i * 0.6283185307179586;
        const float a = static_cast<float>(radius * std::cos(w));
        const float b = static_cast<float>(radius * std::sin(w));
        gl.Vertex3f(scale * center[0] + a * d[0] + b * u[0],
                    scale * center[1] + a * d[1] + b * u[1],
                    scale * center[2] + a * d[2] + b * u[2]);
    }
    gl.End();
}

void DrawGroundSymbol(SceneGL& gl, const Vec3f& p, float q)
{
    gl.Begin(GL_LINES);
    const float lines[3][2] = {{0.0f, 0.5f}, {0.1f, 0.33f}, {0.2f, 0.16f}};
    for (const auto& l : lines) {
        gl.Vertex3f(p[0], p[1] - l[1] * q, p[2] - l[0] * q);
        gl.Vertex3f(p[0], p[1] + l[1] * q, p[2] - l[0] * q);
    }
    gl.End();
}

void DrawWire(SceneGL& gl, const Wire& w, std::uint16_t first, const WireDrawArgs& args)
{
    DrawCurve(gl, w, first, args);
    const RGBf colour = TColorToRGBf(w.Color);

    // Loads: their segments stand out 3 pixels wide.
    for (const WireLoad* l = w.Loads.get(); l; l = l->Next.get()) {
        SetColor(gl,
                 args.values ? ColorScale(ValueAt(args, first + std::size_t{l->Segment})) : colour);
        DrawSegment(gl, w, l->Segment, args.scale, 3, args.penWidth);
    }
    // DrawCurve and the loads may leave a colour of the scale set, so the wire's own colour is
    // restored for the ground symbols.
    SetColor(gl, colour);
    // Ground contacts.
    if (args.groundKind != 0) {
        for (const Wire::Point3& end : {w.Start, w.End}) {
            // Compared in model units: with an equivalent radius of 0.004, an end up to 0.001
            // above or below the ground counts as touching. Each end is tested by itself, so a
            // wire can get two symbols.
            if (std::abs(end[2] - args.groundZ) <= 0.25 * w.EquivalentRadius)
                DrawGroundSymbol(gl,
                                 {static_cast<float>(args.scale * end[0]),
                                  static_cast<float>(args.scale * end[1]),
                                  static_cast<float>(args.scale * args.groundZ)},
                                 2.0f);
        }
    }
    // Sources: a disc at the centre of their segment.
    SetColor(gl, colour);
    for (const WireSource* s = w.Sources.get(); s; s = s->Next.get()) {
        // The middle of the segment: with T0 = 0 and Step = 1, segment 2 spans 2.5 to 3.5 and its
        // source sits at 3.
        const float t = static_cast<float>(w.T0 + (s->Segment + 1.0) * w.Step);
        Vec3f p, d;
        w.PointAt(t, p[0], p[1], p[2]);
        w.TangentAt(t, d[0], d[1], d[2]);
        DrawDisc(gl, p, d, args.scale, 0.025 * args.sourceSize);
    }
}

void DrawWires(SceneGL& gl, const PlotData& plot, const WireDrawArgs& args)
{
    // Counts in step with the list, since FirstCurrentIndex is matched to wires by position. A
    // wire beyond its end starts at value 0.
    std::size_t index = 0;
    for (const Wire* w = plot.Wires->Head(); w; w = w->Next, ++index) {
        const std::uint16_t first =
            index < plot.FirstCurrentIndex.size() ? plot.FirstCurrentIndex[index] : 0;
        DrawWire(gl, *w, first, args);
    }
}
