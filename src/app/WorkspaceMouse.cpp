// The mouse on the workspace: the nine tools of the main tool bar (select,
// selection box, draw line, the four rotations, move, zoom box), the right
// button's pick, the double click and the wheel.
#include "app/TForm_Main.h"

#include "app/ViewState.h"
#include "app/WorkspaceCommon.h"
#include "app/WorkspaceSurface.h"
#include "app/WorkspaceView.h"
#include "dialogs/curves/TForm_Line.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <cstdlib>

namespace {

bool Down(const QToolButton* button) { return button && button->isChecked(); }

bool SegmentBarUp() { return AppSettings.SegmentToolbarShown != 0; }

Qt::MouseButtons HeldButtons(const WorkspaceSurface* workspace)
{
    return workspace ? workspace->HeldButtons() : Qt::NoButton;
}

// Picks the wire under the canvas point. On a hit it becomes the selection
// with its first segment, the segment tool bar (when up) follows it, and the
// workspace is repainted.
bool PickWireAt(TForm_Main& w, int x, int y)
{
    if (!ModelWireList || AppSettings.ViewExtent == 0.0f || !ModelWireList->PickWire(x, y))
        return false;
    SelectionBoxActive = 0;
    w.UpdateSelectionMenus(1);
    w.WTrackBar->setMaximum(static_cast<int>(CurrentWire->N) - 1);
    w.WTrackBar->setValue(0);
    w.WTrackBarChange(w.WTrackBar);
    CurrentSegment = 0;
    w.Resize1Click(&w);
    return true;
}

void ClearSelection(TForm_Main& w)
{
    CurrentWire = nullptr;
    w.Resize1Click(&w);
    w.UpdateSelectionMenus(0);
}

// A Move or rotation drag begins at the mouse point.
void StartDrag(TForm_Main& w, int x, int y)
{
    ClearSelection(w);
    MouseDragActive = 1;
    AppSettings.MouseLastPos = {x, y};
    w.PaintBox3D->setCursor(Qt::PointingHandCursor);
}

// A zoom, selection or line box begins at the mouse point.
void StartBox(TForm_Main& w, int x, int y)
{
    AppSettings.SelectionStart = {x, y};
    AppSettings.SelectionEnd = {x, y};
    ClearSelection(w);
}

QString ZeroSecondPointText()
{
    return QStringLiteral("(X2,Y2,Z2) = (0, 0, 0) ") +
           QString::fromUtf8(static_cast<const char*>(AppSettings.LengthUnitText));
}

void SetLineEdit(QWidget* form, const char* name, const QString& text)
{
    if (auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name)))
        edit->setText(text);
}

// Runs the Line dialog's cross-section handler, once the dialog has one.
template <typename Form>
void RunSectionChange(Form& form)
{
    if constexpr (requires { form.ComboBox_SectionChange(nullptr); })
        form.ComboBox_SectionChange(nullptr);
}

