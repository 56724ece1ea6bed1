// Plot files whose numbers are broken (no finite number, a step past one turn,
// a step, frequency, permittivity or input power of 0 or below, a sample
// whose power is not finite, a gain at the peak that is no finite number,
// bytes behind the body) are refused at load, as the hand-over and through
// Open, and the file stays as it was.
#include "radial_test_support.h"

#include "files/PlotRecords.h"

#include "support/PlotRefusalReasons.h"
#include "support/TestNames.h"

#include <QMenu>

#include <cmath>
#include <limits>

using namespace radialtest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

FieldAt Flat()
{
    return ThetaField([](double) { return 1.0; });
}

// A pattern with a beam: over a step of 1e-300 rad its read-outs were
// "Beamwidth: 360°" and a front/back ratio.
FieldAt Beam()
{
    return ThetaField([](double a) { return 1.0 + 0.5 * std::cos(a); });
}

// A good one-slice plot with `change` made to its record.
std::string OneSliceWith(const std::function<void(SliceData&)>& change)
{
    SliceData d = OneSlice(37, 0.0, 10 * kDeg, Flat());
    change(d);
    return PlotFile(0, d);
}

// A good two-slice plot with `change` made to its record.
std::string TwoSlicesWith(const std::function<void(SliceData&)>& change)
{
    SliceData d = OneSlice(19, 0.0, 10 * kDeg, Flat(), 0);
    AddSlice2(d, 37, 0.0, 10 * kDeg, Flat(), 1);
    change(d);
    return PlotFile(2, d);
}

std::string DataFileBytes(const char* name)
{
    return ReadBytes(QStringLiteral(VELMOR_TEST_DATA_DIR "/radial/") + QString::fromLatin1(name));
}

using namespace testsupport::plotreasons;

struct BrokenFile {
    const char* name;
    const char* reason;
    std::function<std::string()> bytes;
};

