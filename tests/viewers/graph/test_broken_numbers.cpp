// Plot files whose numbers are broken (no finite number, a cut past one turn,
// a step, frequency, permittivity or input power of 0 or below, a sample
// whose power is not finite, bytes behind the body) are refused at load, as
// the hand-over and over a shown plot, and the file stays as it was.
#include "graph_test_support.h"

#include "support/TestNames.h"
#include "viewers/graph/GraphRecords.h"

#include <QMenu>

#include <limits>

using namespace graphtest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDeg = 3.14159265358979323846 / 180.0;

using Body = std::function<void(platform::BinaryWriter&)>;

// A complex curve of n points through the viewer's writer, with `change`.
Body Curve(std::uint16_t n, const std::function<void(std::vector<double>&, Matrix&)>& change)
{
    return [n, change](platform::BinaryWriter& out) {
        std::vector<double> x;
        Matrix y;
        EXPECT_TRUE(y.Resize(n, 1));
        for (std::uint16_t i = 0; i < n; ++i) {
            x.push_back(1e6 * (i + 1));
            y.Set(complexd(i + 1.0, -1.0 * i), i, 0);
        }
        change(x, y);
        WriteComplexCurve(out, x, y, 2, 3);
    };
}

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
    return [n, step, change](platform::BinaryWriter& out) {
        PatternCutRecord r;
        r.Frequency = 3e8;
        r.Distance = 1000.0;
        r.CutFlag = 1;
        r.FixedAngle = 0.7;
        r.AngleStep = step;
        EXPECT_TRUE(r.EphiValues.Resize(n, 1));
        EXPECT_TRUE(r.EthetaValues.Resize(n, 1));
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

Body Line(const std::function<void(NearFieldLineRecord&)>& change)
{
    return [change](platform::BinaryWriter& out) {
        NearFieldLineRecord r;
        r.Frequency = 1e9;
        r.LineStep = 0.01;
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

struct BrokenFile {
    const char* name;
    std::function<std::string()> bytes;
};

const BrokenFile kBrokenFiles[] = {
    {"WireCurrentNanFrequency",
     [] {
         return PlotFile(0, [](platform::BinaryWriter& out) {
             out.F64(kNaN);
             Curve(3, [](std::vector<double>&, Matrix&) {})(out);
         });
     }},
    {"WireCurrentInfiniteArcLength",
     [] {
         return PlotFile(0, [](platform::BinaryWriter& out) {
             out.F64(145e6);
             Curve(3, [](std::vector<double>& x, Matrix&) { x[2] = kInf; })(out);
         });
     }},
    {"CurrentSweepNanSample",
     [] {
         return PlotFile(1, Curve(3, [](std::vector<double>&, Matrix& y) {
                             y.Set({kNaN, 0.0}, 1, 0);
                         }));
     }},
    {"CurrentSweepInfiniteFrequency",
     [] { return PlotFile(1, Curve(3, [](std::vector<double>& x, Matrix&) { x[0] = -kInf; })); }},
    {"PowerBudgetInfiniteValue",
     [] { return PlotFile(5, RealCurveBody([](Matrixd& y) { y.Set(kInf, 2, 0); })); }},
    {"FarFieldSweepNanFrequency",
     [] { return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) { r.XValues[1] = kNaN; })); }},
    {"FarFieldSweepInfiniteETheta",
     [] {
         return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) {
                             r.EthetaValues.Set({0.0, kInf}, 0, 0);
                         }));
     }},
    {"CutNanSample",
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) {
                             r.EphiValues.Set({kNaN, 0.0}, 7, 0);
                         }));
     }},
    {"CutNanStep", [] { return PlotFile(8, Cut(37, kNaN, [](PatternCutRecord&) {})); }},
    {"CutInfiniteStep", [] { return PlotFile(9, Cut(37, kInf, [](PatternCutRecord&) {})); }},
    {"CutStepOf1e300", [] { return PlotFile(8, Cut(37, 1e300, [](PatternCutRecord&) {})); }},
    {"CutNanFrequency",
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.Frequency = kNaN; }));
     }},
    {"CutZeroStep", [] { return PlotFile(8, Cut(37, 0.0, [](PatternCutRecord&) {})); }},
    {"CutStepOfMinus5Degrees",
     [] { return PlotFile(8, Cut(37, -5 * kDeg, [](PatternCutRecord&) {})); }},
    {"CutZeroInputPower",
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.InputPower = 0.0; }));
     }},
    {"IncidentCutNegativeAmplitude",
     [] {
         return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.InputPower = -1.0; }));
     }},
    {"CutFrequencyOfMinus1e300",
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.Frequency = -1e300; }));
     }},
    {"CutZeroPermittivity",
     [] { return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.EpsR = 0.0; })); }},
    {"CutNegativePermeability",
     [] { return PlotFile(9, Cut(37, 10 * kDeg, [](PatternCutRecord& r) { r.MuR = -1.0; })); }},
    {"CutSampleOf1e300",
     [] {
         return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord& r) {
                             r.EthetaValues.Set({0.0, 1e300}, 5, 0);
                         }));
     }},
    {"WireCurrentZeroFrequency",
     [] {
         return PlotFile(0, [](platform::BinaryWriter& out) {
             out.F64(0.0);
             Curve(3, [](std::vector<double>&, Matrix&) {})(out);
         });
     }},
    {"CutMoreThanOneTurn",
     [] { return PlotFile(8, Cut(73, 10 * kDeg, [](PatternCutRecord&) {})); }},
    {"CutBytesBehindTheBody",
     [] { return PlotFile(8, Cut(37, 10 * kDeg, [](PatternCutRecord&) {})) + "\x01"; }},
    {"CurveCountZeroFollowedBy73Points",
     [] {
         const std::string head = PlotFile(1, Curve(0, [](std::vector<double>&, Matrix&) {}));
         const std::string full = PlotFile(1, Curve(73, [](std::vector<double>&, Matrix&) {}));
         return head + full.substr(head.size());
     }},
    {"NearFieldLineInfiniteStep",
     [] { return PlotFile(10, Line([](NearFieldLineRecord& r) { r.LineStep = kInf; })); }},
    {"NearFieldLineNanComponent",
     [] {
         return PlotFile(11, Line([](NearFieldLineRecord& r) {
                             r.Component3.Set({0.0, kNaN}, 2, 0);
                         }));
     }},
    {"NearFieldLineZeroStep",
     [] { return PlotFile(12, Line([](NearFieldLineRecord& r) { r.LineStep = 0.0; })); }},
    {"NearFieldLineFrequencyOfMinus1e300",
     [] { return PlotFile(10, Line([](NearFieldLineRecord& r) { r.Frequency = -1e300; })); }},
    {"NearFieldLineZeroPermeability",
     [] { return PlotFile(11, Line([](NearFieldLineRecord& r) { r.MuR = 0.0; })); }},
    {"NearFieldLineComponentOf1e300",
     [] {
         return PlotFile(10, Line([](NearFieldLineRecord& r) {
                             r.Component2.Set({-1e300, 0.0}, 1, 0);
                         }));
     }},
    {"FarFieldSweepZeroFrequency",
     [] { return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) { r.XValues[0] = 0.0; })); }},
    {"FarFieldSweepNegativePermittivity",
     [] { return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) { r.EpsR = -2.0; })); }},
    {"FarFieldSweepSampleOf1e300",
     [] {
         return PlotFile(6, FarSweep([](FarFieldSweepRecord& r) {
                             r.EphiValues.Set({1e300, 1e300}, 1, 0);
                         }));
     }},
    {"NearFieldSweepNegativeFrequency",
     [] { return PlotFile(18, NearSweep([](NearFieldSweepRecord& r) { r.XValues[1] = -1e6; })); }},
    {"NearFieldSweepZeroPermittivity",
     [] { return PlotFile(16, NearSweep([](NearFieldSweepRecord& r) { r.EpsR = 0.0; })); }},
    {"NearFieldSweepNanCoordinate",
     [] { return PlotFile(16, NearSweep([](NearFieldSweepRecord& r) { r.Coordinate2 = kNaN; })); }},
    {"NearFieldSweepInfiniteFrequency",
     [] { return PlotFile(17, NearSweep([](NearFieldSweepRecord& r) { r.XValues[0] = kInf; })); }},
};