// Writes the two points of a line dragged in a plane view into the Line
// dialog, in display units, with the coordinate the plane fixes as "0".
void FillLineDialog(const std::array<float, 3>& p1, const std::array<float, 3>& p2)
{
    if (!Form_Line)
        return;
    const double f = AppSettings.LengthUnitFactor;
    const auto text = [f](float v) { return FloatToText(static_cast<double>(v) * f); };
    const QString zero = QStringLiteral("0");
    const PlaneView plane = CurrentPlaneView();
    SetLineEdit(Form_Line, "Edit_X1", plane == PlaneView::YZ ? zero : text(p1[0]));
    SetLineEdit(Form_Line, "Edit_Y1", plane == PlaneView::ZX ? zero : text(p1[1]));
    SetLineEdit(Form_Line, "Edit_Z1", plane == PlaneView::XY ? zero : text(p1[2]));
    SetLineEdit(Form_Line, "Edit_X2", plane == PlaneView::YZ ? zero : text(p2[0]));
    SetLineEdit(Form_Line, "Edit_Y2", plane == PlaneView::ZX ? zero : text(p2[1]));
    SetLineEdit(Form_Line, "Edit_Z2", plane == PlaneView::XY ? zero : text(p2[2]));

    // A line drawn on the substrate's top face starts out as a flat strip.
    if (AppSettings.EnvironmentKind == 3 && plane == PlaneView::XY) {
        if (auto* section = Form_Line->findChild<QComboBox*>(QStringLiteral("ComboBox_Section")))
            section->setCurrentIndex(2);
        RunSectionChange(*Form_Line);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Mouse down
// ---------------------------------------------------------------------------

void TForm_Main::PaintBox3DMouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                                     int Y)
{
    TabSheet_WorkSpace->setFocus();
    const Qt::MouseButtons held = HeldButtons(Workspace) | Button;
    const bool left = held.testFlag(Qt::LeftButton);

    if (held.testFlag(Qt::RightButton)) {
        if (Down(ToolButton_Zoom))
            ToolButton_Move->setChecked(true);
        if (!PickWireAt(*this, X, Y)) {
            // No wire is left for the segment tool bar: it closes.
            CloseSegmentToolbar(*this);
            ClearSelection(*this);
        }
    }

    if (Down(ToolButton_Select) && left) {
        if (!PickWireAt(*this, X, Y) && !SegmentBarUp())
            ClearSelection(*this);
    }

    if ((Down(ToolButton_Move) || Down(ToolButton_RotateX) || Down(ToolButton_RotateY) ||
         Down(ToolButton_RotateZ) || Down(ToolButton_Rotate3D)) &&
        left && !SegmentBarUp())
        StartDrag(*this, X, Y);

    if (Down(ToolButton_Zoom) && left && !SegmentBarUp())
        StartBox(*this, X, Y);

    if (Down(ToolButton_SelectionBox) && left && !SegmentBarUp()) {
        SelectionBoxActive = 1;
        StartBox(*this, X, Y);
    } else {
        SelectionBoxActive = 0;
    }

    if (Down(ToolButton_DrawLine) && left && !SegmentBarUp()) {
        DrawLineArmed = 1;
        StartBox(*this, X, Y);
        if (CurrentPlaneView() != PlaneView::None)
            StatusBar->SetPanelText(2, PlanePointText(PlanePointAt(X, Y), "1"));
    } else {
        DrawLineArmed = 0;
    }
}

// ---------------------------------------------------------------------------
// Mouse move
// ---------------------------------------------------------------------------

void TForm_Main::PaintBox3DMouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y)
{
    AppSettingsBlock& s = AppSettings;
    const int lx = s.MouseLastPos[0];
    const int ly = s.MouseLastPos[1];
    const bool left = HeldButtons(Workspace).testFlag(Qt::LeftButton);
    const bool plane = CurrentPlaneView() != PlaneView::None;

    // Every turn is one step of 5 degrees per event, its sense set by the
    // sign of the movement alone.
    const auto turned = [this, &s, X, Y] {
        ClearPlaneViews();
        s.MouseLastPos = {X, Y};
        Resize1Click(this);
    };

    if (MouseDragActive && Down(ToolButton_Move)) {
        s.ViewCenterX += X - lx;
        s.ViewCenterY += Y - ly;
        s.MouseLastPos = {X, Y};
        Resize1Click(this);
    }

    if (Down(ToolButton_Zoom) && left) {
        Resize1Click(this);
        DrawSelectionRect(s.SelectionStart[0], s.SelectionStart[1], X, Y);
        s.SelectionEnd = {X, Y};
    }

    if (MouseDragActive && Down(ToolButton_RotateX)) {
        TurnAboutModelAxis(0, X < lx ? kViewTurnStep : -kViewTurnStep);
        turned();
    }

    if (MouseDragActive && Down(ToolButton_RotateY)) {
        TurnAboutModelAxis(1, Y < ly ? -kViewTurnStep : kViewTurnStep);
        turned();
    }

    if (MouseDragActive && Down(ToolButton_RotateZ)) {
        TurnAboutModelAxis(2, X < lx ? -kViewTurnStep : kViewTurnStep);
        turned();
    }

    if (MouseDragActive && Down(ToolButton_Rotate3D)) {
        const int dx = X - lx;
        const int dy = Y - ly;
        if (std::abs(dx) > 2 * std::abs(dy)) {
            // Mostly sideways: about the model's own z axis.
            TurnAboutModelAxis(2, X < lx ? -kViewTurnStep : kViewTurnStep);
            ClearPlaneViews();
        } else if (std::abs(dy) > 2 * std::abs(dx)) {
            // Mostly up or down: about the screen's horizontal axis.
            const float angle = Y < ly ? -kViewTurnStep : kViewTurnStep;
            const std::array<float, 3> horizontal = {0.0f, 1.0f, 0.0f};
            RotateViewVector(s.ViewAxisX, horizontal, angle);
            RotateViewVector(s.ViewAxisY, horizontal, angle);
            RotateViewVector(s.ViewAxisZ, horizontal, angle);
            ClearPlaneViews();
        }
        s.MouseLastPos = {X, Y};
        Resize1Click(this);
    }

    if (SelectionBoxActive && Down(ToolButton_SelectionBox) && left) {
        Resize1Click(this);
        DrawSelectionRect(s.SelectionStart[0], s.SelectionStart[1], X, Y);
        s.SelectionEnd = {X, Y};
    }

    if (DrawLineArmed && plane && Down(ToolButton_DrawLine) && left) {
        Resize1Click(this);
        DrawRubberLine(s.SelectionStart[0], s.SelectionStart[1], X, Y);
        s.SelectionEnd = {X, Y};
        StatusBar->SetPanelText(3, PlanePointText(PlanePointAt(X, Y), "2"));
    }

    if (plane && !Down(ToolButton_Move) && !left) {
        StatusBar->SetPanelText(2, PlanePointText(PlanePointAt(X, Y), "1"));
        StatusBar->SetPanelText(3, ZeroSecondPointText());
    }
}

// ---------------------------------------------------------------------------
// Mouse up
// ---------------------------------------------------------------------------

void TForm_Main::PaintBox3DMouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    AppSettingsBlock& s = AppSettings;
    const int x1 = s.SelectionStart[0], y1 = s.SelectionStart[1];
    const int x2 = s.SelectionEnd[0], y2 = s.SelectionEnd[1];
    const bool boxHasSize = x1 != x2 || y1 != y2;

    if (MouseDragActive) {
        MouseDragActive = 0;
        PaintBox3D->unsetCursor();
    }

    if (SelectionBoxActive && boxHasSize) {
        // The wires wholly inside the box are highlighted over the picture,
        // which keeps the dotted rectangle; the box stays active for the
        // edit commands.
        const int cx = (x1 + x2) / 2;
        const int cy = (y1 + y2) / 2;
        const float halfWidth = static_cast<float>(std::abs(x1 - x2)) / 2.0f;
        const float halfHeight = static_cast<float>(std::abs(y1 - y2)) / 2.0f;
        bool inside = false;
        if (ModelWireList && s.ViewExtent != 0.0f) {
            for (const Wire* w = ModelWireList->Head(); w; w = w->Next) {
                if (w->HitTestScreen(cx, cy, halfWidth, halfHeight, 1)) {
                    w->DrawHighlighted();
                    inside = true;
                }
            }
        }
        CurrentWire = nullptr;
        UpdateSelectionMenus(inside ? 1 : 0);
    }

    if (Down(ToolButton_Zoom) && boxHasSize) {
        const long long w = PaintBox3D->width();
        const long long h = PaintBox3D->height();
        const long long diagonal = static_cast<long long>(x2 - x1) * (x2 - x1) +
                                   static_cast<long long>(y2 - y1) * (y2 - y1);
        const long long q = (w * w + h * h) / diagonal;
        // A box larger than the paint box would give a zoom of 0, which the
        // projection cannot take: such a box leaves the view as it is.
        if (q > 0) {
            const float z0 = s.ViewZoom;
            const std::int32_t cx0 = s.ViewCenterX;
            const std::int32_t cy0 = s.ViewCenterY;
            s.ViewCenterX -= static_cast<std::int32_t>((x1 + x2 - w) / 2);
            s.ViewCenterY -= static_cast<std::int32_t>((y1 + y2 - h) / 2);
            s.ViewZoom = static_cast<float>(std::sqrt(static_cast<double>(q)) * 0.6 * z0);
            const double growth = static_cast<double>(s.ViewZoom) / static_cast<double>(z0) - 1.0;
            s.ViewCenterX -=
                static_cast<std::int32_t>(std::trunc(((x1 + x2) / 2.0 - cx0) * growth));
            s.ViewCenterY -=
                static_cast<std::int32_t>(std::trunc(((y1 + y2) / 2.0 - cy0) * growth));
        }
        Resize1Click(this);
    }

    if (DrawLineArmed && CurrentPlaneView() != PlaneView::None && Down(ToolButton_DrawLine) &&
        boxHasSize) {
        FillLineDialog(PlanePointAt(x1, y1), PlanePointAt(x2, y2));
        Draw_LineExecute(this);
    }
}

// ---------------------------------------------------------------------------
// Double click and wheel
// ---------------------------------------------------------------------------

void TForm_Main::PaintBox3DDblClick(QObject* Sender) { View_CenterExecute(Sender); }

void TForm_Main::FormMouseWheelUp(QObject*, Qt::KeyboardModifiers, QPoint, bool&)
{
    EndSelectionBox(*this);
    if (!OnWorkspacePage(*this))
        return;
    AppSettings.ViewZoom = AppSettings.ViewZoom + 0.1f;
    Resize1Click(this);
}

void TForm_Main::FormMouseWheelDown(QObject*, Qt::KeyboardModifiers, QPoint, bool&)
{
    EndSelectionBox(*this);
    if (!OnWorkspacePage(*this))
        return;
    if (AppSettings.ViewZoom > 0.1) {
        AppSettings.ViewZoom = AppSettings.ViewZoom - 0.1f;
        Resize1Click(this);
    }
}
