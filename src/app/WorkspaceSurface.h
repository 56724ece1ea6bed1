// The picture behind the workspace paint box.
//
// The workspace is drawn into an image of the paint box's size through a
// canvas (the view canvas of the wire drawing); the paint box's paint event
// only copies that image onto the screen. Whatever is drawn after a full
// repaint (a rubber band, the highlighted wires of a selection box) stays in
// the image until the next full repaint, and Copy and Print take the image
// as it is.
#pragma once

#include "platform/Canvas.h"

#include <QImage>
#include <QObject>
#include <QPainter>

#include <functional>

class QWidget;
class WorkspaceSurface;

// A canvas that draws into the surface's image; every primitive marks the
// paint box for an update.
class WorkspaceCanvas : public platform::ForwardingCanvas {
public:
    explicit WorkspaceCanvas(WorkspaceSurface& surface) : surface_(surface) {}

protected:
    QPainter* CurrentPainter() const override;

private:
    WorkspaceSurface& surface_;
};

// Watches the paint box (as its event filter and child): paints the image on
// paint events, asks for a full repaint when the box changes its size, and
// keeps the mouse buttons held down.
class WorkspaceSurface : public QObject {
public:
    // `repaint` redraws the whole workspace (the main window's paint handler).
    WorkspaceSurface(QWidget* paintBox, std::function<void()> repaint);
    ~WorkspaceSurface() override;

    platform::Canvas& Canvas() { return canvas_; }
    QWidget* PaintBox() const { return paintBox_; }

    // Gives the image the paint box's size (its content is drawn next).
    void MatchPaintBoxSize();
    // The picture as it is now, the size of the paint box.
    QImage Picture();
    // The mouse buttons held down at the last mouse event of the paint box.
    Qt::MouseButtons HeldButtons() const { return held_; }

    // The painter on the image for the next primitive (null while the image
    // is empty). The paint box is marked for an update.
    QPainter* Painter();
    // Ends the drawing into the image, so that it can be read.
    void Flush();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* paintBox_;
    std::function<void()> repaint_;
    QImage image_;
    QPainter painter_;
    WorkspaceCanvas canvas_;
    Qt::MouseButtons held_ = Qt::NoButton;
};