class BrokenNumbers : public ViewerTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenNumbers, HandOverIsRefusedAndKept)
{
    const std::string bytes = GetParam().bytes();
    ASSERT_GT(bytes.size(), kPlotFileHeaderSize);
    WriteBytes(Path("Zavuz.tmp"), bytes);
    Start();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Can't open file"});
    EXPECT_EQ(ReadBytes(Path("Zavuz.tmp")), bytes) << "the hand-over stays as it was";
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_EQ(window->windowTitle(), "VO-DA Dorov");
    EXPECT_EQ(ComplexValues->Rows(), 0);
    EXPECT_EQ(EphiValues->Rows(), 0);
    EXPECT_TRUE(XValues.empty());
}

TEST_P(BrokenNumbers, LoadOverAShownPlotChangesNothing)
{
    Start();
    Load(SamplePlot(0, 5));
    window->Chart1->SetTitle("current");
    EXPECT_ANY_THROW(Load(GetParam().bytes()));
    EXPECT_EQ(PlotKind, 0);
    EXPECT_EQ(PlotFrequency, 145e6);
    EXPECT_EQ(ComplexValues->Rows(), 5);
    EXPECT_EQ(ComplexValues->Get(4, 0), complexd(5.0, -4.0));
    EXPECT_EQ(XValues.size(), 5u);
    EXPECT_EQ(EphiValues->Rows(), 0);
    EXPECT_EQ(window->Chart1->Title(), "current");
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenNumbers, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace
