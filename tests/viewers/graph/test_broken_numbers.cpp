// Plot files whose numbers are broken (no finite number, a cut past one turn,
// a step, frequency, permittivity or input power of 0 or below, an input
// power below the normal range, a radiation cut whose structure loss is not
// below its input power where the directivity refers to the two, a sample
// whose power is not finite, bytes behind the body) are refused at load, as
// the hand-over and over a shown plot, and the file stays as it was.
#include "graph_test_support.h"

#include "settings/AppSettings.h"
#include "support/PlotRefusalReasons.h"
#include "support/TestNames.h"
#include "viewers/graph/GraphRecords.h"

#include <QMenu>

#include <cmath>
#include <limits>

using namespace graphtest;

namespace {

// The NaN and infinities reach the files as ordinary 8-byte values, so the loader has to notice
// them itself: the reads succeed and the byte counts stay right.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Turns degrees into radians, the unit of the cut's angles. A step of 10 * kDeg is about 0.1745,
// and 37 samples that far apart span 36 * 10 = 360 degrees, exactly one turn.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

using Body = std::function<void(platform::BinaryWriter&)>;

// A complex curve of n points through the viewer's writer, with `change`.
Body Curve(std::uint16_t n, const std::function<void(std::vector<double>&, Matrix&)>& change)
{
    // The captures are copies because the Body runs after Curve has returned. It writes only the
    // count, points and units; whatever a kind puts ahead of its curve, such as the frequency of
    // kind 0, the caller writes first.
    return [n, change](platform::BinaryWriter& out) {
        std::vector<double> x;
        Matrix y;
        EXPECT_TRUE(y.Resize(n, 1));
        for (std::uint16_t i = 0; i < n; ++i) {
            x.push_back(1e6 * (i + 1));
            y.Set(complexd(i + 1.0, -1.0 * i), i, 0);
        }
        // Runs after the sound values are filled in and before anything is written, so a case can
        // overwrite a single number and leave the rest of the file sound. The other builders keep
        // the same order.
        change(x, y);
        WriteComplexCurve(out, x, y, 2, 3);
    };
}

// A real curve of three points for the kinds that carry an integer ahead of the curve. It writes
// that integer itself, so a case can pass the result straight to PlotFile, unlike Curve under kind
// 0.
Body RealCurveBody(const std::function<void(Matrixd&)>& change)
{
    return [change](platform::BinaryWriter& out) {
        out.I32(3);
        std::vector<double> x{1e6, 2e6, 3e6};
        Matrixd y;
        EXPECT_TRUE(y.Resize(3, 1));
        for (std::uint16_t i = 0; i < 3; ++i)
            y.Set(1.5 * (i + 1), i, 0);
        change(y);
        WriteRealCurve(out, x, y, 2, 3);
    };
}

// A pattern cut of n samples `step` apart through the shared record writer.
Body Cut(std::uint16_t n, double step, const std::function<void(PatternCutRecord&)>& change)
{
    // The step is an argument rather than something `change` has to set, because so many cases
    // vary it. Record fields not assigned below, such as the start angle and the medium, keep the
    // record's own initial values.
    return [n, step, change](platform::BinaryWriter& out) {
        PatternCutRecord r;
        r.Frequency = 3e8;
        r.Distance = 1000.0;
        r.CutFlag = 1;
        r.FixedAngle = 0.7;
        r.AngleStep = step;
        EXPECT_TRUE(r.EphiValues.Resize(n, 1));
        EXPECT_TRUE(r.EthetaValues.Resize(n, 1));
        // Equal samples with no E-phi give one density all round the cut, about 0.00265 W/m2. That
        // is far below the peak of 2.0 set below, so a case breaks the peak rule only when it
        // changes a sample or the peak.
        for (std::uint16_t i = 0; i < n; ++i) {
            r.EphiValues.Set(complexd(0.0, 0.0), i, 0);
            r.EthetaValues.Set(complexd(1.0, 0.0), i, 0);
        }
        r.PeakDensity = 2.0;
        r.AverageDensity = 1.0;
        r.InputPower = 10.0;
        r.FrequencyUnit = 2;
        r.LengthUnit = 3;
        change(r);
        WritePatternCut(out, r);
    };
}

// A near-field line of three samples, good for kinds 10 to 15. The body doesn't depend on the
// kind, so the cases spread their faults over several kinds.
Body Line(const std::function<void(NearFieldLineRecord&)>& change)
{
    return [change](platform::BinaryWriter& out) {
        NearFieldLineRecord r;
        r.Frequency = 1e9;
        r.LineStep = 0.01;
        // Two steps of 0.01 for three samples. Cases that change LineStep leave this stop as it
        // is.
        r.LineStop = 0.02;
        for (Matrix* m : {&r.Component1, &r.Component2, &r.Component3}) {
            EXPECT_TRUE(m->Resize(3, 1));
            for (std::uint16_t i = 0; i < 3; ++i)
                m->Set(complexd(i, 1.0), i, 0);
        }
        change(r);
        WriteNearFieldLine(out, r);
    };
}

// A far-field sweep of two frequencies for kind 6. Both field matrices need one row for each entry
// of XValues, so a case may change entries but must not change their number on one side alone.
Body FarSweep(const std::function<void(FarFieldSweepRecord&)>& change)
{
    return [change](platform::BinaryWriter& out) {
        FarFieldSweepRecord r;
        r.Distance = 100.0;
        r.XValues = {1e6, 2e6};
        for (Matrix* m : {&r.EphiValues, &r.EthetaValues}) {
            EXPECT_TRUE(m->Resize(2, 1));
            for (std::uint16_t i = 0; i < 2; ++i)
                m->Set(complexd(1.0, i), i, 0);
        }
        change(r);
        WriteFarFieldSweep(out, r);
    };
}

// The counterpart of FarSweep for kinds 16 to 21, with three field components instead of two and
// the same rule of one row per frequency.
Body NearSweep(const std::function<void(NearFieldSweepRecord&)>& change)
{
    return [change](platform::BinaryWriter& out) {
        NearFieldSweepRecord r;
        r.XValues = {1e6, 2e6};
        for (Matrix* m : {&r.Component1, &r.Component2, &r.Component3}) {
            EXPECT_TRUE(m->Resize(2, 1));
            for (std::uint16_t i = 0; i < 2; ++i)
                m->Set(complexd(1.0, i), i, 0);
        }
        change(r);
        WriteNearFieldSweep(out, r);
    };
}

using namespace testsupport::plotreasons;

// The density of a sample of E-theta 1 V/m in vacuum (the cuts' samples).
const double kUnitDensity = 1.0 / std::sqrt(kMu0 / kEpsilon0);

// One case of the table, shared by the three tests of BrokenNumbers.
struct BrokenFile {
    const char* name;
    // The exact text expected behind "Can't open file. ", so a file refused for a different cause
    // fails the test.
    const char* reason;
    // A function rather than ready bytes: the file is built while a test runs, so a failing Resize
    // check in a builder is reported against that test and not during static initialisation.
    std::function<std::string()> bytes;
};

// Where a number breaks several rules, the expected reason shows which check wins. An infinite
// step would also pass one turn, yet it must be named as not finite; a step of 1e300 gives a
// finite span of 3.6e301 and so is named as past one turn.
const BrokenFile kBrokenFiles[] = {
    {"WireCurrentNanFrequency", kNotFinite,
     [] {
         return PlotFile(0, [](platform::BinaryWriter& out) {
             out.F64(kNaN);
             Curve(3, [](std::vector<double>&, Matrix&) {})(out);
         });
     }},
    {"WireCurrentInfiniteArcLength", kNotFinite,
     [] {
         return PlotFile(0, [](platform::BinaryWriter& out) {
             out.F64(145e6);
             // Only the last position is broken, so a check of the first point alone would miss
             // it.
             Curve(3, [](std::vector<double>& x, Matrix&) { x[2] = kInf; })(out);
         });
     }},
    {"CurrentSweepNanSample", kNotFinite,
     [] {
         return PlotFile(1, Curve(3, [](std::vector<double>&, Matrix& y) {
                             y.Set({kNaN, 0.0}, 1, 0);
                         }));
     }},
    {"CurrentSweepInfiniteFrequency", kNotFinite,
     [] { return PlotFile(1, Curve(3, [](std::vector<double>& x, Matrix&) { x[0] = -kInf; })); }},
    {"PowerBudgetInfiniteValue", kNotFinite,
     [] { return PlotFile(5, RealCurveBody([](Matrixd& y) { y.Set(kInf, 2, 0); })); }},
    {"FarFieldSweepNanFrequency", kNotFinite,
     [] { return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) { r.XValues[1] = kNaN; })); }},
    {"FarFieldSweepInfiniteETheta", kNotFinite,
     [] {
         return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) {
                             r.EthetaValues.Set({0.0, kInf}, 0, 0);
                         }));
     }},
    {"CutNanSample", kNotFinite,
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) {
                             r.EphiValues.Set({kNaN, 0.0}, 7, 0);
                         }));
     }},
    {"CutNanStep", kNotFinite, [] { return PlotFile(8, Cut(37, kNaN, [](PatternCutRecord&) {})); }},
    {"CutInfiniteStep", kNotFinite,
     [] { return PlotFile(9, Cut(37, kInf, [](PatternCutRecord&) {})); }},
    {"CutStepOf1e300", kPastOneTurn,
     [] { return PlotFile(8, Cut(37, 1e300, [](PatternCutRecord&) {})); }},
    {"CutNanFrequency", kNotFinite,
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.Frequency = kNaN; }));
     }},
    {"CutZeroStep", kStepNotPositive,
     [] { return PlotFile(8, Cut(37, 0.0, [](PatternCutRecord&) {})); }},
    {"CutStepOfMinus5Degrees", kStepNotPositive,
     [] { return PlotFile(8, Cut(37, -5 * kDeg, [](PatternCutRecord&) {})); }},
    // A radiation cut's input power of 0 says it has no gain (GainLeftOut);
    // an incident-field cut's amplitude is never 0, nor a radiation cut's
    // input power below 0.
    {"IncidentCutZeroAmplitude", kInputPower,
     [] {
         return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.InputPower = 0.0; }));
     }},
    {"CutNegativeInputPower", kInputPower,
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.InputPower = -1.0; }));
     }},
    // A number below the normal range: the gain over it overflowed to an
    // empty chart.
    {"CutSubnormalInputPower", kInputPowerNearZero,
     [] {
         // 1e-320 is above 0, so it passes the sign rule, but it lies below the smallest normal
         // double, about 2.2e-308, and gets a reason of its own.
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.InputPower = 1e-320; }));
     }},
    {"IncidentCutSubnormalAmplitude", kInputPowerNearZero,
     [] {
         return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.InputPower = 4e-320; }));
     }},
    // A loss whose magnitude input minus loss cannot hold (no model's), and
    // a pattern of zeros, which drew empty decibel views with no word.
    {"CutLossWhoseDifferenceOverflows", kLossTooLarge,
     [] {
         // Both numbers are finite, but 1e308 - (-1e308) = 2e308 is beyond the largest double,
         // about 1.8e308, so the difference becomes infinite.
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) {
                             r.InputPower = 1e308;
                             r.StructureLoss = -1e308;
                         }));
     }},
    {"IncidentCutPeakDensityOf0", kPeakZero,
     [] {
         return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.PeakDensity = 0.0; }));
     }},
    {"IncidentCutNegativeAmplitude", kInputPower,
     [] {
         return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.InputPower = -1.0; }));
     }},
    {"CutFrequencyOfMinus1e300", kFrequency,
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.Frequency = -1e300; }));
     }},
    {"CutZeroPermittivity", kMedium,
     [] { return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.EpsR = 0.0; })); }},
    {"CutNegativePermeability", kMedium,
     [] { return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.MuR = -1.0; })); }},
    {"CutSampleOf1e300", kTooLarge,
     [] {
         // The sample itself is finite; its power is not, since 1e300 squared is 1e600 and
         // overflows. The value sits in the imaginary part, so both parts have to count.
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) {
                             r.EthetaValues.Set({0.0, 1e300}, 5, 0);
                         }));
     }},
    {"WireCurrentZeroFrequency", kFrequency,
     [] {
         return PlotFile(0, [](platform::BinaryWriter& out) {
             out.F64(0.0);
             Curve(3, [](std::vector<double>&, Matrix&) {})(out);
         });
     }},
    {"CutMoreThanOneTurn", kPastOneTurn,
     [] { return PlotFile(8, Cut(73, 10 * kDeg, [](PatternCutRecord&) {})); }},
    {"CutBytesBehindTheBody", kBytesBehind,
     [] { return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord&) {})) + "\x01"; }},
    {"CurveCountZeroFollowedBy73Points", kBytesBehind,
     [] {
         // Joins the header, zero count and units of an empty curve to the tail of a 73-point one.
         // The loader reads a complete empty curve and must then notice the bytes left over,
         // instead of showing an empty plot.
         const std::string head = PlotFile(1, Curve(0, [](std::vector<double>&, Matrix&) {}));
         const std::string full = PlotFile(1, Curve(73, [](std::vector<double>&, Matrix&) {}));
         return head + full.substr(head.size());
     }},
    {"NearFieldLineInfiniteStep", kNotFinite,
     [] { return PlotFile(10, Line([](NearFieldLineRecord& r) { r.LineStep = kInf; })); }},
    {"NearFieldLineNanComponent", kNotFinite,
     [] {
         // The last sample of the last component, in its imaginary part: the check has to reach
         // the very end of the record's fields.
         return PlotFile(11, Line([](NearFieldLineRecord& r) {
                             r.Component3.Set({0.0, kNaN}, 2, 0);
                         }));
     }},
    {"NearFieldLineZeroStep", kStepNotPositive,
     [] { return PlotFile(12, Line([](NearFieldLineRecord& r) { r.LineStep = 0.0; })); }},
    {"NearFieldLineFrequencyOfMinus1e300", kFrequency,
     [] { return PlotFile(10, Line([](NearFieldLineRecord& r) { r.Frequency = -1e300; })); }},
    {"NearFieldLineZeroPermeability", kMedium,
     [] { return PlotFile(11, Line([](NearFieldLineRecord& r) { r.MuR = 0.0; })); }},
    {"NearFieldLineComponentOf1e300", kTooLarge,
     [] {
         return PlotFile(10, Line([](NearFieldLineRecord& r) {
                             r.Component2.Set({-1e300, 0.0}, 1, 0);
                         }));
     }},
    {"FarFieldSweepZeroFrequency", kFrequency,
     [] { return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) { r.XValues[0] = 0.0; })); }},
    {"FarFieldSweepNegativePermittivity", kMedium,
     [] { return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) { r.EpsR = -2.0; })); }},
    {"FarFieldSweepSampleOf1e300", kTooLarge,
     [] {
         return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) {
                             r.EphiValues.Set({1e300, 1e300}, 1, 0);
                         }));
     }},
    {"NearFieldSweepNegativeFrequency", kFrequency,
     [] { return PlotFile(18, NearSweep([](NearFieldSweepRecord& r) { r.XValues[1] = -1e6; })); }},
    {"NearFieldSweepZeroPermittivity", kMedium,
     [] { return PlotFile(16, NearSweep([](NearFieldSweepRecord& r) { r.EpsR = 0.0; })); }},
    {"NearFieldSweepNanCoordinate", kNotFinite,
     [] { return PlotFile(16, NearSweep([](NearFieldSweepRecord& r) { r.Coordinate2 = kNaN; })); }},
    {"NearFieldSweepInfiniteFrequency", kNotFinite,
     [] { return PlotFile(17, NearSweep([](NearFieldSweepRecord& r) { r.XValues[0] = kInf; })); }},
    // Numbers inside the bounds above that leave no read-out.
    {"CutStepOf1e300Radians", kAnglesTooClose,
     [] { return PlotFile(8, Cut(37, 1e-300, [](PatternCutRecord&) {})); }},
    {"CutStepOf1e300RadiansFrom1Radian", kAnglesTooClose,
     [] { return PlotFile(8, Cut(37, 1e-300, [](PatternCutRecord& r) { r.AngleStart = 1.0; })); }},
    {"CutStepSwallowedByAHugeStart", kAnglesTooClose,
     [] {
         // Neighbouring doubles near 1e20 are 16384 apart, so adding a step of 0.17 changes
         // nothing and all 37 angles come out equal.
         return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.AngleStart = 1e20; }));
     }},
    {"CutStepJustBelowTheAngleNoise", kAnglesTooClose,
     [] { return PlotFile(8, Cut(37, 0.99 * kLeastAngleApart, [](PatternCutRecord&) {})); }},
    {"CutZeroDistance", kNoDistance,
     [] { return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.Distance = 0.0; })); }},
    {"IncidentCutDistanceWhoseSquareUnderflows", kNoDistance,
     [] {
         // 1e-160 is a normal double, but its square, 1e-320, falls below the normal range. The
         // sound case of 1e-150, with a square of 1e-300, marks the other side.
         return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.Distance = 1e-160; }));
     }},
    {"FarFieldSweepZeroDistance", kNoDistance,
     [] { return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) { r.Distance = 0.0; })); }},
    {"CutSampleOf1e38", kPastPeak,
     [] {
         // Squared this is 1e76, which a double holds, so the sample is not too large in itself.
         // Its density of about 2.7e73 is past the cut's peak of 2.0, and that is the reason
         // expected.
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) {
                             r.EthetaValues.Set({1e38, 0.0}, 18, 0);
                         }));
     }},
    {"IncidentCutSampleJustAboveThePeak", kPastPeak,
     [] {
         // The samples stand a relative 1e-5 above the stated peak and must be refused, while the
         // sound case with 1e-9 must load. The loader's allowance for rounding has to stay between
         // the two.
         return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) {
                             r.PeakDensity = kUnitDensity / (1.0 + 1e-5);
                         }));
     }},
};

