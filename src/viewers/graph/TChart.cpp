#include "viewers/graph/TChart.h"

#include "model/Helpers.h"
#include "widgets/AxisTicks.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QFontMetricsF>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QLinearGradient>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// The grey picture behind the curves: a soft vertical gradient.
QBrush GreyPicture()
{
    QLinearGradient g(0.0, 0.0, 0.0, 1.0);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0.0, QColor(0xF4, 0xF4, 0xF4));
    g.setColorAt(1.0, QColor(0xC8, 0xC8, 0xC8));
    return QBrush(g);
}

// The ticks an axis places at most.
int MostTicks(ChartAxis which)
{
    return which == ChartAxis::Bottom ? TChart::kBottomTicks : TChart::kVerticalTicks;
}

// A range the chart cannot draw, or whose ticks would not read apart in six
// significant digits (the rounding noise of a zero, a near-flat series, a
// deep zoom), widened around its middle to the least readable span; a linear
// axis to kLeastSpan at least, as QtCharts keeps the old labels for spans
// below about 1e-12. True when it was widened.
bool WidenToDrawable(ChartAxis which, bool logarithmic, double& lo, double& hi)
{
    return WidenToReadableSpan(lo, hi, MostTicks(which), logarithmic ? 0.0 : TChart::kLeastSpan);
}

// The mark of a point of a series in `color`: a filled disk (style 0) or a
// hollow square around it (style 1), drawn at twice its size for sharp
// scaling.
QImage MarkImage(int style, const QColor& color)
{
    const int side = static_cast<int>(2.0 * TChart::kMarkSize);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);
    if (style == 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const double r = side * 0.32;
        p.drawEllipse(centre, r, r);
    } else {
        QPen pen(color);
        pen.setWidthF(side * 0.12);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double h = side * 0.42;
        p.drawRect(QRectF(centre.x() - h, centre.y() - h, 2.0 * h, 2.0 * h));
    }
    return image;
}

bool Finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// The points of `in` that hold finite values.
QList<QPointF> FiniteOnly(QList<QPointF> in)
{
    in.removeIf([](const QPointF& p) { return !Finite(p); });
    return in;
}

struct Range {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    void Add(double v, bool positiveOnly)
    {
        if (!std::isfinite(v) || (positiveOnly && v <= 0.0))
            return;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    bool Empty() const { return min > max; }
};

}  // namespace

// ---- TLineSeries ----

TLineSeries::TLineSeries(QLineSeries* line, QScatterSeries* marks, QObject* parent)
    : QObject(parent), line_(line), marks_(marks)
{
    marks_->setMarkerSize(1.0);
    marks_->setColor(Qt::transparent);
    marks_->setBorderColor(Qt::transparent);
    marks_->setPointLabelsFormat(QStringLiteral("@yPoint"));
    marks_->setPointLabelsClipping(false);
    SetPenWidth(penWidth_);
    // The marks lie over the line's points: a click on either is a click
    // on the series.
    auto clicked = [this](const QPointF& position) {
        const int i = NearestPoint(position);
        if (i >= 0)
            emit ClickPointer(i);
    };
    connect(line_, &QLineSeries::clicked, this, clicked);
    connect(marks_, &QScatterSeries::clicked, this, clicked);
}

int TLineSeries::NearestPoint(const QPointF& position) const
{
    Sort();
    if (points_.empty())
        return -1;
    // Distances as the chart shows them: in pixels while the chart is laid
    // out, else relative to the spans of the series' values.
    QChart* chart = line_->chart();
    const bool onScreen = chart && chart->plotArea().isValid() && !chart->plotArea().isEmpty();
    double spanX = 0.0;
    double spanY = 0.0;
    if (!onScreen) {
        auto [minX, maxX] =
            std::minmax_element(points_.begin(), points_.end(),
                                [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        auto [minY, maxY] =
            std::minmax_element(points_.begin(), points_.end(),
                                [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        spanX = maxX->x() - minX->x();
        spanY = maxY->y() - minY->y();
    }
    auto distance = [&](const QPointF& p) {
        if (!Finite(p))
            return std::numeric_limits<double>::infinity();
        if (onScreen) {
            const QPointF d =
                chart->mapToPosition(p, line_) - chart->mapToPosition(position, line_);
            return d.x() * d.x() + d.y() * d.y();
        }
        const double dx = spanX > 0.0 ? (p.x() - position.x()) / spanX : 0.0;
        const double dy = spanY > 0.0 ? (p.y() - position.y()) / spanY : 0.0;
        return dx * dx + dy * dy;
    };
    int best = 0;
    double bestDistance = distance(points_.front());
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const double d = distance(points_[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void TLineSeries::Clear()
{
    points_.clear();
    sorted_ = true;
}

void TLineSeries::AddXY(double x, double y, const QColor& color)
{
    if (!points_.empty() && x < points_.back().x())
        sorted_ = false;
    points_.emplace_back(x, y);
    color_ = color;
}

void TLineSeries::Sort() const
{
    if (sorted_)
        return;
    std::stable_sort(points_.begin(), points_.end(),
                     [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    sorted_ = true;
}

double TLineSeries::XValue(int i) const
{
    Sort();
    return points_.at(static_cast<std::size_t>(i)).x();
}

double TLineSeries::YValue(int i) const
{
    Sort();
    return points_.at(static_cast<std::size_t>(i)).y();
}

void TLineSeries::SetYValue(int i, double y)
{
    Sort();
    points_.at(static_cast<std::size_t>(i)).setY(y);
}

double TLineSeries::MaxYValue() const
{
    if (points_.empty())
        return 0.0;
    double m = points_.front().y();
    for (const QPointF& p : points_)
        m = std::max(m, p.y());
    return m;
}

void TLineSeries::SetPenWidth(int width)
{
    penWidth_ = width;
    QPen pen = line_->pen();
    pen.setWidth(width);
    line_->setPen(pen);
}

void TLineSeries::SetStyle(int style)
{
    style_ = style;
    QPen pen = line_->pen();
    pen.setStyle(style == 0 ? Qt::SolidLine : Qt::DashLine);
    line_->setPen(pen);
    ApplyMarks();
}

void TLineSeries::ApplyMarks()
{
    line_->setPointsVisible(PointsDrawn());
    line_->setMarkerSize(TChart::kMarkSize);
    line_->setLightMarker(PointsDrawn() ? MarkImage(style_, color_) : QImage());
}

void TLineSeries::SetPointerVisible(bool visible)
{
    pointerVisible_ = visible;
    ApplyMarks();
    if (points_.size() > kDrawnPointLimit)
        line_->replace(LinePoints());
}

void TLineSeries::SetMarksVisible(bool visible)
{
    marksVisible_ = visible;
    marks_->setPointLabelsVisible(visible);
    FillMarks();
}

void TLineSeries::FillMarks()
{
    // The scatter series makes one graphics item per point: it holds points
    // only while their labels are shown, so a long curve without marks costs
    // no more than its line.
    QList<QPointF> marked;
    if (marksVisible_) {
        Sort();
        const std::size_t every = static_cast<std::size_t>(std::max(1, marksDrawEvery_));
        for (std::size_t i = 0; i < points_.size(); i += every)
            if (Finite(points_[i]))
                marked.push_back(points_[i]);
    }
    marks_->setPointLabelsColor(color_);
    marks_->replace(marked);
}

void TLineSeries::Update()
{
    Sort();
    QPen pen = line_->pen();
    pen.setColor(color_);
    pen.setWidth(penWidth_);
    line_->setPen(pen);
    line_->replace(LinePoints());
    ApplyMarks();
    FillMarks();
}

void TLineSeries::ShowRange(double lo, double hi)
{
    if (ranged_ && lo == shownLo_ && hi == shownHi_)
        return;
    ranged_ = true;
    shownLo_ = lo;
    shownHi_ = hi;
    if (points_.size() > kDrawnPointLimit && !pointerVisible_)
        line_->replace(LinePoints());
}

QList<QPointF> TLineSeries::LinePoints() const
{
    // A point holding an infinity or a NaN has no place on the plot.
    return FiniteOnly(AllLinePoints());
}

QList<QPointF> TLineSeries::AllLinePoints() const
{
    Sort();
    if (points_.size() <= kDrawnPointLimit || pointerVisible_)
        return QList<QPointF>(points_.begin(), points_.end());
    double lo = points_.front().x();
    double hi = points_.back().x();
    if (ranged_ && std::isfinite(shownLo_) && std::isfinite(shownHi_) && shownLo_ < shownHi_) {
        lo = std::max(lo, shownLo_);
        hi = std::min(hi, shownHi_);
    }
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    auto first = std::lower_bound(points_.begin(), points_.end(), lo, byX);
    auto last = std::upper_bound(points_.begin(), points_.end(), hi,
                                 [](double x, const QPointF& p) { return x < p.x(); });
    // One point beyond each end keeps the line running to the edges.
    if (first != points_.begin())
        --first;
    if (last != points_.end())
        ++last;
    QList<QPointF> out;
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (n <= kDrawnPointLimit) {
        return QList<QPointF>(first, last);
    }
    constexpr int kBuckets = static_cast<int>(kDrawnPointLimit / 4);
    const double width = hi > lo ? (hi - lo) / kBuckets : 1.0;
    out.reserve(static_cast<qsizetype>(kDrawnPointLimit) + 4);
    auto it = first;
    while (it != last) {
        // The run of points in the bucket of *it.
        const double b =
            std::clamp(std::floor((it->x() - lo) / width), -1.0, static_cast<double>(kBuckets));
        auto end = it;
        auto low = it;
        auto high = it;
        while (end != last && std::clamp(std::floor((end->x() - lo) / width), -1.0,
                                         static_cast<double>(kBuckets)) == b) {
            if (end->y() < low->y())
                low = end;
            if (end->y() > high->y())
                high = end;
            ++end;
        }
        const auto back = end - 1;
        // First, lowest, highest and last in their order along x.
        std::array<decltype(it), 4> keep = {it, low, high, back};
        std::sort(keep.begin(), keep.end());
        for (std::size_t k = 0; k < keep.size(); ++k)
            if (k == 0 || keep[k] != keep[k - 1])
                out.push_back(*keep[k]);
        it = end;
    }
    return out;
}

// ---- TChart ----

QAbstractAxis* TChart::Axis::Shown() const
{
    return logScale ? static_cast<QAbstractAxis*>(logScale) : axis;
}

TChart::TChart(QWidget* parent) : QChartView(parent)
{
    auto* chart = new QChart();
    chart->legend()->hide();
    QFont titleFont(QStringLiteral("Verdana"));
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(Qt::black);
    // A view made without a chart makes one of its own, which setChart only
    // takes out of the scene: it is ours to delete (it outlived every
    // window).
    std::unique_ptr<QChart> own(this->chart());
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);

    for (ChartAxis a : {ChartAxis::Bottom, ChartAxis::Left, ChartAxis::Right})
        RebuildAxis(a);
    // The bottom labels that fit follow the plot area's width.
    connect(
        chart, &QChart::plotAreaChanged, this,
        [this](const QRectF& area) {
            if (std::abs(area.width() - fittedWidth_) >= 1.0) {
                fittedWidth_ = area.width();
                UpdateTicks(ChartAxis::Bottom);
            }
        },
        Qt::QueuedConnection);
    At(ChartAxis::Right).visible = false;
    At(ChartAxis::Right).Shown()->setVisible(false);

    auto makeSeries = [&](QObject* owner) {
        auto* line = new QLineSeries();
        auto* marks = new QScatterSeries();
        chart->addSeries(line);
        chart->addSeries(marks);
        return new TLineSeries(line, marks, owner);
    };
    Series1 = makeSeries(this);
    Series2 = makeSeries(this);
    Series1->SetStyle(0);
    Series2->SetStyle(1);
    AttachSeries();
    SetBackImageInside(true);
    FitAxes();
}

void TChart::SetTitle(const QString& text) { chart()->setTitle(text); }

QString TChart::Title() const { return chart()->title(); }

QString TChart::PlainTitle() const
{
    QString title = chart()->title();
    return title.replace(QStringLiteral("<br>"), QStringLiteral(" "));
}

void TChart::SetTitleFont(const QFont& font) { chart()->setTitleFont(font); }

QFont TChart::TitleFont() const { return chart()->titleFont(); }

void TChart::RebuildAxis(ChartAxis which)
{
    Axis& a = At(which);
    QAbstractAxis* old = a.axis;
    if (old) {
        for (QAbstractSeries* s : chart()->series())
            if (s->attachedAxes().contains(old))
                s->detachAxis(old);
        // (A removed axis's labels and line stay drawn unless it is hidden
        // first.)
        old->setVisible(false);
        chart()->removeAxis(old);
        delete old;
    }
    if (a.logScale) {
        a.logScale->setVisible(false);
        chart()->removeAxis(a.logScale);
        delete a.logScale;
        a.logScale = nullptr;
    }
    const Qt::Alignment side = which == ChartAxis::Bottom ? Qt::AlignBottom
                               : which == ChartAxis::Left ? Qt::AlignLeft
                                                          : Qt::AlignRight;
    if (a.logarithmic) {
        // The series are drawn over a logarithmic axis, which stays hidden:
        // a QLogValueAxis labels its powers of ten alone. Its shown scale is
        // a linear axis over the logarithms of its range, attached to no
        // series, labelled at the logarithms of round values (UpdateTicks),
        // so a range within a decade is labelled too; it follows every range
        // change of the hidden axis, a zoom too.
        auto* axis = new QLogValueAxis();
        axis->setBase(10.0);
        axis->setLabelFormat(QStringLiteral("%g"));
        axis->setMinorTickCount(-1);
        axis->setVisible(false);
        connect(axis, &QLogValueAxis::rangeChanged, this, [this, which] { UpdateTicks(which); });
        a.axis = axis;
        a.logScale = new QCategoryAxis();
        a.logScale->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        chart()->addAxis(a.axis, side);
    } else {
        // A linear axis carries its own ticks: whole multiples of a round
        // step with texts that fit (UpdateTicks), made again on every range
        // change, so that a zoom shows round ticks too.
        auto* axis = new QCategoryAxis();
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        connect(axis, &QValueAxis::rangeChanged, this, [this, which] { UpdateTicks(which); });
        a.axis = axis;
    }
    QAbstractAxis* shown = a.Shown();
    QFont bold = shown->titleFont();
    bold.setBold(true);
    shown->setTitleFont(bold);
    shown->setTitleText(a.title);
    shown->setTitleBrush(a.titleColor);
    shown->setLabelsVisible(a.labels);
    shown->setVisible(a.visible);
    chart()->addAxis(shown, side);
    if (which == ChartAxis::Bottom) {
        // Long lines follow the shown x range (a zoom draws them in full
        // detail again).
        const auto shown = [this](qreal lo, qreal hi) {
            for (TLineSeries* s : {Series1, Series2})
                if (s)
                    s->ShowRange(lo, hi);
        };
        if (auto* value = qobject_cast<QValueAxis*>(a.axis))
            connect(value, &QValueAxis::rangeChanged, this, shown);
        else if (auto* log = qobject_cast<QLogValueAxis*>(a.axis))
            connect(log, &QLogValueAxis::rangeChanged, this, shown);
    }
    ApplyGrids();
    if (old)
        AttachSeries();
}

void TChart::ApplyGrids()
{
    for (const Axis& a : axes_)
        if (!a.Shown())
            return;  // still being built
    const Axis& left = At(ChartAxis::Left);
    At(ChartAxis::Bottom).Shown()->setGridLineVisible(At(ChartAxis::Bottom).grid);
    left.Shown()->setGridLineVisible(left.grid);
    At(ChartAxis::Right)
        .Shown()
        ->setGridLineVisible(At(ChartAxis::Right).grid && !(left.visible && left.grid));
}

void TChart::UpdateTicks(ChartAxis which)
{
    if (At(which).logScale) {
        UpdateLogTicks(which);
        return;
    }
    auto* axis = qobject_cast<QCategoryAxis*>(At(which).axis);
    if (!axis)
        return;
    double lo = axis->min();
    double hi = axis->max();
    if (WidenToDrawable(which, false, lo, hi)) {
        // A zoom deeper than the charts draw stops there, once the chart has
        // taken the zoom's range (the range change comes back here).
        QMetaObject::invokeMethod(
            this,
            [this, which] {
                QAbstractAxis* now = At(which).axis;
                auto* linear = qobject_cast<QCategoryAxis*>(now);
                if (!linear)
                    return;
                double min = linear->min();
                double max = linear->max();
                if (WidenToDrawable(which, false, min, max))
                    linear->setRange(min, max);
            },
            Qt::QueuedConnection);
        return;
    }
    const std::vector<AxisTick> ticks = FittingAxisTicks(axis->min(), axis->max(), MostTicks(which),
                                                         false, Room(which), DecimalSymbol());
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(axis->min());
    for (const AxisTick& t : ticks)
        axis->append(t.text, t.value);
}

void TChart::UpdateLogTicks(ChartAxis which)
{
    const Axis& a = At(which);
    auto* log = qobject_cast<QLogValueAxis*>(a.axis);
    if (!log || !a.logScale)
        return;
    double lo = log->min();
    double hi = log->max();
    if (WidenToDrawable(which, true, lo, hi)) {
        // A zoom deeper than the chart draws stops there, once the chart has
        // taken the zoom's range (the range change comes back here).
        QMetaObject::invokeMethod(
            this,
            [this, which] {
                auto* now = qobject_cast<QLogValueAxis*>(At(which).axis);
                if (!now)
                    return;
                double min = now->min();
                double max = now->max();
                if (WidenToDrawable(which, true, min, max))
                    now->setRange(min, max);
            },
            Qt::QueuedConnection);
        return;
    }
    QCategoryAxis* scale = a.logScale;
    for (const QString& label : scale->categoriesLabels())
        scale->remove(label);
    if (!(lo > 0.0) || !(hi > lo) || !std::isfinite(hi))
        return;
    scale->setRange(std::log10(lo), std::log10(hi));
    scale->setStartValue(std::log10(lo));
    for (const AxisTick& t :
         FittingAxisTicks(lo, hi, MostTicks(which), true, Room(which), DecimalSymbol()))
        scale->append(t.text, std::log10(t.value));
}

AxisRoom TChart::Room(ChartAxis which) const
{
    // The labels of the bottom axis stand side by side: they take no more
    // room than the plot area's width gives them (a chart not laid out yet
    // at its view's size is taken at most of its width, and fitted again
    // once laid out). The side axes' labels stand one above another.
    AxisRoom room;
    if (which != ChartAxis::Bottom)
        return room;
    const QRectF area = chart()->plotArea();
    const bool laidOut = chart()->size().toSize() == size() && area.width() >= 0.5 * width();
    room.length = laidOut ? std::min(area.width(), width() - 40.0) : 0.6 * width();
    const QFontMetricsF metrics(At(which).Shown()->labelsFont());
    room.width = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    room.gap = metrics.horizontalAdvance(QLatin1Char(' '));
    // The chart cuts a label wider than its share of the axis short.
    room.evenShare = true;
    room.padding = 5.0;
    return room;
}

QStringList TChart::TickLabels(ChartAxis axis) const
{
    if (QCategoryAxis* scale = At(axis).logScale)
        return scale->categoriesLabels();
    if (auto* category = qobject_cast<QCategoryAxis*>(At(axis).axis))
        return category->categoriesLabels();
    return {};
}

bool TChart::AllPositive(ChartAxis axis) const
{
    auto positive = [axis](const TLineSeries& s) {
        for (int i = 0; i < s.Count(); ++i)
            if (!((axis == ChartAxis::Bottom ? s.XValue(i) : s.YValue(i)) > 0.0))
                return false;
        return true;
    };
    const bool series2Here = axis != ChartAxis::Left;
    const bool series1Here = axis != ChartAxis::Right;
    return (!series1Here || positive(*Series1)) && (!series2Here || positive(*Series2));
}

std::pair<double, double> TChart::AxisRange(ChartAxis axis) const
{
    if (const auto* log = qobject_cast<const QLogValueAxis*>(At(axis).axis))
        return {log->min(), log->max()};
    const auto* linear = qobject_cast<const QValueAxis*>(At(axis).axis);
    return {linear->min(), linear->max()};
}

void TChart::AttachSeries()
{
    if (!Series1)
        return;
    QAbstractAxis* bottom = At(ChartAxis::Bottom).axis;
    QAbstractAxis* left = At(ChartAxis::Left).axis;
    QAbstractAxis* right = At(ChartAxis::Right).axis;
    for (TLineSeries* s : {Series1, Series2}) {
        for (QAbstractSeries* drawn : {static_cast<QAbstractSeries*>(s->Line()),
                                       static_cast<QAbstractSeries*>(s->Marks())}) {
            for (QAbstractAxis* a : drawn->attachedAxes())
                drawn->detachAxis(a);
            drawn->attachAxis(bottom);
            drawn->attachAxis(s == Series2 && !series2Both_ ? right : left);
        }
    }
}

void TChart::SetLogarithmic(ChartAxis axis, bool logarithmic)
{
    if (At(axis).logarithmic == logarithmic)
        return;
    At(axis).logarithmic = logarithmic;
    RebuildAxis(axis);
    FitAxes();
}

bool TChart::Logarithmic(ChartAxis axis) const { return At(axis).logarithmic; }

void TChart::SetAxisVisible(ChartAxis axis, bool visible)
{
    At(axis).visible = visible;
    At(axis).Shown()->setVisible(visible);
    ApplyGrids();
}

bool TChart::AxisVisible(ChartAxis axis) const { return At(axis).visible; }

void TChart::SetAxisTitle(ChartAxis axis, const QString& text)
{
    At(axis).title = text;
    At(axis).Shown()->setTitleText(text);
}

QString TChart::AxisTitle(ChartAxis axis) const { return At(axis).title; }

void TChart::SetAxisTitleColor(ChartAxis axis, const QColor& color)
{
    At(axis).titleColor = color;
    At(axis).Shown()->setTitleBrush(color);
}

void TChart::SetGridVisible(ChartAxis axis, bool visible)
{
    At(axis).grid = visible;
    ApplyGrids();
}

bool TChart::GridVisible(ChartAxis axis) const { return At(axis).grid; }

void TChart::SetLabelsVisible(ChartAxis axis, bool visible)
{
    At(axis).labels = visible;
    At(axis).Shown()->setLabelsVisible(visible);
}

bool TChart::LabelsVisible(ChartAxis axis) const { return At(axis).labels; }

void TChart::SetBackImageInside(bool inside)
{
    backImageInside_ = inside;
    QChart* c = chart();
    c->setPlotAreaBackgroundVisible(true);
    if (inside) {
        c->setBackgroundBrush(Qt::white);
        c->setPlotAreaBackgroundBrush(GreyPicture());
    } else {
        c->setBackgroundBrush(GreyPicture());
        c->setPlotAreaBackgroundBrush(Qt::white);
    }
}

void TChart::SetSeries2BothVerticalAxes(bool both)
{
    series2Both_ = both;
    AttachSeries();
    FitAxes();
}

void TChart::Refresh()
{
    Series1->Update();
    Series2->Update();
    FitAxes();
}

void TChart::ShowHint(const QString& text)
{
    hint_ = text;
    showHints_ = true;
    QToolTip::showText(QCursor::pos(), text, this);
}

void TChart::HideHint()
{
    showHints_ = false;
    QToolTip::hideText();
}

void TChart::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown();
    // A left press inside the plot area starts the zoom rectangle, which the
    // chart view keeps from the series: they see the press first, so that a
    // click on a line still reaches its series.
    zoomPress_ = event->button() == Qt::LeftButton && rubberBand() != QChartView::NoRubberBand &&
                 chart()->plotArea().contains(event->position());
    if (zoomPress_)
        QGraphicsView::mousePressEvent(event);
    QChartView::mousePressEvent(event);
}

void TChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (zoomPress_ && event->button() == Qt::LeftButton) {
        zoomPress_ = false;
        QGraphicsView::mouseReleaseEvent(event);
    }
    QChartView::mouseReleaseEvent(event);
}

void TChart::FitAxes()
{
    Range x, left, right;
    const bool xLog = At(ChartAxis::Bottom).logarithmic;
    const bool leftLog = At(ChartAxis::Left).logarithmic;
    const bool rightLog = At(ChartAxis::Right).logarithmic;
    // A point with a coordinate that is no finite number is not drawn, and
    // neither of its coordinates scales an axis.
    const auto finite = [](const TLineSeries* s, int i) {
        return std::isfinite(s->XValue(i)) && std::isfinite(s->YValue(i));
    };
    for (int i = 0; i < Series1->Count(); ++i) {
        if (!finite(Series1, i))
            continue;
        x.Add(Series1->XValue(i), xLog);
        left.Add(Series1->YValue(i), leftLog);
    }
    for (int i = 0; i < Series2->Count(); ++i) {
        if (!finite(Series2, i))
            continue;
        x.Add(Series2->XValue(i), xLog);
        if (series2Both_)
            left.Add(Series2->YValue(i), leftLog);
        else
            right.Add(Series2->YValue(i), rightLog);
    }
    if (series2Both_)
        right = left;
    if (x.Empty() && bottomSpan_) {
        x.Add(bottomSpan_->first, xLog);
        x.Add(bottomSpan_->second, xLog);
    }

    // The axes reach past the points drawn as marks by kPointMargin pixels.
    const bool drawn1 = Series1->Count() > 0 && Series1->PointsDrawn();
    const bool drawn2 = Series2->Count() > 0 && Series2->PointsDrawn();
    const QRectF area = chart()->plotArea();
    const auto margin = [&](ChartAxis which) {
        const bool drawn = which == ChartAxis::Bottom ? drawn1 || drawn2
                           : which == ChartAxis::Left ? drawn1 || (series2Both_ && drawn2)
                                                      : (series2Both_ ? drawn1 : false) || drawn2;
        if (!drawn)
            return 0.0;
        // Before the first layout the plot is taken as small as it is drawn.
        const double extent = which == ChartAxis::Bottom
                                  ? (area.width() > 50.0 ? area.width() : 300.0)
                                  : (area.height() > 50.0 ? area.height() : 200.0);
        return std::min(0.25, kPointMargin / extent);
    };

    auto apply = [&](ChartAxis which, Range r) {
        const Axis& a = At(which);
        // One value stands in the middle of its axis, clear of its ends.
        const bool single = !r.Empty() && r.min == r.max;
        if (r.Empty()) {
            r.min = a.logarithmic ? 1.0 : 0.0;
            r.max = a.logarithmic ? 10.0 : 1.0;
        } else if (r.min == r.max) {
            const double pad = r.min != 0.0 ? std::fabs(r.min) * 0.1 : 1.0;
            r.max += pad;
            if (!a.logarithmic || r.min - pad > 0.0)
                r.min -= pad;
        }
        // The range is drawable at once (a range narrower than that would
        // be widened later, with labels the chart may not draw again).
        WidenToDrawable(which, a.logarithmic, r.min, r.max);
        if (const double f = single ? 0.0 : margin(which); f > 0.0 && r.max > r.min) {
            // A share f of the whole axis on each side.
            if (a.logarithmic) {
                const double pad = std::pow(r.max / r.min, f / (1.0 - 2.0 * f));
                r.min /= pad;
                r.max *= pad;
            } else {
                const double pad = (r.max - r.min) * f / (1.0 - 2.0 * f);
                r.min -= pad;
                r.max += pad;
            }
        }
        // An axis ends at the data (its ticks are round); its labels are
        // made again even when the range stays.
        a.axis->setRange(r.min, r.max);
        UpdateTicks(which);
    };
    apply(ChartAxis::Bottom, x);
    apply(ChartAxis::Left, left);
    apply(ChartAxis::Right, right);
}

void TChart::ResetZoom()
{
    if (chart()->isZoomed())
        chart()->zoomReset();
    FitAxes();
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        ResetZoom();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}
