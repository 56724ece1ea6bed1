// Drawing of the wires on the workspace canvas and their hit testing: the
// projection, segment ticks, substrate strips, load and port markers,
// ground symbols, source discs, the highlighted wire, the incident wave,
// point and box picking, and pixels of a model painted into an image.
#include "model/test_wire_support.h"

#include "model/WireDrawing.h"
#include "model/WireList.h"
#include "platform/Canvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace wiretest;
using platform::CanvasPoint;
using platform::RecordingCanvas;

namespace {

using P3 = Wire::Point3;
using Ops = std::vector<RecordingCanvas::Op>;

std::unique_ptr<Wire> DrawnLine(const P3& a, const P3& b, std::uint16_t n = 3, double width = 1e-3)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, width, 0, 0, 1, 1, 0);
    w->SetByTwoPoints(a[0], a[1], a[2], b[0], b[1], b[2], true);
    return w;
}

std::unique_ptr<Wire> DrawnRing(const P3& centre, double radius, std::uint16_t n)
{
    auto w = std::make_unique<Circle>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    w->SetByCenterRadiusAngles(centre[0], centre[1], centre[2], radius, 0, 0, 0, true);
    return w;
}

// The curve from (-0.5, 0, 0) through (0, 0.5, 0) to (0.5, 0, 0).
std::unique_ptr<Wire> Bow()
{
    auto w = std::make_unique<Quadratic>();
    w->SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    w->SetByThreePoints(-0.5, 0, 0, 0, 0.5, 0, 0.5, 0, 0, true);
    return w;
}

