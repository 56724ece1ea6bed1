// The mouse on the workspace: the tools, the rubber bands, the zoom box, the
// Draw Line hand-over, the right button's pick, the double click and the
// wheel.
#include "test_workspace_fixture.h"

#include "modal_helpers.h"

#include "dialogs/curves/TForm_Line.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Uses Start() alone, without a sized paint box or a plane view, because button state and tool
// tips need no projection.
TEST_F(WorkspaceTest, MoveIsTheToolAtStartAndTheToolsAreGrouped)
{
    TForm_Main& w = Start();
    EXPECT_TRUE(w.ToolButton_Move->isChecked());
    const std::pair<QToolButton*, const char*> hints[] = {
        {w.ToolButton_Select, "Select Wire"},
        {w.ToolButton_SelectionBox, "Selection Box"},
        {w.ToolButton_DrawLine, "Draw Line"},
        {w.ToolButton_RotateX, "Rotate around X"},
        {w.ToolButton_RotateY, "Rotate around Y"},
        {w.ToolButton_RotateZ, "Rotate around Z"},
        {w.ToolButton_Rotate3D, "3D Rotation"},
        {w.ToolButton_Move, "Move"},
        {w.ToolButton_Zoom, "Zoom"},
    };
    for (const auto& [button, hint] : hints)
        EXPECT_EQ(button->toolTip().toStdString(), hint);
    // The buttons exclude one another: checking Zoom must uncheck Move without a second click.
    w.ToolButton_Zoom->click();
    EXPECT_TRUE(w.ToolButton_Zoom->isChecked());
    EXPECT_FALSE(w.ToolButton_Move->isChecked());
}

// The pan follows the sum of the moves. The centre starts at (400, 300), half of 800 x 600. The
// moves add 30 and 10 across, and -10 and 5 down, which gives (440, 295).
TEST_F(WorkspaceTest, MoveDragPansTheView)
{
    TForm_Main& w = StartWorkspace();
    Press(100, 100);
    // The drag flag and the hand cursor are checked while the button is still held, since the
    // release puts both back.
    EXPECT_EQ(MouseDragActive, 1);
    EXPECT_EQ(w.PaintBox3D->cursor().shape(), Qt::PointingHandCursor);
    MoveHeld(130, 90);
    MoveHeld(140, 95);
    Release(140, 95);
    EXPECT_EQ(AppSettings.ViewCenterX, 440);
    EXPECT_EQ(AppSettings.ViewCenterY, 295);
    EXPECT_EQ(MouseDragActive, 0);
    EXPECT_EQ(w.PaintBox3D->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WorkspaceTest, ZoomBoxScalesAndKeepsTheBoxCentreInTheMiddle)
{
    TForm_Main& w = StartWorkspace(800, 600);
    AddLine(-1, -1, 0, 1, 1, 0);
    w.View_XYPlaneExecute();
    w.ToolButton_Zoom->click();
    // The model point under the middle of the box to come, (250, 180), has to be read before the
    // drag, while the old view still maps pixels to the plane.
    const std::array<float, 3> target = PlanePointAt(250, 180);
    Drag(200, 130, 300, 230);
    // The box is 100 x 100, so its diagonal is 141.4 pixels against 1000 for the paint box. That
    // ratio is sqrt(50), about 7.07, and 0.8 * 7.07 * 0.6 gives a zoom of about 3.39.
    EXPECT_NEAR(AppSettings.ViewZoom, 0.8 * std::sqrt(50.0) * 0.6, 1e-5);
    // The model length of one pixel at the new zoom: twice the extent spans zoom * 600 pixels. It
    // serves as the tolerance because the view centre is kept in whole pixels.
    const float pixel = 2.0f * AppSettings.ViewExtent / (AppSettings.ViewZoom * 600.0f);
    ExpectVector(PlanePointAt(400, 300), target, pixel, "box centre");
}

// The drag spans 1200 x 1100 pixels against a paint box of 800 x 600. Its middle is (300, 250), so
// a centre still at (400, 300) shows that neither the scaling nor the shift took place.
TEST_F(WorkspaceTest, ZoomBoxLargerThanThePaintBoxChangesNothing)
{
    TForm_Main& w = StartWorkspace(800, 600);
    AddLine(-1, -1, 0, 1, 1, 0);
    w.ToolButton_Zoom->click();
    Drag(-300, -300, 900, 800);
    EXPECT_FLOAT_EQ(AppSettings.ViewZoom, 0.8f);
    EXPECT_EQ(AppSettings.ViewCenterX, 400);
    EXPECT_EQ(AppSettings.ViewCenterY, 300);
    // A click without movement leaves the view alone too.
    Press(50, 50);
    Release(50, 50);
    EXPECT_FLOAT_EQ(AppSettings.ViewZoom, 0.8f);
}

// The button is never released here, so the picture is taken in the middle of the drag, while the
// box is still up.
TEST_F(WorkspaceTest, ZoomDragShowsItsBoxOverThePicture)
{
    TForm_Main& w = StartWorkspace(400, 300);
    // A white background keeps the gray count from picking up background pixels.
    AppSettings.BackgroundColor = platform::clWhite;
    w.ToolButton_Zoom->click();
    Press(50, 60);
    MoveHeld(150, 160);
    // Row 60 is the edge where the press began. The outline is dotted, so the test asks for more
    // than 10 gray pixels among the 101 and not for a full line.
    EXPECT_GT(GrayPixelsInRow(w.WorkspacePicture(), 60, 50, 150), 10);
    EXPECT_EQ(AppSettings.SelectionEnd, (std::array<std::int32_t, 2>{150, 160}));
}

// The turn depends on the number of move events and not on the distance: three moves of 7 pixels
// turn the view by three times -5 degrees (-0.0872665 rad), 15 degrees in all.
TEST_F(WorkspaceTest, RotateAroundXDraggedVerticallyTurnsMinusFivePerEvent)
{
    TForm_Main& w = StartWorkspace();
    w.View_XYPlaneExecute();
    w.ToolButton_RotateX->click();
    // Copies of the axes are turned alongside the view, with the same function, angle and number
    // of steps. One turn by 15 degrees could round differently, and the comparisons below are
    // exact.
    std::array<float, 3> y = AppSettings.ViewAxisY, z = AppSettings.ViewAxisZ;
    const std::array<float, 3> x = AppSettings.ViewAxisX;
    Press(300, 300);
    for (int i = 1; i <= 3; ++i) {
        MoveHeld(300, 300 + 7 * i);
        RotateViewVector(y, x, -0.0872665f);
        RotateViewVector(z, x, -0.0872665f);
    }
    Release(300, 321);
    EXPECT_EQ(AppSettings.ViewAxisY, y);
    EXPECT_EQ(AppSettings.ViewAxisZ, z);
    EXPECT_EQ(AppSettings.ViewAxisX, x);
    // Once the view has been turned it no longer counts as the X-Y plane view.
    EXPECT_EQ(PlaneViewXY, 0);
}

// Each move is judged by its offset from the previous mouse position, so the order of the moves
// matters: (10, 10) is ignored, (20, 1) counts as sideways and (1, -21) as vertical.
TEST_F(WorkspaceTest, ThreeDRotationTurnsOnlyForClearlySidewaysOrVerticalMoves)
{
    TForm_Main& w = StartWorkspace();
    w.ToolButton_Rotate3D->click();
    const auto x0 = AppSettings.ViewAxisX, y0 = AppSettings.ViewAxisY, z0 = AppSettings.ViewAxisZ;
    Press(300, 300);
    MoveHeld(310, 310);  // diagonal
    EXPECT_EQ(AppSettings.ViewAxisX, x0);
    EXPECT_EQ(AppSettings.ViewAxisY, y0);
    // A move that turns nothing must still update the last position. Otherwise the next one would
    // be measured from (300, 300) as (30, 11) instead of (20, 1).
    EXPECT_EQ(AppSettings.MouseLastPos, (std::array<std::int32_t, 2>{310, 310}));

    MoveHeld(330, 311);  // sideways: about the model's z axis, which stays
    EXPECT_EQ(AppSettings.ViewAxisZ, z0);
    EXPECT_NE(AppSettings.ViewAxisX, x0);

    // Taken after the sideways turn, because the vertical turn adds to it and does not start again
    // from the initial axes.
    const auto x1 = AppSettings.ViewAxisX;
    MoveHeld(331, 290);  // upwards: all three about the screen's horizontal
    std::array<float, 3> expected = x1;
    RotateViewVector(expected, {0.0f, 1.0f, 0.0f}, -0.0872665f);
    EXPECT_EQ(AppSettings.ViewAxisX, expected);
    Release(331, 290);
}

// A right press does two things here: it puts the Zoom tool back to Move, and it makes the wire
// under the mouse the current one or, on a miss, clears the selection.
TEST_F(WorkspaceTest, RightClickPicksAndSwitchesZoomToMove)
{
    TForm_Main& w = StartWorkspace();
    Wire* a = AddLine(-1, 0, 0, 1, 0, 0);
    w.View_XYPlaneExecute();
    w.ToolButton_Zoom->click();
    // Halfway between the wire's middle and its end, projected under the X-Y view set above. The
    // point must be computed after the view is chosen.
    const platform::CanvasPoint on = PointOf(0.5f, 0, 0);
    Press(on.x, on.y, Qt::RightButton);
    Release(on.x, on.y, Qt::RightButton);
    EXPECT_TRUE(w.ToolButton_Move->isChecked());
    EXPECT_EQ(CurrentWire, a);
    EXPECT_TRUE(IsEnabled(QStringLiteral("Modify1")));
    // The segment slider counts from 0, so a wire of 5 segments ends at 4.
    EXPECT_EQ(w.WTrackBar->maximum(), 4);

    // No release follows: the press alone must drop the selection and disable the menu entry.
    Press(20, 20, Qt::RightButton);
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_FALSE(IsEnabled(QStringLiteral("Modify1")));
}

TEST_F(WorkspaceTest, RightClickMissClosesTheSegmentBar)
{
    TForm_Main& w = StartWorkspace();
    Wire* a = AddLine(-1, 0, 0, 1, 0, 0);
    // The selection and the open bar are set by hand, so the test depends on the miss alone and
    // not on the commands that normally lead to this state.
    CurrentWire = a;
    AppSettings.SegmentToolbarShown = 1;
    w.GroupBox_WToolBar->setVisible(true);
    Press(20, 20, Qt::RightButton);
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 0);
    // isVisibleTo asks whether the bar would show if its page did, so the answer does not depend
    // on the window being on the screen.
    EXPECT_FALSE(w.GroupBox_WToolBar->isVisibleTo(w.TabSheet_WorkSpace));
    EXPECT_FALSE(IsEnabled(QStringLiteral("Modify1")));
}

// With the bar up, a left press picks a wire but, unlike a right press, a miss keeps the current
// one. Panning is suspended as well.
TEST_F(WorkspaceTest, WithTheSegmentBarUpTheLeftButtonOnlyPicks)
{
    TForm_Main& w = StartWorkspace();
    Wire* a = AddLine(-1, 0, 0, 1, 0, 0);
    Wire* b = AddLine(-1, 0.5, 0, 1, 0.5, 0, 3);
    w.View_XYPlaneExecute();
    CurrentWire = a;
    AppSettings.SegmentToolbarShown = 1;

    w.ToolButton_Select->click();
    // A left press on empty canvas, which must leave wire a selected.
    Press(20, 20);
    Release(20, 20);
    EXPECT_EQ(CurrentWire, a);
    const platform::CanvasPoint onB = PointOf(0.2f, 0.5f, 0);
    Press(onB.x, onB.y);
    Release(onB.x, onB.y);
    EXPECT_EQ(CurrentWire, b);
    // Wire b has 3 segments, so the slider's range shrinks to 0..2 and its position goes back to
    // the first segment.
    EXPECT_EQ(w.WTrackBar->maximum(), 2);
    EXPECT_EQ(w.WTrackBar->value(), 0);

    const std::int32_t cx = AppSettings.ViewCenterX;
    w.ToolButton_Move->click();
    // The drag begins on empty canvas, so b stays current. The unchanged centre is what shows that
    // no pan took place, since the drag flag would be 0 after a release anyway.
    Drag(100, 100, 150, 150);
    EXPECT_EQ(MouseDragActive, 0);
    EXPECT_EQ(AppSettings.ViewCenterX, cx);
    EXPECT_EQ(CurrentWire, b);
}

// The box covers x from -0.4 to 0.4 and y from -0.3 to 0.3. The short wire at y = 0 lies inside
// it, and the long one at y = 0.8 outside.
TEST_F(WorkspaceTest, SelectionBoxHighlightsTheWiresInsideAndStaysActive)
{
    TForm_Main& w = StartWorkspace(800, 600);
    AppSettings.BackgroundColor = platform::clWhite;
    AddLine(-0.2, 0, 0, 0.2, 0, 0);
    AddLine(-0.9, 0.8, 0, 0.9, 0.8, 0);
    w.View_XYPlaneExecute();
    w.ToolButton_SelectionBox->click();
    const platform::CanvasPoint from = PointOf(-0.4f, 0.3f, 0), to = PointOf(0.4f, -0.3f, 0);
    Press(from.x, from.y);
    EXPECT_EQ(SelectionBoxActive, 1);
    MoveHeld(to.x, to.y);
    Release(to.x, to.y);
    EXPECT_EQ(SelectionBoxActive, 1);
    // A box selection does not set the current wire, even with a single wire inside. Modify1 is
    // enabled for it all the same, while SourceLoad1 stays disabled.
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_TRUE(IsEnabled(QStringLiteral("Modify1")));
    EXPECT_FALSE(IsEnabled(QStringLiteral("SourceLoad1")));
    const QImage picture = w.WorkspacePicture();
    const platform::CanvasPoint mid = PointOf(0.1f, 0, 0);
    EXPECT_EQ(picture.pixel(mid.x, mid.y), QColor(0, 255, 255).rgb());  // highlighted in aqua
    EXPECT_GT(GrayPixelsInRow(picture, from.y, from.x, to.x), 10);      // the dotted box stays

    // A box around nothing leaves the menus at "nothing selected".
    Drag(10, 10, 40, 40);
    // The box itself stays active although it holds no wire, so the flag does not tell whether
    // anything is selected.
    EXPECT_EQ(SelectionBoxActive, 1);
    EXPECT_FALSE(IsEnabled(QStringLiteral("Modify1")));
    // Another tool's click ends the box.
    w.ToolButton_Move->click();
    Press(10, 10);
    Release(10, 10);
    EXPECT_EQ(SelectionBoxActive, 0);
}

TEST_F(WorkspaceTest, DoubleClickCentresTheView)
{
    StartWorkspace(640, 480);
    // Moves the centre away from where the home view put it, so that 320 and 240, half of 640 x
    // 480, can come from the double click alone.
    AppSettings.ViewCenterX = 3;
    AppSettings.ViewCenterY = 4;
    Mouse(QEvent::MouseButtonDblClick, 10, 10, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(AppSettings.ViewCenterX, 320);
    EXPECT_EQ(AppSettings.ViewCenterY, 240);
}

TEST_F(WorkspaceTest, WheelZoomsOnlyOnTheWorkspacePageButAlwaysEndsTheBox)
{
    TForm_Main& w = StartWorkspace();
    // The event goes to the main window and not to the paint box. A delta of 120 is one notch of
    // the wheel, which changes the zoom by 0.1.
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(10, 10), w.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
    };
    wheel(120);
    EXPECT_FLOAT_EQ(AppSettings.ViewZoom, 0.9f);
    wheel(-120);
    EXPECT_FLOAT_EQ(AppSettings.ViewZoom, 0.8f);

    SelectionBoxActive = 1;
    // Enables the menu entries as a box selection would, so that the last check can see the wheel
    // disable them.
    w.UpdateSelectionMenus(1);
    w.PageControl_Main->SetActivePageIndex(0);
    wheel(120);
    EXPECT_FLOAT_EQ(AppSettings.ViewZoom, 0.8f);
    EXPECT_EQ(SelectionBoxActive, 0);
    EXPECT_FALSE(IsEnabled(QStringLiteral("Modify1")));
}

// ---------------------------------------------------------------------------
// Draw Line
// ---------------------------------------------------------------------------

class DrawLineTool : public WorkspaceTest {
protected:
    // Builds the dialog before the workspace and fills in whatever fields it lacks, so the tests
    // can look each one up by name without a null check.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        line_ = std::make_unique<TForm_Line>();
        // The fields the tool fills, as the Line dialog names them.
        // They start empty, so a field the tool did not write reads "".
        for (const char* name :
             {"Edit_X1", "Edit_Y1", "Edit_Z1", "Edit_X2", "Edit_Y2", "Edit_Z2"}) {
            // The dialog is the parent of an added field and deletes it along with itself.
            if (!line_->findChild<QLineEdit*>(QString::fromLatin1(name)))
                (new QLineEdit(line_.get()))->setObjectName(QString::fromLatin1(name));
            line_->findChild<QLineEdit*>(QString::fromLatin1(name))->clear();
        }
        if (!line_->findChild<QComboBox*>(QStringLiteral("ComboBox_Section"))) {
            auto* section = new QComboBox(line_.get());
            section->setObjectName(QStringLiteral("ComboBox_Section"));
            section->addItems(
                {"Circular", "Square", "Flat", "Elliptical", "Rectangular", "Triangular"});
        }
        // A wire that makes the extent 1 m; 600 pixels high at zoom 0.8 is
        // 1/240 m per pixel.
        StartWorkspace(800, 600);
        AddLine(0, 0, 0, 1, 0, 0);
        AppSettings.EnvironmentKind = 3;
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base class takes its own state down, the reverse of
        // the order in SetUp.
        line_.reset();
        WorkspaceTest::TearDown();
    }

    QString Field(const char* name) const
    {
        return line_->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    int Section() const
    {
        return line_->findChild<QComboBox*>(QStringLiteral("ComboBox_Section"))->currentIndex();
    }

    // The dropped line opens the Line dialog through Draw Line; it is
    // cancelled once it is up.
    void CancelNextLineDialog()
    {
        // Has to be called before the release that drops the line, because the dialog comes up
        // while that event is handled. The address check proves that the tool uses this fixture's
        // dialog and not one of its own.
        testsupport::WhenModal([this](QDialog& d) {
            EXPECT_EQ(&d, line_.get());
            line_->Button_Cancel->click();
        });
    }

    // Owned by the fixture, so the field texts can still be read after the dialog has been
    // cancelled.
    std::unique_ptr<TForm_Line> line_;
};

// Follows one line from press to dialog: the press fills status panel 2, the move fills panel 3,
// and the release passes both points on to the fields.
TEST_F(DrawLineTool, LineDraggedInTheXYViewFillsTheLineDialog)
{
    TForm_Main& w = *window;
    w.View_XYPlaneExecute();
    w.ToolButton_DrawLine->click();
    const platform::CanvasPoint from = PointOf(0.25f, -0.5f, 0);
    const platform::CanvasPoint to = PointOf(-0.5f, 0.25f, 0);
    // At 240 pixels per metre, x = 0.25 lies 60 pixels right of 400 and y = -0.5 lies 120 below
    // 300. Both are whole pixels, so the texts come back as exactly 0.25 and -0.5.
    EXPECT_EQ(from, (platform::CanvasPoint{460, 420}));

    Press(from.x, from.y);
    EXPECT_EQ(DrawLineArmed, 1);
    EXPECT_EQ(w.StatusBar->PanelText(2).toStdString(), "(X1,Y1,Z1) = (0.25, -0.5, 0) m");
    MoveHeld(to.x, to.y);
    EXPECT_EQ(w.StatusBar->PanelText(3).toStdString(), "(X2,Y2,Z2) = (-0.5, 0.25, 0) m");
    CancelNextLineDialog();
    Release(to.x, to.y);

    EXPECT_EQ(Field("Edit_X1").toStdString(), "0.25");
    EXPECT_EQ(Field("Edit_Y1").toStdString(), "-0.5");
    EXPECT_EQ(Field("Edit_Z1").toStdString(), "0");
    EXPECT_EQ(Field("Edit_X2").toStdString(), "-0.5");
    EXPECT_EQ(Field("Edit_Y2").toStdString(), "0.25");
    EXPECT_EQ(Field("Edit_Z2").toStdString(), "0");
    // Index 2 is Flat in the list from SetUp.
    EXPECT_EQ(Section(), 2);
    // Cancelling the dialog does not disarm the tool.
    EXPECT_EQ(DrawLineArmed, 1);
}

TEST_F(DrawLineTool, ZXViewWritesZeroForY)
{
    TForm_Main& w = *window;
    // The fields are written in the display unit: 0.5 m times 100 reads 50.
    AppSettings.LengthUnitFactor = 100.0;  // centimetres
    w.View_ZXPlaneExecute();
    w.ToolButton_DrawLine->click();
    const platform::CanvasPoint from = PointOf(0.5f, 0, 0.25f);
    const platform::CanvasPoint to = PointOf(-0.25f, 0, 0.5f);
    CancelNextLineDialog();
    Drag(from.x, from.y, to.x, to.y);
    EXPECT_EQ(Field("Edit_X1").toStdString(), "50");
    // Fields start out empty, so "0" shows that the tool wrote the coordinate the view cannot
    // give.
    EXPECT_EQ(Field("Edit_Y1").toStdString(), "0");
    EXPECT_EQ(Field("Edit_Z1").toStdString(), "25");
    EXPECT_EQ(Field("Edit_X2").toStdString(), "-25");
    EXPECT_EQ(Field("Edit_Z2").toStdString(), "50");
    EXPECT_EQ(Section(), 0);  // only the X-Y view lies on the slab
}

TEST_F(DrawLineTool, ClickWithoutMovementOrWithoutPlaneViewOpensNothing)
{
    TForm_Main& w = *window;
    w.View_XYPlaneExecute();
    w.ToolButton_DrawLine->click();
    Press(300, 300);
    Release(300, 300);
    // An empty field stands for a dialog that was never filled. No cancel is armed in this test,
    // as no dialog is expected.
    EXPECT_EQ(Field("Edit_X1").toStdString(), "");

    w.View_HomeExecute();
    // Clears the read-out left by the press in the X-Y view, so the last check sees only what the
    // drag in the home view writes.
    w.StatusBar->SetPanelText(2, QString());
    Drag(300, 300, 350, 320);
    EXPECT_EQ(Field("Edit_X1").toStdString(), "");
    EXPECT_EQ(w.StatusBar->PanelText(2).toStdString(), "");
}

TEST_F(DrawLineTool, HoverShowsThePointUnderTheMouse)
{
    TForm_Main& w = *window;
    w.View_YZPlaneExecute();
    const platform::CanvasPoint p = PointOf(0, 0.5f, -0.25f);
    Mouse(QEvent::MouseMove, p.x, p.y, Qt::NoButton, Qt::NoButton);
    // With the Move tool down there is no read-out.
    EXPECT_EQ(w.StatusBar->PanelText(2).toStdString(), "");
    w.ToolButton_Select->click();
    // The same move as before, with just the tool changed. No button is held, so only the first
    // point follows the mouse and the second reads zero.
    Mouse(QEvent::MouseMove, p.x, p.y, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.StatusBar->PanelText(2).toStdString(), "(X1,Y1,Z1) = (0, 0.5, -0.25) m");
    EXPECT_EQ(w.StatusBar->PanelText(3).toStdString(), "(X2,Y2,Z2) = (0, 0, 0) m");
}

}  // namespace

namespace {

// A right click on a wire, through the window as a user's mouse gives it,
// opens the workspace's menu; the first click on a title of the menu bar
// then opens that menu, with the workspace's menu still up or closed first.
TEST_F(WorkspaceTest, MenuTitleOpensAtTheFirstClickAfterARightClickOnAWire)
{
    // Each pass builds its own window and wire, and the two differ only in whether Escape closes
    // the popup before the title is clicked.
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed by Escape first" : "still up");
        TForm_Main& w = StartWorkspace();
        AddLine(-1, 0, 0, 1, 0, 0);
        w.View_XYPlaneExecute();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto* popup = w.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        const platform::CanvasPoint p = PointOf(0.5f, 0, 0);
        // The events below go to the native window, so the paint box's point is converted to
        // window coordinates.
        const QPoint on = w.PaintBox3D->mapTo(&w, QPoint(p.x, p.y));
        QWindow* win = w.windowHandle();
        // Sent through the window and not straight to a widget, so that Qt applies its own popup
        // handling, which is what this test is about.
        QTest::mousePress(win, Qt::RightButton, {}, on);
        QCoreApplication::processEvents();
        QTest::mouseRelease(win, Qt::RightButton, {}, on);
        QCoreApplication::processEvents();
        // Confirms that the click hit the wire. These are assertions because the rest means
        // nothing without a picked wire and an open popup.
        ASSERT_NE(CurrentWire, nullptr);
        ASSERT_TRUE(popup->isVisible());
        if (closedFirst) {
            QTest::keyClick(popup, Qt::Key_Escape);
            QCoreApplication::processEvents();
            ASSERT_FALSE(popup->isVisible());
        }
        QMenuBar* bar = w.menuBar();
        QAction* file = bar->actions().at(0);
        const QPoint title = bar->mapTo(&w, bar->actionGeometry(file).center());
        // With the popup still up, this single press has to close it and open the menu too; no
        // second click is given.
        QTest::mousePress(win, Qt::LeftButton, {}, title);
        QCoreApplication::processEvents();
        QTest::mouseRelease(win, Qt::LeftButton, {}, title);
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_TRUE(file->menu()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), file->menu());
        file->menu()->close();
        QCoreApplication::processEvents();
        // Drops this pass's window and wires so that the next pass does not start with them.
        window.reset();
        ModelWireList->Clear();
    }
}

}  // namespace
