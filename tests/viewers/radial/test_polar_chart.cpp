// The polar chart: diameter, beam finder, grid geometry and labels.
#include "radial_test_support.h"

#include "support/TestNames.h"
#include "viewers/radial/CText.h"
#include "widgets/AxisTicks.h"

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
    // From horizon to horizon through the zenith, as a ground's slice runs.
    for (int i = 0; i < 181; ++i)
        chart.Angles1[static_cast<std::size_t>(i)] = (i - 90) * kDeg;
    chart.MaxIndex = 90;
    chart.BackIndex = 500;  // left from an earlier, longer slice
    chart.FindBeam(0, 1, 0);
    EXPECT_EQ(chart.HalfPowerIndex1, 60);
    EXPECT_EQ(chart.HalfPowerIndex2, 120);
    EXPECT_NEAR(chart.Beamwidth, 60.0, 1e-9);
    EXPECT_LT(chart.BackIndex, 181);
    EXPECT_FALSE(chart.RearOffGrid);
    // Over a finite slab the slice is taken all round, but its -90 to 90
    // degrees are half a turn: the back of 90 degrees and the half turn
    // behind it lie off the slice.
    chart.FindBeam(0, 3, 1);
    EXPECT_TRUE(chart.BackOffGrid);
    EXPECT_TRUE(chart.RearOffGrid);
    EXPECT_EQ(chart.MaxIndex, 90);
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

namespace {

struct RingText {
    int x;
    std::string text;
};

// The ring values a grid may write, outer ring first and then inwards: the
// places and texts of every ring value.
std::vector<RingText> RingPlaces(const PolarChart& chart, std::uint8_t logScale, double depth)
{
    const int cx = chart.Width / 2;
    const double dd = chart.Diameter;
    const std::vector<RingMark> rings = chart.Rings(logScale, depth);
    std::vector<RingText> places{{cx + chart.Diameter / 2 + 2, rings.front().label}};
    for (std::size_t i = 1; i < rings.size(); ++i)
        places.push_back({cx + static_cast<int>(rings[i].share * dd * 0.5) + 2, rings[i].label});
    return places;
}

// The texts written on the line of the ring values, in drawing order.
std::vector<RingText> RingTexts(const platform::RecordingCanvas& canvas, const PolarChart& chart)
{
    std::vector<RingText> texts;
    for (const auto& op : canvas.ops)
        if (op.kind == Op::Text && op.points[0].y == chart.Height / 2 + 6)
            texts.push_back({op.points[0].x, op.text});
    return texts;
}

// Every ring value written stands just right of a ring drawn where that
// value lies (linear: at value / ScaleMax of the outer radius, or for
// decibels at 1 - (ScaleMax - value) / depth of it; logarithmic: at
// 0.89^(dB / 2) below the outer ring for decibels, where dB is the value's
// distance below ScaleMax as a share of the depth times the depth, or that
// share of ScaleMax for other values); the outer ring names ScaleMax to four
// significant digits and the inner ones whole multiples of one 1-2-5 step.
void ExpectRingsNamedByTheirValues(const platform::RecordingCanvas& canvas, const PolarChart& chart,
                                   std::uint8_t logScale, double depth)
{
    const int cx = chart.Width / 2;
    const double outer = chart.Diameter / 2;
    std::vector<int> radii;
    for (const auto& op : canvas.ops)
        if (op.kind == Op::Ellipse && op.points[0].y + op.points[1].y == 2 * (chart.Height / 2))
            radii.push_back(op.points[1].x - cx);
    const std::vector<RingText> drawn = RingTexts(canvas, chart);
    ASSERT_FALSE(drawn.empty());
    const bool decibels = chart.ValueKind == 2;
    const double span = decibels ? depth : chart.ScaleMax;
    std::vector<double> inner;
    for (const RingText& t : drawn) {
        SCOPED_TRACE(t.text);
        char* end = nullptr;
        const double v = std::strtod(t.text.c_str(), &end);
        ASSERT_EQ(*end, '\0');
        const int r = t.x - 2 - cx;
        if (r == static_cast<int>(outer) || r == chart.Diameter / 2) {
            EXPECT_NEAR(v, chart.ScaleMax, 5e-4 * std::fabs(chart.ScaleMax));
            continue;
        }
        inner.push_back(v);
        const double u = (chart.ScaleMax - v) / span;
        const double share = logScale == 0 ? 1.0 - u : std::pow(0.89, 0.5 * depth * u);
        // A ring drawn at that place, the label beside it.
        EXPECT_NE(std::find(radii.begin(), radii.end(), r), radii.end());
        EXPECT_NEAR(r, share * chart.Diameter * 0.5, 1.0);
    }
    if (inner.size() >= 2) {
        std::sort(inner.begin(), inner.end());
        double least = inner[1] - inner[0];
        for (std::size_t i = 2; i < inner.size(); ++i)
            least = std::min(least, inner[i] - inner[i - 1]);
        const double unit = std::pow(10.0, std::floor(std::log10(least) + 1e-9));
        const double m = std::round(least / unit);
        const double step = (m == 3.0 || m == 4.0) ? unit : m * unit;
        for (double v : inner)
            EXPECT_NEAR(v / step, std::round(v / step), 1e-6) << v << " step " << step;
    }
}

}  // namespace

