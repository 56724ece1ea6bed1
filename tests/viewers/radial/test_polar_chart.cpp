// The polar chart: diameter, beam finder, grid geometry and labels.
#include "radial_test_support.h"

#include "support/TestNames.h"

#include <random>

using namespace radialtest;
using Op = platform::RecordingCanvas::OpKind;

TEST(PolarChart, DiameterFollowsTheSmallerSideAndTheWidthRule)
{
    struct Case {
        int width;
        int height;
        std::uint16_t diameter;
    };
    for (const Case c : {Case{499, 400, 280}, Case{500, 400, 340}, Case{842, 578, 491},
                         Case{400, 800, 280}, Case{0, 300, 0}}) {
        EXPECT_EQ(ChartDiameter(c.width, c.height), c.diameter) << c.width << " x " << c.height;
    }
}

TEST(PolarChart, RoundTinyToZeroDropsOnlyMagnitudesBelowAThousandth)
{
    EXPECT_EQ(RoundTinyToZero(0.0009), 0.0);
    EXPECT_EQ(RoundTinyToZero(-0.0009), 0.0);
    EXPECT_EQ(RoundTinyToZero(0.001), 0.001);
    EXPECT_EQ(RoundTinyToZero(-2.5), -2.5);
}

namespace {

// A chart holding slice-1 values for the beam finder.
PolarChart ChartOf(const std::vector<double>& values, double stepDegrees)
{
    PolarChart chart;
    chart.SetPointCounts(static_cast<std::uint16_t>(values.size()), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        chart.Values1[i] = values[i];
        chart.Angles1[i] = static_cast<double>(i) * stepDegrees * kDeg;
    }
    return chart;
}

}  // namespace

TEST(PolarChart, FullTurnSearchWindowsFollowTheMaximum)
{
    // 361 samples, maximum at 10. The half-power sample is placed where only
    // the window 280..360, 0..10 can find it; the rear maximum at 250 lies in
    // 100..280, a larger value at 300 outside it.
    std::vector<double> v(361, 0.1);
    v[10] = 1.0;
    v[300] = 0.9;
    v[250] = 0.8;
    v[350] = 0.5;
    v[40] = 0.5;
    PolarChart chart = ChartOf(v, 1.0);
    chart.MaxIndex = 10;
    chart.FindBeam(1, 0, 0);
    EXPECT_EQ(chart.HalfPowerIndex1, 350);
    EXPECT_EQ(chart.HalfPowerIndex2, 40);
    EXPECT_EQ(chart.BackIndex, 190);
    EXPECT_EQ(chart.RearIndex, 250);
    // 40 - 350 + 360 degrees.
    EXPECT_NEAR(chart.Beamwidth, 50.0, 1e-9);
}

TEST(PolarChart, HalfSpaceWalksStopAtTheLevelAndTheirBounds)
{
    // A vertical slice over a ground: 181 samples, q = 90; the maximum at 90
    // falls off evenly, crossing half its value 30 samples away.
    std::vector<double> v(181);
    for (int i = 0; i < 181; ++i)
        v[static_cast<std::size_t>(i)] = std::max(0.0, 1.0 - std::abs(i - 90) / 60.0);
    PolarChart chart = ChartOf(v, 1.0);
    chart.MaxIndex = 90;
    chart.BackIndex = 500;  // left from an earlier, longer slice
    chart.FindBeam(0, 1, 0);
    EXPECT_EQ(chart.HalfPowerIndex1, 60);
    EXPECT_EQ(chart.HalfPowerIndex2, 120);
    EXPECT_NEAR(chart.Beamwidth, 60.0, 1e-9);
    EXPECT_LT(chart.BackIndex, 181);
    // Over a finite slab the slice is a full turn again.
    chart.FindBeam(0, 3, 1);
    EXPECT_EQ(chart.BackIndex, (90 + 2 * 45));
}

TEST(PolarChart, BeamFinderNeverLeavesTheSamples)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (int n = 1; n <= 64; ++n) {
        for (int m = 0; m < n + 3; ++m) {
            for (const int ground : {0, 1}) {
                std::vector<double> v(static_cast<std::size_t>(n));
                for (double& x : v)
                    x = value(random);
                PolarChart chart = ChartOf(v, 360.0 / n);
                chart.MaxIndex = static_cast<std::uint16_t>(m);
                chart.RearIndex = chart.BackIndex = 60000;
                chart.FindBeam(static_cast<std::uint8_t>(1 - ground), ground, 0);
                for (const std::uint16_t index :
                     {chart.MaxIndex, chart.HalfPowerIndex1, chart.HalfPowerIndex2, chart.RearIndex,
                      chart.BackIndex})
                    ASSERT_LT(index, n) << "n " << n << ", m " << m << ", ground " << ground;
                ASSERT_TRUE(std::isfinite(chart.Beamwidth));
            }
        }
    }
}

TEST(PolarChart, NoSamplesLeaveTheBeamAlone)
{
    PolarChart chart;
    chart.HalfPowerIndex1 = 3;
    chart.Beamwidth = 12.0;
    chart.FindBeam(1, 0, 0);
    EXPECT_EQ(chart.HalfPowerIndex1, 3);
    EXPECT_EQ(chart.Beamwidth, 12.0);
}

namespace {

PolarChart GridChart(platform::RecordingCanvas& canvas)
{
    PolarChart chart;
    chart.Canvas = &canvas;
    chart.Width = 842;
    chart.Height = 578;
    chart.Diameter = 491;
    chart.ScaleMax = 10.0;
    chart.RingStep = 2.0;
    return chart;
}

std::vector<int> RingRadii(const platform::RecordingCanvas& canvas, int cx, int cy)
{
    std::vector<int> radii;
    for (const auto& op : canvas.ops)
        if (op.kind == Op::Ellipse) {
            EXPECT_EQ(op.points[0].x + op.points[1].x, 2 * cx);
            EXPECT_EQ(op.points[0].y + op.points[1].y, 2 * cy);
            EXPECT_EQ(op.penStyle, platform::PenStyle::Dot);
            EXPECT_EQ(op.brushColor, platform::clWhite);
            radii.push_back(op.points[1].x - cx);
        }
    return radii;
}

}  // namespace

TEST(PolarChart, LinearGridHasFiveRingsAndItsValues)
{
    platform::RecordingCanvas canvas;
    PolarChart chart = GridChart(canvas);
    chart.DrawGrid(1, 1, platform::clSilver, 1, 0, 100.0, 0, 0);
    EXPECT_EQ(RingRadii(canvas, 421, 289), (std::vector<int>{245, 196, 147, 98, 49}));
    // The outer ring from (176, 44) to (666, 534).
    const auto outer = std::find_if(canvas.ops.begin(), canvas.ops.end(),
                                    [](const auto& op) { return op.kind == Op::Ellipse; });
    EXPECT_EQ(outer->points[0], (platform::CanvasPoint{176, 44}));
    EXPECT_EQ(outer->points[1], (platform::CanvasPoint{666, 534}));
    // Background first, the ring values at the ring radii.
    EXPECT_EQ(canvas.ops.front().kind, Op::Rectangle);
    EXPECT_EQ(canvas.ops.front().brushColor, platform::clSilver);
    EXPECT_EQ(TextAt(canvas, 421 + 196 + 2, 295), "8");
    EXPECT_EQ(TextAt(canvas, 421 + 49 + 2, 295), "2");
    EXPECT_EQ(TextAt(canvas, 421 + 245 + 2, 295), "10");
    EXPECT_EQ(canvas.ops.back().fontName, "1");
    EXPECT_TRUE(canvas.ops.back().fontBold);
}

