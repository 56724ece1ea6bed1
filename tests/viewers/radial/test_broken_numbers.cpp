// Plot files whose numbers are broken (no finite number, a step past one turn,
// a step, frequency, permittivity or input power of 0 or below, a sample
// whose power is not finite, bytes behind the body) are refused at load, as
// the hand-over and through Open, and the file stays as it was.
#include "radial_test_support.h"

#include "support/TestNames.h"

#include <QMenu>

#include <limits>

using namespace radialtest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

FieldAt Flat()
{
    return ThetaField([](double) { return 1.0; });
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

struct BrokenFile {
    const char* name;
    std::function<std::string()> bytes;
};

const BrokenFile kBrokenFiles[] = {
    {"NanSample",
     [] { return OneSliceWith([](SliceData& d) {
              d.EthetaValues1.Set({kNaN, 0.0}, 4, 0);
          }); }},
    {"InfiniteSample",
     [] { return OneSliceWith([](SliceData& d) {
              d.EphiValues1.Set({0.0, -kInf}, 36, 0);
          }); }},
    {"NanStep", [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = kNaN; }); }},
    {"InfiniteStep", [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = kInf; }); }},
    {"StepOf1e300", [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = 1e300; }); }},
    {"NanFrequency", [] { return OneSliceWith([](SliceData& d) { d.PlotFrequency = kNaN; }); }},
    {"InfiniteFrequency",
     [] { return OneSliceWith([](SliceData& d) { d.PlotFrequency = kInf; }); }},
    {"NanPeakDensity", [] { return OneSliceWith([](SliceData& d) { d.PeakDensity = kNaN; }); }},
    {"StepOfMinus5Degrees",
     [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = -5 * kDeg; }); }},
    {"ZeroStep", [] { return OneSliceWith([](SliceData& d) { d.SliceStep1 = 0.0; }); }},
    {"ZeroInputPower", [] { return OneSliceWith([](SliceData& d) { d.InputPower = 0.0; }); }},
    {"IncidentNegativeAmplitude",
     [] {
         SliceData d = OneSlice(37, 0.0, 10 * kDeg, Flat());
         d.InputPower = -2.0;
         return PlotFile(1, d);
     }},
    {"FrequencyOfMinus1e300",
     [] { return OneSliceWith([](SliceData& d) { d.PlotFrequency = -1e300; }); }},
    {"ZeroPermittivity", [] { return OneSliceWith([](SliceData& d) { d.PlotEpsR = 0.0; }); }},
    {"NegativePermeability", [] { return OneSliceWith([](SliceData& d) { d.PlotMuR = -1.0; }); }},
    {"SampleOf1e300",
     [] { return OneSliceWith([](SliceData& d) {
              d.EthetaValues1.Set({1e300, 0.0}, 9, 0);
          }); }},
    {"MoreThanOneTurn",
     [] {
         SliceData d = OneSlice(73, 0.0, 10 * kDeg, Flat());
         return PlotFile(0, d);
     }},
    {"BytesBehindTheBody",
     [] {
         // A count of 0 followed by the 73 samples of another file.
         SliceData none = OneSlice(0, 0.0, 10 * kDeg, Flat());
         SliceData full = OneSlice(73, 0.0, 5 * kDeg, Flat());
         const std::string head = PlotFile(0, none);
         return head + PlotFile(0, full).substr(head.size());
     }},
    {"TwoSlicesNanInSlice2",
     [] { return TwoSlicesWith([](SliceData& d) {
              d.EphiValues2.Set({kNaN, kNaN}, 0, 0);
          }); }},
    {"TwoSlicesInfiniteStep2",
     [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep2 = -kInf; }); }},
    {"TwoSlicesSlice2PastOneTurn",
     [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep2 = 11 * kDeg; }); }},
    {"TwoSlicesZeroStep2", [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep2 = 0.0; }); }},
    {"TwoSlicesNegativeStep1",
     [] { return TwoSlicesWith([](SliceData& d) { d.SliceStep1 = -10 * kDeg; }); }},
    {"TwoSlicesZeroInputPower",
     [] { return TwoSlicesWith([](SliceData& d) { d.InputPower = 0.0; }); }},
    {"TwoSlicesNegativeFrequency",
     [] { return TwoSlicesWith([](SliceData& d) { d.PlotFrequency = -1e6; }); }},
    {"TwoSlicesZeroPermeability",
     [] { return TwoSlicesWith([](SliceData& d) { d.PlotMuR = 0.0; }); }},
    {"TwoSlicesSampleOf1e300InSlice2",
     [] { return TwoSlicesWith([](SliceData& d) {
              d.EphiValues2.Set({0.0, -1e300}, 20, 0);
          }); }},
    {"TwoSlicesBytesBehindTheBody", [] { return TwoSlicesWith([](SliceData&) {}) + "x"; }},
    {"StartAndStepOf1e308",
     [] { return DataFileBytes("radial_nan_coordinate_to_int.huge_step.plr"); }},
    {"NanDistance", [] { return DataFileBytes("radial_nan_coordinate_to_int.nan_distance.plr"); }},
    {"SampleOf1e200", [] { return DataFileBytes("radial_nan_coordinate_to_int.huge_sample.plr"); }},
};

class BrokenNumbers : public RadialTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenNumbers, HandOverIsRefusedAndKept)
{
    const std::string bytes = GetParam().bytes();
    ASSERT_GT(bytes.size(), kPlotFileHeaderSize);
    WriteBytes(Path("Zavuz.tmp"), bytes);
    TForm_Plot& w = Start();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Can't open Zavuz.tmp file."});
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
    EXPECT_EQ(dialogs.Texts(), QStringList{"Can't open file"});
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