// Ring values name the values their rings are at: a 10.49 V/m outer ring
// reads 10.49, not 10; a 1.761 dBi one 1.761, not 1.8; the inner rings stand
// at round values and read them exactly.
TEST(PolarChart, RingValuesNameTheRingsTheyStandBeside)
{
    struct Case {
        const char* name;
        std::uint8_t logScale;
        std::int32_t valueKind;
        double scaleMax, depth;
    };
    for (const Case c : {
             Case{"linear 10.49", 0, 0, 10.49, 100.0},
             Case{"linear 10", 0, 0, 10.0, 100.0},
             Case{"linear 0.0123", 0, 1, 0.0123, 100.0},
             Case{"linear dBi 1.761", 0, 2, 1.761, 40.0},
             Case{"linear dBi -20.79", 0, 2, -20.79, 100.0},
             Case{"log dBi 1.761", 1, 2, 1.761, 40.0},
             Case{"log dBi 2.15", 1, 2, 2.15, 100.0},
             Case{"log dB 0", 1, 2, 0.0, 50.0},
             Case{"log field 10.49", 1, 1, 10.49, 100.0},
             Case{"log field 0.5", 1, 1, 0.5, 60.0},
         }) {
        SCOPED_TRACE(c.name);
        platform::RecordingCanvas canvas;
        PolarChart chart = GridChart(canvas);
        chart.ValueKind = c.valueKind;
        chart.ScaleMax = c.scaleMax;
        chart.RingStep =
            NiceTickStep(0.0, c.valueKind == 2 ? c.depth : c.scaleMax, chart.RingCount + 1);
        chart.DrawGrid(1, 1, platform::clSilver, 1, c.logScale, c.depth, 0, 0);
        const std::vector<RingText> drawn = RingTexts(canvas, chart);
        EXPECT_GE(drawn.size(), 3u);
        ExpectRingsNamedByTheirValues(canvas, chart, c.logScale, c.depth);
    }
}