// ViewerTest is a plain fixture; WithParamInterface adds the parameter. Each case still gets its
// own empty directory and fresh viewer state.
class BrokenNumbers : public ViewerTest, public ::testing::WithParamInterface<BrokenFile> {};

// The file has to be in the current directory before Start, because constructing the window is
// what picks it up.
TEST_P(BrokenNumbers, HandOverIsRefusedAndKept)
{
    const std::string bytes = GetParam().bytes();
    // Makes sure the case has a body, so the refusal can't come merely from a file that ends at
    // its header.
    ASSERT_GT(bytes.size(), kPlotFileHeaderSize);
    WriteBytes(Path("Zavuz.tmp"), bytes);
    Start();
    // Comparing the whole list also requires that exactly one dialog appeared.
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't open file. ") + GetParam().reason});
    EXPECT_EQ(ReadBytes(Path("Zavuz.tmp")), bytes) << "the hand-over stays as it was";
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_EQ(window->windowTitle(), "VO-DA Dorov");
    // Numbers read before the fault was found must not stay behind in the shared plot state.
    EXPECT_EQ(ComplexValues->Rows(), 0);
    EXPECT_EQ(EphiValues->Rows(), 0);
    EXPECT_TRUE(XValues.empty());
}

// Load goes straight to the window's loader, so the refusal arrives as an exception and no dialog
// is checked here.
TEST_P(BrokenNumbers, LoadOverAShownPlotChangesNothing)
{
    Start();
    // Five points at 145 MHz, against three in the broken files of the same kind 0: the frequency
    // and the row count tell the two plots apart where the kind can't.
    Load(SamplePlot(0, 5));
    // A title no load would set, so a chart rebuilt during the failed load shows up below.
    window->Chart1->SetTitle("current");
    EXPECT_ANY_THROW(Load(GetParam().bytes()));
    EXPECT_EQ(PlotKind, 0);
    EXPECT_EQ(PlotFrequency, 145e6);
    EXPECT_EQ(ComplexValues->Rows(), 5);
    // Point 4 of the sample curve is (4 + 1, -4).
    EXPECT_EQ(ComplexValues->Get(4, 0), complexd(5.0, -4.0));
    EXPECT_EQ(XValues.size(), 5u);
    EXPECT_EQ(EphiValues->Rows(), 0);
    EXPECT_EQ(window->Chart1->Title(), "current");
}

// The same refusal through the Open menu item, starting with no plot shown.
TEST_P(BrokenNumbers, OpenNamesTheReasonAndKeepsTheFile)
{
    Start();
    const std::string bytes = GetParam().bytes();
    WriteBytes(Path("broken.plt"), bytes);
    // The scripted answer has to be queued before the trigger, which asks for the file at once.
    dialogs.QueueFile(Path("broken.plt"));
    window->Open1->trigger();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Can't open file. ") + GetParam().reason});
    EXPECT_EQ(ReadBytes(Path("broken.plt")), bytes);
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_EQ(window->windowTitle(), "VO-DA Dorov");
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenNumbers, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace

namespace {

// Sound cuts near each bound of the refusals above: they load, and the
// read-out of the normalised pattern is made from them.
struct SoundCut {
    const char* name;
    // Runs after the peak density has been set to that of the samples, so a case may replace it.
    std::function<void(PatternCutRecord&)> change;
    double step;
};

const SoundCut kSoundCuts[] = {
    {"StepJustAboveTheAngleNoise", [](PatternCutRecord&) {}, 1.01 * kLeastAngleApart},
    {"StepOf10DegreesFrom1e6Radians", [](PatternCutRecord& r) { r.AngleStart = 1e6; }, 10 * kDeg},
    {"DistanceOf1e-150", [](PatternCutRecord& r) { r.Distance = 1e-150; }, 10 * kDeg},
    {"NegativeDistance", [](PatternCutRecord& r) { r.Distance = -1000.0; }, 10 * kDeg},
    {"SamplesAtThePeak", [](PatternCutRecord& r) { r.PeakDensity = kUnitDensity; }, 10 * kDeg},
    {"SamplesWithinRoundingOfThePeak",
     [](PatternCutRecord& r) { r.PeakDensity = kUnitDensity * (1.0 - 1e-9); }, 10 * kDeg},
    // (At 1 m: its gain, about 1.5e306, stays a double.)
    {"SmallestNormalInputPower",
     [](PatternCutRecord& r) {
         // The gain grows with the square of the distance: at the builder's 1000 m it would be a
         // million times larger, about 1.5e312, and overflow.
         r.Distance = 1.0;
         r.InputPower = std::numeric_limits<double>::min();
     },
     10 * kDeg},
    {"LossJustBelowTheInputPower",
     [](PatternCutRecord& r) { r.StructureLoss = std::nextafter(r.InputPower, 0.0); }, 10 * kDeg},
    // Over a real ground the directivity refers to the average density.
    {"LossAboveTheInputPowerOverARealGround",
     [](PatternCutRecord& r) {
         // The loss is 20 W against an input of 10 W, leaving no positive difference to refer the
         // directivity to; with this ground type the cut must load all the same.
         r.GroundType = 2;
         r.StructureLoss = 2.0 * r.InputPower;
     },
     10 * kDeg},
};

// The counterpart of BrokenNumbers: it keeps the refusals from growing too strict.
class SoundNearTheBounds : public ViewerTest, public ::testing::WithParamInterface<SoundCut> {};

TEST_P(SoundNearTheBounds, LoadsAndReads)
{
    // GetParam is static, so the lambda can call it without capturing the test.
    WriteBytes(Path("Zavuz.tmp"), PlotFile(8, Cut(37, GetParam().step, [](PatternCutRecord& r) {
                                               r.PeakDensity = kUnitDensity;
                                               GetParam().change(r);
                                           })));
    Start();
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    // Stops here if the file was refused, since the menu item and series below need a loaded plot.
    ASSERT_EQ(PlotLoaded, 1);
    // With the peak lowered by 1e-9 the ratio to it is about 1 + 1e-9, which the tolerance of 1e-8
    // below still takes as 1.
    window->PlotItem("RadiationPattern1")->trigger();
    ASSERT_EQ(window->Series1->Count(), 37);
    // Every sample at the peak: the normalised pattern reads 1 (to the
    // peak's rounding).
    for (int i = 0; i < 37; ++i)
        EXPECT_NEAR(window->Series1->YValue(i), 1.0, 1e-8) << i;
}

INSTANTIATE_TEST_SUITE_P(Files, SoundNearTheBounds, ::testing::ValuesIn(kSoundCuts),
                         [](const ::testing::TestParamInfo<SoundCut>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique within the suite; "DistanceOf1e-150"
                             // holds a hyphen, so the raw name would not do.
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace
