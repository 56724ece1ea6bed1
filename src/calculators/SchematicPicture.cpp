/*
 * Paints small circuit drawings with QPainter in a widget of fixed size. The helper functions draw
 * one element each at a given x, and paintEvent places them from left to right according to the
 * kind given at construction. Elements join only because the x ranges within a case meet, so
 * moving or widening one means shifting its neighbours too. The helpers rely on the pen and font
 * set by paintEvent and must leave the brush empty for the next one.
 */
#include "calculators/SchematicPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 96;
constexpr int kTop = 24;     // upper conductor
constexpr int kBottom = 80;  // lower conductor

// The leads meet the box exactly: with x 20 and w 180 the box spans 95 to 125 and the right lead
// ends at 200. Only the upper conductor is drawn, so the caller adds the lower one. A w below 30
// leaves no room for the leads.
void Series(QPainter& p, int x, int y, int w)
{
    // An element box in the upper conductor.
    p.drawLine(x, y, x + (w - 30) / 2, y);
    p.drawRect(x + (w - 30) / 2, y - 7, 30, 14);
    p.drawLine(x + (w + 30) / 2, y, x + w, y);
}

void Shunt(QPainter& p, int x)
{
    // An element box between the conductors.
    p.drawLine(x, kTop, x, kTop + 14);
    p.drawRect(x - 7, kTop + 14, 14, 28);
    p.drawLine(x, kTop + 42, x, kBottom);
    // The junction dots are filled with the pen colour. The brush is cleared afterwards, or later
    // boxes and circles would be painted solid.
    p.setBrush(p.pen().color());
    p.drawEllipse(QPoint(x, kTop), 2, 2);
    p.drawEllipse(QPoint(x, kBottom), 2, 2);
    p.setBrush(Qt::NoBrush);
}

void Source(QPainter& p, int x)
{
    const int mid = (kTop + kBottom) / 2;
    p.drawLine(x, kTop, x, mid - 12);
    p.drawEllipse(QPoint(x, mid), 12, 12);
    p.drawLine(x - 6, mid, x + 6, mid);
    p.drawLine(x, mid - 6, x, mid + 6);
    p.drawLine(x, mid + 12, x, kBottom);
    p.drawText(QRect(x - 30, kBottom + 2, 60, 14), Qt::AlignCenter, QStringLiteral("Source"));
}

void Box(QPainter& p, int x, int w, const QString& caption)
{
    p.drawRect(x, kTop - 8, w, kBottom - kTop + 16);
    p.drawText(QRect(x, kTop - 8, w, kBottom - kTop + 16), Qt::AlignCenter, caption);
}

void Antenna(QPainter& p, int x)
{
    p.drawLine(x, kTop, x, kTop - 16);
    p.drawLine(x, kTop - 16, x - 8, kTop - 22);
    p.drawLine(x, kTop - 16, x + 8, kTop - 22);
    p.drawLine(x, kBottom, x, kBottom - 4);
    // Three ground bars, each 3 lower than the last and 3 shorter at both ends: half widths 8, 5
    // and 2.
    for (int i = 0; i < 3; ++i)
        p.drawLine(x - 8 + 3 * i, kBottom + 3 * i, x + 8 - 3 * i, kBottom + 3 * i);
    p.drawText(QRect(x - 64, kTop + 4, 60, 14), Qt::AlignRight, QStringLiteral("Antenna"));
}

void Load(QPainter& p, int x)
{
    p.drawLine(x, kTop, x, kTop + 14);
    p.drawRect(x - 8, kTop + 14, 16, 28);
    p.drawLine(x, kTop + 42, x, kBottom);
    p.drawText(QRect(x + 10, kTop + 20, 30, 14), Qt::AlignLeft, QStringLiteral("ZL"));
}

void Line(QPainter& p, int x, int w)
{
    // A coaxial feed line between the conductors.
    p.drawRect(x, kTop - 4, w, 8);
    p.drawRect(x, kBottom - 4, w, 8);
    p.drawText(QRect(x, kTop + 6, w, kBottom - kTop - 12), Qt::AlignCenter,
               QStringLiteral("Feed Line"));
}

}  // namespace

SchematicPicture::SchematicPicture(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    // The drawing uses absolute coordinates, so a layout must not resize the widget.
    setFixedSize(kWidth, kHeight);
}

QSize SchematicPicture::sizeHint() const { return QSize(kWidth, kHeight); }

void SchematicPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), palette().base());
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    QFont f = p.font();
    f.setPointSize(8);
    p.setFont(f);

    // Draws both conductors between two x values. Where a Series stands in the upper one, the
    // cases draw the lower line alone.
    auto wires = [&p](int x1, int x2) {
        p.drawLine(x1, kTop, x2, kTop);
        p.drawLine(x1, kBottom, x2, kBottom);
    };

    switch (kind_) {
    case Kind::TunerAntenna:
        Source(p, 20);
        wires(20, 90);
        // The box starts at 90 and is 90 wide, so the next wires start at 180.
        Box(p, 90, 90, QStringLiteral("Tuner"));
        wires(180, 250);
        Antenna(p, 250);
        break;
    case Kind::TunerFeedAntenna:
        Source(p, 20);
        wires(20, 50);
        Box(p, 50, 70, QStringLiteral("Tuner"));
        wires(120, 140);
        Line(p, 140, 100);
        wires(240, 265);
        Antenna(p, 265);
        break;
    case Kind::TunerLoad:
        Source(p, 20);
        wires(20, 90);
        Box(p, 90, 90, QStringLiteral("Tuner"));
        wires(180, 250);
        Load(p, 250);
        break;
    case Kind::NoNetwork:
        wires(20, 280);
        break;
    case Kind::LLoadShunt:
        Series(p, 20, kTop, 180);
        wires(200, 280);
        p.drawLine(20, kBottom, 200, kBottom);
        Shunt(p, 200);
        break;
    case Kind::LInputShunt:
        wires(20, 100);
        p.drawLine(100, kBottom, 280, kBottom);
        Shunt(p, 100);
        Series(p, 100, kTop, 180);
        break;
    case Kind::Pi:
        wires(20, 70);
        Shunt(p, 70);
        Series(p, 70, kTop, 160);
        p.drawLine(70, kBottom, 230, kBottom);
        Shunt(p, 230);
        wires(230, 280);
        break;
    case Kind::T:
        Series(p, 20, kTop, 130);
        p.drawLine(20, kBottom, 150, kBottom);
        Shunt(p, 150);
        Series(p, 150, kTop, 130);
        p.drawLine(150, kBottom, 280, kBottom);
        break;
    case Kind::FeedLineAntenna:
        Source(p, 20);
        wires(20, 40);
        Line(p, 40, 130);
        wires(170, 185);
        Box(p, 185, 55, QStringLiteral("Trafo"));
        wires(240, 265);
        Antenna(p, 265);
        break;
    case Kind::FeedLineLoad:
        Source(p, 20);
        wires(20, 40);
        Line(p, 40, 130);
        wires(170, 185);
        Box(p, 185, 55, QStringLiteral("Trafo"));
        wires(240, 265);
        Load(p, 265);
        break;
    }
    // The frame comes last, over the drawing. The outline of drawRect reaches one pixel beyond the
    // given width and height, hence the -1.
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
