// The picture behind the polar viewer's paint box.
//
// The chart is drawn into an image of the paint box's size through a canvas;
// the paint box's paint event only copies that image onto the screen, so
// whatever a command draws outside a repaint (the pointer read-out) stays
// until the next full repaint, and Print and Copy take the picture as drawn.
#pragma once

#include "platform/Canvas.h"

#include <QImage>
#include <QObject>
#include <QPainter>

#include <functional>

class QWidget;
class PlotPicture;

// A canvas drawing into the picture's image.
class PlotPictureCanvas : public platform::ForwardingCanvas {
public:
    explicit PlotPictureCanvas(PlotPicture& picture) : picture_(picture) {}

protected:
    QPainter* CurrentPainter() const override;

private:
    PlotPicture& picture_;
};

// Watches the paint box (as its event filter): copies the image on paint
// events and asks for a full repaint when the box changes its size.
class PlotPicture : public QObject {
public:
    PlotPicture(QWidget* paintBox, std::function<void()> repaint);
    ~PlotPicture() override;

    platform::Canvas& Canvas() { return canvas_; }
    // An empty picture of the paint box's size, in `background`.
    void Clear(platform::Color background);
    // The picture as drawn so far.
    QImage Image();
    // The painter on the image for the next primitive; marks the paint box
    // for an update.
    QPainter* Painter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Flush();

    QWidget* paintBox_;
    std::function<void()> repaint_;
    QImage image_;
    QPainter painter_;
    PlotPictureCanvas canvas_;
};
