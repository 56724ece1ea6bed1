// Quantities that are flat or noise: no beam read-outs, no beam lines, one
// ring label, and rounding noise read and exported as 0.
#include "radial_test_support.h"

#include "support/TestNames.h"

#include <QMenu>

using namespace radialtest;

namespace {

// A dipole-like linear field: E-theta with rounding noise in E-phi (1e-17 of
// it, partly in quadrature), so the axial ratio and E-phi are noise.
FieldAt NoisyLinearField()
{
    return [](double a) {
        const double e = 0.2 + std::fabs(std::sin(a));
        return std::make_pair(complexd(1e-17 * e, 3e-17), complexd(e, 0.0));
    };
}

// The same field with E-phi in phase: a tilted linear field.
FieldAt TiltedLinearField()
{
    return [](double a) {
        const double e = 0.2 + std::fabs(std::sin(a));
        return std::make_pair(complexd(0.3 * e, 0.0), complexd(0.7 * e, 0.0));
    };
}

// The same level in every direction, with a ripple of rounding size.
FieldAt OmniField()
{
    return [](double a) {
        return std::make_pair(complexd(), complexd(1.0 + 1e-16 * std::sin(7 * a), 0.0));
    };
}

struct FlatCase {
    const char* name;
    FieldAt field;
    int view;
    std::uint8_t logScale;
    const char* max;        // the Max read-out
    const char* ringLabel;  // of the outer ring, the only one
    const char* csvValue;   // every value of the CSV export
};

const FlatCase kFlatCases[] = {
    {"AxialRatioDbOfNoisyLinear", NoisyLinearField(), 16, 1, "Max: -100 dB (uniform pattern)",
     "-100", "-100"},
    {"AxialRatioDbOfNoisyLinearLinearScale", NoisyLinearField(), 16, 0,
     "Max: -100 dB (uniform pattern)", "-100", "-100"},
    {"AxialRatioOfNoisyLinear", NoisyLinearField(), 15, 1, "Max: 0  (uniform pattern)", "0", "0"},
    {"AxialRatioOfNoisyLinearLinearScale", NoisyLinearField(), 15, 0, "Max: 0  (uniform pattern)",
     "0", "0"},
    {"AxialRatioOfTiltedLinear", TiltedLinearField(), 15, 0, "Max: 0  (uniform pattern)", "0", "0"},
    {"EPhiNoise", NoisyLinearField(), 9, 0, "Max: 0 V/m (uniform pattern)", "0", "0"},
    {"RadiationPatternDbOfOmni", OmniField(), 6, 1, "Max: 0 dB (uniform pattern)", "0", "0"},
    {"ETotalOfOmni", OmniField(), 7, 0, "Max: 1 V/m (uniform pattern)", "1", "1"},
};

class FlatQuantities : public RadialTest, public ::testing::WithParamInterface<FlatCase> {
protected:
    // The texts drawn on the horizontal axis: the ring labels.
    std::vector<std::string> RingLabels() const
    {
        std::vector<std::string> labels;
        for (const auto& op : canvas.ops)
            if (op.kind == platform::RecordingCanvas::OpKind::Text &&
                op.points[0].y == PlotChart.Height / 2 + 6)
                labels.push_back(op.text);
        return labels;
    }
    // Lines drawn in red from the centre: the beam line of the maximum.
    int BeamLines() const
    {
        int n = 0;
        for (const auto& op : canvas.ops)
            if (op.kind == platform::RecordingCanvas::OpKind::Line &&
                op.penColor == platform::clRed && op.points[0].x == PlotChart.Width / 2 &&
                op.points[0].y == PlotChart.Height / 2)
                ++n;
        return n;
    }
    bool Drawn(const std::string& prefix) const
    {
        for (const auto& op : canvas.ops)
            if (op.kind == platform::RecordingCanvas::OpKind::Text && op.text.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
};

TEST_P(FlatQuantities, HaveNoBeamReadOutsAndOneRingLabel)
{
    const FlatCase& c = GetParam();
    PlotView = c.view;
    LogScale = c.logScale;
    ShowBeamLines = 1;
    Show(0, OneSlice(37, 0.0, 10 * kDeg, c.field));
    EXPECT_TRUE(PlotChart.Flat);
    EXPECT_EQ(TextAt(canvas, 12, 10), c.max);
    for (const char* prefix : {"Beamwidth", "@ ", "Rear", "Back", "Front/", "Side"})
        EXPECT_FALSE(Drawn(prefix)) << prefix;
    EXPECT_EQ(RingLabels(), std::vector<std::string>{c.ringLabel});
    EXPECT_EQ(BeamLines(), 0);

    dialogs.QueueFile(Path("flat.csv"), 2);
    window->Export1->trigger();
    const std::string text = ReadBytes(Path("flat.csv"));
    std::string expected;
    for (int degrees = 0; degrees < 360; degrees += 10)
        expected += std::to_string(degrees) + ";" + c.csvValue + "\r\n";
    // The last sample lies at 360 degrees, written as 0.
    expected += std::string("0;") + c.csvValue + "\r\n";
    // Behind "SEP=;" and the column header.
    const std::size_t header = text.find("\r\n", text.find("Angle"));
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(text.substr(header + 2), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatQuantities, ::testing::ValuesIn(kFlatCases),
                         [](const ::testing::TestParamInfo<FlatCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// A pattern with a beam keeps all its read-outs, labels and lines; noise in
// the quantity's other component does not change them.
TEST_F(FlatQuantities, APatternWithABeamKeepsItsReadOuts)
{
    PlotView = 8;
    LogScale = 1;
    ShowBeamLines = 1;
    Show(0, OneSlice(37, 0.0, 10 * kDeg, NoisyLinearField()));
    EXPECT_FALSE(PlotChart.Flat);
    // Of the two equal maxima, the first of the slice.
    EXPECT_EQ(TextAt(canvas, 12, 10), "Max: 1.2 V/m @ 90°");
    for (const char* prefix : {"Beamwidth", "Rear", "Back", "Front/Rear", "Front/Back"})
        EXPECT_TRUE(Drawn(prefix)) << prefix;
    // The inner rings at round values, each named exactly, but those whose
    // labels would run into one further out; the outer ring's value last.
    EXPECT_EQ(RingLabels(),
              (std::vector<std::string>{"1.15", "1.10", "1.05", "0.90", "0.70", "1.2"}));
    EXPECT_EQ(BeamLines(), 1);
}

// Values below 1e-10 of the plot's peak read 0: a null of the pattern filled
// with rounding noise gives no infinite front-to-back ratio.
TEST_F(FlatQuantities, NoiseInANullReadsZero)
{
    PlotView = 8;
    LogScale = 0;
    // Full field towards 90 degrees, rounding noise (1e-17) behind.
    Show(0, OneSlice(37, 0.0, 10 * kDeg,
                     ThetaField([](double a) { return std::sin(a) > 0.1 ? std::sin(a) : 1e-17; })));
    const PolarChart& chart = PlotChart;
    EXPECT_FALSE(chart.Flat);
    EXPECT_EQ(chart.Values1[27], 0.0);  // 270 degrees
    EXPECT_EQ(chart.BackValue, 0.0);
    EXPECT_EQ(TextAt(canvas, 12, 528), "Back: 0 V/m @ 270°");
    EXPECT_EQ(TextAt(canvas, 12, 548), "Front/Back: inf");
}

}  // namespace
