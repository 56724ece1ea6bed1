// Modify (one wire through its curve dialog, or the wires of a selection box
// through Modify Wires) and Stack Wires, run through their actions with the
// dialogs driven through their controls.
#include "test_workspace_fixture.h"

#include "modal_helpers.h"

#include "dialogs/curves/CurveCore.h"
#include "dialogs/curves/TForm_Circle.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/shapes/TForm_Modify.h"
#include "dialogs/shapes/TForm_Stack.h"
#include "model/Circle.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using testsupport::WhenModal;

// Differs from the clWhite foreground set in SetUp, so a test can tell a wire that kept its colour
// from one given the foreground colour by a command.
constexpr platform::Color kOwnColor = 0x123456;

std::unique_ptr<WireSource> Source(double amplitude = 1.0)
{
    auto s = std::make_unique<WireSource>();
    s->Amplitude = amplitude;
    return s;
}

// Sets only the kind and the resistance; the port marker tests pass 0 for `r`, because they look
// at the kind and the segment alone.
std::unique_ptr<WireLoad> Load(std::int32_t kind, double r = 50.0)
{
    auto l = std::make_unique<WireLoad>();
    l->Kind = kind;
    l->R = r;
    return l;
}

// Lists the model's wires in list order, which several tests compare by pointer. The pointers are
// borrowed from the list, so take a new vector after a command or an undo that may have replaced
// wires.
std::vector<Wire*> Wires()
{
    std::vector<Wire*> all;
    for (Wire* w = ModelWireList->Head(); w; w = w->Next)
        all.push_back(w);
    return all;
}

// Recounts the segments wire by wire, as an independent check on the total that
// ModelWireList->Total() reports after a command has added, replaced or renumbered wires.
int SumOfCounts()
{
    int n = 0;
    for (const Wire* w : Wires())
        n += w->N;
    return n;
}

