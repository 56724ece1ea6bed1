// The power figures of a polar plot (peak and average density, input power,
// structure loss) from which its gain and directivity are made: a plot whose
// densities are below 0, whose peak density is 0 (a pattern of zeros), whose
// input minus loss is no finite number, or whose gain or directivity at the
// peak passes the doubles is refused at load with its reason; the plots on
// the near side of each bound open, an active model's (a negative loss)
// among them, and their directivity reads what the figures give. A plot
// whose directivity has no divisor (in free space or over a perfect ground:
// input minus loss within its rounding, a loss above the input power, more
// than a whole sphere's pattern radiates; no average density over the other
// grounds) opens with its gain, and its directivity quantities draw nothing
// and say why.
#include "radial_test_support.h"

#include "files/PlotRecords.h"

#include "support/PlotRefusalReasons.h"
#include "support/TestNames.h"

#include <QAction>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace radialtest;

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kLeastNormal = std::numeric_limits<double>::min();
constexpr double kLeastSubnormal = std::numeric_limits<double>::denorm_min();

// A flat radiation plot of 37 samples of E-theta `level` V/m, each at the
// peak density, 1 m away in free space, 10 W in, 1 W lost.
SliceData FlatRadiation(double level = 1.0)
{
    return OneSlice(37, 0.0, 10 * kDeg, ThetaField([level](double) { return level; }));
}

// The grounds the directivity refers to: the radiated power over 0 and 1,
// the average density over 2 (real ground) and 3 (substrate).
void OverRealGround(SliceData& d, double averageDensity)
{
    d.PlotGroundKind = 2;
    d.AverageDensity = averageDensity;
}

// The largest directivity a plot may have: a sample may pass the peak
// density by the peak's rounding, and its directivity must stay a double.
const double kLargestDirectivity = kLargest / (1.0 + kPeakRounding);

// Samples of 1 kV/m: their peak density, about 2650 W/m^2, over an average
// density in the normal range reaches directivities up to the largest.
SliceData OverRealGroundWithDirectivity(double directivity)
{
    SliceData d = FlatRadiation(1e3);
    OverRealGround(d, d.PeakDensity / directivity);
    return d;
}

// The same in free space: an input power of 1e-300 W, and the loss that
// leaves the radiated power giving `directivity`.
SliceData InFreeSpaceWithDirectivity(double directivity)
{
    SliceData d = FlatRadiation(1e3);
    d.InputPower = 1e-300;
    d.StructureLoss = d.InputPower - kFourPi * d.PeakDensity / directivity;
    return d;
}

// A radiated power of exactly `radiated` (Sterbenz: the difference of two
// numbers within a factor 2 is exact) from an input power of 1.5 times the
// least normal number.
SliceData RadiatingExactly(double radiated)
{
    SliceData d = FlatRadiation();
    d.InputPower = 1.5 * kLeastNormal;
    d.StructureLoss = d.InputPower - radiated;
    return d;
}

// The two-slice form of the file the issue was found with: 1e293 W/m^2 at
// the peak, 1 W in and all but 2^-52 W of it lost.
SliceData TwoSlicesNearlyAllLost()
{
    SliceData d = OneSlice(3, 0.0, 90 * kDeg, ThetaField([](double) { return 1.0; }), 1);
    AddSlice2(d, 5, 0.0, 45 * kDeg, ThetaField([](double a) { return std::cos(a); }), 0);
    d.PeakDensity = 1e293;
    d.InputPower = 1.0;
    d.StructureLoss = 1.0 - std::ldexp(1.0, -52);
    return d;
}

using namespace testsupport::plotreasons;

struct HostileFile {
    const char* name;
    const char* reason;
    std::function<std::string()> bytes;
};

std::string OneSliceFile(const std::function<void(SliceData&)>& change, std::int32_t kind = 0)
{
    SliceData d = FlatRadiation();
    change(d);
    return PlotFile(kind, d);
}

