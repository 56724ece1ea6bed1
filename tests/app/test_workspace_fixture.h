// A main window with its workspace page shown at a known paint-box size, and
// the mouse and keys sent to it as the user's would be.
#pragma once

#include "main_window_fixture.h"

#include "app/ViewState.h"
#include "app/WorkspaceView.h"
#include "model/Connections.h"
#include "model/SceneObjects.h"
#include "model/TransLine.h"
#include "model/WireDrawing.h"
#include "platform/Canvas.h"

#include <QApplication>
#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>

#include <array>
#include <cmath>

class WorkspaceTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ClearWorkspaceFlags();
    }

    void TearDown() override
    {
        ClearWorkspaceFlags();
        MainWindowTest::TearDown();
        AppSettings.ViewCanvas = nullptr;
    }

    static void ClearWorkspaceFlags()
    {
        MouseDragActive = 0;
        DrawLineArmed = 0;
        PlaneViewXY = PlaneViewYZ = PlaneViewZX = 0;
        SelectionBoxActive = 0;
        AppSettings.SegmentToolbarShown = 0;
    }

    // The window on its Workspace page with a paint box of the given size,
    // in the initial view centred on the paint box.
    TForm_Main& StartWorkspace(int width = 800, int height = 600)
    {
        TForm_Main& w = Start();
        w.PageControl_Main->SetActivePageIndex(1);
        SetPaintBoxSize(width, height);
        w.View_HomeExecute();
        return w;
    }

    void SetPaintBoxSize(int width, int height)
    {
        window->PaintBox3D->setFixedSize(width, height);
        window->Resize1Click();
    }

    // A straight wire of `segments` segments, with the view extent raised to
    // take it in as the drawing commands do.
    static Wire* AddLine(double x1, double y1, double z1, double x2, double y2, double z2,
                         int segments = 5)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(static_cast<std::uint16_t>(segments), 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(x1, y1, z1, x2, y2, z2, true);
        w->ExtendViewExtent();
        Wire* raw = w.get();
        ModelWireList->Append(std::move(w));
        return raw;
    }

    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF local(x, y);
        QMouseEvent e(type, local, window->PaintBox3D->mapToGlobal(local), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(window->PaintBox3D, &e);
    }

    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, x, y, button, button);
    }
    void MoveHeld(int x, int y, Qt::MouseButtons held = Qt::LeftButton)
    {
        Mouse(QEvent::MouseMove, x, y, Qt::NoButton, held);
    }
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonRelease, x, y, button, Qt::NoButton);
    }
    // Press, one move and release with the left button.
    void Drag(int x1, int y1, int x2, int y2)
    {
        Press(x1, y1);
        MoveHeld(x2, y2);
        Release(x2, y2);
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(window->PaintBox3D, &press);
    }

    // The canvas point of a model point under the workspace view.
    static platform::CanvasPoint PointOf(float x, float y, float z)
    {
        return ProjectToPixel({x, y, z});
    }

    // The workspace drawn onto a recording canvas of the paint box's size.
    platform::RecordingCanvas Record()
    {
        platform::RecordingCanvas canvas;
        window->PaintWorkspace(canvas, window->PaintBox3D->width(), window->PaintBox3D->height());
        AppSettings.ViewCanvas = nullptr;
        return canvas;
    }

    static int CountLines(const platform::RecordingCanvas& c, platform::Color color)
    {
        int n = 0;
        for (const auto& op : c.ops)
            if (op.kind == platform::RecordingCanvas::OpKind::Line && op.penColor == color)
                ++n;
        return n;
    }

    static int CountTexts(const platform::RecordingCanvas& c)
    {
        int n = 0;
        for (const auto& op : c.ops)
            if (op.kind == platform::RecordingCanvas::OpKind::Text)
                ++n;
        return n;
    }

    // Pixels of the selection rectangle's gray in row y from x1 to x2.
    static int GrayPixelsInRow(const QImage& image, int y, int x1, int x2)
    {
        int n = 0;
        for (int x = x1; x <= x2; ++x)
            if (image.pixel(x, y) == QColor(128, 128, 128).rgb())
                ++n;
        return n;
    }

    static void ExpectVector(const std::array<float, 3>& v, std::array<float, 3> expected,
                             float tolerance, const char* what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], expected[i], tolerance) << what << "[" << i << "]";
    }
};