const BrokenFile kBrokenFiles[] = {
    {"NanSample", kNotFinite,
     [] { return OneSliceWith([](SliceData& d) {
              d.EthetaValues1.Set({kNaN, 0.0}, 4, 0);
          }); }},
    {"InfiniteSample", kNotFinite,
     [] { return OneSliceWith([](SliceData& d) {
              d.EphiValues1.Set({0.0, -kInf}, 36, 0);
          }); }},
    {"NanStep", kNotFinite, [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = kNaN; }); }},
    {"InfiniteStep", kNotFinite,
     [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = kInf; }); }},
    {"StepOf1e300", kPastOneTurn,
     [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = 1e300; }); }},
    {"NanFrequency", kNotFinite,
     [] { return OneSliceWith([](SliceData& d) { d.PlotFrequency = kNaN; }); }},
    {"InfiniteFrequency", kNotFinite,
     [] { return OneSliceWith([](SliceData& d) { d.PlotFrequency = kInf; }); }},
    {"NanPeakDensity", kNotFinite,
     [] { return OneSliceWith([](SliceData& d) { d.PeakDensity = kNaN; }); }},
    {"StepOfMinus5Degrees", kStepNotPositive,
     [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = -5 * kDeg; }); }},
    {"ZeroStep", kStepNotPositive,
     [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = 0.0; }); }},
    // An input power of 0 says the slice has no gain (GainLeftOut); below 0
    // it is no power.
    {"NegativeInputPower", kInputPower,
     [] { return OneSliceWith([](SliceData& d) { d.InputPower = -1.0; }); }},
    // Below the normal range: the quantities over it overflowed to a chart
    // reading "0 dBi, Beamwidth 0°" with no trace.
    {"SubnormalInputPower", kInputPowerNearZero,
     [] { return OneSliceWith([](SliceData& d) { d.InputPower = 1e-320; }); }},
    {"TwoSlicesSubnormalInputPower", kInputPowerNearZero,
     [] { return TwoSlicesWith([](SliceData& d) { d.InputPower = 1e-320; }); }},
    {"IncidentNegativeAmplitude", kInputPower,
     [] {
         SliceData d = OneSlice(37, 0.0, 10 * kDeg, Flat());
         d.InputPower = -2.0;
         return PlotFile(1, d);
     }},
    {"FrequencyOfMinus1e300", kFrequency,
     [] { return OneSliceWith([](SliceData& d) { d.PlotFrequency = -1e300; }); }},
    {"ZeroPermittivity", kMedium,
     [] { return OneSliceWith([](SliceData& d) { d.PlotEpsR = 0.0; }); }},
    {"NegativePermeability", kMedium,
     [] { return OneSliceWith([](SliceData& d) { d.PlotMuR = -1.0; }); }},
    {"SampleOf1e300", kTooLarge,
     [] { return OneSliceWith([](SliceData& d) {
              d.EthetaValues1.Set({1e300, 0.0}, 9, 0);
          }); }},
    {"MoreThanOneTurn", kPastOneTurn,
     [] {
         SliceData d = OneSlice(73, 0.0, 10 * kDeg, Flat());
         return PlotFile(0, d);
     }},
    {"BytesBehindTheBody", kBytesBehind,
     [] {
         // A count of 0 followed by the 73 samples of another file.
         SliceData none = OneSlice(0, 0.0, 10 * kDeg, Flat());
         SliceData full = OneSlice(73, 0.0, 5 * kDeg, Flat());
         const std::string head = PlotFile(0, none);
         return head + PlotFile(0, full).substr(head.size());
     }},
    {"TwoSlicesNanInSlice2", kNotFinite,
     [] { return TwoSlicesWith([](SliceData& d) {
              d.EphiValues2.Set({kNaN, kNaN}, 0, 0);
          }); }},
    {"TwoSlicesInfiniteStep2", kNotFinite,
     [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep2 = -kInf; }); }},
    {"TwoSlicesSlice2PastOneTurn", kPastOneTurn,
     [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep2 = 11 * kDeg; }); }},
    {"TwoSlicesZeroStep2", kStepNotPositive,
     [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep2 = 0.0; }); }},
    {"TwoSlicesNegativeStep1", kStepNotPositive,
     [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep1 = -10 * kDeg; }); }},
    {"TwoSlicesNegativeInputPower", kInputPower,
     [] { return TwoSlicesWith([](SliceData& d) { d.InputPower = -1.0; }); }},
    {"TwoSlicesNegativeFrequency", kFrequency,
     [] { return TwoSlicesWith([](SliceData& d) { d.PlotFrequency = -1e6; }); }},
    {"TwoSlicesZeroPermeability", kMedium,
     [] { return TwoSlicesWith([](SliceData& d) { d.PlotMuR = 0.0; }); }},
    {"TwoSlicesSampleOf1e300InSlice2", kTooLarge,
     [] { return TwoSlicesWith([](SliceData& d) {
              d.EphiValues2.Set({0.0, -1e300}, 20, 0);
          }); }},
    {"TwoSlicesBytesBehindTheBody", kBytesBehind,
     [] { return TwoSlicesWith([](SliceData&) {}) + "x"; }},
    {"StartAndStepOf1e308", kPastOneTurn,
     [] { return DataFileBytes("radial_nan_coordinate_to_int.huge_step.plr"); }},
    {"NanDistance", kNotFinite,
     [] { return DataFileBytes("radial_nan_coordinate_to_int.nan_distance.plr"); }},
    {"SampleOf1e200", kTooLarge,
     [] { return DataFileBytes("radial_nan_coordinate_to_int.huge_sample.plr"); }},
    // Numbers inside the bounds above that leave no read-out.
    {"StepOf1e300Radians", kAnglesTooClose,
     [] {
         SliceData d = OneSlice(37, 0.0, 1e-300, Beam());
         return PlotFile(0, d);
     }},
    {"StepOf1e300RadiansFrom1Radian", kAnglesTooClose,
     [] {
         return OneSliceWith([](SliceData& d) {
             d.SliceStart1 = 1.0;
             d.SliceStep1 = 1e-300;
         });
     }},
    {"StepJustBelowTheAngleNoise", kAnglesTooClose,
     [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = 0.99 * kLeastAngleApart; }); }},
    {"StepSwallowedByAHugeStart", kAnglesTooClose,
     [] { return OneSliceWith([](SliceData& d) { d.SliceStart1 = 1e20; }); }},
    {"TwoSlicesStep2Of1e300Radians", kAnglesTooClose,
     [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep2 = 1e-300; }); }},
    {"ZeroDistance", kNoDistance,
     [] { return OneSliceWith([](SliceData& d) { d.PlotDistance = 0.0; }); }},
    {"DistanceWhoseSquareUnderflows", kNoDistance,
     [] { return OneSliceWith([](SliceData& d) { d.PlotDistance = 1e-160; }); }},
    {"TwoSlicesZeroDistance", kNoDistance,
     [] { return TwoSlicesWith([](SliceData& d) { d.PlotDistance = 0.0; }); }},
    {"SampleOf1e38", kPastPeak,
     [] { return OneSliceWith([](SliceData& d) {
              d.EthetaValues1.Set({1e38, 0.0}, 18, 0);
          }); }},
    {"IncidentSampleJustAboveThePeak", kPastPeak,
     [] {
         SliceData d = OneSlice(37, 0.0, 10 * kDeg, Flat());
         d.PeakDensity /= 1.0 + 1e-5;
         return PlotFile(1, d);
     }},
    {"TwoSlicesSampleOf1e38InSlice2", kPastPeak,
     [] { return TwoSlicesWith([](SliceData& d) {
              d.EphiValues2.Set({0.0, 1e38}, 3, 0);
          }); }},
    // 4 pi r^2 times the peak density over the input power, the gain at the
    // peak, is no finite number: the chart read "Max: 0 dBi @ 0°",
    // "Beamwidth: 0°" with no trace. The least normal input power under a
    // peak density of 1 at 1 m; a normal one 1e-303 at 10 km.
    {"GainOverTheLeastNormalInputPower", kGainTooLarge,
     [] {
         return OneSliceWith([](SliceData& d) {
             d.InputPower = std::numeric_limits<double>::min();
             d.PeakDensity = 1.0;
         });
     }},
    {"GainAt10KilometresOver1e-303", kGainTooLarge,
     [] {
         return OneSliceWith([](SliceData& d) {
             d.PlotDistance = 1e4;
             d.InputPower = 1e-303;
         });
     }},
    {"TwoSlicesGainOverTheLeastNormalInputPower", kGainTooLarge,
     [] {
         return TwoSlicesWith([](SliceData& d) {
             d.InputPower = std::numeric_limits<double>::min();
             d.PeakDensity = 1.0;
         });
     }},
};

