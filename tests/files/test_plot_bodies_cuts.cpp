// Pattern cut bodies of the XY chart and polar viewers.
#include "test_plot_bodies_support.h"

#include <optional>

using namespace plottest;

namespace {

// Far-field grids whose values name their own grid point: E-phi[p][t] =
// (p, t), E-theta[p][t] = (t, -p).
struct Grids {
    std::vector<complexd> ePhi;
    std::vector<complexd> eTheta;

    Grids()
    {
        const std::uint16_t nphi = FarFieldPhiCount();
        const std::uint16_t ntheta = FarFieldThetaCount();
        for (std::uint16_t p = 0; p < nphi; ++p)
            for (std::uint16_t t = 0; t < ntheta; ++t) {
                ePhi.emplace_back(p, t);
                eTheta.emplace_back(t, -p);
            }
    }
};

struct Point {
    int phi;
    int theta;
};

struct CutHead {
    std::uint8_t flag;
    double fixed;
    double start;
    double step;
    std::vector<Point> points;
};

CutHead ReadPoints(Body& body, CutHead head, std::uint16_t n)
{
    for (std::uint16_t j = 0; j < n; ++j) {
        const complexd ePhi = body.C();
        const complexd eTheta = body.C();
        EXPECT_EQ(eTheta, complexd(ePhi.imag(), -ePhi.real()));
        head.points.push_back({static_cast<int>(ePhi.real()), static_cast<int>(ePhi.imag())});
    }
    return head;
}

class PatternCuts : public PlotBodiesTest {
protected:
    PatternCuts()
    {
        AppSettings.MediumEpsR = 2.0;
        AppSettings.MediumMuR = 1.5;
        AppSettings.FarFieldDistance = 100.0;
        AppSettings.FarFieldOption = 0;
        AppSettings.EnvironmentKind = 0;
        AppSettings.FiniteSlab = 0;
        SetFarFieldGrid(0, 5, 360, 0, 5, 180);
    }

    // Writes one cut and reads it back, checking the fields around the points
    // (the far-field option the record states: `option`, else the settings').
    CutHead OneCut(std::uint8_t flag, std::uint16_t index,
                   std::optional<std::int32_t> option = std::nullopt)
    {
        const Grids grids;
        Sink sink;
        WritePatternCutPlot(sink.out, 1.5e8, grids.ePhi, grids.eTheta, flag, index, 1.0, 2.0, 3.0,
                            4.0);
        Body body(sink.Bytes());
        EXPECT_DOUBLE_EQ(body.F64(), 1.5e8);
        EXPECT_DOUBLE_EQ(body.F64(), 2.0);
        EXPECT_DOUBLE_EQ(body.F64(), 1.5);
        EXPECT_DOUBLE_EQ(body.F64(), 100.0);
        CutHead head;
        head.flag = body.U8();
        head.fixed = body.F64();
        head.start = body.F64();
        head.step = body.F64();
        const std::uint16_t n = body.U16();
        EXPECT_EQ(body.Size(), 4 * 8 + 1 + 3 * 8 + 2 + n * 32u + 4 * 8 + 5 * 4);
        head = ReadPoints(body, head, n);
        for (double figure : {1.0, 2.0, 3.0, 4.0})
            EXPECT_DOUBLE_EQ(body.F64(), figure);
        EXPECT_EQ(body.I32(), 2);
        EXPECT_EQ(body.I32(), 3);
        EXPECT_EQ(body.I32(), option.value_or(AppSettings.FarFieldOption));
        EXPECT_EQ(body.I32(), AppSettings.EnvironmentKind);
        EXPECT_EQ(body.I32(), AppSettings.FiniteSlab);
        EXPECT_TRUE(body.AtEnd());
        return head;
    }
};

// The points of a free-space joined cut: [s][0..n-1], then [s'][n-2..0].
std::vector<Point> FreeSpaceJoin(int s, int opposite, int ntheta)
{
    std::vector<Point> v;
    for (int t = 0; t < ntheta; ++t)
        v.push_back({s, t});
    for (int t = ntheta - 2; t >= 0; --t)
        v.push_back({opposite, t});
    return v;
}

// Over a ground: [s'][n-1..0], then [s][1..n-1].
std::vector<Point> GroundJoin(int s, int opposite, int ntheta)
{
    std::vector<Point> v;
    for (int t = ntheta - 1; t >= 0; --t)
        v.push_back({opposite, t});
    for (int t = 1; t < ntheta; ++t)
        v.push_back({s, t});
    return v;
}

std::vector<Point> HalfPlane(int s, int ntheta)
{
    std::vector<Point> v;
    for (int t = 0; t < ntheta; ++t)
        v.push_back({s, t});
    return v;
}

void ExpectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t j = 0; j < actual.size(); ++j) {
        EXPECT_EQ(actual[j].phi, expected[j].phi) << j;
        EXPECT_EQ(actual[j].theta, expected[j].theta) << j;
    }
}

TEST_F(PatternCuts, FullThreeDFixedPhiJoinsTheOppositeHalfPlane)
{
    // phi 0..360 by 5 (73 values), theta 0..180 by 5 (37 values).
    CutHead cut = OneCut(0, 0);
    EXPECT_EQ(cut.flag, 0);
    EXPECT_DOUBLE_EQ(cut.fixed, 0.0);
    EXPECT_DOUBLE_EQ(cut.start, 0.0);
    EXPECT_DOUBLE_EQ(cut.step, 5 * kDeg);
    ExpectPoints(cut.points, FreeSpaceJoin(0, 36, 37));
    EXPECT_NEAR(cut.start + 72 * cut.step, 2 * kPi, 1e-12);

    cut = OneCut(0, 50);  // 250 degrees joins 70 degrees
    EXPECT_DOUBLE_EQ(cut.fixed, 50 * 5 * kDeg);
    ExpectPoints(cut.points, FreeSpaceJoin(50, 14, 37));
    cut = OneCut(0, 36);  // 180 degrees joins 360
    ExpectPoints(cut.points, FreeSpaceJoin(36, 72, 37));
}

TEST_F(PatternCuts, GroundCutRunsFromHorizonToHorizonThroughTheZenith)
{
    SetFarFieldGrid(0, 5, 360, 0, 5, 90);
    struct Case {
        std::int32_t environment;
        std::uint8_t finiteSlab;
        bool ground;
    };
    for (const Case c : {Case{1, 0, true}, Case{2, 0, true}, Case{3, 0, true}, Case{3, 1, false},
                         Case{0, 1, false}}) {
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.FiniteSlab = c.finiteSlab;
        // The upper half covers what a model over a ground radiates into, not
        // what one in free space (or over a finite slab) does: "Custom".
        const CutHead cut = OneCut(0, 0, c.ground ? 0 : 3);
        ASSERT_EQ(cut.points.size(), 37u);
        // Free space seen over the upper half joins its half-planes at the
        // zenith too: through the nadir, which the grid does not reach, the
        // opposite half-plane's samples would sit at angles not their own.
        EXPECT_DOUBLE_EQ(cut.start, -kPi / 2) << c.environment;
        ExpectPoints(cut.points, GroundJoin(0, 36, 19));
    }
}

// In free space a grid over theta that reaches neither the nadir nor the
// zenith cannot be joined into one circle with every sample at its own
// angle: the cut is its own half-plane; one that starts at the zenith joins
// there, from minus its last theta.
TEST_F(PatternCuts, FreeSpaceCutShortOfThePolesKeepsEverySampleAtItsAngle)
{
    SetFarFieldGrid(0, 10, 360, 10, 10, 80);
    CutHead cut = OneCut(0, 0, 3);
    EXPECT_DOUBLE_EQ(cut.start, 10 * kDeg);
    ExpectPoints(cut.points, HalfPlane(0, 8));

    SetFarFieldGrid(0, 10, 360, 0, 10, 120);
    cut = OneCut(0, 0, 3);
    EXPECT_NEAR(cut.start, -120 * kDeg, 1e-12);
    ExpectPoints(cut.points, GroundJoin(0, 18, 13));
}

TEST_F(PatternCuts, OppositeAzimuthIsLookedUpByAngle)
{
    struct Case {
        double phiStart, phiStep, phiStop;
        std::uint16_t index;
        std::optional<int> opposite;
        std::int32_t option;  // the record states: 3 where phi reaches less than a turn
    };
    const Case cases[] = {
        {0, 5, 355, 0, 36, 0},      // 72 values: 0 joins 180, not 175
        {0, 5, 355, 36, 0, 0},      // 180 joins 0
        {0, 5, 355, 71, 35, 0},     // 355 joins 175
        {-180, 10, 170, 0, 18, 0},  // -180 joins 0
        {0, 7, 357, 0, 26, 0},      // 180 lies 2 degrees from 182
        {0, 5, 90, 0, {}, 3},       // a quarter: no opposite azimuth
        {30, 5, 30, 0, {}, 3},      // one phi value
    };
    for (const Case& c : cases) {
        SetFarFieldGrid(c.phiStart, c.phiStep, c.phiStop, 0, 10, 180);
        const CutHead cut = OneCut(0, c.index, c.option);
        if (c.opposite) {
            ExpectPoints(cut.points, FreeSpaceJoin(c.index, *c.opposite, 19));
        } else {
            // Only its own half-plane, from ThetaStart.
            EXPECT_DOUBLE_EQ(cut.start, 0.0);
            ExpectPoints(cut.points, HalfPlane(c.index, 19));
        }
    }
    // Over a ground without an opposite azimuth: the half-plane from ThetaStart.
    AppSettings.EnvironmentKind = 1;
    SetFarFieldGrid(0, 5, 90, 0, 10, 90);
    const CutHead cut = OneCut(0, 2, 3);
    EXPECT_DOUBLE_EQ(cut.start, 0.0);
    ExpectPoints(cut.points, HalfPlane(2, 10));
}

TEST_F(PatternCuts, OtherOptionsAndFixedThetaCutsHoldTheirGridLine)
{
    for (std::int32_t option : {1, 2, 3}) {
        AppSettings.FarFieldOption = option;
        const CutHead cut = OneCut(0, 10);
        EXPECT_DOUBLE_EQ(cut.start, 0.0);
        ExpectPoints(cut.points, HalfPlane(10, 37));
    }
    for (std::int32_t option : {0, 3}) {
        AppSettings.FarFieldOption = option;
        AppSettings.EnvironmentKind = 1;
        const CutHead cut = OneCut(1, 18);
        EXPECT_EQ(cut.flag, 1);
        EXPECT_DOUBLE_EQ(cut.fixed, 18 * 5 * kDeg);
        EXPECT_DOUBLE_EQ(cut.start, 0.0);
        EXPECT_DOUBLE_EQ(cut.step, 5 * kDeg);
        std::vector<Point> expected;
        for (int p = 0; p < 73; ++p)
            expected.push_back({p, 18});
        ExpectPoints(cut.points, expected);
    }
}

TEST_F(PatternCuts, GridsAndIndicesOutsideTheSettingsAreRefused)
{
    const Grids grids;
    Sink sink;
    const std::span<const complexd> shortGrid(grids.ePhi.data(), grids.ePhi.size() - 1);
    EXPECT_THROW(WritePatternCutPlot(sink.out, 1e6, shortGrid, grids.eTheta, 0, 0, 0, 0, 0, 0),
                 PlotDataError);
    EXPECT_THROW(WritePatternCutPlot(sink.out, 1e6, grids.ePhi, grids.eTheta, 0, 73, 0, 0, 0, 0),
                 PlotDataError);
    EXPECT_THROW(WritePatternCutPlot(sink.out, 1e6, grids.ePhi, grids.eTheta, 1, 37, 0, 0, 0, 0),
                 PlotDataError);
    EXPECT_THROW(WritePatternCutPlot(sink.out, 1e6, grids.ePhi, grids.eTheta, 2, 0, 0, 0, 0, 0),
                 PlotDataError);
    EXPECT_THROW(WriteTwoCutsPlot(sink.out, 1e6, grids.ePhi, grids.eTheta, 0, 1, 0, 37, 0, 0, 0, 0),
                 PlotDataError);
    EXPECT_TRUE(sink.Bytes().empty());
}

TEST_F(PatternCuts, TwoCutsRecordHoldsBothCutsAfterTheirHeads)
{
    AppSettings.EnvironmentKind = 2;
    SetFarFieldGrid(0, 10, 360, 0, 10, 90);  // 37 x 10
    const Grids grids;
    Sink sink;
    WriteTwoCutsPlot(sink.out, 2e6, grids.ePhi, grids.eTheta, 1, 0, 3, 9, 5.0, 6.0, 7.0, 8.0);
    Body body(sink.Bytes());
    EXPECT_EQ(body.Size(), 4 * 8 + 2 + 6 * 8 + 4 + (37 + 19) * 32u + 4 * 8 + 5 * 4);
    EXPECT_DOUBLE_EQ(body.F64(), 2e6);
    body.Skip(3 * 8);
    EXPECT_EQ(body.U8(), 1);
    EXPECT_EQ(body.U8(), 0);
    EXPECT_DOUBLE_EQ(body.F64(), 30 * kDeg);  // theta of index 3
    EXPECT_DOUBLE_EQ(body.F64(), 90 * kDeg);  // phi of index 9
    EXPECT_DOUBLE_EQ(body.F64(), 0.0);        // cut 1 from PhiStart
    EXPECT_DOUBLE_EQ(body.F64(), 10 * kDeg);
    EXPECT_DOUBLE_EQ(body.F64(), -kPi / 2);  // cut 2 through the zenith
    EXPECT_DOUBLE_EQ(body.F64(), 10 * kDeg);
    EXPECT_EQ(body.U16(), 37);
    EXPECT_EQ(body.U16(), 19);
    CutHead first = ReadPoints(body, {}, 37);
    for (int p = 0; p < 37; ++p)
        EXPECT_EQ(first.points[p].phi * 100 + first.points[p].theta, p * 100 + 3);
    const CutHead second = ReadPoints(body, {}, 19);
    ExpectPoints(second.points, GroundJoin(9, 27, 10));
    for (double figure : {5.0, 6.0, 7.0, 8.0})
        EXPECT_DOUBLE_EQ(body.F64(), figure);
    for (std::int32_t v : {2, 3, 0, 2, 0})
        EXPECT_EQ(body.I32(), v);
    EXPECT_TRUE(body.AtEnd());

    // Equal cuts give two identical halves.
    Sink same;
    WriteTwoCutsPlot(same.out, 2e6, grids.ePhi, grids.eTheta, 0, 0, 4, 4, 0, 0, 0, 0);
    Body twin(same.Bytes());
    twin.Skip(4 * 8 + 2);
    const double fixed1 = twin.F64();
    EXPECT_EQ(twin.F64(), fixed1);
    const double start1 = twin.F64(), step1 = twin.F64();
    EXPECT_EQ(twin.F64(), start1);
    EXPECT_EQ(twin.F64(), step1);
    const std::uint16_t n = twin.U16();
    EXPECT_EQ(twin.U16(), n);
    const std::string a = same.Bytes().substr(4 * 8 + 2 + 6 * 8 + 4, n * 32u);
    EXPECT_EQ(same.Bytes().substr(4 * 8 + 2 + 6 * 8 + 4 + n * 32u, n * 32u), a);
}

// The far-field option a cut record states: "Full 3D" only where the grid's
// samples reach every direction the model radiates into (the sphere in free
// space and over a finite slab, the upper half over a ground; phi over a
// turn, or a turn less one step), else "Custom", so that no viewer takes the
// cut's peak for the sphere's; the other options as set.
TEST_F(PatternCuts, RecordStatesFullThreeDOnlyForAGridOverTheSphere)
{
    struct Case {
        const char* name;
        std::int32_t environment;
        std::uint8_t finiteSlab;
        std::int32_t option;
        double phiStart, phiStep, phiStop, thetaStart, thetaStep, thetaStop;
        std::int32_t stated;
    };
    const Case cases[] = {
        {"free space, sphere", 0, 0, 0, 0, 5, 360, 0, 5, 180, 0},
        {"free space, phi a turn less a step", 0, 0, 0, 0, 5, 355, 0, 5, 180, 0},
        {"free space, phi from -180", 0, 0, 0, -180, 10, 170, 0, 10, 180, 0},
        {"free space, upper half", 0, 0, 0, 0, 5, 360, 0, 5, 90, 3},
        {"free space, theta to 40", 0, 0, 0, 0, 5, 360, 0, 5, 40, 3},
        {"free space, half a turn of phi", 0, 0, 0, 0, 5, 180, 0, 5, 180, 3},
        {"free space, theta from 10", 0, 0, 0, 0, 5, 360, 10, 5, 180, 3},
        {"perfect ground, upper half", 1, 0, 0, 0, 5, 360, 0, 5, 90, 0},
        {"real ground, upper half", 2, 0, 0, 0, 5, 360, 0, 5, 90, 0},
        {"real ground, theta to 60", 2, 0, 0, 0, 5, 360, 0, 5, 60, 3},
        {"finite slab, upper half", 3, 1, 0, 0, 5, 360, 0, 5, 90, 3},
        {"finite slab, sphere", 3, 1, 0, 0, 5, 360, 0, 5, 180, 0},
        {"vertical", 0, 0, 1, 0, 5, 0, -180, 5, 180, 1},
        {"horizontal", 0, 0, 2, 0, 5, 360, 90, 5, 90, 2},
        {"custom over the sphere", 0, 0, 3, 0, 5, 360, 0, 5, 180, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.FiniteSlab = c.finiteSlab;
        AppSettings.FarFieldOption = c.option;
        SetFarFieldGrid(c.phiStart, c.phiStep, c.phiStop, c.thetaStart, c.thetaStep, c.thetaStop);
        EXPECT_EQ(CutRecordFarFieldOption(), c.stated);
    }
}

}  // namespace
