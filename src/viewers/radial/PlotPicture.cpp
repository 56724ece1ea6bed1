/*
 * Chart primitives paint into an off-screen image through one painter that stays open between
 * calls, and the paint event copies that image to the box. Clear must come first, because Painter
 * returns null while there is no image. Flush ends the painter before the image is copied, handed
 * out, refilled or replaced.
 */
#include "viewers/radial/PlotPicture.h"

#include <QEvent>
#include <QWidget>

#include <utility>

QPainter* PlotPictureCanvas::CurrentPainter() const { return picture_.Painter(); }

PlotPicture::PlotPicture(QWidget* paintBox, std::function<void()> repaint)
    : QObject(paintBox), paintBox_(paintBox), repaint_(std::move(repaint)), canvas_(*this)
{
    paintBox_->installEventFilter(this);
}

PlotPicture::~PlotPicture() { Flush(); }

void PlotPicture::Flush()
{
    if (painter_.isActive())
        painter_.end();
}

void PlotPicture::Clear(platform::Color background)
{
    Flush();
    const QSize size = paintBox_->size();
    if (image_.size() != size)
        image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(QColor::fromRgba(platform::ColorToArgb(background)));
    paintBox_->update();
}

QImage PlotPicture::Image()
{
    Flush();
    return image_;
}

QPainter* PlotPicture::Painter()
{
    if (image_.isNull())
        return nullptr;
    if (!painter_.isActive()) {
        // The painter stays active until the next Flush, so the box's font is set again each time
        // it reopens.
        painter_.begin(&image_);
        painter_.setFont(paintBox_->font());
    }
    paintBox_->update();
    return &painter_;
}

bool PlotPicture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != paintBox_)
        return false;
    if (event->type() == QEvent::Paint) {
        Flush();
        QPainter p(paintBox_);
        if (!image_.isNull())
            p.drawImage(0, 0, image_);
        // Returning true keeps the event from the box's own paint handler, which would otherwise
        // draw as well.
        return true;
    }
    if (event->type() == QEvent::Resize && repaint_)
        repaint_();
    return false;
}
