// Rounding noise in the XY chart: values below 1e-10 of the plot's largest
// one read 0 in every view, their phase is not drawn, and the axial ratio of
// a linear field is 0 (-100 dB).
#include "graph_test_support.h"

#include "support/TestNames.h"
#include "viewers/graph/PlotComposer.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace graphtest;

// Named, so that its helpers meet no others of the same name in a unity
// build.
namespace noisetest {

constexpr double kPi = 3.141592653589793;

void Fill(Matrix& m, const std::vector<complexd>& values)
{
    ASSERT_TRUE(m.Resize(static_cast<std::uint16_t>(values.size()), 1));
    for (std::size_t i = 0; i < values.size(); ++i)
        m.Set(values[i], static_cast<std::uint16_t>(i), 0);
}

std::vector<double> Ys(const std::vector<ChartPoint>& series)
{
    std::vector<double> ys;
    for (const ChartPoint& p : series)
        ys.push_back(p.y);
    return ys;
}

std::vector<double> Xs(const std::vector<ChartPoint>& series)
{
    std::vector<double> xs;
    for (const ChartPoint& p : series)
        xs.push_back(p.x);
    return xs;
}

// A pattern cut (kind 8) over theta 0, 1, 2 degrees.
void Cut(const std::vector<complexd>& etheta, const std::vector<complexd>& ephi)
{
    PlotKind = 8;
    PlotCutFlag = 0;
    PlotAngleStart = 0.0;
    PlotAngleStep = kPi / 180.0;
    Fill(*EthetaValues, etheta);
    Fill(*EphiValues, ephi);
    PlotWaveImpedance = std::sqrt(FreeSpacePermeability / FreeSpacePermittivity);
    PlotDistance = 1.0;
    PlotSphereArea = 4.0 * kPi;
    PlotPeakDensity = 4.0 / PlotWaveImpedance;
}

// E-theta of 1e-17 V/m beside an E-phi of up to 2 V/m.
void NoiseInETheta()
{
    Cut({{1e-17, 0.0}, {0.0, -2e-17}, {1e-17, 1e-17}}, {{1.0, 0.0}, {0.0, 2.0}, {-0.5, 0.0}});
}

// A linear field whose E-phi is rounding noise in quadrature: the axial
// ratio 1e-12 before noise is counted as 0.
void NoisyLinear()
{
    Cut({{1.0, 0.0}, {2.0, 0.0}, {0.5, 0.0}}, {{0.0, 1e-12}, {0.0, -2e-12}, {0.0, 1e-12}});
}

// A slightly elliptic field: an E-phi of 1e-9 of E-theta in quadrature is
// no noise.
void SmallEPhi()
{
    Cut({{1.0, 0.0}, {2.0, 0.0}, {0.5, 0.0}}, {{0.0, 1e-9}, {0.0, -2e-9}, {0.0, 1e-9}});
}

// The far field against frequency (kind 6) with E-theta noise.
void SweepNoise()
{
    PlotKind = 6;
    XValues = {1e6, 2e6, 3e6};
    Fill(*EthetaValues, {{1e-17, 0.0}, {0.0, 1e-17}, {-1e-17, 0.0}});
    Fill(*EphiValues, {{1.0, 1.0}, {2.0, 0.0}, {0.0, 1.0}});
}

// The near field along a line (kind 10) whose third component is noise.
void LineNoise()
{
    PlotKind = 10;
    LineAxis = 0;
    PlotLineStart = 0.0;
    PlotLineStep = 0.1;
    Fill(*FieldComponent1, {{3.0, 0.0}, {2.0, 0.0}, {1.0, 0.0}});
    Fill(*FieldComponent2, {{0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}});
    Fill(*FieldComponent3, {{1e-16, 0.0}, {0.0, 1e-16}, {1e-16, 1e-16}});
}

// Currents against frequency (kind 1) with a current of 1e-20 A between
// two of 1 and 2 A.
void CurrentNoise()
{
    PlotKind = 1;
    XValues = {1e6, 2e6, 3e6};
    Fill(*ComplexValues, {{1.0, 0.0}, {1e-20, -1e-20}, {0.0, 2.0}});
}

struct NoiseCase {
    const char* name;
    std::function<void()> load;
    std::int32_t view;
    std::uint8_t twoPlots;
    std::vector<double> ys1;  // the left series
    std::vector<double> ys2;  // the right series
};

const NoiseCase kNoiseCases[] = {
    {"CutEThetaAmplitude", NoiseInETheta, 8, 1, {0.0, 0.0, 0.0}, {}},
    {"CutEThetaPhase", NoiseInETheta, 9, 0, {}, {}},
    {"CutEThetaParts", NoiseInETheta, 10, 1, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    {"CutEPhiKeepsItsPhase", NoiseInETheta, 13, 0, {0.0, 90.0, 180.0}, {}},
    {"CutETotal", NoiseInETheta, 7, 0, {1.0, 2.0, 0.5}, {}},
    {"CutAxialRatioOfNoisyLinear", NoisyLinear, 27, 0, {0.0, 0.0, 0.0}, {}},
    {"CutAxialRatioDbOfNoisyLinear", NoisyLinear, 28, 0, {-100.0, -100.0, -100.0}, {}},
    {"CutEPhiOfNoisyLinear", NoisyLinear, 12, 0, {0.0, 0.0, 0.0}, {}},
    {"CutSmallEPhiStays", SmallEPhi, 12, 0, {1e-9, 2e-9, 1e-9}, {}},
    {"CutAxialRatioOfSmallEPhiStays", SmallEPhi, 27, 0, {-1e-9, 1e-9, -2e-9}, {}},
    {"SweepEThetaPhase", SweepNoise, 2, 0, {}, {}},
    {"SweepEThetaAmplitude", SweepNoise, 1, 1, {0.0, 0.0, 0.0}, {}},
    {"LineThirdComponentPhase", LineNoise, 10, 0, {}, {}},
    {"LineThirdComponentAmplitude", LineNoise, 9, 0, {0.0, 0.0, 0.0}, {}},
    {"CurrentAmplitude", CurrentNoise, 0, 1, {1.0, 0.0, 2.0}, {0.0, 90.0}},
    {"CurrentPhase", CurrentNoise, 1, 0, {0.0, 90.0}, {}},
};

class Noise : public ViewerTest, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(Noise, ReadsZeroAndHasNoPhase)
{
    const NoiseCase& c = GetParam();
    c.load();
    PlotView = c.view;
    TwoPlots = c.twoPlots;
    YAngleUnitIndex = 0;  // degrees
    const ChartContent content = ComposePlot();
    const std::vector<double> ys1 = Ys(content.series1);
    const std::vector<double> ys2 = Ys(content.series2);
    ASSERT_EQ(ys1.size(), c.ys1.size());
    for (std::size_t i = 0; i < ys1.size(); ++i)
        EXPECT_NEAR(ys1[i], c.ys1[i], 1e-6 * std::fabs(c.ys1[i]) + 1e-300) << "point " << i;
    ASSERT_EQ(ys2.size(), c.ys2.size());
    for (std::size_t i = 0; i < ys2.size(); ++i)
        EXPECT_NEAR(ys2[i], c.ys2[i], 1e-6 * std::fabs(c.ys2[i]) + 1e-300) << "point " << i;
}

INSTANTIATE_TEST_SUITE_P(Views, Noise, ::testing::ValuesIn(kNoiseCases),
                         [](const ::testing::TestParamInfo<NoiseCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// Rounding of a zero in the figures: a level of 0 dB computed as 10 log10 of
// a ratio 1 +- 2e-16, and grid coordinates and angles of 0 computed as
// start + k x step, are drawn (so exported) and titled as 0.
struct ZeroCase {
    const char* name;
    std::function<void()> load;
    std::int32_t view;
    std::vector<double> xs;  // empty: not checked
    std::vector<double> ys;  // empty: not checked
    const char* title;       // null: not checked
};

// A flat cut: E-theta 1 V/m at every angle, the peak density held with a
// rounding of one unit in the last place.
void FlatCut()
{
    Cut({{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}}, {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}});
    PlotPeakDensity = std::nextafter(1.0 / PlotWaveImpedance, 0.0);
    PlotInputPower = std::nextafter(PlotSphereArea / PlotWaveImpedance, 2.0);
    PlotGroundType = 0;
    PlotStructureLoss = 0.0;
}

const double kThird = -0.3 + 3 * 0.1;  // 5.55e-17, not 0

const ZeroCase kZeroCases[] = {
    {"FlatPatternDb", FlatCut, 6, {}, {0.0, 0.0, 0.0}, nullptr},
    {"IsotropicGainDbi", FlatCut, 4, {}, {0.0, 0.0, 0.0}, nullptr},
    {"IsotropicDirectivityDbi",
     [] {
         FlatCut();
         PlotInputPower = std::nextafter(PlotSphereArea / PlotWaveImpedance, 0.0);
     },
     2,
     {},
     {0.0, 0.0, 0.0},
     nullptr},
    {"CutAngleOfZero",
     [] {
         Cut({{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}},
             {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}});
         PlotAngleStart = -0.3;
         PlotAngleStep = 0.1;
         PlotFixedAngle = kThird;
         PlotCutFlag = 1;
         PlotFrequency = 3e8;
         PlotFrequencyUnit = 2;
         XUnitIndex = 1;  // rad
     },
     7,
     {-0.3, -0.2, -0.1, 0.0},
     {1.0, 1.0, 1.0, 1.0},
     "Total E-Field at 300 MHz - Theta = 0 deg"},
    {"LinePositionAndFixedCoordinateOfZero",
     [] {
         LineNoise();
         LineAxis = 1;  // along x, y and z fixed
         PlotLineStart = -0.3;
         PlotLineStep = 0.1;
         Fill(*FieldComponent1, {{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}});
         Fill(*FieldComponent2, {{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}});
         Fill(*FieldComponent3, {{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}});
         PlotCoordinate1 = kThird;
         PlotCoordinate2 = 0.5;
         PlotFrequency = 1e9;
         PlotFrequencyUnit = 2;
         PlotLengthUnit = 3;
         XUnitIndex = 3;  // m
     },
     0,
     {-0.3, -0.2, -0.1, 0.0},
     {},
     "Total E-Field at 1000 MHz - y = 0, z = 0.5 [m]"},
    {"SweepDirectionOfZero",
     [] {
         SweepNoise();
         PlotDistance = 100.0;
         PlotTheta = kThird;
         PlotPhi = 0.5 * kPi;
         PlotLengthUnit = 3;
     },
     0,
     {},
     {},
     "Total E-Field at R = 100 m, Theta = 0 deg, Phi = 90 deg"},
};

class RoundingOfZero : public ViewerTest, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(RoundingOfZero, IsDrawnAndTitledAsZero)
{
    const ZeroCase& c = GetParam();
    ASSERT_NE(kThird, 0.0);
    c.load();
    PlotView = c.view;
    TwoPlots = 0;
    const ChartContent content = ComposePlot();
    if (!c.xs.empty()) {
        const std::vector<double> xs = Xs(content.series1);
        ASSERT_EQ(xs.size(), c.xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i], c.xs[i], 1e-12) << "point " << i;
            if (c.xs[i] == 0.0) {
                EXPECT_EQ(xs[i], 0.0) << "point " << i;
            }
        }
    }
    if (!c.ys.empty()) {
        EXPECT_EQ(Ys(content.series1), c.ys);
    }
    if (c.title) {
        ASSERT_TRUE(content.title.has_value());
        EXPECT_EQ(*content.title, QString::fromUtf8(c.title));
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, RoundingOfZero, ::testing::ValuesIn(kZeroCases),
                         [](const ::testing::TestParamInfo<ZeroCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// Through the window: the export of a flat pattern in dB writes 0 dB, not
// the 1e-15 of its rounding.
TEST_F(Noise, ExportOfAFlatPatternWritesZeroDecibels)
{
    WriteBytes(Path("Zavuz.tmp"), PlotFile(8, [](platform::BinaryWriter& out) {
                   PatternCutRecord r;
                   r.Frequency = 3e8;
                   r.Distance = 1.0;
                   r.CutFlag = 1;
                   r.AngleStep = 10.0 * kPi / 180.0;
                   EXPECT_TRUE(r.EphiValues.Resize(3, 1));
                   EXPECT_TRUE(r.EthetaValues.Resize(3, 1));
                   for (std::uint16_t i = 0; i < 3; ++i) {
                       r.EphiValues.Set(complexd(), i, 0);
                       r.EthetaValues.Set(complexd(0.0, 2.0), i, 0);
                   }
                   const double eta = std::sqrt(FreeSpacePermeability / FreeSpacePermittivity);
                   r.PeakDensity = std::nextafter(4.0 / eta, 0.0);
                   r.AverageDensity = 4.0 / eta;
                   r.InputPower = 1.0;
                   r.FrequencyUnit = 2;
                   r.LengthUnit = 3;
                   WritePatternCut(out, r);
               }));
    Start();
    ASSERT_EQ(PlotLoaded, 1);
    window->PlotItem("RadiationPatterndB1")->trigger();
    dialogs.QueueFile(Path("flat.csv"));
    window->Export1->trigger();
    EXPECT_EQ(ReadBytes(Path("flat.csv")),
              "SEP=;\r\nPhi [deg];Radiation Pattern [dB]\r\n0;0\r\n10;0\r\n20;0\r\n");
}

// The phase of a current drawn beside noise leaves out the noisy point: its
// neighbours keep their frequencies.
TEST_F(Noise, PhaseLeavesOutTheNoisyPointOnly)
{
    CurrentNoise();
    PlotView = 1;
    XUnitIndex = 2;  // MHz
    YAngleUnitIndex = 0;
    const ChartContent content = ComposePlot();
    EXPECT_EQ(Xs(content.series1), (std::vector<double>{1.0, 3.0}));
}

// A real curve: a value below 1e-10 of the largest reads 0.
TEST_F(Noise, RealCurveValueBelowTheFloorReadsZero)
{
    PlotKind = 5;
    PlotSubKind = 3;
    PlotView = 0;
    XValues = {1e6, 2e6, 3e6};
    ASSERT_TRUE(RealValues->Resize(3, 1));
    RealValues->Set(1.0, 0, 0);
    RealValues->Set(1e-20, 1, 0);
    RealValues->Set(-3.0, 2, 0);
    const ChartContent content = ComposePlot();
    const std::vector<double> ys = Ys(content.series1);
    ASSERT_EQ(ys.size(), 3u);
    EXPECT_EQ(ys[1], 0.0);
    EXPECT_EQ(ys[0] / ys[2], 1.0 / -3.0);
}

// Through the window: the phase of an E-theta of 1e-17 V/m beside an E-phi
// of about 1 V/m draws no point, and the bottom axis keeps the cut's 0 to 360
// degrees.
TEST_F(Noise, PhaseOfNoiseLeavesAnEmptyChartOverTheCut)
{
    WriteBytes(Path("Zavuz.tmp"), PlotFile(8, [](platform::BinaryWriter& out) {
                   PatternCutRecord r;
                   r.Frequency = 3e8;
                   r.Distance = 1000.0;
                   r.CutFlag = 1;
                   r.AngleStep = kPi / 18.0;
                   EXPECT_TRUE(r.EphiValues.Resize(37, 1));
                   EXPECT_TRUE(r.EthetaValues.Resize(37, 1));
                   for (std::uint16_t i = 0; i < 37; ++i) {
                       r.EphiValues.Set(complexd(std::sin(i * 0.17), std::cos(i * 0.1)), i, 0);
                       r.EthetaValues.Set(complexd(1e-17 * std::cos(i * 1.3), 1e-17), i, 0);
                   }
                   r.PeakDensity = 2.0;
                   r.InputPower = 1.0;
                   r.FrequencyUnit = 2;
                   r.LengthUnit = 3;
                   WritePatternCut(out, r);
               }));
    Start();
    window->resize(842, 600);
    window->PlotItem("Etheta1_Phase")->trigger();
    EXPECT_EQ(window->Series1->Count(), 0);
    const auto [lo, hi] = window->Chart1->AxisRange(ChartAxis::Bottom);
    EXPECT_NEAR(lo, 0.0, 1e-9);
    EXPECT_NEAR(hi, 360.0, 1e-9);
    // The E-phi phase of the same cut is drawn at every angle.
    window->PlotItem("Ephi1_Phase")->trigger();
    EXPECT_EQ(window->Series1->Count(), 37);
}

}  // namespace noisetest
