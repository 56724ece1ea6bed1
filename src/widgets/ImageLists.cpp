/*
 * Keeps pictures by index and paints the icon sets in code, so no image files are loaded. Each
 * set's function reads the size of the list it is given, wraps its drawing in a scale from a fixed
 * design grid to that size, and stores the pixmap that Paint returns under an index the callers
 * must share. The small glyph helpers draw on that same grid and are combined by painting one over
 * another, so the order of calls within a picture decides what stays visible. The viewer's set
 * first paints the main set into a temporary list and copies pictures from it. Pixmaps need a
 * running QGuiApplication before any of this is called.
 */
#include "widgets/ImageLists.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), width_(width), height_(height)
{}

// One past the highest index in use, not the number of stored pictures: with only 0 and 4 set it
// returns 5. It relies on the map being sorted by index.
int TImageList::Count() const { return pictures_.empty() ? 0 : pictures_.rbegin()->first + 1; }

// An index without a picture yields a null pixmap, so gaps below Count() are harmless to ask for.
QPixmap TImageList::Picture(int index) const
{
    const auto it = pictures_.find(index);
    return it == pictures_.end() ? QPixmap() : it->second;
}

// A missing picture becomes an empty icon, which callers can test with isNull().
QIcon TImageList::Icon(int index) const
{
    const QPixmap p = Picture(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

// Replaces a picture already at this index; a new highest index also raises Count().
void TImageList::SetPicture(int index, const QPixmap& picture) { pictures_[index] = picture; }

namespace {

// Pictures are painted at twice their size and shown at their own size, so
// they stay sharp on dense screens. Painters draw in the picture's own
// coordinates (16 x 16 for the main list).
constexpr qreal kScale = 2.0;

using Painter = std::function<void(QPainter&)>;

// Runs a painter on a fresh transparent pixmap. A 16 x 16 picture gets 32 x 32 device pixels,
// while the painter still works in units of the 16 x 16 size.
QPixmap Paint(int width, int height, const Painter& paint)
{
    QPixmap pixmap(static_cast<int>(width * kScale), static_cast<int>(height * kScale));
    // A new pixmap has undefined contents, so it must be cleared before anything is drawn with
    // transparency around it.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed further and returned.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.scale(kScale, kScale);
        paint(p);
    }
    // Set only after painting. A painter opened on a pixmap with ratio 2 already scales by 2, and
    // together with the explicit scale above the drawing would come out four times as large.
    pixmap.setDevicePixelRatio(kScale);
    return pixmap;
}

const QColor kInk(40, 40, 48);
const QColor kBlue(30, 100, 200);
const QColor kGreen(30, 150, 60);
const QColor kRed(210, 40, 40);
const QColor kYellow(240, 190, 20);
const QColor kOrange(230, 120, 20);
const QColor kPaper(250, 250, 245);

// Round caps reach half the pen width past each end of a line, which matters for lines that stop
// close to an edge or to another shape.
QPen Pen(const QColor& c, qreal w = 1.2)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Centres text in a box given in picture coordinates. Font and pen are restored afterwards, so the
// caller's drawing state survives.
void Letters(QPainter& p, const QRectF& box, const QString& text, const QColor& c, qreal size,
             bool bold = true)
{
    QFont f(QStringLiteral("Sans Serif"));
    // Pixel sizes are whole numbers and must be above zero. Halves round up, so 4.5 gives 5 and
    // 6.5 gives 7; sizes of 4.5 and 5.0 therefore look the same.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    f.setBold(bold);
    p.save();
    p.setFont(f);
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

// Draws a line with a filled head at `to`. The pen stays set to the arrow's colour and the brush
// is cleared, so a caller that draws on must set its own again.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal w = 1.4)
{
    p.setPen(Pen(c, w));
    p.drawLine(from, to);
    // The head's two back corners lie 3.5 units behind the tip, turned 0.5 radian to either side
    // of the line's direction. From (3, 13) to (14, 13) the angle is 0 and the corners fall at
    // about (10.9, 14.7) and (10.9, 11.3). The head keeps this size however short the line is.
    const qreal a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const qreal h = 3.5;
    const QPointF l(to.x() - h * std::cos(a - 0.5), to.y() - h * std::sin(a - 0.5));
    const QPointF r(to.x() - h * std::cos(a + 0.5), to.y() - h * std::sin(a + 0.5));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({to, l, r}));
    p.setBrush(Qt::NoBrush);
}

void Page(QPainter& p)
{
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}));
    // The fold of the cut corner, along the two edges the outline above leaves out.
    p.drawPolyline(QPolygonF({{10, 1}, {10, 4}, {13, 4}}));
    p.setBrush(Qt::NoBrush);
}

// Draws a page with four ruled lines as the base of the list pictures. Callers paint their own
// symbol afterwards, since the page would cover anything drawn before it.
void ListLines(QPainter& p)
{
    Page(p);
    p.setPen(Pen(kInk.lighter(180), 1.0));
    for (qreal y : {6.0, 8.5, 11.0, 13.5})
        p.drawLine(QPointF(5, y), QPointF(11, y));
}

void SourceSymbol(QPainter& p, QPointF c, qreal r, const QColor& fill)
{
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
    // Cleared before the wave, because drawPath would otherwise fill the open curve too.
    p.setBrush(Qt::NoBrush);
    QPainterPath wave;
    // One full wave from two curves that meet at the centre, the first above it and the second
    // below, as y grows downwards. With radius 6 around (8, 8) it runs from x = 4.4 to 11.6.
    wave.moveTo(c.x() - r * 0.6, c.y());
    wave.cubicTo(c.x() - r * 0.3, c.y() - r * 0.7, c.x(), c.y() - r * 0.7, c.x(), c.y());
    wave.cubicTo(c.x(), c.y() + r * 0.7, c.x() + r * 0.3, c.y() + r * 0.7, c.x() + r * 0.6, c.y());
    p.drawPath(wave);
}

// Draws a zigzag from x0 to x1 around the height y. Its swing of 3 units to each side is fixed and
// does not shrink with the length.
void Resistor(QPainter& p, qreal x0, qreal x1, qreal y, const QColor& c)
{
    p.setPen(Pen(c, 1.3));
    QPolygonF zig;
    zig << QPointF(x0, y);
    const int n = 6;
    // Six corners divide the length into seven equal steps. From 3 to 13 a step is about 1.43, so
    // the corners run from x = 4.43 to 11.57, starting upwards and ending downwards.
    const qreal step = (x1 - x0) / (n + 1);
    for (int i = 1; i <= n; ++i)
        zig << QPointF(x0 + i * step, y + ((i % 2) ? -3.0 : 3.0));
    zig << QPointF(x1, y);
    p.drawPolyline(zig);
}

void RotateGlyph(QPainter& p, const QString& axis)
{
    p.setPen(Pen(kBlue, 1.4));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // runs from 30 to 310 degrees and leaves a gap of 80 on the right.
    p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 280 * 16);
    // The head sits at the 30 degree end and points down into the gap, so the glyph reads as a
    // clockwise turn.
    Arrow(p, QPointF(12.8, 4.8), QPointF(13.6, 7.2), kBlue, 1.2);
    // Two characters, as in 3D, need the smaller font to fit inside the ring.
    Letters(p, QRectF(3, 3, 10, 10), axis, kInk, axis.size() > 1 ? 4.5 : 6.0);
}

// Draws two axes from a corner at the lower left. Colour follows the direction on screen and not
// the axis name: X is red in the XY picture but green in the ZX one.
void PlaneGlyph(QPainter& p, const QString& h, const QString& v)
{
    Arrow(p, QPointF(3, 13), QPointF(14, 13), kRed, 1.2);
    Arrow(p, QPointF(3, 13), QPointF(3, 2), kGreen, 1.2);
    Letters(p, QRectF(8, 5, 8, 7), h, kRed, 5.0);
    Letters(p, QRectF(3, 1, 8, 7), v, kGreen, 5.0);
}

// (x, y) is the upper left corner; the triangle is s wide and 1.2 s high. At (2, 2) with s = 10
// the tip is at (12, 8) and the lower corner at (2, 14).
void PlayTriangle(QPainter& p, qreal x, qreal y, qreal s, const QColor& c)
{
    p.setPen(Pen(c.darker(140), 0.8));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({{x, y}, {x + s, y + s * 0.6}, {x, y + s * 1.2}}));
    p.setBrush(Qt::NoBrush);
}

void Lobe(QPainter& p, QPointF c, qreal size, const QColor& color)
{
    QPainterPath path;
    path.moveTo(c);
    // A single curve that leaves c and returns to it, opening to the right. It reaches about 0.83
    // of size, so 7 gives a lobe some 5.8 units long. For another direction the painter has to be
    // rotated.
    path.cubicTo(QPointF(c.x() + size, c.y() - size * 0.8),
                 QPointF(c.x() + size * 1.2, c.y() + size * 0.8), c);
    p.setPen(Pen(color.darker(130), 1.0));
    p.setBrush(color);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
}

// Fills nearly the whole picture, so it has to be drawn before the sign that goes on it.
void Disc(QPainter& p, const QColor& fill)
{
    p.setPen(Pen(fill.darker(140), 1.0));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
}

void Check(QPainter& p, const QColor& c, qreal w)
{
    p.setPen(Pen(c, w));
    p.drawPolyline(QPolygonF({{4, 8.5}, {7, 11.5}, {12, 4.5}}));
}

// m is the distance from the picture's edges, so a larger value gives a smaller cross: 5 spans 5
// to 11, which stays inside Disc.
void Cross(QPainter& p, const QColor& c, qreal w, qreal m = 4)
{
    p.setPen(Pen(c, w));
    p.drawLine(QPointF(m, m), QPointF(16 - m, 16 - m));
    p.drawLine(QPointF(16 - m, m), QPointF(m, 16 - m));
}

}  // namespace

// Fills the list at the MainPicture indices, replacing what is there. The list's width and height
// are read once at the start and apply to every picture.
void PaintMainPictures(TImageList& list)
{
    namespace P = MainPicture;
    const int w = list.Width();
    const int h = list.Height();
    const auto put = [&](int index, const Painter& paint) {
        list.SetPicture(index, Paint(w, h, [&](QPainter& p) {
                            // Maps the 16 x 16 design grid to the list's size, on top of the scale
                            // in Paint. In a 24 x 24 list one unit is 1.5 wide and covers three
                            // device pixels. The divisor is a floating-point number so that the
                            // fraction is not lost.
                            p.scale(w / 16.0, h / 16.0);
                            paint(p);
                        }));
    };

    // Segment tool bar.
    put(P::AddSource, [](QPainter& p) { SourceSymbol(p, {8, 8}, 6, kYellow); });
    put(P::InputList, [](QPainter& p) {
        ListLines(p);
        Letters(p, QRectF(4, 4, 10, 11), QStringLiteral("Z"), kBlue, 7);
    });
    put(P::AddLoad, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.drawLine(QPointF(1, 8), QPointF(3, 8));
        p.drawLine(QPointF(13, 8), QPointF(15, 8));
        Resistor(p, 3, 13, 8, kGreen);
    });
    put(P::SegmentCurrent, [](QPainter& p) {
        p.setPen(Pen(kInk, 2.0));
        p.drawLine(QPointF(2, 12), QPointF(14, 12));
        Arrow(p, QPointF(3, 6), QPointF(13, 6), kRed, 1.4);
        Letters(p, QRectF(5, 0, 6, 6), QStringLiteral("I"), kRed, 5);
    });
    put(P::SourceList, [](QPainter& p) {
        ListLines(p);
        SourceSymbol(p, {11, 11}, 4, kYellow);
    });
    put(P::LoadList, [](QPainter& p) {
        ListLines(p);
        // A patch of paper without an outline hides the lower three ruled lines, which would
        // otherwise show through the zigzag. The brush may stay set, as a polyline is never
        // filled.
        p.setBrush(kPaper);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(5, 8, 10, 6));
        Resistor(p, 6, 15, 11, kGreen);
    });
    put(P::Modify, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({{3, 13}, {3.5, 10}, {11.5, 2}, {14, 4.5}, {6, 12.5}}));
        p.setBrush(kRed.lighter(130));
        // Shares the edge from (11.5, 2) to (14, 4.5) with the body, so no gap shows between the
        // two colours.
        p.drawPolygon(QPolygonF({{11.5, 2}, {14, 4.5}, {15, 3.5}, {12.5, 1}}));
        p.setBrush(Qt::NoBrush);
    });
    put(P::Delete, [](QPainter& p) { Cross(p, kRed, 2.6, 3.5); });
    put(P::HalfWay, [](QPainter& p) {
        p.setPen(Pen(kInk, 2.0));
        p.drawLine(QPointF(1, 10), QPointF(15, 10));
        // The arrow comes down at x = 8, the middle of a wire that runs from 1 to 15.
        Arrow(p, QPointF(8, 2), QPointF(8, 8.5), kBlue, 1.3);
        Letters(p, QRectF(0, 10, 16, 6), QStringLiteral("50%"), kInk, 4.0);
    });
    put(P::TransLines, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.3));
        p.drawLine(QPointF(1, 6), QPointF(15, 6));
        p.drawLine(QPointF(1, 10), QPointF(15, 10));
        p.setPen(Pen(kBlue, 1.0));
        for (qreal x : {4.0, 8.0, 12.0})
            p.drawLine(QPointF(x, 6), QPointF(x, 10));
    });
    put(P::ExitBar, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kPaper);
        p.drawRect(QRectF(2, 2, 8, 12));
        p.setBrush(Qt::NoBrush);
        Arrow(p, QPointF(7, 8), QPointF(15, 8), kRed, 1.5);
    });

    // Check report.
    put(P::CheckError, [](QPainter& p) {
        Disc(p, kRed);
        Cross(p, Qt::white, 1.8, 5);
    });
    put(P::CheckWarning, [](QPainter& p) {
        p.setPen(Pen(kOrange.darker(130), 1.0));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({{8, 1.5}, {15, 14.5}, {1, 14.5}}));
        p.setBrush(Qt::NoBrush);
        Letters(p, QRectF(4, 4, 8, 11), QStringLiteral("!"), kInk, 7);
    });
    put(P::CheckPassed, [](QPainter& p) {
        Disc(p, kGreen);
        Check(p, Qt::white, 2.0);
    });
    put(P::CheckHeading, [](QPainter& p) {
        Disc(p, QColor(150, 160, 175));
        Letters(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("?"), Qt::white, 7);
    });
    put(P::CheckCount, [](QPainter& p) {
        Disc(p, kBlue);
        Letters(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("#"), Qt::white, 6.5);
    });

    // Project.
    put(P::New, [](QPainter& p) {
        Page(p);
        p.setPen(Pen(kYellow.darker(110), 1.2));
        p.drawLine(QPointF(12, 9), QPointF(12, 15));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
    });
    put(P::Open, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kYellow.darker(105));
        p.drawPolygon(QPolygonF({{1, 4}, {6, 4}, {7, 5.5}, {13, 5.5}, {13, 14}, {1, 14}}));
        p.setBrush(kYellow.lighter(130));
        // The front flap goes over the back of the folder and shares its bottom edge at y = 14.
        p.drawPolygon(QPolygonF({{3, 8}, {15.5, 8}, {13, 14}, {1, 14}}));
        p.setBrush(Qt::NoBrush);
    });
    put(P::Save, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(200, 200, 205));
        p.drawRect(QRectF(4, 9, 8, 5.5));
        p.setBrush(Qt::NoBrush);
    });
    put(P::Undo, [](QPainter& p) {
        p.setPen(Pen(kBlue, 1.8));
        QPainterPath path;
        // The curve starts inside the triangle drawn below, which hides where the two join.
        path.moveTo(4, 7);
        path.cubicTo(9, 3, 15, 6, 13, 12);
        p.drawPath(path);
        p.setPen(Pen(kBlue, 1.0));
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({{1.5, 7.5}, {6.5, 3.5}, {7, 9.5}}));
        p.setBrush(Qt::NoBrush);
    });

    // Wire editing.
    put(P::SourceLoad, [](QPainter& p) {
        SourceSymbol(p, {5, 8}, 4, kYellow);
        Resistor(p, 9.5, 15.5, 8, kGreen);
    });
    put(P::WireColor, [](QPainter& p) {
        const QColor colours[4] = {kRed, kGreen, kBlue, kYellow};
        for (int i = 0; i < 4; ++i) {
            p.setPen(Pen(kInk, 0.8));
            p.setBrush(colours[i]);
            // The remainder picks the column and the integer quotient the row: i = 2 gives the
            // left square of the second row, at (2, 8.5). Squares of 5.5 at a pitch of 6.5 leave a
            // gap of one unit.
            p.drawRect(QRectF(2 + (i % 2) * 6.5, 2 + (i / 2) * 6.5, 5.5, 5.5));
        }
        p.setBrush(Qt::NoBrush);
    });

    // Settings and information.
    put(P::Preferences, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(150, 155, 165));
        QPolygonF gear;
        // Sixteen points 22.5 degrees apart alternate between radius 7 and 5, which makes eight
        // teeth. The first lies at (15, 8).
        for (int i = 0; i < 16; ++i) {
            const qreal a = i * std::numbers::pi / 8.0;
            const qreal r = (i % 2) ? 5.0 : 7.0;
            gear << QPointF(8 + r * std::cos(a), 8 + r * std::sin(a));
        }
        p.drawPolygon(gear);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        p.setBrush(Qt::NoBrush);
    });
    put(P::WireProperties, [](QPainter& p) {
        p.setPen(Pen(kInk, 2.0));
        p.drawLine(QPointF(2, 13), QPointF(9, 6));
        p.setPen(Pen(kBlue, 1.0));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(9, 1, 6.5, 6.5));
        p.setBrush(Qt::NoBrush);
        Letters(p, QRectF(9, 1, 6.5, 6.5), QStringLiteral("i"), Qt::white, 4.5);
    });
    put(P::ProjectDetails, [](QPainter& p) {
        ListLines(p);
        p.setPen(Pen(kBlue, 1.0));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(9, 9, 6.5, 6.5));
        p.setBrush(Qt::NoBrush);
        Letters(p, QRectF(9, 9, 6.5, 6.5), QStringLiteral("i"), Qt::white, 4.5);
    });

    // Workspace mouse tools.
    put(P::Select, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({{4, 1.5}, {4, 13}, {7, 10.5}, {9.5, 15}, {11.5, 14}, {9, 9.5}, {13, 9.5}}));
        p.setBrush(Qt::NoBrush);
    });
    put(P::SelectionBox, [](QPainter& p) {
        QPen pen = Pen(kInk, 1.2);
        pen.setStyle(Qt::DashLine);
        // The round caps from Pen would lengthen each dash by a full pen width and narrow the
        // gaps.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawRect(QRectF(2, 3, 12, 10));
    });
    put(P::DrawLine, [](QPainter& p) {
        p.setPen(Pen(kBlue, 1.6));
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
        p.setPen(Pen(kInk, 1.0));
        // The end dots come after the line so that they cover its ends.
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(3, 13), 2, 2);
        p.drawEllipse(QPointF(13, 3), 2, 2);
        p.setBrush(Qt::NoBrush);
    });
    put(P::RotateX, [](QPainter& p) { RotateGlyph(p, QStringLiteral("X")); });
    put(P::RotateY, [](QPainter& p) { RotateGlyph(p, QStringLiteral("Y")); });
    put(P::RotateZ, [](QPainter& p) { RotateGlyph(p, QStringLiteral("Z")); });
    put(P::Rotate3D, [](QPainter& p) { RotateGlyph(p, QStringLiteral("3D")); });
    put(P::Move, [](QPainter& p) {
        Arrow(p, QPointF(8, 8), QPointF(8, 1.5), kInk, 1.2);
        Arrow(p, QPointF(8, 8), QPointF(8, 14.5), kInk, 1.2);
        Arrow(p, QPointF(8, 8), QPointF(1.5, 8), kInk, 1.2);
        Arrow(p, QPointF(8, 8), QPointF(14.5, 8), kInk, 1.2);
    });
    put(P::Zoom, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.4));
        p.setBrush(QColor(200, 225, 250));
        // The lens is centred on (6, 6); the viewer's zoom-in and zoom-out marks are placed on
        // that point, so moving the lens means moving them as well.
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setBrush(Qt::NoBrush);
        p.setPen(Pen(kInk, 2.4));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    });

    // Views.
    put(P::XYPlane, [](QPainter& p) { PlaneGlyph(p, QStringLiteral("X"), QStringLiteral("Y")); });
    put(P::YZPlane, [](QPainter& p) { PlaneGlyph(p, QStringLiteral("Y"), QStringLiteral("Z")); });
    put(P::ZXPlane, [](QPainter& p) { PlaneGlyph(p, QStringLiteral("Z"), QStringLiteral("X")); });
    put(P::Center, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.2));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
        p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
        p.setBrush(Qt::NoBrush);
    });
    put(P::Home, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kRed.lighter(120));
        p.drawPolygon(QPolygonF({{8, 1.5}, {15, 8}, {1, 8}}));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 8, 10, 6.5));
        p.setBrush(kBlue);
        p.drawRect(QRectF(6.5, 10, 3, 4.5));
        p.setBrush(Qt::NoBrush);
    });

    // Runs.
    put(P::RunAll, [](QPainter& p) {
        PlayTriangle(p, 2, 2, 10, kGreen);
        Letters(p, QRectF(7, 7, 9, 9), QStringLiteral("A"), kInk, 5.5);
    });
    put(P::RunCurrentsFarField, [](QPainter& p) {
        PlayTriangle(p, 1, 2, 8, kGreen);
        Lobe(p, QPointF(8, 10), 7, kOrange);
    });
    put(P::RunCurrentsNearField, [](QPainter& p) {
        PlayTriangle(p, 1, 2, 8, kGreen);
        p.setPen(Pen(kBlue, 1.0));
        // Arcs from -60 to 60 degrees around (10, 10), open to the left. The largest, with radius
        // 6, just reaches the right edge at x = 16.
        for (qreal r : {2.0, 4.0, 6.0})
            p.drawArc(QRectF(10 - r, 10 - r, 2 * r, 2 * r), -60 * 16, 120 * 16);
    });

    // Results.
    put(P::InputImpedance, [](QPainter& p) {
        Letters(p, QRectF(0, 0, 12, 14), QStringLiteral("Z"), kBlue, 9);
        Letters(p, QRectF(8, 7, 8, 9), QStringLiteral("in"), kInk, 4.5);
    });
    put(P::CurrentDistribution, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.6));
        p.drawLine(QPointF(1, 13), QPointF(15, 13));
        p.setPen(Pen(kRed, 1.4));
        QPainterPath path;
        path.moveTo(1, 13);
        // The curve rises three quarters of the way to its control points: from the wire at y = 13
        // towards 1, the peak is at y = 4.
        path.cubicTo(5, 1, 11, 1, 15, 13);
        p.drawPath(path);
    });
    put(P::FarField3D, [](QPainter& p) {
        p.setPen(Pen(kOrange.darker(130), 1.0));
        p.setBrush(kOrange);
        p.drawEllipse(QRectF(2, 4, 12, 8));
        p.setBrush(kYellow);
        p.drawEllipse(QRectF(5, 5.5, 6, 5));
        p.setBrush(Qt::NoBrush);
        Letters(p, QRectF(8, 0, 8, 6), QStringLiteral("3D"), kInk, 4.0);
    });
    put(P::FarFieldPolar, [](QPainter& p) {
        p.setPen(Pen(kInk.lighter(200), 0.8));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        Lobe(p, QPointF(8, 8), 7, kRed);
    });
    put(P::FarFieldPolar2, [](QPainter& p) {
        p.setPen(Pen(kInk.lighter(200), 0.8));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        Lobe(p, QPointF(8, 8), 7, kRed);
        p.save();
        // Turns the second lobe about the picture's centre so that it points left. Points pass
        // through these steps from the last to the first: centre to origin, half turn, and back.
        p.translate(8, 8);
        p.rotate(180);
        p.translate(-8, -8);
        Lobe(p, QPointF(8, 8), 5, kBlue);
        p.restore();
    });
    put(P::FarFieldRect, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.drawPolyline(QPolygonF({{2, 1}, {2, 14}, {15, 14}}));
        p.setPen(Pen(kRed, 1.3));
        QPainterPath path;
        path.moveTo(2, 13);
        path.cubicTo(6, 0, 9, 0, 14, 12);
        p.drawPath(path);
    });
    put(P::ExportResults, [](QPainter& p) {
        ListLines(p);
        Arrow(p, QPointF(6, 11), QPointF(15.5, 11), kGreen, 1.6);
    });
    put(P::Help, [](QPainter& p) {
        Disc(p, kBlue);
        Letters(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("?"), Qt::white, 8);
    });
}