std::unique_ptr<Wire> HalfCircle()
{
    auto w = std::make_unique<ArcCurve>();
    w->SetSectionAndMaterial(5, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    w->SetByThreePoints(-0.5, 0, 0, 0, 0.5, 0, 0.5, 0, 0, true);
    return w;
}

std::size_t CountKind(const Ops& ops, RecordingCanvas::OpKind kind, std::size_t corners = 0)
{
    std::size_t n = 0;
    for (const auto& op : ops)
        if (op.kind == kind && (corners == 0 || op.points.size() == corners))
            ++n;
    return n;
}

// Plan view: model x to the right, model y up, 200 pixels per metre, the
// origin at pixel (200, 200); drawing goes to a recording canvas.
class DrawingTest : public ::testing::Test {
protected:
    DrawingTest()
    {
        SetPlanView();
        AppSettings.EnvironmentKind = 0;
        AppSettings.GroundZ = 0.0;
        AppSettings.ShowSegments = 0;
        AppSettings.SourceSize = 50.0f;
        AppSettings.SourceColor = platform::clYellow;
        AppSettings.LoadColor = platform::clBlue;
        canvas.SetPenColor(platform::clWhite);
        canvas.SetPenWidth(2);
        AppSettings.ViewCanvas = &canvas;
    }

    SettingsGuard guard;
    RecordingCanvas canvas;
};

// ---------------------------------------------------------------------------
// Projection
// ---------------------------------------------------------------------------

TEST(ProjectionTest, ModelPointToCanvas)
{
    struct Case {
        std::array<float, 3> point;
        std::int32_t height;
        float extent, zoom;
        std::int32_t cx, cy;
        float sx, sy;
    };
    // x to screen x, y to screen y, z to depth (ignored).
    const FloatPoint3 ax = {0, 1, 0}, ay = {0, 0, 1}, az = {1, 0, 0};
    const Case cases[] = {
        {{0.5f, 0.5f, 0.0f}, 400, 1.0f, 1.0f, 200, 200, 300.0f, 100.0f},
        {{0.5f, 0.5f, 7.0f}, 400, 1.0f, 1.0f, 200, 200, 300.0f, 100.0f},
        {{0.0f, 0.0f, 0.0f}, 400, 3.0f, 0.8f, 17, 33, 17.0f, 33.0f},
        {{1.0f, 0.0f, 0.0f}, 300, 2.0f, 2.0f, 10, 20, 160.0f, 20.0f},
        {{-1.0f, -1.0f, 0.0f}, 300, 2.0f, 2.0f, 10, 20, -140.0f, 170.0f},
    };
    for (const Case& c : cases) {
        float sx, sy;
        ProjectToScreen(c.point[0], c.point[1], c.point[2], ax, ay, az, c.height, c.extent,
                        -c.extent, c.zoom, c.cx, c.cy, sx, sy);
        EXPECT_NEAR(sx, c.sx, 1e-3);
        EXPECT_NEAR(sy, c.sy, 1e-3);
    }
}

TEST_F(DrawingTest, WorkspaceProjectionAndPixels)
{
    float sx, sy;
    ProjectToScreen(0.5f, 0.5f, 0.0f, sx, sy);
    EXPECT_EQ(sx, 300.0f);
    EXPECT_EQ(sy, 100.0f);
    EXPECT_EQ(ProjectToPixel({0.5f, 0.5f, 0.0f}), (CanvasPoint{300, 100}));

    // A turned view: the screen takes components 1 and 2 of the images.
    AppSettings.ViewAxisX = {0.0f, 0.6f, 0.8f};
    AppSettings.ViewAxisY = {0.0f, -0.8f, 0.6f};
    AppSettings.ViewAxisZ = {1.0f, 0.0f, 0.0f};
    ProjectToScreen(1.0f, 0.0f, 0.0f, sx, sy);
    EXPECT_NEAR(sx, 320.0f, 1e-3);
    EXPECT_NEAR(sy, 40.0f, 1e-3);

    // Pixels are truncated toward zero; NaN and far values stay in range.
    EXPECT_EQ(ToPixel(2.9f), 2);
    EXPECT_EQ(ToPixel(-2.9f), -2);
    EXPECT_EQ(ToPixel(-0.5f), 0);
    EXPECT_EQ(ToPixel(std::nanf("")), 0);
    EXPECT_EQ(ToPixel(1e20f), 1000000000);
    EXPECT_EQ(ToPixel(-1e20f), -1000000000);
}

// ---------------------------------------------------------------------------
// Segment ticks and substrate strips
// ---------------------------------------------------------------------------

TEST_F(DrawingTest, SegmentTicksOnOpenWiresAndCircles)
{
    AppSettings.ShowSegments = 1;
    auto open = DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}, 4);
    open->DrawOnCanvas();
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Polygon, 4), 5u);
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Line), 1u);

    canvas.ops.clear();
    auto ring = DrawnRing({0, 0, 0}, 0.5, 4);
    ring->DrawOnCanvas();
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Polygon, 4), 4u);
    // 40 chords of the poly-line and the closing one to the end point.
    EXPECT_GE(CountKind(canvas.ops, RecordingCanvas::OpKind::Line), 40u);

    // Each tick is a 4 by 4 pixel square around the boundary.
    for (const auto& op : canvas.ops) {
        if (op.kind != RecordingCanvas::OpKind::Polygon)
            continue;
        EXPECT_EQ(op.points[1].x - op.points[0].x, 4);
        EXPECT_EQ(op.points[2].y - op.points[1].y, 4);
    }

    canvas.ops.clear();
    AppSettings.ShowSegments = 0;
    open->DrawOnCanvas();
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Polygon), 0u);
}

TEST_F(DrawingTest, FlatWireOnTheSubstrateIsAStripWithoutTicks)
{
    AppSettings.ShowSegments = 1;
    AppSettings.EnvironmentKind = 3;
    AppSettings.GroundZ = -1.0;
    canvas.SetBrushColor(platform::clGray);

    // Width 0.25 m: the strip reaches 0.125 m (25 pixels) to each side.
    auto flat = DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}, 4, 0.25);
    flat->DrawOnCanvas();
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].kind, RecordingCanvas::OpKind::Polygon);
    EXPECT_EQ(canvas.ops[0].brushColor, platform::clGray);
    EXPECT_EQ(canvas.ops[0].points,
              (std::vector<CanvasPoint>{{100, 225}, {100, 175}, {300, 175}, {300, 225}}));

    canvas.ops.clear();
    auto raised = DrawnLine({-0.5, 0, 1e-13}, {0.5, 0, 1e-13}, 4, 0.25);
    raised->DrawOnCanvas();
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Line), 1u);
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Polygon, 4), 5u);

    // Outside the substrate environment the flat wire is a line with ticks.
    canvas.ops.clear();
    AppSettings.EnvironmentKind = 0;
    flat->DrawOnCanvas();
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Line), 1u);
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Polygon, 4), 5u);
}