// A test builds wires, picks them with Select or BoxAround, then triggers the menu action through
// RunWithDialog, whose callback works the dialog's controls. The selection lives in the globals
// CurrentWire and SelectionBoxActive, so a test has to set it after the wires exist and before the
// action runs.
class ModifyStack : public WorkspaceTest {
protected:
    // The base fixture comes first, then the settings the workspace starts with, and the dialogs
    // last because they are built on the window.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        AppSettings.LengthUnitFactor = 1.0;
        // Lengths are typed in metres but radii in thousandths of one: "2" in a radius edit
        // becomes 0.002 in the wire.
        AppSettings.RadiusUnitFactor = 1000.0;
        AppSettings.EnvironmentKind = 0;
        AppSettings.MaxWaveNumber = 2.0 * std::numbers::pi;  // 1 m at the highest frequency
        AppSettings.ForegroundColor = platform::clWhite;
        StartWorkspace(800, 600);
        line = std::make_unique<TForm_Line>(window.get());
        modify = std::make_unique<TForm_Modify>(window.get());
        stack = std::make_unique<TForm_Stack>(window.get());
    }

    // The dialogs were built on the window, so they are destroyed while it still exists, before
    // the base fixture tears down.
    void TearDown() override
    {
        line.reset();
        modify.reset();
        stack.reset();
        WorkspaceTest::TearDown();
    }

    // Hands back the pointer it was given, so it can wrap an AddLine call.
    static Wire* Colored(Wire* w)
    {
        w->Color = kOwnColor;
        return w;
    }

    // Results of a currents run and stored factors (with their files, which
    // the undo snapshot copies), to see them dropped.
    void MarkResults()
    {
        Touch("current.tmp");
        Touch("ngf.tmp");
        window->UpdateResultsState(0);
        window->UpdateResultsState(1);
        // Stored factors are kept only while their option is on, and the
        // Setup page shows it (the commands apply the page first).
        AppSettings.NgfEnabled = 1;
        AppSettings.NgfReady = 1;
        window->WriteSetupPageFromSettings();
    }

    // True only when both kinds of results are gone. Its negation would also hold if just one of
    // them survived, so tests that expect results to be kept check the two fields separately.
    bool ResultsDropped() const
    {
        return AppSettings.CurrentsDone == 0 && AppSettings.NgfReady == 0;
    }

    // A selection box in the XY plane view between two model points.
    void BoxAround(float x1, float y1, float x2, float y2)
    {
        // The view is switched before PointOf turns the corners into canvas points, since those
        // points belong to the view that is shown.
        window->View_XYPlaneExecute();
        const platform::CanvasPoint a = PointOf(x1, y1, 0), b = PointOf(x2, y2, 0);
        AppSettings.SelectionStart = {a.x, a.y};
        AppSettings.SelectionEnd = {b.x, b.y};
        SelectionBoxActive = 1;
        // No single wire stays selected, so the commands work on the box and not on a wire left
        // over from an earlier step. The menus are updated after both globals are set.
        CurrentWire = nullptr;
        window->UpdateSelectionMenus(1);
    }

    // Leaves SelectionBoxActive as it is; a test that has drawn a box cannot rely on this call to
    // end it.
    void Select(Wire* w)
    {
        CurrentWire = w;
        window->UpdateSelectionMenus(1);
    }

    // Runs `action` and answers the dialog it opens with `inDialog`; a
    // dialog left open is closed with Cancel. True when a dialog came up.
    bool RunWithDialog(QAction* action, std::function<void(QDialog&)> inDialog)
    {
        bool shown = false;
        // Armed before the trigger, because trigger() does not return while the modal dialog is
        // open. `shown` is captured by reference and read after the dialog has closed.
        WhenModal(
            [&shown, inDialog](QDialog& d) {
                shown = true;
                inDialog(d);
            },
            mrCancel);
        action->trigger();
        QCoreApplication::processEvents();
        return shown;
    }

    // Runs `action` where no dialog may open: one that does is recorded
    // and closed.
    bool OpensNoDialog(QAction* action)
    {
        bool shown = false;
        // The timer fires in the event loop of a dialog, if one opens, and otherwise in
        // processEvents below, where no modal widget is active and nothing is recorded. It has to
        // run before this function returns, because it writes to the local `shown`.
        QTimer::singleShot(0, [&shown] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                d->done(mrCancel);
            }
        });
        action->trigger();
        QCoreApplication::processEvents();
        return !shown;
    }

    // Counts exact matches over everything recorded so far, not just the boxes of the last
    // command.
    int Warnings(const QString& text) const
    {
        int n = 0;
        for (const auto& s : dialogs.shown)
            if (s.text == text)
                ++n;
        return n;
    }

    // Cumulative as well: a test with several refusals compares with the count taken before, or
    // expects the running sum.
    int Errors() const
    {
        int n = 0;
        for (const auto& s : dialogs.shown)
            if (s.kind == platform::MessageKind::Error)
                ++n;
        return n;
    }

    // Ticks a check box of Modify Wires and writes its edit.
    static void Tick(QCheckBox* box, QLineEdit* edit = nullptr, const QString& text = QString())
    {
        // Without an edit just the box is ticked, which suits a box such as CheckBox_Section whose
        // edits the test fills itself.
        box->setChecked(true);
        if (edit)
            edit->setText(text);
    }

    // Fills Stack Wires with the Z axis (or a custom theta), the spacing,
    // number and position, and presses OK.
    void StackOk(const QString& number, int position, const QString& spacing = "1",
                 const QString& customTheta = QString())
    {
        // An empty theta stands for the Z axis, button 2; any other text, even one that is no
        // number, picks the custom direction, button 3, and goes into its edit. OK is pressed
        // last, once all the inputs are in place.
        if (customTheta.isEmpty()) {
            stack->RadioGroup_StackAxis->Button(2)->click();
        } else {
            stack->RadioGroup_StackAxis->Button(3)->click();
            stack->Edit_theta->setText(customTheta);
        }
        stack->Edit_StackDistance->setText(spacing);
        stack->Edit_StackNumber->setText(number);
        // The index has the meaning given in StackCase: 0 centred, 1 forward, 2 backward.
        stack->RadioGroup_StackPosition->Button(position)->click();
        stack->Button_OK->click();
    }

    testsupport::SettingsGuard settings;
    std::unique_ptr<TForm_Line> line;
    std::unique_ptr<TForm_Modify> modify;
    std::unique_ptr<TForm_Stack> stack;
};

// ---- Modify of one wire through its curve dialog ----

TEST_F(ModifyStack, ModifiedWireGoesLastWithItsSourceAndUndoBringsTheOldOneBack)
{
    TForm_Main& w = *window;
    Wire* first = Colored(AddLine(0, 0, 0, 0, 0, 1, 5));
    // Segment indices start at 0, so of the five segments the source sits on the middle one and
    // the load on the last.
    first->SetSource(Source(2.0), 2);
    first->SetLoad(Load(LoadKind::SeriesRL), 4);
    Wire* second = AddLine(1, 0, 0, 1, 0, 1, 5);
    MarkResults();
    Select(first);

    // Read inside the callback, while the dialog is open, and compared after it has closed.
    QString caption, shownZ2;
    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog& d) {
        caption = d.windowTitle();
        shownZ2 = line->Edit_Z2->text();
        line->Edit_Z2->setText("2");
        line->Edit_seg->setText("11");
        line->Button_OK->click();
    }));

    EXPECT_EQ(caption, "Modify");
    EXPECT_EQ(shownZ2, "1");
    // The modified wire is looked up by its place at the end and not through `first`, which the
    // command takes out of its old position.
    const std::vector<Wire*> after = Wires();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], second);
    Wire* modified = after[1];
    EXPECT_DOUBLE_EQ(modified->End[2], 2.0);
    EXPECT_EQ(modified->N, 11);
    EXPECT_EQ(modified->Color, AppSettings.ForegroundColor);
    // Segment s of 5 goes to floor(11 (s + 1) / 6): 2 to 5, 4 to 9.
    ASSERT_NE(modified->FindSource(5), nullptr);
    // Rounding is downwards: 11 x 3 / 6 = 5.5 gives segment 5, and 11 x 5 / 6 = 9.17 gives segment
    // 9.
    EXPECT_DOUBLE_EQ(modified->FindSource(5)->Amplitude, 2.0);
    EXPECT_EQ(modified->CountSources(), 1);
    ASSERT_NE(modified->FindLoad(9), nullptr);
    EXPECT_EQ(modified->CountLoads(), 1);
    EXPECT_EQ(ModelWireList->Total(), SumOfCounts());
    EXPECT_TRUE(ResultsDropped());
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_TRUE(w.ToolButton_Undo->isEnabled());

    w.Edit_Undo->trigger();
    // Read anew after the undo. The old wire has to be back in first place with its length, count,
    // colour and source, not merely present somewhere in the list.
    const std::vector<Wire*> restored = Wires();
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_DOUBLE_EQ(restored[0]->End[2], 1.0);
    EXPECT_EQ(restored[0]->N, 5);
    EXPECT_EQ(restored[0]->Color, kOwnColor);
    ASSERT_NE(restored[0]->FindSource(2), nullptr);
    EXPECT_DOUBLE_EQ(restored[0]->FindSource(2)->Amplitude, 2.0);
}

TEST_F(ModifyStack, ACircleOpensTheCircleDialogAndKeepsItsMarker)
{
    TForm_Main& w = *window;
    // The fixture makes no circle dialog, so the test makes its own before triggering Modify.
    // Being a local, it is gone before TearDown even when an assertion ends the test early.
    auto circleForm = std::make_unique<TForm_Circle>(window.get());
    auto c = std::make_unique<Circle>();
    c->SetSectionAndMaterial(12, 0, 1e-3, 0, 0, 1, 1, 0);
    c->SetByCenterRadiusAngles(0, 0, 0, 0.3, 0, 0, 0, true);
    c->SetLoad(Load(LoadKind::PortMarker, 0.0), 6);
    // Taken before the move on the next line hands ownership to the list; `c` is null from then
    // on.
    Wire* old = c.get();
    ModelWireList->Append(std::move(c));
    AddLine(1, 0, 0, 1, 0, 1, 5);
    Select(old);

    QString caption, radius;
    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog& d) {
        caption = d.windowTitle();
        radius = circleForm->Edit_Radius->text();
        circleForm->Edit_seg->setText("24");
        circleForm->Button_OK->click();
    }));

    EXPECT_EQ(caption, "Modify");
    EXPECT_EQ(radius, "0.3");
    const std::vector<Wire*> after = Wires();
    ASSERT_EQ(after.size(), 2u);
    const Wire* modified = after[1];
    EXPECT_EQ(modified->Kind, WireKind::Circle);
    EXPECT_EQ(modified->N, 24);
    // floor(24 x 7 / 13) = 12.
    ASSERT_NE(modified->FindLoad(12), nullptr);
    EXPECT_EQ(modified->FindLoad(12)->Kind, LoadKind::PortMarker);
    // 24 segments of the modified circle plus the 5 of the untouched line.
    EXPECT_EQ(ModelWireList->Total(), 29);
    circleForm.reset();
}

TEST_F(ModifyStack, CancelKeepsTheModelTheResultsAndTheEarlierUndo)
{
    TForm_Main& w = *window;
    Wire* a = AddLine(0, 0, 0, 0, 0, 1, 5);
    // The snapshot holds `a` alone, and `b` is added after it. If the cancelled command wrote a
    // snapshot of its own, the undo at the end would give back two wires instead of one.
    ASSERT_TRUE(w.WriteUndoSnapshot());
    w.EnableUndo();
    Wire* b = AddLine(1, 0, 0, 1, 0, 1, 7);
    MarkResults();
    Select(b);

    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog&) {
        line->Edit_Z2->setText("3");
        line->Button_Cancel->click();
    }));

    // Compares pointers, so the wires must be the same objects in the same order, not equal
    // copies.
    EXPECT_EQ(Wires(), (std::vector<Wire*>{a, b}));
    EXPECT_DOUBLE_EQ(b->End[2], 1.0);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    // The snapshot is still the one before the second wire.
    w.Edit_Undo->trigger();
    const std::vector<Wire*> restored = Wires();
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0]->N, 5);
}

TEST_F(ModifyStack, ModifyWithoutAWireOrOffTheWorkspaceOpensNothing)
{
    TForm_Main& w = *window;
    AddLine(0, 0, 0, 0, 0, 1, 5);
    CurrentWire = nullptr;
    EXPECT_TRUE(OpensNoDialog(w.Edit_Modify));
    EXPECT_TRUE(OpensNoDialog(w.Edit_Stack));
    // A selection that is no wire of the model counts as none.
    Linear stray;
    CurrentWire = &stray;
    EXPECT_TRUE(OpensNoDialog(w.Edit_Modify));
    EXPECT_TRUE(OpensNoDialog(w.Edit_Stack));
    // `stray` is a local that was never in the model, so the global must not go on pointing at it.
    CurrentWire = nullptr;

    Select(ModelWireList->Head());
    // Now a real wire is selected, and it is the page alone that keeps the commands from opening a
    // dialog.
    w.PageControl_Main->SetActivePageIndex(0);
    EXPECT_TRUE(OpensNoDialog(w.Edit_Modify));
    EXPECT_TRUE(OpensNoDialog(w.Edit_Stack));
    // A command that opened nothing must not have written an undo snapshot on the way either.
    EXPECT_FALSE(w.UndoSnapshotReady());
    EXPECT_EQ(Wires().size(), 1u);
}

// ---- Modify Wires on a selection box ----

struct StackCountCase {
    const char* name;
    double length;        // metres, at 1 m wavelength
    std::uint16_t n;      // segments before
    std::uint16_t s;      // segment of the source before
    bool perWavelength;   // else per wire
    const char* value;    // the edit's text
    std::uint16_t count;  // segments after
    std::uint16_t moved;  // segment of the source after
};

// Runs one body over the table below, with the fixture's helpers and dialogs at hand.
class ModifyCount : public ModifyStack, public ::testing::WithParamInterface<StackCountCase> {};

TEST_P(ModifyCount, NewCountAndRenumberedSource)
{
    const StackCountCase& c = GetParam();
    TForm_Main& w = *window;
    Wire* wire = Colored(AddLine(0, 0, 0, c.length, 0, 0, c.n));
    wire->SetSource(Source(), c.s);
    // Lies at y = 0.5, above the box that ends at y = 0.1, so its count has to stay 3.
    Wire* outside = AddLine(0, 0.5, 0, 0.1, 0.5, 0, 3);
    MarkResults();
    BoxAround(-0.1f, 0.1f, static_cast<float>(c.length) + 0.1f, -0.1f);

    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog&) {
        if (c.perWavelength)
            Tick(modify->CheckBox_SegsWL, modify->Edit_SegsWL, c.value);
        else
            Tick(modify->CheckBox_SegsWire, modify->Edit_SegsWire, c.value);
        modify->Button_OK->click();
    }));

    EXPECT_EQ(wire->N, c.count);
    // A straight wire divides T1 by the count plus one; the closed circle tested further down
    // divides by the count itself.
    EXPECT_DOUBLE_EQ(wire->Step, wire->T1 / (c.count + 1.0));
    ASSERT_NE(wire->FindSource(c.moved), nullptr);
    EXPECT_EQ(wire->CountSources(), 1);
    EXPECT_EQ(outside->N, 3);
    EXPECT_EQ(ModelWireList->Total(), SumOfCounts());
    // Attributes only: the wire keeps its place and colour.
    EXPECT_EQ(ModelWireList->Head(), wire);
    EXPECT_EQ(wire->Color, kOwnColor);
    EXPECT_TRUE(ResultsDropped());
    EXPECT_EQ(SelectionBoxActive, 0);
    EXPECT_TRUE(w.Undo1->isEnabled());
}

// A count of 0 per wire means ten per wavelength: 1.55 x 10 = 15.5 becomes 16, and source 2 of 5
// goes to floor(16 x 3 / 6) = 8. Twelve per wavelength give 18.6, so 19, and floor(19 x 3 / 6) =
// 9. "3.7" per wire is cut to 3, and source 8 of 9 goes to floor(3 x 9 / 10) = 2. The 0.01 m wire
// would get 0.01 segments and is held at 1, where the source can only be on segment 0.
INSTANTIATE_TEST_SUITE_P(
    BoxModify, ModifyCount,
    ::testing::Values(
        StackCountCase{"ZeroPerWireIsTenPerWavelength", 1.55, 5, 2, false, "0", 16, 8},
        StackCountCase{"TwelvePerWavelength", 1.55, 5, 2, true, "12", 19, 9},
        StackCountCase{"NineToNineteenKeepsTheMiddle", 1.0, 9, 4, false, "19", 19, 9},
        StackCountCase{"FewerSegmentsMoveTheSourceDown", 1.0, 9, 8, false, "3.7", 3, 2},
        StackCountCase{"ShortWireGoesToOneSegment", 0.01, 5, 4, true, "1", 1, 0}),
    [](const ::testing::TestParamInfo<StackCountCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

TEST_F(ModifyStack, CircleStepDividesTheTurnByTheNewCount)
{
    TForm_Main& w = *window;
    auto c = std::make_unique<Circle>();
    c->SetSectionAndMaterial(12, 0, 1e-3, 0, 0, 1, 1, 0);
    c->SetByCenterRadiusAngles(0, 0, 0, 0.3, 0, 0, 0, true);
    c->ExtendViewExtent();
    Wire* circle = c.get();
    ModelWireList->Append(std::move(c));
    BoxAround(-0.5f, 0.5f, 0.5f, -0.5f);

    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog&) {
        Tick(modify->CheckBox_SegsWire, modify->Edit_SegsWire, "24");
        modify->Button_OK->click();
    }));

    EXPECT_EQ(circle->N, 24);
    // The turn closes on itself, so 24 segments make 24 steps, not the 25 a straight wire of that
    // count would have.
    EXPECT_DOUBLE_EQ(circle->Step, 2.0 * std::numbers::pi / 24.0);
}

TEST_F(ModifyStack, DeleteLoadsKeepsPortMarkersAndAttributesReachEveryWire)
{
    TForm_Main& w = *window;
    Wire* a = AddLine(0, 0, 0, 1, 0, 0, 9);
    a->SetLoad(Load(LoadKind::SeriesRL), 1);
    // One load of each kind on the same wire: the deletion has to drop the first and leave this
    // one on its segment.
    a->SetLoad(Load(LoadKind::PortMarker, 0.0), 5);
    a->SetSource(Source(), 3);
    Wire* b = AddLine(0, 0.2, 0, 1, 0.2, 0, 9);
    b->SetSource(Source(), 4);
    BoxAround(-0.1f, 0.3f, 1.1f, -0.1f);

    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog&) {
        Tick(modify->CheckBox_Section);
        // Radius units again: 2 becomes 0.002, and the thickness of 0.5 becomes 0.0005.
        modify->Edit_r1->setText("2");
        Tick(modify->CheckBox_Thickness, modify->Edit_Thickness, "0.5");
        modify->CheckBox_DeleteLoads->setChecked(true);
        modify->Button_OK->click();
    }));

    EXPECT_EQ(a->CountLoads(), 1);
    ASSERT_NE(a->FindLoad(5), nullptr);
    EXPECT_EQ(a->FindLoad(5)->Kind, LoadKind::PortMarker);
    // Sources stay without their tick; counts stay without theirs.
    EXPECT_NE(a->FindSource(3), nullptr);
    EXPECT_NE(b->FindSource(4), nullptr);
    for (const Wire* wire : {a, b}) {
        EXPECT_EQ(wire->N, 9);
        EXPECT_DOUBLE_EQ(wire->A, 0.002);
        EXPECT_DOUBLE_EQ(wire->CoatingThickness, 0.0005);
        EXPECT_DOUBLE_EQ(wire->EquivalentRadius, 0.002);
    }
}

TEST_F(ModifyStack, RecordsLandingOnOneSegmentLeaveTheLaterInThePlaceOfTheEarlier)
{
    TForm_Main& w = *window;
    Wire* wire = AddLine(0, 0, 0, 1, 0, 0, 9);
    // Stays where it is, as floor(3 x 1 / 10) = 0, and so shows that the collision on segment 2
    // does not disturb other records.
    wire->SetSource(Source(1.0), 0);
    wire->SetSource(Source(7.0), 7);                   // floor(3 x 8 / 10) = 2
    wire->SetSource(Source(8.0), 8);                   // floor(3 x 9 / 10) = 2
    wire->SetLoad(Load(LoadKind::SeriesRL, 10.0), 5);  // floor(3 x 6 / 10) = 1
    BoxAround(-0.1f, 0.1f, 1.1f, -0.1f);

    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog&) {
        Tick(modify->CheckBox_SegsWire, modify->Edit_SegsWire, "3");
        modify->Button_OK->click();
    }));

    // One record per segment, as the wire file holds them.
    std::vector<std::pair<int, double>> sources;
    // Walks the records themselves, because a count would not show which of the two colliding
    // sources survived, nor their order.
    for (const WireSource* s = wire->Sources.get(); s; s = s->Next.get())
        sources.emplace_back(s->Segment, s->Amplitude);
    EXPECT_EQ(sources, (std::vector<std::pair<int, double>>{{0, 1.0}, {2, 8.0}}));
    ASSERT_NE(wire->FindLoad(1), nullptr);
    EXPECT_EQ(wire->CountLoads(), 1);
}

TEST_F(ModifyStack, HighResistivityWarnsOncePerWire)
{
    TForm_Main& w = *window;
    // At y = 0, 0.1 and 0.2, all inside a box that reaches up to 0.3.
    for (int i = 0; i < 3; ++i)
        AddLine(0, 0.1 * i, 0, 1, 0.1 * i, 0, 5);
    BoxAround(-0.1f, 0.3f, 1.1f, -0.1f);

    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog&) {
        Tick(modify->CheckBox_res, modify->Edit_res, "1e-4");
        modify->CheckBox_DeleteSources->setChecked(true);
        modify->Button_OK->click();
    }));

    // The message is a warning and not a refusal: it comes up once for each of the three wires,
    // and the new resistivity is still written to all of them.
    EXPECT_EQ(Warnings(CurveMessage::HighResistivity), 3);
    for (const Wire* wire : Wires())
        EXPECT_DOUBLE_EQ(wire->Resistivity, 1e-4);
}

TEST_F(ModifyStack, CountsPastSixteenBitsAreRefusedBeforeAnyWireChanges)
{
    TForm_Main& w = *window;
    // 10 per wavelength fits both wires; 70 per wavelength takes the second
    // past 65535 segments, which must leave the first untouched as well.
    Wire* shortWire = AddLine(0, 0, 0, 1, 0, 0, 5);
    // 1000 m at 70 segments per metre makes 70000.
    Wire* longWire = AddLine(0, 0.2, 0, 1000, 0.2, 0, 5);
    MarkResults();
    BoxAround(-10.0f, 300.0f, 1010.0f, -300.0f);

    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog&) {
        Tick(modify->CheckBox_SegsWL, modify->Edit_SegsWL, "70");
        modify->Button_OK->click();
    }));

    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(shortWire->N, 5);
    EXPECT_EQ(longWire->N, 5);
    EXPECT_EQ(ModelWireList->Total(), 10);
    EXPECT_FALSE(w.UndoSnapshotReady());
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    // After a refusal the box stays active, unlike after a successful command, which ends it.
    EXPECT_EQ(SelectionBoxActive, 1);

    // 60 per wavelength gives each wire a count that fits, but the two
    // together pass the list's 16-bit total.
    Wire* third = AddLine(0, 0.4, 0, 200, 0.4, 0, 5);
    BoxAround(-10.0f, 300.0f, 1010.0f, -300.0f);
    ASSERT_TRUE(RunWithDialog(w.Edit_Modify, [&](QDialog&) {
        Tick(modify->CheckBox_SegsWL, modify->Edit_SegsWL, "60");
        modify->Button_OK->click();
    }));
    EXPECT_EQ(Errors(), 2);
    EXPECT_EQ(longWire->N, 5);
    EXPECT_EQ(third->N, 5);
    EXPECT_EQ(ModelWireList->Total(), 15);
}

// ---- Stack ----

struct StackCase {
    const char* name;
    // The text typed for the number of elements, which includes the original wire: "3" adds two
    // copies.
    const char* number;
    int position;  // 0 centred, 1 forward, 2 backward
    double wireZ;  // the stacked wire's height after
    // Heights of the copies in the order they are appended behind the original.
    std::vector<double> copies;
};

// Runs the one body below for each row of the stacking table, always with the spacing of 1 that
// StackOk fills in by default.
class StackPositions : public ModifyStack, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackPositions, CopiesInOrderAlongTheAxis)
{
    const StackCase& c = GetParam();
    TForm_Main& w = *window;
    Wire* wire = Colored(AddLine(0, 0, 0, 1, 0, 0, 5));
    // Put there to show that copies come without sources.
    wire->SetSource(Source(), 2);
    MarkResults();
    Select(wire);

    ASSERT_TRUE(RunWithDialog(w.Edit_Stack, [&](QDialog&) { StackOk(c.number, c.position); }));

    const std::vector<Wire*> all = Wires();
    ASSERT_EQ(all.size(), c.copies.size() + 1);
    EXPECT_EQ(all[0], wire);
    EXPECT_NEAR(wire->Start[2], c.wireZ, 1e-12);
    for (std::size_t i = 0; i < c.copies.size(); ++i) {
        const Wire* copy = all[i + 1];
        EXPECT_NEAR(copy->Start[2], c.copies[i], 1e-12) << "copy " << i;
        EXPECT_NEAR(copy->End[0], 1.0, 1e-12);
        EXPECT_EQ(copy->Color, AppSettings.ForegroundColor);
        EXPECT_EQ(copy->CountSources(), 0);
    }
    EXPECT_EQ(ModelWireList->Total(), SumOfCounts());
    EXPECT_TRUE(ResultsDropped());
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_TRUE(w.Undo1->isEnabled());
}

// With spacing 1, four centred elements span -1.5 to 1.5: the wire itself steps back half a
// spacing to -0.5, then come the copies ahead of it at 0.5 and 1.5, and the one behind at -1.5. An
// odd number needs no half step, so the wire stays at 0. "2.5" is rounded up to three elements and
// gives the same heights as "3".
INSTANTIATE_TEST_SUITE_P(Stack, StackPositions,
                         ::testing::Values(StackCase{"CentredFour", "4", 0, -0.5, {0.5, 1.5, -1.5}},
                                           StackCase{"CentredThree", "3", 0, 0.0, {1.0, -1.0}},
                                           StackCase{"ForwardThree", "3", 1, 0.0, {1.0, 2.0}},
                                           StackCase{"BackwardThree", "3", 2, 0.0, {-1.0, -2.0}},
                                           StackCase{
                                               "TwoAndAHalfMakeThree", "2.5", 0, 0.0, {1.0, -1.0}}),
                         [](const ::testing::TestParamInfo<StackCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

TEST_F(ModifyStack, BoxStackCopiesOnlyTheWiresThatWereThere)
{
    TForm_Main& w = *window;
    Wire* a = AddLine(0, 0, 0, 1, 0, 0, 3);
    // Stands between the two boxed wires in the list but at y = 2, outside the box, so it must
    // neither be copied nor lose its place.
    Wire* outside = AddLine(0, 2, 0, 1, 2, 0, 4);
    Wire* b = AddLine(0, 0.5, 0, 1, 0.5, 0, 5);
    BoxAround(-0.1f, 0.6f, 1.1f, -0.1f);

    ASSERT_TRUE(RunWithDialog(w.Edit_Stack, [&](QDialog&) { StackOk("3", 1, "0.5"); }));

    const std::vector<Wire*> all = Wires();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[1], outside);
    // Count and y of the four appended wires: both copies of `a` come first, then both of `b`.
    // They start at index 3, behind the three original wires.
    const std::vector<std::pair<int, double>> tail{{3, 0.0}, {3, 0.0}, {5, 0.5}, {5, 0.5}};
    for (std::size_t i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(all[3 + i]->N, tail[i].first);
        EXPECT_DOUBLE_EQ(all[3 + i]->Start[1], tail[i].second);
        // The factor runs 1, 2, 1, 2, so the heights are 0.5 and 1.0 for the copies of either
        // wire.
        EXPECT_DOUBLE_EQ(all[3 + i]->Start[2], 0.5 * (i % 2 + 1));
    }
    EXPECT_EQ(a->Start[2], 0.0);
    EXPECT_EQ(b->Start[2], 0.0);
    EXPECT_EQ(ModelWireList->Total(), 3 + 4 + 5 + 2 * 3 + 2 * 5);
    EXPECT_EQ(SelectionBoxActive, 0);
}

TEST_F(ModifyStack, StackRefusalsChangeNothingAndWriteNoSnapshot)
{
    TForm_Main& w = *window;
    // Sized so that two elements make 60000 segments, which fits in 16 bits, while three make
    // 90000, which does not.
    Wire* wire = AddLine(0, 0, 0, 1, 0, 0, 30000);
    MarkResults();

    struct Refusal {
        const char* number;
        const char* customTheta;  // empty: the Z axis
    };
    // Past 16 bits of elements, past 16 bits of segments, an angle that is
    // no number.
    for (const Refusal& r : {Refusal{"70000", ""}, Refusal{"3", ""}, Refusal{"2", "x"}}) {
        Select(wire);
        // Errors() keeps counting over the whole test, so every round expects one more than it
        // found here.
        const int errors = Errors();
        ASSERT_TRUE(RunWithDialog(w.Edit_Stack, [&](QDialog&) {
            StackOk(r.number, 1, "1", QString::fromLatin1(r.customTheta));
        })) << r.number;
        EXPECT_EQ(Errors(), errors + 1) << r.number;
        EXPECT_EQ(Wires().size(), 1u) << r.number;
        EXPECT_EQ(wire->Start[2], 0.0);
        EXPECT_EQ(ModelWireList->Total(), 30000);
        EXPECT_FALSE(w.UndoSnapshotReady()) << r.number;
        EXPECT_EQ(AppSettings.CurrentsDone, 1) << r.number;
        EXPECT_EQ(AppSettings.NgfReady, 1) << r.number;
    }

    // Two elements still fit.
    Select(wire);
    // The same wire is stacked after all the refusals, which shows that they left it usable and
    // that the limit is not set too low.
    ASSERT_TRUE(RunWithDialog(w.Edit_Stack, [&](QDialog&) { StackOk("2", 1); }));
    EXPECT_EQ(ModelWireList->Total(), 60000);
}

// A stack whose farthest element (or, centred with an even number, the wire's
// own half step back) would leave the double range is refused before the
// snapshot: no copy, the wire where it was.
TEST_F(ModifyStack, StackPastTheRangeIsRefusedBeforeAnythingChanges)
{
    TForm_Main& w = *window;
    struct Case {
        const char* name;
        double z;  // height of the wire
        const char* number;
        int position;
    };
    // A double ends near 1.8e308 and the spacing is 1e308. Forward, the copy would be at 2e308;
    // backward, the first copy is already at -2e308; centred with three, the upper copy would be
    // at 2.2e308. In the last case the copy would land at -1e308, which fits, but the wire's own
    // half step back takes it to -2e308.
    const Case cases[] = {
        {"ForwardTwo", 1e308, "2", 1},
        {"BackwardThree", -1e308, "3", 2},
        {"CentredThree", 1.2e308, "3", 0},
        {"CentredTwoMovesTheWireBack", -1.5e308, "2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so the model, the undo state and the recorded messages
        // are reset for each. Otherwise a later case would see the wires or boxes of an earlier
        // one.
        ModelWireList->Clear();
        ModelConnectList->Clear();
        Wire* wire = AddLine(0, 0, c.z, 1, 0, c.z, 5);
        MarkResults();
        w.DisableUndo();
        dialogs.shown.clear();
        Select(wire);
        ASSERT_TRUE(
            RunWithDialog(w.Edit_Stack, [&](QDialog&) { StackOk(c.number, c.position, "1e308"); }));
        EXPECT_EQ(dialogs.Texts(),
                  QStringList{QStringLiteral("The wires would have coordinates or lengths that "
                                             "are not finite numbers; nothing has been changed.")});
        ASSERT_EQ(Wires().size(), 1u);
        // Compared exactly: a wire moved and then moved back could differ by rounding, whereas an
        // untouched one cannot.
        EXPECT_EQ(wire->Start[2], c.z);
        EXPECT_EQ(wire->End[2], c.z);
        EXPECT_FALSE(w.Undo1->isEnabled());
        EXPECT_EQ(AppSettings.CurrentsDone, 1);
        EXPECT_EQ(AppSettings.NgfReady, 1);
    }
}

}  // namespace