const HostileFile kHostileFiles[] = {
    // The densities are means and maxima of |E|^2 / eta.
    {"NegativePeakDensityOfANullField", kPeakNegative,
     [] {
         SliceData d = OneSlice(37, 0.0, 10 * kDeg, ThetaField([](double) { return 0.0; }));
         d.PeakDensity = -kLeastSubnormal;
         return PlotFile(0, d);
     }},
    // A pattern of zeros read "Max: 0 dBi @ 0°" over an empty chart.
    {"PeakDensityOf0OfANullField", kPeakZero,
     [] {
         SliceData d = OneSlice(37, 0.0, 10 * kDeg, ThetaField([](double) { return 0.0; }));
         d.PeakDensity = 0.0;
         return PlotFile(0, d);
     }},
    {"PeakDensityOfMinus0OfANullField", kPeakZero,
     [] {
         SliceData d = OneSlice(37, 0.0, 10 * kDeg, ThetaField([](double) { return 0.0; }));
         d.PeakDensity = -0.0;
         return PlotFile(0, d);
     }},
    {"TwoSlicesPeakDensityOf0OfAnIncidentNullField", kPeakZero,
     [] {
         SliceData d = OneSlice(3, 0.0, 90 * kDeg, ThetaField([](double) { return 0.0; }), 1);
         AddSlice2(d, 5, 0.0, 45 * kDeg, ThetaField([](double) { return 0.0; }), 0);
         d.PeakDensity = 0.0;
         return PlotFile(3, d);
     }},
    {"NegativeAverageDensityInFreeSpace", kAverageNegative,
     [] { return OneSliceFile([](SliceData& d) { d.AverageDensity = -kLeastSubnormal; }); }},
    {"NegativeAverageDensityOfAnIncidentField", kAverageNegative,
     [] { return OneSliceFile([](SliceData& d) { d.AverageDensity = -1.0; }, 1); }},
    {"NegativeAverageDensityOverARealGround", kAverageNegative,
     [] { return OneSliceFile([](SliceData& d) { OverRealGround(d, -1.0); }); }},
    {"TwoSlicesNegativeAverageDensityOverARealGround", kAverageNegative,
     [] {
         SliceData d = TwoSlicesNearlyAllLost();
         d.PeakDensity = 0.0056;
         d.InputPower = 0.0213;
         d.StructureLoss = 0.00092;
         OverRealGround(d, -1.0);
         return PlotFile(2, d);
     }},
    // A loss whose magnitude leaves input minus loss no finite number is no
    // model's (a negative loss is an active model's, and opens).
    {"LossWhoseDifferenceOverflows", kLossTooLarge,
     [] {
         return OneSliceFile([](SliceData& d) {
             d.InputPower = 1e308;
             d.StructureLoss = -1.7e308;
             d.PeakDensity = 1e300;
         });
     }},
    {"DirectivityJustPastTheLargestOverARealGround", kDirectivityTooLarge,
     [] {
         SliceData d = OverRealGroundWithDirectivity(kLargest / (1.0 + 0.5 * kPeakRounding));
         return PlotFile(0, d);
     }},
    {"DirectivityPastTheDoublesOverARealGround", kDirectivityTooLarge,
     [] {
         SliceData d = FlatRadiation(1e3);
         OverRealGround(d, kLeastNormal);
         return PlotFile(0, d);
     }},
    {"DirectivityJustPastTheLargestInFreeSpace", kDirectivityTooLarge,
     [] {
         SliceData d = InFreeSpaceWithDirectivity(kLargest / (1.0 + 0.5 * kPeakRounding));
         return PlotFile(0, d);
     }},
    // The gain refers to the input power; it is checked before the
    // directivity, which a loss can only raise.
    {"GainJustPastTheLargest", kGainTooLarge,
     [] {
         SliceData d = FlatRadiation(1e3);
         d.StructureLoss = 0.0;
         d.InputPower = kFourPi * d.PeakDensity / (kLargest / (1.0 + 0.5 * kPeakRounding));
         return PlotFile(0, d);
     }},
};

