// The Draw commands: the 23 curve, tapered and surface dialogs, the tabular
// input and the transmission-line table, run through their actions with the
// dialogs answered through their own controls.
#include "test_workspace_fixture.h"

#include "modal_helpers.h"

#include "dialogs/curves/TForm_Arc.h"
#include "dialogs/curves/TForm_Archspiral.h"
#include "dialogs/curves/TForm_Circle.h"
#include "dialogs/curves/TForm_Helix.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/curves/TForm_Logspiral.h"
#include "dialogs/curves/TForm_Quadratic.h"
#include "dialogs/curves/TForm_TaperArc.h"
#include "dialogs/curves/TForm_TaperArchSpiral.h"
#include "dialogs/curves/TForm_TaperCircle.h"
#include "dialogs/curves/TForm_TaperHelix.h"
#include "dialogs/curves/TForm_TaperLine.h"
#include "dialogs/curves/TForm_TaperLogSpiral.h"
#include "dialogs/curves/TForm_TaperQuadratic.h"
#include "dialogs/shapes/SurfaceFrame.h"
#include "dialogs/shapes/TForm_Cone.h"
#include "dialogs/shapes/TForm_Cylinder.h"
#include "dialogs/shapes/TForm_Disc.h"
#include "dialogs/shapes/TForm_FlatRing.h"
#include "dialogs/shapes/TForm_Paraboloid.h"
#include "dialogs/shapes/TForm_Patch.h"
#include "dialogs/shapes/TForm_Plate.h"
#include "dialogs/shapes/TForm_Sphere.h"
#include "dialogs/shapes/TForm_TabularInput.h"
#include "dialogs/shapes/TForm_TransLines.h"
#include "dialogs/shapes/TForm_TruncCone.h"
#include "model/Helpers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::WhenModal;

// Shared fixture for the command tests. It creates the dialogs itself, and the tests then reach
// them through the global Form_ pointers. A test arms an answer with WhenModal or one of the
// helpers here, triggers the action, and checks the model, AppSettings and the undo state once the
// dialog has closed.
class DrawCommands : public WorkspaceTest {
protected:
    // The window has to exist first, because it is handed to each dialog as its parent. The
    // dialogs are created for each test anew, so text typed into one does not carry over to the
    // next test.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        TForm_Main& w = StartWorkspace(800, 600);
        QWidget* p = &w;
        forms_.emplace_back(new TForm_Line(p));
        forms_.emplace_back(new TForm_Arc(p));
        forms_.emplace_back(new TForm_Circle(p));
        forms_.emplace_back(new TForm_Helix(p));
        forms_.emplace_back(new TForm_Quadratic(p));
        forms_.emplace_back(new TForm_Archspiral(p));
        forms_.emplace_back(new TForm_Logspiral(p));
        forms_.emplace_back(new TForm_Patch(p));
        forms_.emplace_back(new TForm_Plate(p));
        forms_.emplace_back(new TForm_Disc(p));
        forms_.emplace_back(new TForm_FlatRing(p));
        forms_.emplace_back(new TForm_Cone(p));
        forms_.emplace_back(new TForm_TruncCone(p));
        forms_.emplace_back(new TForm_Cylinder(p));
        forms_.emplace_back(new TForm_Sphere(p));
        forms_.emplace_back(new TForm_Paraboloid(p));
        forms_.emplace_back(new TForm_TaperLine(p));
        forms_.emplace_back(new TForm_TaperArc(p));
        forms_.emplace_back(new TForm_TaperCircle(p));
        forms_.emplace_back(new TForm_TaperHelix(p));
        forms_.emplace_back(new TForm_TaperQuadratic(p));
        forms_.emplace_back(new TForm_TaperArchSpiral(p));
        forms_.emplace_back(new TForm_TaperLogSpiral(p));
        forms_.emplace_back(new TForm_TabularInput(p));
        forms_.emplace_back(new TForm_TransLines(p));
    }

    void TearDown() override
    {
        // The dialogs are children of the window and are also owned by forms_. They go first,
        // since a window destroyed before them would delete its children and the unique_ptrs would
        // then delete them a second time.
        forms_.clear();
        WorkspaceTest::TearDown();
    }

    // Every result computed and the stored factors ready; the project saved.
    // The result files are there for the undo snapshot to copy.
    void MarkResults()
    {
        for (const char* name :
             {"current.tmp", "Ephi.tmp", "Etheta.tmp", "Poynting.tmp", "ngf.tmp"})
            Touch(QString::fromLatin1(name));
        // The tests read the effect of these calls as CurrentsDone and FarFieldDone equal to 1, so
        // a later 0 shows that a command dropped the results.
        window->UpdateResultsState(0);
        window->UpdateResultsState(1);
        window->UpdateResultsState(2);
        AppSettings.NgfReady = 1;
        // Cleared last, so that a 1 found after a command was set by that command and not by the
        // preparation above.
        AppSettings.ProjectModified = 0;
    }

    // Both the menu item and the tool button have to be enabled for true; if one of them is off
    // the answer is false.
    bool UndoEnabled() const
    {
        return window->Undo1->isEnabled() && window->ToolButton_Undo->isEnabled();
    }
    bool UndoFileExists() const { return Exists(QStringLiteral("velmorundo.wre")); }

    // Walks the linked list in model order, so an appended wire is the last element. The pointers
    // are borrowed from the list and are good only while it still holds those wires.
    static std::vector<Wire*> Wires()
    {
        std::vector<Wire*> out;
        for (Wire* x = ModelWireList->Head(); x; x = x->Next)
            out.push_back(x);
        return out;
    }

    // Answers the Line dialog with a 5-segment line from p to q (metres,
    // 1 mm radius unless given) and OK.
    static void AnswerLine(std::array<const char*, 3> p, std::array<const char*, 3> q,
                           const char* radius = "1")
    {
        // The handler runs after AnswerLine has returned, when the action opens the dialog, so it
        // captures by value. Capturing the parameters by reference would leave it reading dead
        // stack variables. The char pointers themselves must stay valid until then, as string
        // literals do.
        WhenModal([p, q, radius](QDialog& d) {
            ASSERT_EQ(&d, Form_Line);
            TForm_Line& f = *Form_Line;
            // The same dialog object serves several draws within a test and keeps its fields, so
            // the option is set each time along with the two end points instead of being taken
            // from the previous use.
            f.ComboBox_Options->setCurrentIndex(0);
            f.Edit_X1->setText(p[0]);
            f.Edit_Y1->setText(p[1]);
            f.Edit_Z1->setText(p[2]);
            f.Edit_X2->setText(q[0]);
            f.Edit_Y2->setText(q[1]);
            f.Edit_Z2->setText(q[2]);
            f.Edit_seg->setText(QStringLiteral("5"));
            // The text is in the current radius unit. With a RadiusUnitFactor of 1000, "2" becomes
            // a wire radius of 0.002 m.
            f.Edit_r1->setText(QString::fromLatin1(radius));
            f.Button_OK->click();
        });
    }

    // Call this before triggering the action: trigger does not return until the modal dialog is
    // closed, so an answer armed afterwards would come too late. Arm it again for each further
    // dialog.
    static void CancelNextDialog()
    {
        WhenModal([](QDialog& d) {
            auto* cancel = d.findChild<QPushButton*>(QStringLiteral("Button_Cancel"));
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        });
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test, including the settings changed while the workspace starts.
    testsupport::SettingsGuard settings;

private:
    // Holds ownership only; the tests use the Form_ globals. The order of the elements carries no
    // meaning.
    std::vector<std::unique_ptr<QDialog>> forms_;
};

// ---------------------------------------------------------------------------
// The family of 23 dialogs
// ---------------------------------------------------------------------------

// Each Draw action of the family with the global instance of its dialog.
using DrawDialogCase = std::pair<const char*, QDialog* (*)()>;
// The table is static and built once, while each test creates new dialogs. It therefore stores
// functions that read the Form_ global at the moment of the call; stored pointers would refer to
// the dialogs of an earlier test. The casts give the lambdas one common return type, so they
// convert to the same function pointer type.
const std::vector<DrawDialogCase>& DrawDialogs()
{
    static const std::vector<DrawDialogCase> cases{
        {"Draw_Line", [] { return static_cast<QDialog*>(Form_Line); }},
        {"Draw_Arc", [] { return static_cast<QDialog*>(Form_Arc); }},
        {"Draw_Circle", [] { return static_cast<QDialog*>(Form_Circle); }},
        {"Draw_Helix", [] { return static_cast<QDialog*>(Form_Helix); }},
        {"Draw_Quadratic", [] { return static_cast<QDialog*>(Form_Quadratic); }},
        {"Draw_Archspiral", [] { return static_cast<QDialog*>(Form_Archspiral); }},
        {"Draw_Logspiral", [] { return static_cast<QDialog*>(Form_Logspiral); }},
        {"Draw_Patch", [] { return static_cast<QDialog*>(Form_Patch); }},
        {"Draw_Plate", [] { return static_cast<QDialog*>(Form_Plate); }},
        {"Draw_Disc", [] { return static_cast<QDialog*>(Form_Disc); }},
        {"Draw_FlatRing", [] { return static_cast<QDialog*>(Form_FlatRing); }},
        {"Draw_Cone", [] { return static_cast<QDialog*>(Form_Cone); }},
        {"Draw_TruncCone", [] { return static_cast<QDialog*>(Form_TruncCone); }},
        {"Draw_Cylinder", [] { return static_cast<QDialog*>(Form_Cylinder); }},
        {"Draw_Sphere", [] { return static_cast<QDialog*>(Form_Sphere); }},
        {"Draw_Paraboloid", [] { return static_cast<QDialog*>(Form_Paraboloid); }},
        {"Draw_TaperLine", [] { return static_cast<QDialog*>(Form_TaperLine); }},
        {"Draw_TaperArc", [] { return static_cast<QDialog*>(Form_TaperArc); }},
        {"Draw_TaperCircle", [] { return static_cast<QDialog*>(Form_TaperCircle); }},
        {"Draw_TaperHelix", [] { return static_cast<QDialog*>(Form_TaperHelix); }},
        {"Draw_TaperQuadratic", [] { return static_cast<QDialog*>(Form_TaperQuadratic); }},
        {"Draw_TaperArchSpiral", [] { return static_cast<QDialog*>(Form_TaperArchSpiral); }},
        {"Draw_TaperLogSpiral", [] { return static_cast<QDialog*>(Form_TaperLogSpiral); }},
    };
    return cases;
}

// The state is prepared once, before the loop. Nothing resets it between the dialogs, so each
// cancel has to leave the wire, the results and the undo state exactly as they were for the next
// case to pass too.
TEST_F(DrawCommands, EachOfTheTwentyThreeActionsOpensItsDialogAsDrawAndCancelChangesNothing)
{
    TForm_Main& w = *window;
    AddLine(0, 0, 0, 0, 0, 1);
    MarkResults();
    const auto& cases = DrawDialogs();
    for (const auto& [name, form] : cases) {
        SCOPED_TRACE(name);
        QDialog* dialog = form();
        ASSERT_NE(dialog, nullptr);
        // Modify retitles the shared curve dialogs; Draw titles them back.
        dialog->setWindowTitle(QStringLiteral("Modify"));
        QAction* action = w.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        // Stays null if no dialog opens, so the comparison with the expected dialog below also
        // catches an action that does nothing.
        QDialog* shown = nullptr;
        QString title;
        // Capturing by reference works here because trigger returns only after the dialog has
        // closed, while these locals are still alive. The title is read inside the handler, as
        // that is what the user sees.
        WhenModal([&](QDialog& d) {
            shown = &d;
            title = d.windowTitle();
            d.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
        });
        action->trigger();
        EXPECT_EQ(shown, dialog);
        EXPECT_EQ(title.toStdString(), "Draw");
        EXPECT_EQ(ModelWireList->WireCount(), 1u);
        EXPECT_EQ(AppSettings.CurrentsDone, 1);
        EXPECT_EQ(AppSettings.FarFieldDone, 1);
        EXPECT_EQ(AppSettings.NgfReady, 1);
        EXPECT_EQ(AppSettings.ProjectModified, 0);
        // The undo controls, the window's snapshot flag and the undo file are checked separately,
        // because a cancelled draw must leave no trace in any of the three.
        EXPECT_FALSE(UndoEnabled());
        EXPECT_FALSE(w.UndoSnapshotReady());
        EXPECT_FALSE(UndoFileExists());
    }
}

// The radius edits a Draw shows: the cross-section radius, or the start and
// end radius of a tapered wire.
std::vector<std::string> RadiusTextsOf(const QDialog& d)
{
    std::vector<std::string> texts;
    // The order is fixed and absent edits are skipped. A plain dialog gives one text, a tapered
    // one gives start then end radius, and a dialog without a radius gives an empty list.
    for (const char* name : {"Edit_r1", "Edit_StartRadius", "Edit_EndRadius"})
        if (auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name)))
            texts.push_back(edit->text().toStdString());
    return texts;
}

TEST_F(DrawCommands, EveryDialogOffersTheLastConfirmedWireRadius)
{
    TForm_Main& w = *window;
    // What each dialog shows when opened by its action (then cancelled).
    const auto shown = [&w](const char* name) {
        std::vector<std::string> texts;
        WhenModal([&](QDialog& d) {
            texts = RadiusTextsOf(d);
            d.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
        });
        w.findChild<QAction*>(QString::fromLatin1(name))->trigger();
        return texts;
    };
    // The patch's flat strips take their width from the grid: no radius.
    const auto expect = [](const char* name, const std::string& text) {
        if (std::string(name) == "Draw_Patch")
            return std::vector<std::string>{};
        // rfind with position 0 tests for a prefix: "Draw_TaperArc" matches and expects two equal
        // texts, {"1", "1"}, while "Draw_Arc" does not and expects {"1"}.
        return std::string(name).rfind("Draw_Taper", 0) == 0 ? std::vector<std::string>{text, text}
                                                             : std::vector<std::string>{text};
    };
    // The texts expected below are millimetres, so the test stops here if the radius unit is
    // another one.
    ASSERT_EQ(AppSettings.RadiusUnitFactor, 1000.0);  // millimetres
    // Opened fresh: 1 mm, never the 0 that no wire accepts.
    for (const auto& [name, form] : DrawDialogs()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(shown(name), expect(name, "1"));
    }
    // A line drawn with 2 mm: every dialog left at its offer now shows 2 mm;
    // a radius typed (or written by Modify) stays.
    AnswerLine({"0", "0", "0"}, {"0", "0", "1"}, "2");
    w.Draw_Line->trigger();
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    // The typed 2 is divided by the factor of 1000 before it reaches the model.
    EXPECT_DOUBLE_EQ(ModelWireList->Head()->A, 0.002);
    // The circle now differs from the offer it was given, so it must keep its 3 in the loop below
    // while the other dialogs move on from 1 to 2.
    Form_Circle->Edit_r1->setText(QStringLiteral("3"));
    for (const auto& [name, form] : DrawDialogs()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(shown(name), expect(name, std::string(name) == "Draw_Circle" ? "3" : "2"));
    }
    // A square section's width is no radius to offer.
    WhenModal([](QDialog&) {
        // AnswerLine does not touch the section, so this answer is written out. With the section
        // changed, the 5 in Edit_r1 is a width, and the arc opened afterwards must still offer the
        // 2 from the round wire.
        Form_Line->ComboBox_Section->setCurrentIndex(1);
        Form_Line->Edit_r1->setText(QStringLiteral("5"));
        // Moves the line to x = 1. The y and z fields still hold the first line's values, so the
        // new wire runs from (1, 0, 0) to (1, 0, 1) and does not lie on top of the first one.
        Form_Line->Edit_X1->setText(QStringLiteral("1"));
        Form_Line->Edit_X2->setText(QStringLiteral("1"));
        Form_Line->Edit_seg->setText(QStringLiteral("5"));
        Form_Line->Button_OK->click();
    });
    w.Draw_Line->trigger();
    ASSERT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_EQ(shown("Draw_Arc"), expect("Draw_Arc", "2"));
}

// The snapshot belongs to the last confirmed command. If opening a dialog wrote one, the two
// cancelled dialogs would replace it with the two-wire model and Undo would no longer remove the
// line.
TEST_F(DrawCommands, CancelKeepsTheEarlierSnapshotSoUndoStillRestoresTheStateBefore)
{
    TForm_Main& w = *window;
    AddLine(0, 0, 0, 0, 0, 1);
    AnswerLine({"1", "0", "0"}, {"1", "0", "1"});
    w.Draw_Line->trigger();
    ASSERT_EQ(ModelWireList->WireCount(), 2u);
    ASSERT_TRUE(UndoEnabled());

    // One curve dialog and one surface dialog are cancelled, so both families have to leave the
    // snapshot alone.
    CancelNextDialog();
    w.Draw_Arc->trigger();
    CancelNextDialog();
    w.Draw_Plate->trigger();
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_TRUE(UndoEnabled());

    w.Edit_Undo->trigger();
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    // The end point tells which wire is left: (0, 0, 1) is the one added first, whereas the drawn
    // one ends at (1, 0, 1).
    EXPECT_EQ(ModelWireList->Head()->End, (Wire::Point3{0, 0, 1}));
}

TEST_F(DrawCommands, DrawArcKeepsTheFieldsOfItsLastUseAfterModifyTitledIt)
{
    TForm_Main& w = *window;
    // Text set while the dialog is closed plays the part of an earlier use. Draw has to change the
    // title back and still leave these two fields alone, so they are read again while the dialog
    // is open.
    Form_Arc->Edit_X1->setText(QStringLiteral("0.125"));
    Form_Arc->Edit_Z3->setText(QStringLiteral("-3"));
    Form_Arc->setWindowTitle(QStringLiteral("Modify"));
    QString title, x1, z3;
    WhenModal([&](QDialog&) {
        title = Form_Arc->windowTitle();
        x1 = Form_Arc->Edit_X1->text();
        z3 = Form_Arc->Edit_Z3->text();
        Form_Arc->Button_Cancel->click();
    });
    w.Draw_Arc->trigger();
    EXPECT_EQ(title.toStdString(), "Draw");
    EXPECT_EQ(x1.toStdString(), "0.125");
    EXPECT_EQ(z3.toStdString(), "-3");
}

// A box drawn with the Selection Box tool ends before the dialog opens:
// Draw Arc repaints the workspace first, Draw Line only drops the box.
struct BoxCase {
    const char* name;
    // Selects the action: true triggers Draw_Line, false Draw_Arc.
    bool line;
    // Whether the picture has already lost the selection colour when the dialog opens. The flag
    // and the Modify item are expected to be off in both cases.
    bool repainted;
};

class DrawWithBox : public DrawCommands, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(DrawWithBox, EndsTheBoxBeforeItsDialog)
{
    TForm_Main& w = *window;
    AppSettings.BackgroundColor = platform::clWhite;
    // The wire runs from x = -0.2 to 0.2 and the box below from (-0.4, 0.3) to (0.4, -0.3), so the
    // box encloses it completely and selects it.
    AddLine(-0.2, 0, 0, 0.2, 0, 0);
    w.View_XYPlaneExecute();
    w.ToolButton_SelectionBox->click();
    const platform::CanvasPoint from = PointOf(-0.4f, 0.3f, 0), to = PointOf(0.4f, -0.3f, 0);
    Drag(from.x, from.y, to.x, to.y);
    ASSERT_EQ(SelectionBoxActive, 1);
    ASSERT_TRUE(IsEnabled(QStringLiteral("Modify1")));
    // A point on the wire, away from the origin and from the edges of the box. On a white
    // background an aqua pixel here comes from the highlighted wire, which the assertion confirms
    // before the command runs.
    const platform::CanvasPoint mid = PointOf(0.1f, 0, 0);
    const QRgb aqua = QColor(0, 255, 255).rgb();
    ASSERT_EQ(w.WorkspacePicture().pixel(mid.x, mid.y), aqua);

    QRgb during = 0;
    // The starting values of flag and modifyOn are the opposite of what is expected, so the test
    // fails if the handler never ran.
    int flag = -1;
    bool modifyOn = true;
    WhenModal([&](QDialog& d) {
        // Everything is sampled while the dialog is open. Reading it after the cancel could not
        // tell whether the box ended before the dialog or only when it closed.
        during = w.WorkspacePicture().pixel(mid.x, mid.y);
        flag = SelectionBoxActive;
        modifyOn = IsEnabled(QStringLiteral("Modify1"));
        d.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
    });
    (GetParam().line ? w.Draw_Line : w.Draw_Arc)->trigger();
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(modifyOn);
    // For the arc the pixel must no longer be aqua; for the line it must still be, since the old
    // picture stays in place behind the dialog.
    EXPECT_EQ(during == aqua, !GetParam().repainted);
    EXPECT_EQ(SelectionBoxActive, 0);
    EXPECT_EQ(ModelWireList->WireCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Commands, DrawWithBox,
                         ::testing::Values(BoxCase{"Arc", false, true},
                                           BoxCase{"Line", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// OK on a line: the wire is appended, every result and the stored factors
// go, Undo is enabled, and over a ground the contacts of every wire are
// built again (the older wire touching the ground had none).
struct GroundCase {
    const char* name;
    // Goes into AppSettings.EnvironmentKind: 0 is free space, 1 a perfect ground and 2 a real
    // ground.
    std::int32_t environment;
    // The ground contacts expected after the draw. The older wire starts at z = 0 and gives one
    // over either ground, the new line starts at z = 0.5 and gives none, and free space has no
    // contacts at all.
    std::uint16_t contacts;
};

class DrawLineOk : public DrawCommands, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(DrawLineOk, AppendsTheWireAndDropsTheResults)
{
    TForm_Main& w = *window;
    AddLine(0, 0, 0, 0, 0, 1);
    AppSettings.EnvironmentKind = GetParam().environment;
    MarkResults();
    // AddLine builds no contacts, so a count of 1 at the end can only come from the draw command
    // rebuilding them for the older wire.
    ASSERT_EQ(ModelGNDConnectList->Count(), 0);
    AnswerLine({"1", "0", "0.5"}, {"1", "0", "2"});
    w.Draw_Line->trigger();

    const auto wires = Wires();
    ASSERT_EQ(wires.size(), 2u);
    // The new wire must come second: appending keeps the position of the wires already in the
    // list.
    EXPECT_EQ(wires[1]->Start, (Wire::Point3{1, 0, 0.5}));
    EXPECT_EQ(wires[1]->End, (Wire::Point3{1, 0, 2}));
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.FarFieldDone, 0);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_TRUE(UndoEnabled());
    EXPECT_TRUE(w.RunCurrents1->isEnabled());
    EXPECT_EQ(ModelGNDConnectList->Count(), GetParam().contacts);

    // The snapshot holds the model before the line.
    w.Edit_Undo->trigger();
    EXPECT_EQ(ModelWireList->WireCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Environments, DrawLineOk,
                         ::testing::Values(GroundCase{"FreeSpace", 0, 0},
                                           GroundCase{"PerfectGround", 1, 1},
                                           GroundCase{"RealGround", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawCommands, PlateOkAppendsItsGridThroughTheWindowsHooks)
{
    TForm_Main& w = *window;
    AppSettings.EnvironmentKind = 1;
    MarkResults();
    // Switched off first, so that finding it enabled afterwards proves that OK on the dialog
    // turned it on.
    w.RunCurrents1->setEnabled(false);
    WhenModal([](QDialog&) {
        // One division each way leaves a single cell, so the grid is just the outline of the plate
        // and its wires can be counted by hand.
        Form_Plate->Edit_Np->setText(QStringLiteral("1"));
        Form_Plate->Edit_Ns->setText(QStringLiteral("1"));
        // The radius edit and the OK button are reached through the dialog's Frame member, while
        // the edits for the divisions belong to the plate dialog itself.
        Form_Plate->Frame.Edit_r1->setText(QStringLiteral("1"));
        Form_Plate->Frame.Button_OK->click();
    });
    w.Draw_Plate->trigger();
    // The four sides of the 10 m plate standing on the ground from
    // (0, 0, 0) to (0, 10, 10): two sides start at (0, 0, 0), the side
    // along the ground ends at (0, 10, 0), where the fourth starts.
    EXPECT_EQ(ModelWireList->WireCount(), 4u);
    // Contacts are counted per wire end, not per point: two ends at (0, 0, 0) and two at (0, 10,
    // 0) make four, although the plate touches the ground at two corners.
    EXPECT_EQ(ModelGNDConnectList->Count(), 4);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_TRUE(UndoEnabled());
    EXPECT_TRUE(w.RunCurrents1->isEnabled());
    w.Edit_Undo->trigger();
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
}

// Uses MainWindowTest directly, because the hooks must be set before the window is created and
// DrawCommands would already have started it in SetUp.
TEST_F(MainWindowTest, WindowLendsTheShapeDialogsItsHooksWhileItLives)
{
    ShapeDialogsHostHooks outside;
    int outsideCalls = 0;
    // Only this hook is filled. EnableRunCurrents stays empty, which later shows that the whole
    // earlier set came back and not just the one function.
    outside.WriteUndoSnapshot = [&outsideCalls] { ++outsideCalls; };
    const ShapeDialogsHostHooks saved = ShapeDialogsHost;
    ShapeDialogsHost = outside;
    {
        TForm_Main& w = Start();
        ASSERT_TRUE(ShapeDialogsHost.WriteUndoSnapshot);
        ASSERT_TRUE(ShapeDialogsHost.EnableRunCurrents);
        ASSERT_TRUE(ShapeDialogsHost.RepaintWorkspace);
        EXPECT_FALSE(w.UndoSnapshotReady());
        ShapeDialogsHost.WriteUndoSnapshot();
        EXPECT_TRUE(w.UndoSnapshotReady());
        // The call above went to the window's own function; the outer hook must not have been
        // called as well.
        EXPECT_EQ(outsideCalls, 0);
        w.RunCurrents1->setEnabled(false);
        ShapeDialogsHost.EnableRunCurrents();
        EXPECT_TRUE(w.RunCurrents1->isEnabled());
        // Destroys the window within this block, so the reference w goes out of scope before
        // anything could use it again.
        window.reset();
    }
    // The hooks set before the window come back.
    ASSERT_TRUE(ShapeDialogsHost.WriteUndoSnapshot);
    EXPECT_FALSE(ShapeDialogsHost.EnableRunCurrents);
    ShapeDialogsHost.WriteUndoSnapshot();
    EXPECT_EQ(outsideCalls, 1);
    // Puts back the hooks found at the start. The outer one refers to the local counter, so it
    // must not stay installed after the test returns.
    ShapeDialogsHost = saved;
}

// ---------------------------------------------------------------------------
// Tabular Input
// ---------------------------------------------------------------------------

struct TabularCase {
    const char* name;
    const char* z2;  // typed over the end's z of the wire's row, or null
    bool changed;
};

class TabularInputCommand : public DrawCommands,
                            public ::testing::WithParamInterface<TabularCase> {};

// The table has no OK to press here: closing it is what applies the rows. The same close must
// therefore rebuild the model after an edit, and leave the results and the undo state untouched
// without one.
TEST_P(TabularInputCommand, ChangesTheModelOnlyWhenItsRowsDo)
{
    TForm_Main& w = *window;
    AddLine(0, 0, 0, 0, 0, 1);
    AppSettings.EnvironmentKind = 1;
    MarkResults();
    SelectionBoxActive = 1;
    const char* z2 = GetParam().z2;
    int flag = -1;
    WhenModal([&](QDialog& d) {
        flag = SelectionBoxActive;
        // Column 7 of row 2 holds the end's z. The wire ends at (0, 0, 1), so the cell reads "1",
        // and typing "3" moves that end to z = 3.
        EXPECT_EQ(Form_TabularInput->StringGridW->Cells(7, 2).toStdString(), "1");
        if (z2)
            Form_TabularInput->StringGridW->SetCells(7, 2, QString::fromLatin1(z2));
        d.close();
    });
    w.Draw_TabularInput->trigger();
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(Form_TabularInput->isVisible());
    const bool changed = GetParam().changed;
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    EXPECT_EQ(ModelWireList->Head()->End[2], changed ? 3.0 : 1.0);
    EXPECT_EQ(UndoEnabled(), changed);
    EXPECT_EQ(w.UndoSnapshotReady(), changed);
    // The undo file goes with the change: closing without edits must not write a snapshot, just as
    // a cancelled dialog does not.
    EXPECT_EQ(UndoFileExists(), changed);
    EXPECT_EQ(AppSettings.CurrentsDone, changed ? 0 : 1);
    EXPECT_EQ(AppSettings.NgfReady, changed ? 0 : 1);
    EXPECT_EQ(AppSettings.ProjectModified, changed ? 1 : 0);
    // The rebuilt wire's ground contact (none was built before).
    EXPECT_EQ(ModelGNDConnectList->Count(), changed ? 1 : 0);
    if (changed) {
        w.Edit_Undo->trigger();
        ASSERT_EQ(ModelWireList->WireCount(), 1u);
        EXPECT_EQ(ModelWireList->Head()->End[2], 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Closes, TabularInputCommand,
                         ::testing::Values(TabularCase{"WithoutEdits", nullptr, false},
                                           TabularCase{"AfterAnEdit", "3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Transmission Lines
// ---------------------------------------------------------------------------

class TransLinesCommand : public DrawCommands {
protected:
    void SetUp() override
    {
        DrawCommands::SetUp();
        // Nine segments along x on the ground: port markers on segments 2
        // and 6.
        wire = AddLine(0, 0, 0, 1, 0, 0, 9);
        // The transmission lines added below end at the centres of these two segments. On this 1 m
        // wire of nine segments, Centre(2) is 3 / 10 = 0.3 and Centre(6) is 7 / 10 = 0.7.
        for (int s : {2, 6}) {
            auto m = std::make_unique<WireLoad>();
            m->Kind = LoadKind::PortMarker;
            wire->SetLoad(std::move(m), static_cast<std::uint16_t>(s));
        }
    }

    // The centre of segment s: the wire's parameter runs in N + 1 steps.
    static double Centre(int s) { return (s + 1) / 10.0; }

    // port2 = 1 connects the second end and the line counts as active; port2 = 0 leaves that end
    // free, and ActiveCount stays 0.
    static void AddTransLine(int port2, double z0 = 50)
    {
        auto l = std::make_unique<TransLine>();
        l->Set({Centre(2), 0, 0}, {Centre(6), 0, 0}, 1, static_cast<std::uint8_t>(port2), 1, z0,
               0.66, 0.5, 0.1, 1e6, 1.0, 1e8, complexd(0, 0), complexd(0, 0));
        ModelTransLineList->Append(std::move(l));
    }

    // Opens the table from the Draw menu, runs `edit` on its grid and closes
    // it; returns the number of fixed columns it had.
    int RunTable(std::function<void(TStringGrid&)> edit = {})
    {
        // Remains -1 if the handler never ran, which no real number of fixed columns can equal.
        int fixed = -1;
        WhenModal([&](QDialog& d) {
            fixed = Form_TransLines->StringGridT->FixedCols();
            // Calling an empty std::function throws, so the default argument has to be skipped;
            // the table is then opened and closed without an edit.
            if (edit)
                edit(*Form_TransLines->StringGridT);
            d.close();
        });
        window->Draw_TransLines->trigger();
        return fixed;
    }

    Wire* wire = nullptr;
};

// Opened in the main window at 1280 x 720, the table shows every column and
// every value in it whole (a length of 4.996540966666777 read "4...." and the
// last loss and admittance columns lay past the scroll bar), beside the
// cable list, and fits the screen.
struct WholeColumnsCase {
    const char* label;
    double z0;
    double vf;
    double length;
    complexd y1;
};

class TransLinesWhole : public TransLinesCommand,
                        public ::testing::WithParamInterface<WholeColumnsCase> {};

TEST_P(TransLinesWhole, TableShowsEveryColumnAndValueWholeAt1280By720)
{
    const WholeColumnsCase& c = GetParam();
    auto l = std::make_unique<TransLine>();
    l->Set({Centre(2), 0, 0}, {Centre(6), 0, 0}, 1, 1, 1, c.z0, c.vf, c.length, 0.1, 1e6, 1.0, 1e8,
           c.y1, complexd(0, 0));
    ModelTransLineList->Append(std::move(l));
    window->resize(1280, 720);
    // Lets the resize take effect before the table opens, so the dialog is laid out against a
    // window of the final size.
    QCoreApplication::processEvents();
    // A copy of what the grid showed. The checks run after the dialog has closed and use these
    // copies, not the grid.
    struct Seen {
        QString text;
        int width;  // the column's
        int hint;   // what the column's texts need
    };
    std::vector<Seen> cells;
    // scroll starts at -1, so the later check for 0 fails if the handler never ran; a maximum of 0
    // means the horizontal bar has nothing to scroll.
    int lastRight = 0, viewport = 0, width = 0, scroll = -1;
    WhenModal([&](QDialog& d) {
        QCoreApplication::processEvents();
        TStringGrid& grid = *Form_TransLines->StringGridT;
        viewport = grid.viewport()->width();
        scroll = grid.horizontalScrollBar()->maximum();
        width = d.frameGeometry().width();
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (grid.isColumnHidden(col))
                continue;
            // Right edge of the rightmost visible column, in viewport coordinates. It must not
            // exceed the viewport's width, or that column would be cut off.
            lastRight =
                std::max(lastRight, grid.columnViewportPosition(col) + grid.columnWidth(col));
            // Three entries are stored per visible column, rows 0 to 2. sizeHintForColumn is
            // protected in QTableView but public in QAbstractItemView, hence the cast to the base
            // class.
            for (int row = 0; row < 3; ++row)
                cells.push_back({grid.Cells(col, row), grid.columnWidth(col),
                                 static_cast<QAbstractItemView&>(grid).sizeHintForColumn(col)});
        }
        d.grab().save(QDir::temp().filePath(
            QStringLiteral("velmor_translines_1280x720_%1.png").arg(c.length)));
        d.close();
    });
    window->Draw_TransLines->trigger();
    ASSERT_EQ(cells.size(), 15u * 3u);
    // With three entries per column, the seventh visible column starts at index 6 * 3 = 18. Entry
    // 18 is its heading and entry 20 the value of the first line.
    EXPECT_EQ(cells[6 * 3].text.trimmed(), QStringLiteral("Length"));
    EXPECT_EQ(cells[6 * 3 + 2].text, FloatToText(c.length));
    for (const Seen& cell : cells)
        EXPECT_GE(cell.width, cell.hint) << cell.text.toStdString();
    EXPECT_GT(lastRight, 0);
    EXPECT_LE(lastRight, viewport);
    EXPECT_EQ(scroll, 0);
    EXPECT_LE(width, 1280);
}

const WholeColumnsCase kWholeColumns[] = {
    {"a deck's line", 50, 0.66, 4.996540966666777, complexd(0.001, -0.002)},
    {"figures of a few digits", 52.5, 0.659, 4.996540966666777, complexd(0.00125, -0.0025)},
    {"short figures", 50, 1, 1, complexd(0, 0)},
};

// The labels contain spaces and an apostrophe, which test names do not allow, so they go through
// TestNamePart first.
INSTANTIATE_TEST_SUITE_P(Lines, TransLinesWhole, ::testing::ValuesIn(kWholeColumns),
                         [](const ::testing::TestParamInfo<WholeColumnsCase>& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

TEST_F(TransLinesCommand, UnchangedTableKeepsTheResultsAndTheBox)
{
    AddTransLine(1);
    ASSERT_EQ(ModelTransLineList->ActiveCount, 1);
    MarkResults();
    SelectionBoxActive = 1;
    // Set beforehand so that opening the table has something to reset: it must come up outside
    // segment mode, with three fixed columns.
    Form_TransLines->SetSegmentMode(true);
    EXPECT_EQ(RunTable(), 3);
    EXPECT_FALSE(Form_TransLines->Changed());
    EXPECT_FALSE(Form_TransLines->SegmentMode());
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_FALSE(UndoEnabled());
    EXPECT_FALSE(window->UndoSnapshotReady());
    // Unlike Tabular Input, which ends the box before its dialog opens, this command leaves it in
    // place.
    EXPECT_EQ(SelectionBoxActive, 1);
}

TEST_F(TransLinesCommand, NoActiveLineBeforeAndOneAfterIsAChange)
{
    AddTransLine(0);
    ASSERT_EQ(ModelTransLineList->ActiveCount, 0);
    AppSettings.EnvironmentKind = 1;  // the wire touches the ground
    MarkResults();
    SelectionBoxActive = 1;
    RunTable([](TStringGrid& g) {
        // Row 2 holds the first line and column 2 the state of its second end. Changing it from
        // free to connected raises ActiveCount from 0 to 1, and that is what makes the results out
        // of date.
        ASSERT_EQ(g.Cells(2, 2).toStdString(), "FREE");
        g.SetCells(2, 2, QStringLiteral("Connected"));
    });
    EXPECT_EQ(ModelTransLineList->ActiveCount, 1);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_TRUE(UndoEnabled());
    // Lines change no wire: the factors, the ground contacts and the box stay.
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(ModelGNDConnectList->Count(), 0);
    EXPECT_EQ(SelectionBoxActive, 1);

    window->Edit_Undo->trigger();
    EXPECT_EQ(ModelTransLineList->ActiveCount, 0);
}

TEST_F(TransLinesCommand, EditOfALineWithAFreeEndKeepsTheResultsButIsUndoable)
{
    AddTransLine(0);
    MarkResults();
    // Column 4 is Z0, changed here from 50 to 75. The second end is still free, so no line is
    // active before or after the edit and the computed currents remain valid.
    RunTable([](TStringGrid& g) { g.SetCells(4, 2, QStringLiteral("75")); });
    ASSERT_EQ(ModelTransLineList->Count(), 1);
    EXPECT_EQ(ModelTransLineList->Head()->Z0, 75.0);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    // Not lost at the exit question, and Undo brings the old line back.
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    ASSERT_TRUE(UndoEnabled());
    window->Edit_Undo->trigger();
    ASSERT_EQ(ModelTransLineList->Count(), 1);
    EXPECT_EQ(ModelTransLineList->Head()->Z0, 50.0);
}

// ---------------------------------------------------------------------------
// Menus, shortcuts and the drawing panel
// ---------------------------------------------------------------------------

std::vector<std::string> Texts(const QMenu* menu)
{
    // Drops the part after the tab, so "Tabular Input\tCtrl+T" is compared as "Tabular Input".
    // Separators become "-", and an ampersand in the text is kept, as in "&Tapered Wire".
    std::vector<std::string> out;
    for (const QAction* a : menu->actions())
        out.push_back(a->isSeparator() ? "-" : a->text().section(u'\t', 0, 0).toStdString());
    return out;
}

TEST_F(DrawCommands, MenuListsTheCommandsInOrderWithTheirShortcuts)
{
    TForm_Main& w = *window;
    EXPECT_EQ(Texts(w.Draw1),
              (std::vector<std::string>{"Line", "Arc", "Circle", "Helix", "Quadratic",
                                        "Archimedean Spiral", "Logarithmic Spiral", "-",
                                        "Wire Grid / Solid Surface", "&Tapered Wire",
                                        "Tabular Input", "Transmission Lines"}));
    EXPECT_EQ(Texts(w.WireGridSurface1),
              (std::vector<std::string>{"Patch", "Plate", "Disc", "Flat Ring", "Cone",
                                        "Truncated Cone", "Cylinder", "Sphere", "Paraboloid"}));
    EXPECT_EQ(w.Draw_TaperArchSpiral->toolTip().toStdString(), "Draw Tapered Arch. Spiral");
    EXPECT_EQ(w.Draw_TabularInput->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_EQ(w.Draw_TransLines->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    // The menu item carries the shortcut as text after the tab, while the key itself is set on the
    // action; both have to name the same combination.
    EXPECT_EQ(w.TabularInput1->text().toStdString(), "Tabular Input\tCtrl+T");
}

// The panel's buttons, one of each category, reach their command.
TEST_F(DrawCommands, DrawingPanelButtonsOpenTheirDialogs)
{
    TForm_Main& w = *window;
    const std::vector<std::pair<const char*, QDialog* (*)()>> cases{
        {"Category_Draw_Helix", [] { return static_cast<QDialog*>(Form_Helix); }},
        {"Category_Draw_Sphere", [] { return static_cast<QDialog*>(Form_Sphere); }},
        {"Category_Draw_TaperLogSpiral", [] { return static_cast<QDialog*>(Form_TaperLogSpiral); }},
    };
    for (const auto& [name, form] : cases) {
        SCOPED_TRACE(name);
        // The buttons are named after their action with "Category_" in front, and the search is
        // limited to the Category_Draw panel.
        auto* button = w.Category_Draw->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        QDialog* shown = nullptr;
        WhenModal([&](QDialog& d) {
            shown = &d;
            d.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
        });
        button->click();
        EXPECT_EQ(shown, form());
    }
}

}  // namespace
