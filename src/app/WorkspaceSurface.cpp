/*
 * Keeps one image of the workspace and puts it between the drawing code and the paint box. Drawing
 * through the canvas fetches the painter for each primitive, which opens it on the image at need.
 * The painter then stays open until a flush, which comes before the image is shown, copied or
 * replaced. The event filter answers paint events from the image and runs the repaint callback on
 * a resize.
 */
#include "app/WorkspaceSurface.h"

#include "settings/AppSettings.h"
#include "widgets/Widgets.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

// ---------------------------------------------------------------------------
// WorkspaceCanvas
// ---------------------------------------------------------------------------

QPainter* WorkspaceCanvas::CurrentPainter() const { return surface_.Painter(); }

// ---------------------------------------------------------------------------
// WorkspaceSurface
// ---------------------------------------------------------------------------

WorkspaceSurface::WorkspaceSurface(QWidget* paintBox, std::function<void()> repaint)
    : QObject(paintBox), paintBox_(paintBox), repaint_(std::move(repaint)), canvas_(*this)
{
    setObjectName(QStringLiteral("WorkspaceSurface"));
    // The image is copied over the whole box: nothing needs erasing first.
    paintBox_->setAttribute(Qt::WA_OpaquePaintEvent, true);
    paintBox_->installEventFilter(this);
}

WorkspaceSurface::~WorkspaceSurface()
{
    Flush();
    // Another canvas may have been set since, so the shared pointer is cleared only when it points
    // here; left alone it would dangle.
    if (AppSettings.ViewCanvas == &canvas_)
        AppSettings.ViewCanvas = nullptr;
}

void WorkspaceSurface::MatchPaintBoxSize()
{
    const QSize size = paintBox_->size();
    if (image_.size() == size)
        return;
    // A painter must end before the image it draws on is replaced.
    Flush();
    if (size.isEmpty())
        image_ = QImage();
    else
        image_ = QImage(size, QImage::Format_RGB32);
}

QImage WorkspaceSurface::Picture()
{
    Flush();
    const QSize size = paintBox_->size();
    if (image_.size() == size)
        return image_.copy();
    // Before a due repaint the sizes can differ; the copy is then cut or padded to the box.
    return image_.copy(QRect(QPoint(0, 0), size));
}

QPainter* WorkspaceSurface::Painter()
{
    if (image_.isNull())
        return nullptr;
    if (!painter_.isActive()) {
        if (!painter_.begin(&image_))
            return nullptr;
        painter_.setFont(paintBox_->font());
        painter_.setRenderHint(QPainter::Antialiasing, false);
        // One update per opening is enough: the paint event flushes, so the next primitive opens
        // the painter and asks again.
        paintBox_->update();
    }
    return &painter_;
}

void WorkspaceSurface::Flush()
{
    if (painter_.isActive())
        painter_.end();
}

bool WorkspaceSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != paintBox_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        Flush();
        QPainter screen(paintBox_);
        if (image_.isNull())
            screen.fillRect(paintBox_->rect(),
                            QColor::fromRgba(platform::ColorToArgb(AppSettings.BackgroundColor)));
        else
            screen.drawImage(0, 0, image_);
        // Stops the box's own paint handling, which would otherwise follow.
        return true;
    }
    case QEvent::Resize:
        RunGuarded(repaint_);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // On a release, Qt's buttons() already leaves out the button let go.
        held_ = static_cast<QMouseEvent*>(event)->buttons();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
