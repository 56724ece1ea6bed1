// The shared OK of the curve dialogs and each dialog's geometry, driven by
// texts against a wire list of their own.
#include "curve_test_support.h"

#include "dialogs/curves/CurveCore.h"
#include "dialogs/curves/CurveDefinitions.h"
#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"
#include "support/TestNames.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

using namespace curvetest;

namespace {

// Built anew at each call instead of kept in the fixture, so a test that changes AppSettings in
// its body gets units made after the change.
CurveUnits Units() { return CurveUnits::FromSettings(); }

// A valid circular section of 1 mm.
CurveFrameTexts ValidFrame()
{
    // Only r1 is set, the radius in millimetres under CurveSettings. The segment text keeps its
    // default "0", which asks OK for an automatic count.
    CurveFrameTexts f;
    f.r1 = QStringLiteral("1");
    return f;
}

// Runs from the origin to (0, 0, 1): the other coordinates keep their default of zero, so with a
// length factor of 1.0 the line is 1 m long.
LineTexts VerticalLine()
{
    LineTexts t;
    t.p2[2] = QStringLiteral("1");
    return t;
}

// The order of the members matters, because they are built from top to bottom and destroyed in
// reverse. The host keeps the address of model.wires and the guard refers to the host, so each
// must be declared after what it uses.
class CurveCoreTest : public ::testing::Test {
protected:
    CurveSettings settings;
    TestModel model;
    RecordingHost host{&model.wires};
    ScopedDrawingHost hostGuard{host};

    // Runs the shared OK against the fixture's wire list. The frame is taken by value, so a count
    // that OK writes into it is lost to the caller; tests that look at the frame afterwards call
    // RunCurveOk themselves. The outcome's appended pointer leads to the wire in the model.
    CurveOkOutcome Ok(const CurveDefinition& d, CurveFrameTexts frame = ValidFrame(),
                      std::optional<Wire::Point3> first = std::nullopt)
    {
        return RunCurveOk(d, frame, first, Units(), model.wires);
    }
};

// ---------------------------------------------------------------------------
// The shared checks, in their order, on a valid line
// ---------------------------------------------------------------------------

struct FrameCase {
    // Becomes part of the test's name through TestNamePart, so two cases of one suite may not
    // share it.
    const char* name;
    // Changes a frame that starts as ValidFrame(), so a case states just what differs from an
    // accepted wire.
    std::function<void(CurveFrameTexts&)> edit;
    const char* message;  // "" for an accepted wire
    // Compared only when a message is expected; accepted cases fill it with Geometry, which has no
    // effect.
    CurveTab tab;
};

// gtest builds a new fixture for each parameter, so every case starts with an empty model and no
// recorded events.
class FrameChecks : public CurveCoreTest, public ::testing::WithParamInterface<FrameCase> {};

// Edits a valid frame and sends it through OK with a line that is itself valid, so a refusal can
// only come from the edited attribute.
TEST_P(FrameChecks, FirstFailingCheckNamesItsTabAndAppendsNothing)
{
    const FrameCase& c = GetParam();
    CurveFrameTexts frame = ValidFrame();
    c.edit(frame);
    const CurveOkOutcome out = Ok(LineDefinition(VerticalLine(), 1.0), frame);
    if (std::string(c.message).empty()) {
        // The text after << is evaluated only when the assertion fails, so the empty failure is
        // not dereferenced for an accepted wire.
        ASSERT_FALSE(out.failure) << out.failure->message.toStdString();
        EXPECT_EQ(model.wires.WireCount(), 1u);
        return;
    }
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message.toStdString(), c.message);
    EXPECT_EQ(out.failure->tab, c.tab);
    EXPECT_EQ(model.wires.WireCount(), 0u);
    // A refusal must come before the undo hook; otherwise the user would get an undo step for a
    // change that never happened.
    EXPECT_TRUE(host.events.empty());
}

// The count must be a whole number up to 65535, and texts such as "7.000001" are refused, not
// rounded. Sections 0, 1, 2 and 5 are checked by r1 alone, 3 and 4 by both dimensions, each group
// with its own message. The accepted cases at the end mark what is deliberately let through: a
// zero coating, a negative resistivity and a bad r2 that a circular section does not use.
INSTANTIATE_TEST_SUITE_P(
    CurveFrame, FrameChecks,
    ::testing::Values(FrameCase{"count below zero", [](auto& f) { f.seg = "-1"; },
                                "Invalid number of segments", CurveTab::Attributes},
                      FrameCase{"count past 16 bits", [](auto& f) { f.seg = "65536"; },
                                "Invalid number of segments", CurveTab::Attributes},
                      FrameCase{"count with a half", [](auto& f) { f.seg = "2.5"; },
                                "Invalid number of segments", CurveTab::Attributes},
                      FrameCase{"count below one with a fraction", [](auto& f) { f.seg = "0.2"; },
                                "Invalid number of segments", CurveTab::Attributes},
                      FrameCase{"count just past a whole number",
                                [](auto& f) { f.seg = "7.000001"; }, "Invalid number of segments",
                                CurveTab::Attributes},
                      FrameCase{"count before section",
                                [](auto& f) {
                                    // Both the count and the radius are wrong here. The expected
                                    // message is the one for the count, which fixes the order of
                                    // the two checks.
                                    f.seg = "-1";
                                    f.r1 = "0";
                                },
                                "Invalid number of segments", CurveTab::Attributes},
                      FrameCase{"circular zero radius", [](auto& f) { f.r1 = "0"; },
                                "Invalid cross section radius", CurveTab::Attributes},
                      FrameCase{"square zero width",
                                [](auto& f) {
                                    // A square section reads r1 as its width, so the message
                                    // speaks of a width and not of a radius.
                                    f.section = 1;
                                    f.r1 = "0";
                                },
                                "Invalid cross section width", CurveTab::Attributes},
                      FrameCase{"flat zero width",
                                [](auto& f) {
                                    // Pairs the flat section with a negative width, so the check
                                    // has to refuse values below zero as well as zero itself.
                                    f.section = 2;
                                    f.r1 = "-2";
                                },
                                "Invalid cross section width", CurveTab::Attributes},
                      FrameCase{"triangular zero width",
                                [](auto& f) {
                                    f.section = 5;
                                    f.r1 = "0";
                                },
                                "Invalid cross section width", CurveTab::Attributes},
                      FrameCase{"elliptical zero b",
                                [](auto& f) {
                                    // r1 stays at the valid "1", so the refusal must come from r2.
                                    f.section = 3;
                                    f.r2 = "0";
                                },
                                "Invalid cross section dimensions", CurveTab::Attributes},
                      FrameCase{"rectangular zero a",
                                [](auto& f) {
                                    f.section = 4;
                                    f.r1 = "0";
                                    // A valid r2 leaves r1 as the only possible cause of the
                                    // refusal.
                                    f.r2 = "1";
                                },
                                "Invalid cross section dimensions", CurveTab::Attributes},
                      FrameCase{"negative coating", [](auto& f) { f.thickness = "-1"; },
                                "Invalid coating thickness", CurveTab::Materials},
                      FrameCase{"zero coating accepted", [](auto& f) { f.thickness = "0"; }, "",
                                CurveTab::Geometry},
                      FrameCase{"negative resistivity accepted", [](auto& f) { f.res = "-3"; }, "",
                                CurveTab::Geometry},
                      FrameCase{"hidden b ignored by circular", [](auto& f) { f.r2 = "-5"; }, "",
                                CurveTab::Geometry}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// At ten segments per wavelength, 1 m is 10 / 0.99931 = 10.007 segments, which is rounded up to
// 11.
TEST_F(CurveCoreTest, AutomaticCountIsWrittenIntoTheFrameAndBuildsTheWire)
{
    CurveFrameTexts frame = ValidFrame();
    // Called directly and not through Ok(), because the test checks the count written back into
    // its own frame.
    const CurveOkOutcome out =
        RunCurveOk(LineDefinition(VerticalLine(), 1.0), frame, std::nullopt, Units(), model.wires);
    ASSERT_FALSE(out.failure);
    ASSERT_NE(out.appended, nullptr);
    EXPECT_EQ(out.appended->Kind, WireKind::Linear);
    EXPECT_EQ(out.appended->N, 11);
    EXPECT_EQ(frame.seg.toStdString(), "11");
    // The typed 1 mm divided by the radius factor of 1000 gives 0.001 m: the wire holds metres
    // whatever unit the dialog shows.
    EXPECT_DOUBLE_EQ(out.appended->A, 0.001);
    EXPECT_EQ(model.wires.Total(), 11);
}

// A typed count and the number of segments the wire must get from it.
struct TypedCountCase {
    const char* text;
    int segments;
};

// The counterpart of FrameChecks for counts that must be accepted and used as typed.
class TypedCounts : public CurveCoreTest, public ::testing::WithParamInterface<TypedCountCase> {};

TEST_P(TypedCounts, TypedWholeCountIsKept)
{
    CurveFrameTexts frame = ValidFrame();
    frame.seg = GetParam().text;
    const CurveOkOutcome out = Ok(LineDefinition(VerticalLine(), 1.0), frame);
    ASSERT_FALSE(out.failure);
    // The automatic count for this line would be 11, so a result of 7 or 1 shows that the typed
    // number was not replaced.
    EXPECT_EQ(out.appended->N, GetParam().segments);
}

// The list takes in both ends of the typed range, 1 and 65535, and "7.0", which has a decimal
// point but is still whole.
INSTANTIATE_TEST_SUITE_P(CurveFrame, TypedCounts,
                         ::testing::Values(TypedCountCase{"7", 7}, TypedCountCase{"1", 1},
                                           TypedCountCase{"7.0", 7},
                                           TypedCountCase{"65535", 65535}),
                         [](const auto& info) {
                             // gtest requires distinct names within a suite, so the texts must
                             // still differ after TestNamePart has converted them.
                             return testsupport::TestNamePart(info.param.text);
                         });

// Ends so far apart that the wire's direction leaves the double range: the
// wire file could not read it back, so OK refuses it before the undo hook.
TEST_F(CurveCoreTest, WireThatWouldNotBeFiniteIsRefused)
{
    // Only the x coordinates vary; the rest comes from VerticalLine().
    struct Case {
        const char* name;
        const char* x1;
        const char* x2;
        const char* message;  // "" when accepted
    };
    // The largest double is about 1.797e308. From 1e308 to -1e308 the difference is -2e308, which
    // overflows although both ends are finite. From 1e308 to 0.9e308 it is -1e307, which still
    // fits, so large coordinates alone are no reason to refuse.
    const Case cases[] = {
        {"ends at plus and minus 1e308", "1e308", "-1e308",
         "Invalid geometry: coordinates or length not finite"},
        {"ends at 1.7e308 and -1.7e308", "1.7e308", "-1.7e308",
         "Invalid geometry: coordinates or length not finite"},
        {"ends far out on one side", "1e308", "0.9e308", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three cases share one fixture, so wires and events left by one would spoil the
        // counts checked in the next.
        model.wires.Clear();
        host.events.clear();
        LineTexts t = VerticalLine();
        t.p1[0] = QString::fromLatin1(c.x1);
        t.p2[0] = QString::fromLatin1(c.x2);
        CurveFrameTexts frame = ValidFrame();
        // A typed count keeps the automatic one out of the test. For lengths of this size it would
        // pass 65535 and could cause a refusal for another reason.
        frame.seg = QStringLiteral("5");
        const CurveOkOutcome out = Ok(LineDefinition(t, 1.0), frame);
        if (std::string(c.message).empty()) {
            EXPECT_FALSE(out.failure);
            EXPECT_EQ(model.wires.WireCount(), 1u);
            continue;
        }
        ASSERT_TRUE(out.failure);
        EXPECT_EQ(out.failure->message.toStdString(), c.message);
        EXPECT_EQ(out.failure->tab, CurveTab::Geometry);
        EXPECT_EQ(model.wires.WireCount(), 0u);
        EXPECT_TRUE(host.events.empty());
    }
}

// 7000 m gives about 70049 segments. Cut to 16 bits that would be 70049 - 65536 = 4513, a count
// that looks valid but is far too coarse for the wire.
TEST_F(CurveCoreTest, AutomaticCountAboveSixteenBitsIsRefusedNotWrapped)
{
    LineTexts t = VerticalLine();
    t.p2[2] = "7000";  // about 70000 segments at ten per wavelength
    CurveFrameTexts frame = ValidFrame();
    // Uses the test's own frame, so that the check below can see that the refused count was not
    // written into it.
    const CurveOkOutcome out =
        RunCurveOk(LineDefinition(t, 1.0), frame, std::nullopt, Units(), model.wires);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message.toStdString(), "Invalid number of segments");
    EXPECT_EQ(out.failure->tab, CurveTab::Attributes);
    // The text still asks for an automatic count, so the user can correct the geometry and press
    // OK again.
    EXPECT_EQ(frame.seg.toStdString(), "0");
    EXPECT_EQ(model.wires.WireCount(), 0u);
}

// The limit of 65535 holds for the sum over the model as well as for one wire. Both typed counts
// are valid alone, but 60000 + 5536 = 65536 is one too many, while 60000 + 5535 reaches the limit
// exactly.
TEST_F(CurveCoreTest, WirePastTheModelsTotalIsRefusedBeforeTheUndoHook)
{
    CurveFrameTexts frame = ValidFrame();
    frame.seg = "60000";
    ASSERT_FALSE(Ok(LineDefinition(VerticalLine(), 1.0), frame).failure);
    // The first OK has recorded its own undo and run events; without this the check for an empty
    // list below would fail.
    host.events.clear();
    frame.seg = "5536";
    const CurveOkOutcome out = Ok(LineDefinition(VerticalLine(), 1.0), frame);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message.toStdString(), "Invalid number of segments");
    EXPECT_EQ(model.wires.WireCount(), 1u);
    EXPECT_EQ(model.wires.Total(), 60000);
    EXPECT_TRUE(host.events.empty());
    frame.seg = "5535";
    EXPECT_FALSE(Ok(LineDefinition(VerticalLine(), 1.0), frame).failure);
    // The refused wire must not have been counted, or this last one would not have fitted.
    EXPECT_EQ(model.wires.Total(), 65535);
}

// The order matters to undo: the hook has to see the model as it was before the change. The
// recorded wire count of 0 proves that the wire was not yet in the list when the hook ran.
TEST_F(CurveCoreTest, UndoHookRunsOnceBeforeTheAppendThenRunCurrents)
{
    ASSERT_FALSE(Ok(LineDefinition(VerticalLine(), 1.0)).failure);
    EXPECT_EQ(host.events, (std::vector<std::string>{"undo", "run currents"}));
    EXPECT_EQ(host.wiresAtUndo, std::vector<std::size_t>{0});
}

// Unreadable text is reported by an exception and not by a CheckFailure, so a caller of OK has to
// handle both.
TEST_F(CurveCoreTest, TextThatIsNoNumberThrowsBeforeAnythingChanges)
{
    LineTexts t = VerticalLine();
    t.p1[1] = "1,5x";
    // The definition is made inside the macro too, so the test holds whether the text is converted
    // in the constructor or later in OK.
    EXPECT_THROW(Ok(LineDefinition(t, 1.0)), ConversionError);
    CurveFrameTexts frame = ValidFrame();
    // "inf" is refused as a number, so an infinite value cannot enter a wire through this field.
    frame.eps = "inf";
    EXPECT_THROW(Ok(LineDefinition(VerticalLine(), 1.0), frame), ConversionError);
    EXPECT_EQ(model.wires.WireCount(), 0u);
    EXPECT_TRUE(host.events.empty());
}

// The flag is a notice and not a refusal. At exactly 1e-5 it stays off, at 2e-5 it is set, and
// both wires are appended.
TEST_F(CurveCoreTest, HighResistivityIsReportedAboveOneInHundredThousand)
{
    CurveFrameTexts frame = ValidFrame();
    frame.res = "1e-5";
    EXPECT_FALSE(Ok(LineDefinition(VerticalLine(), 1.0), frame).highResistivity);
    frame.res = "2e-5";
    const CurveOkOutcome out = Ok(LineDefinition(VerticalLine(), 1.0), frame);
    EXPECT_TRUE(out.highResistivity);
    EXPECT_EQ(model.wires.WireCount(), 2u);
}

// The picked point is handed to OK as numbers and takes the place of the typed start.
TEST_F(CurveCoreTest, PastedFirstPointIsUsedExactly)
{
    // Values such as -2/3 have no short decimal form, so a start that had gone through a rounded
    // text would differ. For the same reason the comparison below is exact and has no tolerance.
    const Wire::Point3 picked{0.123456789012345678, -2.0 / 3.0, 1e-7 / 3.0};
    const CurveOkOutcome out = Ok(LineDefinition(VerticalLine(), 1.0), ValidFrame(), picked);
    ASSERT_FALSE(out.failure);
    EXPECT_EQ(out.appended->Start, picked);
}

// ---------------------------------------------------------------------------
// Each dialog's own checks
// ---------------------------------------------------------------------------

struct GeometryCase {
    const char* name;
    // A maker and not a finished definition: the case can then be copied by gtest, and the
    // definition is made inside the test, while the fixture's settings are in force.
    std::function<std::unique_ptr<CurveDefinition>()> make;
    // True runs the check behind the preview, false the full OK with a valid frame.
    bool preview;
    const char* message;  // "" when accepted
    CurveTab tab;
};

// Shares the fixture with the frame tests, but varies the curve and leaves the frame valid.
class GeometryChecks : public CurveCoreTest, public ::testing::WithParamInterface<GeometryCase> {};

// Sends one definition through OK or through the preview and compares the message letter by
// letter, since the two paths word several messages differently.
TEST_P(GeometryChecks, DialogChecksInTheirWords)
{
    const GeometryCase& c = GetParam();
    const std::unique_ptr<CurveDefinition> d = c.make();
    // The preview needs neither a frame nor a wire list. In both branches the failure is taken out
    // of a temporary outcome into a variable of its own.
    const std::optional<CheckFailure> failure =
        c.preview ? RunCurvePreview(*d, Units()).failure : Ok(*d).failure;
    if (std::string(c.message).empty()) {
        EXPECT_FALSE(failure) << failure->message.toStdString();
        return;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message.toStdString(), c.message);
    EXPECT_EQ(failure->tab, c.tab);
}

namespace {

// Returns a maker that starts from default texts at each call, applies the edit and builds the
// definition with a length factor of 1.0, that is in metres. Callers name both template arguments,
// because Texts cannot be deduced from a lambda.
template <typename Def, typename Texts>
std::function<std::unique_ptr<CurveDefinition>()> Make(std::function<void(Texts&)> edit)
{
    // The edit is captured by value, since the returned function is stored in a case and outlives
    // this call.
    return [edit] {
        Texts t;
        edit(t);
        return std::make_unique<Def>(t, 1.0);
    };
}

// Does for spirals what Make does for the others; it is separate because SpiralDefinition takes
// the log flag ahead of its texts.
std::function<std::unique_ptr<CurveDefinition>()> Spiral(bool log,
                                                         std::function<void(SpiralTexts&)> edit)
{
    return [log, edit] {
        SpiralTexts t;
        edit(t);
        return std::make_unique<SpiralDefinition>(log, t, 1.0);
    };
}

// A helix that passes the checks, so a case can break or vary one value after calling this.
void ValidHelix(HelixTexts& t)
{
    t.radius = "0.1";
    t.pitch = "0.05";
    t.turns = "2";
}

// Serves both kinds of spiral, which read the same texts.
void ValidSpiral(SpiralTexts& t)
{
    t.radius = "0.1";
    t.pitch = "0.05";
    t.turns = "2";
}

// A generic lambda, so one object fits the text structure of each dialog and leaves its defaults
// unchanged.
const auto kNoEdit = [](auto&) {};

}  // namespace

// The expected words are exact, capitals included: OK says "Invalid circle radius" where the
// preview says "Invalid Circle Radius". A change that merges the two paths would show up here.
INSTANTIATE_TEST_SUITE_P(
    CurveDialogs, GeometryChecks,
    ::testing::Values(
        GeometryCase{"line defaults", Make<LineDefinition, LineTexts>(kNoEdit), false,
                     "Start Point equal to End Point", CurveTab::Geometry},
        GeometryCase{"line two coordinates equal",
                     Make<LineDefinition, LineTexts>([](auto& t) { t.p2[1] = "1e-300"; }), false,
                     "", CurveTab::Geometry},
        GeometryCase{"line zero length",
                     Make<LineDefinition, LineTexts>([](auto& t) { t.option = 1; }), false,
                     "Length equal to zero", CurveTab::Geometry},
        GeometryCase{"line negative length", Make<LineDefinition, LineTexts>([](auto& t) {
                         // Only a length of exactly zero is refused; a negative one is accepted.
                         t.option = 1;
                         t.length = "-2";
                     }),
                     false, "", CurveTab::Geometry},
        GeometryCase{"line preview", Make<LineDefinition, LineTexts>(kNoEdit), true,
                     "Start Point equal to End Point", CurveTab::Geometry},
        GeometryCase{"arc defaults", Make<ArcDefinition, ThreePointTexts>(kNoEdit), false,
                     "Points are on a straight line", CurveTab::Geometry},
        GeometryCase{"arc points in line", Make<ArcDefinition, ThreePointTexts>([](auto& t) {
                         // The nine texts are three points in a row, each as x, y, z: here
                         // (0,0,0), (1,1,1) and (2,2,2), through which no circle passes.
                         t.points = {"0", "0", "0", "1", "1", "1", "2", "2", "2"};
                     }),
                     false, "Points are on a straight line", CurveTab::Geometry},
        GeometryCase{"arc end opposite through centre",
                     Make<ArcDefinition, ThreePointTexts>([](auto& t) {
                         // With option 1 the middle point is the centre. Start and end lie
                         // opposite each other through it, so the three points do not fix a plane
                         // for the arc.
                         t.option = 1;
                         t.points = {"1", "0", "0", "0", "0", "0", "-1", "0", "0"};
                     }),
                     false, "Points are on a straight line", CurveTab::Geometry},
        GeometryCase{"quadratic end on start",
                     Make<QuadraticDefinition, ThreePointTexts>([](auto& t) {
                         // The end falls on the start, which leaves two distinct points, and two
                         // points always lie on a line.
                         t.points = {"0", "0", "0", "1", "1", "0", "0", "0", "0"};
                     }),
                     false, "Points are on a straight line", CurveTab::Geometry},
        GeometryCase{"circle defaults", Make<CircleDefinition, CircleTexts>(kNoEdit), false,
                     "Invalid circle radius", CurveTab::Geometry},
        GeometryCase{"circle preview radius", Make<CircleDefinition, CircleTexts>(kNoEdit), true,
                     "Invalid Circle Radius", CurveTab::Geometry},
        GeometryCase{"circle null vector", Make<CircleDefinition, CircleTexts>([](auto& t) {
                         t.radius = "1";
                         t.direction = 1;
                         // With direction 1 the normal comes from this vector, so a null one
                         // leaves the circle without a plane. The failure names the Orientation
                         // tab, where the vector is typed.
                         t.normal = {"0", "0", "0"};
                     }),
                     false, "Null direction vector (Nx,Ny,Nz)", CurveTab::Orientation},
        GeometryCase{"circle preview null vector", Make<CircleDefinition, CircleTexts>([](auto& t) {
                         t.radius = "1";
                         t.direction = 1;
                         t.normal = {"0", "0", "0"};
                     }),
                     true, "Null Direction Vector (Nx,Ny,Nz)", CurveTab::Orientation},
        GeometryCase{"circle null vector with angles",
                     Make<CircleDefinition, CircleTexts>([](auto& t) {
                         t.radius = "1";
                         // The same null vector is harmless here, because direction is left at its
                         // default and the plane comes from the angles.
                         t.normal = {"0", "0", "0"};
                     }),
                     false, "", CurveTab::Geometry},
        GeometryCase{"circle three points in line",
                     Make<CircleDefinition, CircleTexts>([](auto& t) { t.option = 1; }), false,
                     "Points are on a straight line", CurveTab::Geometry},
        GeometryCase{"helix defaults", Make<HelixDefinition, HelixTexts>(kNoEdit), false,
                     "Invalid helix radius", CurveTab::Geometry},
        GeometryCase{"helix preview radius", Make<HelixDefinition, HelixTexts>(kNoEdit), true,
                     "Invalid Helix Radius", CurveTab::Geometry},
        GeometryCase{"helix zero turns",
                     Make<HelixDefinition, HelixTexts>([](auto& t) { t.radius = "1"; }), false,
                     "Invalid number of turns", CurveTab::Geometry},
        GeometryCase{"helix flat several turns", Make<HelixDefinition, HelixTexts>([](auto& t) {
                         ValidHelix(t);
                         // Without pitch the second turn would lie exactly on the first.
                         t.pitch = "0";
                     }),
                     false, "Invalid pitch", CurveTab::Geometry},
        GeometryCase{"helix preview flat several turns",
                     Make<HelixDefinition, HelixTexts>([](auto& t) {
                         ValidHelix(t);
                         t.pitch = "0";
                     }),
                     true, "Invalid Pitch", CurveTab::Geometry},
        GeometryCase{"helix flat one turn", Make<HelixDefinition, HelixTexts>([](auto& t) {
                         ValidHelix(t);
                         t.pitch = "0";
                         // A single flat turn does not run over itself, so a zero pitch is
                         // allowed.
                         t.turns = "1";
                     }),
                     false, "", CurveTab::Geometry},
        GeometryCase{"helix negative pitch", Make<HelixDefinition, HelixTexts>([](auto& t) {
                         ValidHelix(t);
                         // The sign of the pitch is free; what matters is that it is not zero when
                         // there are several turns.
                         t.pitch = "-0.05";
                     }),
                     false, "", CurveTab::Geometry},
        GeometryCase{"helix null axis", Make<HelixDefinition, HelixTexts>([](auto& t) {
                         ValidHelix(t);
                         t.direction = 1;
                         t.axis = {"0", "0", "0"};
                     }),
                     false, "Null direction vector (Nx,Ny,Nz)", CurveTab::Orientation},
        GeometryCase{"helix ends turns below one", Make<HelixDefinition, HelixTexts>([](auto& t) {
                         t.option = 1;
                         t.radius2 = "1";
                         // A helix by its ends takes whole turns, rounded up: -0.5 would become
                         // zero turns, whereas -1.5 still gives -1.
                         t.turns2 = "-0.5";
                     }),
                     false, "Invalid number of turns", CurveTab::Geometry},
        GeometryCase{"helix ends same points", Make<HelixDefinition, HelixTexts>([](auto& t) {
                         // Both end points keep their default at the origin, so there is no axis
                         // between them, although radius and turns are valid.
                         t.option = 1;
                         t.radius2 = "1";
                         t.turns2 = "2";
                     }),
                     false, "Start Point equal to End Point", CurveTab::Geometry},
        GeometryCase{"helix past the turns a wire holds",
                     Make<HelixDefinition, HelixTexts>([](auto& t) {
                         ValidHelix(t);
                         // One more than 65535, the largest segment count of a wire. The message
                         // must blame the turns on the Geometry tab, not the segment count.
                         t.turns = "65536";
                     }),
                     false, "Invalid number of turns", CurveTab::Geometry},
        GeometryCase{"archimedean defaults", Spiral(false, kNoEdit), false, "Invalid pitch",
                     CurveTab::Geometry},
        GeometryCase{"archimedean preview pitch", Spiral(false, kNoEdit), true, "Invalid Pitch",
                     CurveTab::Geometry},
        GeometryCase{"archimedean zero start radius",
                     Spiral(false,
                            [](auto& t) {
                                ValidSpiral(t);
                                // An Archimedean spiral may begin in its centre; the logarithmic
                                // one below is refused with its default radius.
                                t.radius = "0";
                            }),
                     false, "", CurveTab::Geometry},
        GeometryCase{"archimedean zero turns",
                     Spiral(false,
                            [](auto& t) {
                                ValidSpiral(t);
                                t.turns = "0";
                            }),
                     true, "Invalid Number of Turns", CurveTab::Geometry},
        GeometryCase{"logarithmic defaults", Spiral(true, kNoEdit), false, "Invalid start radius",
                     CurveTab::Geometry},
        GeometryCase{"logarithmic preview radius", Spiral(true, kNoEdit), true,
                     "Invalid Start Radius", CurveTab::Geometry},
        GeometryCase{"logarithmic zero pitch",
                     Spiral(true,
                            [](auto& t) {
                                ValidSpiral(t);
                                // The logarithmic spiral has its own wording, "start pitch" where
                                // the Archimedean one says "pitch".
                                t.pitch = "0";
                            }),
                     false, "Invalid start pitch", CurveTab::Geometry},
        GeometryCase{"logarithmic negative pitch",
                     Spiral(true,
                            [](auto& t) {
                                ValidSpiral(t);
                                // As with the helix, a negative pitch is accepted and only zero is
                                // refused.
                                t.pitch = "-0.01";
                            }),
                     false, "", CurveTab::Geometry}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// ---------------------------------------------------------------------------
// Geometry that comes out
// ---------------------------------------------------------------------------

TEST_F(CurveCoreTest, LineByDirectionEndsWhereTheAnglesPoint)
{
    // Option 1 gives the line by angles and a length. A theta of 90 degrees points along x, so a
    // length of 2 ends at (2, 0, 0).
    LineTexts t;
    t.option = 1;
    t.theta = "90";
    t.length = "2";
    const CurveOkOutcome out = Ok(LineDefinition(t, 1.0));
    ASSERT_FALSE(out.failure);
    // A tolerance is needed because the cosine of 90 degrees is not exactly zero in doubles.
    ExpectPointNear(out.appended->End, {2, 0, 0}, 1e-12);
    // Asserted before the elements are read, so a shorter list ends the test instead of being
    // indexed past its end.
    ASSERT_EQ(out.appended->DefiningValues.size(), 3u);
    EXPECT_NEAR(out.appended->DefiningValues[0], 0.0, 1e-15);
    // The wire keeps the typed 90 degrees in radians.
    EXPECT_NEAR(out.appended->DefiningValues[1], std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(out.appended->DefiningValues[2], 2.0, 1e-15);
}

// The three points lie on the unit circle about the origin, and half of its circumference is pi.
TEST_F(CurveCoreTest, HalfCircleArcHasLengthPi)
{
    ThreePointTexts t;
    t.points = {"1", "0", "0", "0", "1", "0", "-1", "0", "0"};
    const CurveOkOutcome out = Ok(ArcDefinition(t, 1.0));
    ASSERT_FALSE(out.failure);
    EXPECT_NEAR(out.appended->Length(), std::numbers::pi, 1e-12);
    ExpectPointNear(out.appended->End, {-1, 0, 0}, 1e-12);
}

// The typed end (0, 2, 0) is two units from the centre, the start only one. The start sets the
// radius, so the arc stops at (0, 1, 0), in the direction of the typed end.
TEST_F(CurveCoreTest, ArcFromStartAboutCentreEndsOnTheCircle)
{
    ThreePointTexts t;
    t.option = 1;
    t.points = {"1", "0", "0", "0", "0", "0", "0", "2", "0"};
    const CurveOkOutcome out = Ok(ArcDefinition(t, 1.0));
    ASSERT_FALSE(out.failure);
    ExpectPointNear(out.appended->End, {0, 1, 0}, 1e-12);
    // The end is kept as typed beside the computed one, so that Modify can show the user's own
    // numbers again.
    EXPECT_EQ(out.appended->DefiningValues, (std::vector<double>{0, 2, 0}));
}

// With radius, pitch and turns all 1 the radius grows by the factor e in one turn. The start (1,
// 0, 0) is one radius from a centre at the origin, and after a full turn the end is again on the x
// axis.
TEST_F(CurveCoreTest, LogarithmicSpiralOfOneTurnEndsAtE)
{
    SpiralTexts t;
    t.p1 = {"1", "0", "0"};
    t.radius = "1";
    t.pitch = "1";
    t.turns = "1";
    const CurveOkOutcome out = Ok(SpiralDefinition(true, t, 1.0));
    ASSERT_FALSE(out.failure);
    ExpectPointNear(out.appended->End, {std::exp(1.0), 0, 0}, 1e-12);
}

// The factor goes in twice, through AppSettings into Units() and as the definition's argument. 250
// mm becomes 0.25 m, or 2.502 segments at ten per wavelength, rounded up to 3.
TEST_F(CurveCoreTest, LengthsAreTypedInTheLengthUnit)
{
    AppSettings.LengthUnitFactor = 1000.0;  // millimetres
    LineTexts t = VerticalLine();
    t.p2[2] = "250";
    const CurveOkOutcome out = Ok(LineDefinition(t, 1000.0));
    ASSERT_FALSE(out.failure);
    ExpectPointNear(out.appended->End, {0, 0, 0.25}, 1e-15);
    EXPECT_EQ(out.appended->N, 3);
}

// ---------------------------------------------------------------------------
// Automatic counts of the dialogs' own rules
// ---------------------------------------------------------------------------

TEST_F(CurveCoreTest, CircleCountFollowsItsCircumferenceAndKeepsTwo)
{
    const double wavelength = 2 * std::numbers::pi / AppSettings.MaxWaveNumber;
    CircleTexts t;
    // The radius is chosen for a circumference of 1.05 wavelengths. That makes 10.5 segments,
    // rounded up to 11, and stays well away from a whole number, where rounding in the text could
    // tip the result.
    t.radius = FloatToText(1.05 * wavelength / (2 * std::numbers::pi));
    EXPECT_EQ(AutomaticCount(CircleDefinition(t, 1.0), Units()), 11);
    // The circumference is about 0.6 mm, for which the length alone would give one segment. The
    // circle's own rule raises it to two.
    t.radius = "0.0001";
    EXPECT_EQ(AutomaticCount(CircleDefinition(t, 1.0), Units()), 2);
}

// Turns are rounded up to a whole number so that the helix arrives at the end point: 2.3 becomes 3
// and -1.5 becomes -1.
TEST_F(CurveCoreTest, HelixByEndsTakesWholeTurnsAndEndsOnTheEndPoint)
{
    HelixTexts t;
    t.option = 1;
    t.p2 = {"0", "0", "1"};
    t.radius2 = "0.1";
    t.turns2 = "2.3";
    CurveOkOutcome out = Ok(HelixDefinition(t, 1.0));
    ASSERT_FALSE(out.failure);
    const auto& helix = static_cast<const Helix&>(*out.appended);
    EXPECT_EQ(helix.Turns, 3.0);
    // Compared exactly, so the end must be the typed point itself and not one worked out with
    // rounding errors.
    EXPECT_EQ(helix.End, (Wire::Point3{0, 0, 1}));
    t.turns2 = "-1.5";
    out = Ok(HelixDefinition(t, 1.0));
    ASSERT_FALSE(out.failure);
    EXPECT_EQ(static_cast<const Helix&>(*out.appended).Turns, -1.0);
    // The parameter range is one full turn, 2 pi, and stays positive; the sense of winding is left
    // to the sign of Turns.
    EXPECT_NEAR(out.appended->T1, 2 * std::numbers::pi, 1e-12);
    EXPECT_EQ(out.appended->End, (Wire::Point3{0, 0, 1}));
}

// The wire is about 127 mm long, which by length alone would need two segments for 20 turns. One
// segment per turn is the lower limit, so the count is 20; half a turn still gets one.
TEST_F(CurveCoreTest, ShortManyTurnsCurvesGetASegmentPerTurn)
{
    HelixTexts h;
    ValidHelix(h);
    h.radius = "0.001";
    h.pitch = "0.001";
    h.turns = "20";
    EXPECT_EQ(AutomaticCount(HelixDefinition(h, 1.0), Units()), 20);
    h.turns = "0.5";
    EXPECT_EQ(AutomaticCount(HelixDefinition(h, 1.0), Units()), 1);

    SpiralTexts s;
    s.radius = "0.001";
    s.pitch = "0.0001";
    // About 97 mm of wire would need one segment by its length. The 10.2 turns decide instead and
    // are rounded up to 11.
    s.turns = "10.2";
    EXPECT_EQ(AutomaticCount(SpiralDefinition(false, s, 1.0), Units()), 11);
    s.turns = "1";
    EXPECT_EQ(AutomaticCount(SpiralDefinition(false, s, 1.0), Units()), 1);
}

// ---------------------------------------------------------------------------
// Modify: the texts of a wire build the same wire again
// ---------------------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    // Builds the first wire, as if the user had typed it into an empty dialog.
    std::function<std::unique_ptr<CurveDefinition>()> original;
    // The definition made from the texts that show the wire.
    std::function<std::unique_ptr<CurveDefinition>(const Wire&)> again;
};

// Each case runs the whole way from texts to wire, back to texts and on to a second wire.
class ModifyRoundTrip : public CurveCoreTest,
                        public ::testing::WithParamInterface<RoundTripCase> {};

// The two wires are compared and not the texts, since a value may be written in more than one way
// and still mean the same.
TEST_P(ModifyRoundTrip, TextsOfAWireRebuildIt)
{
    const RoundTripCase& c = GetParam();
    CurveFrameTexts frame = ValidFrame();
    // The frame's values are set away from plain defaults, so that one dropped on the way back
    // changes the second wire. The elliptical section is chosen because it uses r2.
    frame.seg = "7";
    frame.section = 3;
    frame.r2 = "0.5";
    frame.res = "1.74e-8";
    frame.eps = "2.5";
    frame.mu = "1.5";
    frame.thickness = "0.25";
    const CurveOkOutcome first = Ok(*c.original(), frame);
    ASSERT_FALSE(first.failure) << first.failure->message.toStdString();
    // The reference stays in use after the second OK has appended to the same list.
    const Wire& w = *first.appended;

    CurveFrameTexts shown = FrameTextsFromWire(w, AppSettings.RadiusUnitFactor);
    EXPECT_EQ(shown.seg.toStdString(), "7");
    EXPECT_EQ(shown.section, 3);
    // The typed resistivity of 1.74e-8 must be recognised as an entry of the material list.
    EXPECT_EQ(MaterialItemOf(w.Resistivity), 8);  // "Copper"
    // Geometry and frame both come from the wire now; nothing of the original texts is used again.
    const CurveOkOutcome second = Ok(*c.again(w), shown);
    ASSERT_FALSE(second.failure) << second.failure->message.toStdString();
    const Wire& v = *second.appended;
    EXPECT_EQ(v.Kind, w.Kind);
    EXPECT_EQ(v.N, w.N);
    // The small tolerance allows for the way through degrees and decimal texts.
    ExpectPointNear(v.Start, w.Start, 1e-13);
    ExpectPointNear(v.End, w.End, 1e-13);
    EXPECT_NEAR(v.T1, w.T1, 1e-13);
    // Must hold before the loop, which reads both lists by the same index.
    ASSERT_EQ(v.DefiningValues.size(), w.DefiningValues.size());
    for (std::size_t i = 0; i < w.DefiningValues.size(); ++i)
        EXPECT_NEAR(v.DefiningValues[i], w.DefiningValues[i], 1e-13) << i;
    EXPECT_DOUBLE_EQ(v.A, w.A);
    EXPECT_DOUBLE_EQ(v.B, w.B);
    EXPECT_DOUBLE_EQ(v.CoatingThickness, w.CoatingThickness);
    EXPECT_DOUBLE_EQ(v.CoatingPermittivity, 2.5);
    EXPECT_DOUBLE_EQ(v.CoatingPermeability, 1.5);
}

namespace {

// Joins a definition class, the wire class it builds and the function that turns such a wire back
// into texts. The static_cast relies on Def producing a Class, so the template arguments must
// match. Both directions use the length factor 1.0.
template <typename Def, typename Class, typename Texts>
RoundTripCase Trip(const char* name, std::function<void(Texts&)> edit,
                   Texts (*fromWire)(const Class&, double, Texts))
{
    return RoundTripCase{name, Make<Def, Texts>(edit), [fromWire](const Wire& w) {
                             return std::make_unique<Def>(
                                 fromWire(static_cast<const Class&>(w), 1.0, Texts{}), 1.0);
                         }};
}

// Spirals need their own helper because the log flag goes to the definition, not into the texts;
// the same flag must be used for the first and the second build.
RoundTripCase SpiralTrip(const char* name, bool log)
{
    const auto edit = [](SpiralTexts& t) {
        // Start, angles and rotation are all uneven values, so that two swapped fields would not
        // go unnoticed.
        t.p1 = {"0.3", "-0.2", "0.1"};
        t.radius = "0.1";
        t.pitch = "0.05";
        t.turns = "2.5";
        t.theta = "30";
        t.phi = "45";
        t.rotation = "10";
    };
    return RoundTripCase{
        name,
        [log, edit] {
            SpiralTexts t;
            edit(t);
            return std::make_unique<SpiralDefinition>(log, t, 1.0);
        },
        [log](const Wire& w) {
            return std::make_unique<SpiralDefinition>(
                log, SpiralTextsFromWire(static_cast<const SpiralCurve&>(w), 1.0, {}), 1.0);
        }};
}

}  // namespace

// Each way of defining a curve has its own case, since the option and direction must be recovered
// from the wire along with the numbers.
INSTANTIATE_TEST_SUITE_P(
    CurveDialogs, ModifyRoundTrip,
    ::testing::Values(
        Trip<LineDefinition, Linear, LineTexts>(
            "line two points",
            [](auto& t) {
                t.p2 = {"0.5", "0.25", "1"};
            },
            LineTextsFromWire),
        Trip<LineDefinition, Linear, LineTexts>(
            "line direction",
            [](auto& t) {
                // The start is moved off the origin and the angles are no multiples of 90 degrees,
                // so start, theta and phi each affect the end.
                t.option = 1;
                t.p1 = {"0.1", "0", "0"};
                t.theta = "33";
                t.phi = "12";
                t.length = "0.7";
            },
            LineTextsFromWire),
        Trip<ArcDefinition, ArcCurve, ThreePointTexts>(
            "arc three points",
            [](auto& t) { t.points = {"1", "0", "0", "0", "1", "0", "-1", "0", "0.2"}; },
            ArcTextsFromWire),
        Trip<ArcDefinition, ArcCurve, ThreePointTexts>(
            "arc start centre end",
            [](auto& t) {
                t.option = 1;
                // The end lies off the circle, at 2 instead of 1, so the typed point has to
                // survive in the wire's defining values.
                t.points = {"1", "0", "0", "0", "0", "0", "0", "2", "0"};
            },
            ArcTextsFromWire),
        Trip<QuadraticDefinition, Quadratic, ThreePointTexts>(
            "quadratic", [](auto& t) { t.points = {"0", "0", "0", "1", "1", "0", "2", "0", "0"}; },
            QuadraticTextsFromWire),
        Trip<CircleDefinition, Circle, CircleTexts>(
            "circle angles",
            [](auto& t) {
                t.points[0] = "0.2";
                t.radius = "0.3";
                t.theta = "40";
                t.phi = "70";
                t.rotation = "15";
            },
            CircleTextsFromWire),
        Trip<CircleDefinition, Circle, CircleTexts>(
            "circle three points",
            [](auto& t) {
                t.option = 1;
                t.points = {"1", "0", "0", "0", "1", "0", "-1", "0", "0.5"};
            },
            CircleTextsFromWire),
        Trip<CircleDefinition, Circle, CircleTexts>(
            "circle vector",
            [](auto& t) {
                t.radius = "0.3";
                t.direction = 1;
                // Not of unit length, and with three different components, so an exchange of two
                // axes would be seen.
                t.normal = {"1", "2", "3"};
                t.rotation = "20";
            },
            CircleTextsFromWire),
        Trip<HelixDefinition, Helix, HelixTexts>(
            "helix angles",
            [](auto& t) {
                ValidHelix(t);
                t.theta = "20";
                t.phi = "30";
                t.rotation = "40";
            },
            HelixTextsFromWire),
        Trip<HelixDefinition, Helix, HelixTexts>(
            "helix ends",
            [](auto& t) {
                t.option = 1;
                t.p2 = {"0.1", "0.2", "1"};
                t.radius2 = "0.1";
                // Becomes -2 whole turns in the first wire; the second must have the same range
                // and not lose another turn.
                t.turns2 = "-2.5";
                t.rotation2 = "30";
            },
            HelixTextsFromWire),
        Trip<HelixDefinition, Helix, HelixTexts>(
            "helix vector",
            [](auto& t) {
                ValidHelix(t);
                t.direction = 1;
                t.axis = {"0", "1", "1"};
                t.rotation = "5";
            },
            HelixTextsFromWire),
        SpiralTrip("archimedean spiral", false), SpiralTrip("logarithmic spiral", true)),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// The wire holds metres, and showing it in millimetres multiplies by 1000. The default normal (0,
// 0, 1) is treated like a point and appears as (0, 0, 1000); a common factor does not change the
// direction it stands for.
TEST_F(CurveCoreTest, CircleVectorIsShownInTheLengthUnit)
{
    CircleTexts t;
    t.radius = "0.5";
    t.direction = 1;
    const CurveOkOutcome out = Ok(CircleDefinition(t, 1.0));
    ASSERT_FALSE(out.failure);
    const CircleTexts shown =
        CircleTextsFromWire(static_cast<const Circle&>(*out.appended), 1000.0, {});
    EXPECT_EQ(shown.direction, 1);
    EXPECT_EQ(shown.normal[0].toStdString(), "0");
    EXPECT_EQ(shown.normal[1].toStdString(), "0");
    EXPECT_EQ(shown.normal[2].toStdString(), "1000");
    EXPECT_EQ(shown.radius.toStdString(), "500");
}

}  // namespace
