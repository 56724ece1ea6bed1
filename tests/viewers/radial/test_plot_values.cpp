// The plotted quantities: known antenna answers, maxima and ratios, titles,
// the decibel scale and the quantities that cannot be computed.
#include "radial_test_support.h"

#include "support/TestNames.h"
#include "viewers/radial/CText.h"

using namespace radialtest;

namespace {

// Checks the chart computation without a window: a test builds a slice record with a known field,
// Compute commits it and runs ComputeChartValues for one quantity code, and the results are read
// from the global PlotChart. Compute(code) alone works on the record committed last, so a call
// with data has to come before it. Since PlotKind, PlotView, LogScale, UserMaximum and DBDepth are
// global too, the plot unit is set up and torn down around each test.
class PlotValues : public ::testing::Test {
protected:
    PlotValues() { InitializePlotUnit(); }
    ~PlotValues() override { FinalizePlotUnit(); }

    // Takes the record over as a load does and computes `code`.
    std::string Compute(std::int32_t kind, SliceData data, std::int32_t code)
    {
        PlotKind = kind;
        CommitSlices(std::move(data));
        return Compute(code);
    }
    std::string Compute(std::int32_t code)
    {
        PlotView = code;
        PlotChart.Width = 842;
        PlotChart.Height = 578;
        PlotChart.Diameter = 491;
        return ComputeChartValues();
    }
};

// A free-space theta cut of a field pattern f(theta), 0 to 360 degrees in
// 1-degree steps, 1 m away: peak density max f^2 / eta, input power
// 8 pi R^2 / (3 eta) (a Hertzian dipole's radiated power for f = sin), no
// loss.
SliceData DipoleCut(const std::function<double(double)>& f)
{
    SliceData d = OneSlice(361, 0.0, kDeg, ThetaField(f), 0);
    // Right only for a pattern whose largest value is 1; callers with another peak set PeakDensity
    // themselves afterwards.
    d.PeakDensity = 1.0 / kEta0;
    // Gives f = sin its known directivity: 4 pi R^2 times the peak density over the power is (4 pi
    // / eta) / (8 pi / (3 eta)) = 1.5.
    d.InputPower = 8.0 * kPi / (3.0 * kEta0);
    d.StructureLoss = 0.0;
    d.PlotGroundKind = 0;
    return d;
}

double HalfWave(double theta)
{
    const double s = std::sin(theta);
    // Near 180 degrees the sine and the cosine term are both around 1e-16, not 0, so an exact
    // comparison with 0 would miss the pole and return an arbitrary quotient.
    if (std::fabs(s) < 1e-12)
        return 0.0;  // 0/0 at the poles: the pattern's limit there is 0
    return std::cos(kPi / 2 * std::cos(theta)) / s;
}

TEST_F(PlotValues, HertzianDipoleGivesItsDirectivityAndBeamwidth)
{
    Compute(0, DipoleCut([](double t) { return std::sin(t); }), 1);
    EXPECT_NEAR(PlotChart.MaxValue, 1.5, 1e-12);
    EXPECT_NEAR(PlotChart.Beamwidth, 90.0, 1e-9);
    EXPECT_EQ(PlotChart.MaxIndex, 90) << "the first of two equal maxima";
    EXPECT_NEAR(PlotChart.Values1[90], 1.0, 1e-12) << "normalised to the maximum";

    Compute(2);
    EXPECT_NEAR(PlotChart.MaxValue, 1.761, 5e-4);
    EXPECT_NEAR(PlotChart.MaxValue, 10.0 * std::log10(1.5), 1e-12);
    EXPECT_NEAR(PlotChart.Beamwidth, 90.0, 1e-9);
    EXPECT_EQ(UnitText, "dBi");

    // Field magnitudes: the half-power level is 0.707 of the largest field;
    // E-total finds its beam on the power.
    for (const std::int32_t code : {7, 8}) {
        Compute(code);
        EXPECT_NEAR(PlotChart.MaxValue, 1.0, 1e-12) << code;
        EXPECT_NEAR(PlotChart.Beamwidth, 90.0, 1e-9) << code;
    }

    // A code no quantity has draws nothing.
    EXPECT_TRUE(Compute(40).empty());
    EXPECT_EQ(PlotChart.Count1, 0);
}

TEST_F(PlotValues, HalfWaveDipoleHasItsBeamwidth)
{
    Compute(0, DipoleCut(HalfWave), 1);
    // The beam ends on samples and is not interpolated: the power is about 0.501 of the peak at 51
    // degrees and 0.483 at 50, so the beam runs from 51 to 129. The exact crossing would give
    // about 78.1.
    EXPECT_NEAR(PlotChart.Beamwidth, 78.0, 1e-9);
    Compute(0, DipoleCut(HalfWave), 6);
    EXPECT_NEAR(PlotChart.Beamwidth, 78.0, 1e-9);
}

TEST_F(PlotValues, ZeroSamplesGiveNoRatioAndStayUnnormalised)
{
    Compute(0, OneSlice(8, 0.0, 45 * kDeg, ThetaField([](double) { return 0.0; })), 8);
    EXPECT_EQ(PlotChart.MaxIndex, 0);
    // -1 marks a ratio that does not exist, since 0 over 0 has none; nor may the samples be
    // divided by the maximum of 0.
    EXPECT_EQ(PlotChart.FrontToRear, -1.0);
    EXPECT_EQ(PlotChart.FrontToBack, -1.0);
    EXPECT_EQ(PlotChart.MaxValue, 0.0);
    for (const double v : PlotChart.Values1)
        EXPECT_EQ(v, 0.0);
}

TEST_F(PlotValues, PeakSampleSitsAtTheDepthAndGivesTheOffset)
{
    struct Case {
        std::int32_t code;
        double offset;
    };
    // Peak density 1/eta, A = 4 pi, input power 10, loss 1.
    const double a = 4.0 * kPi / kEta0;
    // Gain divides by the input power of 10, directivity by the radiated 10 - 1 = 9, so
    // directivity lies 10 log10(10 / 9), about 0.46 dB, higher. The pattern is relative to the
    // peak density itself and has offset 0.
    for (const Case c : {Case{6, 0.0}, Case{4, 10.0 * std::log10(a / 10.0)},
                         Case{2, 10.0 * std::log10(a / 9.0)}}) {
        // Of the samples at 0, 90, 180 and 270 degrees only the third has field 1. A field of 0.01
        // is a power of 1e-4, so the others lie 40 dB lower, at (100 - 40) / 100 of the radius.
        SliceData d = OneSlice(
            4, 0.0, kPi / 2, ThetaField([](double t) { return std::cos(t) < -0.5 ? 1.0 : 0.01; }));
        Compute(0, std::move(d), c.code);
        EXPECT_NEAR(PlotChart.MaxValue, c.offset, 1e-9) << c.code;
        EXPECT_NEAR(PlotChart.RearValue, c.offset - 40.0, 1e-9) << c.code;
        EXPECT_NEAR(PlotChart.FrontToRear, 40.0, 1e-9) << c.code;
        EXPECT_EQ(PlotChart.MaxIndex, 2) << c.code;
        EXPECT_EQ(PlotChart.Values1[2], 1.0) << c.code;
        EXPECT_NEAR(PlotChart.Values1[1], 0.6, 1e-12) << c.code;
    }
}

TEST_F(PlotValues, DecibelFiguresCarryNoRoundingNoise)
{
    // The peak of a normalised pattern is 0 dB, and a rear equal to the
    // front is 0 dB below it: exactly, as the read-out prints them.
    struct Case {
        const char* name;
        std::function<double(double)> field;
        double depth;
    };
    const Case cases[] = {
        {"dipole", [](double t) { return std::sin(t); }, 50.0},
        {"half-wave dipole", HalfWave, 37.3},
        {"round pattern", [](double) { return 0.7; }, 23.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBDepth = c.depth;
        SliceData d = DipoleCut(c.field);
        double peak = 0.0;
        for (int i = 0; i <= 360; ++i)
            peak = std::max(peak, c.field(i * kDeg));
        // The factor is the next double above 1, so the sampled peak falls a rounding step short
        // of the peak density. Left alone, its level would be near -1e-15 dB, which %1.4g prints
        // as such instead of 0; comparing the texts also catches a negative zero.
        d.PeakDensity = peak * peak / kEta0 * (1.0 + 3e-16);
        Compute(0, std::move(d), 6);
        EXPECT_EQ(CText("%1.4g", PlotChart.MaxValue), "0");
    }
    SliceData round = DipoleCut([](double) { return 0.7; });
    round.PeakDensity = 0.49 / kEta0;
    Compute(0, std::move(round), 6);
    EXPECT_EQ(CText("%1.4g", PlotChart.RearValue), "0");
    EXPECT_EQ(CText("%1.4g", PlotChart.FrontToRear), "0");
    EXPECT_EQ(CText("%1.4g", PlotChart.FrontToBack), "0");
}

TEST_F(PlotValues, MaximumOfSlice2CountsButItsIndexStaysInSlice1)
{
    SliceData d = OneSlice(4, 0.0, kPi / 2, ThetaField([](double) { return 1.0; }));
    AddSlice2(d, 3, 0.0, kPi / 2, ThetaField([](double t) { return 2.0 + t; }), 1);
    Compute(2, std::move(d), 8);
    EXPECT_NEAR(PlotChart.MaxValue, 2.0 + kPi, 1e-12);
    // The index refers to slice 1, whose samples are all equal, so it is 0, although the maximum
    // is the third sample of slice 2, 2 + pi or about 5.14.
    EXPECT_EQ(PlotChart.MaxIndex, 0);
    EXPECT_NEAR(PlotChart.MaxAngle, kPi, 1e-15) << "the angle of slice 2's largest sample";
    EXPECT_NEAR(PlotChart.Values2[2], 1.0, 1e-12);
    EXPECT_NEAR(PlotChart.Values1[0], 1.0 / (2.0 + kPi), 1e-12);
}

TEST_F(PlotValues, TitlesCarryFrequencyUnitAndFixedAngles)
{
    struct Case {
        std::int32_t kind;
        std::uint8_t flag1;
        std::uint8_t flag2;
        std::int32_t code;
        const char* title;
    };
    // A flag of 1 names the fixed angle Theta, 0 names it Phi; kinds 2 and 3 carry two slices and
    // number the angles.
    for (const Case c :
         {Case{0, 1, 1, 6, "Radiation Pattern [dB] at 150 MHz - Theta = 90°"},
          Case{1, 0, 0, 13, "Radar Cross Section [lambda²] at 150 MHz - Phi = 90°"},
          Case{2, 1, 1, 7, "Total E-Field at 150 MHz - Theta1 = 90°, Theta2 = 45°"},
          Case{3, 0, 0, 0, "Power Density at 150 MHz - Phi1 = 90°, Phi2 = 45°"},
          Case{2, 1, 0, 16, "Axial Ratio [dB] at 150 MHz - Theta1 = 90°, Phi2 = 45°"},
          Case{2, 0, 1, 9, "E-phi Field at 150 MHz - Phi1 = 90°, Theta2 = 45°"}}) {
        SliceData d = OneSlice(3, 0.0, 0.1, ThetaField([](double) { return 1.0; }), c.flag1);
        if (c.kind >= 2)
            AddSlice2(d, 3, 0.0, 0.1, ThetaField([](double) { return 1.0; }), c.flag2);
        EXPECT_EQ(Compute(c.kind, std::move(d), c.code), c.title);
    }
}

TEST_F(PlotValues, QuantityWithAZeroDivisorDrawsNothingAndTheNextDrawsAgain)
{
    struct Case {
        const char* name;
        std::int32_t code;
        std::function<void(SliceData&)> spoil;
    };
    const std::vector<Case> cases = {
        // Nothing radiated and no average density: no sphere's power
        // stands in.
        {"directivity without radiated power", 1,
         [](SliceData& d) {
             // Directivity divides by the input power less the loss, here 0. The average density
             // is cleared as well, because it could otherwise supply the power.
             d.StructureLoss = d.InputPower;
             d.AverageDensity = 0.0;
         }},
        {"directivity over real ground without average", 1,
         [](SliceData& d) {
             d.PlotGroundKind = 2;
             d.AverageDensity = 0.0;
         }},
        {"directivity dBi without radiated power", 2,
         [](SliceData& d) {
             d.StructureLoss = d.InputPower;
             d.AverageDensity = 0.0;
         }},
        {"gain without input power", 3, [](SliceData& d) { d.InputPower = 0.0; }},
        {"gain dBi without input power", 4, [](SliceData& d) { d.InputPower = 0.0; }},
        {"pattern without peak", 5, [](SliceData& d) { d.PeakDensity = 0.0; }},
        {"rcs without incident field", 12, [](SliceData& d) { d.InputPower = 0.0; }},
        {"rcs dBsw without incident field", 14, [](SliceData& d) { d.InputPower = 0.0; }},
    };
    for (const Case& c : cases) {
        SliceData d = OneSlice(5, 0.0, 0.5, ThetaField([](double t) { return 1.0 + t; }));
        c.spoil(d);
        Compute(0, std::move(d), c.code);
        EXPECT_EQ(PlotChart.Count1, 0) << c.name;
        // The array keeps the length of the slice although nothing is drawn: Count1, not the size,
        // tells how many values count.
        EXPECT_EQ(PlotChart.Values1.size(), 5u) << c.name;
        EXPECT_EQ(PlotChart.MaxValue, 0.0) << c.name;
        // Same record, but a field magnitude needs none of the spoiled divisors. The last sample,
        // 1 + 2 = 3, is the largest and becomes 1.
        Compute(8);
        EXPECT_EQ(PlotChart.Count1, 5) << c.name;
        EXPECT_NEAR(PlotChart.Values1[4], 1.0, 1e-12) << c.name;
    }

    // Radiation Pattern divides by the peak density only.
    SliceData d = OneSlice(5, 0.0, 0.5, ThetaField([](double t) { return 1.0 + t; }));
    d.AverageDensity = 0.0;
    Compute(0, std::move(d), 5);
    EXPECT_EQ(PlotChart.Count1, 5);
    EXPECT_GT(PlotChart.MaxValue, 0.0);
}

TEST_F(PlotValues, AxialRatioDecibelsKeepTheTypedAxialRatioScale)
{
    // Samples from linear (0) to circular (1) polarisation.
    const FieldAt field = [](double a) {
        // E-phi is in quadrature with E-theta, so the axial ratio equals a: 0, 0.5 and 1 for the
        // three samples.
        return std::make_pair(complexd(0.0, a), complexd(1.0, 0.0));
    };
    UserMaximum[12] = 0.75;  // typed for Axial Ratio
    Compute(0, OneSlice(3, 0.0, 0.5, field), 16);
    // Quantity 16 leaves the slot of quantity 15 alone, so the typed 0.75 still applies when 15 is
    // computed below.
    EXPECT_EQ(UserMaximum[12], 0.75);
    EXPECT_NEAR(LargestAxialRatio, 1.0, 1e-12);
    EXPECT_NEAR(PlotChart.MaxValue, 0.0, 1e-12);
    EXPECT_EQ(PlotChart.Values1[0], 0.0) << "linear polarisation lies below any floor";
    EXPECT_NEAR(PlotChart.Values1[1], 1.0 + 20.0 * std::log10(AxialRatio({0, 0.5}, {1, 0})) / 100.0,
                1e-12);

    Compute(15);
    EXPECT_EQ(PlotChart.ScaleMax, 0.75);
    EXPECT_NEAR(PlotChart.Values1[2], 1.0 / 0.75, 1e-12);
}

TEST_F(PlotValues, RingLabelsNameTheLevelsDrawnOnTheirRings)
{
    // Radiation Pattern [dB]: samples every 0.5 dB from 20 to 100 dB below
    // the pattern's peak.
    const auto levelOf = [](int i) { return -20.0 - 0.5 * i; };
    const FieldAt field = [&](double a) {
        const int i = static_cast<int>(std::lround(a / kDeg));
        return std::make_pair(complexd{}, complexd(std::sqrt(std::pow(10.0, 0.1 * levelOf(i))), 0));
    };
    struct Case {
        const char* name;
        std::uint8_t log;
        double typed;
    };
    for (const Case c : {Case{"linear automatic", 0, -100.0}, Case{"linear typed", 0, 5.0},
                         Case{"log automatic", 1, -100.0}, Case{"log typed", 1, 5.0}}) {
        InitializePlotUnit();
        LogScale = c.log;
        UserMaximum[6] = c.typed;
        Compute(0, OneSlice(161, 0.0, kDeg, field), 6);
        const PolarChart& chart = PlotChart;
        const ChartGeometry g = chart.Geometry(true, LogScale, DBDepth);
        // The labels as the grid writes them, with the radius of their ring.
        std::vector<std::pair<double, double>> labels;
        const std::vector<RingMark> rings = chart.Rings(LogScale, DBDepth);
        for (std::size_t k = 1; k < rings.size(); ++k)
            labels.push_back(
                {std::strtod(rings[k].label.c_str(), nullptr), g.radius * rings[k].share});
        EXPECT_GE(labels.size(), 3u) << c.name;
        int checked = 0;
        for (const auto& [label, ringRadius] : labels) {
            for (int i = 0; i <= 160; ++i) {
                // Only a label that equals a sampled level can be compared, for example -40 with
                // sample 40, as -20 - 0.5 * 40 = -40.
                if (std::fabs(levelOf(i) - label) > 1e-9)
                    continue;
                ++checked;
                EXPECT_NEAR(g.RadiusOf(chart.Values1[static_cast<std::size_t>(i)]), ringRadius,
                            1e-6)
                    << c.name << ": label " << label;
            }
        }
        // Without this, a scale whose labels miss every sampled level would pass unchecked.
        EXPECT_GT(checked, 0) << c.name;
    }
}

}  // namespace
