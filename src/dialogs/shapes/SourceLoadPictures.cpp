/*
 * Draws two circuit diagrams at fixed pixel positions and stores them in an image list. Paint
 * prepares a white, antialiased picture and lends its painter to a drawing function, while
 * SourceSymbol and Terminals add the parts both diagrams share. The joining wires must keep to the
 * conductor heights and end positions that those two functions use.
 */
#include "dialogs/shapes/SourceLoadPictures.h"

#include "widgets/ImageLists.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace {

const QColor kInk(20, 20, 20);
const QColor kBody(255, 250, 225);

// The source circle, its label on the left, and the wires from its top and
// bottom to the upper (y 12) and lower (y 62) conductor.
void SourceSymbol(QPainter& p, const QString& label)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kBody);
    p.drawEllipse(QPointF(28, 37), 10, 10);
    p.drawLine(QPointF(28, 27), QPointF(28, 12));
    p.drawLine(QPointF(28, 47), QPointF(28, 62));
    p.setFont(QFont(QStringLiteral("Sans Serif"), 7, QFont::Bold));
    p.drawText(QRectF(0, 30, 17, 14), Qt::AlignCenter, label);
}

void Terminals(QPainter& p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(88, 12), 3, 3);
    p.drawEllipse(QPointF(88, 62), 3, 3);
}

QPixmap Paint(const std::function<void(QPainter&)>& draw)
{
    QPixmap picture(kSourcePictureWidth, kSourcePictureHeight);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
    return picture;
}

}  // namespace

void PaintSourcePictures(TImageList& list)
{
    // Voltage source: Zs in series in the upper conductor.
    list.SetPicture(0, Paint([](QPainter& p) {
                        // The symbol comes first: it sets the pen for the lines that follow, and
                        // its filled circle would cover the two signs if it were drawn after them.
                        SourceSymbol(p, QStringLiteral("Vs"));
                        p.setFont(QFont(QStringLiteral("Sans Serif"), 7, QFont::Bold));
                        p.drawText(QRectF(23, 27, 10, 10), Qt::AlignCenter, QStringLiteral("+"));
                        p.drawText(QRectF(23, 37, 10, 10), Qt::AlignCenter, QString(QChar(0x2212)));
                        p.drawLine(QPointF(28, 12), QPointF(44, 12));
                        p.setBrush(QColor(225, 235, 255));
                        p.drawRect(QRectF(44, 4, 24, 16));
                        p.drawText(QRectF(44, 4, 24, 16), Qt::AlignCenter, QStringLiteral("Zs"));
                        // Wires stop at x 85 because the terminal circle is centred at 88 with
                        // radius 3.
                        p.drawLine(QPointF(68, 12), QPointF(85, 12));
                        p.drawLine(QPointF(28, 62), QPointF(85, 62));
                        Terminals(p);
                    }));
    // Current source: Zs across the two conductors.
    list.SetPicture(
        1, Paint([](QPainter& p) {
            SourceSymbol(p, QStringLiteral("Is"));
            // The arrow stays inside the circle, which spans y 27 to 47: the shaft runs from 43 up
            // to 31 and the tip lies at 29.
            p.drawLine(QPointF(28, 43), QPointF(28, 31));
            p.setBrush(kInk);
            p.drawPolygon(QPolygonF({QPointF(28, 29), QPointF(25, 34), QPointF(31, 34)}));
            p.drawLine(QPointF(28, 12), QPointF(85, 12));
            p.drawLine(QPointF(28, 62), QPointF(85, 62));
            p.drawLine(QPointF(58, 12), QPointF(58, 25));
            p.drawLine(QPointF(58, 49), QPointF(58, 62));
            // Replaces the ink brush of the arrow head, which would otherwise fill the box black
            // and hide its label.
            p.setBrush(QColor(225, 235, 255));
            p.drawRect(QRectF(47, 25, 22, 24));
            p.setFont(QFont(QStringLiteral("Sans Serif"), 7, QFont::Bold));
            p.drawText(QRectF(47, 25, 22, 24), Qt::AlignCenter, QStringLiteral("Zs"));
            Terminals(p);
        }));
}
