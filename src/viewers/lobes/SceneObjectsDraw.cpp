// The scene objects: axes, corner triad, ground screen, substrate outline,
// and the colour scale and normals that the other drawings share.
#include "viewers/lobes/SceneDraw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <numbers>

// Four linear bands that meet without a jump: 0.25 gives green 0.75 with full blue, 0.5 pure
// green, and 0.75 full red with green 0.75. The input must already lie in 0 to 1, since a negative
// value or NaN falls through to the last band; ScaleParameter does that clamping for the surfaces.
RGBf ColorScale(float v)
{
    const double x = v;
    if (x >= 0.0 && x <= 0.333333333333333)
        return {0.0f, static_cast<float>(3.0 * x), 1.0f};
    if (x > 0.333333333333333 && x <= 0.5)
        return {0.0f, 1.0f, static_cast<float>(3.0 - 6.0 * x)};
    if (x > 0.5 && x <= 0.666666666666667)
        return {static_cast<float>(6.0 * x - 3.0), 1.0f, 0.0f};
    return {1.0f, static_cast<float>(3.0 * (1.0 - x)), 0.0f};
}

// Swapping a and b flips the normal, so callers must keep one order around a face.
Vec3f TriangleNormal(const Vec3f& a, const Vec3f& b)
{
    Vec3f n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Parallel vectors give length 0; skipping the division keeps NaN out of the normals.
    if (length != 0.0f)
        for (float& c : n)
            c /= length;
    return n;
}

float SceneScale(float viewExtent)
{
    // Negative, infinite and NaN extents count as 1 m too. An extent of 5 m gives 5 units per
    // metre.
    return 25.0f / (viewExtent > 0.0f && std::isfinite(viewExtent) ? viewExtent : 1.0f);
}

ArrowHeadSize ArrowHeadOf(float length, float angleDegrees)
{
    const float c = std::tan(angleDegrees * std::numbers::pi_v<float> / 180.0f);
    // The tangent must stay below 1, so the angle must be under 45 degrees. Length 1.25 at 15
    // degrees gives a back of about 1.30 and a half width of about 0.35.
    const float back = length / std::sqrt(1.0f - c * c);
    return {back, c * back};
}

void DrawArrowHead(SceneGL& gl, const Vec3f& tip, const Vec3f& dir, float length,
                   float angleDegrees)
{
    // The head is one flat triangle, widened along z. For a direction of +z that would fold it
    // into a line, so it widens along y instead. The direction must have unit length, as it is
    // scaled directly.
    Vec3f side{0.0f, 0.0f, 1.0f};
    if (dir[2] == 1.0f)
        side = {0.0f, 1.0f, 0.0f};
    const ArrowHeadSize a = ArrowHeadOf(length, angleDegrees);
    Vec3f base;
    for (int i = 0; i < 3; ++i)
        base[i] = tip[i] - a.back * dir[i];
    gl.Begin(GL_TRIANGLES);
    gl.Vertex3f(tip[0], tip[1], tip[2]);
    gl.Vertex3f(base[0] + a.half * side[0], base[1] + a.half * side[1], base[2] + a.half * side[2]);
    gl.Vertex3f(base[0] - a.half * side[0], base[1] - a.half * side[1], base[2] - a.half * side[2]);
    gl.End();
}

void DrawTick(SceneGL& gl, const Vec3f& p, const Vec3f& d, float length)
{
    const float h = 0.5f * length;
    gl.Begin(GL_LINES);
    gl.Vertex3f(p[0] + h * d[0], p[1] + h * d[1], p[2] + h * d[2]);
    gl.Vertex3f(p[0] - h * d[0], p[1] - h * d[1], p[2] - h * d[2]);
    gl.End();
    // Leaves the raster position one unit below the tick's negative end; DrawMainAxes writes the
    // tick's number there straight after this call.
    gl.RasterPos3f(p[0] - h * d[0], p[1] - h * d[1], p[2] - h * d[2] - 1.0f);
}

void DrawMainAxes(SceneGL& gl, const Axis3D& axes)
{
    struct HalfAxis {
        std::uint8_t show;
        Vec3f unit;
        const char* label;
        Vec3f labelAt;
        Vec3f tickDir;
        bool positive;
    };
    const HalfAxis halves[] = {
        {axes.ShowXPlus, {1, 0, 0}, "x", {27.5f, 0, -1}, {0, 0, 1}, true},
        {axes.ShowYPlus, {0, 1, 0}, "y", {0, 27.5f, -1}, {0, 0, 1}, true},
        {axes.ShowZPlus, {0, 0, 1}, "z", {0, 1, 26.5f}, {0, -1, 0}, true},
        {axes.ShowXMinus, {-1, 0, 0}, "-x", {-27.5f, 0, -1}, {0, 0, 1}, false},
        {axes.ShowYMinus, {0, -1, 0}, "-y", {0, -27.5f, -1}, {0, 0, 1}, false},
        {axes.ShowZMinus, {0, 0, -1}, "-z", {0, 1, -27.5f}, {0, -1, 0}, false},
    };
    for (const HalfAxis& h : halves) {
        if (h.show != 1)
            continue;
        // The line runs 2.5 units past the 25 that the largest model coordinate reaches, so the
        // arrow head clears the last tick.
        const Vec3f tip{27.5f * h.unit[0], 27.5f * h.unit[1], 27.5f * h.unit[2]};
        // Set again for each half-axis, because the labels below switch to black.
        gl.Color3f(axes.Color[0], axes.Color[1], axes.Color[2]);
        gl.Begin(GL_LINES);
        gl.Vertex3f(0.0f, 0.0f, 0.0f);
        gl.Vertex3f(tip[0], tip[1], tip[2]);
        gl.End();
        if (h.positive)
            DrawArrowHead(gl, tip, h.unit, 1.25f, 15.0f);
        // Must precede RasterPos3f: OpenGL takes the colour of bitmap text when the raster
        // position is set. The ticks and their numbers are black for the same reason.
        gl.Color3f(0.0f, 0.0f, 0.0f);
        gl.RasterPos3f(h.labelAt[0], h.labelAt[1], h.labelAt[2]);
        gl.BitmapText(h.label, SceneFont::Helvetica10);
        if (axes.ShowTicks != 1 || axes.TickCount == 0)
            continue;
        for (int i = 1; i <= axes.TickCount; ++i) {
            // With 4 ticks and an AxisLength of 2, ticks stand at 6.25, 12.5, 18.75 and 25 units
            // and read 0.5, 1, 1.5 and 2, negated on the minus side.
            const float out = static_cast<float>(i) * 25.0f / axes.TickCount;
            DrawTick(gl, {out * h.unit[0], out * h.unit[1], out * h.unit[2]}, h.tickDir, 0.625f);
            const float value = axes.AxisLength / axes.TickCount * static_cast<float>(i);
            char text[32];
            std::snprintf(text, sizeof text, "%1.4g", h.positive ? value : -value);
            gl.BitmapText(text, SceneFont::Helvetica10);
        }
    }
}

void DrawSmallAxes(SceneGL& gl, const SmallAxis3D& triad)
{
    gl.BeginTriad(static_cast<int>(triad.Size));
    // Lines and heads take whatever colour is current; black is set for the letters alone.
    gl.Begin(GL_LINES);
    for (const Vec3f& tip : {Vec3f{2, 0, 0}, Vec3f{0, 2, 0}, Vec3f{0, 0, 2}}) {
        gl.Vertex3f(0.0f, 0.0f, 0.0f);
        gl.Vertex3f(tip[0], tip[1], tip[2]);
    }
    gl.End();
    DrawArrowHead(gl, {2, 0, 0}, {1, 0, 0}, 0.3f, 15.0f);
    DrawArrowHead(gl, {0, 2, 0}, {0, 1, 0}, 0.3f, 15.0f);
    DrawArrowHead(gl, {0, 0, 2}, {0, 0, 1}, 0.3f, 15.0f);
    gl.Color3f(0.0f, 0.0f, 0.0f);
    gl.RasterPos3f(2.3f, -0.3f, -0.3f);
    gl.BitmapText("x", SceneFont::Helvetica10);
    gl.RasterPos3f(0.0f, 2.1f, 0.0f);
    gl.BitmapText("y", SceneFont::Helvetica10);
    gl.RasterPos3f(0.0f, 0.0f, 2.1f);
    gl.BitmapText("z", SceneFont::Helvetica10);
    gl.EndTriad();
}

void DrawGroundScreen(SceneGL& gl, const GroundScreen& screen)
{
    gl.Color3f(screen.Color[0], screen.Color[1], screen.Color[2]);
    gl.Begin(GL_LINES);
    const float reach = screen.Scale * screen.Length;
    for (std::uint16_t i = 0; i < screen.Radials; ++i) {
        // Dividing by the count, not the count less one, keeps the last radial off the first: 4
        // radials stand at 0, 90, 180 and 270 degrees. A count of 0 never reaches the division.
        const float w = static_cast<float>(i) * (2.0f * std::numbers::pi_v<float>) / screen.Radials;
        gl.Vertex3f(0.0f, 0.0f, 0.0f);
        gl.Vertex3f(std::cos(w) * reach, std::sin(w) * reach, 0.0f);
    }
    gl.End();
}

void DrawSubstrate(SceneGL& gl, const Substrate& slab)
{
    const float hx = 0.5f * slab.Lx * slab.Scale;
    const float hy = 0.5f * slab.Ly * slab.Scale;
    const float zb = slab.Thickness * slab.Scale;
    gl.Color3f(slab.Color[0], slab.Color[1], slab.Color[2]);
    // One strip draws both rectangles. The step from the first one's closing corner to the second
    // one's start is itself the vertical edge at (-hx, -hy), so three edges remain for the loop
    // below.
    gl.Begin(GL_LINE_STRIP);
    for (float z : {0.0f, zb}) {
        gl.Vertex3f(-hx, -hy, z);
        gl.Vertex3f(hx, -hy, z);
        gl.Vertex3f(hx, hy, z);
        gl.Vertex3f(-hx, hy, z);
        gl.Vertex3f(-hx, -hy, z);
    }
    gl.End();
    gl.Begin(GL_LINES);
    for (const auto& c : {std::array<float, 2>{hx, -hy}, {hx, hy}, {-hx, hy}}) {
        gl.Vertex3f(c[0], c[1], zb);
        gl.Vertex3f(c[0], c[1], 0.0f);
    }
    gl.End();
}

std::uint16_t RadialsOf(double radialCount)
{
    // Written as a negation so that NaN also gives 0.
    if (!(radialCount > 0.0))
        return 0;
    if (radialCount > 720.0)
        return 720;
    // Any fraction adds a radial: 0.3 gives 1 and 119.5 gives 120. The limit above keeps the
    // result within 16 bits.
    return static_cast<std::uint16_t>(std::ceil(radialCount));
}

ViewProjection ProjectionOf(int w, int h)
{
    ViewProjection p{};
    // An empty window counts as one pixel, which avoids a division by zero.
    const double W = w > 0 ? w : 1;
    const double H = h > 0 ? h : 1;
    // The longer side grows in proportion, so shapes are not stretched: 800 x 400 gives +-60
    // across and +-30 up.
    if (H < W)
        p = {-30.0 * W / H, 30.0 * W / H, -30.0, 30.0, 0.0f};
    else
        p = {-30.0, 30.0, -30.0 * H / W, 30.0 * H / W, 0.0f};
    // Heights up to 320 pixels get the minimum of 80; 600 gives 150.
    p.triadSize = std::max(80.0f, 0.25f * static_cast<float>(h));
    return p;
}
