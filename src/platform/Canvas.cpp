/*
 * Carries out the canvas primitives on three kinds of target: a given QPainter, whichever painter
 * is current at the moment of the call, or a list of recorded operations. The painter canvas turns
 * the stored pen, brush and font state into Qt objects only when a primitive needs them. The
 * forwarding canvas copies its own state into a short-lived painter canvas and calls the same
 * primitive there. Lines come in through the base class's LineTo, which hands DrawLine the stored
 * pen position. The recording canvas uses no painter and appends the primitive with a copy of the
 * state.
 */
#include "platform/Canvas.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QString>

#include <algorithm>

namespace platform {

// Red and blue swap places and the top byte of `c` is ignored: clMaroon, 0x000080, has r = 0x80
// and becomes 0xFF800000.
std::uint32_t ColorToArgb(Color c)
{
    const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The alpha byte is dropped, so 0xFF800000 and 0x00800000 both give 0x000080.
Color ArgbToColor(std::uint32_t argb)
{
    const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r | (g << 8) | (b << 16);
}

namespace {
QColor ToQColor(Color c) { return QColor::fromRgba(ColorToArgb(c)); }

// `font` with the canvas's face, size and weight.
QFont CanvasFont(const Canvas& canvas, QFont font)
{
    if (!canvas.FontName().empty()) {
        const QString name = QString::fromStdString(canvas.FontName());
        // A face that is not installed falls back to the application's
        // default face rather than to whatever the font matcher picks.
        font.setFamily(QFontDatabase::hasFamily(name) ? name : QGuiApplication::font().family());
    }
    // Zero means "keep the size `font` came with"; Qt accepts only pixel sizes above zero.
    if (canvas.FontSize() > 0)
        font.setPixelSize(canvas.FontSize());
    font.setBold(canvas.FontBold());
    return font;
}
}  // namespace

void QPainterCanvas::ApplyPen()
{
    QPen pen(ToQColor(PenColor()));
    pen.setWidth(PenWidth());
    switch (GetPenStyle()) {
    case PenStyle::Solid:
        pen.setStyle(Qt::SolidLine);
        break;
    case PenStyle::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case PenStyle::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    }
    painter_.setPen(pen);
}

void QPainterCanvas::ApplyBrush()
{
    // With the Clear style, shapes get no brush and what was drawn inside their outline before
    // stays visible.
    painter_.setBrush(GetBrushStyle() == BrushStyle::Solid ? QBrush(ToQColor(BrushColor()))
                                                           : QBrush(Qt::NoBrush));
}

void QPainterCanvas::ApplyFont() { painter_.setFont(CanvasFont(*this, painter_.font())); }

void QPainterCanvas::DrawLine(CanvasPoint from, CanvasPoint to)
{
    ApplyPen();
    painter_.drawLine(from.x, from.y, to.x, to.y);
}

void QPainterCanvas::Polygon(const std::vector<CanvasPoint>& points)
{
    ApplyPen();
    ApplyBrush();
    QPolygon poly;
    // drawPolygon joins the last point to the first, so callers need not repeat the starting
    // point.
    for (const auto& p : points)
        poly << QPoint(p.x, p.y);
    painter_.drawPolygon(poly);
}

void QPainterCanvas::TextOut(int x, int y, const std::string& text)
{
    // Qt draws text in the pen's colour, so this replaces the painter's pen; the outlined shapes
    // and lines therefore call ApplyPen each time.
    painter_.setPen(ToQColor(FontColor()));
    if (!FontName().empty() || FontSize() > 0 || FontBold())
        ApplyFont();
    // Taken after ApplyFont so that the ascent belongs to the font in use. drawText expects the
    // baseline, not the top: with y = 100 and an ascent of 12, the baseline is 112.
    const QFontMetrics fm = painter_.fontMetrics();
    painter_.drawText(x, y + fm.ascent(), QString::fromStdString(text));
}

int QPainterCanvas::TextWidth(const std::string& text)
{
    // The same condition as in TextOut, so that a text is measured in the font it would be drawn
    // in.
    if (!FontName().empty() || FontSize() > 0 || FontBold())
        ApplyFont();
    return painter_.fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

void QPainterCanvas::FillRect(int left, int top, int right, int bottom)
{
    // A QRect made from two points includes both, hence the - 1: left 10 and right 20 fill pixels
    // 10 to 19. The colour is passed directly, so the brush style has no effect here.
    painter_.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                      ToQColor(BrushColor()));
}

void QPainterCanvas::Rectangle(int left, int top, int right, int bottom)
{
    ApplyPen();
    ApplyBrush();
    // The outline runs along the pixels from left to right - 1, as the
    // primitive's far edge is excluded (Qt draws a rectangle one wider).
    painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void QPainterCanvas::Ellipse(int left, int top, int right, int bottom)
{
    ApplyPen();
    ApplyBrush();
    // One less in each direction, as in Rectangle: from 0 to 10 the width is 9, and a one-pixel
    // outline ends at pixel 9.
    painter_.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

template <typename F>
void ForwardingCanvas::Forward(F draw)
{
    QPainter* painter = CurrentPainter();
    if (!painter)
        return;
    QPainterCanvas c(*painter);
    // The temporary canvas starts with default state, so a drawing property added to Canvas must
    // be copied here too or forwarded drawing would ignore it.
    c.SetPenColor(PenColor());
    c.SetPenWidth(PenWidth());
    c.SetPenStyle(GetPenStyle());
    c.SetBrushColor(BrushColor());
    c.SetBrushStyle(GetBrushStyle());
    c.SetFontColor(FontColor());
    c.SetFontName(FontName());
    c.SetFontSize(FontSize());
    c.SetFontBold(FontBold());
    draw(c);
}

void ForwardingCanvas::Polygon(const std::vector<CanvasPoint>& points)
{
    Forward([&](QPainterCanvas& c) { c.Polygon(points); });
}

void ForwardingCanvas::TextOut(int x, int y, const std::string& text)
{
    Forward([&](QPainterCanvas& c) { c.TextOut(x, y, text); });
}

int ForwardingCanvas::TextWidth(const std::string& text)
{
    int width = 0;
    // Forward does nothing without a painter and would leave the width at 0, so the text is then
    // measured from the font alone.
    if (CurrentPainter())
        Forward([&](QPainterCanvas& c) { width = c.TextWidth(text); });
    else
        width = QFontMetrics(CanvasFont(*this, QGuiApplication::font()))
                    .horizontalAdvance(QString::fromStdString(text));
    return width;
}

void ForwardingCanvas::FillRect(int left, int top, int right, int bottom)
{
    Forward([&](QPainterCanvas& c) { c.FillRect(left, top, right, bottom); });
}

void ForwardingCanvas::Rectangle(int left, int top, int right, int bottom)
{
    Forward([&](QPainterCanvas& c) { c.Rectangle(left, top, right, bottom); });
}

void ForwardingCanvas::Ellipse(int left, int top, int right, int bottom)
{
    Forward([&](QPainterCanvas& c) { c.Ellipse(left, top, right, bottom); });
}

void ForwardingCanvas::DrawLine(CanvasPoint from, CanvasPoint to)
{
    // DrawLine is protected and can't be called on a QPainterCanvas from this class; MoveTo and
    // LineTo reach it through the public interface.
    Forward([&](QPainterCanvas& c) {
        c.MoveTo(from.x, from.y);
        c.LineTo(to.x, to.y);
    });
}

RecordingCanvas::Op RecordingCanvas::Make(OpKind kind) const
{
    // The values follow the order of Op's fields; the empty points and text are filled in by the
    // caller.
    return Op{kind,         {},          {},         PenColor(), PenWidth(), GetPenStyle(),
              BrushColor(), FontColor(), FontName(), FontSize(), FontBold()};
}

void RecordingCanvas::DrawLine(CanvasPoint from, CanvasPoint to)
{
    Op op = Make(OpKind::Line);
    op.points = {from, to};
    ops.push_back(std::move(op));
}

void RecordingCanvas::Polygon(const std::vector<CanvasPoint>& points)
{
    Op op = Make(OpKind::Polygon);
    op.points = points;
    ops.push_back(std::move(op));
}

void RecordingCanvas::TextOut(int x, int y, const std::string& text)
{
    Op op = Make(OpKind::Text);
    op.points = {{x, y}};
    op.text = text;
    ops.push_back(std::move(op));
}

int RecordingCanvas::TextWidth(const std::string& text)
{
    // UTF-8 continuation bytes (10xxxxxx) start no character.
    const auto characters = std::count_if(text.begin(), text.end(), [](char ch) {
        // An "é" stored as 0xC3 0xA9 counts once: 0xC3 masks to 0xC0, 0xA9 to 0x80. At the default
        // glyphWidth it is 7 pixels wide.
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    });
    return glyphWidth * static_cast<int>(characters);
}

void RecordingCanvas::FillRect(int left, int top, int right, int bottom)
{
    Op op = Make(OpKind::FillRect);
    // The corners are kept as passed, with the excluded far side not reduced by one.
    op.points = {{left, top}, {right, bottom}};
    ops.push_back(std::move(op));
}

void RecordingCanvas::Rectangle(int left, int top, int right, int bottom)
{
    Op op = Make(OpKind::Rectangle);
    op.points = {{left, top}, {right, bottom}};
    ops.push_back(std::move(op));
}

void RecordingCanvas::Ellipse(int left, int top, int right, int bottom)
{
    Op op = Make(OpKind::Ellipse);
    op.points = {{left, top}, {right, bottom}};
    ops.push_back(std::move(op));
}

}  // namespace platform
