// The scene drawing through a recording layer: scene objects, surfaces,
// wires and overlay.
#include "lobes_test_support.h"

#include "model/Helix.h"
#include "model/Linear.h"
#include "support/PlotRefusalReasons.h"
#include "viewers/lobes/SceneDraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace lobestest;
using Call = RecordingScene::Call;

namespace {

// The vertices of every primitive of kind `mode`, one list per Begin.
std::vector<std::vector<Vec3f>> Primitives(const RecordingScene& rec, unsigned mode)
{
    // Each matching Begin opens a list even when no vertex follows, so the size of the result
    // counts the primitives of that kind. The tests use that to count strips, discs and ground
    // symbols.
    std::vector<std::vector<Vec3f>> out;
    bool inside = false;
    for (const Call& c : rec.calls) {
        if (c.op == "Begin") {
            // A Begin of another kind clears the flag, so its vertices are dropped and never end
            // up in the list of an earlier match.
            inside = static_cast<unsigned>(c.args[0]) == mode;
            if (inside)
                out.emplace_back();
        } else if (c.op == "End") {
            inside = false;
        } else if (inside && c.op == "Vertex3f") {
            out.back().push_back({c.args[0], c.args[1], c.args[2]});
        }
    }
    return out;
}

// (colour, vertex) pairs of a recording: the colour in force at each vertex.
std::vector<std::pair<RGBf, Vec3f>> ColouredVertices(const RecordingScene& rec)
{
    // The colour carries over from one primitive to the next, as the current colour does in
    // OpenGL. Vertices that come before the first Color3f are paired with black, the zero value of
    // RGBf.
    std::vector<std::pair<RGBf, Vec3f>> out;
    RGBf colour{};
    for (const Call& c : rec.calls) {
        if (c.op == "Color3f")
            colour = {c.args[0], c.args[1], c.args[2]};
        else if (c.op == "Vertex3f")
            out.push_back({colour, {c.args[0], c.args[1], c.args[2]}});
    }
    return out;
}

TEST(SceneObjects, ColorScaleRamp)
{
    // The ramp is no straight blend between blue and green: at 0.25 green already stands at 0.75
    // while blue is still full, where a plain blend would give 0.5 of both. The upper half mirrors
    // this with red in place of blue.
    struct {
        float v;
        RGBf rgb;
    } cases[] = {{0.0f, {0, 0, 1}},
                 {0.25f, {0, 0.75f, 1}},
                 {0.5f, {0, 1, 0}},
                 {0.75f, {1, 0.75f, 0}},
                 {1.0f, {1, 0, 0}}};
    for (const auto& c : cases) {
        const RGBf rgb = ColorScale(c.v);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(rgb[i], c.rgb[i]) << c.v << " " << i;
    }
}

TEST(SceneObjects, TriangleNormalIsTheUnitCrossProduct)
{
    // The arguments are two edge vectors, and their order sets the sign: (0,2,0) x (3,0,0) is
    // (0,0,-6), hence the normal (0,0,-1). Parallel edges and a zero edge have a cross product of
    // length zero; they must give the zero vector, since dividing by that length would give NaN.
    struct {
        Vec3f a, b, n;
    } cases[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                 {{0, 2, 0}, {3, 0, 0}, {0, 0, -1}},
                 {{1, 1, 0}, {2, 2, 0}, {0, 0, 0}},
                 {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}};
    for (const auto& c : cases) {
        const Vec3f n = TriangleNormal(c.a, c.b);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(n[i], c.n[i]);
    }
}

TEST(SceneObjects, ArrowHeadProportions)
{
    // The half width is the length times the tangent of the 15 degree angle: 1.2974435 * 0.267949
    // = 0.347649. The length grows in proportion to the size, about 1.03795 times it for both 1.25
    // and 0.3.
    const ArrowHeadSize big = ArrowHeadOf(1.25f, 15.0f);
    EXPECT_NEAR(big.back, 1.2974435f, 2e-7);
    EXPECT_NEAR(big.half, 0.34764895f, 2e-7);
    const ArrowHeadSize small = ArrowHeadOf(0.3f, 15.0f);
    EXPECT_NEAR(small.back, 0.31138647f, 1e-7);
    EXPECT_NEAR(small.half, 0.083435752f, 1e-7);
    RecordingScene rec;
    DrawArrowHead(rec, {0, 0, 2}, {0, 0, 1}, 1.25f, 15.0f);
    // The head is one flat triangle. Its second vertex is a base corner, one length back from the
    // tip at z = 2, so at about 0.7026, and one half width to the side.
    const auto tri = Primitives(rec, GL_TRIANGLES);
    ASSERT_EQ(tri.size(), 1u);
    EXPECT_FLOAT_EQ(tri[0][1][1], big.half);  // the side vector of z is y
    EXPECT_NEAR(tri[0][1][2], 2.0f - big.back, 1e-6);
}

TEST(SceneObjects, TickLabelsOnBothHalfAxes)
{
    Axis3D axes;
    // The other axes are switched off because the whole list of texts is compared below, including
    // its order: the axis name first, then its labels outward from the origin. Four ticks on a
    // length of 2 stand 0.5 apart.
    axes.ShowYPlus = axes.ShowZPlus = 0;
    axes.ShowXMinus = 1;
    axes.ShowTicks = 1;
    axes.TickCount = 4;
    axes.AxisLength = 2.0f;
    RecordingScene rec;
    DrawMainAxes(rec, axes);
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"x", "0.5", "1", "1.5", "2", "-x", "-0.5",
                                                     "-1", "-1.5", "-2"}));
    // One axis name and 255 labels make the 256 texts. A one-byte loop counter running up to and
    // including 255 would wrap to 0 and never finish, so this count guards the end of the loop.
    axes.TickCount = 255;
    axes.ShowXMinus = 0;
    RecordingScene many;
    DrawMainAxes(many, axes);
    EXPECT_EQ(many.Texts().size(), 256u);
}

TEST(SceneObjects, ProjectionAndTriadSize)
{
    // The shorter side of the window always spans -30 to 30 and the longer one is stretched by the
    // aspect ratio, so nothing is distorted: 300 x 600 keeps left at -30 and gets top = 30 * 600 /
    // 300 = 60. In these cases the triad takes a quarter of the height, also where the width is
    // the shorter side: 600 / 4 = 150.
    struct {
        int w, h;
        float triad;
        double left, top;
    } cases[] = {{500, 320, 80.0f, -30.0 * 500 / 320, 30.0},
                 {900, 800, 200.0f, -30.0 * 900 / 800, 30.0},
                 {300, 600, 150.0f, -30.0, 60.0},
                 {400, 400, 100.0f, -30.0, 30.0}};
    for (const auto& c : cases) {
        const ViewProjection p = ProjectionOf(c.w, c.h);
        EXPECT_EQ(p.triadSize, c.triad) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(p.left, c.left) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(p.top, c.top) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(p.right, -p.left);
        EXPECT_DOUBLE_EQ(p.bottom, -p.top);
    }
}

TEST(SceneObjects, RadialCounts)
{
    // A fractional count is rounded up (119.2 gives 120), a count too large is held at 720, and
    // zero or a negative one gives no radials. The clamp has to come before the narrowing to 16
    // bits, because converting a negative or too large double to an unsigned type is undefined.
    struct {
        double count;
        std::uint16_t radials;
    } cases[] = {{119.2, 120}, {120.0, 120}, {5000.0, 720}, {0.0, 0}, {-3.0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(RadialsOf(c.count), c.radials) << c.count;
        // Each radial is a line of two vertices, so the vertex count shows that the drawing
        // follows the clamped number, down to an empty screen for 0.
        GroundScreen screen;
        screen.Radials = RadialsOf(c.count);
        screen.Scale = 25.0f;
        RecordingScene rec;
        DrawGroundScreen(rec, screen);
        EXPECT_EQ(rec.Count("Vertex3f"), 2u * c.radials) << c.count;
    }
}

TEST(SceneObjects, SceneScaleTakesNoExtentAsOneMetre)
{
    // The scale is 25 divided by the extent, so an extent of 2 gives 12.5. A zero extent would
    // divide by zero and is therefore replaced by 1.
    EXPECT_EQ(SceneScale(0.0f), 25.0f);
    EXPECT_EQ(SceneScale(2.0f), 12.5f);
}

// ---- Surfaces ----

SurfaceInput FarSurface(const LobesView& view, std::size_t n1, std::size_t n2)
{
    // The input points into the vectors of the view and does not own them: the view must outlive
    // the drawing, and its vectors must not be resized in between. The points are stored phi by
    // phi, so point (m, n) is at m * n2 + n and each vector needs n1 * n2 entries.
    SurfaceInput in;
    in.n1 = n1;
    in.n2 = n2;
    in.x = &view.PlotX;
    in.y = &view.PlotY;
    in.z = &view.PlotZ;
    in.range = view.ActiveColorRange;
    in.viewExtent = 1.0f;
    return in;
}

TEST(Surfaces, DecibelPatternRadiiInSceneUnits)
{
    // Two phi values; theta points at the peak, 3 dB and 60 dB down.
    FarFieldFile f;
    f.phiCount = 2;
    f.thetaCount = 3;
    f.distance = 1.0;
    // The peak is one over the wave impedance sqrt(mu0 / eps0), about 1 / 376.73, so a field whose
    // squared magnitude is 1 lands exactly on the full radius.
    f.peak = 1.0 / std::sqrt(kMu0 / kEps0);
    f.grid = [](std::size_t, std::size_t, std::size_t n, complexd& ephi, complexd& etheta) {
        // These are power ratios: 1 is 0 dB, 10^-0.3 is -3 dB and 1e-6 is -60 dB. The file holds
        // field values, hence the square root below.
        const double v[] = {1.0, std::pow(10.0, -0.3), 1e-6};
        ephi = {};
        etheta = {std::sqrt(v[n]), 0.0};
    };
    std::istringstream s(f.Bytes());
    platform::BinaryReader reader(s);
    const auto plot = ReadPlotFile(reader);
    LobesView view;
    view.PlotView = 6;
    Axis3D axes;
    // The colour range and the plot values both have to be computed before FarSurface is called,
    // because it takes the range from the view at that moment and the surface is drawn from the
    // computed points.
    ComputeColorRange(*plot, view);
    ComputePlotValues(*plot, view, axes);
    RecordingScene rec;
    DrawSurface(rec, FarSurface(view, 2, 3));
    const auto strips = Primitives(rec, GL_QUAD_STRIP);
    // Two phi values enclose one strip, and each of the three theta points adds a pair of
    // vertices, one for each phi. The even indices 0, 2 and 4 are therefore the theta points along
    // the first phi.
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(strips[0].size(), 6u);
    auto r = [](const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    // The radius falls linearly over a depth of 50 dB: 3 dB down gives 25 * (50 - 3) / 50 = 23.5.
    // At 60 dB down the same formula gives -5, which would put the point on the far side of the
    // origin, so it must be held at 0.
    EXPECT_NEAR(r(strips[0][0]), 25.0f, 1e-4);  // (phi 0, peak)
    EXPECT_NEAR(r(strips[0][2]), 23.5f, 1e-4);  // 3 dB down
    EXPECT_NEAR(r(strips[0][4]), 0.0f, 1e-6);   // below the floor
}

TEST(Surfaces, EqualScaleLimitsColourEverythingRed)
{
    LobesView view;
    view.PlotX = {1, 0, 0.5f, 0};
    view.PlotY = {0, 1, 0, 0.5f};
    view.PlotZ = {0, 0, 0, 0};
    // The last two entries are the limits of the colour scale, here both 0.7, so placing a value
    // between them would divide by zero. The points lie at radii 1 and 0.5, on either side of the
    // limit, which shows that red does not depend on the value.
    view.ActiveColorRange = {1.0f, 0.5f, 0.7f, 0.7f};
    RecordingScene rec;
    DrawSurface(rec, FarSurface(view, 2, 2));
    // The count keeps the test from passing on an empty recording, where the loop would check
    // nothing. A 2 x 2 grid is one strip of four vertices.
    std::size_t colours = 0;
    for (const auto& [c, v] : ColouredVertices(rec)) {
        EXPECT_EQ(c, (RGBf{1, 0, 0}));
        ++colours;
    }
    EXPECT_EQ(colours, 4u);
}

// A sphere grid of unit radius, phi and theta in degrees.
LobesView Sphere(std::size_t nPhi, double phiStepDeg, std::size_t nTheta, double thetaStepDeg)
{
    LobesView view;
    const double d = std::numbers::pi / 180.0;
    for (std::size_t m = 0; m < nPhi; ++m)
        for (std::size_t n = 0; n < nTheta; ++n) {
            // Phi is the outer loop, which gives the order m * nTheta + n that FarSurface and the
            // normals rely on. At theta 0 the sine is exactly 0, so all phi values share one
            // point; at 180 degrees the sine of the rounded pi is about 1.2e-16, so the points
            // there differ slightly.
            const double phi = m * phiStepDeg * d, theta = n * thetaStepDeg * d;
            view.PlotX.push_back(static_cast<float>(std::sin(theta) * std::cos(phi)));
            view.PlotY.push_back(static_cast<float>(std::sin(theta) * std::sin(phi)));
            view.PlotZ.push_back(static_cast<float>(std::cos(theta)));
        }
    view.ActiveColorRange = {1.0f, 1.0f, 1.0f, 0.0f};
    return view;
}

TEST(Surfaces, StripsFollowTheGrid)
{
    const LobesView full = Sphere(361, 1.0, 181, 1.0);
    RecordingScene rec;
    DrawSurface(rec, FarSurface(full, 361, 181));
    const auto strips = Primitives(rec, GL_QUAD_STRIP);
    // 361 phi values have 360 gaps, and each strip takes two vertices for each of the 181 theta
    // values. The closing column at 360 degrees is part of the data, so the drawing need not join
    // the ends itself.
    ASSERT_EQ(strips.size(), 360u);
    for (const auto& s : strips)
        ASSERT_EQ(s.size(), 362u);

    // Phi 0 to 355 degrees: 71 strips, none back from 355 to 0.
    const LobesView open = Sphere(72, 5.0, 37, 5.0);
    RecordingScene slot;
    DrawSurface(slot, FarSurface(open, 72, 37));
    const auto openStrips = Primitives(slot, GL_QUAD_STRIP);
    ASSERT_EQ(openStrips.size(), 71u);
    // Vertices alternate between the two phi values of a strip, so index 3 is the second theta
    // point on the strip's far side. Index 1 would not do: it lies on the pole, where x and y are
    // 0 and give no angle. A strip closing back to phi 0 would show 0 here instead of -5 degrees.
    const Vec3f lastSecond = openStrips.back()[3];  // (phi 355, theta 5)
    EXPECT_NEAR(std::atan2(lastSecond[1], lastSecond[0]) * 180 / std::numbers::pi, -5.0, 1e-3);
}

TEST(Surfaces, PolePointsGetTheZeroNormal)
{
    const LobesView v = Sphere(37, 10.0, 19, 10.0);
    const auto normals = SurfaceNormals(37, 19, v.PlotX, v.PlotY, v.PlotZ);
    // Only theta 0 is tested for the zero normal, since the points of the other pole do not
    // coincide exactly. The second check takes theta index 9, the equator at 90 degrees. The
    // points have unit length, so the dot product with a unit normal is the cosine of the angle
    // between them, and 0.9 leaves room for the coarse 10 degree grid.
    for (std::size_t m = 0; m < 37; ++m) {
        // Theta 0: every phi gives exactly the same point.
        EXPECT_EQ(normals[m * 19], (Vec3f{0, 0, 0})) << m;
        // Elsewhere the normals point outward.
        const std::size_t k = m * 19 + 9;
        const float dot =
            normals[k][0] * v.PlotX[k] + normals[k][1] * v.PlotY[k] + normals[k][2] * v.PlotZ[k];
        EXPECT_GT(dot, 0.9f) << m;
    }
}

// ---- Wires ----

std::unique_ptr<Wire> Straight(std::uint16_t n, double x1, double y1, double z1, double x2,
                               double y2, double z2, double a = 1e-3)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, a, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(x1, y1, z1, x2, y2, z2, true);
    w->Color = 0x0000FF;
    return w;
}

TEST(Wires, StraightWireColouredBySegment)
{
    const auto w = Straight(5, 0, 0, 0, 1, 0, 0);
    const std::vector<float> values{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    // The arguments only point to the values, so the vector has to stay alive until DrawWire
    // returns.
    WireDrawArgs args;
    args.values = &values;
    RecordingScene rec;
    DrawWire(rec, *w, 0, args);
    const auto line = Primitives(rec, GL_LINE_STRIP);
    ASSERT_FALSE(line.empty());
    std::vector<float> xs;
    for (const Vec3f& v : line[0])
        xs.push_back(v[0]);
    // Five segments on a length of 1 are centred at 1/6 to 5/6, each reaching half a step to both
    // sides. The half steps left at the ends take the colour of the nearest segment. Inner borders
    // appear twice, once in each colour, so the colour jumps there instead of blending: vertex 4
    // at 2.5/6 ends segment 1 and vertex 5 at the same place starts segment 2.
    const std::vector<double> expected{0,       0.5 / 6, 1.5 / 6, 1.5 / 6, 2.5 / 6, 2.5 / 6,
                                       3.5 / 6, 3.5 / 6, 4.5 / 6, 4.5 / 6, 5.5 / 6, 1};
    ASSERT_EQ(xs.size(), expected.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], expected[i], 1e-6) << i;
    // The colour changes at each border: segment 2's vertices are green.
    const auto coloured = ColouredVertices(rec);
    EXPECT_EQ(coloured[5].first, ColorScale(0.5f));
    EXPECT_EQ(coloured[6].first, ColorScale(0.5f));
    EXPECT_EQ(coloured[7].first, ColorScale(0.75f));
    EXPECT_EQ(coloured[0].first, ColorScale(0.0f));
}

TEST(Wires, SubstrateStripOrLine)
{
    // The height is compared with exactly 0, without a tolerance: a wire at 1e-13 is already drawn
    // as a line. Ground kind 3 is needed as well, as the last case at height 0 with kind 1 shows.
    struct {
        const char* name;
        double z;
        std::int32_t ground;
        bool strip;
    } cases[] = {{"OnSubstrate", 0.0, 3, true},
                 {"JustAbove", 1e-13, 3, false},
                 {"OverGround", 0.0, 1, false}};
    for (const auto& c : cases) {
        const auto w = Straight(3, 0, 0, c.z, 1, 0, c.z, 0.002);
        WireDrawArgs args;
        args.scale = 25.0f;
        args.groundKind = c.ground;
        // The ground lies at -1 here, yet the wire at height 0 still becomes a strip, so the
        // choice does not depend on this value.
        args.groundZ = -1.0;
        RecordingScene rec;
        DrawWire(rec, *w, 0, args);
        const auto strips = Primitives(rec, GL_QUAD_STRIP);
        EXPECT_EQ(strips.size(), c.strip ? 1u : 0u) << c.name;
        if (c.strip) {
            ASSERT_EQ(strips[0].size(), 4u);
            // The strip is as wide as the section value given to the wire, in scene units: 0.002 *
            // 25 = 0.05, half of it on each side of the axis. The length of 1 becomes 25.
            const Vec3f corners[] = {
                {0, -0.025f, 0}, {0, 0.025f, 0}, {25, -0.025f, 0}, {25, 0.025f, 0}};
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(strips[0][i][k], corners[i][k], 1e-6) << i << " " << k;
        }
    }
    // Only straight wires become strips. The helix starts at height 0 over ground kind 3 too, but
    // must stay a line.
    auto helix = std::make_unique<Helix>();
    helix->SetSectionAndMaterial(20, SectionKind::Circular, 0.002, 0, 0, 1, 1, 0);
    helix->SetByStartRadiusPitchTurns(0, 0, 0, 0.5, 0.1, 2.0, 0.0, 0.0, 0.0, true);
    WireDrawArgs args;
    args.groundKind = 3;
    RecordingScene rec;
    DrawWire(rec, *helix, 0, args);
    EXPECT_TRUE(Primitives(rec, GL_QUAD_STRIP).empty());
    EXPECT_FALSE(Primitives(rec, GL_LINE_STRIP).empty());
}

TEST(Wires, GroundSymbolWithinAQuarterRadius)
{
    struct {
        double startZ;
        std::size_t symbols;
    } cases[] = {{0.0, 1}, {0.0002, 1}, {0.0003, 0}};
    for (const auto& c : cases) {
        auto w = Straight(4, 0, 0, c.startZ, 0, 0, 1);
        // The radius is set directly, so the limit is 0.001 / 4 = 0.00025: a start at 0.0002 still
        // counts as touching the ground and one at 0.0003 does not. The other end at z = 1 is far
        // away, so there is one symbol at most.
        w->EquivalentRadius = 0.001;
        WireDrawArgs args;
        args.groundKind = 1;
        args.groundZ = 0.0;
        RecordingScene rec;
        DrawWire(rec, *w, 0, args);
        EXPECT_EQ(Primitives(rec, GL_LINES).size(), c.symbols) << c.startZ;
    }
}

TEST(Wires, SourceDiscAndLoadSegment)
{
    auto w = Straight(5, 0, 0, 0, 1, 0, 0);
    // The wire takes ownership of the source and the load. The second argument is the segment
    // counted from 0: segment 2 has its centre at 3/6, and segment 1 reaches from 1.5/6 to 2.5/6.
    w->SetSource(std::make_unique<WireSource>(), 2);
    w->SetLoad(std::make_unique<WireLoad>(), 1);
    WireDrawArgs args;
    args.penWidth = 2;
    args.sourceSize = 10.0f;
    RecordingScene rec;
    DrawWire(rec, *w, 0, args);
    const auto disc = Primitives(rec, GL_POLYGON);
    ASSERT_EQ(disc.size(), 1u);
    ASSERT_EQ(disc[0].size(), 10u);
    // The ten points are spread evenly round the disc, so their mean is its centre, whatever the
    // size or the starting angle.
    float cx = 0;
    for (const Vec3f& v : disc[0])
        cx += v[0] / 10.0f;
    EXPECT_NEAR(cx, 3.0 / 6.0, 1e-6);
    // The load's segment 3 pixels wide, then the pen width again.
    std::vector<float> widths;
    for (const Call& c : rec.calls)
        if (c.op == "LineWidth")
            widths.push_back(c.args[0]);
    // The load is drawn one pixel wider than the pen, and the pen width has to be restored after
    // it, or whatever is drawn next would come out too wide. DrawWire sets no width for the wire
    // itself; the caller must have done so.
    EXPECT_EQ(widths, (std::vector<float>{3.0f, 2.0f}));
    const auto lines = Primitives(rec, GL_LINE_STRIP);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[1].front()[0], 1.5 / 6, 1e-6);
    // The load is traced in small steps of about a twentieth of the segment, so its last point may
    // stop one such step, 0.05/6, short of the border.
    EXPECT_NEAR(lines[1].back()[0], 2.5 / 6, 0.05 / 6 + 1e-6);
    EXPECT_GE(lines[1].size(), 20u);
}

// ---- Overlay ----

// The bar's labels stand at whole multiples of a 1-2-5 step of its range
// (not at twentieths of it: 2.7, 1.365, 0.03), each at the level of its value
// and named exactly, with six significant digits at most; zero reads 0.
TEST(Overlay, BarLabelsAreRoundAndStandAtTheirValues)
{
    struct Case {
        float max, min;
    } cases[] = {{100.0f, 0.0f},    {54.0f, 0.0f},  {27.3f, 0.0f},    {0.6f, 0.0f},
                 {2.345f, 0.0123f}, {0.3f, -0.3f},  {-10.0f, -40.0f}, {1e9f, 2e8f},
                 {3e-10f, 1e-10f},  {2.001f, 2.0f}, {0.02f, 0.015f},  {1.761f, -38.239f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " .. " + std::to_string(c.min));
        const std::vector<BarLabel> labels = BarLabels(c.max, c.min);
        // The step is worked out from the first two labels, so fewer than two must end the test
        // here.
        ASSERT_GE(labels.size(), 2u);
        ASSERT_LE(labels.size(), 11u);
        const double lo = c.min, hi = c.max;
        // The step: 1, 2 or 5 times a power of ten.
        const double first = std::strtod(labels[0].text.c_str(), nullptr);
        const double rough = std::strtod(labels[1].text.c_str(), nullptr) - first;
        // The small addition guards against rounding: 0.3 - 0.2 comes out just below 0.1, its
        // logarithm just below -1, and without the addition the unit would be 0.01 and the
        // mantissa 10, which is none of the allowed values.
        const double unit = std::pow(10.0, std::floor(std::log10(rough) + 1e-9));
        const double mantissa = std::round(rough / unit);
        EXPECT_TRUE(mantissa == 1.0 || mantissa == 2.0 || mantissa == 5.0) << rough;
        // The step is rebuilt from the rounded mantissa, so the checks below do not inherit the
        // error of the subtraction.
        const double step = mantissa * unit;
        std::vector<double> values;
        for (const BarLabel& l : labels) {
            SCOPED_TRACE(l.text);
            char* end = nullptr;
            const double v = std::strtod(l.text.c_str(), &end);
            EXPECT_EQ(*end, '\0');
            EXPECT_NEAR(v / step, std::round(v / step), 1e-6);
            EXPECT_GE(v, lo - step * 1e-6);
            EXPECT_LE(v, hi + step * 1e-6);
            // The position is a fraction of the bar, 0 at the lower limit and 1 at the upper one:
            // in the range -40 to -10 a label -25 stands at 0.5.
            EXPECT_NEAR(l.at, (v - lo) / (hi - lo), 1e-4);
            // Negative zero compares equal to 0.0 too, so a text such as "-0" is caught here.
            if (v == 0.0) {
                EXPECT_EQ(l.text, "0");
            }
            std::string digits;
            for (char ch : l.text.substr(0, l.text.find('e')))
                if (ch >= '0' && ch <= '9')
                    digits += ch;
            // Leading zeros are not significant: 0.015 leaves the digits 15. In a whole number the
            // trailing zeros are not counted either. For the label 0 nothing remains, and both
            // erase calls are still valid on the empty string.
            digits.erase(0, digits.find_first_not_of('0'));
            if (l.text.find('.') == std::string::npos && l.text.find('e') == std::string::npos)
                digits.erase(digits.find_last_not_of('0') + 1);
            EXPECT_LE(digits.size(), 6u);
            values.push_back(v);
        }
        // Sorting alone would accept equal neighbours; together with the next check the values
        // must strictly rise.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
        // Neighbours one step apart.
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_NEAR(values[i] - values[i - 1], step, step * 1e-6);
    }
}

TEST(Overlay, EqualLimitsHaveOnlyTheTopLabel)
{
    // Floats near 1000 are about 0.00006 apart, so 1000.0001f is really a different number, about
    // 1000.00012. Labels of six digits would all read 1000, so such a range is treated like equal
    // limits.
    struct Case {
        float max, min;
        const char* top;
    } cases[] = {{-100.0f, -100.0f, "-100"},
                 {0.0f, 0.0f, "0"},
                 {1.5f, 1.5f, "1.5"},
                 // No six significant digits tell these apart.
                 {1000.0001f, 1000.0f, "1000"}};
    for (const Case& c : cases) {
        const auto labels = BarLabels(c.max, c.min);
        ASSERT_EQ(labels.size(), 1u) << c.top;
        EXPECT_EQ(labels[0].text, c.top);
        EXPECT_EQ(labels[0].at, 1.0f);
    }
}

// The bar's bands take the colours the plot can take: the whole scale for
// distinct limits, the one top colour for equal ones (a current
// distribution whose currents are all alike is painted red throughout).
TEST(Overlay, BarBandsShowTheColoursOfTheScale)
{
    struct Case {
        const char* name;
        float max, min;
        std::size_t colours;  // distinct band colours
    };
    const Case cases[] = {
        {"distinct limits", 2.0f, 1.0f, 120},
        {"equal limits", 1.5f, 1.5f, 1},
        {"equal at zero", 0.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayInput in;
        in.width = 800;
        in.height = 500;
        in.windowHeight = 560;
        in.plotKind = 2;
        in.plotView = 15;
        in.shownScaleMax = c.max;
        in.shownScaleMin = c.min;
        RecordingScene rec;
        DrawOverlay(rec, in);
        // The band colours: the Color3f calls inside the one GL_QUADS block.
        std::vector<std::vector<float>> bands;
        // The frame, the tick marks and the texts may set colours as well, so only those set
        // inside the quads count as bands.
        bool inQuads = false;
        for (const RecordingScene::Call& call : rec.calls) {
            if (call.op == "Begin")
                inQuads = call.args[0] == float(GL_QUADS);
            else if (call.op == "End")
                inQuads = false;
            else if (inQuads && call.op == "Color3f")
                bands.push_back(call.args);
        }
        ASSERT_EQ(bands.size(), 120u);
        std::vector<std::vector<float>> distinct = bands;
        // The sort is needed because std::unique removes only equal neighbours.
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(distinct.size(), c.colours);
        const RGBf top = ColorScale(1.0f);
        // The first band drawn is the top one, and it has the colour of the upper limit. For equal
        // limits this also fixes which single colour fills the bar.
        EXPECT_EQ(bands.front(), (std::vector<float>{top[0], top[1], top[2]})) << "red on top";
    }
}

TEST(Overlay, QuantityLineBracketsOnlyAUnit)
{
    struct Case {
        std::int32_t code;
        const char* unit;
        const char* line;
    };
    const Case cases[] = {
        {5, "", "Radiation Pattern"},
        {5, "x10", "Radiation Pattern [x10]"},
        {6, "dB", "Radiation Pattern [dB]"},
        {43, "", "Axial Ratio"},
        {20, "", "Ex Field"},
        {0, "W/m^2", "Power Density [W/m^2]"},
        {45, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuantityLine(c.code, QString::fromLatin1(c.unit)), c.line) << c.code;
}

TEST(Overlay, RangeFiguresRoundedToTheirPrecision)
{
    // The range lists the maximum and minimum, then the two scale limits. In the dB view the
    // stored values are shifted up by the depth: 20 stands for 20 - 50 = -30. The float 50.000004
    // leaves about 4e-6 after that shift, which must read 0. Rounding is relative to the size of
    // the figures and not to a fixed limit: 8.6e-35 beside 1 becomes 0, but 1e-12 beside 2e-9
    // stays.
    struct Case {
        const char* name;
        std::int32_t view;
        ColorRange range;
        double dbDepth;
        const char* max;
        const char* min;
    };
    const Case cases[] = {
        // A pattern null far below the peak of a linear quantity.
        {"linear null", 5, {1.0f, 8.6e-35f, 1.0f, 8.6e-35f}, 50.0, "Max: 1", "Min: 0"},
        // The peak of a dB quantity at the depth, as a float holds it.
        {"dB peak", 6, {50.000004f, 20.0f, 50.0f, 20.0f}, 50.0, "Max: 0", "Min: -30"},
        {"dB below", 6, {49.999996f, 0.0f, 50.0f, 0.0f}, 50.0, "Max: 0", "Min: -50"},
        // Real small figures stay.
        {"small values", 0, {2e-9f, 1e-12f, 2e-9f, 1e-12f}, 50.0, "Max: 2e-09", "Min: 1e-12"},
        {"a real minimum", 5, {1.0f, 0.00012f, 1.0f, 0.00012f}, 50.0, "Max: 1", "Min: 0.00012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayInput in;
        in.width = 800;
        in.height = 500;
        in.windowHeight = 560;
        in.plotView = c.view;
        in.dbDepth = c.dbDepth;
        in.range = c.range;
        RecordingScene rec;
        DrawOverlay(rec, in);
        const auto texts = rec.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.max), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.min), texts.end());
    }
}

TEST(Overlay, GeometryLines)
{
    // Lengths are held in metres and converted to the chosen unit: 1 m is 39.3701 inches. Angles
    // are held in radians and shown as start, step and end in degrees, the end being the start
    // plus count - 1 steps: 36 * 5 = 180.
    FarFieldFile far;
    far.env.lengthUnit = 4;
    far.distance = 1.0;
    far.thetaCount = 37;
    far.thetaStep = std::numbers::pi / 36;
    std::istringstream s(far.Bytes());
    platform::BinaryReader reader(s);
    const auto plot = ReadPlotFile(reader);
    const auto lines = GeometryLines(*plot, 376.73);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Distance [in]: 39.3701");
    EXPECT_EQ(lines[1], "Zc [Ohm]: 376.73");
    EXPECT_EQ(lines[2], "Theta [deg]: 0 : 5 : 180");

    // The same rule for the end holds in both directions: two phi points end at 0 + 1 * 90, three
    // z points at -500 + 2 * 500. The fixed coordinate comes first, and no Zc line is listed here.
    NearFieldFile near;
    near.kind = 4;
    near.planeOption = 0;
    near.env.lengthUnit = 1;
    near.fixed = 0.25;
    near.start1 = 0.0;
    near.step1 = std::numbers::pi / 2;
    near.start2 = -0.5;
    near.step2 = 0.5;
    std::istringstream ns(near.Bytes());
    platform::BinaryReader nreader(ns);
    const auto nplot = ReadPlotFile(nreader);
    const auto nlines = GeometryLines(*nplot, 0.0);
    ASSERT_EQ(nlines.size(), 3u);
    EXPECT_EQ(nlines[0], "R [mm]: 250");
    EXPECT_EQ(nlines[1], "Phi [deg]: 0 : 90 : 90");
    EXPECT_EQ(nlines[2], "Z [mm]: -500 : 500 : 500");
}

TEST(Overlay, TitleCentreAndTexts)
{
    OverlayInput in;
    in.width = 800;
    in.height = 500;
    in.windowHeight = 560;
    in.plotView = 6;
    in.unitText = "dB";
    in.plotTitle = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
    in.range = {50.0f, 20.0f, 50.0f, 20.0f};
    in.shownScaleMax = 0.0f;
    in.shownScaleMin = -30.0f;
    RecordingScene rec;
    DrawOverlay(rec, in);
    float titleX = -1;
    // The position of a text is the call just before it, so the search starts at 1 to keep i - 1
    // valid. If the title is missing, titleX stays -1 and the check fails.
    for (std::size_t i = 1; i < rec.calls.size(); ++i)
        if (rec.calls[i].op == "BitmapText" && rec.calls[i].text == "ABCDEFGHIJKLMNOPQRST")
            titleX = rec.calls[i - 1].args[0];
    // The title is centred on the window by an estimate of 6.5 pixels a character: 20 characters
    // take 130 pixels, so the text starts 65 left of 400.
    EXPECT_FLOAT_EQ(titleX, 400.0f - 65.0f);
    const auto texts = rec.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Radiation Pattern [dB]"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Max: 0"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Min: -30"), texts.end());
    // The bar's frame, a tick mark at each labelled level inside it (-25 to
    // -5 in steps of 5) and 120 bands.
    EXPECT_EQ(rec.Count("Vertex2f"), 4u + 2u * 5u + 480u);
    // The end labels -30 and 0 are expected as well; they stand at the ends of the frame and have
    // no tick mark of their own.
    for (const char* label : {"-30", "-25", "-20", "-15", "-10", "-5", "0"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
}

}  // namespace

namespace {

// A directivity left out: its figures read "-", and its reason stands below
// them in whole words, on lines that end left of the colour bar (Helvetica
// 12 is at most 7 pixels a character).
TEST(Overlay, LeftOutReasonStandsInLinesLeftOfTheColourBar)
{
    for (const int width : {300, 500, 900}) {
        SCOPED_TRACE(width);
        RecordingScene rec;
        OverlayInput in;
        in.width = width;
        in.height = 500;
        in.windowHeight = 540;
        in.plotView = 2;
        in.leftOut = testsupport::plotreasons::kLossAboveInput;
        DrawOverlay(rec, in);
        const std::vector<std::string> texts = rec.Texts();
        const auto min = std::find(texts.begin(), texts.end(), "Min: -");
        ASSERT_NE(min, texts.end());
        EXPECT_EQ(*(min - 1), "Max: - (directivity not shown)");
        std::string reason;
        // The lines are joined with single blanks until the full length is reached, so the result
        // equals the reason only if it was broken at blanks and no word was cut or lost. At a
        // width of 300 a line may take 300 - 95 - 20 = 185 pixels, which is 26 characters of 7
        // pixels.
        for (auto it = min + 1; it != texts.end() && reason.size() < std::strlen(in.leftOut);
             ++it) {
            EXPECT_LE(7 * static_cast<int>(it->size()), std::max(width - 95 - 20, 140)) << *it;
            reason += (reason.empty() ? "" : " ") + *it;
        }
        EXPECT_EQ(reason, in.leftOut);
    }
}

}  // namespace