TEST_F(DrawingTest, FlatCurvesOnTheSubstrateAreOutlines)
{
    AppSettings.ShowSegments = 1;
    AppSettings.EnvironmentKind = 3;
    AppSettings.GroundZ = -1.0;

    // A circle: two edge poly-lines, no caps, no ticks; all within the
    // ring between radius 0.5 -+ half the width (100 -+ 0.1 pixels here).
    auto ring = DrawnRing({0, 0, 0}, 0.5, 4);
    ring->DrawOnCanvas();
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Polygon), 0u);
    ASSERT_GE(canvas.ops.size(), 80u);
    for (const auto& op : canvas.ops) {
        for (const CanvasPoint& p : op.points) {
            const double r = std::hypot(p.x - 200.0, p.y - 200.0);
            EXPECT_NEAR(r, 100.0, 1.5);
        }
    }

    // An arc: the edges and a line across each end.
    canvas.ops.clear();
    auto arc = HalfCircle();
    arc->DrawOnCanvas();
    EXPECT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Polygon), 0u);
    const std::size_t lines = canvas.ops.size();
    EXPECT_EQ(lines % 2, 0u);
    EXPECT_GE(lines, 2u * 17u + 2u);
}

// ---------------------------------------------------------------------------
// Loads, ports, ground symbols and sources
// ---------------------------------------------------------------------------

TEST_F(DrawingTest, LoadMarkersAndPortMarkersAreThickSegments)
{
    auto w = DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}, 4);
    auto port = std::make_unique<WireLoad>();
    port->Kind = LoadKind::PortMarker;
    w->SetLoad(std::move(port), 1);
    w->SetLoad(std::make_unique<WireLoad>(), 3);
    canvas.SetPenColor(platform::clRed);
    w->DrawOnCanvas();

    Ops thick;
    for (const auto& op : canvas.ops)
        if (op.penWidth == 3)
            thick.push_back(op);
    ASSERT_FALSE(thick.empty());
    // Segment 1 covers t in [0.3, 0.5]: x from -0.2 to 0 (pixels 160 to 200),
    // in orange whatever the load colour; segment 3 in the load colour.
    std::size_t orange = 0, blue = 0;
    for (const auto& op : thick) {
        if (op.penColor == 0x00A5FFu) {
            ++orange;
            EXPECT_GE(op.points[0].x, 159);
            EXPECT_LE(op.points[1].x, 200);
        } else {
            EXPECT_EQ(op.penColor, platform::clBlue);
            ++blue;
            EXPECT_GE(op.points[0].x, 239);
            EXPECT_LE(op.points[1].x, 280);
        }
    }
    EXPECT_GT(orange, 10u);
    EXPECT_GT(blue, 10u);
    EXPECT_EQ(canvas.PenWidth(), 2);
    EXPECT_EQ(canvas.PenColor(), platform::clRed);
}

TEST_F(DrawingTest, DrawSegmentRestoresTheGivenWidthAndTheColour)
{
    auto w = DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}, 4);
    w->DrawSegment(0, platform::clLime, 5, 7);
    ASSERT_FALSE(canvas.ops.empty());
    EXPECT_EQ(canvas.ops.front().penWidth, 5);
    EXPECT_EQ(canvas.ops.front().penColor, platform::clLime);
    // Segment 0 covers t in [0.1, 0.3]: pixels 120 to 160.
    EXPECT_NEAR(canvas.ops.front().points[0].x, 120, 1);
    EXPECT_NEAR(canvas.ops.back().points[1].x, 160, 1);
    EXPECT_EQ(canvas.PenWidth(), 7);
    EXPECT_EQ(canvas.PenColor(), platform::clWhite);
}

TEST_F(DrawingTest, GroundSymbolOnlyCloserThanFivePercentOfTheRadius)
{
    const double r = 1e-3;
    struct Case {
        std::int32_t environment;
        double height;  // of the start above the ground, in radii
        std::size_t symbolLines;
    };
    for (const Case& c : {Case{1, 0.04, 3}, Case{1, 0.05, 0}, Case{2, 0.0, 3}, Case{0, 0.0, 0}}) {
        canvas.ops.clear();
        AppSettings.EnvironmentKind = c.environment;
        auto w = DrawnLine({0, 0, c.height * r}, {0.5, 0, 0.5}, 3, r);
        w->DrawOnCanvas();
        ASSERT_EQ(canvas.ops.size(), 1 + c.symbolLines) << c.environment << " " << c.height;
        if (c.symbolLines == 0)
            continue;
        // Three lines along the model y axis (screen vertical here), centred
        // on the contact, each shorter than the one before; 0.08 of the
        // extent is 16 pixels.
        int previous = 1000;
        for (std::size_t i = 1; i < canvas.ops.size(); ++i) {
            const auto& p = canvas.ops[i].points;
            EXPECT_EQ(p[0].x, 200);
            EXPECT_EQ(p[1].x, 200);
            const int length = p[0].y - p[1].y;
            EXPECT_LT(length, previous);
            EXPECT_NEAR(p[0].y + p[1].y, 400, 1);
            previous = length;
        }
        EXPECT_NEAR(canvas.ops[1].points[0].y - canvas.ops[1].points[1].y, 16, 1);
    }
}

TEST_F(DrawingTest, SourceDiscsInTheSourceColour)
{
    auto w = DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}, 3);
    w->SetSource(std::make_unique<WireSource>(), 1);  // centred at x = 0
    canvas.SetBrushColor(platform::clGray);
    canvas.SetBrushStyle(platform::BrushStyle::Clear);
    w->DrawOnCanvas();

    ASSERT_EQ(CountKind(canvas.ops, RecordingCanvas::OpKind::Polygon, 10), 1u);
    const auto& disc = canvas.ops.back();
    EXPECT_EQ(disc.points.size(), 10u);
    EXPECT_EQ(disc.penColor, platform::clYellow);
    EXPECT_EQ(disc.brushColor, platform::clYellow);
    // SourceSize 50 thousandths of the extent: radius 0.05 m, 10 pixels.
    for (const CanvasPoint& p : disc.points)
        EXPECT_NEAR(std::hypot(p.x - 200.0, p.y - 200.0), 10.0, 1.5);
    EXPECT_EQ(canvas.PenColor(), platform::clWhite);
    EXPECT_EQ(canvas.BrushColor(), platform::clGray);
    EXPECT_EQ(canvas.GetBrushStyle(), platform::BrushStyle::Clear);
}

TEST_F(DrawingTest, HighlightedWireInAquaWithAnArrowAtItsEnd)
{
    auto w = DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}, 3);
    w->DrawHighlighted();
    ASSERT_EQ(canvas.ops.size(), 2u);
    EXPECT_EQ(canvas.ops[0].kind, RecordingCanvas::OpKind::Line);
    EXPECT_EQ(canvas.ops[0].penColor, platform::clAqua);
    const auto& arrow = canvas.ops[1];
    ASSERT_EQ(arrow.kind, RecordingCanvas::OpKind::Polygon);
    ASSERT_EQ(arrow.points.size(), 3u);
    EXPECT_EQ(arrow.points[1], (CanvasPoint{300, 200}));
    // Length 0.05 of the wire (10 pixels), half-angle 15 degrees.
    EXPECT_NEAR(arrow.points[0].x, 300 - 10 / std::sqrt(1 - std::pow(std::tan(0.2618), 2)), 1);
    EXPECT_NEAR(arrow.points[0].y - arrow.points[2].y, -2 * 10.35 * std::tan(0.2618), 1.5);
    EXPECT_EQ(canvas.PenColor(), platform::clWhite);
}

TEST_F(DrawingTest, IncidentWaveSymbol)
{
    DrawIncidentWave(0.0f, static_cast<float>(std::numbers::pi / 2), 0.0f);
    std::vector<std::string> texts;
    std::size_t silver = 0, blue = 0, red = 0;
    for (const auto& op : canvas.ops) {
        if (op.kind == RecordingCanvas::OpKind::Text) {
            texts.push_back(op.text);
            continue;
        }
        silver += op.penColor == platform::clSilver;
        blue += op.penColor == platform::clBlue;
        red += op.penColor == platform::clRed;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"K", "Einc"}));
    EXPECT_EQ(silver, 3u);
    EXPECT_EQ(blue, 2u);  // the line and the arrow head
    EXPECT_EQ(red, 2u);
    // Arriving along +x: A at 1.5 extents (pixel 500), the wave vector ends
    // at 0.66 of it.
    EXPECT_EQ(canvas.ops[0].points[1], (CanvasPoint{500, 200}));
    EXPECT_EQ(canvas.PenColor(), platform::clWhite);
}

// ---------------------------------------------------------------------------
// Hit testing
// ---------------------------------------------------------------------------

TEST_F(DrawingTest, BoxModeNeedsEverySampleInside)
{
    struct Case {
        const char* name;
        std::unique_ptr<Wire> wire;
        float halfWidth, halfHeight;
        bool hit;
    };
    Case cases[] = {
        {"line, both ends inside", DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}), 110, 10, true},
        {"line, an end outside", DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}), 90, 10, false},
        {"line on the box edge", DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}), 100, 0, true},
        {"quadratic bulging out", Bow(), 110, 20, false},
        {"quadratic inside", Bow(), 110, 110, true},
        {"arc bulging out", HalfCircle(), 110, 20, false},
        {"arc inside", HalfCircle(), 110, 110, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wire->HitTestScreen(200, 200, c.halfWidth, c.halfHeight, 1), c.hit) << c.name;
}

TEST_F(DrawingTest, PointModeFollowsTheChords)
{
    auto flat = DrawnLine({-0.5, 0, 0}, {0.5, 0, 0});
    auto steep = DrawnLine({0, -0.5, 0}, {0, 0.5, 0});
    auto bow = Bow();
    struct Case {
        const Wire* wire;
        std::int32_t x, y;
        bool hit;
    };
    const Case cases[] = {
        {flat.get(), 250, 210, true},  {flat.get(), 250, 211, false},
        {flat.get(), 100, 195, true},  {flat.get(), 99, 200, false},
        {steep.get(), 210, 250, true}, {steep.get(), 211, 250, false},
        {steep.get(), 200, 300, true}, {steep.get(), 200, 301, false},
        {bow.get(), 200, 102, true},   {bow.get(), 200, 200, false},
        {bow.get(), 110, 185, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wire->HitTestScreen(c.x, c.y, 10, 10, 0), c.hit) << c.x << ", " << c.y;
}

// ---------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------

TEST_F(DrawingTest, SmallModelPaintedIntoAnImage)
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        platform::QPainterCanvas qcanvas(painter);
        qcanvas.SetPenWidth(1);
        AppSettings.ViewCanvas = &qcanvas;

        WireList list;
        auto line = DrawnLine({-0.5, 0, 0}, {0.5, 0, 0}, 3);
        line->Color = platform::clRed;
        line->SetSource(std::make_unique<WireSource>(), 1);
        list.Append(std::move(line));
        auto ring = DrawnRing({0, 0, 0}, 0.75, 8);
        ring->Color = platform::clLime;
        list.Append(std::move(ring));
        list.DrawAll();
        AppSettings.ViewCanvas = nullptr;
    }
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; };
    // The colour occurs within one pixel of (x, y).
    auto near = [&](int x, int y, unsigned rgb) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(x + dx, y + dy) == rgb)
                    return true;
        return false;
    };
    EXPECT_EQ(at(120, 200), 0xFF0000u);  // the line, red
    EXPECT_EQ(at(280, 200), 0xFF0000u);
    EXPECT_EQ(at(200, 200), 0xFFFF00u);  // the source disc, yellow, filled
    EXPECT_EQ(at(204, 204), 0xFFFF00u);
    EXPECT_TRUE(near(200, 50, 0x00FF00u));   // top of the ring, lime
    EXPECT_TRUE(near(350, 200, 0x00FF00u));  // its start
    EXPECT_TRUE(near(50, 200, 0x00FF00u));
    EXPECT_EQ(at(200, 150), 0x000000u);  // inside the ring: background
    EXPECT_EQ(at(120, 195), 0x000000u);
}

TEST_F(DrawingTest, DegenerateCurvesStillFinishDrawing)
{
    AppSettings.ShowSegments = 1;
    AppSettings.EnvironmentKind = 3;
    AppSettings.GroundZ = -1.0;
    // A quadratic whose end is its start has no finite poly-line step, and
    // one collapsed to a point has no tangent either.
    for (const P3& middle : {P3{0.2, 0.3, 0.0}, P3{0.1, 0.1, 0.0}}) {
        auto w = std::make_unique<Quadratic>();
        w->SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
        w->SetByThreePoints(0.1, 0.1, 0, middle[0], middle[1], middle[2], 0.1, 0.1, 0, true);
        w->SetSource(std::make_unique<WireSource>(), 0);
        canvas.ops.clear();
        w->DrawOnCanvas();
        w->DrawHighlighted();
        EXPECT_LT(canvas.ops.size(), 1000u);
        w->HitTestScreen(220, 180, 10, 10, 0);
        w->HitTestScreen(220, 180, 10, 10, 1);
    }
}

}  // namespace
