// The read-out of a slice names only what the pattern has: a uniform pattern
// (one that varies by less than a hundredth of a decibel, as a loop's
// polygon ripple does) has no direction of its maximum and no beam, where it
// read "Max: 0 dB @ 85°" and a beamwidth of 180°; a pattern that stays above
// half power has no beamwidth. The reason a directivity is left out stands
// clear of the chart: it ran over the 330°, 0° and 30° labels and the top of
// the circle.
#include "radial_test_support.h"

#include "support/PlotRefusalReasons.h"

#include <QApplication>

#include <cmath>
#include <string>
#include <vector>

using namespace radialtest;

namespace {

using Op = platform::RecordingCanvas::Op;
using OpKind = platform::RecordingCanvas::OpKind;

bool Drawn(const platform::RecordingCanvas& canvas, const std::string& prefix)
{
    for (const Op& op : canvas.ops)
        if (op.kind == OpKind::Text && op.text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Lines drawn from the centre in a colour (the beam lines).
int LinesFromTheCentre(const platform::RecordingCanvas& canvas, platform::Color color)
{
    int n = 0;
    for (const Op& op : canvas.ops)
        if (op.kind == OpKind::Line && op.penColor == color &&
            op.points[0].x == PlotChart.Width / 2 && op.points[0].y == PlotChart.Height / 2)
            ++n;
    return n;
}

constexpr platform::Color kPurple = 0x800080;

struct ReadOutCase {
    const char* name;
    int quantity;
    FieldAt field;
    std::uint8_t cutFlag;
    std::int32_t ground;
    const char* max;  // the read-out's first line
    bool beam;        // beamwidth and its edges read
    bool rear;        // rear (or side) and back read
};

// E-theta of power 1 + r sin(7 a): a ripple of share r.
FieldAt Ripple(double share)
{
    return ThetaField([share](double a) { return std::sqrt(1.0 + share * std::sin(7.0 * a)); });
}

const ReadOutCase kReadOutCases[] = {
    {"UniformRadiationPatternDb", 6, Ripple(0.0), 1, 0, "Max: 0 dB (uniform pattern)", false,
     false},
    {"PolygonRippleOf1e-6", 6, Ripple(1e-6), 1, 0, "Max: 0 dB (uniform pattern)", false, false},
    // 0.0087 dB from top to bottom.
    {"RippleOf0.01dBGain", 3, Ripple(1e-3), 1, 0, "Max: 0.003339  (uniform pattern)", false, false},
    {"RippleOf0.01dBField", 8, Ripple(1e-3), 1, 0, "Max: 1 V/m (uniform pattern)", false, false},
    // 2 dB from top to bottom: a maximum, but no half-power point.
    {"RippleOf2dB", 6, Ripple(0.23), 1, 0, "Max: 0 dB @ 270°", false, true},
    {"RippleOf2dBOverAGround", 6, Ripple(0.23), 0, 2, "Max: 0 dB @ 270°", false, true},
    // A dipole's pattern: a beam, the first of its two equal maxima.
    {"Dipole", 6, ThetaField([](double a) { return std::fabs(std::sin(a)) + 1e-3; }), 1, 0,
     "Max: 0 dB @ 90°", true, true},
};

void PrintTo(const ReadOutCase& c, std::ostream* os) { *os << c.name; }

class ReadOuts : public RadialTest, public ::testing::WithParamInterface<ReadOutCase> {};

TEST_P(ReadOuts, NameOnlyWhatThePatternHas)
{
    const ReadOutCase& c = GetParam();
    PlotView = c.quantity;
    ShowBeamLines = 1;
    SliceData d = OneSlice(37, 0.0, 10 * kDeg, c.field, c.cutFlag);
    d.PlotGroundKind = c.ground;
    Show(0, std::move(d));
    EXPECT_EQ(TextAt(canvas, 12, 10), c.max);
    EXPECT_EQ(Drawn(canvas, "Beamwidth: "), c.beam || c.rear);
    EXPECT_EQ(Drawn(canvas, "Beamwidth: - (no half-power point)"), !c.beam && c.rear);
    EXPECT_EQ(Drawn(canvas, "@ "), c.beam);
    EXPECT_EQ(Drawn(canvas, "Front/"), c.rear);
    EXPECT_EQ(Drawn(canvas, "Rear: ") || Drawn(canvas, "Side: "), c.rear);
    EXPECT_EQ(Drawn(canvas, "No beam: the pattern is uniform to 0.01 dB."), !c.rear);
    EXPECT_EQ(LinesFromTheCentre(canvas, platform::clRed), c.rear ? 1 : 0);
    EXPECT_EQ(LinesFromTheCentre(canvas, kPurple), c.beam ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Slices, ReadOuts, ::testing::ValuesIn(kReadOutCases),
                         [](const ::testing::TestParamInfo<ReadOutCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '.' || ch == '-')
                                     ch = '_';
                             return name;
                         });

// The reason a directivity is left out, in windows of a landscape, the
// default and a portrait size, over the three sets of angle labels: its
// lines hold the whole reason and meet neither an angle label nor the chart's
// circle.
struct LayoutCase {
    const char* name;
    int width;
    int height;
    std::uint8_t cutFlag;  // 1: phi slices (x-axis labels), 0: theta slices, 2: one of each
    std::int32_t ground;
};

const LayoutCase kLayoutCases[] = {
    {"PhiSliceAt1280x720", 1280, 720, 1, 0},
    {"ThetaSliceAt1280x720", 1280, 720, 0, 0},
    {"ThetaSliceOverAGroundAt1280x720", 1280, 720, 0, 1},
    {"ThetaSliceAt842x640", 842, 640, 0, 0},
    {"TwoSlicesAt842x640", 842, 640, 2, 0},
    {"ThetaSliceAt600x900", 600, 900, 0, 0},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

struct Box {
    int left, top, right, bottom;
    bool Meets(const Box& b) const
    {
        return left < b.right && b.left < right && top < b.bottom && b.top < bottom;
    }
};

// A text's box: its measured width, a line of the 13-pixel font.
Box TextBox(const platform::RecordingCanvas& canvas, const Op& op)
{
    const int x = op.points[0].x;
    const int y = op.points[0].y;
    return {x, y, x + const_cast<platform::RecordingCanvas&>(canvas).TextWidth(op.text), y + 16};
}

class ReasonLayout : public RadialTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ReasonLayout, StandsClearOfTheLabelsAndTheCircle)
{
    const LayoutCase& c = GetParam();
    // The copper loop's figures: its loss above its input power, and no
    // average density for the sphere's power to stand in.
    const FieldAt flat = ThetaField([](double) { return 1.0; });
    SliceData d = OneSlice(37, 0.0, 10 * kDeg, flat, c.cutFlag == 2 ? 1 : c.cutFlag);
    if (c.cutFlag == 2)
        AddSlice2(d, 37, 0.0, 10 * kDeg, flat, 0);
    d.PlotGroundKind = c.ground;
    d.InputPower = 38.478831087;
    d.StructureLoss = 38.478831110;
    d.AverageDensity = 0.0;
    PlotView = 2;
    Show(c.cutFlag == 2 ? 2 : 0, std::move(d));
    window->resize(c.width, c.height);
    window->show();
    QApplication::processEvents();
    Record();
    ASSERT_NE(PlotChart.LeftOut, nullptr);

    // The circle: the outermost ring; the angle labels: the texts that end
    // in a degree sign or an axis name, right of the read-out's column.
    Box circle{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    std::vector<Box> labels;
    std::vector<std::pair<Box, std::string>> reason;
    for (const Op& op : canvas.ops) {
        if (op.kind == OpKind::Ellipse &&
            op.points[1].x - op.points[0].x > circle.right - circle.left)
            circle = {op.points[0].x, op.points[0].y, op.points[1].x, op.points[1].y};
        if (op.kind != OpKind::Text)
            continue;
        const bool label =
            op.text.ends_with("°") || op.text.ends_with("axis") || op.text.ends_with("plane");
        if (op.points[0].x != 12 && label)
            labels.push_back(TextBox(canvas, op));
        if (op.points[0].x == 12 && op.points[0].y >= 30 && op.text.rfind("Theta", 0) != 0 &&
            op.text.rfind("Phi", 0) != 0)
            reason.emplace_back(TextBox(canvas, op), op.text);
    }
    ASSERT_GE(labels.size(), 12u);
    ASSERT_GT(circle.right - circle.left, 100);
    const double cx = 0.5 * (circle.left + circle.right);
    const double cy = 0.5 * (circle.top + circle.bottom);
    const double radius = 0.5 * (circle.right - circle.left);

    std::string words;
    for (const auto& [box, line] : reason) {
        words += (words.empty() ? "" : " ") + line;
        for (const Box& label : labels)
            EXPECT_FALSE(box.Meets(label)) << line;
        // The point of the box nearest the circle's centre lies outside it.
        const double nx = std::clamp(cx, double(box.left), double(box.right));
        const double ny = std::clamp(cy, double(box.top), double(box.bottom));
        EXPECT_GT(std::hypot(nx - cx, ny - cy), radius) << line;
        EXPECT_LE(box.right, PlotChart.Width - 140) << line << ": the product name";
    }
    EXPECT_EQ(words, testsupport::plotreasons::kLossAboveInput);
}

INSTANTIATE_TEST_SUITE_P(Windows, ReasonLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// A half-wave dipole's cut over theta, in free space, from 0 to 180 degrees
// (one phi half-plane) and all round: the half circle holds neither the
// back of its maximum at 90 degrees nor the half turn behind it, and says
// so with no ratio and no rear line; the whole circle reads both ratios,
// 0 dB as the dipole's are.
TEST_F(RadialTest, HalfCircleSliceNamesTheRearAndBackItLacks)
{
    PlotView = 6;
    ShowBeamLines = 1;
    const FieldAt halfWave = ThetaField([](double a) {
        const double s = std::sin(a);
        return std::fabs(s) < 1e-12 ? 0.0 : std::cos(0.5 * std::acos(-1.0) * std::cos(a)) / s;
    });
    struct Case {
        const char* name;
        std::uint16_t samples;
        bool whole;
    };
    for (const Case c : {Case{"half circle", 37, false}, Case{"whole circle", 73, true}}) {
        SCOPED_TRACE(c.name);
        SliceData d = OneSlice(c.samples, 0.0, 5 * kDeg, halfWave, 0);
        d.PlotGroundKind = 0;
        Show(0, std::move(d));
        EXPECT_EQ(PlotChart.MaxIndex, 18);
        EXPECT_EQ(PlotChart.RearOffGrid, !c.whole);
        EXPECT_EQ(PlotChart.BackOffGrid, !c.whole);
        EXPECT_EQ(Drawn(canvas, "Rear: not in the slice"), !c.whole);
        EXPECT_EQ(Drawn(canvas, "Back: not in the slice"), !c.whole);
        EXPECT_EQ(Drawn(canvas, "Front/Rear: -"), !c.whole);
        EXPECT_EQ(Drawn(canvas, "Front/Back: -"), !c.whole);
        EXPECT_EQ(Drawn(canvas, "Front/Rear: 0 dB"), c.whole);
        EXPECT_EQ(Drawn(canvas, "Front/Back: 0 dB"), c.whole);
        EXPECT_EQ(LinesFromTheCentre(canvas, platform::clGreen), c.whole ? 1 : 0);
    }
}
