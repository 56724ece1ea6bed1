// The workspace's repaint: the model, the axes, the ground screen and the
// substrate drawn into the paint box's picture, the two count panels of the
// status bar, and the rubber bands drawn over the picture by the mouse tools.
#include "app/TForm_Main.h"

#include "app/ViewState.h"
#include "app/WorkspaceSurface.h"
#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/SceneObjects.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "widgets/TextFieldKeys.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {

// The number of radials drawn for the ground screen setting: at most 720,
// otherwise the count rounded up; none for a count that is not positive.
std::int32_t RadialsToDraw(double radialCount)
{
    if (radialCount > 720.0)
        return 720;
    if (!(radialCount > 0.0))
        return 0;
    return static_cast<std::uint16_t>(std::ceil(radialCount));
}

}  // namespace

bool TForm_Main::event(QEvent* event)
{
    // The picture and the mouse tools are ready before the window first
    // lays itself out and shows (Polish).
    switch (event->type()) {
    case QEvent::Polish:
        SetUpWorkspace();
        break;
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
        // A modal window (the progress window of every step, each box) blocks
        // input to this one through the window system; Qt would also hand the
        // notice on to each of the several hundred widgets below, none of
        // which takes notice of it, at each showing and each closing.
        return true;
    case QEvent::ShortcutOverride:
        // A key no child took reaches the window before its shortcuts: the
        // focused text field keeps its own editing keys (Ctrl+Delete, Ctrl+A,
        // Home ...), and the window's command runs only elsewhere.
        if (TextFieldTakesKey(focusWidget(), *static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void TForm_Main::SetUpWorkspace()
{
    if (Workspace || !PaintBox3D)
        return;
    Workspace = new WorkspaceSurface(PaintBox3D, [this] { Resize1Click(PaintBox3D); });

    // The Drawing Panel item carries the check mark of the panel.
    DrawingPanel1->setCheckable(true);
    DrawingPanel1->setChecked(Category_Draw->isVisibleTo(TabSheet_WorkSpace));
}

void TForm_Main::PaintBox3DPaint(QObject* Sender) { Resize1Click(Sender); }

void TForm_Main::Resize1Click(QObject*)
{
    workspaceRepaintDue_ = false;
    SetUpWorkspace();
    if (!Workspace)
        return;
    Workspace->MatchPaintBoxSize();
    PaintWorkspace(Workspace->Canvas(), PaintBox3D->width(), PaintBox3D->height());
    PaintBox3D->update();
}

void TForm_Main::RepaintWorkspaceSoon()
{
    if (workspaceRepaintDue_)
        return;
    workspaceRepaintDue_ = true;
    // Run from whatever event loop turns next (a run's progress window's
    // among them): what the drawing raises is said there, never let into Qt.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (workspaceRepaintDue_)
                RunGuarded([this] { Resize1Click(nullptr); });
        },
        Qt::QueuedConnection);
}

void TForm_Main::PaintWorkspace(platform::Canvas& canvas, int width, int height)
{
    AppSettingsBlock& s = AppSettings;
    s.ViewCanvas = &canvas;

    // Clear the picture.
    canvas.SetBrushColor(s.BackgroundColor);
    canvas.SetBrushStyle(platform::BrushStyle::Solid);
    canvas.SetPenColor(s.BackgroundColor);
    canvas.SetPenStyle(platform::PenStyle::Solid);
    canvas.SetPenWidth(s.PenWidth);
    canvas.FillRect(0, 0, width, height);
    canvas.SetPenColor(s.ForegroundColor);
    canvas.SetFontColor(s.ForegroundColor);

    s.ViewHeight = height;
    if (ViewAxis)
        ViewAxis->SetPosition(60, height - 62);

    const bool hasWires = ModelWireList && ModelWireList->Head();
    if (hasWires)
        startCentreFollowed_ = false;
    else
        FollowStartViewCentre(width, height);
    // Model points can only be projected once the model has an extent.
    const bool projectable = s.ViewExtent != 0.0f;

    if (s.SmallAxes) {
        if (ViewAxis)
            ViewAxis->DrawOnCanvas();
    } else if (hasWires && projectable && ViewAxis3D) {
        ViewAxis3D->DrawOnCanvas(s.LengthUnitFactor);
    }

    if (projectable) {
        if (ModelWireList)
            ModelWireList->DrawAll();
        if (CurrentWire) {
            CurrentWire->DrawHighlighted();
            if (s.SegmentToolbarShown)
                CurrentWire->DrawSegment(static_cast<std::uint16_t>(WTrackBar->value()),
                                         platform::clBlue, 3, s.PenWidth);
        }
        if (ModelTransLineList)
            ModelTransLineList->DrawAll();
        if (hasWires && s.EnvironmentKind == 2 && s.RealGroundModel == 2 && ViewGroundScreen) {
            ViewGroundScreen->Radials = RadialsToDraw(s.RadialCount);
            ViewGroundScreen->Length = static_cast<float>(s.RadialLength);
            ViewGroundScreen->DrawOnCanvas();
        }
        if (hasWires && s.EnvironmentKind == 3 && s.FiniteSlab == 1 && ViewSubstrate) {
            ViewSubstrate->LengthX = static_cast<float>(s.SlabLx);
            ViewSubstrate->LengthY = static_cast<float>(s.SlabLy);
            ViewSubstrate->BottomZ = static_cast<float>(s.GroundZ);
            ViewSubstrate->DrawOnCanvas();
        }
    }

    // Counts of the status bar; port markers of transmission lines are no loads.
    std::uint16_t wires = 0, sources = 0, loads = 0;
    for (const Wire* w = ModelWireList ? ModelWireList->Head() : nullptr; w; w = w->Next) {
        ++wires;
        for (const WireSource* src = w->Sources.get(); src; src = src->Next.get())
            ++sources;
        for (const WireLoad* load = w->Loads.get(); load; load = load->Next.get())
            if (load->Kind != LoadKind::PortMarker)
                ++loads;
    }
    StatusBar->SetPanelText(
        0, QStringLiteral("Wires: %1  Sources: %2  Loads: %3").arg(wires).arg(sources).arg(loads));

    const int segments = ModelWireList ? ModelWireList->Total() : 0;
    const int junctions = ModelConnectList ? ModelConnectList->Count() : 0;
    const int grounds = ModelGNDConnectList ? ModelGNDConnectList->Count() : 0;
    StatusBar->SetPanelText(1, QStringLiteral("Segments: %1  Connections: %2  GNDs: %3  Total: %4")
                                   .arg(segments)
                                   .arg(junctions)
                                   .arg(grounds)
                                   .arg(segments + junctions + grounds));
}

void TForm_Main::FollowStartViewCentre(int width, int height)
{
    // The window's constructor put the origin at the middle of a paint box
    // not yet laid out: in a fresh window the first wire drawn lay off the
    // bottom of the Workspace (New and Open, run in the laid-out window,
    // centred it). While the start-up view stands unmoved the origin keeps
    // to the middle of the box as it is sized now; a pan or the first wire
    // ends that.
    AppSettingsBlock& s = AppSettings;
    if (!startCentreFollowed_ || QPoint(s.ViewCenterX, s.ViewCenterY) != startCentre_) {
        startCentreFollowed_ = false;
        return;
    }
    s.ViewCenterX = width / 2;
    s.ViewCenterY = height / 2;
    startCentre_ = QPoint(s.ViewCenterX, s.ViewCenterY);
}

void TForm_Main::DrawSelectionRect(int x1, int y1, int x2, int y2)
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const platform::BrushStyle brushStyle = c->GetBrushStyle();
    const platform::PenStyle penStyle = c->GetPenStyle();
    const platform::Color penColor = c->PenColor();
    const int penWidth = c->PenWidth();
    c->SetBrushStyle(platform::BrushStyle::Clear);
    c->SetPenStyle(platform::PenStyle::Dot);
    c->SetPenColor(platform::clGray);
    c->SetPenWidth(1);
    c->Polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    c->SetBrushStyle(brushStyle);
    c->SetPenStyle(penStyle);
    c->SetPenColor(penColor);
    c->SetPenWidth(penWidth);
}

void TForm_Main::DrawRubberLine(int x1, int y1, int x2, int y2)
{
    platform::Canvas* c = AppSettings.ViewCanvas;
    if (!c)
        return;
    const platform::BrushStyle brushStyle = c->GetBrushStyle();
    const platform::Color penColor = c->PenColor();
    const int penWidth = c->PenWidth();
    c->SetBrushStyle(platform::BrushStyle::Clear);
    c->SetPenColor(AppSettings.ForegroundColor);
    c->SetPenWidth(AppSettings.PenWidth);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
    c->SetBrushStyle(brushStyle);
    c->SetPenColor(penColor);
    c->SetPenWidth(penWidth);
}

QImage TForm_Main::WorkspacePicture()
{
    SetUpWorkspace();
    if (workspaceRepaintDue_)
        Resize1Click(nullptr);
    return Workspace ? Workspace->Picture() : QImage();
}