class HostilePowerFigures : public RadialTest, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostilePowerFigures, HandOverIsRefusedWithItsReason)
{
    const std::string bytes = GetParam().bytes();
    WriteBytes(Path("Zavuz.tmp"), bytes);
    TForm_Plot& w = Start();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't open Zavuz.tmp file. ") + GetParam().reason});
    EXPECT_EQ(ReadBytes(Path("Zavuz.tmp")), bytes);
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_EQ(w.windowTitle(), "DA-Virez");
}

TEST_P(HostilePowerFigures, OpenIsRefusedWithItsReasonAndThePlotShownStays)
{
    TForm_Plot& w = Start();
    SliceData shown = FlatRadiation();
    WriteBytes(Path("good.plr"), PlotFile(0, shown));
    dialogs.QueueFile(Path("good.plr"));
    w.Open1->trigger();
    ASSERT_EQ(PlotLoaded, 1);
    const std::string good = PlotFile(0, Slices);

    WriteBytes(Path("hostile.plr"), GetParam().bytes());
    dialogs.QueueFile(Path("hostile.plr"));
    w.Open1->trigger();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't open file. ") + GetParam().reason});
    EXPECT_EQ(PlotFile(0, Slices), good);
    EXPECT_EQ(w.windowTitle(), "DA-Virez - good");
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePowerFigures, ::testing::ValuesIn(kHostileFiles),
                         [](const ::testing::TestParamInfo<HostileFile>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// Plots on the near side of each bound: they open, and the directivity
// (linear and in dBi) and the gain read what the figures give.
struct ShownFile {
    const char* name;
    std::function<SliceData()> data;
    double directivity;  // at the samples, which all lie at the peak
};

double RadiatedDirectivity(const SliceData& d)
{
    return kFourPi * d.PlotDistance * d.PlotDistance * d.PeakDensity /
           (d.InputPower - d.StructureLoss);
}

const ShownFile kShownFiles[] = {
    {"AsVelmorWritesIt", [] { return FlatRadiation(); }, kFourPi / (kEta0 * 9.0)},
    {"AverageDensityOf0InFreeSpace",
     [] {
         SliceData d = FlatRadiation();
         d.AverageDensity = 0.0;
         return d;
     },
     kFourPi / (kEta0 * 9.0)},
    {"AverageDensityOfMinus0InFreeSpace",
     [] {
         SliceData d = FlatRadiation();
         d.AverageDensity = -0.0;
         return d;
     },
     kFourPi / (kEta0 * 9.0)},
    {"OverARealGround",
     [] {
         SliceData d = FlatRadiation();
         OverRealGround(d, d.PeakDensity / 4.0);
         return d;
     },
     4.0},
    {"LeastNormalAverageDensityOverARealGround",
     [] {
         SliceData d = FlatRadiation();
         OverRealGround(d, kLeastNormal);
         return d;
     },
     1.0 / (kEta0 * kLeastNormal)},
    {"LargestDirectivityOverARealGround",
     [] { return OverRealGroundWithDirectivity(kLargest / (1.0 + 2.0 * kPeakRounding)); },
     kLargest / (1.0 + 2.0 * kPeakRounding)},
    // An active model (loads of negative resistance) radiates more than its
    // sources give: its directivity lies below its gain.
    {"NegativeLoss",
     [] {
         SliceData d = FlatRadiation();
         d.StructureLoss = -10.0;
         return d;
     },
     kFourPi / (kEta0 * 20.0)},
    {"LeastNegativeLossOverAPerfectGround",
     [] {
         SliceData d = FlatRadiation();
         d.PlotGroundKind = 1;
         d.StructureLoss = -kLeastSubnormal;
         return d;
     },
     kFourPi / (kEta0 * 10.0)},
    {"NegativeLossOverARealGround",
     [] {
         SliceData d = FlatRadiation();
         d.StructureLoss = -0.5;
         OverRealGround(d, d.PeakDensity / 4.0);
         return d;
     },
     4.0},
    {"LossOfMinus0",
     [] {
         SliceData d = FlatRadiation();
         d.StructureLoss = -0.0;
         return d;
     },
     kFourPi / (kEta0 * 10.0)},
    {"LeastNormalRadiatedPower", [] { return RadiatingExactly(kLeastNormal); },
     kFourPi / (kEta0 * kLeastNormal)},
    {"LargestDirectivityInFreeSpace",
     [] { return InFreeSpaceWithDirectivity(kLargest / (1.0 + 2.0 * kPeakRounding)); },
     kLargest / (1.0 + 2.0 * kPeakRounding)},
};

class ShownPowerFigures : public RadialTest, public ::testing::WithParamInterface<ShownFile> {};

TEST_P(ShownPowerFigures, OpensAndReadsTheDirectivity)
{
    SliceData d = GetParam().data();
    const double expected = GetParam().directivity;
    if (DirectivityOverRadiatedPower(d.PlotGroundKind)) {
        // The expected value from the figures as stored.
        EXPECT_NEAR(RadiatedDirectivity(d) / expected, 1.0, 1e-6);
    }
    WriteBytes(Path("Zavuz.tmp"), PlotFile(0, d));
    TForm_Plot& w = Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(PlotLoaded, 1);

    w.QuantityItem(1)->trigger();
    Record();
    ASSERT_FALSE(PlotChart.NotFinite);
    EXPECT_EQ(PlotChart.Count1, 37);
    EXPECT_NEAR(PlotChart.MaxValue / expected, 1.0, 1e-6) << PlotChart.MaxValue;
    // The read-out: four digits of the largest value, no unit, no angle.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%1.4g", expected);
    const std::string max = TextAt(canvas, 12, 10);
    // (Every sample of these cuts lies at the peak: a uniform pattern.)
    EXPECT_EQ(max, "Max: " + std::string(digits) + "  (uniform pattern)") << max;

    w.QuantityItem(2)->trigger();
    Record();
    ASSERT_FALSE(PlotChart.NotFinite);
    EXPECT_EQ(PlotChart.Count1, 37);
    EXPECT_NEAR(PlotChart.MaxValue, 10.0 * std::log10(expected), 1e-6);
    EXPECT_EQ(TextAt(canvas, 12, 10).substr(0, 5), "Max: ");
}

INSTANTIATE_TEST_SUITE_P(Files, ShownPowerFigures, ::testing::ValuesIn(kShownFiles),
                         [](const ::testing::TestParamInfo<ShownFile>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// The 0.3 m copper loop at 1 kHz as velmor writes it: 38.478831087 W in, a
// loss that rounds past it, and samples at the peak of its gain, -172.53 dBi
// (1 m away).
constexpr double kLoopInputPower = 38.478831087;
const double kLoopGain = std::pow(10.0, -17.253);

// The active dipole of the issue as velmor writes its plots (0.0104 W in,
// -0.000126 W lost, a gain of 2.22 dBi over the whole sphere): its
// directivity, 2.17 dBi as velmor's grid reads it.
SliceData ActiveDipole()
{
    const double input = 0.0104;
    const double level = std::sqrt(std::pow(10.0, 0.222) * input * kEta0 / kFourPi);
    SliceData d = FlatRadiation(level);
    d.PeakDensity = level * level / kEta0;
    d.InputPower = input;
    d.StructureLoss = -0.000126;
    d.PlotFarFieldOption = 0;
    return d;
}

SliceData CopperLoopAt1kHz()
{
    const double level = std::sqrt(kLoopGain * kLoopInputPower * kEta0 / kFourPi);
    SliceData d = FlatRadiation(level);
    d.PeakDensity = level * level / kEta0;
    d.InputPower = kLoopInputPower;
    d.StructureLoss = 38.478831110;
    return d;
}

// The active dipole's plot opens in every form velmor writes (one slice,
// two slices) and reads velmor's directivity, below its gain.
TEST_F(RadialTest, ActiveDipoleOpensWithItsDirectivityBelowItsGain)
{
    for (const std::int32_t kind : {0, 2}) {
        SCOPED_TRACE(kind);
        SliceData d = ActiveDipole();
        if (kind == 2)
            AddSlice2(d, 37, 0.0, 10 * kDeg, ThetaField([](double a) { return 0.5 * std::cos(a); }),
                      0);
        WriteBytes(Path("Zavuz.tmp"), PlotFile(kind, d));
        TForm_Plot& w = Start();
        EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
        ASSERT_EQ(PlotLoaded, 1);
        w.QuantityItem(2)->trigger();
        Record();
        EXPECT_EQ(PlotChart.LeftOut, nullptr);
        EXPECT_NEAR(PlotChart.MaxValue, 2.168, 0.005);
        EXPECT_EQ(TextAt(canvas, 12, 10).substr(0, 15), "Max: 2.168 dBi ");
        w.QuantityItem(4)->trigger();
        Record();
        EXPECT_NEAR(PlotChart.MaxValue, 2.22, 1e-9);
        window.reset();
    }
}

// Plots whose directivity has no divisor: they open with their gain, and
// the directivity quantities draw nothing; the read-out says why.
struct LeftOutFile {
    const char* name;
    const char* reason;
    std::function<SliceData()> data;
    std::int32_t kind = 0;
};

// In free space and over a perfect ground the sphere's power, from the
// record's average density, stands in where input minus loss does not give
// the radiated power: these records carry none, so the reason stands.
SliceData WithoutAverageDensity(SliceData d)
{
    d.AverageDensity = 0.0;
    return d;
}

const LeftOutFile kLeftOutFiles[] = {
    {"CopperLoopAt1kHz", kLossAboveInput, [] { return WithoutAverageDensity(CopperLoopAt1kHz()); }},
    // The loop of 96 segments at 1 kHz: its loss lies 6.47e-9 W short of its
    // input, where the loop radiates about 1.4e-16 W: over the whole sphere
    // ("Full 3D") that is more than the pattern radiates (-74.9 dBi). Without
    // an average density there is no sphere's power to take instead.
    {"LoopOf96SegmentsAt1kHzOverTheWholeSphere", kMoreThanRadiated,
     [] {
         SliceData d = CopperLoopAt1kHz();
         d.StructureLoss = d.InputPower - 6.47e-9;
         d.PlotFarFieldOption = 0;
         d.AverageDensity = 0.0;
         return d;
     }},
    {"TwoSlicesOfTheCopperLoopAt1kHz", kLossAboveInput,
     [] {
         SliceData d = OneSlice(3, 0.0, 90 * kDeg, ThetaField([](double) { return 1.0; }), 1);
         AddSlice2(d, 5, 0.0, 45 * kDeg, ThetaField([](double a) { return std::cos(a); }), 0);
         d.PeakDensity = kLoopGain * kLoopInputPower / kFourPi;
         d.InputPower = kLoopInputPower;
         d.StructureLoss = 38.478831110;
         const double level = std::sqrt(d.PeakDensity * kEta0);
         for (Matrix* m : {&d.EthetaValues1, &d.EthetaValues2})
             for (std::uint16_t i = 0; i < m->Rows(); ++i)
                 m->Set(m->Get(i, 0) * level, i, 0);
         return WithoutAverageDensity(std::move(d));
     },
     2},
    // The file whose directivity passed the doubles: 1e293 W/m^2 at the
    // peak, 1 W in and all but 2^-52 W of it lost, a difference within the
    // rounding.
    {"NearlyAllTheInputPowerLost", kWithinRounding,
     [] {
         SliceData d = FlatRadiation(std::sqrt(1e293 * kEta0));
         d.InputPower = 1.0;
         d.StructureLoss = 1.0 - std::ldexp(1.0, -52);
         return WithoutAverageDensity(std::move(d));
     }},
    {"LossJustBelowTheInputPower", kWithinRounding,
     [] {
         SliceData d = FlatRadiation();
         d.StructureLoss = std::nextafter(d.InputPower, 0.0);
         return WithoutAverageDensity(std::move(d));
     }},
    {"LossEqualToTheInputPower", kWithinRounding,
     [] {
         SliceData d = FlatRadiation();
         d.StructureLoss = d.InputPower;
         return WithoutAverageDensity(std::move(d));
     }},
    {"LossAboveTheInputPowerOverAPerfectGround", kLossAboveInput,
     [] {
         SliceData d = FlatRadiation();
         d.PlotGroundKind = 1;
         d.StructureLoss = 11.0;
         return WithoutAverageDensity(std::move(d));
     }},
    {"RadiatedPowerJustBelowTheNormalRange", kRadiatedNearZero,
     [] { return WithoutAverageDensity(RadiatingExactly(std::nextafter(kLeastNormal, 0.0))); }},
    {"AverageDensityOf0OverARealGround", kAverageNearZero,
     [] {
         SliceData d = FlatRadiation();
         OverRealGround(d, 0.0);
         return d;
     }},
    {"AverageDensityOfMinus0OverARealGround", kAverageNearZero,
     [] {
         SliceData d = FlatRadiation();
         OverRealGround(d, -0.0);
         return d;
     }},
    {"AverageDensityOf5e-324OverASubstrate", kAverageNearZero,
     [] {
         SliceData d = FlatRadiation();
         OverRealGround(d, kLeastSubnormal);
         d.PlotGroundKind = 3;
         return d;
     }},
    {"AverageDensityJustBelowTheNormalRange", kAverageNearZero,
     [] {
         SliceData d = FlatRadiation();
         OverRealGround(d, std::nextafter(kLeastNormal, 0.0));
         return d;
     }},
};

class LeftOutDirectivity : public RadialTest, public ::testing::WithParamInterface<LeftOutFile> {};

TEST_P(LeftOutDirectivity, OpensWithTheGainAndSaysWhyTheDirectivityIsNotShown)
{
    SliceData d = GetParam().data();
    const double gain = kFourPi * d.PlotDistance * d.PlotDistance * d.PeakDensity / d.InputPower;
    WriteBytes(Path("Zavuz.tmp"), PlotFile(GetParam().kind, d));
    TForm_Plot& w = Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(PlotLoaded, 1);

    w.QuantityItem(4)->trigger();
    Record();
    EXPECT_EQ(PlotChart.LeftOut, nullptr);
    EXPECT_GT(PlotChart.Count1, 0);
    EXPECT_NEAR(PlotChart.MaxValue, 10.0 * std::log10(gain), 1e-6);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%1.4g", 10.0 * std::log10(gain));
    EXPECT_EQ(TextAt(canvas, 12, 10).substr(0, 5 + std::strlen(digits) + 4),
              "Max: " + std::string(digits) + " dBi")
        << TextAt(canvas, 12, 10);

    for (const int code : {1, 2}) {
        w.QuantityItem(code)->trigger();
        Record();
        ASSERT_NE(PlotChart.LeftOut, nullptr) << code;
        EXPECT_STREQ(PlotChart.LeftOut, GetParam().reason);
        EXPECT_EQ(PlotChart.Count1, 0);
        EXPECT_EQ(PlotChart.Count2, 0);
        EXPECT_EQ(TextAt(canvas, 12, 10), "Max: - (directivity not shown)");
        // The reason in whole words on lines of the read-out's column, each
        // clear of the product name on the right, beside the range lines.
        std::string reason;
        bool range = false;
        for (const auto& op : canvas.ops) {
            if (op.kind != platform::RecordingCanvas::OpKind::Text || op.points[0].x != 12 ||
                op.points[0].y == 10)
                continue;
            const std::string& line = op.text;
            if (line.rfind("Theta", 0) == 0 || line.rfind("Phi", 0) == 0) {
                range = true;
                continue;
            }
            EXPECT_LE(canvas.TextWidth(line), PlotChart.Width - 160) << line;
            reason += (reason.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(reason, GetParam().reason);
        EXPECT_TRUE(range);
    }
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, LeftOutDirectivity, ::testing::ValuesIn(kLeftOutFiles),
                         [](const ::testing::TestParamInfo<LeftOutFile>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace
