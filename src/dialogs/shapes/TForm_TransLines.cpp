#include "dialogs/shapes/TForm_TransLines.h"

#include "dialogs/shapes/SurfaceFrame.h"
#include "model/CableTypes.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

TForm_TransLines* Form_TransLines = nullptr;

namespace {

constexpr int kKeptCols = 21;
constexpr int kShownCols = 15;
// The narrowest a shown column and the cable list are made.
constexpr int kSmallestColumn = 32;
constexpr int kSmallestList = 150;
// The custom lines lead the cable list.
constexpr int kCustomCableTypes = 3;
// What the table leaves of the room's width.
constexpr int kScreenMargin = 20;

// Draws a cable's name within the part of its row the list shows, cut with
// an ellipsis where it is longer (the whole name is in its tip), so that
// the list never scrolls sideways.
class ShownPartDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown(option);
        if (const auto* view = qobject_cast<const QAbstractItemView*>(parent()))
            shown.rect.setRight(std::min(shown.rect.right(), view->viewport()->rect().right()));
        QStyledItemDelegate::paint(painter, shown, index);
    }
};

// The fewest significant digits a figure of the table is shown with.
constexpr int kShortestFigure = 4;
// The pixels a figure is given beyond its measured width: the style lays
// the text out in fractions of a pixel and cuts one that reaches its edge.
constexpr int kFigureSlack = 3;

// A figure (a value the grid holds) as a narrower column shows it: with
// `digits` significant digits, as the grid writes figures; nothing for a
// text that is no figure.
std::optional<QString> ShortFigure(const QString& text, int digits)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return QString::number(value, 'G', digits);
}

// Draws a figure too long for its column with as many significant digits
// as fit, at least kShortestFigure (the cell keeps it whole: its editor
// and its tip show it so), and a caption too long without its leading
// spaces.
class FigureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painting_ = true;
        QStyledItemDelegate::paint(painter, option, index);
        painting_ = false;
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() == QEvent::ToolTip && Shortened(option, index)) {
            QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!painting_)
            return;  // the sizes go by the whole text
        const int room = option->rect.width() - 2 * TextMargin(*option) - kFigureSlack;
        if (option->fontMetrics.horizontalAdvance(option->text) <= room)
            return;
        // A caption's leading spaces, which place it in a wider column, go
        // first.
        option->text = option->text.trimmed();
        if (option->fontMetrics.horizontalAdvance(option->text) <= room)
            return;
        for (int digits = 15; digits >= kShortestFigure; --digits) {
            const std::optional<QString> shorter = ShortFigure(option->text, digits);
            if (!shorter)
                return;
            if (digits == kShortestFigure ||
                option->fontMetrics.horizontalAdvance(*shorter) <= room) {
                option->text = *shorter;
                return;
            }
        }
    }

private:
    static int TextMargin(const QStyleOptionViewItem& option)
    {
        const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
        return style != nullptr
                   ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 1
                   : 3;
    }
    bool Shortened(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        return ShortFigure(text, 15).has_value() &&
               option.fontMetrics.horizontalAdvance(text) >
                   option.rect.width() - 2 * TextMargin(option) - kFigureSlack;
    }

    mutable bool painting_ = false;
};

using Point3 = TransLine::Point3;

QString LatinUnitText(const char* text) { return QString::fromLatin1(text); }

bool Attached(const QString& word)
{
    return word == QLatin1String("X") || word == QLatin1String("x") ||
           word == QLatin1String("Here") || word == QLatin1String("Connected");
}

bool IsX(const QString& word) { return word == QLatin1String("X") || word == QLatin1String("x"); }

Point3 SegmentCentre(const Wire& w, std::uint16_t segment)
{
    double x, y, z, dx, dy, dz;
    w.PointTangentAt(w.SegmentCenter(segment), x, y, z, dx, dy, dz);
    return {x, y, z};
}

