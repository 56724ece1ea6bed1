// The tapered curve dialogs: their checks, samples and pieces against a wire
// list of their own, and the forms through their controls.
#include "curve_test_support.h"

#include "dialogs/curves/TForm_TaperArc.h"
#include "dialogs/curves/TForm_TaperArchSpiral.h"
#include "dialogs/curves/TForm_TaperCircle.h"
#include "dialogs/curves/TForm_TaperHelix.h"
#include "dialogs/curves/TForm_TaperLine.h"
#include "dialogs/curves/TForm_TaperLogSpiral.h"
#include "dialogs/curves/TForm_TaperQuadratic.h"
#include "dialogs/curves/TaperCore.h"
#include "model/ArcCurve.h"
#include "model/Helpers.h"
#include "model/Quadratic.h"
#include "support/TestNames.h"
#include "widgets/Widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <numbers>

using namespace curvetest;

namespace {

// Cross-section texts that pass their checks, so a test can spoil one field and know that this
// field caused the refusal. The radii are typed in millimetres. With two pieces, the first takes
// the start radius of 1 mm and the second the end radius of 2 mm, with nothing between them.
TaperFrameTexts ValidTaperFrame()
{
    TaperFrameTexts f;
    f.wires = "2";
    f.startRadius = "1";
    f.endRadius = "2";
    return f;
}

// Gives just the x of the end point and leaves the other texts at their defaults, which put the
// start at the origin. Four pieces are then 1 m each, and the two pieces of ValidTaperFrame are 2
// m each.
TaperLineTexts FourMetreLine()
{
    TaperLineTexts t;
    t.p2[0] = "4";
    return t;
}

// Follows Next from the head, so index k in the result is the k-th piece in list order. The result
// is a snapshot: pieces appended later are missing from it, and it must be taken again once the
// list has been cleared.
std::vector<const Wire*> Wires(const WireList& list)
{
    std::vector<const Wire*> out;
    for (const Wire* w = list.Head(); w; w = w->Next)
        out.push_back(w);
    return out;
}

// Fixture for running the checks and pieces without a form. The model belongs to the test itself,
// so a count of zero wires means that the run under test added none.
class TaperTest : public ::testing::Test {
protected:
    CurveSettings settings;
    TestModel model;
    // Takes the address of model.wires, so model has to be declared before it. The guard below
    // refers to host in turn. Members are destroyed in reverse order, which removes the guard
    // before the host and the host before the model.
    RecordingHost host{&model.wires};
    ScopedDrawingHost hostGuard{host};

    // Runs the same step as the OK button, against the fixture's own wire list. The units are read
    // from the settings on each call, so a test that changes a setting must do so before calling
    // this. Callers pass a dereferenced temporary curve, which lives until the full expression
    // ends and so outlasts the run.
    TaperOkOutcome Ok(const TaperCurve& curve, const TaperFrameTexts& frame = ValidTaperFrame())
    {
        return RunTaperOk(curve, frame, CurveUnits::FromSettings(), model.wires);
    }

    // Every point the pieces pass through is a finite number.
    void ExpectAllFinite() const
    {
        for (const Wire* w : Wires(model.wires))
            for (double c :
                 {w->Start[0], w->Start[1], w->Start[2], w->End[0], w->End[1], w->End[2], w->Step})
                EXPECT_TRUE(std::isfinite(c));
    }
};

// Starts from default texts and lets the edit change some of them. The edit runs before this
// function returns, so a lambda passed here may capture its caller's arguments by reference.
TaperRoundTexts Round(std::function<void(TaperRoundTexts&)> edit)
{
    TaperRoundTexts t;
    edit(t);
    return t;
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

struct TaperCheckCase {
    const char* name;
    // A factory and not a curve, because gtest copies its parameters and a unique_ptr cannot be
    // copied. The curve is therefore built inside the test body, once the fixture exists.
    std::function<std::unique_ptr<TaperCurve>()> curve;
    std::function<void(TaperFrameTexts&)> frame;
    const char* message;  // "" when accepted
    // The tab that the refusal should point the user to. It is not compared for accepted cases,
    // which return before that check, so their value is just a filler.
    CurveTab tab;
};

class TaperChecks : public TaperTest, public ::testing::WithParamInterface<TaperCheckCase> {};

// Applies one table row and compares the outcome. An accepted row must append pieces. A refused
// row must give the exact message and tab, and must leave no trace in the wire list or among the
// host's events, so not even an undo step is recorded.
TEST_P(TaperChecks, FirstFailingCheckLeavesTheModelAlone)
{
    const TaperCheckCase& c = GetParam();
    TaperFrameTexts frame = ValidTaperFrame();
    c.frame(frame);
    const TaperOkOutcome out = Ok(*c.curve(), frame);
    // Done before the two outcomes part, so that an accepted curve is also held to finite
    // coordinates.
    ExpectAllFinite();
    if (std::string(c.message).empty()) {
        // The streamed message is evaluated only if the assertion fails, which is when failure
        // holds a value, so the dereference never meets an empty one.
        ASSERT_FALSE(out.failure) << out.failure->message.toStdString();
        EXPECT_FALSE(out.appended.empty());
        return;
    }
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message.toStdString(), c.message);
    EXPECT_EQ(out.failure->tab, c.tab);
    EXPECT_EQ(model.wires.WireCount(), 0u);
    // An undo step taken for a refused input would leave the user with an undo that changes
    // nothing.
    EXPECT_TRUE(host.events.empty());
}

namespace {

// For rows where the curve is at fault or nothing is: the cross-section texts stay valid.
const auto kKeep = [](TaperFrameTexts&) {};

// Captures the texts by value, since the returned factory runs long after this call, when the test
// body asks for the curve.
std::function<std::unique_ptr<TaperCurve>()> Line(TaperLineTexts t = FourMetreLine())
{
    return [t] { return MakeTaperLine(t, 1.0); };
}

// Serves both curves defined by three points. Without points the array holds nine null strings,
// and the texts keep their own defaults, which count as lying on a straight line.
std::function<std::unique_ptr<TaperCurve>()> ThreePoint(bool arc,
                                                        std::array<QString, 9> points = {})
{
    return [arc, points] {
        TaperThreePointTexts t;
        // Looks at the first string alone to tell whether points were given, so a caller must
        // supply all nine or none. A typed "0" is not null and counts as given.
        if (!points[0].isNull())
            t.points = points;
        return arc ? MakeTaperArc(t, 1.0) : MakeTaperQuadratic(t, 1.0);
    };
}

std::function<std::unique_ptr<TaperCurve>()> RoundCurve(TaperRound kind, TaperRoundTexts t = {})
{
    return [kind, t] { return MakeTaperRound(kind, t, 1.0); };
}

// A helix of radius 1 that starts at (1, 0, 0), which puts its axis through the origin. Expected
// points can then be read straight off the unit circle, with z growing by the pitch for each turn.
TaperRoundTexts HelixOf(const char* pitch, const char* turns)
{
    return Round([&](auto& t) {
        t.p1 = {"1", "0", "0"};
        t.radius = "1";
        t.pitch = pitch;
        t.turns = turns;
    });
}

// Leaves the first point at its default and fixes the pitch at 1, so that one turn of an
// Archimedean spiral adds exactly 1 to the radius.
TaperRoundTexts Spiral(const char* radius, const char* turns)
{
    return Round([&](auto& t) {
        t.radius = radius;
        t.pitch = "1";
        t.turns = turns;
    });
}

}  // namespace

// The rows sit on both sides of each limit. One wire is refused, yet 1.2 is accepted, which works
// only if it is rounded up to 2. An arc of 32768 pieces needs a middle and an end for each, so its
// samples pass 65535 although the piece count does not. An Archimedean spiral of 2 turns in 2
// pieces has samples half a turn apart, all on one line, and is refused; 1 turn in 2 pieces bends
// and is accepted. A flat helix may make one turn but not two.
INSTANTIATE_TEST_SUITE_P(TaperedCurves, TaperChecks,
                         ::
                             testing::Values(TaperCheckCase{"line defaults", Line(TaperLineTexts{}),
                                                            kKeep, "Start Point equal to End Point",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{"quadratic defaults", ThreePoint(false),
                                                            kKeep, "Points are on a straight line",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{"arc defaults", ThreePoint(true), kKeep,
                                                            "Points are on a straight line",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "arc first two equal",
                                                 ThreePoint(true, {"0", "0", "0", "0", "0", "0",
                                                                   "1", "2", "0"}),
                                                 kKeep, "Points are on a straight line",
                                                 CurveTab::Geometry},
                                             TaperCheckCase{"circle defaults",
                                                            RoundCurve(TaperRound::Circle), kKeep,
                                                            "Invalid circle radius",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "helix defaults", RoundCurve(TaperRound::Helix),
                                                 kKeep, "Invalid helix radius", CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "helix zero turns",
                                                 RoundCurve(TaperRound::Helix, HelixOf("0.5", "0")),
                                                 kKeep, "Invalid number of turns",
                                                 CurveTab::Geometry},
                                             TaperCheckCase{"archimedean defaults",
                                                            RoundCurve(TaperRound::ArchSpiral),
                                                            kKeep, "Invalid pitch",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{"logarithmic defaults",
                                                            RoundCurve(TaperRound::LogSpiral),
                                                            kKeep, "Invalid start radius",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "logarithmic zero pitch",
                                                 RoundCurve(TaperRound::LogSpiral,
                                                            Round([](auto& t) { t.radius = "1"; })),
                                                 kKeep, "Invalid start pitch", CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "one wire", Line(), [](auto& f) { f.wires = "1"; },
                                                 "Invalid number of wires", CurveTab::Attributes},
                                             TaperCheckCase{"wires rounded up", Line(),
                                                            [](auto& f) { f.wires = "1.2"; }, "",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "line wires past 16 bits", Line(),
                                                 [](auto& f) { f.wires = "65536"; },
                                                 "Invalid number of wires", CurveTab::Attributes},
                                             TaperCheckCase{
                                                 "arc wires whose samples pass 16 bits",
                                                 ThreePoint(
                                                     true,
                                                     {"1", "0", "0", "0", "1", "0", "-1", "0", "0"}),
                                                 [](auto& f) { f.wires = "32768"; },
                                                 "Invalid number of wires", CurveTab::Attributes},
                                             TaperCheckCase{"negative segments", Line(),
                                                            [](auto& f) { f.seg = "-0.5"; }, "Invalid number of segments per wire",
                                                            CurveTab::Attributes},
                                             TaperCheckCase{"ends whose distance is not finite", Line([] {
                                                                // Each coordinate fits in a double, whose largest
                                                                // value is about 1.8e308, but their difference of
                                                                // 3.4e308 overflows to infinity. The row types a
                                                                // segment count as well, so that the refusal does
                                                                // not hang on a count derived from the length.
                                                                TaperLineTexts t;
                                                                t.p1[0] = "-1.7e308";
                                                                t.p2[0] = "1.7e308";
                                                                return t;
                                                            }()),
                                                            [](auto& f) { f.seg = "3"; },
                                                            "Invalid geometry: coordinates or "
                                                            "length not "
                                                            "finite",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "segments with a half", Line(),
                                                 [](auto& f) { f.seg = "2.5"; },
                                                 "Invalid number of segments per wire",
                                                 CurveTab::Attributes},
                                             TaperCheckCase{
                                                 "segments past 16 bits",
                                                 Line(), [](auto& f) { f.seg = "65536"; },
                                                 "Invalid number of segments per wire",
                                                 CurveTab::Attributes},
                                             TaperCheckCase{"pieces past the model total", Line(),
                                                            [](auto& f) {
                                                                // Each number is within 16 bits by itself, but 40000
                                                                // wires of 2 segments make 80000 in total. The
                                                                // message blames the segments, not the wires.
                                                                f.wires = "40000";
                                                                f.seg = "2";
                                                            },
                                                            "Invalid number of segments per wire",
                                                            CurveTab::Attributes},
                                             TaperCheckCase{
                                                 "automatic count past 16 bits", Line([] {
                                                     // Two pieces of 10000 m each. No segment count is
                                                     // typed, so it follows from the length, and it comes
                                                     // out too large for 16 bits. The refusal is the same
                                                     // as for a typed count that is too large.
                                                     TaperLineTexts t;
                                                     t.p2[0] = "20000";
                                                     return t;
                                                 }()),
                                                 kKeep, "Invalid number of segments per wire",
                                                 CurveTab::Attributes},
                                             TaperCheckCase{"zero start radius", Line(),
                                                            [](auto& f) { f.startRadius = "0"; },
                                                            "Invalid cross section start radius",
                                                            CurveTab::Attributes},
                                             TaperCheckCase{"zero end radius", Line(),
                                                            [](auto& f) { f.endRadius = "0"; },
                                                            "Invalid cross section end radius",
                                                            CurveTab::Attributes},
                                             TaperCheckCase{"negative start thickness", Line(),
                                                            [](auto& f) { f.startThick = "-1"; },
                                                            "Invalid coating start thickness",
                                                            CurveTab::Materials},
                                             TaperCheckCase{"negative end thickness", Line(),
                                                            [](auto& f) { f.endThick = "-1"; },
                                                            "Invalid coating end thickness",
                                                            CurveTab::Materials},
                                             TaperCheckCase{"zero thickness accepted", Line(),
                                                            [](auto& f) { f.endThick = "0"; }, "",
                                                            CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "helix two turns per piece",
                                                 RoundCurve(TaperRound::Helix, HelixOf("0.5", "8")),
                                                 [](auto& f) { f.wires = "4"; },
                                                 "Invalid number of wires", CurveTab::Attributes},
                                             TaperCheckCase{
                                                 "helix flat several turns",
                                                 RoundCurve(TaperRound::Helix, HelixOf("0", "2")),
                                                 [](auto& f) { f.wires = "4"; }, "Invalid pitch",
                                                 CurveTab::Geometry},
                                             TaperCheckCase{
                                                 "helix flat one turn",
                                                 RoundCurve(TaperRound::Helix, HelixOf("0", "1")),
                                                 [](auto& f) { f.wires = "4"; }, "",
                                                 CurveTab::Geometry},
                                             TaperCheckCase{"archimedean one turn per piece",
                                                            RoundCurve(TaperRound::ArchSpiral,
                                                                       Spiral("0", "2")),
                                                            kKeep, "Invalid number of wires",
                                                            CurveTab::Attributes},
                                             TaperCheckCase{"logarithmic one turn per piece",
                                                            RoundCurve(TaperRound::LogSpiral,
                                                                       Spiral("1", "4")),
                                                            kKeep, "Invalid number of wires",
                                                            CurveTab::Attributes},
                                             TaperCheckCase{"archimedean half turn per piece",
                                                            RoundCurve(TaperRound::ArchSpiral,
                                                                       Spiral("0", "1")),
                                                            kKeep, "", CurveTab::Geometry}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and needs each to be unique, so the case names, which contain
                             // spaces, are converted first and must stay distinct.
                             return testsupport::TestNamePart(info.param.name);
                         });

// Text that cannot be read as a number is reported by an exception and not through the failure in
// the outcome. It must surface before the model is touched, so the list and the host's events are
// still empty afterwards.
TEST_F(TaperTest, TextThatIsNoNumberThrowsBeforeAnyPiece)
{
    TaperRoundTexts t = HelixOf("0.5", "2");
    // The other texts of this helix are valid, so the exception can come from the rotation alone.
    t.rotation = "ten";
    TaperFrameTexts frame = ValidTaperFrame();
    // The curve is made inside the macro, so the test holds whether the text is converted when the
    // curve is made or when it is run.
    EXPECT_THROW(Ok(*MakeTaperRound(TaperRound::Helix, t, 1.0), frame), ConversionError);
    EXPECT_EQ(model.wires.WireCount(), 0u);
    EXPECT_TRUE(host.events.empty());
}

// ---------------------------------------------------------------------------
// Pieces
// ---------------------------------------------------------------------------

TEST_F(TaperTest, TaperedLineCutsIntoEqualPiecesOfGrowingRadius)
{
    AppSettings.ForegroundColor = 0x123456;
    TaperFrameTexts frame;
    frame.wires = "4";
    frame.startRadius = "1";
    frame.endRadius = "4";
    frame.startThick = "0";
    frame.endThick = "0.3";
    frame.res = "2e-5";
    const TaperOkOutcome out = Ok(*MakeTaperLine(FourMetreLine(), 1.0), frame);
    ASSERT_FALSE(out.failure);
    const std::vector<const Wire*> w = Wires(model.wires);
    ASSERT_EQ(w.size(), 4u);
    // Neighbouring pieces alternate between the foreground colour and a fixed second one, starting
    // with the foreground colour.
    const std::uint32_t colours[] = {0x123456, 0xFF00FF, 0x123456, 0xFF00FF};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(w[k]->Kind, WireKind::Linear);
        // No count was typed, so this is the automatic one for a piece 1 m long.
        EXPECT_EQ(w[k]->N, 11);
        // The typed millimetres arrive in the model as metres, hence the factor 0.001. The
        // resistivity below is stored as typed, without scaling.
        EXPECT_NEAR(w[k]->A, 0.001 * (k + 1), 1e-15);
        EXPECT_EQ(w[k]->B, 0.0);
        EXPECT_EQ(w[k]->Section, SectionKind::Circular);
        EXPECT_NEAR(w[k]->CoatingThickness, 0.0001 * k, 1e-15);
        EXPECT_EQ(w[k]->Color, colours[k]);
        EXPECT_EQ(w[k]->Resistivity, 2e-5);
        ExpectPointNear(w[k]->Start, {double(k), 0, 0}, 1e-15);
        ExpectPointNear(w[k]->End, {double(k + 1), 0, 0}, 1e-15);
    }
    // Four pieces in an open chain touch at three inner points. The two free ends make no
    // junction.
    EXPECT_EQ(model.junctions.Count(), 3);
    EXPECT_EQ(out.appended.size(), 4u);
    EXPECT_EQ(host.events, (std::vector<std::string>{"undo", "run currents"}));
    // The undo step was recorded while the list still held no wires, so undoing goes back to the
    // state before the first piece and not to a partly built curve.
    EXPECT_EQ(host.wiresAtUndo, std::vector<std::size_t>{0});
}

// A typed count applies to each piece and is not shared out among them: 3 gives two pieces of 3
// segments, 6 in all. It also replaces the count that would follow from the length.
TEST_F(TaperTest, TypedCountGivesEveryPieceThatCount)
{
    TaperFrameTexts frame = ValidTaperFrame();
    frame.seg = "3";
    ASSERT_FALSE(Ok(*MakeTaperLine(FourMetreLine(), 1.0), frame).failure);
    ASSERT_EQ(Wires(model.wires).size(), 2u);
    for (const Wire* w : Wires(model.wires))
        EXPECT_EQ(w->N, 3);
}

// Unlike the number of wires, where 1.2 becomes 2, a segment count must be typed as a whole
// number.
TEST_F(TaperTest, TypedCountWithAFractionIsRefusedNotRounded)
{
    TaperFrameTexts frame = ValidTaperFrame();
    frame.seg = "2.3";
    const auto out = Ok(*MakeTaperLine(FourMetreLine(), 1.0), frame);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message.toStdString(), "Invalid number of segments per wire");
    EXPECT_EQ(model.wires.WireCount(), 0u);
}

// The points (0,0), (1,1), (2,0) lie on y = x(2 - x), with x growing evenly along the curve. Two
// pieces meet at x = 1, and their middles at x = 0.5 and 1.5 both have y = 0.75. The middles are
// taken from the curve, not from the chord, where y would be 0.5.
TEST_F(TaperTest, TaperedQuadraticPiecesLieOnTheCurve)
{
    TaperThreePointTexts t;
    t.points = {"0", "0", "0", "1", "1", "0", "2", "0", "0"};
    ASSERT_FALSE(Ok(*MakeTaperQuadratic(t, 1.0)).failure);
    const std::vector<const Wire*> w = Wires(model.wires);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0]->Kind, WireKind::Quadratic);
    ExpectPointNear(w[0]->Start, {0, 0, 0}, 1e-15);
    ExpectPointNear(static_cast<const Quadratic*>(w[0])->Middle, {0.5, 0.75, 0}, 1e-15);
    ExpectPointNear(w[0]->End, {1, 1, 0}, 1e-15);
    ExpectPointNear(static_cast<const Quadratic*>(w[1])->Middle, {1.5, 0.75, 0}, 1e-15);
    ExpectPointNear(w[1]->End, {2, 0, 0}, 1e-15);
    // A quadratic piece keeps its middle in its own field, so the list that arc pieces use for
    // theirs stays empty.
    EXPECT_TRUE(w[0]->DefiningValues.empty());
}

// A half circle cut into two pieces of 90 degrees. Each piece also needs the point halfway along
// it, hence a sample every 45 degrees. The first middle is at (0.7071, 0.7071).
TEST_F(TaperTest, TaperedArcSamplesEvery45DegreesWithMiddlesAsDefiningValues)
{
    TaperThreePointTexts t;
    t.points = {"1", "0", "0", "0", "1", "0", "-1", "0", "0"};
    ASSERT_FALSE(Ok(*MakeTaperArc(t, 1.0)).failure);
    const std::vector<const Wire*> w = Wires(model.wires);
    ASSERT_EQ(w.size(), 2u);
    const double h = std::sqrt(0.5);
    EXPECT_EQ(w[0]->Kind, WireKind::ArcCurve);
    ExpectPointNear(w[0]->Start, {1, 0, 0}, 1e-12);
    ExpectPointNear(w[0]->End, {0, 1, 0}, 1e-12);
    // Must stop the test on failure, because the next lines index the three values.
    ASSERT_EQ(w[0]->DefiningValues.size(), 3u);
    ExpectPointNear({w[0]->DefiningValues[0], w[0]->DefiningValues[1], w[0]->DefiningValues[2]},
                    {h, h, 0}, 1e-12);
    ExpectPointNear(w[1]->End, {-1, 0, 0}, 1e-12);
    // The pieces are true arcs: together they measure half the circumference of a unit circle.
    // Straight chords would add up to only about 2.83.
    EXPECT_NEAR(w[0]->Length() + w[1]->Length(), std::numbers::pi, 1e-12);
}

// The first and last points are the same as for the upper half circle, so the second point alone
// decides which way round the arc runs. The cut at 90 degrees must fall at y = -1.
TEST_F(TaperTest, TaperedArcThroughNegativeYRunsThere)
{
    TaperThreePointTexts t;
    t.points = {"1", "0", "0", "0", "-1", "0", "-1", "0", "0"};
    ASSERT_FALSE(Ok(*MakeTaperArc(t, 1.0)).failure);
    ExpectPointNear(Wires(model.wires)[0]->End, {0, -1, 0}, 1e-12);
}

// Four quarter circles, of which the last ends where the first begins. That closing point is a
// junction too, so there are 4, where an open chain of four pieces has 3.
TEST_F(TaperTest, TaperedCircleClosesOnItsFirstPiece)
{
    TaperFrameTexts frame = ValidTaperFrame();
    frame.wires = "4";
    ASSERT_FALSE(
        Ok(*MakeTaperRound(TaperRound::Circle, Round([](auto& t) { t.radius = "1"; }), 1.0), frame)
            .failure);
    const std::vector<const Wire*> w = Wires(model.wires);
    ASSERT_EQ(w.size(), 4u);
    ExpectPointNear(w[0]->Start, {1, 0, 0}, 1e-12);
    ExpectPointNear(w[0]->End, {0, 1, 0}, 1e-12);
    ExpectPointNear(w[3]->End, {1, 0, 0}, 1e-12);
    EXPECT_EQ(model.junctions.Count(), 4);

    // The second run needs empty lists. Otherwise index 0 would still be the first piece of the
    // unrotated circle.
    model.wires.Clear();
    model.junctions.Clear();
    ASSERT_FALSE(Ok(*MakeTaperRound(TaperRound::Circle, Round([](auto& t) {
                                        t.radius = "1";
                                        // In degrees: a quarter turn moves the starting point from
                                        // (1, 0, 0) to (0, 1, 0).
                                        t.rotation = "90";
                                    }),
                                    1.0),
                    frame)
                     .failure);
    ExpectPointNear(Wires(model.wires)[0]->Start, {0, 1, 0}, 1e-12);
}

// Two turns over four pieces make half a turn each, so the ends swap between x = -1 and x = 1.
// Each piece climbs half the pitch, 0.25.
TEST_F(TaperTest, TaperedHelixPiecesEndEveryHalfTurn)
{
    TaperFrameTexts frame = ValidTaperFrame();
    frame.wires = "4";
    ASSERT_FALSE(Ok(*MakeTaperRound(TaperRound::Helix, HelixOf("0.5", "2"), 1.0), frame).failure);
    const std::vector<const Wire*> w = Wires(model.wires);
    ASSERT_EQ(w.size(), 4u);
    ExpectPointNear(w[0]->End, {-1, 0, 0.25}, 1e-12);
    ExpectPointNear(w[1]->End, {1, 0, 0.5}, 1e-12);
    ExpectPointNear(w[2]->End, {-1, 0, 0.75}, 1e-12);
    ExpectPointNear(w[3]->End, {1, 0, 1}, 1e-12);
}

// The Archimedean radius grows in proportion to the turns. With pitch 1 it is 0.25 after a quarter
// turn on +y, 0.5 after half on -x, 0.75 after three quarters on -y, and 1 after the full turn on
// +x. The logarithmic radius grows exponentially instead.
TEST_F(TaperTest, TaperedSpiralsFollowTheirRadiusLaws)
{
    ASSERT_FALSE(Ok(*MakeTaperRound(TaperRound::ArchSpiral, Spiral("0", "1"), 1.0)).failure);
    std::vector<const Wire*> w = Wires(model.wires);
    ASSERT_EQ(w.size(), 2u);
    ExpectPointNear(w[0]->Start, {0, 0, 0}, 1e-12);
    ExpectPointNear({w[0]->DefiningValues[0], w[0]->DefiningValues[1], w[0]->DefiningValues[2]},
                    {0, 0.25, 0}, 1e-12);
    ExpectPointNear(w[0]->End, {-0.5, 0, 0}, 1e-12);
    ExpectPointNear({w[1]->DefiningValues[0], w[1]->DefiningValues[1], w[1]->DefiningValues[2]},
                    {0, -0.75, 0}, 1e-12);
    ExpectPointNear(w[1]->End, {1, 0, 0}, 1e-12);

    model.wires.Clear();
    model.junctions.Clear();
    TaperRoundTexts log = Spiral("1", "1");
    // With a start radius of 1, this start point puts the centre at the origin. After a full turn
    // the end is back on the x axis, at e = 2.718 for a pitch of 1, where the Archimedean law
    // would give 2.
    log.p1 = {"1", "0", "0"};
    ASSERT_FALSE(Ok(*MakeTaperRound(TaperRound::LogSpiral, log, 1.0)).failure);
    // Taken again because the earlier pointers were to pieces of the list that has since been
    // cleared.
    w = Wires(model.wires);
    ExpectPointNear(w.back()->End, {std::exp(1.0), 0, 0}, 1e-12);
}

// Three points in line define no circle, so the test for it must catch exact lines, coinciding
// points and rounding noise, yet let a slight real bend through.
TEST(TaperSamples, StraightSamplesAreFoundWithinTheirTolerance)
{
    EXPECT_TRUE(SamplesInLine({0, 0, 0}, {0, 0, 1}, {0, 0, 2}));
    // Two equal points always share a line with a third, whatever that third point is.
    EXPECT_TRUE(SamplesInLine({0, 0, 0}, {0, 0, 0}, {1, 0, 0}));
    // The offset is below the spacing of doubles near 1, so the sum is exactly 1 and the points
    // form a vertical line.
    EXPECT_TRUE(SamplesInLine({1, 0, 0}, {1 + 1e-17, 0, 0.5}, {1, 0, 1}));
    // A middle one millionth off a chord of length 1 still counts as a bend, so the tolerance must
    // be tighter than that.
    EXPECT_FALSE(SamplesInLine({0, 0, 0}, {0.5, 1e-6, 0}, {1, 0, 0}));
    EXPECT_FALSE(SamplesInLine({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}));
}

// ---------------------------------------------------------------------------
// The forms
// ---------------------------------------------------------------------------

class TaperFormTest : public ::testing::Test {
protected:
    CurveSettings settings;
    ModelContainersScope containers;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogGuard{dialogs};
    // Reads the global list pointer at construction, so the containers scope has to be declared
    // before it.
    RecordingHost host{ModelWireList};
    ScopedDrawingHost hostGuard{host};
};

// Follows a form from its captions to the appended pieces by typing into its edits and clicking
// OK. The coordinates left untouched keep their defaults, so the line runs from the origin to x =
// 4.
TEST_F(TaperFormTest, TaperedLineThroughItsControls)
{
    TForm_TaperLine form;
    EXPECT_EQ(form.windowTitle().toStdString(), "Draw");
    EXPECT_EQ(form.PageControl1->tabText(0).toStdString(), "Tapered Line");
    EXPECT_EQ(form.Label_StartRadius->text().toStdString(), "Start Radius  [mm]");
    EXPECT_EQ(form.Label_EndThick->text().toStdString(), "End Thickness  [mm]");
    EXPECT_EQ(form.Image1->pixmap().toImage(), host.SectionPicture(0).toImage());
    form.Edit_X2->setText(QStringLiteral("4"));
    form.Edit_Nwires->setText(QStringLiteral("4"));
    form.Edit_StartRadius->setText(QStringLiteral("1"));
    form.Edit_EndRadius->setText(QStringLiteral("4"));
    form.Edit_res->setText(QStringLiteral("2e-5"));
    form.Button_OK->click();
    // Acceptance is silent: a box here would mean that one of the checks refused the texts.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(ModelWireList->WireCount(), 4u);
    EXPECT_EQ(form.AppendedPieces().size(), 4u);
    // The count worked out from the length is not written back into the box. It still shows 0,
    // while the other texts stay as typed.
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "0");
    EXPECT_EQ(form.Edit_X2->text().toStdString(), "4");
}

// The geometry is acceptable, with 2 turns over 4 pieces giving half a turn each, so the negative
// end thickness is the one reason to refuse. The form must show one box and bring up the tab that
// holds the faulty edit.
TEST_F(TaperFormTest, RefusalShowsItsBoxAndTab)
{
    TForm_TaperHelix form;
    form.Edit_Radius->setText(QStringLiteral("1"));
    form.Edit_Pitch->setText(QStringLiteral("0.5"));
    form.Edit_Turns->setText(QStringLiteral("2"));
    form.Edit_Nwires->setText(QStringLiteral("4"));
    form.Edit_StartRadius->setText(QStringLiteral("1"));
    form.Edit_EndRadius->setText(QStringLiteral("1"));
    form.Edit_EndThick->setText(QStringLiteral("-1"));
    form.Button_OK->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(), "Invalid coating end thickness");
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet3);
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
    EXPECT_TRUE(host.events.empty());
}

// Clicking the point label fills the edits with the host's picked point as text. On OK the curve
// is built from that text, so any digits lost in formatting are lost in the model too.
TEST_F(TaperFormTest, PasteWritesOnlyTheTexts)
{
    host.picked = {1.0 / 3.0, 0.0, 0.0};
    TForm_TaperArchSpiral form;
    form.Label_StartPoint->click();
    EXPECT_EQ(form.Edit_X1->text(), FloatToText(1.0 / 3.0));
    form.Edit_Pitch->setText(QStringLiteral("1"));
    form.Edit_Turns->setText(QStringLiteral("1"));
    form.Edit_Nwires->setText(QStringLiteral("2"));
    form.Edit_StartRadius->setText(QStringLiteral("1"));
    form.Edit_EndRadius->setText(QStringLiteral("1"));
    form.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 2u);
    // Compares with the value after its round trip through text, not with 1.0 / 3.0, so the test
    // holds even if the text carries fewer digits than a double. The spiral's start radius was
    // left alone, so its first piece begins at the picked point itself.
    EXPECT_EQ(ModelWireList->Head()->Start[0], TextToFloat(FloatToText(1.0 / 3.0)));
}

// Cancel puts the segment count back to 0 and returns to the first tab, but the other edits keep
// what was typed.
TEST_F(TaperFormTest, CancelResetsOnlyTheSegmentCount)
{
    TForm_TaperLogSpiral form;
    EXPECT_EQ(form.PageControl1->tabText(0).toStdString(), "Tapered Log. Spiral");
    EXPECT_EQ(form.Label_Pitch->text().toStdString(), "Start Pitch [m]");
    form.Edit_seg->setText(QStringLiteral("9"));
    form.Edit_Radius->setText(QStringLiteral("3"));
    // Moves off the first tab beforehand, since the final check on the active page would otherwise
    // pass without any reset.
    form.PageControl1->SetActivePageIndex(2);
    form.Button_Cancel->click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "0");
    EXPECT_EQ(form.Edit_Radius->text().toStdString(), "3");
    EXPECT_EQ(form.PageControl1->ActivePageIndex(), 0);
}

// The forms share their frame, so the captions that differ show that each one fills in its own:
// the tab names, and the first point of the circle, which is a centre and not a start.
TEST_F(TaperFormTest, EveryMemberNamesItsGeometryTab)
{
    TForm_TaperQuadratic quadratic;
    TForm_TaperArc arc;
    TForm_TaperCircle circle;
    EXPECT_EQ(quadratic.PageControl1->tabText(0).toStdString(), "Tapered Quadratic");
    EXPECT_EQ(arc.PageControl1->tabText(0).toStdString(), "Tapered Arc");
    EXPECT_EQ(circle.PageControl1->tabText(0).toStdString(), "Tapered Circle");
    EXPECT_EQ(circle.Label_Point1->text().toStdString(), "Center [m]");
    EXPECT_EQ(circle.Label_X1->text().toStdString(), "Cx");
    EXPECT_EQ(quadratic.Label_Point3->text().toStdString(), "End Point [m]");
}

// Runs four forms one after another against the same global list, so the order of the kinds also
// shows that each run appends after the earlier pieces and leaves them in place.
TEST_F(TaperFormTest, EveryMemberAppendsItsPiecesThroughItsControls)
{
    // Takes the base class that the forms share, so one helper fills in the cross-section texts
    // for all four.
    const auto frame = [](TaperFrame& f) {
        f.Edit_Nwires->setText(QStringLiteral("2"));
        f.Edit_StartRadius->setText(QStringLiteral("1"));
        f.Edit_EndRadius->setText(QStringLiteral("2"));
    };
    TForm_TaperQuadratic quadratic;
    quadratic.Edit_X2->setText(QStringLiteral("1"));
    quadratic.Edit_Y2->setText(QStringLiteral("1"));
    quadratic.Edit_X3->setText(QStringLiteral("2"));
    frame(quadratic);
    quadratic.Button_OK->click();

    TForm_TaperArc arc;
    arc.Edit_X1->setText(QStringLiteral("1"));
    arc.Edit_Y2->setText(QStringLiteral("1"));
    arc.Edit_X3->setText(QStringLiteral("-1"));
    frame(arc);
    arc.Button_OK->click();

    TForm_TaperCircle circle;
    circle.Edit_Radius->setText(QStringLiteral("1"));
    frame(circle);
    circle.Button_OK->click();

    TForm_TaperLogSpiral spiral;
    spiral.Edit_Radius->setText(QStringLiteral("1"));
    spiral.Edit_Pitch->setText(QStringLiteral("1"));
    // Half a turn over two pieces is a quarter turn each, well below the one turn per piece that
    // would put the samples on a line.
    spiral.Edit_Turns->setText(QStringLiteral("0.5"));
    frame(spiral);
    spiral.Button_OK->click();

    EXPECT_TRUE(dialogs.shown.empty());
    std::vector<std::int32_t> kinds;
    for (const Wire* w : Wires(*ModelWireList))
        kinds.push_back(w->Kind);
    // Two pieces from each form: the quadratic keeps its own kind, while arc, circle and
    // logarithmic spiral are all built from arc pieces.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{WireKind::Quadratic, WireKind::Quadratic,
                                                WireKind::ArcCurve, WireKind::ArcCurve,
                                                WireKind::ArcCurve, WireKind::ArcCurve,
                                                WireKind::ArcCurve, WireKind::ArcCurve}));
    EXPECT_EQ(spiral.result(), mrOk);
}

}  // namespace
