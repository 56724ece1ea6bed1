// The chart of the XY chart viewer: two line series over a bottom, a left and
// a right axis, a one-line title and a background picture.
//
// TLineSeries keeps its points in ascending x: a point added with an x below
// the last one goes behind every point of a smaller or equal x (the order of
// a stable sort by x), so points of equal x keep the order they came in.
// Point i is the i-th in that order. The chart shows what the series hold
// after Refresh(), which also fits each axis to the finite data it carries
// (points holding an infinity or a NaN are neither drawn nor scaled): a
// linear axis runs from the smallest to the largest value drawn on it, with
// ticks at whole multiples of a round step (ReadableAxisTicks); a logarithmic
// one from the smallest to the largest positive value (a zoom narrows it as
// it does a linear axis), labelled as LogAxisTicks labels it (its powers of
// ten, 1, 2 and 5 times them, or a linear round step within a decade). A span
// too small for six significant digits to tell its ticks apart
// (LeastReadableSpan), or on a linear axis for the chart to draw
// (kLeastSpan), is widened around its middle. Labels are those of the result
// charts: fixed numbers while the values are at most six digits long either
// side of the point, else the exponent form "5E8", with at most six
// significant digits. Where the points of a series are drawn, each axis
// reaches kPointMargin pixels past the outermost ones, so that their marks
// lie whole inside the plot. A zoom (a rectangle dragged with the left
// button) is undone by a double-click or ResetZoom().
//
// The two series look apart wherever they coincide: Series1 a solid line
// with filled round marks, Series2 a dashed line with hollow square marks
// drawn over them, larger. Only the left axis draws horizontal grid lines
// (the right axis's would fall between them); with equal scales the right
// axis repeats the left's labels and keeps its caption.
#pragma once

#include "widgets/AxisTicks.h"

#include <QChartView>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QString>

#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QLineSeries;
class QScatterSeries;

class TLineSeries : public QObject {
    Q_OBJECT
public:
    TLineSeries(QLineSeries* line, QScatterSeries* marks, QObject* parent);

    void Clear();
    void AddXY(double x, double y, const QColor& color);
    int Count() const { return static_cast<int>(points_.size()); }
    // Point i in ascending x order; std::out_of_range outside the series.
    double XValue(int i) const;
    double YValue(int i) const;
    void SetYValue(int i, double y);
    // The largest y (0 for an empty series).
    double MaxYValue() const;
    QColor Color() const { return color_; }

    // Look of the series.
    void SetPenWidth(int width);
    int PenWidth() const { return penWidth_; }
    void SetPointerVisible(bool visible);
    bool PointerVisible() const { return pointerVisible_; }
    // The points are drawn as dots while they are shown, and always for a
    // series of one point, which has no line to draw (a plot of one
    // frequency).
    bool PointsDrawn() const { return pointerVisible_ || points_.size() == 1; }
    void SetMarksVisible(bool visible);
    bool MarksVisible() const { return marksVisible_; }
    // The arrows from marks to their points.
    void SetMarksArrowVisible(bool visible) { marksArrowVisible_ = visible; }
    bool MarksArrowVisible() const { return marksArrowVisible_; }
    // A mark on every n-th point (values below 1 count as 1).
    void SetMarksDrawEvery(int n) { marksDrawEvery_ = n; }
    int MarksDrawEvery() const { return marksDrawEvery_; }

    // The look that tells the series apart: 0 a solid line and filled round
    // marks, 1 a dashed line and hollow square marks.
    void SetStyle(int style);
    int Style() const { return style_; }

    QLineSeries* Line() const { return line_; }
    QScatterSeries* Marks() const { return marks_; }
    // Hands the points to the drawn series.
    void Update();
    // The x range shown: a long line (over kDrawnPointLimit points, points
    // not shown) is drawn as the envelope of the points in that range, at
    // most four points per 1/2048 of it (first, lowest, highest, last), with
    // one point beyond each end; what a screen of pixels shows stays the
    // same. Clicks still find every point.
    void ShowRange(double lo, double hi);
    static constexpr std::size_t kDrawnPointLimit = 8192;

    // The point nearest to `position` (chart values) as the chart shows
    // them, or -1 for an empty series.
    int NearestPoint(const QPointF& position) const;

signals:
    // A click on the drawn line, with the index of the nearest point.
    void ClickPointer(int valueIndex);

private:
    void Sort() const;
    // The marks series from the points, every MarksDrawEvery-th, or empty
    // while the marks are hidden.
    void FillMarks();
    // The points the line series draws: all of them, or the envelope over
    // the shown x range of a long line.
    QList<QPointF> LinePoints() const;
    QList<QPointF> AllLinePoints() const;
    // The marks of the drawn points: shown while PointsDrawn(), in the
    // series' style and colour.
    void ApplyMarks();

    QLineSeries* line_;
    QScatterSeries* marks_;
    mutable std::vector<QPointF> points_;
    mutable bool sorted_ = true;
    QColor color_ = Qt::blue;
    int penWidth_ = 2;
    bool pointerVisible_ = false;
    bool marksVisible_ = false;
    bool ranged_ = false;  // a shown x range was given
    double shownLo_ = 0.0;
    double shownHi_ = 0.0;
    bool marksArrowVisible_ = true;
    int marksDrawEvery_ = 1;
    int style_ = 0;
};

enum class ChartAxis { Bottom = 0, Left = 1, Right = 2 };

class TChart : public QChartView {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);

    TLineSeries* Series1 = nullptr;  // bottom and left axes
    TLineSeries* Series2 = nullptr;  // bottom and right axes

    void SetTitle(const QString& text);
    QString Title() const;
    // The title as its words: the line breaks of a rich-text title (the
    // reason a directivity is left out stands on lines of its own) as spaces.
    QString PlainTitle() const;
    void SetTitleFont(const QFont& font);
    QFont TitleFont() const;

    void SetLogarithmic(ChartAxis axis, bool logarithmic);
    bool Logarithmic(ChartAxis axis) const;
    void SetAxisVisible(ChartAxis axis, bool visible);
    bool AxisVisible(ChartAxis axis) const;
    void SetAxisTitle(ChartAxis axis, const QString& text);
    QString AxisTitle(ChartAxis axis) const;
    void SetAxisTitleColor(ChartAxis axis, const QColor& color);
    void SetGridVisible(ChartAxis axis, bool visible);
    bool GridVisible(ChartAxis axis) const;
    void SetLabelsVisible(ChartAxis axis, bool visible);
    bool LabelsVisible(ChartAxis axis) const;

    // The background picture inside the axes' frame (true) or behind the
    // whole chart (false).
    void SetBackImageInside(bool inside);
    bool BackImageInside() const { return backImageInside_; }
    // Series2 drawn on the left axis's scale too (the right axis then
    // repeats the left axis's range and hides its caption).
    void SetSeries2BothVerticalAxes(bool both);
    bool Series2BothVerticalAxes() const { return series2Both_; }

    // Shows the series' points and fits the axes to them.
    void Refresh();
    // The x range of the plot's points, drawn or not: the bottom axis shows
    // it while no point is drawn (a phase of noise only), instead of 0 to 1.
    void SetBottomSpan(std::optional<std::pair<double, double>> span) { bottomSpan_ = span; }
    // Fits the axes to the series again after a zoom.
    void ResetZoom();

    // The shown range of an axis and its tick labels (two at least).
    std::pair<double, double> AxisRange(ChartAxis axis) const;
    QStringList TickLabels(ChartAxis axis) const;
    // True when every value of `axis` is positive (what a logarithmic scale
    // can show): x of both series for the bottom axis, y of Series1 for the
    // left one (Series2 drawn there too is left out), y of Series2 for the
    // right one; true for no values.
    bool AllPositive(ChartAxis axis) const;
    static constexpr double kLeastSpan = 1e-11;
    // The marks drawn at points: their size, and how far an axis reaches
    // past the outermost drawn point (half a mark and two pixels).
    static constexpr double kMarkSize = 14.0;
    static constexpr double kPointMargin = kMarkSize / 2.0 + 2.0;
    static constexpr int kBottomTicks = 11;
    static constexpr int kVerticalTicks = 11;

    // The hint: a text shown as a tool tip at the mouse pointer until the
    // next press on the chart.
    void ShowHint(const QString& text);
    void HideHint();
    QString Hint() const { return hint_; }
    bool ShowHints() const { return showHints_; }

signals:
    // Any mouse button pressed on the chart.
    void MouseDown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Axis {
        QAbstractAxis* axis = nullptr;
        bool logarithmic = false;
        bool visible = true;
        bool grid = true;
        bool labels = true;
        QString title;
        QColor titleColor = Qt::black;
        // The shown scale of a logarithmic axis (its labels, grid and
        // caption); `axis` is then hidden and only carries the series.
        QCategoryAxis* logScale = nullptr;
        QAbstractAxis* Shown() const;
    };

    void RebuildAxis(ChartAxis which);
    void AttachSeries();
    void FitAxes();
    // The ticks and labels of an axis for its present range.
    void UpdateTicks(ChartAxis which);
    void UpdateLogTicks(ChartAxis which);
    // The room the labels of an axis have (AxisRoom; none for a side axis).
    AxisRoom Room(ChartAxis which) const;
    // The plot area width the bottom labels were last fitted to.
    double fittedWidth_ = 0.0;
    // Grid lines of the vertical axes: the right axis draws none while the
    // left one draws its own.
    void ApplyGrids();
    Axis& At(ChartAxis a) { return axes_[static_cast<int>(a)]; }
    const Axis& At(ChartAxis a) const { return axes_[static_cast<int>(a)]; }

    std::array<Axis, 3> axes_;
    QString hint_;
    bool showHints_ = false;
    bool zoomPress_ = false;  // the press went to the series and the zoom rectangle
    bool backImageInside_ = true;
    bool series2Both_ = false;
    std::optional<std::pair<double, double>> bottomSpan_;
};