// Draws the cross-sections on a grid of 89 x 65 units; a list with other proportions stretches
// them. The indices 0 to 5 are the order of the sections, which callers have to match.
void PaintSectionPictures(TImageList& list)
{
    const int w = list.Width();
    const int h = list.Height();
    const QColor metal(150, 160, 175);
    const auto put = [&](int index, const Painter& paint) {
        list.SetPicture(index, Paint(w, h, [&](QPainter& p) {
                            p.scale(w / 89.0, h / 65.0);
                            // Every section starts with the ink outline and the metal fill, so the
                            // painters below set neither for the body.
                            p.setPen(Pen(kInk, 1.2));
                            p.setBrush(metal);
                            paint(p);
                        }));
    };
    // Each section with its dimension lines and the names of its sizes.
    const auto dimension = [](QPainter& p, QPointF a, QPointF b, const QString& name, QPointF at) {
        // Two opposite arrows over the same line put a head on both ends.
        Arrow(p, a, b, kBlue, 1.0);
        Arrow(p, b, a, kBlue, 1.0);
        // `at` is the centre of the name's box: (51, 26) gives a box from (43, 20) to (59, 32).
        Letters(p, QRectF(at.x() - 8, at.y() - 6, 16, 12), name, kBlue, 8, false);
    };
    put(0, [&](QPainter& p) {  // circular
        p.drawEllipse(QPointF(40, 33), 22, 22);
        p.setBrush(Qt::NoBrush);
        // Here a is the radius, measured from the centre (40 to 62 is 22); the w of the next
        // sections is the full width.
        dimension(p, QPointF(40, 33), QPointF(62, 33), QStringLiteral("a"), QPointF(51, 26));
    });
    put(1, [&](QPainter& p) {  // square
        p.drawRect(QRectF(20, 13, 40, 40));
        p.setBrush(Qt::NoBrush);
        dimension(p, QPointF(20, 59), QPointF(60, 59), QStringLiteral("w"), QPointF(72, 58));
    });
    put(2, [&](QPainter& p) {  // flat
        p.drawRect(QRectF(12, 29, 62, 8));
        p.setBrush(Qt::NoBrush);
        dimension(p, QPointF(12, 46), QPointF(74, 46), QStringLiteral("w"), QPointF(43, 55));
    });
    put(3, [&](QPainter& p) {  // elliptical
        p.drawEllipse(QPointF(40, 33), 30, 17);
        p.setBrush(Qt::NoBrush);
        dimension(p, QPointF(40, 33), QPointF(70, 33), QStringLiteral("a"), QPointF(56, 26));
        // As with a, the line starts at the centre, so b is the half axis: 33 - 16 = 17.
        dimension(p, QPointF(40, 33), QPointF(40, 16), QStringLiteral("b"), QPointF(32, 22));
    });
    put(4, [&](QPainter& p) {  // rectangular
        p.drawRect(QRectF(12, 18, 56, 28));
        p.setBrush(Qt::NoBrush);
        dimension(p, QPointF(12, 54), QPointF(68, 54), QStringLiteral("w"), QPointF(40, 60));
        dimension(p, QPointF(76, 18), QPointF(76, 46), QStringLiteral("h"), QPointF(83, 32));
    });
    put(5, [&](QPainter& p) {  // triangular
        // The base is 52 units and the slanted sides about 51, near enough to equal for the single
        // size w.
        p.drawPolygon(QPolygonF({{40, 8}, {66, 52}, {14, 52}}));
        p.setBrush(Qt::NoBrush);
        dimension(p, QPointF(14, 59), QPointF(66, 59), QStringLiteral("w"), QPointF(76, 58));
    });
}