TEST(PolarChart, LogarithmicRingsLieTheirDecibelsBelowTheOuterRing)
{
    platform::RecordingCanvas canvas;
    PolarChart chart = GridChart(canvas);
    chart.DrawGrid(1, 1, platform::clWhite, 0, 1, 100.0, 0, 0);
    std::vector<int> expected;
    for (const int k : {0, 5, 10, 15, 20, 30, 40, 50})
        expected.push_back(static_cast<int>(std::pow(0.89, 0.5 * k) * 245.5));
    EXPECT_EQ(RingRadii(canvas, 421, 289), expected);
    EXPECT_FALSE(canvas.ops.back().fontBold);

    // A value of 0.9 lies 10 dB below the outer ring, at 0.89^5 of its radius.
    const ChartGeometry g = chart.Geometry(true, 1, 100.0);
    EXPECT_NEAR(g.RadiusOf(0.9) / g.radius, 0.558, 5e-4);
}

TEST(PolarChart, AngleLabelsFollowTheSlicesAndTheGround)
{
    struct Case {
        const char* name;
        std::uint8_t flag1;
        std::uint8_t flag2;
        std::int32_t ground;
        std::int32_t slab;
        const char* right;
        const char* upperLeft;
    };
    for (const Case c : {Case{"phi slices", 1, 1, 0, 0, "0°  x-axis", "120°"},
                         Case{"mixed pair", 1, 0, 2, 0, "0°", "120°"},
                         Case{"theta in free space", 0, 0, 0, 0, "90°  xy-plane", "330°"},
                         Case{"theta over a finite slab", 0, 0, 3, 1, "90°  xy-plane", "330°"},
                         Case{"theta over ground", 0, 0, 1, 0, "90°  xy-plane", "-30°"}}) {
        platform::RecordingCanvas canvas;
        PolarChart chart = GridChart(canvas);
        chart.DrawGrid(c.flag1, c.flag2, platform::clSilver, 1, 1, 100.0, c.ground, c.slab);
        EXPECT_EQ(TextAt(canvas, 421 + 245 + 4, 279), c.right) << c.name;
        const bool setC = std::string(c.upperLeft) == "-30°";
        const int x = static_cast<int>(421 - 0.25 * 491 - (setC ? 18 : 20));
        const int y = static_cast<int>(289 - 0.4330127018922193 * 491 - 17);
        EXPECT_EQ(TextAt(canvas, x, y), c.upperLeft) << c.name;
    }
}

TEST(PolarChart, TracesTurnWithTheSliceKindAndMarkPointsOnRequest)
{
    platform::RecordingCanvas canvas;
    PolarChart chart = GridChart(canvas);
    chart.SetPointCounts(2, 1);
    chart.Values1 = {1.0, 0.5};
    chart.Angles1 = {0.0, kPi / 2};
    chart.Values2 = {1.0};
    chart.Angles2 = {0.0};
    chart.DrawTraces(1, 1, 2, 1, 0, 100.0);
    // Horizontal: angle 0 on the right-hand axis; the second point straight up.
    const auto lines = std::count_if(canvas.ops.begin(), canvas.ops.end(),
                                     [](const auto& op) { return op.kind == Op::Line; });
    EXPECT_EQ(lines, 1);
    const auto& line = *std::find_if(canvas.ops.begin(), canvas.ops.end(),
                                     [](const auto& op) { return op.kind == Op::Line; });
    EXPECT_EQ(line.points[0], (platform::CanvasPoint{421 + 245, 289}));
    EXPECT_EQ(line.points[1], (platform::CanvasPoint{421, 166}));  // 289 - 122.75, truncated
    EXPECT_EQ(line.penColor, platform::clBlue);
    EXPECT_EQ(line.penWidth, 2);
    const auto squares = std::count_if(canvas.ops.begin(), canvas.ops.end(),
                                       [](const auto& op) { return op.kind == Op::Rectangle; });
    EXPECT_EQ(squares, 3);

    // Vertical: angle 0 on the top axis.
    canvas.ops.clear();
    chart.DrawTraces(0, 0, 1, 0, 0, 100.0);
    const auto& vertical = *std::find_if(canvas.ops.begin(), canvas.ops.end(),
                                         [](const auto& op) { return op.kind == Op::Line; });
    EXPECT_EQ(vertical.points[0], (platform::CanvasPoint{421, 43}));  // 289 - 245.5, truncated
    EXPECT_EQ(canvas.PenWidth(), 1);
}