// The ring values stand on one line: long texts (huge or tiny values) or a
// small chart must not write them over or against one another, and charts
// whose values fit keep every one of them.
TEST(PolarChart, RingValuesNeverRunIntoOneAnother)
{
    struct Case {
        const char* name;
        std::uint16_t width, height, diameter;
        std::uint8_t logScale;
        std::int32_t valueKind;
        double scaleMax, ringStep, depth;
        // Every ring value written (the rings of a logarithmic scale crowd
        // towards the centre: the innermost values give way there).
        bool allFit;
    };
    for (const Case c : {
             Case{"dBi", 842, 578, 491, 1, 2, 2.15, 20.0, 100.0, false},
             Case{"dB of a pattern", 842, 578, 491, 1, 2, 0.0, 20.0, 100.0, false},
             Case{"dBi far below the isotrope", 842, 578, 491, 1, 2, -20.79, 20.0, 100.0, false},
             Case{"dBi 40 dB deep", 842, 578, 491, 1, 2, 6.0, 8.0, 40.0, false},
             Case{"linear", 842, 578, 491, 0, 0, 10.0, 2.0, 100.0, true},
             Case{"field strength", 842, 578, 491, 1, 1, 0.5, 0.1, 100.0, false},
             Case{"largest directivity", 842, 578, 491, 0, 0, 1.7976931348623157e308, 3.6e307,
                  100.0, false},
             Case{"largest directivity on the dB rings", 842, 578, 491, 1, 0,
                  1.7976931348623157e308, 0.0, 100.0, false},
             Case{"3083 dBi", 842, 578, 491, 1, 2, 3083.0, 20.0, 100.0, false},
             Case{"tiny linear values", 842, 578, 491, 0, 0, 1.2e-5, 2.4e-6, 100.0, false},
             Case{"tiny power densities", 842, 578, 491, 1, 0, 1.493e-5, 0.0, 100.0, false},
             Case{"small window, dBi", 430, 295, 206, 1, 2, -20.79, 20.0, 100.0, false},
             Case{"small window, linear", 430, 295, 206, 0, 0, 10.0, 2.0, 100.0, true},
             Case{"tiny window, linear", 200, 150, 105, 0, 0, 0.35, 0.07, 100.0, false},
         }) {
        platform::RecordingCanvas canvas;
        PolarChart chart = GridChart(canvas);
        chart.Width = c.width;
        chart.Height = c.height;
        chart.Diameter = c.diameter;
        chart.ValueKind = c.valueKind;
        chart.ScaleMax = c.scaleMax;
        chart.RingStep = c.ringStep;
        chart.DrawGrid(1, 1, platform::clSilver, 1, c.logScale, c.depth, 0, 0);

        const std::vector<RingText> drawn = RingTexts(canvas, chart);

        const std::vector<RingText> places = RingPlaces(chart, c.logScale, c.depth);
        const int gap = canvas.TextWidth(" ") / 2;
        const auto clash = [&](const RingText& a, const RingText& b) {
            return a.x < b.x + canvas.TextWidth(b.text) + gap &&
                   b.x < a.x + canvas.TextWidth(a.text) + gap;
        };
        // No two written values cover or touch one another.
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(clash(drawn[i], drawn[j]))
                    << c.name << ": \"" << drawn[i].text << "\" at " << drawn[i].x << " and \""
                    << drawn[j].text << "\" at " << drawn[j].x;
        // Each written value stands at its own ring with its own text, the
        // outer ring's value last; each one left out would clash with one
        // further out that is written.
        ASSERT_FALSE(drawn.empty()) << c.name;
        EXPECT_EQ(drawn.back().x, places[0].x) << c.name;
        EXPECT_EQ(drawn.back().text, places[0].text) << c.name;
        std::vector<RingText> kept{places[0]};
        for (std::size_t i = 1; i < places.size(); ++i)
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const RingText& k) { return clash(places[i], k); }))
                kept.push_back(places[i]);
        std::vector<std::string> expected, written;
        for (std::size_t i = 1; i < kept.size(); ++i)
            expected.push_back(std::to_string(kept[i].x) + " " + kept[i].text);
        expected.push_back(std::to_string(places[0].x) + " " + places[0].text);
        for (const RingText& t : drawn)
            written.push_back(std::to_string(t.x) + " " + t.text);
        EXPECT_EQ(written, expected) << c.name;
        // Values that fit are all written, as they always were.
        EXPECT_EQ(kept.size() == places.size(), c.allFit) << c.name;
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