// Draws the state marks of a run's phases on the 16 x 16 grid. The indices 0 to 4 carry the
// meanings noted at each picture, and callers must use the same numbers.
void PaintPhasePictures(TImageList& list)
{
    const int w = list.Width();
    const int h = list.Height();
    const auto put = [&](int index, const Painter& paint) {
        list.SetPicture(index, Paint(w, h, [&](QPainter& p) {
                            p.scale(w / 16.0, h / 16.0);
                            paint(p);
                        }));
    };
    put(0, [](QPainter& p) { PlayTriangle(p, 4, 2, 10, kYellow); });  // running
    put(1, [](QPainter& p) {                                          // done
        Disc(p, kGreen);
        Check(p, Qt::white, 2.0);
    });
    put(2, [](QPainter& p) {  // not part of this run
        p.setPen(Pen(QColor(160, 160, 160), 2.0));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
    });
    put(3, [](QPainter& p) {  // the frequency line
        p.setPen(Pen(kBlue, 1.5));
        QPainterPath wave;
        wave.moveTo(1, 8);
        // Two arches that meet at (8, 8) form one wave, with its crest at y = 2 and its trough at
        // y = 14.
        wave.cubicTo(3.5, 0, 5.5, 0, 8, 8);
        wave.cubicTo(10.5, 16, 12.5, 16, 15, 8);
        p.drawPath(wave);
    });
    put(4, [](QPainter& p) {  // pending
        p.setPen(Pen(QColor(120, 120, 130), 1.4));
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    });
}

// Fills the viewer's list partly with copies of main pictures, so a change to one of those in
// PaintMainPictures shows up here too.
void PaintViewerPictures(TImageList& list)
{
    namespace V = ViewerPicture;
    namespace M = MainPicture;
    const int w = list.Width();
    const int h = list.Height();
    // Painted at the size of the target list, so that copying needs no resampling. The list is
    // only needed until this function returns.
    TImageList main(w, h);
    PaintMainPictures(main);
    // A main-window picture as it is, or with a mark painted over it.
    const auto reuse = [&](int index, int from, const Painter& mark = {}) {
        list.SetPicture(index, Paint(w, h, [&](QPainter& p) {
                            // The target is in the list's own units and must be drawn before the
                            // grid scale below, or it would be enlarged twice. The source
                            // rectangle is in device pixels: for a 16 x 16 list, 32 x 32 pixels
                            // land on exactly 32 x 32.
                            p.drawPixmap(QRectF(0, 0, w, h), main.Picture(from),
                                         QRectF(main.Picture(from).rect()));
                            p.scale(w / 16.0, h / 16.0);
                            // Without a mark the function object is empty, and calling it would
                            // throw.
                            if (mark)
                                mark(p);
                        }));
    };
    const auto put = [&](int index, const Painter& paint) {
        list.SetPicture(index, Paint(w, h, [&](QPainter& p) {
                            p.scale(w / 16.0, h / 16.0);
                            paint(p);
                        }));
    };
    // The round arrow of the reset commands, in the lower right corner.
    const auto resetMark = [](QPainter& p) {
        p.setPen(Pen(kGreen, 1.4));
        // Three quarters of a circle, counterclockwise from the top to three o'clock. The
        // arrowhead at the top points right into the open quarter.
        p.drawArc(QRectF(8.5, 8.5, 6.5, 6.5), 90 * 16, 270 * 16);
        Arrow(p, QPointF(11.2, 8.5), QPointF(12.8, 8.5), kGreen, 1.2);
    };

    reuse(V::Open, M::Open);
    reuse(V::Save, M::Save);
    reuse(V::Export, M::ExportResults);
    put(V::Print, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(150, 155, 165));
        p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1.2, 1.2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 10, 8, 4.5));
        p.setBrush(Qt::NoBrush);
        p.setPen(Pen(kInk.lighter(180), 0.8));
        p.drawLine(QPointF(5.5, 12), QPointF(10.5, 12));
        p.setPen(Pen(kGreen, 1.2));
        // With a round cap a point becomes a dot as wide as the pen.
        p.drawPoint(QPointF(12.5, 8));
    });
    reuse(V::Exit, M::ExitBar);
    put(V::Copy, [](QPainter& p) {
        // Each sheet gets its own save and restore, otherwise the second shift and scale would
        // build on the first. The back sheet spans x = 0.55 to 9.05 and the front one 5.4 to 13.4,
        // overlapping it.
        p.save();
        p.translate(-2, -1);
        p.scale(0.85, 0.85);
        Page(p);
        p.restore();
        p.save();
        p.translate(3, 3);
        p.scale(0.8, 0.8);
        ListLines(p);
        p.restore();
    });
    reuse(V::Preferences, M::Preferences);
    put(V::ResetColorBar, [&](QPainter& p) {
        // Runs from the bottom up, since y grows downwards: blue below, red on top. Its ends match
        // the top and bottom of the bar's rectangle.
        QLinearGradient bar(QPointF(0, 14.5), QPointF(0, 1.5));
        bar.setColorAt(0.0, kBlue);
        bar.setColorAt(0.5, kGreen);
        bar.setColorAt(1.0, kRed);
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(bar);
        p.drawRect(QRectF(2, 1.5, 4.5, 13));
        p.setBrush(Qt::NoBrush);
        resetMark(p);
    });
    put(V::ResetTitles, [&](QPainter& p) {
        Letters(p, QRectF(0, 0, 10, 11), QStringLiteral("T"), kInk, 10);
        resetMark(p);
    });
    reuse(V::ResetScale, M::FarFieldPolar, resetMark);
    reuse(V::ZoomIn, M::Zoom, [](QPainter& p) {
        // Both strokes cross at the lens centre (6, 6) and reach 2.5 units each way, inside its
        // radius of 4.5.
        p.setPen(Pen(kInk, 1.2));
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    });
    reuse(V::ZoomOut, M::Zoom, [](QPainter& p) {
        p.setPen(Pen(kInk, 1.2));
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    });
    reuse(V::XYPlane, M::XYPlane);
    reuse(V::YZPlane, M::YZPlane);
    reuse(V::ZXPlane, M::ZXPlane);
    reuse(V::Home, M::Home);
    reuse(V::RotateX, M::RotateX);
    reuse(V::RotateY, M::RotateY);
    reuse(V::RotateZ, M::RotateZ);
    reuse(V::Rotate3D, M::Rotate3D);
    reuse(V::Move, M::Move);
    reuse(V::Zoom, M::Zoom);
}
