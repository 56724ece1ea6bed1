// Every decibel view of a pattern cut is 10 log10 of its linear view, down to
// a floor `DbDepth` under its top, also for cuts whose peak density lies far
// above every sample: a file whose peak lies 1e300 times above its samples
// read Gain [dBi] 2960.99 over a linear Gain of 0.0217, every point drawn
// on a floor no sample has. A cut's peak is the whole far field's, so such a
// cut is shown, not refused; a cut within the depth of its peak keeps its
// floor under the peak.
#include "graph_test_support.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace graphtest;

namespace {

// The wave impedance of free space (mu0 and eps0 as CODATA gives them).
const double kEta = std::sqrt(1.25663706212e-6 / 8.8541878128e-12);

struct PeakCase {
    const char* name;
    std::int32_t kind;  // 8 radiation, 9 incident field
    // E-theta of sample i (37 samples, 10 degrees apart) in V/m.
    std::function<double(int)> level;
    // The record's peak density over the largest sample's.
    double peakOverLargest;
};

// A pattern of 27.5 dB in power with a null at every twelfth sample.
double PatternWithNulls(int i) { return i % 12 == 0 ? 0.0 : std::pow(10.0, -(i % 12) / 8.0); }

const PeakCase kPeakCases[] = {
    {"PeakDensity1e300TimesAboveUniformSamples", 8, [](int) { return 1.0; }, 1e300},
    {"PeakDensity1e300TimesAboveAPattern", 8, PatternWithNulls, 1e300},
    {"CutFarOffThePeak", 8, PatternWithNulls, 1e8},
    {"IncidentPeakDensity1e300TimesAboveEverySample", 9, PatternWithNulls, 1e300},
    // Sound cuts: through the peak, and 20 dB under it: their floor lies
    // under the peak as before.
    {"CutThroughThePeak", 8, PatternWithNulls, 1.0},
    {"CutWithinTheDepthOfThePeak", 8, PatternWithNulls, 100.0},
};

void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.name; }

// The record: 1 km away in free space, 10 W in, 1 W lost (a custom cut).
PatternCutRecord Cut(const PeakCase& c)
{
    double largest = 0.0;
    for (int i = 0; i < 37; ++i)
        largest = std::max(largest, c.level(i) * c.level(i) / kEta);
    PatternCutRecord r = CustomCut(1000.0, c.level, largest * c.peakOverLargest);
    r.FixedAngle = 0.5 * std::numbers::pi;
    return r;
}

// The figures the views are formed from.
struct Figures {
    double Frequency, InputPower, StructureLoss, PeakDensity;
};

// A linear view's value of sample i: gain and directivity over the powers,
// the pattern over the peak, the cross section in square wavelengths over
// the incident amplitude (held as the input power).
struct ViewPair {
    const char* linear;
    const char* decibels;
    std::function<double(const Figures&, double density)> value;
};

const double kSphere = 4.0 * std::numbers::pi * 1000.0 * 1000.0;

const ViewPair kRadiationViews[] = {
    {"Gain1", "GaindBi1", [](const Figures& r, double s) { return kSphere * s / r.InputPower; }},
    {"Directivity1", "DirectivitydBi1",
     [](const Figures& r, double s) { return kSphere * s / (r.InputPower - r.StructureLoss); }},
    {"RadiationPattern1", "RadiationPatterndB1",
     [](const Figures& r, double s) { return s / r.PeakDensity; }},
};

const ViewPair kIncidentViews[] = {
    {"RCSWL1", "RCSdB1",
     [](const Figures& r, double s) {
         const double wavelength = 299792458.0 / r.Frequency;
         return kSphere * s * kEta / (r.InputPower * r.InputPower * wavelength * wavelength);
     }},
};

class DecibelViews : public ViewerTest, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(DecibelViews, AreTenLog10OfTheLinearViewsDownToTheirFloor)
{
    const PeakCase& c = GetParam();
    PatternCutRecord r = Cut(c);
    const Figures record{r.Frequency, r.InputPower, r.StructureLoss, r.PeakDensity};
    Start();
    Load(CutFile(std::move(r), c.kind));
    const double depth = DbDepth;
    const auto views =
        c.kind == 8 ? std::vector<ViewPair>(std::begin(kRadiationViews), std::end(kRadiationViews))
                    : std::vector<ViewPair>(std::begin(kIncidentViews), std::end(kIncidentViews));
    for (const ViewPair& v : views) {
        SCOPED_TRACE(v.linear);
        window->PlotItem(v.linear)->trigger();
        ASSERT_EQ(window->Series1->Count(), 37);
        std::vector<double> linear;
        double top = 0.0;
        for (int i = 0; i < 37; ++i) {
            const double expected = v.value(record, c.level(i) * c.level(i) / kEta);
            EXPECT_NEAR(window->Series1->YValue(i), expected, 1e-9 * expected) << i;
            linear.push_back(window->Series1->YValue(i));
            top = std::max(top, linear.back());
        }
        // The floor lies the depth under the value at the peak, or under
        // the largest sample's where every sample lies deeper than that.
        const double atPeak = v.value(record, record.PeakDensity);
        const double reference = top < atPeak * std::pow(10.0, -0.1 * depth) ? top : atPeak;
        const double floor = 10.0 * std::log10(reference) - depth;

        window->PlotItem(v.decibels)->trigger();
        ASSERT_EQ(window->Series1->Count(), 37);
        double largest = -1e300;
        for (int i = 0; i < 37; ++i) {
            const double y = window->Series1->YValue(i);
            const double level = linear[static_cast<std::size_t>(i)] > 0.0
                                     ? 10.0 * std::log10(linear[static_cast<std::size_t>(i)])
                                     : -1e300;
            EXPECT_NEAR(y, std::max(level, floor), 1e-9 * std::max(1.0, std::fabs(y))) << i;
            largest = std::max(largest, y);
        }
        // The view's maximum is its largest linear value's.
        EXPECT_NEAR(largest, 10.0 * std::log10(top), 1e-9 * std::max(1.0, std::fabs(largest)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, DecibelViews, ::testing::ValuesIn(kPeakCases),
                         [](const ::testing::TestParamInfo<PeakCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