// One port marker of the model.
struct Marker {
    Wire* wire;
    std::uint16_t segment;
    Point3 centre;
};

std::vector<Marker> PortMarkers()
{
    std::vector<Marker> out;
    for (Wire* w = ModelWireList->Head(); w; w = w->Next)
        for (WireLoad* l = w->Loads.get(); l; l = l->Next.get())
            if (l->Kind == LoadKind::PortMarker)
                out.push_back({w, l->Segment, SegmentCentre(*w, l->Segment)});
    return out;
}

// For each source with an internal impedance, in wire and source order,
// whether a port marker sits on its segment.
std::vector<int> PortSourceState()
{
    std::vector<int> out;
    for (Wire* w = ModelWireList->Head(); w; w = w->Next)
        for (WireSource* s = w->Sources.get(); s; s = s->Next.get())
            if (s->R != 0 || s->LCX != 0) {
                const WireLoad* l = w->FindLoad(s->Segment);
                out.push_back(l && l->Kind == LoadKind::PortMarker ? 1 : 0);
            }
    return out;
}

// A line as a row of the table gives it.
struct LineRow {
    Point3 end1{}, end2{};
    std::uint8_t port1 = 0, port2 = 0;
    bool x1 = false, x2 = false;
    std::uint16_t type = 0;
    double z0 = 0, vf = 0, length = 0;
    std::array<double, 4> loss{};
    complexd y1{}, y2{};
};

bool SameLine(const TransLine& l, const LineRow& r)
{
    return l.End1 == r.end1 && l.End2 == r.end2 && l.End1OnPort == r.port1 &&
           l.End2OnPort == r.port2 && l.CableType == r.type && l.Z0 == r.z0 &&
           l.VelocityFactor == r.vf && l.Length == r.length && l.Loss == r.loss && l.Y1 == r.y1 &&
           l.Y2 == r.y2 && l.Color == TransLine::kDefaultColor;
}

}  // namespace

TForm_TransLines::TForm_TransLines(QWidget* parent)
    : TFormShell(Form_TransLines, this, "Form_TransLines", QStringLiteral("Transmission Lines"),
                 parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    StringGridT = new TEditableGrid(kKeptCols, kShownCols, 7, 3, QStringLiteral("T"), true, this);
    StringGridT->setObjectName(QStringLiteral("StringGridT"));
    StringGridT->SetFixedCols(3);
    StringGridT->setMinimumSize(475, 200);
    StringGridT->setItemDelegate(new FigureDelegate(StringGridT));
    layout->addWidget(StringGridT, 1);
    auto* update = new QAction(QStringLiteral("Update Ports"), StringGridT);
    update->setObjectName(QStringLiteral("UpdatePorts"));
    update->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    update->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    StringGridT->PopupMenu()->addAction(update);
    StringGridT->addAction(update);
    connect(update, &QAction::triggered, this, [this] { UpdatePortsClick(); });
    StringGridT->FixedCellClicked = [this](int row) { StringGridTFixedCellClick(row); };

    ListBox_Type = new QListWidget(this);
    ListBox_Type->setObjectName(QStringLiteral("ListBox_Type"));
    ListBox_Type->setFixedWidth(219);
    ListBox_Type->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox_Type->setTextElideMode(Qt::ElideRight);
    ListBox_Type->setItemDelegate(new ShownPartDelegate(ListBox_Type));
    for (int k = 0; k < CableTypeCount; ++k) {
        const QString name =
            QString::fromStdString(CableTypeListText(static_cast<std::uint16_t>(k)));
        ListBox_Type->addItem(name);
        ListBox_Type->item(k)->setToolTip(name);
    }
    ListBox_Type->setCurrentRow(0);
    layout->addWidget(ListBox_Type);
    connect(ListBox_Type, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { ListBox_TypeDblClick(); });
    resize(729, 217);
    WriteHeaders();
}

void TForm_TransLines::setVisible(bool visible)
{
    if (visible && !isVisible())
        FitWidth();
    TFormShell::setVisible(visible);
}

void TForm_TransLines::FitColumns()
{
    // Every shown column as wide as its widest text, caption, unit and
    // values, as the grid measures its cells: a length of 4.996540966666777
    // reads whole, not as "4....", while the short columns (No., Type, VF)
    // give their room to the others.
    for (int c = 0; c < StringGridT->columnCount(); ++c) {
        if (StringGridT->isColumnHidden(c))
            continue;
        StringGridT->resizeColumnToContents(c);
        if (StringGridT->columnWidth(c) < kSmallestColumn)
            StringGridT->setColumnWidth(c, kSmallestColumn);
    }
}

int TForm_TransLines::ShrinkFigureColumns(int over)
{
    // Each shown column's width with its figures cut to kShortestFigure
    // digits, its other texts whole but for their leading spaces.
    const QFontMetrics metrics = StringGridT->fontMetrics();
    std::vector<int> natural(static_cast<std::size_t>(StringGridT->columnCount()), 0);
    std::vector<int> shortest(natural.size(), 0);
    int spare = 0;
    for (int c = 0; c < StringGridT->columnCount(); ++c) {
        if (StringGridT->isColumnHidden(c))
            continue;
        int whole = 0;
        int cut = 0;
        for (int r = 0; r < StringGridT->RowCount(); ++r) {
            const QString text = StringGridT->Cells(c, r);
            const int width = metrics.horizontalAdvance(text);
            whole = std::max(whole, width);
            const std::optional<QString> figure = ShortFigure(text, kShortestFigure);
            const int trimmed = metrics.horizontalAdvance(text.trimmed());
            cut = std::max(cut, figure ? std::min(trimmed, metrics.horizontalAdvance(*figure))
                                       : trimmed);
        }
        const std::size_t k = static_cast<std::size_t>(c);
        natural[k] = StringGridT->columnWidth(c);
        shortest[k] = std::min(
            natural[k], std::max(kSmallestColumn, natural[k] - (whole - cut) + kFigureSlack));
        spare += natural[k] - shortest[k];
    }
    if (spare <= 0)
        return 0;
    // Every figure column gives the same share of what it can.
    const double share = std::min(1.0, static_cast<double>(over) / spare);
    int given = 0;
    for (int c = 0; c < StringGridT->columnCount(); ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        if (StringGridT->isColumnHidden(c) || natural[k] == shortest[k])
            continue;
        const int gives = std::min(natural[k] - shortest[k],
                                   static_cast<int>(std::ceil(share * (natural[k] - shortest[k]))));
        StringGridT->setColumnWidth(c, natural[k] - gives);
        given += gives;
    }
    return given;
}

