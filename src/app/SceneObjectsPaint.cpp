// Drawing of the objects around the wires: the small axis triad, the main
// axes, the radial ground screen and the finite substrate slab.
//
// Everything is drawn on AppSettings.ViewCanvas in single precision; every
// routine keeps the pen colour of the canvas as it found it and changes
// neither the brush, the font nor the pen width.
#include "model/SceneObjects.h"

#include "app/WorkspaceView.h"
#include "model/Helpers.h"
#include "model/WireDrawing.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

using platform::Canvas;
using platform::CanvasPoint;

// The canvas point of a model point under the workspace view.
CanvasPoint WorkspacePoint(const FloatPoint3& p) { return ProjectToPixel(p); }

// The canvas point of a unit-length point under the triad's own projection:
// a height of 2 over the range -1 to 1, the triad's size as the zoom and its
// position as the centre, so one unit spans Size pixels.
CanvasPoint TriadPoint(const Axis& axis, const FloatPoint3& p)
{
    const AppSettingsBlock& s = AppSettings;
    float sx, sy;
    ProjectToScreen(p[0], p[1], p[2], s.ViewAxisX, s.ViewAxisY, s.ViewAxisZ, 2, 1.0f, -1.0f,
                    axis.Size, axis.X, axis.Y, sx, sy);
    return {ToPixel(sx), ToPixel(sy)};
}

// The hollow-looking arrow head of an axis: a triangle with its tip at `tip`,
// opening backwards along the unit axis direction `d` over `length`, with the
// half-angle `degrees`. Its width lies along z for the x and y axes and along
// y for the z axis. Outlined with the pen, filled with the current brush.
template <typename Project>
void DrawAxisArrowHead(Canvas& c, const FloatPoint3& tip, const FloatPoint3& d, float length,
                       float degrees, Project project)
{
    const float a =
        static_cast<float>(std::tan(static_cast<double>(degrees) * std::numbers::pi / 180.0));
    const float root = std::sqrt(1.0f - a * a);
    const float back = length / root;
    const float wide = a * back;
    const FloatPoint3 p =
        d[2] != 0.0f ? FloatPoint3{0.0f, 1.0f, 0.0f} : FloatPoint3{0.0f, 0.0f, 1.0f};
    FloatPoint3 b1, b2;
    for (int i = 0; i < 3; ++i) {
        const float base = tip[i] - back * d[i];
        b1[i] = base + wide * p[i];
        b2[i] = base - wide * p[i];
    }
    c.Polygon({project(b1), project(tip), project(b2)});
}

// A tick of the main axes: a line of `length` centred on `point` along the
// unit vector `t`, drawn from its plus to its minus end. Returns the canvas
// point of the minus end, where the tick's label goes.
CanvasPoint DrawAxisTick(Canvas& c, const FloatPoint3& point, const FloatPoint3& t, float length)
{
    const float half = length / 2.0f;
    FloatPoint3 plus, minus;
    for (int i = 0; i < 3; ++i) {
        plus[i] = point[i] + half * t[i];
        minus[i] = point[i] - half * t[i];
    }
    const CanvasPoint from = WorkspacePoint(plus);
    const CanvasPoint to = WorkspacePoint(minus);
    c.MoveTo(from.x, from.y);
    c.LineTo(to.x, to.y);
    return to;
}

}  // namespace

void Axis::DrawOnCanvas() const
{
    Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const FloatPoint3 units[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    CanvasPoint tips[3];
    for (int i = 0; i < 3; ++i)
        tips[i] = TriadPoint(*this, units[i]);

    const platform::Color saved = c->PenColor();
    c->SetPenColor(platform::clSilver);
    for (const CanvasPoint& tip : tips) {
        c->MoveTo(X, Y);
        c->LineTo(tip.x, tip.y);
    }
    const auto project = [this](const FloatPoint3& p) { return TriadPoint(*this, p); };
    for (const FloatPoint3& u : units)
        DrawAxisArrowHead(*c, u, u, 0.1f, 15.0f, project);
    c->SetPenColor(saved);

    c->TextOut(tips[0].x, tips[0].y, "x");
    c->TextOut(tips[1].x, tips[1].y, "y");
    c->TextOut(tips[2].x, tips[2].y - 12, "z");
}

void Axis3D::DrawOnCanvas(double lengthFactor) const
{
    Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const AppSettingsBlock& s = AppSettings;
    const float extent = s.ViewExtent;
    const float end = 1.1f * extent;
    const float tickLength = 0.025f * end;
    const float headLength = 0.05f * extent;

    const platform::Color saved = c->PenColor();
    c->MoveTo(s.ViewCenterX, s.ViewCenterY);
    c->SetPenColor(Color);

    struct HalfAxis {
        std::uint8_t shown;
        int axis;    // 0 x, 1 y, 2 z
        float sign;  // +1 or -1
        const char* label;
    };
    const HalfAxis halves[6] = {
        {ShowXPlus, 0, 1.0f, "x"},    {ShowYPlus, 1, 1.0f, "y"},    {ShowZPlus, 2, 1.0f, "z"},
        {ShowXMinus, 0, -1.0f, "-x"}, {ShowYMinus, 1, -1.0f, "-y"}, {ShowZMinus, 2, -1.0f, "-z"},
    };
    // The low 8 bits of the count: 0 and 256 draw no ticks.
    const int ticks = static_cast<int>(static_cast<std::uint32_t>(TickCount) & 0xFFu);

    for (const HalfAxis& h : halves) {
        if (!h.shown)
            continue;
        FloatPoint3 tip = {0.0f, 0.0f, 0.0f};
        tip[h.axis] = h.sign * end;
        const CanvasPoint tipPoint = WorkspacePoint(tip);
        c->LineTo(tipPoint.x, tipPoint.y);
        const bool raised = h.axis == 2 && h.sign > 0.0f;
        c->TextOut(tipPoint.x, raised ? tipPoint.y - 12 : tipPoint.y, h.label);

        if (h.sign > 0.0f) {
            FloatPoint3 d = {0.0f, 0.0f, 0.0f};
            d[h.axis] = 1.0f;
            DrawAxisArrowHead(*c, tip, d, headLength, 15.0f, WorkspacePoint);
        }

        if (ShowTicks) {
            const FloatPoint3 across =
                h.axis == 2 ? FloatPoint3{0.0f, -1.0f, 0.0f} : FloatPoint3{0.0f, 0.0f, 1.0f};
            const float spacing = extent / static_cast<float>(ticks);
            for (int i = 1; i <= ticks; ++i) {
                const float at = h.sign * (spacing * static_cast<float>(i));
                FloatPoint3 p = {0.0f, 0.0f, 0.0f};
                p[h.axis] = at;
                const CanvasPoint label = DrawAxisTick(*c, p, across, tickLength);
                c->TextOut(label.x, label.y, FormatShortNumber(at * lengthFactor).toStdString());
            }
        }
        c->MoveTo(s.ViewCenterX, s.ViewCenterY);
    }
    c->SetPenColor(saved);
}

void GroundScreen::DrawOnCanvas() const
{
    Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const AppSettingsBlock& s = AppSettings;
    const platform::Color saved = c->PenColor();
    c->SetPenColor(Color);
    c->MoveTo(s.ViewCenterX, s.ViewCenterY);
    for (std::int32_t i = 0; i < Radials; ++i) {
        const float phi = static_cast<float>(i) * (2.0f * std::numbers::pi_v<float>) /
                          static_cast<float>(Radials);
        const CanvasPoint end =
            WorkspacePoint({Length * std::cos(phi), Length * std::sin(phi), 0.0f});
        c->LineTo(end.x, end.y);
        c->MoveTo(s.ViewCenterX, s.ViewCenterY);
    }
    c->SetPenColor(saved);
}

void Substrate::DrawOnCanvas() const
{
    Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const float a = LengthX / 2.0f;
    const float b = LengthY / 2.0f;
    const float z = BottomZ;
    const auto moveTo = [c](const FloatPoint3& p) {
        const CanvasPoint q = WorkspacePoint(p);
        c->MoveTo(q.x, q.y);
    };
    const auto lineTo = [c](const FloatPoint3& p) {
        const CanvasPoint q = WorkspacePoint(p);
        c->LineTo(q.x, q.y);
    };

    const platform::Color saved = c->PenColor();
    c->SetPenColor(Color);
    // Top face.
    moveTo({-a, -b, 0.0f});
    lineTo({a, -b, 0.0f});
    lineTo({a, b, 0.0f});
    lineTo({-a, b, 0.0f});
    lineTo({-a, -b, 0.0f});
    // Down the first edge, then the bottom face.
    lineTo({-a, -b, z});
    lineTo({a, -b, z});
    lineTo({a, b, z});
    lineTo({-a, b, z});
    lineTo({-a, -b, z});
    // The other three vertical edges.
    moveTo({a, -b, z});
    lineTo({a, -b, 0.0f});
    moveTo({a, b, z});
    lineTo({a, b, 0.0f});
    moveTo({-a, b, z});
    lineTo({-a, b, 0.0f});
    c->SetPenColor(saved);
}
