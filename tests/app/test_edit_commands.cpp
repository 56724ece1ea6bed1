// The Edit menu's commands on existing wires: Wire Color, Delete, the point
// copies, the lines from a wire end to the ground, and Copy, Move, Rotate and
// Scale of a selected wire or of the wires inside a selection box. Commands
// run through their actions; their dialogs are driven through their controls.
#include "test_workspace_fixture.h"

#include "modal_helpers.h"

#include "dialogs/curves/TForm_Line.h"
#include "dialogs/shapes/TForm_Copy.h"
#include "dialogs/shapes/TForm_Move.h"
#include "dialogs/shapes/TForm_Rotate.h"
#include "dialogs/shapes/TForm_Scale.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Point = std::array<double, 3>;

// Cancels every modal dialog that comes up while it lives and records it,
// so that a command can never leave a test waiting on a dialog.
class ModalWatch {
public:
    // A zero-interval timer fires whenever the event loop has nothing else to do. That includes
    // the nested loop of a modal dialog, so the watch gets its turn while trigger() is still
    // blocked in the command.
    explicit ModalWatch(std::function<void(QDialog&)> onShown = {}) : onShown_(std::move(onShown))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null both when no modal widget is up and when the one in front is not
            // a QDialog. Either way this tick does nothing.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            // Recorded before the callback runs, because the callback may close the dialog itself.
            titles.push_back(dialog->windowTitle().toStdString());
            if (onShown_)
                onShown_(*dialog);
            // A dialog the callback has already closed keeps its own result; one still open is
            // cancelled, which lets the command blocked on it return.
            if (dialog->isVisible())
                dialog->done(mrCancel);
        });
        timer_.start();
    }

    // Titles in order of appearance. An empty list means that no modal dialog was seen while the
    // watch lived.
    std::vector<std::string> titles;

private:
    std::function<void(QDialog&)> onShown_;
    // Declared last and therefore destroyed first: no timeout can run once titles or onShown_ are
    // gone.
    QTimer timer_;
};

// A tolerance of 0 demands exact equality, used for points that must not have been touched.
// Computed points get 1e-12 for rounding. All three coordinates are checked even after one fails,
// and the message names the point and the index.
void ExpectPoint(const Point& actual, const Point& expected, double tolerance, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << "[" << i << "]";
}

}  // namespace

// Fixture for the edit commands. It owns the dialogs that the window's actions bring up, so a test
// fills the controls of these very objects while the command waits, then reads the result from the
// global model lists and AppSettings.
class EditCommands : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        copy_ = std::make_unique<TForm_Copy>();
        move_ = std::make_unique<TForm_Move>();
        rotate_ = std::make_unique<TForm_Rotate>();
        scale_ = std::make_unique<TForm_Scale>();
        line_ = std::make_unique<TForm_Line>();
        // The view of a model 1 m across: 240 pixels per metre.
        StartWorkspace(800, 600);
        AppSettings.ViewExtent = 1.0f;
        AppSettings.ViewExtentNegative = -1.0f;
        // A value no test gives to a wire itself, so a copy drawn in the foreground colour can be
        // told from one that took over its original's colour.
        AppSettings.ForegroundColor = 0x123456;
    }

    // The dialogs go in the reverse order of their creation, and before the base fixture takes
    // down what it set up.
    void TearDown() override
    {
        line_.reset();
        scale_.reset();
        rotate_.reset();
        move_.reset();
        copy_.reset();
        WorkspaceTest::TearDown();
    }

    // Results computed and stored factors ready (their files in the work
    // folder, for the undo snapshot to copy), project saved.
    void WithResults()
    {
        Touch(QStringLiteral("current.tmp"));
        Touch(QStringLiteral("ngf.tmp"));
        window->UpdateResultsState(0);
        window->UpdateResultsState(1);
        // Stored factors are kept only while their option is on, and the
        // Setup page shows it (the commands apply the page first).
        AppSettings.NgfEnabled = 1;
        AppSettings.NgfReady = 1;
        window->WriteSetupPageFromSettings();
        // Cleared last, so that a 1 found later comes from the command under test and not from
        // this preparation.
        AppSettings.ProjectModified = 0;
    }

    // Draws a selection box between two model points of the X-Y view with
    // the Selection Box tool.
    void DrawBox(float x1, float y1, float x2, float y2)
    {
        // The view is set before PointOf is asked, as canvas positions depend on the view in
        // front. With z at 0, the x and y given are the corners of the box in the X-Y plane.
        // Callers drag from the upper left to the lower right corner.
        window->View_XYPlaneExecute();
        window->ToolButton_SelectionBox->click();
        const platform::CanvasPoint from = PointOf(x1, y1, 0), to = PointOf(x2, y2, 0);
        Drag(from.x, from.y, to.x, to.y);
        // A failed ASSERT leaves this helper, not the calling test, which then goes on without a
        // box.
        ASSERT_EQ(SelectionBoxActive, 1);
    }

    // Selects a wire without a mouse click. The pointer and the menus are separate state, so both
    // are set here; ExpectClosed later checks that both have been reset.
    void SelectWire(Wire* wire)
    {
        CurrentWire = wire;
        window->UpdateSelectionMenus(1);
    }

    // Walks the list from its head, index 0 being the first wire. An index past the end gives
    // null, so callers check the wire count first.
    static Wire* WireAt(std::size_t index)
    {
        Wire* wire = ModelWireList->Head();
        for (std::size_t i = 0; wire && i < index; ++i)
            wire = wire->Next;
        return wire;
    }

    // Appends a line to the model and hands back a plain pointer for later checks. The list owns
    // the line, so the pointer is good only as long as the list keeps it.
    static TransLine* AddActiveLine(const Point& end1, const Point& end2)
    {
        auto line = std::make_unique<TransLine>();
        line->Set(end1, end2, 1, 1, 0, 50, 1, 1, 0, 0, 0, 0, {}, {});
        // Taken before the move, which leaves the unique_ptr empty.
        TransLine* raw = line.get();
        ModelTransLineList->Append(std::move(line));
        return raw;
    }

    // Runs the action with its dialog filled by `fill` and closed with OK.
    static void RunWithOk(QAction* action, const std::function<void()>& fill,
                          QPushButton* const& ok)
    {
        // Arranged before trigger(), which does not return until the dialog is closed. The lambda
        // holds references to fill and ok, so it has to run before this function returns.
        testsupport::WhenModal([&](QDialog&) {
            fill();
            ok->click();
        });
        action->trigger();
    }

    // Offsets are passed as the text typed into the fields, so they go through the dialog's own
    // number reading and unit conversion.
    void Move(const QString& x, const QString& y, const QString& z)
    {
        RunWithOk(
            window->Edit_Move,
            [&] {
                move_->Edit_MoveX->setText(x);
                move_->Edit_MoveY->setText(y);
                move_->Edit_MoveZ->setText(z);
            },
            move_->Button_OK);
    }

    // The state every changing command leaves: nothing selected, results and
    // stored factors gone, project modified, Undo available.
    void ExpectClosed(const char* what)
    {
        // Adds the caller's label to each failure below, which tells apart several calls within
        // one test.
        SCOPED_TRACE(what);
        EXPECT_EQ(CurrentWire, nullptr);
        EXPECT_EQ(SelectionBoxActive, 0);
        EXPECT_FALSE(IsEnabled(QStringLiteral("Modify1")));
        EXPECT_EQ(AppSettings.CurrentsDone, 0);
        EXPECT_EQ(AppSettings.NgfReady, 0);
        EXPECT_EQ(AppSettings.ProjectModified, 1);
        // The snapshot, the menu item and the tool button are three separate things, so each is
        // checked.
        EXPECT_TRUE(window->UndoSnapshotReady());
        EXPECT_TRUE(window->Undo1->isEnabled());
        EXPECT_TRUE(window->ToolButton_Undo->isEnabled());
    }

    // The state of a command that stopped before changing anything.
    void ExpectUntouched(const char* what)
    {
        // Needs WithResults() beforehand, since otherwise the two flags expected to be 1 were not
        // set, and no earlier command in the test that left a snapshot. The selection, the box and
        // the project's mark are left to the caller, because they differ between cases.
        SCOPED_TRACE(what);
        EXPECT_FALSE(window->UndoSnapshotReady());
        EXPECT_FALSE(window->Undo1->isEnabled());
        EXPECT_EQ(AppSettings.CurrentsDone, 1);
        EXPECT_EQ(AppSettings.NgfReady, 1);
    }

    std::unique_ptr<TForm_Copy> copy_;
    std::unique_ptr<TForm_Move> move_;
    std::unique_ptr<TForm_Rotate> rotate_;
    std::unique_ptr<TForm_Scale> scale_;
    std::unique_ptr<TForm_Line> line_;
};

// ---------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------

TEST_F(EditCommands, CopyOfABoxAppendsBareCopiesAtTheTailAndUndoTakesThemBack)
{
    TForm_Main& w = *window;
    // Affects only what is typed into dialogs: the model stays in metres, so the Z offset of 10
    // below becomes 10 / 1000 = 0.01.
    AppSettings.LengthUnitFactor = 1000.0;  // millimetres
    // Wires 0, 2 and 4 lie inside the box; 1 and 3 reach out of it.
    std::vector<Wire*> wires;
    for (int i = 0; i < 5; ++i) {
        // The wires lie at y = 0, 0.2, 0.4, 0.6 and 0.8, all within the box's height of -0.1 to
        // 0.9. Only the right end decides: 0.1 is inside the limit of 0.3, 0.9 is beyond it.
        const double y = 0.2 * i;
        const double x2 = i % 2 == 0 ? 0.1 : 0.9;
        wires.push_back(AddLine(-0.1, y, 0, x2, y, 0));
        wires.back()->Color = 0x0000FF;
    }
    // The source and the load sit on wires that do get copied, so a copy that took them along
    // would be noticed.
    auto source = std::make_unique<WireSource>();
    source->Amplitude = 1;
    wires[0]->SetSource(std::move(source), 2);
    wires[2]->SetLoad(std::make_unique<WireLoad>(), 1);
    WithResults();
    DrawBox(-0.3f, 0.9f, 0.3f, -0.1f);

    RunWithOk(
        w.Edit_Copy,
        [&] {
            copy_->Edit_MoveX->setText(QStringLiteral("0"));
            copy_->Edit_MoveY->setText(QStringLiteral("0"));
            copy_->Edit_MoveZ->setText(QStringLiteral("10"));
        },
        copy_->Button_OK);

    // Five originals and three copies. An ASSERT, because the loop below dereferences the wires at
    // 5, 6 and 7.
    ASSERT_EQ(ModelWireList->WireCount(), 8u);
    const int copied[] = {0, 2, 4};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Wire* original = wires[copied[k]];
        // Copies follow the five originals in the order of their sources: position 5 belongs to
        // wire 0, 6 to wire 2 and 7 to wire 4.
        const Wire* copy = WireAt(5 + k);
        ExpectPoint(copy->Start, {original->Start[0], original->Start[1], 0.01}, 1e-12, "start");
        ExpectPoint(copy->End, {original->End[0], original->End[1], 0.01}, 1e-12, "end");
        // The foreground colour set in SetUp, not the 0x0000FF of the originals.
        EXPECT_EQ(copy->Color, 0x123456u);
        EXPECT_EQ(copy->CountSources(), 0);
        EXPECT_EQ(copy->CountLoads(), 0);
    }
    EXPECT_EQ(wires[0]->CountSources(), 1);  // the originals keep theirs
    EXPECT_EQ(wires[2]->CountLoads(), 1);
    // Eight wires of five segments, the number AddLine uses when none is given.
    EXPECT_EQ(ModelWireList->Total(), 40);
    ExpectClosed("copy");

    w.Edit_Undo->trigger();
    EXPECT_EQ(ModelWireList->WireCount(), 5u);
    // Read from the list and not through wires[0], so the check does not rely on Undo keeping the
    // same wire objects.
    EXPECT_EQ(ModelWireList->Head()->CountSources(), 1);
}

TEST_F(EditCommands, CopyTheListCannotTakeLeavesTheModelAsItWas)
{
    TForm_Main& w = *window;
    // Both wires fit the box; the first copy fits the segment count, the
    // second would pass 65535.
    AddLine(-0.1, 0, 0, 0.1, 0, 0, 20000);
    // Together the two wires have 40000 segments. The first copy would make 60000, which still
    // fits; the second would make 80000. A command that appended as it went would therefore leave
    // one copy behind.
    AddLine(-0.1, 0.2, 0, 0.1, 0.2, 0, 20000);
    WithResults();
    DrawBox(-0.3f, 0.5f, 0.3f, -0.3f);

    RunWithOk(
        w.Edit_Copy,
        [&] {
            copy_->Edit_MoveX->setText(QStringLiteral("1"));
            copy_->Edit_MoveY->setText(QStringLiteral("0"));
            copy_->Edit_MoveZ->setText(QStringLiteral("0"));
        },
        copy_->Button_OK);

    // Joining the texts also checks the number of boxes: a second message would show up after a
    // bar.
    EXPECT_EQ(dialogs.Texts().join('|').toStdString(),
              "The model has more wire segments than can be numbered");
    // Still the two originals: the first copy, which would have fitted by itself, is not in the
    // model either.
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_EQ(ModelWireList->Total(), 40000);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
}

// ---------------------------------------------------------------------------
// Move, Rotate and Scale
// ---------------------------------------------------------------------------

TEST_F(EditCommands, RotateAboutZByNinetyDegreesTurnsTheSelectedWire)
{
    TForm_Main& w = *window;
    Wire* wire = AddLine(1, 0, 0, 2, 0, 0);
    AddLine(0, 0, 1, 0, 0, 2);  // not selected: stays
    WithResults();
    SelectWire(wire);

    RunWithOk(
        w.Edit_Rotate,
        [&] {
            rotate_->RadioGroup_RotAxis->Button(2)->click();  // "Z"
            rotate_->Edit_rotangle->setText(QStringLiteral("90"));
            rotate_->Edit_X0->setText(QStringLiteral("0"));
            rotate_->Edit_Y0->setText(QStringLiteral("0"));
            rotate_->Edit_Z0->setText(QStringLiteral("0"));
        },
        rotate_->Button_OK);

    // A positive angle turns from X towards Y: (1, 0, 0) goes to (0, 1, 0) and (2, 0, 0) to (0, 2,
    // 0). The tolerance is needed because the cosine of 90 degrees is not exactly zero in floating
    // point.
    ExpectPoint(wire->Start, {0, 1, 0}, 1e-12, "start");
    ExpectPoint(wire->End, {0, 2, 0}, 1e-12, "end");
    ExpectPoint(WireAt(1)->Start, {0, 0, 1}, 0, "other start");
    ExpectClosed("rotate");
}

TEST_F(EditCommands, ScaleLineLengthAboutTheEndPointMovesTheStart)
{
    TForm_Main& w = *window;
    Wire* wire = AddLine(0, 0, 0, 1, 0, 0);
    WithResults();
    SelectWire(wire);

    RunWithOk(
        w.Edit_Scale,
        [&] {
            scale_->RadioGroup_Scale->Button(1)->click();  // "Line Length"
            // Typed before the anchor is chosen, because choosing the end point changes the sign
            // of the number already in the field.
            scale_->Edit_ScaleFactor->setText(QStringLiteral("2"));
            scale_->RadioGroup_Anchor->Button(1)->click();  // " End Point P2": the factor -2
            EXPECT_EQ(scale_->Edit_ScaleFactor->text().toStdString(), "-2");
        },
        scale_->Button_OK);

    // The sign picks the end that stays, the size gives the stretch. The length goes from 1 to 2
    // with the end held at x = 1, so the start lands at 1 - 2 = -1.
    ExpectPoint(wire->Start, {-1, 0, 0}, 1e-12, "start");
    ExpectPoint(wire->End, {1, 0, 0}, 1e-12, "end");
    ExpectClosed("scale");
}

TEST_F(EditCommands, ScaleReadsOnlyTheFactorsOfItsMode)
{
    TForm_Main& w = *window;
    Wire* wire = AddLine(0.25, 0, 0, 0.5, 0, 0);
    SelectWire(wire);

    // The per-axis factors are hidden and unchecked in "Single Factor".
    RunWithOk(
        w.Edit_Scale,
        [&] {
            scale_->RadioGroup_Scale->Button(0)->click();
            scale_->Edit_ScaleFactor->setText(QStringLiteral("2"));
            // Not a number, so an error box would come up if the command read this field in the
            // single factor mode.
            scale_->Edit_Xscale->setText(QStringLiteral("x"));
        },
        scale_->Button_OK);

    EXPECT_TRUE(dialogs.shown.empty());
    // The factor applies to the coordinates themselves, so the origin is the fixed point: 0.25
    // becomes 0.5 and 0.5 becomes 1.
    ExpectPoint(wire->Start, {0.5, 0, 0}, 1e-12, "start");
    ExpectPoint(wire->End, {1, 0, 0}, 1e-12, "end");
}

TEST_F(EditCommands, MoveWithABoxTakesTheLinesInsideAlongButNotWithoutOne)
{
    Wire* inside = AddLine(-0.2, 0, 0, 0.2, 0, 0);
    Wire* outside = AddLine(-0.2, 0.8, 0, 0.9, 0.8, 0);
    // This line lies on the wire inside the box. The second move below can thus show that a line
    // is not carried along just because it touches the selected wire.
    TransLine* lineIn = AddActiveLine({-0.1, 0, 0}, {0.1, 0, 0});
    // Begins within the box's width but lies at y = 0.8, above its upper edge of 0.3.
    TransLine* lineOut = AddActiveLine({-0.1, 0.8, 0}, {0.8, 0.8, 0});
    DrawBox(-0.4f, 0.3f, 0.4f, -0.3f);

    Move(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.5"));
    ExpectPoint(inside->Start, {-0.2, 0, 0.5}, 1e-12, "wire in the box");
    ExpectPoint(outside->Start, {-0.2, 0.8, 0}, 0, "wire outside");
    ExpectPoint(lineIn->End1, {-0.1, 0, 0.5}, 1e-12, "line in the box, end 1");
    ExpectPoint(lineIn->End2, {0.1, 0, 0.5}, 1e-12, "line in the box, end 2");
    ExpectPoint(lineOut->End1, {-0.1, 0.8, 0}, 0, "line outside");
    // Taking lines along must not leave one of them selected.
    EXPECT_EQ(CurrentTransLine, nullptr);
    EXPECT_EQ(SelectionBoxActive, 0);

    // The selected wire alone: its line stays where it was.
    SelectWire(inside);
    // Takes the wire from z = 0.5 back to 0. The line stays at 0.5, so the two are now apart.
    Move(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("-0.5"));
    ExpectPoint(inside->Start, {-0.2, 0, 0}, 1e-12, "selected wire");
    ExpectPoint(lineIn->End1, {-0.1, 0, 0.5}, 1e-12, "its line");
}

TEST_F(EditCommands, BoxCommandsOnAnEmptyModelOnlyTakeTheUndoSteps)
{
    TForm_Main& w = *window;
    // Without this, Delete could stop at its question.
    AppSettings.AskDelWires = 0;
    DrawBox(-0.4f, 0.3f, 0.4f, -0.3f);
    // Shared by the Move in the table and by the one after the loop. The offset is not zero, so
    // the command cannot stop early because nothing would change.
    const auto fillMove = [&] {
        move_->Edit_MoveX->setText(QStringLiteral("1"));
        move_->Edit_MoveY->setText(QStringLiteral("0"));
        move_->Edit_MoveZ->setText(QStringLiteral("0"));
    };
    // Label and command. The lambdas hold references to locals of this test and are run before it
    // ends.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"Delete", [&] { w.Edit_Delete->trigger(); }},
        {"Move", [&] { RunWithOk(w.Edit_Move, fillMove, move_->Button_OK); }},
        {"Copy",
         [&] {
             RunWithOk(
                 w.Edit_Copy,
                 [&] {
                     copy_->Edit_MoveX->setText(QStringLiteral("1"));
                     copy_->Edit_MoveY->setText(QStringLiteral("0"));
                     copy_->Edit_MoveZ->setText(QStringLiteral("0"));
                 },
                 copy_->Button_OK);
         }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        // Both menu states are put back before each command. Otherwise the second and third would
        // pass on what the first left behind.
        w.RunCurrents1->setEnabled(true);
        w.DisableUndo();
        run();
        // Taking the undo step and switching off Run Currents happen even though there is no wire
        // to act on.
        EXPECT_FALSE(w.RunCurrents1->isEnabled());
        EXPECT_TRUE(w.Undo1->isEnabled());
        // On an empty model the box is not closed. The next command in the table relies on that,
        // since it needs a box to work with.
        EXPECT_EQ(SelectionBoxActive, 1);
        EXPECT_EQ(ModelWireList->WireCount(), 0u);
    }

    // With wires but none inside, the box still ends with every closing step.
    AddLine(-0.9, 0.8, 0, 0.9, 0.8, 0);
    // Gives the closing steps something to clear: without results and stored factors, the zeros in
    // ExpectClosed would prove nothing.
    WithResults();
    // Works with the box drawn at the start, which the loop left active. The new wire runs from
    // -0.9 to 0.9 and so reaches out of it.
    RunWithOk(w.Edit_Move, fillMove, move_->Button_OK);
    ExpectPoint(ModelWireList->Head()->Start, {-0.9, 0.8, 0}, 0, "wire outside");
    ExpectClosed("box without wires");
}

// Move by nothing, Rotate by 0 and Scale by 1 change nothing at all: no
// snapshot, the box and the results stay.
struct NoChangeCase {
    // Serves as the test's name suffix as well, so it has to be unique in its suite and made of
    // letters and digits.
    const char* name;
    // A function and not a pointer, because the cases are built before the test's window exists.
    // The same goes for fill, which is handed the running fixture.
    std::function<QAction*(TForm_Main&)> action;
    std::function<void(EditCommands*)> fill;
};

// GoogleTest finds this overload by the argument's type and prints the name. Without it, a failure
// would show the raw bytes of the struct.
void PrintTo(const NoChangeCase& c, std::ostream* os) { *os << c.name; }

// The getters are public because the dialogs are protected members of the base, and the lambdas in
// the case table are not members of any fixture.
class EditNoChange : public EditCommands, public ::testing::WithParamInterface<NoChangeCase> {
public:
    TForm_Move* MoveForm() { return move_.get(); }
    TForm_Rotate* RotateForm() { return rotate_.get(); }
    TForm_Scale* ScaleForm() { return scale_.get(); }
};

TEST_P(EditNoChange, WritesNoSnapshotAndKeepsTheBox)
{
    TForm_Main& w = *window;
    Wire* wire = AddLine(-0.2, 0, 0, 0.2, 0, 0);
    WithResults();
    DrawBox(-0.4f, 0.3f, 0.4f, -0.3f);

    const NoChangeCase& c = GetParam();
    // One test body serves several dialogs, so the OK button is looked up by its object name in
    // whichever dialog came up. The lambda runs inside trigger() below.
    testsupport::WhenModal([&](QDialog& dialog) {
        c.fill(this);
        dialog.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    c.action(w)->trigger();

    ExpectUntouched(c.name);
    EXPECT_EQ(SelectionBoxActive, 1);
    // WithResults() cleared the mark, so the command would have had to set it.
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    ExpectPoint(wire->Start, {-0.2, 0, 0}, 0, "start");
    ExpectPoint(wire->End, {0.2, 0, 0}, 0, "end");
}

INSTANTIATE_TEST_SUITE_P(
    Edit, EditNoChange,
    ::testing::Values(NoChangeCase{"MoveByZero", [](TForm_Main& w) { return w.Edit_Move; },
                                   [](EditCommands* t) {
                                       // The cast is valid because the test body of EditNoChange
                                       // passes its own this pointer to fill.
                                       auto* f = static_cast<EditNoChange*>(t)->MoveForm();
                                       f->Edit_MoveX->setText(QStringLiteral("0"));
                                       // Different spellings of zero: the offsets have to be
                                       // compared as numbers, not as text. Negative zero equals
                                       // zero.
                                       f->Edit_MoveY->setText(QStringLiteral("0.0"));
                                       f->Edit_MoveZ->setText(QStringLiteral("-0"));
                                   }},
                      NoChangeCase{"RotateByZero", [](TForm_Main& w) { return w.Edit_Rotate; },
                                   [](EditCommands* t) {
                                       auto* f = static_cast<EditNoChange*>(t)->RotateForm();
                                       f->Edit_rotangle->setText(QStringLiteral("0"));
                                       // A centre away from the origin makes no difference when
                                       // the angle is zero, so this still counts as no change.
                                       f->Edit_X0->setText(QStringLiteral("5"));
                                   }},
                      NoChangeCase{"ScaleByOne", [](TForm_Main& w) { return w.Edit_Scale; },
                                   [](EditCommands* t) {
                                       auto* f = static_cast<EditNoChange*>(t)->ScaleForm();
                                       f->RadioGroup_Scale->Button(0)->click();
                                       f->Edit_ScaleFactor->setText(QStringLiteral("1"));
                                       // With the factor 1, including the cross section changes
                                       // nothing either.
                                       f->CheckBox_CrossSection->setChecked(true);
                                   }},
                      NoChangeCase{"ScaleEachAxisByOne", [](TForm_Main& w) { return w.Edit_Scale; },
                                   [](EditCommands* t) {
                                       auto* f = static_cast<EditNoChange*>(t)->ScaleForm();
                                       f->RadioGroup_Scale->Button(2)->click();
                                       // Left over from another mode. In the per-axis mode this 3
                                       // must not be read, or the command would look like a real
                                       // change.
                                       f->Edit_ScaleFactor->setText(QStringLiteral("3"));
                                       f->Edit_Xscale->setText(QStringLiteral("1"));
                                       f->Edit_Yscale->setText(QStringLiteral("1"));
                                       f->Edit_Zscale->setText(QStringLiteral("1"));
                                   }}),
    [](const ::testing::TestParamInfo<NoChangeCase>& info) { return info.param.name; });

// A field that holds no number keeps the dialog open with a box naming the
// field; cancelled then, the command changes nothing and the earlier Undo
// state stays.
struct BadFieldCase {
    const char* name;
    std::function<QAction*(TForm_Main&)> action;
    std::function<void(EditCommands*)> fill;
    // The exact text of the error box, which names the field at fault.
    const char* message;
};

void PrintTo(const BadFieldCase& c, std::ostream* os) { *os << c.name; }

class EditBadField : public EditCommands, public ::testing::WithParamInterface<BadFieldCase> {
public:
    TForm_Move* MoveForm() { return move_.get(); }
    TForm_Rotate* RotateForm() { return rotate_.get(); }
};

TEST_P(EditBadField, NamesTheFieldAndChangesNothing)
{
    TForm_Main& w = *window;
    Wire* wire = AddLine(1, 0, 0, 2, 0, 0);
    WithResults();
    SelectWire(wire);

    const BadFieldCase& c = GetParam();
    bool stayedOpen = false;
    testsupport::WhenModal([&](QDialog& dialog) {
        c.fill(this);
        dialog.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
        // Read right after the click on OK: a dialog that refused its input is still visible, one
        // that accepted it is hidden.
        stayedOpen = dialog.isVisible();
        // Ends the modal loop. Without this click, trigger() would wait on the open dialog for
        // ever.
        dialog.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
    });
    c.action(w)->trigger();

    EXPECT_TRUE(stayedOpen);
    ExpectUntouched(c.name);
    // An ASSERT, because the lines below index the first box. Exactly one is expected, so Cancel
    // must not complain as well.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(), c.message);
    // Unlike after a completed command, the wire stays selected and the user can try again.
    EXPECT_EQ(CurrentWire, wire);
    ExpectPoint(wire->Start, {1, 0, 0}, 0, "start");
    ExpectPoint(wire->End, {2, 0, 0}, 0, "end");
}

INSTANTIATE_TEST_SUITE_P(
    Edit, EditBadField,
    ::testing::Values(BadFieldCase{"MoveLastOffset", [](TForm_Main& w) { return w.Edit_Move; },
                                   [](EditCommands* t) {
                                       auto* f = static_cast<EditBadField*>(t)->MoveForm();
                                       f->Edit_MoveX->setText(QStringLiteral("1"));
                                       f->Edit_MoveY->setText(QStringLiteral("0"));
                                       // The bad field is the last one, after two good offsets.
                                       // This catches a command that applies X and Y before it has
                                       // read Z.
                                       f->Edit_MoveZ->setText(QStringLiteral("x"));
                                   },
                                   "Invalid Move Z by."},
                      BadFieldCase{"RotateCentre", [](TForm_Main& w) { return w.Edit_Rotate; },
                                   [](EditCommands* t) {
                                       auto* f = static_cast<EditBadField*>(t)->RotateForm();
                                       f->RadioGroup_RotAxis->Button(2)->click();
                                       f->Edit_rotangle->setText(QStringLiteral("45"));
                                       f->Edit_X0->setText(QStringLiteral("0"));
                                       f->Edit_Y0->setText(QStringLiteral("0"));
                                       // Axis, angle and the other two centre coordinates are
                                       // good, so the message can only be about this field.
                                       f->Edit_Z0->setText(QStringLiteral("x"));
                                   },
                                   "Invalid Z0."},
                      BadFieldCase{"RotateCustomAxis", [](TForm_Main& w) { return w.Edit_Rotate; },
                                   [](EditCommands* t) {
                                       auto* f = static_cast<EditBadField*>(t)->RotateForm();
                                       // The angles of the axis matter only with this choice, so
                                       // it is what makes the bad Theta count.
                                       f->RadioGroup_RotAxis->Button(3)->click();  // "Custom"
                                       f->Edit_theta->setText(QStringLiteral("x"));
                                       f->Edit_rotangle->setText(QStringLiteral("45"));
                                       f->Edit_X0->setText(QStringLiteral("0"));
                                       f->Edit_Y0->setText(QStringLiteral("0"));
                                       f->Edit_Z0->setText(QStringLiteral("0"));
                                   },
                                   "Invalid Theta."}),
    [](const ::testing::TestParamInfo<BadFieldCase>& info) { return info.param.name; });

// A move, turn, scaling or copy whose wire would not be finite is refused
// with a box before anything changes: no snapshot, the results and the
// project's mark stay, and the wires are as they were.
struct NotFiniteCase {
    const char* name;
    // The ends of the wire before the command. They are finite and must be found unchanged, to the
    // last bit, afterwards.
    Point start, end;
    std::function<QAction*(TForm_Main&)> action;
    std::function<void(EditCommands*)> fill;
};

void PrintTo(const NotFiniteCase& c, std::ostream* os) { *os << c.name; }

class EditNotFinite : public EditCommands, public ::testing::WithParamInterface<NotFiniteCase> {
public:
    TForm_Copy* CopyForm() { return copy_.get(); }
    TForm_Move* MoveForm() { return move_.get(); }
    TForm_Rotate* RotateForm() { return rotate_.get(); }
    TForm_Scale* ScaleForm() { return scale_.get(); }
};

TEST_P(EditNotFinite, IsRefusedAndChangesNothing)
{
    TForm_Main& w = *window;
    const NotFiniteCase& c = GetParam();
    Wire* wire = AddLine(c.start[0], c.start[1], c.start[2], c.end[0], c.end[1], c.end[2]);
    // Not selected. It makes the expected count 2, which a copy appended in spite of the refusal
    // would raise to 3.
    AddLine(0, 0, 0, 0, 0, 1);
    WithResults();
    SelectWire(wire);

    // No click on Cancel here: the fields hold finite numbers, so the dialog accepts them and
    // closes. It is the result that the command refuses.
    testsupport::WhenModal([&](QDialog& dialog) {
        c.fill(this);
        dialog.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    });
    c.action(w)->trigger();

    // Comparing the whole list also proves that the message comes up just once.
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("The wires would have coordinates or lengths that are not "
                                         "finite numbers; nothing has been changed.")});
    ExpectUntouched(c.name);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    ExpectPoint(wire->Start, c.start, 0, "start");
    ExpectPoint(wire->End, c.end, 0, "end");
    // The refused result must not have been tried out on the wire itself.
    EXPECT_TRUE(wire->GeometryUsable());
}

// The largest double is about 1.8e308. Each case starts from finite values and passes that limit
// in one step. Both ends share the large coordinates and differ by 1 in another, so the wire has a
// normal length of 1 to begin with.
INSTANTIATE_TEST_SUITE_P(
    Edit, EditNotFinite,
    ::testing::Values(NotFiniteCase{"MovePastTheRange",
                                    {1e308, 0, 0},
                                    {1e308, 0, 1},
                                    [](TForm_Main& w) { return w.Edit_Move; },
                                    [](EditCommands* t) {
                                        auto* f = static_cast<EditNotFinite*>(t)->MoveForm();
                                        // 1e308 + 1e308 = 2e308, which overflows to infinity.
                                        f->Edit_MoveX->setText(QStringLiteral("1e308"));
                                        f->Edit_MoveY->setText(QStringLiteral("0"));
                                        f->Edit_MoveZ->setText(QStringLiteral("0"));
                                    }},
                      NotFiniteCase{"CopyPastTheRange",
                                    {0, 0, -1e308},
                                    {0, 1, -1e308},
                                    [](TForm_Main& w) { return w.Edit_Copy; },
                                    [](EditCommands* t) {
                                        auto* f = static_cast<EditNotFinite*>(t)->CopyForm();
                                        f->Edit_MoveX->setText(QStringLiteral("0"));
                                        f->Edit_MoveY->setText(QStringLiteral("0"));
                                        // The same overflow on the negative side, through Copy:
                                        // -1e308 - 1e308.
                                        f->Edit_MoveZ->setText(QStringLiteral("-1e308"));
                                    }},
                      NotFiniteCase{"RotateOutOfTheRange",
                                    {1.5e308, 1.5e308, 0},
                                    {1.5e308, 1.5e308, 1},
                                    [](TForm_Main& w) { return w.Edit_Rotate; },
                                    [](EditCommands* t) {
                                        auto* f = static_cast<EditNotFinite*>(t)->RotateForm();
                                        f->RadioGroup_RotAxis->Button(2)->click();  // "Z"
                                        // With x and y both at 1.5e308, the turned y is 1.5e308 *
                                        // (sin 45 + cos 45), about 2.1e308. The turn keeps the
                                        // distance from the centre, yet the coordinate no longer
                                        // fits.
                                        f->Edit_rotangle->setText(QStringLiteral("45"));
                                        f->Edit_X0->setText(QStringLiteral("0"));
                                        f->Edit_Y0->setText(QStringLiteral("0"));
                                        f->Edit_Z0->setText(QStringLiteral("0"));
                                    }},
                      NotFiniteCase{"ScaleOutOfTheRange",
                                    {1e300, 0, 0},
                                    {1e300, 0, 1},
                                    [](TForm_Main& w) { return w.Edit_Scale; },
                                    [](EditCommands* t) {
                                        auto* f = static_cast<EditNotFinite*>(t)->ScaleForm();
                                        f->RadioGroup_Scale->Button(0)->click();
                                        // 1e300 * 1e10 = 1e310, while both numbers are harmless by
                                        // themselves.
                                        f->Edit_ScaleFactor->setText(QStringLiteral("1e10"));
                                        f->CheckBox_CrossSection->setChecked(true);
                                    }}),
    [](const ::testing::TestParamInfo<NotFiniteCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Delete and Wire Color
// ---------------------------------------------------------------------------

TEST_F(EditCommands, DeleteAsksFirstAndNoKeepsEverything)
{
    TForm_Main& w = *window;
    AppSettings.AskDelWires = 1;
    Wire* wire = AddLine(-0.2, 0, 0, 0.2, 0, 0);
    AddLine(-0.2, 0.8, 0, 0.9, 0.8, 0);
    WithResults();
    SelectWire(wire);

    // The answer is queued before the command runs, because the question is answered from the
    // queue while trigger() is in progress.
    dialogs.QueueAnswer(platform::MessageResult::No);
    w.Edit_Delete->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(),
              "Are you sure you want to delete this structure?");
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Confirmation);
    EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_EQ(CurrentWire, wire);
    ExpectUntouched("No");

    // The wire is still selected after No, so the same command can be run again without selecting
    // anew.
    dialogs.QueueAnswer(platform::MessageResult::Yes);
    w.Edit_Delete->trigger();
    // The recorder keeps the first question, so two boxes in total means one for this run.
    EXPECT_EQ(dialogs.shown.size(), 2u);
    // An ASSERT, because Head() is dereferenced next. The local pointer wire must not be used from
    // here on, as its wire has been deleted.
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    ExpectPoint(ModelWireList->Head()->Start, {-0.2, 0.8, 0}, 0, "the other wire");
    ExpectClosed("Yes");
}

TEST_F(EditCommands, DeleteOfABoxKeepsTheLinesAndUndoBringsTheWiresBack)
{
    TForm_Main& w = *window;
    AppSettings.AskDelWires = 0;
    Wire* first = AddLine(-0.2, 0, 0, 0.2, 0, 0);
    AddLine(-0.2, 0.8, 0, 0.9, 0.8, 0);
    AddLine(-0.2, 0.1, 0, 0.2, 0.1, 0);
    // Put on a wire that will be deleted, so that Undo has to bring back more than the geometry.
    first->SetSource(std::make_unique<WireSource>(), 0);
    first->SetLoad(std::make_unique<WireLoad>(), 1);
    AddActiveLine({0, 0, 0}, {0, 0.1, 0});
    WithResults();
    DrawBox(-0.4f, 0.3f, 0.4f, -0.3f);

    w.Edit_Delete->trigger();
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    ExpectPoint(ModelWireList->Head()->Start, {-0.2, 0.8, 0}, 0, "the wire left");
    // The one wire left has AddLine's usual five segments, so the total has been brought down
    // along with the list.
    EXPECT_EQ(ModelWireList->Total(), 5);
    // The line lies wholly inside the box. Delete takes the wires only, whereas Move with a box
    // takes lines along too.
    EXPECT_EQ(ModelTransLineList->Count(), 1);
    ExpectClosed("delete");

    w.Edit_Undo->trigger();
    ASSERT_EQ(ModelWireList->WireCount(), 3u);
    // The first wire is back at the head of the list, with its source and load.
    EXPECT_EQ(ModelWireList->Head()->CountSources(), 1);
    EXPECT_EQ(ModelWireList->Head()->CountLoads(), 1);
}

TEST_F(EditCommands, WireColorKeepsTheResultsAndTheSelection)
{
    TForm_Main& w = *window;
    Wire* wire = AddLine(-0.2, 0, 0, 0.2, 0, 0);
    Wire* other = AddLine(-0.2, 0.8, 0, 0.9, 0.8, 0);
    // A colour of its own, so a command that painted unselected wires would show.
    other->Color = 0x00FF00;
    WithResults();
    SelectWire(wire);

    dialogs.QueueColor(0x0000FF);
    w.Edit_WireColor->trigger();
    EXPECT_EQ(wire->Color, 0x0000FFu);
    EXPECT_EQ(other->Color, 0x00FF00u);
    // A colour has no effect on the computed currents, so results and factors stay. It is still a
    // change to the project, hence the modified mark and the Undo step.
    EXPECT_EQ(CurrentWire, wire);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_TRUE(w.Undo1->isEnabled());

    // With a box, the chooser opens with the colour chosen last; the wires
    // inside take the new one and the box ends, the results still stay.
    DrawBox(-0.4f, 0.3f, 0.4f, -0.3f);
    dialogs.QueueColor(0xFFFF00);
    w.Edit_WireColor->trigger();
    ASSERT_EQ(dialogs.colorDialogs.size(), 2u);
    // The opening colour is the one picked in the first run, 0x0000FF.
    EXPECT_EQ(dialogs.colorDialogs[1].color, 0x0000FFu);
    EXPECT_EQ(wire->Color, 0xFFFF00u);
    EXPECT_EQ(other->Color, 0x00FF00u);
    EXPECT_EQ(SelectionBoxActive, 0);
    // The box run ends the selection, unlike the run on a single wire above.
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.NgfReady, 1);
}

TEST_F(EditCommands, WireColorCancelledChangesNothing)
{
    TForm_Main& w = *window;
    Wire* wire = AddLine(-0.2, 0, 0, 0.2, 0, 0);
    wire->Color = 0x00FF00;
    WithResults();
    SelectWire(wire);

    dialogs.QueueColorCancel();
    w.Edit_WireColor->trigger();
    // Proves that the chooser did open. Otherwise a command that did nothing at all would pass as
    // well.
    EXPECT_EQ(dialogs.colorDialogs.size(), 1u);
    EXPECT_EQ(wire->Color, 0x00FF00u);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    ExpectUntouched("cancel");
}

// ---------------------------------------------------------------------------
// Wire ends
// ---------------------------------------------------------------------------

TEST_F(EditCommands, CopyStartAndEndPointFillThePickedPoint)
{
    TForm_Main& w = *window;
    // Six different values, so a mixed-up end or axis shows. They are all exact in binary, which
    // allows the comparison with tolerance 0.
    Wire* wire = AddLine(0.125, -0.5, 0.75, 1, 2, 3);
    SelectWire(wire);
    // No workspace guard: also from the Setup page.
    w.PageControl_Main->SetActivePageIndex(0);

    // Set to 1 before each of the two commands, so that the 0 afterwards shows that the command
    // itself cleared it.
    PointPasted = 1;
    w.Edit_CopyStart->trigger();
    ExpectPoint(AppSettings.PickedPoint, {0.125, -0.5, 0.75}, 0, "start");
    EXPECT_EQ(PointPasted, 0);
    PointPasted = 1;
    w.Edit_CopyEnd->trigger();
    ExpectPoint(AppSettings.PickedPoint, {1, 2, 3}, 0, "end");
    EXPECT_EQ(PointPasted, 0);
    // The point is a setting and not part of the model, so there is nothing to undo.
    EXPECT_FALSE(w.UndoSnapshotReady());
}

// Start and End Point to GND fill the Line dialog with a vertical line from
// the wire end down to the ground and run Draw Line.
struct EditGroundCase {
    const char* name;
    std::uint8_t environment;
    bool fromEnd;
    // The expected field texts: z1 is the height of the chosen wire end, z2 the level the line
    // goes down to.
    const char* z1;
    const char* z2;
};

void PrintTo(const EditGroundCase& c, std::ostream* os) { *os << c.name; }

class EditToGround : public EditCommands, public ::testing::WithParamInterface<EditGroundCase> {};

TEST_P(EditToGround, FillsTheLineDialogFromTheWireEndDown)
{
    TForm_Main& w = *window;
    const EditGroundCase& c = GetParam();
    AppSettings.EnvironmentKind = c.environment;
    // Height and thickness are set in every case, also where the environment does not use them.
    // The command has to pick the right one by kind.
    AppSettings.GroundHeight = 0.5;
    AppSettings.SlabThickness = 0.01;
    // The Setup page shows the ground, as the command applies the page first.
    w.WriteSetupPageFromSettings();
    // Vertical, so both ends share X and Y and the cases differ only in Z: 3 at the start, 4 at
    // the end.
    Wire* wire = AddLine(1, 2, 3, 1, 2, 4);
    SelectWire(wire);
    // A different option is preset on purpose: the command has to put the dialog back to the first
    // one, which also shows the second point's fields.
    line_->ComboBox_Options->setCurrentIndex(1);
    // A leftover value that the command overwrites when there is a ground and leaves alone when
    // there is none.
    line_->Edit_Z2->setText(QStringLiteral("7"));

    // Whether Draw Line shows the dialog or not, read what it holds then.
    std::vector<std::string> seen;
    const auto read = [&] {
        // The last entry uses isHidden(), which tells whether the field itself was hidden.
        // isVisible() would be false as well whenever the dialog is not on screen.
        seen = {std::to_string(line_->ComboBox_Options->currentIndex()),
                line_->Edit_X1->text().toStdString(),
                line_->Edit_Y1->text().toStdString(),
                line_->Edit_Z1->text().toStdString(),
                line_->Edit_X2->text().toStdString(),
                line_->Edit_Y2->text().toStdString(),
                line_->Edit_Z2->text().toStdString(),
                line_->Edit_X2->isHidden() ? "hidden" : "shown"};
    };
    // The fields are read before the watch cancels the dialog, so closing it cannot alter what is
    // compared.
    ModalWatch watch([&](QDialog&) { read(); });
    (c.fromEnd ? w.Edit_EndToGND : w.Edit_StartToGND)->trigger();
    // Gives the watch's timer a turn in case a dialog was put up without blocking trigger().
    QCoreApplication::processEvents();
    if (watch.titles.empty())
        read();
    else
        EXPECT_EQ(watch.titles.front(), "Draw");

    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", c.z1, "1", "2", c.z2, "shown"}));
    // The dialog was cancelled or did not come up, so no line has been added to the model.
    EXPECT_EQ(ModelWireList->WireCount(), 1u);
    ExpectPoint(wire->Start, {1, 2, 3}, 0, "the wire itself");
}

// With the same settings throughout, the lower end is 0.5 (the ground height) for kind 1, 0 for
// kind 2 and -0.01 (minus the slab thickness) for kind 3. Kind 0 has no ground and keeps the 7
// that was in the field.
INSTANTIATE_TEST_SUITE_P(
    Edit, EditToGround,
    ::testing::Values(EditGroundCase{"PerfectGround", 1, false, "3", "0.5"},
                      EditGroundCase{"RealGround", 2, false, "3", "0"},
                      EditGroundCase{"Substrate", 3, false, "3", "-0.01"},
                      EditGroundCase{"EndOverRealGround", 2, true, "4", "0"},
                      EditGroundCase{"FreeSpaceKeepsTheField", 0, false, "3", "7"}),
    [](const ::testing::TestParamInfo<EditGroundCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Commands without anything to act on
// ---------------------------------------------------------------------------

TEST_F(EditCommands, CommandsWithoutAWireOrOffTheWorkspaceDoNothing)
{
    TForm_Main& w = *window;
    // A Delete that went ahead would have to ask, and the question would be recorded.
    AppSettings.AskDelWires = 1;
    // A kind with a ground, so the two commands to the ground are not idle merely for want of one.
    AppSettings.EnvironmentKind = 2;
    Wire* wire = AddLine(1, 2, 3, 1, 2, 4);
    WithResults();
    // Marker values that match neither end of the wire; with the text below they reveal a point
    // command that ran.
    AppSettings.PickedPoint = {9, 9, 9};
    line_->Edit_X1->setText(QStringLiteral("untouched"));

    const std::vector<std::pair<const char*, QAction*>> all = {{"WireColor", w.Edit_WireColor},
                                                               {"Delete", w.Edit_Delete},
                                                               {"CopyStart", w.Edit_CopyStart},
                                                               {"CopyEnd", w.Edit_CopyEnd},
                                                               {"StartToGND", w.Edit_StartToGND},
                                                               {"EndToGND", w.Edit_EndToGND},
                                                               {"Copy", w.Edit_Copy},
                                                               {"Move", w.Edit_Move},
                                                               {"Rotate", w.Edit_Rotate},
                                                               {"Scale", w.Edit_Scale}};
    const auto runAll = [&](const char* situation, bool pointCommands) {
        for (const auto& [name, action] : all) {
            // Picks out CopyStart, CopyEnd, StartToGND and EndToGND by name. A new command with
            // Start or End in its name would be treated as one of them.
            const bool point = std::string(name).find("Start") != std::string::npos ||
                               std::string(name).find("End") != std::string::npos;
            if (point && !pointCommands)
                continue;
            SCOPED_TRACE(std::string(situation) + " " + name);
            // A fresh watch for each command, so a dialog is charged to the command that opened it
            // and is cancelled before it can hold up the test.
            ModalWatch watch;
            action->trigger();
            QCoreApplication::processEvents();
            EXPECT_TRUE(watch.titles.empty());
        }
        EXPECT_TRUE(dialogs.shown.empty()) << situation;
        EXPECT_TRUE(dialogs.colorDialogs.empty()) << situation;
        EXPECT_EQ(ModelWireList->WireCount(), 1u) << situation;
        ExpectPoint(AppSettings.PickedPoint, {9, 9, 9}, 0, situation);
        EXPECT_EQ(line_->Edit_X1->text().toStdString(), "untouched") << situation;
        // Relies on the results from WithResults() surviving all the earlier runs, so one command
        // that clears them also fails the situations that follow.
        ExpectUntouched(situation);
    };

    // Nothing selected (the shortcuts reach the commands all the same).
    CurrentWire = nullptr;
    runAll("nothing selected", true);

    // A box drawn: the point commands still need a selected wire.
    DrawBox(-0.4f, 0.3f, 0.4f, -0.3f);
    {
        // Only the four point commands are run here. The others do have something to act on once a
        // box is drawn.
        ModalWatch watch;
        for (QAction* action :
             {w.Edit_CopyStart, w.Edit_CopyEnd, w.Edit_StartToGND, w.Edit_EndToGND})
            action->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(watch.titles.empty());
    }
    ExpectPoint(AppSettings.PickedPoint, {9, 9, 9}, 0, "box");
    EXPECT_EQ(line_->Edit_X1->text().toStdString(), "untouched");
    // Ends the box directly, so the last situation depends on the selected wire and the page
    // alone.
    SelectionBoxActive = 0;

    // A wire selected, but the Setup page in front.
    SelectWire(wire);
    w.PageControl_Main->SetActivePageIndex(0);
    // The point commands are left out, because copying a wire end works from the Setup page too
    // and would overwrite the marker point.
    runAll("setup page", false);
    ExpectPoint(wire->Start, {1, 2, 3}, 0, "wire");
}