void TForm_TransLines::FitWidth()
{
    // The table as wide as its shown columns and the cable list as wide as
    // its longest name, as far as the room allows: on a laptop's screen
    // (1280 pixels) every column of a line is then seen whole without
    // scrolling (at a fixed 729 pixels the length lay off to the right, at
    // 84 pixels a column the losses and admittances did, and a length read
    // "4...."). Where the room is short the cable list gives up its width
    // first, but never below the names of the custom lines (cut at its
    // edge, the list hid the end of "001 - Custom line low loss model"); a
    // longer cable name cut there is whole in its tip. The room is that of
    // the screen, or of
    // the window the table opens from where that is wider, less a margin.
    FitColumns();
    int columns = 0;
    for (int c = 0; c < StringGridT->columnCount(); ++c)
        if (!StringGridT->isColumnHidden(c))
            columns += StringGridT->columnWidth(c);
    if (!StringGridT->verticalHeader()->isHidden())
        columns += StringGridT->verticalHeader()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    // The rows' scroll bar only where the rows are more than the table's
    // height shows.
    int rows =
        2 * StringGridT->frameWidth() + StringGridT->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < StringGridT->RowCount(); ++r)
        rows += StringGridT->rowHeight(r);
    const int rowsBar = rows > height() - margins.top() - margins.bottom()
                            ? StringGridT->verticalScrollBar()->sizeHint().width()
                            : 0;
    int table = margins.left() + columns + 2 * StringGridT->frameWidth() + rowsBar +
                layout()->spacing() + margins.right();
    const int listFrame =
        2 * ListBox_Type->frameWidth() + ListBox_Type->verticalScrollBar()->sizeHint().width() + 4;
    const int list = ListBox_Type->sizeHintForColumn(0) + listFrame;
    // The custom lines, which every model can use, are always seen whole.
    int customList = 0;
    for (int k = 0; k < std::min(kCustomCableTypes, ListBox_Type->count()); ++k)
        customList = std::max(
            customList,
            ListBox_Type->sizeHintForIndex(ListBox_Type->model()->index(k, 0)).width() + listFrame);
    int room = 0;
    if (const QScreen* s = screen())
        room = s->availableGeometry().width();
    if (parentWidget() != nullptr)
        room = std::max(room, parentWidget()->window()->width());
    const int widest = std::max(729, room - kScreenMargin);
    // Where the columns are wider than the room the custom lines leave
    // them, the figures' columns give up their width first, down to
    // figures of kShortestFigure significant digits (shown so, whole in
    // their tips): the table then needs no sideways scrolling.
    const int over = table + std::max(kSmallestList, customList) - widest;
    if (over > 0)
        table -= ShrinkFigureColumns(over);
    ListBox_Type->setFixedWidth(std::clamp(widest - table, std::max(kSmallestList, customList),
                                           std::max(kSmallestList, list)));
    resize(std::clamp(table + ListBox_Type->width(), 729, widest), height());
}

void TForm_TransLines::SetSegmentMode(bool segment)
{
    segmentMode_ = segment;
    StringGridT->SetFixedCols(segment ? 1 : 3);
}

void TForm_TransLines::WriteLossCaptions(bool twoPoint)
{
    TEditableGrid& g = *StringGridT;
    const QString perLength =
        QStringLiteral("  dB/100 ") + LatinUnitText(AppSettings.LengthUnitText);
    const QString frequency =
        QStringLiteral("       ") + LatinUnitText(AppSettings.FrequencyUnitText);
    if (twoPoint) {
        const QStringList captions{"      Att. 1", "     Freq. 1", "      Att. 2", "     Freq. 2"};
        const QStringList units{perLength, frequency, perLength, frequency};
        for (int k = 0; k < 4; ++k) {
            g.SetCells(7 + k, 0, captions[k]);
            g.SetCells(7 + k, 1, units[k]);
        }
        return;
    }
    for (int k = 0; k < 4; ++k) {
        g.SetCells(7 + k, 0, QStringLiteral("        K") + QString::number(k));
        g.SetCells(7 + k, 1, QStringLiteral("        ---"));
    }
}

void TForm_TransLines::WriteHeaders()
{
    TEditableGrid& g = *StringGridT;
    const QString length = QStringLiteral("        ") + LatinUnitText(AppSettings.LengthUnitText);
    const QStringList captions{"       No.",
                               "      Port 1",
                               "      Port 2",
                               "      Type",
                               "        Z0",
                               "        VF",
                               "     Length",
                               "",
                               "",
                               "",
                               "",
                               "   Real (Y1)",
                               "   Imag (Y1)",
                               "   Real (Y2)",
                               "   Imag (Y2)",
                               "     X1",
                               "     Y1",
                               "     Z1",
                               "     X2",
                               "     Y2",
                               "     Z2"};
    const QStringList units{"       ---",
                            "        ---",
                            "        ---",
                            "        ---",
                            "       Ohm",
                            "        ---",
                            length,
                            "",
                            "",
                            "",
                            "",
                            "         S",
                            "         S",
                            "         S",
                            "         S",
                            length,
                            length,
                            length,
                            length,
                            length,
                            length};
    for (int c = 0; c < kKeptCols; ++c) {
        if (c >= 7 && c <= 10)
            continue;
        g.SetCells(c, 0, captions[c]);
        g.SetCells(c, 1, units[c]);
    }
    WriteLossCaptions(false);
}

void TForm_TransLines::showEvent(QShowEvent* event)
{
    FormShow();
    // The columns fitted to the values just written, and the window to
    // them, placed over its opener again as the dialog placed it.
    if (!event->spontaneous()) {
        FitWidth();
        if (!testAttribute(Qt::WA_Moved)) {
            adjustPosition(parentWidget());
            setAttribute(Qt::WA_Moved, false);
        }
    }
    TFormShell::showEvent(event);
}

void TForm_TransLines::closeEvent(QCloseEvent* event) { TFormShell::closeEvent(event); }

void TForm_TransLines::done(int)
{
    if (!closing_) {
        closing_ = true;
        RunGuarded([this] { FormClose(); });
        closing_ = false;
    }
    QDialog::done(mrOk);
}

void TForm_TransLines::FormShow()
{
    TEditableGrid& g = *StringGridT;
    const double luf = AppSettings.LengthUnitFactor;
    const double fuf = AppSettings.FrequencyUnitFactor;
    WriteHeaders();
    if (g.RowCount() < 7)
        g.SetRowCount(7);
    for (int r = 2; r <= 6; ++r)
        g.SetCells(0, r, QString::number(r - 1));
    int row = 2;
    const Wire* wire = segmentMode_ ? CurrentWire : nullptr;
    const std::optional<Point3> centre =
        wire ? std::optional<Point3>(SegmentCentre(*wire, CurrentSegment)) : std::nullopt;
    auto port = [&](std::uint8_t flag, const Point3& end) {
        if (!flag)
            return QStringLiteral("FREE");
        if (centre && PointsCoincide(end, wire->EquivalentRadius, *centre, wire->EquivalentRadius))
            return QStringLiteral("Here");
        return QStringLiteral("Connected");
    };
    auto value = [&](int col, double shownValue, double exact) {
        g.SetValueCell(col, row, FloatToText(shownValue), exact);
    };
    for (CurrentTransLine = ModelTransLineList->Head(); CurrentTransLine;
         CurrentTransLine = CurrentTransLine->Next, ++row) {
        const TransLine& l = *CurrentTransLine;
        if (row >= g.RowCount())
            g.SetRowCount(row + 1);
        g.SetCells(0, row, QString::number(row - 1));
        g.SetCells(1, row, port(l.End1OnPort, l.End1));
        g.SetCells(2, row, port(l.End2OnPort, l.End2));
        g.SetValueCell(3, row, QString::number(l.CableType), l.CableType);
        value(4, l.Z0, l.Z0);
        value(5, l.VelocityFactor, l.VelocityFactor);
        value(6, l.Length * luf, l.Length);
        if (CableUsesRlgcModel(l.CableType)) {
            for (int k = 0; k < 4; ++k)
                value(7 + k, l.Loss[k], l.Loss[k]);
        } else {
            value(7, l.Loss[0] / luf, l.Loss[0]);
            value(8, l.Loss[1] * fuf, l.Loss[1]);
            value(9, l.Loss[2] / luf, l.Loss[2]);
            value(10, l.Loss[3] * fuf, l.Loss[3]);
        }
        value(11, l.Y1.real(), l.Y1.real());
        value(12, l.Y1.imag(), l.Y1.imag());
        value(13, l.Y2.real(), l.Y2.real());
        value(14, l.Y2.imag(), l.Y2.imag());
        for (int k = 0; k < 3; ++k) {
            value(15 + k, l.End1[k] * luf, l.End1[k]);
            value(18 + k, l.End2[k] * luf, l.End2[k]);
        }
    }
    CurrentTransLine = nullptr;
    const int lines = row - 2;
    for (int r = row; r < g.RowCount(); ++r)
        g.EmptyDataColumns(r);
    g.SetRowCount(lines == 0 ? 7 : lines + 2);
    g.ResetForShowing();
    changed_ = false;
}

void TForm_TransLines::FormClose()
{
    TEditableGrid& g = *StringGridT;
    const double luf = AppSettings.LengthUnitFactor;
    const double fuf = AppSettings.FrequencyUnitFactor;
    changed_ = false;
    Wire* xWire = segmentMode_ ? CurrentWire : nullptr;
    Point3 xCentre{};
    if (xWire)
        xCentre = SegmentCentre(*xWire, CurrentSegment);

    // Read every row into the lines it gives; nothing in the model changes yet.
    std::vector<LineRow> lines;
    bool errors = false;
    for (int r = 2; r < g.RowCount(); ++r) {
        bool blank = true;
        for (int c = 3; c <= 14; ++c)
            blank = blank && g.Cells(c, r).trimmed().isEmpty();
        if (blank)
            continue;
        LineRow l;
        const QString w1 = g.Cells(1, r);
        const QString w2 = g.Cells(2, r);
        l.port1 = Attached(w1) ? 1 : 0;
        l.port2 = Attached(w2) ? 1 : 0;
        bool ok = true;
        bool typeOk = false;
        const qlonglong type = g.Cells(3, r).trimmed().toLongLong(&typeOk);
        ok = typeOk;
        l.type = static_cast<std::uint16_t>(type);
        const bool rlgc = CableUsesRlgcModel(l.type);
        double y[4] = {};
        ok = ok && g.ReadNumber(4, r, l.z0) && g.ReadNumber(5, r, l.vf) &&
             g.ReadNumber(6, r, l.length, 1.0, luf) &&
             g.ReadNumber(7, r, l.loss[0], rlgc ? 1.0 : luf) &&
             g.ReadNumber(8, r, l.loss[1], 1.0, rlgc ? 1.0 : fuf) &&
             g.ReadNumber(9, r, l.loss[2], rlgc ? 1.0 : luf) &&
             g.ReadNumber(10, r, l.loss[3], 1.0, rlgc ? 1.0 : fuf) && g.ReadNumber(11, r, y[0]) &&
             g.ReadNumber(12, r, y[1]) && g.ReadNumber(13, r, y[2]) && g.ReadNumber(14, r, y[3]);
        for (int k = 0; ok && k < 3; ++k) {
            if (g.Cells(15 + k, r).isEmpty())
                l.end1[k] = 0;
            else
                ok = g.ReadNumber(15 + k, r, l.end1[k], 1.0, luf);
            if (g.Cells(18 + k, r).isEmpty())
                l.end2[k] = 0;
            else
                ok = ok && g.ReadNumber(18 + k, r, l.end2[k], 1.0, luf);
        }
        if (!ok) {
            // A row that cannot be read is reported like the other errors.
            errors = true;
            continue;
        }
        l.y1 = complexd(y[0], y[1]);
        l.y2 = complexd(y[2], y[3]);
        if (xWire && IsX(w1)) {
            l.end1 = xCentre;
            l.x1 = true;
        }
        if (xWire && IsX(w2)) {
            l.end2 = xCentre;
            l.x2 = true;
        }
        bool coincide = l.port1 && l.port2;
        for (int k = 0; coincide && k < 3; ++k)
            coincide = NearlyEqual(l.end1[k], l.end2[k], 1e-6);
        if (coincide || l.z0 == 0 || !(l.vf > 0 && l.vf <= 1)) {
            errors = true;
            continue;
        }
        if (l.length == 0) {
            const double dx = l.end1[0] - l.end2[0], dy = l.end1[1] - l.end2[1],
                         dz = l.end1[2] - l.end2[2];
            l.length = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        lines.push_back(l);
    }

    // The port markers afterwards: those some line end uses, and a new one
    // on the selected segment when a built line attaches an end there.
    bool xUsed = false;
    for (const LineRow& l : lines)
        xUsed = xUsed || (l.x1 && l.port1) || (l.x2 && l.port2);
    auto used = [&](const Marker& m) {
        const double r = m.wire->EquivalentRadius;
        for (const LineRow& l : lines)
            if ((l.port1 && PointsCoincide(l.end1, r, m.centre, r)) ||
                (l.port2 && PointsCoincide(l.end2, r, m.centre, r)))
                return true;
        return false;
    };
    const std::vector<Marker> markers = PortMarkers();
    std::vector<Marker> stray;
    for (const Marker& m : markers)
        if (!used(m))
            stray.push_back(m);
    const WireLoad* replaced = xUsed ? xWire->FindLoad(CurrentSegment) : nullptr;
    const bool newMarker = xUsed && !(replaced && replaced->Kind == LoadKind::PortMarker);

    bool linesChanged = ModelTransLineList->Count() != lines.size();
    std::size_t k = 0;
    for (const TransLine* l = ModelTransLineList->Head(); l && !linesChanged; l = l->Next, ++k)
        linesChanged = !SameLine(*l, lines[k]);
    changed_ = linesChanged || newMarker || !stray.empty();

    if (errors)
        platform::ShowInformation(
            QStringLiteral("Transmission Lines with errors have been omitted."));
    if (!changed_)
        return;

    CallHook(ShapeDialogsHost.WriteUndoSnapshot);
    const bool watchSources = AppSettings.IncidentWave == 0;
    const std::vector<int> before = watchSources ? PortSourceState() : std::vector<int>{};
    ModelTransLineList->Clear();
    CurrentTransLine = nullptr;
    // A segment holds one load record, and the port marker is that record:
    // a load on the segment gives way to the port, and the box says so.
    const bool loadGivesWay = newMarker && replaced != nullptr;
    if (newMarker) {
        // A load with an impedance gives way to the marker: the stored
        // matrix factors no longer fit.
        if (replaced && (replaced->R != 0 || replaced->LCX != 0))
            AppSettings.NgfReady = 0;
        auto marker = std::make_unique<WireLoad>();
        marker->Kind = LoadKind::PortMarker;
        xWire->SetLoad(std::move(marker), CurrentSegment);
    }
    for (const LineRow& l : lines) {
        auto line = std::make_unique<TransLine>();
        line->Set(l.end1, l.end2, l.port1, l.port2, l.type, l.z0, l.vf, l.length, l.loss[0],
                  l.loss[1], l.loss[2], l.loss[3], l.y1, l.y2);
        ModelTransLineList->Append(std::move(line));
    }
    for (const Marker& m : stray)
        m.wire->DeleteLoad(m.segment);
    if (watchSources && PortSourceState() != before)
        AppSettings.NgfReady = 0;
    if (loadGivesWay)
        platform::ShowInformation(
            QStringLiteral("The load of this segment has been removed: the segment is now a "
                           "transmission line's port, and a segment holds either a load or a "
                           "port."));
}

void TForm_TransLines::UpdatePortsClick()
{
    TEditableGrid& g = *StringGridT;
    const double luf = AppSettings.LengthUnitFactor;
    const std::vector<Marker> markers = PortMarkers();
    auto end = [&](int firstCol, int row, Point3& p) {
        for (int k = 0; k < 3; ++k) {
            if (g.Cells(firstCol + k, row).isEmpty())
                p[k] = 0;
            else if (!g.ReadNumber(firstCol + k, row, p[k], 1.0, luf))
                return false;
        }
        return true;
    };
    for (int portCol = 1; portCol <= 2; ++portCol)
        for (int r = 2; r < g.RowCount(); ++r) {
            if (g.Cells(portCol, r) != QLatin1String("Connected"))
                continue;
            Point3 p{};
            bool found = false;
            if (end(portCol == 1 ? 15 : 18, r, p))
                for (const Marker& m : markers)
                    found = found || PointsCoincide(p, m.wire->EquivalentRadius, m.centre,
                                                    m.wire->EquivalentRadius);
            if (!found)
                g.SetCells(portCol, r, QStringLiteral("FREE"));
        }
    for (const Marker& m : markers)
        if (WireLoad* l = m.wire->FindLoad(m.segment)) {
            l->R = 0;
            l->LCX = 0;
        }
}

void TForm_TransLines::ListBox_TypeDblClick()
{
    TEditableGrid& g = *StringGridT;
    const int type = ListBox_Type->currentRow();
    if (type < 0 || type >= CableTypeCount || !g.RowMode())
        return;
    double z0, vf, loss[4];
    GetCableParameters(static_cast<std::uint16_t>(type), z0, vf, loss[0], loss[1], loss[2],
                       loss[3]);
    const int r = g.SelectedRow();
    const double luf = AppSettings.LengthUnitFactor;
    const double fuf = AppSettings.FrequencyUnitFactor;
    g.SetValueCell(3, r, QString::number(type), type);
    g.SetValueCell(4, r, FloatToText(z0), z0);
    g.SetValueCell(5, r, FloatToText(vf), vf);
    g.SetValueCell(6, r, QStringLiteral("0"), 0);
    for (int c = 11; c <= 14; ++c)
        g.SetValueCell(c, r, QStringLiteral("0"), 0);
    const bool rlgc = CableUsesRlgcModel(static_cast<std::uint16_t>(type));
    if (rlgc) {
        for (int k = 0; k < 4; ++k)
            g.SetValueCell(7 + k, r, FloatToText(loss[k]), loss[k]);
    } else {
        g.SetValueCell(7, r, FloatToText(loss[0] / luf), loss[0]);
        g.SetValueCell(8, r, FloatToText(loss[1] * fuf), loss[1]);
        g.SetValueCell(9, r, FloatToText(loss[2] / luf), loss[2]);
        g.SetValueCell(10, r, FloatToText(loss[3] * fuf), loss[3]);
    }
    WriteLossCaptions(!rlgc);
}

void TForm_TransLines::StringGridTFixedCellClick(int row)
{
    TEditableGrid& g = *StringGridT;
    if (row < 2)
        return;
    if (Attached(g.Cells(1, row)) && !IsX(g.Cells(1, row)) && Attached(g.Cells(2, row)) &&
        !IsX(g.Cells(2, row))) {
        std::array<float, 3> p1{}, p2{};
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            double a = 0, b = 0;
            if (!g.Cells(15 + k, row).isEmpty())
                ok = g.ReadNumber(15 + k, row, a, 1.0, AppSettings.LengthUnitFactor);
            if (ok && !g.Cells(18 + k, row).isEmpty())
                ok = g.ReadNumber(18 + k, row, b, 1.0, AppSettings.LengthUnitFactor);
            p1[k] = SaturatedFloat(a);
            p2[k] = SaturatedFloat(b);
        }
        if (ok) {
            CallHook(ShapeDialogsHost.RepaintWorkspace);
            DrawViewLine(p1, p2, 255);
        }
    }
    bool isInt = false;
    const qlonglong type = g.Cells(3, row).trimmed().toLongLong(&isInt);
    if (!isInt) {
        ListBox_Type->setCurrentRow(0);
        WriteLossCaptions(true);
        return;
    }
    if (type >= 0 && type < CableTypeCount) {
        ListBox_Type->setCurrentRow(static_cast<int>(type));
    } else {
        ListBox_Type->setCurrentRow(-1);
        ListBox_Type->clearSelection();
    }
    const int index = ListBox_Type->currentRow();
    WriteLossCaptions(index <= 8 && index != 2);
}
