// The power figures of a pattern cut (peak and average density, input power,
// structure loss) from which its gain and directivity are drawn: a cut whose
// densities are below 0, whose peak density is 0 (a pattern of zeros), whose
// input minus loss is no finite number, or whose gain or directivity at the
// peak passes the doubles is refused at load with its reason; the cuts on
// the near side of each bound open, an active model's (a negative loss)
// among them, and their Gain and Directivity views draw what the figures
// give. A cut whose directivity has no divisor (in free space or over a
// perfect ground: input minus loss within its rounding, a loss above the
// input power, more than a whole sphere's pattern radiates; no average
// density over the other grounds) opens with its gain, and its Directivity
// views draw nothing and say why.
#include "graph_test_support.h"

#include "files/GainLeftOut.h"

#include "settings/AppSettings.h"
#include "support/PlotRefusalReasons.h"
#include "support/TestNames.h"

#include <QAction>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

using namespace graphtest;

namespace {

constexpr double kMaxDouble = std::numeric_limits<double>::max();
constexpr double kLeastNormalDouble = std::numeric_limits<double>::min();
constexpr double kLeastDouble = std::numeric_limits<double>::denorm_min();
constexpr double kSphereOf1m = 4.0 * std::numbers::pi;
const double kWaveImpedance = std::sqrt(kMu0 / kEpsilon0);

// A radiation cut of 37 samples of E-theta `level` V/m, 10 degrees apart,
// each at the peak density, 1 m away in free space, 10 W in, 1 W lost.
PatternCutRecord CutAtThePeak(double level = 1.0)
{
    return CustomCut(
        1.0, [level](int) { return level; }, level * level / kWaveImpedance);
}

PatternCutRecord Changed(const std::function<void(PatternCutRecord&)>& change, double level = 1.0)
{
    PatternCutRecord r = CutAtThePeak(level);
    change(r);
    return r;
}

void OverRealGround(PatternCutRecord& r, double averageDensity)
{
    r.GroundType = 2;
    r.AverageDensity = averageDensity;
}

// The largest directivity a cut may have: a sample may pass the peak density
// by the peak's rounding, and its directivity must stay a double.
const double kLargestShown = kMaxDouble / (1.0 + 2.0 * kPeakRounding);
const double kJustPastTheLargest = kMaxDouble / (1.0 + 0.5 * kPeakRounding);

// Samples of 1 kV/m over a real ground, with the average density that gives
// `directivity`.
PatternCutRecord OverRealGroundWith(double directivity)
{
    return Changed(
        [directivity](PatternCutRecord& r) { OverRealGround(r, r.PeakDensity / directivity); },
        1e3);
}

// The same in free space: 1e-300 W in, and the loss that leaves the
// radiated power giving `directivity`.
PatternCutRecord InFreeSpaceWith(double directivity)
{
    return Changed(
        [directivity](PatternCutRecord& r) {
            r.InputPower = 1e-300;
            r.StructureLoss = r.InputPower - kSphereOf1m * r.PeakDensity / directivity;
        },
        1e3);
}

// A radiated power of exactly `radiated` from 1.5 times the least normal
// input power (the difference of numbers within a factor 2 is exact).
PatternCutRecord RadiatingExactly(double radiated)
{
    return Changed([radiated](PatternCutRecord& r) {
        r.InputPower = 1.5 * kLeastNormalDouble;
        r.StructureLoss = r.InputPower - radiated;
    });
}

using namespace testsupport::plotreasons;

struct HostileCut {
    const char* name;
    const char* reason;
    std::function<std::string()> bytes;
};

const HostileCut kHostileCuts[] = {
    {"NegativePeakDensityOfANullField", kPeakNegative,
     [] {
         return CutFile(Changed([](PatternCutRecord& r) { r.PeakDensity = -kLeastDouble; }, 0.0));
     }},
    // A pattern of zeros: no level to draw in decibels.
    {"PeakDensityOf0OfANullField", kPeakZero,
     [] { return CutFile(Changed([](PatternCutRecord& r) { r.PeakDensity = 0.0; }, 0.0)); }},
    {"PeakDensityOfMinus0OfANullField", kPeakZero,
     [] { return CutFile(Changed([](PatternCutRecord& r) { r.PeakDensity = -0.0; }, 0.0)); }},
    {"PeakDensityOf0OfAnIncidentNullField", kPeakZero,
     [] { return CutFile(Changed([](PatternCutRecord& r) { r.PeakDensity = 0.0; }, 0.0), 9); }},
    {"NegativeAverageDensityInFreeSpace", kAverageNegative,
     [] {
         return CutFile(Changed([](PatternCutRecord& r) { r.AverageDensity = -kLeastDouble; }));
     }},
    {"NegativeAverageDensityOfAnIncidentField", kAverageNegative,
     [] { return CutFile(Changed([](PatternCutRecord& r) { r.AverageDensity = -1.0; }), 9); }},
    {"NegativeAverageDensityOverARealGround", kAverageNegative,
     [] { return CutFile(Changed([](PatternCutRecord& r) { OverRealGround(r, -1.0); })); }},
    // A loss whose magnitude leaves input minus loss no finite number is no
    // model's (a negative loss is an active model's, and opens).
    {"LossWhoseDifferenceOverflows", kLossTooLarge,
     [] {
         return CutFile(Changed([](PatternCutRecord& r) {
             r.InputPower = 1e308;
             r.StructureLoss = -1.7e308;
         }));
     }},
    {"DirectivityJustPastTheLargestOverARealGround", kDirectivityTooLarge,
     [] { return CutFile(OverRealGroundWith(kJustPastTheLargest)); }},
    {"DirectivityPastTheDoublesOverARealGround", kDirectivityTooLarge,
     [] {
         return CutFile(
             Changed([](PatternCutRecord& r) { OverRealGround(r, kLeastNormalDouble); }, 1e3));
     }},
    {"DirectivityJustPastTheLargestInFreeSpace", kDirectivityTooLarge,
     [] { return CutFile(InFreeSpaceWith(kJustPastTheLargest)); }},
    // A gain past the doubles: its views were drawn empty with no word.
    {"GainJustPastTheLargest", kGainTooLarge,
     [] {
         return CutFile(Changed(
             [](PatternCutRecord& r) {
                 r.StructureLoss = 0.0;
                 r.InputPower = kSphereOf1m * r.PeakDensity / kJustPastTheLargest;
             },
             1e3));
     }},
    {"GainAt1000MetresOverTheLeastNormalInputPower", kGainTooLarge,
     [] {
         return CutFile(Changed([](PatternCutRecord& r) {
             r.Distance = 1000.0;
             r.StructureLoss = 0.0;
             r.InputPower = kLeastNormalDouble;
         }));
     }},
};

class HostilePowerFigures : public ViewerTest, public ::testing::WithParamInterface<HostileCut> {};

TEST_P(HostilePowerFigures, HandOverIsRefusedWithItsReason)
{
    const std::string bytes = GetParam().bytes();
    WriteBytes(Path("Zavuz.tmp"), bytes);
    Start();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't open file. ") + GetParam().reason});
    EXPECT_EQ(ReadBytes(Path("Zavuz.tmp")), bytes);
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_EQ(window->windowTitle(), "VO-DA Dorov");
}

TEST_P(HostilePowerFigures, OpenIsRefusedWithItsReasonAndThePlotShownStays)
{
    WriteBytes(Path("Zavuz.tmp"), CutFile(CutAtThePeak()));
    Start();
    ASSERT_EQ(PlotLoaded, 1);
    ASSERT_EQ(window->windowTitle(), "VO-DA Dorov - Plot1");
    PlotSaved = 1;  // no question before the file dialog
    WriteBytes(Path("hostile.plt"), GetParam().bytes());
    dialogs.QueueFile(Path("hostile.plt"));
    window->Open1->trigger();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't open file. ") + GetParam().reason});
    // A failed Open names no plot in the caption; the figures shown stay.
    EXPECT_EQ(window->windowTitle(), "VO-DA Dorov");
    EXPECT_EQ(PlotInputPower, 10.0);
    EXPECT_EQ(PlotStructureLoss, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePowerFigures, ::testing::ValuesIn(kHostileCuts),
                         [](const ::testing::TestParamInfo<HostileCut>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// Cuts on the near side of each bound: they open, and the Directivity,
// Directivity [dBi], Gain and Gain [dBi] views draw every sample at what the
// figures give.
struct ShownCut {
    const char* name;
    std::function<PatternCutRecord()> record;
    double directivity;  // at the samples, which all lie at the peak
};

const ShownCut kShownCuts[] = {
    {"AsVelmorWritesIt", [] { return CutAtThePeak(); }, kSphereOf1m / (kWaveImpedance * 9.0)},
    {"AverageDensityOf0InFreeSpace",
     [] { return Changed([](PatternCutRecord& r) { r.AverageDensity = 0.0; }); },
     kSphereOf1m / (kWaveImpedance * 9.0)},
    {"AverageDensityOfMinus0InFreeSpace",
     [] { return Changed([](PatternCutRecord& r) { r.AverageDensity = -0.0; }); },
     kSphereOf1m / (kWaveImpedance * 9.0)},
    {"OverARealGround",
     [] { return Changed([](PatternCutRecord& r) { OverRealGround(r, r.PeakDensity / 4.0); }); },
     4.0},
    {"LeastNormalAverageDensityOverARealGround",
     [] { return Changed([](PatternCutRecord& r) { OverRealGround(r, kLeastNormalDouble); }); },
     1.0 / (kWaveImpedance * kLeastNormalDouble)},
    {"LargestDirectivityOverARealGround", [] { return OverRealGroundWith(kLargestShown); },
     kLargestShown},
    // An active model (loads of negative resistance) radiates more than its
    // sources give: its directivity lies below its gain.
    {"NegativeLoss", [] { return Changed([](PatternCutRecord& r) { r.StructureLoss = -10.0; }); },
     kSphereOf1m / (kWaveImpedance * 20.0)},
    {"LeastNegativeLoss",
     [] { return Changed([](PatternCutRecord& r) { r.StructureLoss = -kLeastDouble; }); },
     kSphereOf1m / (kWaveImpedance * 10.0)},
    {"NegativeLossOverARealGround",
     [] {
         return Changed([](PatternCutRecord& r) {
             OverRealGround(r, r.PeakDensity / 4.0);
             r.StructureLoss = -1.0;
         });
     },
     4.0},
    // The active dipole of the issue over the whole sphere: 0.0104 W in,
    // -0.000126 W lost, a gain of 2.22 dBi; velmor's grid reads Dir. 2.17.
    {"ActiveDipoleOverTheWholeSphere",
     [] {
         const double gain = std::pow(10.0, 0.222);
         return Changed(
             [](PatternCutRecord& r) {
                 r.InputPower = 0.0104;
                 r.StructureLoss = -0.000126;
                 r.FarFieldOption = 0;
             },
             std::sqrt(gain * 0.0104 * kWaveImpedance / kSphereOf1m));
     },
     // 2.168 dBi
     std::pow(10.0, 0.222) * 0.0104 / (0.0104 + 0.000126)},
    {"LossOfMinus0", [] { return Changed([](PatternCutRecord& r) { r.StructureLoss = -0.0; }); },
     kSphereOf1m / (kWaveImpedance * 10.0)},
    {"LeastNormalRadiatedPower", [] { return RadiatingExactly(kLeastNormalDouble); },
     kSphereOf1m / (kWaveImpedance * kLeastNormalDouble)},
    {"LargestDirectivityInFreeSpace", [] { return InFreeSpaceWith(kLargestShown); }, kLargestShown},
};

class ShownPowerFigures : public ViewerTest, public ::testing::WithParamInterface<ShownCut> {};

TEST_P(ShownPowerFigures, OpensAndDrawsTheGainAndDirectivity)
{
    PatternCutRecord r = GetParam().record();
    const double gain = kSphereOf1m * r.PeakDensity / r.InputPower;
    WriteBytes(Path("Zavuz.tmp"), CutFile(std::move(r)));
    Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(PlotLoaded, 1);
    const struct {
        const char* item;
        double value;
    } views[] = {{"Directivity1", GetParam().directivity},
                 {"DirectivitydBi1", 10.0 * std::log10(GetParam().directivity)},
                 {"Gain1", gain},
                 {"GaindBi1", 10.0 * std::log10(gain)}};
    for (const auto& v : views) {
        window->PlotItem(v.item)->trigger();
        ASSERT_EQ(window->Series1->Count(), 37) << v.item;
        for (int i = 0; i < 37; ++i)
            EXPECT_NEAR(window->Series1->YValue(i) / YUnitFactor / v.value, 1.0, 1e-6)
                << v.item << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ShownPowerFigures, ::testing::ValuesIn(kShownCuts),
                         [](const ::testing::TestParamInfo<ShownCut>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// The 0.3 m copper loop at 1 kHz as velmor writes it: 38.478831087 W in, a
// loss that rounds past it, and samples at the peak of its gain, -172.53 dBi
// (1 m away).
constexpr double kLoopInputPower = 38.478831087;

PatternCutRecord CopperLoopAt1kHz()
{
    const double gain = std::pow(10.0, -17.253);
    return Changed(
        [](PatternCutRecord& r) {
            r.InputPower = kLoopInputPower;
            r.StructureLoss = 38.478831110;
        },
        std::sqrt(gain * kLoopInputPower * kWaveImpedance / kSphereOf1m));
}

// Cuts whose directivity has no divisor: they open with their gain, and the
// Directivity views draw nothing, their title saying why.
struct LeftOutCut {
    const char* name;
    const char* reason;
    std::function<PatternCutRecord()> record;
};

// In free space and over a perfect ground the sphere's power, from the
// record's average density, stands in where input minus loss does not give
// the radiated power: these records carry none, so the reason stands.
PatternCutRecord WithoutAverageDensity(PatternCutRecord r)
{
    r.AverageDensity = 0.0;
    return r;
}

const LeftOutCut kLeftOutCuts[] = {
    {"CopperLoopAt1kHz", kLossAboveInput, [] { return WithoutAverageDensity(CopperLoopAt1kHz()); }},
    // The loop of 96 segments at 1 kHz: its loss lies 6.47e-9 W short of its
    // input, where the loop radiates about 1.4e-16 W: over the whole sphere
    // ("Full 3D") that is more than the pattern radiates (-74.9 dBi). Without
    // an average density there is no sphere's power to take instead.
    {"LoopOf96SegmentsAt1kHzOverTheWholeSphere", kMoreThanRadiated,
     [] {
         PatternCutRecord r = CopperLoopAt1kHz();
         r.StructureLoss = r.InputPower - 6.47e-9;
         r.FarFieldOption = 0;
         r.AverageDensity = 0.0;
         return r;
     }},
    // The file whose directivity passed the doubles: 1e293 W/m^2 at the
    // peak, 1 W in and all but 2^-52 W of it lost, a difference within the
    // rounding.
    {"NearlyAllTheInputPowerLost", kWithinRounding,
     [] {
         return WithoutAverageDensity(Changed(
             [](PatternCutRecord& r) {
                 r.InputPower = 1.0;
                 r.StructureLoss = 1.0 - std::ldexp(1.0, -52);
             },
             std::sqrt(1e293 * kWaveImpedance)));
     }},
    {"LossJustBelowTheInputPower", kWithinRounding,
     [] {
         return WithoutAverageDensity(Changed(
             [](PatternCutRecord& r) { r.StructureLoss = std::nextafter(r.InputPower, 0.0); }));
     }},
    {"LossEqualToTheInputPower", kWithinRounding,
     [] {
         return WithoutAverageDensity(
             Changed([](PatternCutRecord& r) { r.StructureLoss = r.InputPower; }));
     }},
    {"LossAboveTheInputPowerOverAPerfectGround", kLossAboveInput,
     [] {
         return WithoutAverageDensity(Changed([](PatternCutRecord& r) {
             r.GroundType = 1;
             r.StructureLoss = 12.0;
         }));
     }},
    {"RadiatedPowerJustBelowTheNormalRange", kRadiatedNearZero,
     [] {
         return WithoutAverageDensity(RadiatingExactly(std::nextafter(kLeastNormalDouble, 0.0)));
     }},
    {"AverageDensityOf0OverARealGround", kAverageNearZero,
     [] { return Changed([](PatternCutRecord& r) { OverRealGround(r, 0.0); }); }},
    {"AverageDensityOfMinus0OverARealGround", kAverageNearZero,
     [] { return Changed([](PatternCutRecord& r) { OverRealGround(r, -0.0); }); }},
    {"AverageDensityOf5e-324OverASubstrate", kAverageNearZero,
     [] {
         return Changed([](PatternCutRecord& r) {
             OverRealGround(r, kLeastDouble);
             r.GroundType = 3;
         });
     }},
    {"AverageDensityJustBelowTheNormalRange", kAverageNearZero,
     [] {
         return Changed([](PatternCutRecord& r) {
             OverRealGround(r, std::nextafter(kLeastNormalDouble, 0.0));
         });
     }},
};

class LeftOutDirectivity : public ViewerTest, public ::testing::WithParamInterface<LeftOutCut> {};

TEST_P(LeftOutDirectivity, OpensWithTheGainAndSaysWhyTheDirectivityIsNotShown)
{
    PatternCutRecord r = GetParam().record();
    const double gain = kSphereOf1m * r.PeakDensity / r.InputPower;
    WriteBytes(Path("Zavuz.tmp"), CutFile(std::move(r)));
    Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(PlotLoaded, 1);
    for (const auto& [item, value] :
         {std::pair{"Gain1", gain}, std::pair{"GaindBi1", 10.0 * std::log10(gain)}}) {
        window->PlotItem(item)->trigger();
        ASSERT_EQ(window->Series1->Count(), 37) << item;
        for (int i = 0; i < 37; ++i)
            EXPECT_NEAR(window->Series1->YValue(i) / YUnitFactor / value, 1.0, 1e-6) << item;
    }
    for (const char* item : {"Directivity1", "DirectivitydBi1"}) {
        window->PlotItem(item)->trigger();
        EXPECT_EQ(window->Series1->Count(), 0) << item;
        // The reason on lines of its own below the title, none longer than
        // the chart's title holds.
        const QString title = window->Chart1->Title();
        EXPECT_TRUE(window->Chart1->PlainTitle().endsWith(QStringLiteral(" - not shown. ") +
                                                          QString::fromLatin1(GetParam().reason)))
            << title.toStdString();
        const QStringList lines = title.split(QStringLiteral("<br>"));
        EXPECT_GE(lines.size(), 2) << title.toStdString();
        for (qsizetype k = 1; k < lines.size(); ++k)
            EXPECT_LE(lines[k].size(), 60) << lines[k].toStdString();
        // The bottom axis keeps the cut's angles, 0 to 360 degrees.
        const auto [lo, hi] = window->Chart1->AxisRange(ChartAxis::Bottom);
        EXPECT_LE(lo, 0.0);
        EXPECT_GE(hi, 360.0);
    }
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, LeftOutDirectivity, ::testing::ValuesIn(kLeftOutCuts),
                         [](const ::testing::TestParamInfo<LeftOutCut>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// Cuts without an input power, as velmor writes a frequency whose grid
// shows a directivity but no gain (a sphere that holds more than the input
// power): they open, their Directivity views draw what the average density
// gives, and their Gain views draw nothing and say why.
struct NoGainCut {
    const char* name;
    std::function<PatternCutRecord()> record;
    double directivity;  // at the samples, which all lie at the peak
};

const NoGainCut kNoGainCuts[] = {
    {"OverARealGround",
     [] {
         return Changed([](PatternCutRecord& r) {
             OverRealGround(r, r.PeakDensity / 4.0);
             r.InputPower = 0.0;
             r.StructureLoss = 0.0;
         });
     },
     4.0},
    // In free space the directivity is the sphere's, over the average
    // density, where input minus loss gives none.
    {"InFreeSpace",
     [] {
         return Changed([](PatternCutRecord& r) {
             r.AverageDensity = r.PeakDensity / 2.5;
             r.InputPower = 0.0;
             r.StructureLoss = 0.0;
         });
     },
     2.5},
};

class NoGain : public ViewerTest, public ::testing::WithParamInterface<NoGainCut> {};

TEST_P(NoGain, OpensWithTheDirectivityAndSaysWhyTheGainIsNotShown)
{
    WriteBytes(Path("Zavuz.tmp"), CutFile(GetParam().record()));
    Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_EQ(PlotLoaded, 1);
    const double d = GetParam().directivity;
    for (const auto& [item, value] :
         {std::pair{"Directivity1", d}, std::pair{"DirectivitydBi1", 10.0 * std::log10(d)}}) {
        window->PlotItem(item)->trigger();
        ASSERT_EQ(window->Series1->Count(), 37) << item;
        for (int i = 0; i < 37; ++i)
            EXPECT_NEAR(window->Series1->YValue(i) / YUnitFactor / value, 1.0, 1e-6) << item;
    }
    for (const char* item : {"Gain1", "GaindBi1"}) {
        window->PlotItem(item)->trigger();
        EXPECT_EQ(window->Series1->Count(), 0) << item;
        EXPECT_TRUE(window->Chart1->PlainTitle().endsWith(QStringLiteral(" - not shown. ") +
                                                          QString::fromLatin1(kGainLeftOutReason)))
            << window->Chart1->Title().toStdString();
    }
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, NoGain, ::testing::ValuesIn(kNoGainCuts),
                         [](const ::testing::TestParamInfo<NoGainCut>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace
