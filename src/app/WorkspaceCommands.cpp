// The View commands of the workspace: zoom, centre, initial view, turns about
// the model axes, plane views, the choice of axes, the drawing panel and the
// selection of the next, previous or no wire.
#include "app/TForm_Main.h"

#include "app/TForm_Axes.h"
#include "app/ViewState.h"
#include "app/WorkspaceCommon.h"
#include "model/ModelContainers.h"
#include "model/SceneObjects.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QLayout>

namespace {

using Vector = std::array<float, 3>;

// Replaces the whole orientation at once. The vectors must be perpendicular unit vectors, because
// later turns use one of them as the rotation axis and RotateViewVector does not normalise it.
void SetViewVectors(const Vector& x, const Vector& y, const Vector& z)
{
    AppSettings.ViewAxisX = x;
    AppSettings.ViewAxisY = y;
    AppSettings.ViewAxisZ = z;
}

}  // namespace

// ---------------------------------------------------------------------------
// Zoom, centre and initial view
// ---------------------------------------------------------------------------

void TForm_Main::View_ZoomInExecute(QObject*)
{
    // Ending the box only resets its flag and the menus; the repaint below removes its picture.
    EndSelectionBox(*this);
    AppSettings.ViewZoom = AppSettings.ViewZoom + 0.1f;
    Resize1Click(this);
}

void TForm_Main::View_ZoomOutExecute(QObject*)
{
    EndSelectionBox(*this);
    if (AppSettings.ViewZoom > 0.1) {
        AppSettings.ViewZoom = AppSettings.ViewZoom - 0.1f;
        Resize1Click(this);
    }
}

void TForm_Main::View_CenterExecute(QObject*)
{
    // Whole-number halves: a paint box 801 pixels wide gets its centre at 400. Zoom and
    // orientation stay as they are.
    AppSettings.ViewCenterX = PaintBox3D->width() / 2;
    AppSettings.ViewCenterY = PaintBox3D->height() / 2;
    Resize1Click(this);
}

void TForm_Main::View_HomeExecute(QObject*)
{
    // The box ends even when another page is active, though the view then stays untouched.
    EndSelectionBox(*this);
    if (!OnWorkspacePage(*this))
        return;
    AppSettingsBlock& s = AppSettings;
    s.ViewZoom = 0.8f;
    s.ViewCenterX = PaintBox3D->width() / 2;
    s.ViewCenterY = PaintBox3D->height() / 2;
    SetInitialViewVectors();
    s.SmallAxes = 1;
    ClearPlaneViews();
    Resize1Click(this);
}

void TForm_Main::View_ResetZoomScaleExecute(QObject* Sender)
{
    AppSettingsBlock& s = AppSettings;
    // Both extents restart at zero so that the walk rebuilds them from the wires now in the list.
    // Without wires they stay 0, and a zero ViewExtent makes the mouse pick report no hit.
    s.ViewExtent = 0.0f;
    s.ViewExtentNegative = 0.0f;
    // The walk leaves no wire selected.
    for (CurrentWire = ModelWireList ? ModelWireList->Head() : nullptr; CurrentWire;
         CurrentWire = CurrentWire->Next)
        CurrentWire->ExtendViewExtent();
    // Home comes after the walk, so its repaint finds the new extents and no selected wire. Off
    // the workspace page Home returns early, but the extents have still been rebuilt.
    View_HomeExecute(Sender);

    // With no wire selected the wire commands go off, and the segment tool
    // bar, which needs a wire, closes; the selection box is ended too.
    CloseSegmentToolbar(*this);
    SelectionBoxActive = 0;
    UpdateSelectionMenus(0);
}

// ---------------------------------------------------------------------------
// Turns about the model axes
// ---------------------------------------------------------------------------

namespace {

// Shared body of the six rotation commands; the sign of angle gives the sense of the turn, and 72
// steps make a full circle.
void TurnCommand(TForm_Main& w, int axis, float angle)
{
    EndSelectionBox(w);
    if (!OnWorkspacePage(w))
        return;
    TurnAboutModelAxis(axis, angle);
    // A turn never sets a plane flag: even after eighteen steps, a quarter turn, the view counts
    // as a free one.
    ClearPlaneViews();
    w.Resize1Click(&w);
}

}  // namespace

void TForm_Main::View_RotateXplusExecute(QObject*) { TurnCommand(*this, 0, kViewTurnStep); }
void TForm_Main::View_RotateXminusExecute(QObject*) { TurnCommand(*this, 0, -kViewTurnStep); }
void TForm_Main::View_RotateYplusExecute(QObject*) { TurnCommand(*this, 1, kViewTurnStep); }
void TForm_Main::View_RotateYminusExecute(QObject*) { TurnCommand(*this, 1, -kViewTurnStep); }
void TForm_Main::View_RotateZplusExecute(QObject*) { TurnCommand(*this, 2, kViewTurnStep); }
void TForm_Main::View_RotateZminusExecute(QObject*) { TurnCommand(*this, 2, -kViewTurnStep); }

// ---------------------------------------------------------------------------
// Plane views
// ---------------------------------------------------------------------------

void TForm_Main::View_XYPlaneExecute(QObject*)
{
    // Each vector is one model axis in screen components, of which the second is the horizontal
    // one. X lies along it, Y along the third, and Z along the first, the line of sight.
    SetViewVectors({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    // Clearing has to come before the new flag is set, or it would erase that flag too.
    ClearPlaneViews();
    PlaneViewXY = 1;
    Resize1Click(this);
}

void TForm_Main::View_YZPlaneExecute(QObject*)
{
    // The unit vectors themselves, the same base from which SetInitialViewVectors starts its
    // turns.
    SetViewVectors({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ClearPlaneViews();
    PlaneViewYZ = 1;
    Resize1Click(this);
}

void TForm_Main::View_ZXPlaneExecute(QObject*)
{
    // X points along the negative horizontal so that the three vectors stay right-handed: X cross
    // Y is (0, 0, 1), which is Z.
    SetViewVectors({0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ClearPlaneViews();
    PlaneViewZX = 1;
    Resize1Click(this);
}

// ---------------------------------------------------------------------------
// Axes
// ---------------------------------------------------------------------------

void TForm_Main::View_SwitchAxesExecute(QObject*)
{
    EndSelectionBox(*this);
    if (!OnWorkspacePage(*this))
        return;
    AppSettings.SmallAxes = AppSettings.SmallAxes ? 0 : 1;
    Resize1Click(this);
}

void TForm_Main::View_AxesExecute(QObject*)
{
    // The box is wiped with a repaint of its own, because a cancelled dialog returns below without
    // repainting.
    WipeSelectionBox(*this);
    if (!Form_Axes || !ViewAxis3D || Form_Axes->exec() != mrOk)
        return;

    // Any choice but index 1 means the small axes; the other entries of the dialog are then
    // ignored.
    if (Form_Axes->RadioGroup_Type->ItemIndex() != 1) {
        AppSettings.SmallAxes = 1;
        Resize1Click(this);
        return;
    }

    // The tick count is read first: a text that is no whole number stops
    // the command before anything is stored.
    const std::int32_t ticks = Form_Axes->TickCountEntered();
    Axis3D& axes = *ViewAxis3D;
    axes.ShowXPlus = Form_Axes->CheckBox_XPlus->isChecked() ? 1 : 0;
    axes.ShowYPlus = Form_Axes->CheckBox_YPlus->isChecked() ? 1 : 0;
    axes.ShowZPlus = Form_Axes->CheckBox_ZPlus->isChecked() ? 1 : 0;
    axes.ShowXMinus = Form_Axes->CheckBox_X_->isChecked() ? 1 : 0;
    axes.ShowYMinus = Form_Axes->CheckBox_Y_->isChecked() ? 1 : 0;
    axes.ShowZMinus = Form_Axes->CheckBox_Z_->isChecked() ? 1 : 0;
    axes.ShowTicks = Form_Axes->CheckBox_Ticks->isChecked() ? 1 : 0;
    axes.TickCount = ticks;
    axes.Color = Form_Axes->ColorDialog1.Color;
    // Cleared last, so the repaint finds the axes object already holding all its new settings.
    AppSettings.SmallAxes = 0;
    Resize1Click(this);
}

// ---------------------------------------------------------------------------
// Drawing panel
// ---------------------------------------------------------------------------

void TForm_Main::View_DrawPanelExecute(QObject*)
{
    // The check mark is the state of the panel: it is flipped first and the visibility then
    // follows it.
    DrawingPanel1->setChecked(!DrawingPanel1->isChecked());
    Category_Draw->setVisible(DrawingPanel1->isChecked());
    // The paint box takes the width the panel leaves before it is redrawn.
    if (QLayout* layout = TabSheet_WorkSpace->layout())
        layout->activate();
    Resize1Click(this);
}

// ---------------------------------------------------------------------------
// Selection of the next, previous or no wire
// ---------------------------------------------------------------------------

void TForm_Main::View_SelectRightExecute(QObject*)
{
    EndSelectionBox(*this);
    // While the segment tool bar is up it belongs to the selected wire, so the selection must not
    // move under it.
    if (!OnWorkspacePage(*this) || AppSettings.SegmentToolbarShown || !ModelWireList)
        return;
    if (CurrentWire) {
        // Past the last wire the selection wraps to the head: with three wires, the third is
        // followed by the first. A single wire stays selected.
        CurrentWire = CurrentWire->Next ? CurrentWire->Next : ModelWireList->Head();
        Resize1Click(this);
    } else if (ModelWireList->Head()) {
        CurrentWire = ModelWireList->Head();
        Resize1Click(this);
        // Needed only here, where the selection goes from none to one; stepping between wires
        // leaves the menus on.
        UpdateSelectionMenus(1);
    }
}

void TForm_Main::View_SelectLeftExecute(QObject*)
{
    EndSelectionBox(*this);
    if (!OnWorkspacePage(*this) || AppSettings.SegmentToolbarShown || !ModelWireList)
        return;
    if (CurrentWire) {
        // A null result keeps the present wire, so CurrentWire does not become null in this
        // branch.
        if (Wire* previous = ModelWireList->PreviousWire(CurrentWire))
            CurrentWire = previous;
        Resize1Click(this);
    } else if (ModelWireList->Head()) {
        // With nothing selected, stepping left also starts at the head, not at the last wire.
        CurrentWire = ModelWireList->Head();
        Resize1Click(this);
        UpdateSelectionMenus(1);
    }
}

void TForm_Main::View_UnselectExecute(QObject*)
{
    EndSelectionBox(*this);
    if (!OnWorkspacePage(*this) || AppSettings.SegmentToolbarShown)
        return;
    // No wire list is needed here, since only the selection pointer is dropped; the wires
    // themselves are untouched.
    CurrentWire = nullptr;
    Resize1Click(this);
    UpdateSelectionMenus(0);
}