class BrokenNumbers : public RadialTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenNumbers, HandOverIsRefusedAndKept)
{
    const std::string bytes = GetParam().bytes();
    ASSERT_GT(bytes.size(), kPlotFileHeaderSize);
    WriteBytes(Path("Zavuz.tmp"), bytes);
    TForm_Plot& w = Start();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't open Zavuz.tmp file. ") + GetParam().reason});
    EXPECT_EQ(ReadBytes(Path("Zavuz.tmp")), bytes) << "the hand-over stays as it was";
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_EQ(PlotChart.Count1, 0);
    EXPECT_EQ(Slices.EphiValues1.Rows(), 0);
    EXPECT_EQ(w.windowTitle(), "DA-Virez");
    EXPECT_FALSE(w.SaveAs1->isEnabled());
}

TEST_P(BrokenNumbers, OpenIsRefusedAndThePlotShownStays)
{
    TForm_Plot& w = Start();
    SliceData shown = OneSlice(19, 0.0, 20 * kDeg, ThetaField([](double a) { return 2 + a; }));
    WriteBytes(Path("good.plr"), PlotFile(0, shown));
    dialogs.QueueFile(Path("good.plr"));
    w.Open1->trigger();
    ASSERT_EQ(PlotLoaded, 1);
    const std::string good = PlotFile(0, Slices);

    const std::string bytes = GetParam().bytes();
    WriteBytes(Path("broken.plr"), bytes);
    dialogs.QueueFile(Path("broken.plr"));
    w.Open1->trigger();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't open file. ") + GetParam().reason});
    EXPECT_EQ(ReadBytes(Path("broken.plr")), bytes);
    // Nothing of the plot shown changed.
    EXPECT_EQ(PlotKind, 0);
    EXPECT_EQ(PlotFile(0, Slices), good);
    EXPECT_EQ(PlotChart.Count1, 19);
    EXPECT_EQ(w.windowTitle(), "DA-Virez - good");
    EXPECT_TRUE(w.SaveAs1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenNumbers, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace

namespace {

// Sound files near each bound of the refusals above: they load, and the
// read-out is made from them (Radiation Pattern [dB]: the largest sample
// holds the peak density, 0 dB).
struct SoundFile {
    const char* name;
    std::function<void(SliceData&)> change;
    const char* max;  // the start of the read-out's first line
};

const SoundFile kSoundFiles[] = {
    {"StepJustAboveTheAngleNoise", [](SliceData& d) { d.SliceStep1 = 1.01 * kLeastAngleApart; },
     "Max: 0 dB (uniform pattern)"},
    {"StepOf10DegreesFrom1e6Radians", [](SliceData& d) { d.SliceStart1 = 1e6; },
     "Max: 0 dB (uniform pattern)"},
    {"DistanceOf1e-150", [](SliceData& d) { d.PlotDistance = 1e-150; },
     "Max: 0 dB (uniform pattern)"},
    {"NegativeDistance", [](SliceData& d) { d.PlotDistance = -1000.0; },
     "Max: 0 dB (uniform pattern)"},
    {"PeakWithinRoundingOfTheSamples", [](SliceData& d) { d.PeakDensity *= 1.0 - 1e-9; },
     "Max: 4.343e-09 dB (uniform pattern)"},
    {"PeakAboveTheSamples", [](SliceData& d) { d.PeakDensity *= 100.0; },
     "Max: -20 dB (uniform pattern)"},
    // The gain at the peak, about 3.3e307, is finite (and so is the
    // directivity, with nothing lost).
    {"GainAt10KilometresOver1e-301",
     [](SliceData& d) {
         d.PlotDistance = 1e4;
         d.InputPower = 1e-301;
         d.StructureLoss = 0.0;
     },
     "Max: 0 dB (uniform pattern)"},
};

class SoundNearTheBounds : public RadialTest, public ::testing::WithParamInterface<SoundFile> {};

TEST_P(SoundNearTheBounds, LoadsAndReads)
{
    PlotView = 6;
    SliceData d = OneSlice(37, 0.0, 10 * kDeg, Flat());
    GetParam().change(d);
    WriteBytes(Path("Zavuz.tmp"), PlotFile(0, d));
    Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(PlotLoaded, 1);
    Record();
    const std::string max = TextAt(canvas, 12, 10);
    EXPECT_EQ(max.substr(0, std::string(GetParam().max).size()), GetParam().max) << max;
}

INSTANTIATE_TEST_SUITE_P(Files, SoundNearTheBounds, ::testing::ValuesIn(kSoundFiles),
                         [](const ::testing::TestParamInfo<SoundFile>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace
