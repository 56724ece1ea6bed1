// The pattern-cut record as the viewers read and write it: every field in
// place, checked reads, and the bodies of the main program's writer.
#include "files/PlotRecords.h"
#include "settings/AppSettings.h"

#include "support/PlotRefusalReasons.h"
#include "test_plot_bodies_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testsupport::plotreasons;

PatternCutRecord SampleCut()
{
    PatternCutRecord r;
    r.Frequency = 145e6;
    r.EpsR = 2.5;
    r.MuR = 1.5;
    r.Distance = 1000.0;
    r.CutFlag = 1;
    r.FixedAngle = 0.5;
    r.AngleStart = -0.25;
    r.AngleStep = 0.125;
    EXPECT_TRUE(r.EphiValues.Resize(3, 1));
    EXPECT_TRUE(r.EthetaValues.Resize(3, 1));
    for (std::uint16_t i = 0; i < 3; ++i) {
        r.EphiValues.Set(complexd(i + 0.5, -1.0 * i), i, 0);
        r.EthetaValues.Set(complexd(-2.0 * i, i + 0.25), i, 0);
    }
    r.PeakDensity = 1.25;
    r.AverageDensity = 0.75;
    r.InputPower = 100.0;
    r.StructureLoss = 3.5;
    r.FrequencyUnit = 2;
    r.LengthUnit = 3;
    r.FarFieldOption = 1;
    r.GroundType = 2;
    r.SlabType = 1;
    return r;
}

std::string WrittenRecord(PatternCutRecord& r)
{
    std::ostringstream s;
    platform::BinaryWriter out(s);
    WritePatternCut(out, r);
    return s.str();
}

}  // namespace

TEST(PatternCutRecord, WritesEveryFieldInOrderAndReadsItBack)
{
    PatternCutRecord r = SampleCut();
    const std::string bytes = WrittenRecord(r);
    // 4 f64, the flag, 3 f64, n, 3 points of 32 bytes, 4 f64, 5 i32.
    ASSERT_EQ(bytes.size(), 32u + 1 + 24 + 2 + 3 * 32 + 32 + 20);

    plottest::Body body(bytes);
    EXPECT_EQ(body.F64(), 145e6);
    EXPECT_EQ(body.F64(), 2.5);
    EXPECT_EQ(body.F64(), 1.5);
    EXPECT_EQ(body.F64(), 1000.0);
    EXPECT_EQ(body.U8(), 1);
    EXPECT_EQ(body.F64(), 0.5);
    EXPECT_EQ(body.F64(), -0.25);
    EXPECT_EQ(body.F64(), 0.125);
    EXPECT_EQ(body.U16(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(body.C(), complexd(i + 0.5, -1.0 * i));
        EXPECT_EQ(body.C(), complexd(-2.0 * i, i + 0.25));
    }
    EXPECT_EQ(body.F64(), 1.25);
    EXPECT_EQ(body.F64(), 0.75);
    EXPECT_EQ(body.F64(), 100.0);
    EXPECT_EQ(body.F64(), 3.5);
    for (int v : {2, 3, 1, 2, 1})
        EXPECT_EQ(body.I32(), v);
    EXPECT_TRUE(body.AtEnd());

    std::istringstream in(bytes);
    platform::BinaryReader reader(in);
    PatternCutRecord back = ReadPatternCut(reader);
    EXPECT_EQ(WrittenRecord(back), bytes);
    EXPECT_EQ(back.SlabType, 1);
    EXPECT_EQ(back.EthetaValues.Get(2, 0), complexd(-4.0, 2.25));
}

TEST(PatternCutRecord, DamagedRecordsAreRefused)
{
    PatternCutRecord r = SampleCut();
    const std::string bytes = WrittenRecord(r);
    // Offset of the point count: 4 f64, the flag, 3 f64.
    const std::size_t countAt = 32 + 1 + 24;

    struct Case {
        const char* name;
        std::string bytes;
        bool countError;  // PlotRecordError rather than a short read
    };
    std::string bigCount = bytes;
    bigCount[countAt] = '\x04';  // four points, the file holds three
    const Case cases[] = {
        {"cut inside the points", bytes.substr(0, countAt + 2 + 40), true},
        {"cut inside the trailing fields", bytes.substr(0, bytes.size() - 2), true},
        {"cut before the count", bytes.substr(0, countAt + 1), false},
        {"count beyond the file", bigCount, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        platform::BinaryReader reader(in);
        if (c.countError)
            EXPECT_THROW(ReadPatternCut(reader), PlotRecordError);
        else
            EXPECT_THROW(ReadPatternCut(reader), platform::BinaryReadError);
    }
}

TEST(PatternCutRecord, BrokenNumbersAreRefused)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    struct Case {
        const char* name;
        std::uint16_t points;
        double step;
        std::function<void(PatternCutRecord&)> change;
        bool refused;
    };
    const auto none = [](PatternCutRecord&) {};
    const Case cases[] = {
        {"NanFrequency", 3, 0.125, [](PatternCutRecord& r) { r.Frequency = kNaN; }, true},
        {"InfiniteDistance", 3, 0.125, [](PatternCutRecord& r) { r.Distance = kInf; }, true},
        {"NanSample", 3, 0.125,
         [](PatternCutRecord& r) {
             r.EthetaValues.Set({0.0, kNaN}, 2, 0);
         },
         true},
        {"InfiniteSample", 3, 0.125,
         [](PatternCutRecord& r) {
             r.EphiValues.Set({-kInf, 0.0}, 0, 0);
         },
         true},
        {"NanInputPower", 3, 0.125, [](PatternCutRecord& r) { r.InputPower = kNaN; }, true},
        {"NanStep", 3, kNaN, none, true},
        {"StepOf1e300", 3, 1e300, none, true},
        {"StepOf1e300OneSample", 1, 1e300, none, true},
        {"73SamplesAt10Degrees", 73, 10 * kDeg, none, true},
        {"38SamplesAt10Degrees", 38, 10 * kDeg, none, true},
        // A whole turn, both ends included, is the largest cut.
        {"37SamplesAt10Degrees", 37, 10 * kDeg, none, false},
        // Steps, frequencies, the medium and the input power (or incident
        // amplitude) are above 0 in every record the main program writes.
        {"37SamplesAtMinus10Degrees", 37, -10 * kDeg, none, true},
        {"ZeroStep", 3, 0.0, none, true},
        {"ZeroStepOneSample", 1, 0.0, none, true},
        {"FrequencyOfMinus1e300", 3, 0.125, [](PatternCutRecord& r) { r.Frequency = -1e300; },
         true},
        {"ZeroFrequency", 3, 0.125, [](PatternCutRecord& r) { r.Frequency = 0.0; }, true},
        {"ZeroPermittivity", 3, 0.125, [](PatternCutRecord& r) { r.EpsR = 0.0; }, true},
        {"NegativePermeability", 3, 0.125, [](PatternCutRecord& r) { r.MuR = -1.5; }, true},
        // An input power of 0 says the cut has no gain (GainLeftOut).
        {"ZeroInputPower", 3, 0.125, [](PatternCutRecord& r) { r.InputPower = 0.0; }, false},
        {"NegativeInputPower", 3, 0.125, [](PatternCutRecord& r) { r.InputPower = -100.0; }, true},
        {"TinyPositiveFigures", 3, 0.125,
         [](PatternCutRecord& r) { r.Frequency = r.EpsR = r.MuR = r.InputPower = 1e-300; }, false},
        // Numbers within those bounds that leave no read-out: samples at one
        // angle, no sphere, a sample denser than the peak.
        {"StepOf1e300", 3, 1e-300, none, true},
        {"StepOf1e300OneSample", 1, 1e-300, none, false},
        {"ZeroDistance", 3, 0.125, [](PatternCutRecord& r) { r.Distance = 0.0; }, true},
        {"DistanceOf1e-160", 3, 0.125, [](PatternCutRecord& r) { r.Distance = 1e-160; }, true},
        {"DistanceOf1e-150", 3, 0.125, [](PatternCutRecord& r) { r.Distance = 1e-150; }, false},
        {"PeakBelowASample", 3, 0.125, [](PatternCutRecord& r) { r.PeakDensity = 1e-3; }, true},
        // A sample's power, re^2 + im^2, must be a finite number.
        {"SampleOf1e300", 3, 0.125,
         [](PatternCutRecord& r) {
             r.EthetaValues.Set({1e300, 0.0}, 1, 0);
         },
         true},
        {"SampleWhosePowerOverflows", 3, 0.125,
         [](PatternCutRecord& r) {
             r.EphiValues.Set({1e154, 1e154}, 1, 0);
         },
         true},
        {"SampleOf1e150", 3, 0.125,
         [](PatternCutRecord& r) {
             r.EphiValues.Set({1e150, -1e150}, 2, 0);
             r.PeakDensity = 1e301;  // its own density
         },
         false},
        {"73SamplesAt5Degrees", 73, 5 * kDeg, none, false},
        {"OneSampleOfAFullTurnStep", 1, 360 * kDeg, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatternCutRecord r = SampleCut();
        ASSERT_TRUE(r.EphiValues.Resize(c.points, 1));
        ASSERT_TRUE(r.EthetaValues.Resize(c.points, 1));
        for (std::uint16_t i = 0; i < c.points; ++i) {
            r.EphiValues.Set(complexd(1.0, -i), i, 0);
            r.EthetaValues.Set(complexd(i, 0.5), i, 0);
        }
        r.AngleStep = c.step;
        r.PeakDensity = 1e3;  // above every sample's density
        c.change(r);
        const std::string bytes = WrittenRecord(r);
        std::istringstream in(bytes);
        platform::BinaryReader reader(in);
        if (c.refused) {
            EXPECT_THROW(ReadPatternCut(reader), PlotRecordError);
        } else {
            const PatternCutRecord back = ReadPatternCut(reader);
            EXPECT_EQ(back.AngleStep, c.step);
            EXPECT_EQ(back.EphiValues.Rows(), c.points);
        }
    }
}

// The bounds of the read-out checks, from both sides.
TEST(PlotRecordChecks, ReadOutBounds)
{
    EXPECT_FALSE(DistinctAngles(0.0, 1e-300, 2));
    EXPECT_FALSE(DistinctAngles(0.0, 0.99 * kLeastAngleApart, 37));
    EXPECT_TRUE(DistinctAngles(0.0, 1.01 * kLeastAngleApart, 37));
    EXPECT_FALSE(DistinctAngles(1e20, 0.1, 2)) << "a step that the start swallows";
    EXPECT_TRUE(DistinctAngles(1e6, 0.1, 37));
    EXPECT_TRUE(DistinctAngles(5.0, 0.0, 1)) << "one sample spans no angles";

    EXPECT_FALSE(UsableDistance(0.0));
    EXPECT_FALSE(UsableDistance(1e-160));
    EXPECT_TRUE(UsableDistance(1e-150));
    EXPECT_TRUE(UsableDistance(-2.0));

    const double eta = std::sqrt(kMu0 / kEpsilon0);
    const std::vector<complexd> ephi{{0.0, 0.0}, {0.0, 0.0}};
    const std::vector<complexd> etheta{{1.0, 0.0}, {0.0, 0.5}};
    EXPECT_TRUE(DensitiesWithinPeak(ephi, etheta, 1.0, 1.0, 1.0 / eta));
    EXPECT_TRUE(DensitiesWithinPeak(ephi, etheta, 1.0, 1.0, (1.0 - 1e-9) / eta));
    EXPECT_FALSE(DensitiesWithinPeak(ephi, etheta, 1.0, 1.0, (1.0 - 1e-5) / eta));
    // In a medium of impedance eta / 2 the same field is twice as dense.
    EXPECT_FALSE(DensitiesWithinPeak(ephi, etheta, 4.0, 1.0, 1.0 / eta));
    EXPECT_TRUE(DensitiesWithinPeak(ephi, etheta, 4.0, 1.0, 2.0 / eta));
}

// Random figures of sound radiation plots near the bounds the power figures
// check refuses below (a structure loss of 0, a peak density just above 0)
// and near the loss that rounds to the input power: none is refused; where
// the loss is the model's own rounded once (as a sum of losses is) a
// directivity shown over input minus loss lies within half a decibel of the
// one over the model's radiated power (its efficiency times the input power,
// in long double), and every model of an efficiency of 1e-13 or more shows
// its directivity.
TEST(PowerFiguresChecks, SoundFiguresNearTheBoundsAreShown)
{
    std::mt19937_64 random(110);
    const auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    int leftOut = 0;
    int shownNearTheRounding = 0;
    for (int k = 0; k < 20000; ++k) {
        SCOPED_TRACE(k);
        PowerFigures f;
        f.Distance = std::pow(10.0, uniform(-2.0, 4.0));
        f.InputPower = std::pow(10.0, uniform(-30.0, 6.0));
        f.GroundKind = static_cast<std::int32_t>(k % 4);
        // The efficiency from 1 down to 1e-20 and below, and the loss it
        // leaves, rounded once to a double (as a model's sum of losses is)
        // and a few units past or short of it.
        const double efficiency = k % 5 == 0 ? 1.0 : std::pow(10.0, uniform(-22.0, 0.0));
        long double loss = static_cast<long double>(f.InputPower) * (1.0L - efficiency);
        double rounded = static_cast<double>(loss);
        const int units = k % 3 == 0 ? 0 : static_cast<int>(uniform(-3.0, 4.0));
        for (int u = units; u != 0; u += u > 0 ? -1 : 1)
            rounded = std::nextafter(rounded, u > 0 ? 1e300 : -1e300);
        const bool exactLoss = k % 7 == 0;
        f.StructureLoss = exactLoss
                              ? (k % 14 == 0 ? 0.0 : std::numeric_limits<double>::denorm_min())
                              : std::max(rounded, 0.0);
        // A gain from -250 to 20 dBi; the peak density it gives, down to
        // the least positive double.
        const long double sphere = 4.0L * std::numbers::pi_v<long double> *
                                   static_cast<long double>(f.Distance) * f.Distance;
        const long double gain = std::pow(10.0L, static_cast<long double>(uniform(-25.0, 2.0)));
        f.PeakDensity = std::max(static_cast<double>(gain * f.InputPower / sphere),
                                 std::numeric_limits<double>::denorm_min());
        f.AverageDensity = k % 11 == 0 ? 0.0 : f.PeakDensity * uniform(0.05, 1.0);

        const bool byPower = f.GroundKind == 0 || f.GroundKind == 1;
        EXPECT_EQ(PowerFiguresFault(f, true), nullptr)
            << f.InputPower << " " << f.StructureLoss << " " << f.PeakDensity;
        const char* omission = DirectivityOmission(f);
        if (!byPower) {
            EXPECT_EQ(omission == nullptr, f.AverageDensity >= std::numeric_limits<double>::min());
            continue;
        }
        // The model's radiated power, and what the viewers divide by.
        const long double radiated = exactLoss
                                         ? static_cast<long double>(f.InputPower) - f.StructureLoss
                                         : static_cast<long double>(f.InputPower) * efficiency;
        const double divisor = f.InputPower - f.StructureLoss;
        if (omission) {
            ++leftOut;
            EXPECT_FALSE(efficiency >= 1e-13 && radiated >= std::numeric_limits<double>::min())
                << omission << " " << f.InputPower << " " << f.StructureLoss;
            continue;
        }
        EXPECT_GE(divisor, std::numeric_limits<double>::min());
        if (units == 0 || exactLoss) {
            EXPECT_NEAR(10.0 * std::log10(static_cast<double>(radiated / divisor)), 0.0, 0.5)
                << f.InputPower << " " << f.StructureLoss << " " << efficiency;
        }
        if (efficiency < 1e-13)
            ++shownNearTheRounding;
        const long double directivity = sphere * f.PeakDensity / divisor;
        if (directivity < 1e30L) {
            EXPECT_EQ(PowerFiguresFault(f, true, std::numeric_limits<float>::max()), nullptr);
        }
    }
    EXPECT_GT(leftOut, 1000);
    EXPECT_GT(shownNearTheRounding, 10);
}

// The power figures of radiation plots from plain values: the gain (dBi)
// sets the peak density at 1 m, the input power and loss as velmor writes
// them. Active models (loads of negative resistance) open with a directivity
// below their gain (the active dipole's grid reads Dir. 2.17, Gain 2.22
// dBi); a difference that input minus loss cannot resolve, a loss above the
// input power and, on a whole sphere, more than the pattern radiates leave
// the directivity out with what that means; figures no model gives are
// refused.
struct FiguresRow {
    const char* name;
    double inputPower;
    double structureLoss;
    double gainDbi;
    std::int32_t ground;
    bool wholeSphere;
    const char* fault;      // the refusal, or null
    const char* omission;   // the reason the directivity is left out, or null
    double directivityDbi;  // where shown: the reference
};

constexpr double kActiveInput = 0.0104;
constexpr double kActiveLoss = -0.000126;
// The 0.3 m copper loop at 1 kHz as velmor writes its powers: the loss past
// the input power; in the loop of 96 segments 6.47e-9 W short of it, where a
// small loop's radiated power is about 1.4e-16 W (Rr = 20 pi^2 (C/lambda)^4)
// and its directivity 1.76 dBi: the gain over the input power is then -172.6
// dBi, and the directivity over input minus loss would read -74.9 dBi.
constexpr double kLoopInput = 38.478831087;
constexpr double kLoopLoss = 38.478831110;
constexpr double kLoopGainDbi = -172.6;

const FiguresRow kFiguresRows[] = {
    {"ActiveDipole", kActiveInput, kActiveLoss, 2.22, 0, true, nullptr, nullptr, 2.168},
    {"ActiveDipoleOnACut", kActiveInput, kActiveLoss, 2.22, 0, false, nullptr, nullptr, 2.168},
    {"ActiveDipoleOverAPerfectGround", kActiveInput, kActiveLoss, 8.2, 1, true, nullptr, nullptr,
     8.148},
    {"ActiveModelGivingThreeTimesItsInput", 1.0, -3.0, 4.0, 0, false, nullptr, nullptr, -2.021},
    {"LeastNegativeLoss", 1.0, -std::numeric_limits<double>::denorm_min(), 1.76, 0, true, nullptr,
     nullptr, 1.76},
    {"ActiveModelOverARealGround", kActiveInput, kActiveLoss, 5.0, 2, false, nullptr, nullptr,
     std::nan("")},
    {"LossEqualToTheInputPower", 38.4, 38.4, -100.0, 0, false, nullptr, kWithinRounding,
     std::nan("")},
    {"LossOneUnitBelowTheInputPower", 1.0, 1.0 - 0x1p-53, -100.0, 1, false, nullptr,
     kWithinRounding, std::nan("")},
    {"LossFourUnitsBelowTheInputPower", 1.0, 1.0 - 0x1p-51, -100.0, 0, false, nullptr,
     kWithinRounding, std::nan("")},
    {"LossOneUnitAboveTheInputPower", 1.0, 1.0 + 0x1p-52, -100.0, 0, false, nullptr,
     kWithinRounding, std::nan("")},
    {"CopperLoopAt1kHz", kLoopInput, kLoopLoss, kLoopGainDbi, 0, true, nullptr, kLossAboveInput,
     std::nan("")},
    {"LoopOf96SegmentsAt1kHzOverTheWholeSphere", 38.43, 38.43 - 6.47e-9, kLoopGainDbi, 0, true,
     nullptr, kMoreThanRadiated, std::nan("")},
    {"LoopOf96SegmentsAt1kHzOverAPerfectGround", 38.43, 38.43 - 6.47e-9, kLoopGainDbi + 3.0, 1,
     true, nullptr, kMoreThanRadiated, std::nan("")},
    // A cut's peak need not be the sphere's: input minus loss is taken.
    {"LoopOf96SegmentsAt1kHzOnACustomCut", 38.43, 38.43 - 6.47e-9, kLoopGainDbi, 0, false, nullptr,
     nullptr, kLoopGainDbi + 10.0 * std::log10(38.43 / 6.47e-9)},
    // An efficiency of 1e-14 is still resolved by the doubles.
    {"EfficiencyOf1e-14", 1.0, 1.0 - 1e-14, -138.24, 0, true, nullptr, nullptr, 1.76},
    {"LosslessDipole", 0.0104, 0.0, 2.15, 0, true, nullptr, nullptr, 2.15},
    {"LossyDipoleOnTheWholeSphere", 1.0, 0.5, 2.15 - 3.0103, 0, true, nullptr, nullptr, 2.15},
    // What no model gives.
    {"LossWhoseDifferenceOverflows", 1e308, -1.7e308, 0.0, 0, true, kLossTooLarge, nullptr,
     std::nan("")},
    {"NegativeInfiniteLoss", 1.0, -std::numeric_limits<double>::infinity(), 0.0, 0, false,
     kLossTooLarge, nullptr, std::nan("")},
    {"LossThatIsNoNumber", 1.0, std::nan(""), 0.0, 1, false, kLossTooLarge, nullptr, std::nan("")},
};

void PrintTo(const FiguresRow& row, std::ostream* os) { *os << row.name; }

class PowerFiguresTable : public ::testing::TestWithParam<FiguresRow> {};

TEST_P(PowerFiguresTable, RefusesLeavesOutOrShows)
{
    const FiguresRow& r = GetParam();
    const double sphere = 4.0 * std::numbers::pi;
    PowerFigures f;
    f.Distance = 1.0;
    f.InputPower = r.inputPower;
    f.StructureLoss = r.structureLoss;
    f.PeakDensity = std::pow(10.0, 0.1 * r.gainDbi) * r.inputPower / sphere;
    f.AverageDensity = f.PeakDensity / std::pow(10.0, 0.1 * 4.5);
    f.GroundKind = r.ground;
    f.PeakOverWholeSphere = r.wholeSphere;
    const char* fault = PowerFiguresFault(f, true);
    if (r.fault) {
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault, r.fault);
        return;
    }
    EXPECT_EQ(fault, nullptr) << fault;
    EXPECT_EQ(PowerFiguresFault(f, true, std::numeric_limits<float>::max()), nullptr);
    const char* omission = DirectivityOmission(f);
    if (r.omission) {
        ASSERT_NE(omission, nullptr);
        EXPECT_STREQ(omission, r.omission);
        // Each such reason says what it means for the model.
        EXPECT_NE(std::string(omission).find(kRadiatedPowerNotResolved), std::string::npos);
        return;
    }
    ASSERT_EQ(omission, nullptr) << omission;
    if (!std::isnan(r.directivityDbi)) {
        const double directivity = sphere * f.PeakDensity / (f.InputPower - f.StructureLoss);
        EXPECT_NEAR(10.0 * std::log10(directivity), r.directivityDbi, 0.01);
        // An active model radiates more than it takes in: its directivity
        // lies below its gain.
        if (r.structureLoss < 0.0) {
            EXPECT_LE(10.0 * std::log10(directivity), r.gainDbi + 1e-9);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PowerFiguresTable, ::testing::ValuesIn(kFiguresRows),
                         [](const ::testing::TestParamInfo<FiguresRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = 'm';
                             return name;
                         });

TEST(PowerFiguresChecks, ReasonsAreCutIntoLinesAtTheirSpaces)
{
    struct Case {
        std::string text;
        std::size_t columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 13, {"one two three"}},
        {"a verylongword b", 4, {"a", "verylongword", "b"}},
        {"  spaced   words ", 20, {"spaced words"}},
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapWords(c.text, c.columns), c.lines);
    }
}

TEST(PlotRecordChecks, EndOfThePlot)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t readFirst;
        bool atEnd;
    } cases[] = {{"AllRead", "abcd", 4, true},
                 {"OneByteLeft", "abcd", 3, false},
                 {"NothingRead", "ab", 0, false},
                 {"EmptyFile", "", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        platform::BinaryReader reader(in);
        std::string skipped(c.readFirst, '\0');
        if (c.readFirst > 0)
            reader.Bytes(skipped.data(), c.readFirst);
        EXPECT_EQ(AtPlotEnd(reader), c.atEnd);
        if (c.atEnd)
            EXPECT_NO_THROW(RequirePlotEnd(reader));
        else
            EXPECT_THROW(RequirePlotEnd(reader), PlotRecordError);
        // The check leaves the position where it was.
        EXPECT_EQ(static_cast<std::size_t>(in.tellg()), c.readFirst);
    }
}

TEST(PatternCutRecord, WriterRefusesColumnsOfDifferentLengths)
{
    PatternCutRecord r = SampleCut();
    ASSERT_TRUE(r.EthetaValues.Resize(2, 1));
    std::ostringstream s;
    platform::BinaryWriter out(s);
    EXPECT_THROW(WritePatternCut(out, r), std::invalid_argument);
    EXPECT_TRUE(s.str().empty());
}
