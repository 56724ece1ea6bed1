#include "results/ResultsPages.h"

#include "engine/FeederTuner.h"
#include "engine/InputImpedance.h"
#include "engine/Reflection.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "results/FarFieldFigures.h"
#include "results/GridCsvFile.h"
#include "results/InputResolution.h"
#include "results/ResultText.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"
#include "widgets/AxisTicks.h"
#include "widgets/FormBuilders.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

namespace {

constexpr int kColumns = 13;
constexpr int kFirstRow = 2;
// Distance in pixels within which a press counts as a press on a marker.
constexpr double kMarkerReach = 5.0;

const QString kBlank = QStringLiteral(" ");

// The impedance shown for the antenna's own Z by the Zin choice.
complexd ShownImpedance(complexd z)
{
    const AppSettingsBlock& s = AppSettings;
    switch (s.ZinPlotType) {
    case 1:
        return s.LineLoadType == 0 ? FeedLineInputImpedance(z, AppSettings) : z;
    case 2:
        if (s.TunerLoadType == 0)
            return TunerInputImpedance(z, AppSettings);
        if (s.TunerLoadType == 1)
            return TunerInputImpedance(FeedLineInputImpedance(z, AppSettings), AppSettings);
        return z;
    default:
        return z;
    }
}

// The errors of the impedance shown for the antenna's own Z, `z`, whose
// errors are `error`: the antenna's own, or carried through the feed line
// and tuner the Zin choice puts before it (the change of the shown
// impedance where z moves by its error in R, and in X).
ImpedanceError ShownImpedanceError(complexd z, ImpedanceError error)
{
    if (AppSettings.ZinPlotType == 0)
        return error;
    const complexd shown = ShownImpedance(z);
    const complexd byR = ShownImpedance(z + complexd(error.resistance, 0.0)) - shown;
    const complexd byX = ShownImpedance(z + complexd(0.0, error.reactance)) - shown;
    return {std::abs(byR.real()) + std::abs(byX.real()),
            std::abs(byR.imag()) + std::abs(byX.imag())};
}

// At most this many labelled ticks on the frequency axis and on the value
// axes.
constexpr int kBottomTicks = 7;
constexpr int kSideTicks = 6;
// Values whose spread is below this share of their size are one value.
constexpr double kFlatNoise = 1e-9;
// The narrowest span a value axis is given: QtCharts keeps a chart's old
// scale for changes of its range under 1e-12, whatever the size of its
// values.
constexpr double kLeastSpan = 1e-11;
// The share of its span a frequency axis reaches past the first and last
// frequency, and a value axis past its values: room for half a marker.
constexpr double kMarginShare = 0.05;

// Gives a labelled axis the range min..max and a label at each tick, with
// its tick mark and grid line there (and one at the axis's start, on the
// plot's edge). With `log10Space` the axis runs over the decimal logarithms
// of min..max, where a logarithmic axis over min..max draws its values.
// Ticks outside the range are left out.
void SetTicks(QCategoryAxis* axis, double min, double max, const std::vector<AxisTick>& ticks,
              bool log10Space)
{
    const auto at = [log10Space](double v) { return log10Space ? std::log10(v) : v; };
    const double lo = at(min);
    const double hi = at(max);
    const double slack = (hi - lo) * 1e-9;
    QStringList labels;
    std::vector<double> ends;
    for (const AxisTick& t : ticks) {
        const double v = std::clamp(at(t.value), lo, hi);
        if (at(t.value) < lo - slack || at(t.value) > hi + slack ||
            (!ends.empty() && v <= ends.back()))
            continue;
        labels << t.text;
        ends.push_back(v);
    }
    // Each change lays the chart out again: an axis that already reads so
    // is left as it is.
    bool same = axis->min() == lo && axis->max() == hi && axis->startValue() == lo &&
                axis->categoriesLabels() == labels;
    for (qsizetype i = 0; same && i < labels.size(); ++i)
        same = axis->endValue(labels[i]) == ends[static_cast<std::size_t>(i)];
    if (same)
        return;
    const QStringList old = axis->categoriesLabels();
    for (const QString& label : old)
        axis->remove(label);
    axis->setRange(lo, hi);
    axis->setStartValue(lo);
    for (qsizetype i = 0; i < labels.size(); ++i)
        axis->append(labels[i], ends[static_cast<std::size_t>(i)]);
}

// The room of a chart's frequency labels: the plot area's width where the
// chart has been laid out at its view's size, else the view's width less
// the room the side axes take about; the labels' font.
AxisRoom BottomRoom(const QChartView* view, const QCategoryAxis* labels)
{
    AxisRoom room;
    if (view == nullptr || labels == nullptr)
        return room;
    const QChart* chart = view->chart();
    const QRectF area = chart->plotArea();
    // A chart given new axes has not laid them out yet: its area is then
    // taken as most of its view's width (fitted again once laid out).
    const bool laidOut =
        chart->size().toSize() == view->size() && area.width() >= 0.5 * view->width();
    room.length = laidOut ? std::min(area.width(), view->width() - 40.0) : 0.6 * view->width();
    const QFontMetricsF metrics(labels->labelsFont());
    room.width = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    room.gap = metrics.horizontalAdvance(QLatin1Char(' '));
    // The chart cuts a label wider than its share of the axis short.
    room.evenShare = true;
    room.padding = 5.0;
    return room;
}

// Gives `axis` the range and ticks of `from`: its ticks and grid lines fall
// on the values `from` labels.
void FollowTicks(QCategoryAxis* axis, QCategoryAxis* from)
{
    const QStringList old = axis->categoriesLabels();
    for (const QString& label : old)
        axis->remove(label);
    axis->setRange(from->min(), from->max());
    axis->setStartValue(from->startValue());
    for (const QString& label : from->categoriesLabels())
        axis->append(label, from->endValue(label));
}

// A value axis with its labels at its ticks.
QCategoryAxis* NewValueAxis(QObject* parent)
{
    auto* axis = new QCategoryAxis(parent);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    return axis;
}

// The range of an axis whose ticks lie at the ticks of another axis: the
// other's ticks at first + i * step and range from first - below * step to
// first + above * step (in steps). The round step and first tick for values
// lo..hi at the same places, so that both axes share their grid lines: the
// finest step whose range holds the values, with the values as near its
// middle as a whole first tick allows, and on their side of zero where they
// all lie on one. Nothing without a fitting step.
// The least of 1, 2 and 5 times a power of ten that is at least x (> 0).
double RoundStepAtLeast(double x)
{
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (const double m : {1.0, 2.0, 5.0, 10.0, 20.0})
        if (m * power >= x * (1.0 - 1e-12))
            return m * power;
    return 20.0 * power;
}

struct AlignedRange {
    double step = 0.0;
    double first = 0.0;
};
std::optional<AlignedRange> AlignTo(double lo, double hi, double below, double above)
{
    const double reach = below + above;
    if (!(reach > 0.0) || !(hi >= lo) || !std::isfinite(hi - lo))
        return std::nullopt;
    const double span =
        std::max(hi - lo, LeastReadableSpan(std::max(std::abs(lo), std::abs(hi)), kSideTicks));
    if (!(span > 0.0))
        return std::nullopt;
    double step = RoundStepAtLeast(span / reach);
    for (int i = 0; i < 60 && step > 0.0 && std::isfinite(step); ++i) {
        const double kmin = std::ceil(hi / step - above - 1e-9);
        const double kmax = std::floor(lo / step + below + 1e-9);
        if (kmin <= kmax) {
            const double middle = (lo + hi) / 2.0 / step - (above - below) / 2.0;
            double k = std::clamp(std::round(middle), kmin, kmax);
            if (lo >= 0.0)
                while (k < kmax && (k - below) * step < 0.0)
                    k += 1.0;
            if (hi <= 0.0)
                while (k > kmin && (k + above) * step > 0.0)
                    k -= 1.0;
            return AlignedRange{step, k * step};
        }
        // The next round step: 1, 2, 5 times a power of ten.
        step = RoundStepAtLeast(step * 1.01);
    }
    return std::nullopt;
}

// A filled square of `side` pixels: the marker of the series drawn with
// rectangles.
QImage SquareMarker(const QColor& colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QFont BoldFont()
{
    QFont f;
    f.setBold(true);
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cell numbers and sorted series
// ---------------------------------------------------------------------------

double CellNumber(const QString& text) { return TextToFloat(text); }

void ChartSeries::Clear()
{
    rows_.clear();
    pending_.reset();
    if (series_)
        series_->clear();
}

void ChartSeries::BeginFill()
{
    Clear();
    pending_.emplace();
}

void ChartSeries::Commit()
{
    if (!pending_)
        return;
    const QList<QPointF> points = std::move(*pending_);
    pending_.reset();
    series_->replace(points);
}

void ChartSeries::Add(double x, double y, int row)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    int at = Count();
    while (at > 0 && X(at - 1) > x)
        --at;
    rows_.insert(rows_.begin() + at, row);
    if (pending_)
        pending_->insert(at, QPointF(x, y));
    else
        series_->insert(at, QPointF(x, y));
}

int ChartSeries::PointOfRow(int row) const
{
    const auto it = std::find(rows_.begin(), rows_.end(), row);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void ChartSeries::SetRowY(int row, double y)
{
    const int i = PointOfRow(row);
    if (i < 0)
        return;
    if (std::isfinite(y)) {
        series_->replace(i, QPointF(X(i), y));
    } else {
        rows_.erase(rows_.begin() + i);
        series_->remove(i);
    }
}

void ChartSeries::SetRowX(int row, double x)
{
    const int i = PointOfRow(row);
    if (i < 0)
        return;
    const double y = Y(i);
    rows_.erase(rows_.begin() + i);
    series_->remove(i);
    Add(x, y, row);
}

double ChartSeries::X(int i) const { return pending_ ? pending_->at(i).x() : series_->at(i).x(); }
double ChartSeries::Y(int i) const { return pending_ ? pending_->at(i).y() : series_->at(i).y(); }

// ---------------------------------------------------------------------------
// Title clicks
// ---------------------------------------------------------------------------

ResultsTitlePlot TitlePlotOfColumn(int column)
{
    const AppSettingsBlock& s = AppSettings;
    ResultsTitlePlot plot;
    if (s.IncidentWave != 0)
        return plot;
    static const int kImpedanceItems[4] = {0, 0, 2, 3};
    static const int kPowerItems[7] = {5, 7, 3, 16, 17, 18, 19};
    if (column >= 2 && column <= 5) {
        if (s.CurrentsDone != 0 && s.ZinPlotType == 0) {
            plot.list = ResultsTitlePlot::List::InputImpedances;
            plot.item = kImpedanceItems[column - 2];
        }
    } else if (column >= 6 && column <= 12) {
        if (s.FarFieldDone != 0) {
            plot.list = ResultsTitlePlot::List::PowerBudget;
            plot.item = kPowerItems[column - 6];
        }
    }
    return plot;
}

// ---------------------------------------------------------------------------
// Building the pages
// ---------------------------------------------------------------------------

ResultsPages::ResultsPages(QWidget* resultsTab, QWidget* plotsTab) : QObject(resultsTab)
{
    BuildGrid(resultsTab);
    BuildCharts(plotsTab);
}

void ResultsPages::BuildGrid(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid_Results = new TStringGrid(kColumns, 3, 1, 1, tab);
    StringGrid_Results->setObjectName(QStringLiteral("StringGrid_Results"));
    StringGrid_Results->setColumnWidth(0, 44);
    for (int c = 1; c < kColumns; ++c)
        StringGrid_Results->setColumnWidth(c, 84);
    StringGrid_Results->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid_Results->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A number stays on one line; FitColumnsToCells widens a column that
    // would cut one.
    StringGrid_Results->setWordWrap(false);
    layout->addWidget(StringGrid_Results);
    WriteHeaders();
}

void ResultsPages::BuildCharts(QWidget* tab)
{
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    GroupBox_Charts = new QGroupBox(tab);
    GroupBox_Charts->setObjectName(QStringLiteral("GroupBox_Charts"));
    tabLayout->addWidget(GroupBox_Charts);
    GroupBox_Charts->installEventFilter(this);

    struct Axes {
        const char* left;
        QColor leftColor;
        const char* right;
        QColor rightColor;
        bool rightLabels;
    };
    const Axes axes[4] = {
        {"Rin  [Ohm]", Qt::black, "Xin [Ohm]", QColor(0x00, 0x80, 0x00), true},
        {"VSWR", QColor(0x00, 0x00, 0xA0), " ", Qt::black, false},
        {"Gain  [dBi]", QColor(0x00, 0x00, 0xA0), " ", Qt::black, false},
        {"F/ R  [dB]", Qt::black, "F/ B  [dB]", Qt::red, true},
    };
    QChartView** views[4] = {&Chart1, &Chart2, &Chart3, &Chart4};
    QCheckBox** boxes[4] = {&CheckBox_Chart1, &CheckBox_Chart2, &CheckBox_Chart3, &CheckBox_Chart4};
    QLineSeries** series[8] = {&Series1, &Series2, &Series3, &Series4,
                               &Series5, &Series6, &Series7, &Series8};
    for (int k = 0; k < 8; ++k) {
        *series[k] = new QLineSeries(this);
        (*series[k])->setObjectName(QStringLiteral("Series%1").arg(k + 1));
    }

    for (int i = 0; i < 4; ++i) {
        ChartParts& p = charts_[i];
        // Owned here until its view takes it.
        auto owned = std::make_unique<QChart>();
        QChart* chart = owned.get();
        chart->legend()->hide();
        chart->setMargins(QMargins(2, 2, 2, 2));
        chart->setBackgroundRoundness(0);
        p.view = new QChartView(chart, GroupBox_Charts);
        owned.release();
        p.view->setObjectName(QStringLiteral("Chart%1").arg(i + 1));
        p.view->setRenderHint(QPainter::Antialiasing);
        p.view->setRubberBand(QChartView::RectangleRubberBand);
        p.view->viewport()->installEventFilter(this);
        *views[i] = p.view;

        p.left = NewValueAxis(chart);
        p.left->setTitleText(QString::fromUtf8(axes[i].left));
        p.left->setTitleFont(BoldFont());
        p.left->setTitleBrush(axes[i].leftColor);
        p.right = NewValueAxis(chart);
        p.right->setTitleText(QString::fromUtf8(axes[i].right));
        p.right->setTitleFont(BoldFont());
        p.right->setTitleBrush(axes[i].rightColor);
        p.right->setLabelsVisible(axes[i].rightLabels);
        // The grid follows " Y-axis Grid" (checked at start): the left axes
        // and the labelled right axes draw it.
        p.right->setGridLineVisible(axes[i].rightLabels);
        // A blank title would still take its room and show as an ellipsis.
        p.right->setTitleVisible(!p.right->titleText().trimmed().isEmpty());
        // Every chart reads its own frequencies: the charts lie side by side,
        // none over another's axis.
        auto* bottom = NewValueAxis(chart);
        bottom->setTitleVisible(false);
        p.bottom = bottom;
        p.bottomLabels = bottom;
        chart->addAxis(p.left, Qt::AlignLeft);
        chart->addAxis(p.right, Qt::AlignRight);
        chart->addAxis(p.bottom, Qt::AlignBottom);

        // The frequency labels fit the plot area's width: fitted again once
        // the chart has laid out a new width.
        connect(
            chart, &QChart::plotAreaChanged, this,
            [this, i](const QRectF& area) {
                if (std::abs(area.width() - fittedWidth_[i]) >= 1.0) {
                    fittedWidth_[i] = area.width();
                    RescaleAll();
                }
            },
            Qt::QueuedConnection);

        p.empty = new QLabel(p.view);
        p.empty->setObjectName(QStringLiteral("Label_ChartEmpty%1").arg(i + 1));
        p.empty->setAlignment(Qt::AlignCenter);
        p.empty->setWordWrap(true);
        p.empty->setAttribute(Qt::WA_TransparentForMouseEvents);
        p.empty->hide();

        p.box = new QCheckBox(p.view);
        p.box->setObjectName(QStringLiteral("CheckBox_Chart%1").arg(i + 1));
        p.box->setToolTip(QStringLiteral("Maximize"));
        p.box->installEventFilter(this);
        *boxes[i] = p.box;
        connect(p.box, &QCheckBox::clicked, this,
                [this, i] { RunGuarded([this, i] { CheckBox_ChartClick(i + 1); }); });
    }

    // Left series first, then the one on the right axis.
    const int seriesChart[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    const bool onRight[8] = {false, true, false, true, false, true, false, true};
    for (int k = 0; k < 8; ++k) {
        ChartParts& p = charts_[seriesChart[k]];
        QLineSeries* s = *series[k];
        p.view->chart()->addSeries(s);
        s->attachAxis(p.bottom);
        s->attachAxis(onRight[k] ? p.right : p.left);
        p.series.push_back(s);
    }

    const QColor colours[6] = {Qt::black,          QColor(0x00, 0xAA, 0x00),
                               QColor(0, 0, 0xD5), QColor(0, 0, 0xD5),
                               Qt::black,          QColor(0xFF, 0x00, 0x00)};
    QLineSeries* filled[6] = {Series1, Series2, Series3, Series5, Series7, Series8};
    for (int k = 0; k < 6; ++k) {
        filled_[k] = ChartSeries(filled[k]);
        QPen pen(colours[k]);
        pen.setWidth(2);
        // The series on a right axis is dashed over the solid one on the
        // left: where the two curves coincide the left one shows between
        // the dashes.
        if (k == 1 || k == 5)
            pen.setDashPattern({3.0, 3.0});
        filled[k]->setPen(pen);
        filled[k]->setPointsVisible(false);
        // Rin and F/R are drawn as 9-pixel squares under the 5-pixel circles
        // of Xin and F/B, so that a point of each shows where the two meet.
        // (A line series draws a circle marker of the marker size as radius,
        // a light marker as wide as the marker size.)
        filled[k]->setMarkerSize(k == 1 || k == 5 ? 2.5 : 9.0);
        filled[k]->setPointLabelsVisible(false);
        filled[k]->setPointLabelsFormat(QStringLiteral("@xPoint, @yPoint"));
        filled[k]->setPointLabelsClipping(false);
    }

    auto* options = new QWidget(GroupBox_Charts);
    options->setObjectName(QStringLiteral("Panel_ChartOptions"));
    BuildOptions(options);
    RescaleAll();
    PlaceCharts();
}

void ResultsPages::BuildOptions(QWidget* box)
{
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    const auto group = [&](TRadioGroup*& g, const char* name, const char* caption,
                           QStringList items) {
        g = new TRadioGroup(QString::fromUtf8(caption), items, 1, box);
        g->setObjectName(QString::fromUtf8(name));
        g->SetItemIndex(0);
        column->addWidget(g);
    };
    group(RadioGroup_ZinPlotType, "RadioGroup_ZinPlotType", " Zin  ",
          {QStringLiteral("Antenna"), QStringLiteral("Feeder"), QStringLiteral("Tuner")});
    RadioGroup_ZinPlotType->setToolTip(QStringLiteral("Click to refresh"));
    group(RadioGroup_RFAnalysis, "RadioGroup_RFAnalysis", " RF Analysis ",
          {QStringLiteral(" VSWR"), QStringLiteral(" S11")});
    group(RadioGroup_FreqScale, "RadioGroup_FreqScale", " Freq. Scale ",
          {QStringLiteral(" Lin"), QStringLiteral(" Log")});
    group(RadioGroup_Pattern, "RadioGroup_Pattern", " F/ R vs F/ B ",
          {QStringLiteral(" H"), QStringLiteral(" V")});

    CheckBox_ThickLine = MakeCheck(box, "CheckBox_ThickLine", " Thick Line", true);
    CheckBox_Points = MakeCheck(box, "CheckBox_Points", " Points", false);
    CheckBox_Marks = MakeCheck(box, "CheckBox_Marks", " Marks", false);
    column->addWidget(CheckBox_ThickLine);
    column->addWidget(CheckBox_Points);
    column->addWidget(CheckBox_Marks);

    Label_DrawEvery = new QLabel(QStringLiteral(" Draw Every"), box);
    Label_DrawEvery->setObjectName(QStringLiteral("Label_DrawEvery"));
    column->addWidget(Label_DrawEvery);
    auto* everyRow = new QHBoxLayout();
    column->addLayout(everyRow);
    Edit_DrawEvery = new QLineEdit(QStringLiteral("3"), box);
    Edit_DrawEvery->setObjectName(QStringLiteral("Edit_DrawEvery"));
    Edit_DrawEvery->setFixedWidth(40);
    UpDown_DrawEvery = new TUpDown(Edit_DrawEvery, 1, 10, 3, box);
    UpDown_DrawEvery->setObjectName(QStringLiteral("UpDown_DrawEvery"));
    everyRow->addWidget(Edit_DrawEvery);
    everyRow->addWidget(UpDown_DrawEvery);
    everyRow->addStretch(1);

    CheckBox_XGrid = MakeCheck(box, "CheckBox_XGrid", " X-axis Grid", true);
    CheckBox_YGrid = MakeCheck(box, "CheckBox_YGrid", " Y-axis Grid", true);
    CheckBox_EqualY = MakeCheck(box, "CheckBox_EqualY", " Eq. Scales", false);
    column->addWidget(CheckBox_XGrid);
    column->addWidget(CheckBox_YGrid);
    column->addWidget(CheckBox_EqualY);

    Label_ChartFreq = new QLabel(QStringLiteral("MHz"), box);
    Label_ChartFreq->setObjectName(QStringLiteral("Label_ChartFreq"));
    Label_ChartFreq->setFont(BoldFont());
    column->addWidget(Label_ChartFreq);
    column->addStretch(1);

    const auto on = [this](auto* sender, auto signal, void (ResultsPages::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    on(RadioGroup_ZinPlotType, &TRadioGroup::Click, &ResultsPages::RadioGroup_ZinPlotTypeClick);
    on(RadioGroup_RFAnalysis, &TRadioGroup::Click, &ResultsPages::RadioGroup_RFAnalysisClick);
    on(RadioGroup_FreqScale, &TRadioGroup::Click, &ResultsPages::RadioGroup_FreqScaleClick);
    on(RadioGroup_Pattern, &TRadioGroup::Click, &ResultsPages::RadioGroup_PatternClick);
    on(CheckBox_ThickLine, &QCheckBox::clicked, &ResultsPages::CheckBox_ThickLineClick);
    on(CheckBox_Points, &QCheckBox::clicked, &ResultsPages::CheckBox_PointsClick);
    on(CheckBox_Marks, &QCheckBox::clicked, &ResultsPages::CheckBox_MarksClick);
    on(Edit_DrawEvery, &QLineEdit::textChanged, &ResultsPages::Edit_DrawEveryChange);
    on(CheckBox_XGrid, &QCheckBox::clicked, &ResultsPages::CheckBox_XGridClick);
    on(CheckBox_YGrid, &QCheckBox::clicked, &ResultsPages::CheckBox_YGridClick);
    on(CheckBox_EqualY, &QCheckBox::clicked, &ResultsPages::CheckBox_EqualYClick);
    // A click on the chosen item while another control has the focus
    // recomputes too.
    for (int i = 0; i < RadioGroup_ZinPlotType->Count(); ++i)
        RadioGroup_ZinPlotType->Button(i)->installEventFilter(this);
}

void ResultsPages::PlaceCharts()
{
    const QRect area = GroupBox_Charts->contentsRect();
    QWidget* options = GroupBox_Charts->findChild<QWidget*>(QStringLiteral("Panel_ChartOptions"));
    const int optionsWidth = options->sizeHint().width();
    options->setGeometry(area.right() - optionsWidth + 1, area.top(), optionsWidth, area.height());
    // Two above two, side by side: a chart over another's edge hid the
    // upper charts' frequency labels and the last label of the left ones.
    const int width = (area.width() - optionsWidth) / 2;
    const int height = area.height() / 2;
    const QRect places[4] = {
        QRect(area.left(), area.top(), width, height),
        QRect(area.left(), area.top() + height, width, area.height() - height),
        QRect(area.left() + width, area.top(), width, height),
        QRect(area.left() + width, area.top() + height, width, area.height() - height),
    };
    for (int i = 0; i < 4; ++i) {
        ChartParts& p = charts_[i];
        p.view->setGeometry(p.enlarged ? GroupBox_Charts->rect() : places[i]);
        p.empty->setGeometry(p.view->rect().adjusted(60, 40, -60, -60));
        const QSize boxSize = p.box->sizeHint();
        p.box->setGeometry(p.view->width() - boxSize.width() - 4, 4, boxSize.width(),
                           boxSize.height());
    }
    for (int i = 0; i < 4; ++i)
        if (charts_[i].enlarged)
            charts_[i].view->raise();
}

bool ResultsPages::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        if (watched == GroupBox_Charts && charts_[3].view != nullptr) {
            PlaceCharts();
            // The labels that fit follow the charts' widths.
            if (event->type() == QEvent::Resize)
                RescaleAll();
            if (event->type() == QEvent::Show)
                RescaleIfDue();
        }
        break;
    case QEvent::Enter:
    case QEvent::MouseMove:
        for (int i = 0; i < 4; ++i)
            if (charts_[i].box != nullptr && watched == charts_[i].box)
                CheckBox_ChartMouseMove(i + 1);
        break;
    case QEvent::MouseButtonPress:
        for (int i = 0; i < 4; ++i)
            if (charts_[i].view != nullptr && watched == charts_[i].view->viewport())
                ChartPressed(i + 1, static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::FocusIn: {
        // Moving the focus into the Zin group (a click on the item already
        // chosen included) recomputes.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (RadioGroup_ZinPlotType == nullptr || reason == Qt::OtherFocusReason ||
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        for (int i = 0; i < RadioGroup_ZinPlotType->Count(); ++i)
            if (watched == RadioGroup_ZinPlotType->Button(i))
                RunGuarded([this] { RadioGroup_ZinPlotTypeEnter(); });
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ResultsPages::ChartPressed(int index, QPointF position)
{
    ChartMouseDown(index);
    if (!CheckBox_Points->isChecked())
        return;
    ChartParts& p = charts_[index - 1];
    const QPointF inChart = p.view->chart()->mapFromScene(p.view->mapToScene(position.toPoint()));
    for (QLineSeries* s : p.series) {
        if (!s->pointsVisible())
            continue;
        for (int k = 0; k < s->count(); ++k) {
            const QPointF there = p.view->chart()->mapToPosition(s->at(k), s);
            if (QLineF(there, inChart).length() <= kMarkerReach) {
                SeriesClickPointer(s, k);
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The grid
// ---------------------------------------------------------------------------

void ResultsPages::WriteHeaders()
{
    static const char* const kTitles[kColumns] = {
        "    No.",          "         Freq.",   "           Rin",   "           Xin",
        "        VSWR",     "          S11",    "          Dir.",   "         Gain",
        "          Eff.",   "        F/ R   H", "        F/ B   H", "        F/ R   V",
        "        F/ B   V",
    };
    static const char* const kUnits[kColumns] = {
        "    ---",       nullptr,         "          Ohm", "          Ohm", "           ---",
        "           dB", "          dBi", "          dBi", "           %",  "           dB",
        "           dB", "           dB", "           dB",
    };
    const QString unit = QString::fromLatin1(AppSettings.FrequencyUnitText);
    for (int c = 0; c < kColumns; ++c) {
        StringGrid_Results->SetCells(c, 0, QString::fromUtf8(kTitles[c]));
        StringGrid_Results->SetCells(
            c, 1, kUnits[c] ? QString::fromUtf8(kUnits[c]) : QStringLiteral("          ") + unit);
    }
    if (Label_ChartFreq)
        Label_ChartFreq->setText(unit);
}

int ResultsPages::FrequencyRows() const
{
    return std::max(0, StringGrid_Results->RowCount() - kFirstRow);
}

void ResultsPages::WriteFrequencyCells(int f)
{
    const AppSettingsBlock& s = AppSettings;
    StringGrid_Results->SetCells(0, kFirstRow + f, QString::number(f + 1));
    StringGrid_Results->SetCells(
        1, kFirstRow + f,
        FloatToText(s.Frequencies[static_cast<std::size_t>(f)] * s.FrequencyUnitFactor));
}

void ResultsPages::BlankRows(int from, int first, int last)
{
    for (int f = from; f < AppSettings.FrequencyCount; ++f) {
        WriteFrequencyCells(f);
        for (int c = first; c <= last; ++c)
            StringGrid_Results->SetCells(c, kFirstRow + f, kBlank);
    }
}

void ResultsPages::FitColumnsToCells()
{
    TStringGrid& grid = *StringGrid_Results;
    const QFontMetrics metrics(grid.font());
    // Measuring a text shapes it: a width once measured is kept for as long
    // as the grid's font stays (and the store stays small).
    constexpr qsizetype kKeptWidths = 8192;
    if (grid.font() != widthsFont_ || textWidths_.size() > static_cast<std::size_t>(kKeptWidths)) {
        textWidths_.clear();
        widthsFont_ = grid.font();
    }
    const auto width = [&](const QString& text) {
        auto kept = textWidths_.find(text);
        if (kept == textWidths_.end())
            kept = textWidths_.emplace(text, metrics.horizontalAdvance(text)).first;
        return kept->second;
    };
    // The cell's text margins on both sides, the grid line and some air.
    const int frame = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 6;
    for (int c = 0; c < grid.ColCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < grid.RowCount(); ++r)
            widest = std::max(widest, width(grid.Cells(c, r)));
        if (widest + frame > grid.columnWidth(c))
            grid.setColumnWidth(c, widest + frame);
    }
}

void ResultsPages::Refresh(bool bulkRun)
{
    if (bulkRun)
        return;
    // The columns are fitted on each return; a failure (memory) passes on
    // to the caller (never from a destructor, which would end the program).
    const AppSettingsBlock& s = AppSettings;
    // The frequency list and the count go together; a shorter list is not
    // read past.
    const int count =
        static_cast<int>(std::min<std::size_t>(s.FrequencyCount, s.Frequencies.size()));
    StringGrid_Results->SetColCount(kColumns);
    StringGrid_Results->SetRowCount(count + kFirstRow);
    WriteHeaders();
    // The radio group shows the stored Zin choice (a project just opened).
    if (RadioGroup_ZinPlotType->ItemIndex() != s.ZinPlotType) {
        ZinPlotTypeTag = 0;
        RadioGroup_ZinPlotType->SetItemIndex(s.ZinPlotType);
        ZinPlotTypeTag = 1;
    }

    if (s.IncidentWave != 0 || s.CurrentsDone == 0) {
        // Nothing of a discrete-source run applies to an incident wave, and
        // without currents nothing of an earlier model stays.
        for (int f = 0; f < count; ++f) {
            WriteFrequencyCells(f);
            for (int c = 2; c < kColumns; ++c)
                StringGrid_Results->SetCells(c, kFirstRow + f, kBlank);
        }
        for (ChartSeries& series : filled_)
            series.Clear();
        RescaleAll();
        FitColumnsToCells();
        return;
    }
    if (SourceCount() > 0 && s.FarFieldDone == 0)
        ImpedancePass(true);
    if (s.FarFieldDone != 0) {
        // A resistance that the far-field sphere's power contradicted
        // (TakeSphereVerdict) is known only now: the impedance columns,
        // written when the currents were done, are written again without it.
        if (SourceCount() > 0) {
            const std::vector<InputResolution> judged = JudgeRunInputs();
            if (std::any_of(judged.begin(), judged.end(),
                            [](const InputResolution& j) { return j.balance && !j.firstSource; }))
                ImpedancePass(false);
        }
        FarFieldPass();
    }
    FitColumnsToCells();
}

void ResultsPages::ImpedancePass(bool blank)
{
    AppSettingsBlock& s = AppSettings;
    ChartSeries& rin = Filled(1);
    ChartSeries& xin = Filled(2);
    ChartSeries& rf = Filled(3);
    rin.BeginFill();
    xin.BeginFill();
    rf.BeginFill();
    if (blank) {
        // The gain and ratio charts belong to far-field results that are gone.
        Filled(5).Clear();
        Filled(7).Clear();
        Filled(8).Clear();
    }
    const int count =
        static_cast<int>(std::min<std::size_t>(s.FrequencyCount, s.Frequencies.size()));
    const int lastBlank = blank ? 12 : 5;
    int f = 0;
    const bool done = RunReportingErrors(
        [&] {
            const std::uint16_t n = ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                                       *ModelGNDConnectList, *ModelTransLineList);
            const auto firstPort = static_cast<std::uint16_t>(n - ModelTransLineList->PortUnknowns);
            std::vector<complexd> currents(n);
            std::vector<complexd> impedances(SourceCount());
            if (impedances.empty())
                throw PlotDataError("The model has no source.");
            std::ifstream file = OpenResultFile(ResultFileName::Current);
            platform::BinaryReader in(file);
            const double z0 = s.RefImpedance;
            const double bound = ModelResistanceBound();
            for (; f < count; ++f) {
                const int row = kFirstRow + f;
                WriteFrequencyCells(f);
                if (!ReadComplexRecord(in, static_cast<std::uint16_t>(f), n, 1, currents))
                    ThrowRecordRefused("\"current.tmp\"", static_cast<std::size_t>(f));
                InputImpedances(*ModelWireList, firstPort, currents.data(), s.Frequencies[f],
                                impedances.data());
                s.RunFrequency = s.Frequencies[f];
                const complexd z = ShownImpedance(impedances.front());
                // Rin and Xin show the digits their own errors leave.
                const ImpedanceError error = ShownImpedanceError(
                    impedances.front(),
                    FirstSourceImpedanceError(currents.data(), firstPort, s.Frequencies[f], bound));
                const double x = CellNumber(StringGrid_Results->Cells(1, row));
                if (SetNumberCell(3, row, z.imag(), error.reactance))
                    xin.Add(x, CellNumber(StringGrid_Results->Cells(3, row)), f);
                // A resistance below what the solve resolves is noise: nothing
                // formed from it is shown (the notes of the run name the frequency).
                if (!JudgeInputs(impedances, currents.data(), firstPort, s.Frequencies[f], bound)
                         .firstSource) {
                    for (int c : {2, 4, 5})
                        StringGrid_Results->SetCells(c, row, kBlank);
                } else {
                    if (SetNumberCell(2, row, z.real(), error.resistance))
                        rin.Add(x, CellNumber(StringGrid_Results->Cells(2, row)), f);
                    const Reflection reflection = ReflectionOf(z, z0);
                    // A reflection above 1 (a negative resistance at a port of an
                    // active model) has no VSWR.
                    if (reflection.transmitted < 0.0)
                        StringGrid_Results->SetCells(4, row, kBlank);
                    else if (reflection.transmitted == 0.0)
                        StringGrid_Results->SetCells(4, row, FloatToText(1e16));
                    else
                        SetNumberCell(4, row, reflection.vswr);
                    if (reflection.magnitude == 0.0)
                        StringGrid_Results->SetCells(5, row, FloatToText(-100.0));
                    else
                        SetNumberCell(5, row, reflection.s11);
                    // The chart's point stays where both its columns hold a number,
                    // so that the option handler can read the other one.
                    const int rfColumn = RadioGroup_RFAnalysis->ItemIndex() == 1 ? 5 : 4;
                    if (StringGrid_Results->Cells(4, row) != kBlank &&
                        StringGrid_Results->Cells(5, row) != kBlank)
                        rf.Add(x, CellNumber(StringGrid_Results->Cells(rfColumn, row)), f);
                }
                if (blank)
                    for (int c = 6; c < kColumns; ++c)
                        StringGrid_Results->SetCells(c, row, kBlank);
            }
        },
        ResultNotDone::Rows);
    if (!done)
        BlankRows(f, 2, lastBlank);
    for (int k : {1, 2, 3}) {
        Filled(k).Commit();
        ApplySeriesLook(Filled(k));
    }
    RescaleAll();
}

void ResultsPages::FarFieldPass()
{
    const AppSettingsBlock& s = AppSettings;
    ChartSeries& gain = Filled(5);
    ChartSeries& rear = Filled(7);
    ChartSeries& back = Filled(8);
    gain.BeginFill();
    rear.BeginFill();
    back.BeginFill();
    const int count =
        static_cast<int>(std::min<std::size_t>(s.FrequencyCount, s.Frequencies.size()));
    int f = 0;
    const bool done = RunReportingErrors(
        [&] {
            // The results grid names the files themselves.
            FarFieldResultFiles files(
                FarFieldResultNames{"\"Ephi.tmp\"", "\"Etheta.tmp\"", "\"Poynting.tmp\""});
            const std::uint16_t phiCount = files.PhiCount();
            const std::uint16_t thetaCount = files.ThetaCount();
            const std::vector<InputResolution> judged = JudgeRunInputs();

            for (; f < count; ++f) {
                const int row = kFirstRow + f;
                const auto index = static_cast<std::uint16_t>(f);
                WriteFrequencyCells(f);
                files.Read(index);
                const PowerRecord& p = files.Power;
                // An input power formed from a resistance below what the solve
                // resolves is noise, and so is a radiated power input minus
                // loss below what the two resolve: nothing is formed from
                // them, and the radiated power is the sphere's
                // (ShowPowerFigures).
                const InputResolution judgedHere = static_cast<std::size_t>(f) < judged.size()
                                                       ? judged[static_cast<std::size_t>(f)]
                                                       : InputResolution{};
                const FarFieldFigures figures =
                    ComputeFarFieldFigures(p, files.EPhi, files.ETheta, phiCount, thetaCount);
                const ShownPowerFigures shown = ShowPowerFigures(p, figures, judgedHere);
                const double x = CellNumber(StringGrid_Results->Cells(1, row));
                SetRatioCell(6, row, shown.directivity, shown.directivityError);
                if (SetRatioCell(7, row, shown.gain, shown.gainError))
                    gain.Add(x,
                             std::isinf(*shown.gain)
                                 ? 1e6
                                 : CellNumber(StringGrid_Results->Cells(7, row)),
                             f);
                if (!shown.efficiency)
                    StringGrid_Results->SetCells(8, row, kBlank);
                else if (std::isinf(*shown.efficiency))
                    StringGrid_Results->SetCells(8, row, QStringLiteral("INF"));
                else
                    SetFigureCell(8, row, *shown.efficiency, shown.efficiencyError);

                // A ratio the grid leaves out is blank; the run's notes say
                // why (LeftOutRatiosNote).
                const auto ratioCell = [&](int column, const std::optional<double>& decibels) {
                    if (decibels)
                        SetNumberCell(column, row, *decibels, figures.ratioError);
                    else
                        StringGrid_Results->SetCells(column, row, kBlank);
                };
                ratioCell(9, figures.horizontal.frontToRear);
                ratioCell(10, figures.horizontal.frontToBack);
                ratioCell(11, figures.vertical.frontToRear);
                ratioCell(12, figures.vertical.frontToBack);

                // The chart of the cut chosen takes the ratios it shows.
                const bool h = RadioGroup_Pattern->ItemIndex() != 1;
                const int rearColumn = h ? 9 : 11;
                const int backColumn = h ? 10 : 12;
                if (StringGrid_Results->Cells(rearColumn, row) != kBlank)
                    rear.Add(x, CellNumber(StringGrid_Results->Cells(rearColumn, row)), f);
                if (StringGrid_Results->Cells(backColumn, row) != kBlank)
                    back.Add(x, CellNumber(StringGrid_Results->Cells(backColumn, row)), f);
            }
        },
        ResultNotDone::Rows);
    if (!done)
        BlankRows(f, 6, 12);
    for (int k : {5, 7, 8}) {
        Filled(k).Commit();
        ApplySeriesLook(Filled(k));
    }
    RescaleAll();
}

bool ResultsPages::SetRatioCell(int column, int row, std::optional<double> ratio, double error)
{
    if (!ratio) {
        StringGrid_Results->SetCells(column, row, kBlank);
        return false;
    }
    if (std::isinf(*ratio)) {
        StringGrid_Results->SetCells(column, row, QStringLiteral("INF"));
        return true;
    }
    return SetFigureCell(column, row, 10.0 * std::log10(*ratio), DecibelsError(error));
}

bool ResultsPages::SetFigureCell(int column, int row, double value, double error)
{
    if (!std::isfinite(value)) {
        StringGrid_Results->SetCells(column, row, kBlank);
        return false;
    }
    StringGrid_Results->SetCells(column, row, FigureWithin(value, error));
    return true;
}

bool ResultsPages::SetNumberCell(int column, int row, double value, double error)
{
    if (!std::isfinite(value)) {
        StringGrid_Results->SetCells(column, row, kBlank);
        return false;
    }
    StringGrid_Results->SetCells(column, row, NumberWithin(value, error));
    return true;
}

void ResultsPages::Export(platform::FileDialogRequest& dialog)
{
    const std::optional<platform::FileDialogAnswer> answer = platform::PromptSaveFile(dialog);
    if (!answer)
        return;
    dialog.fileName = answer->fileName;
    dialog.filterIndex = answer->filterIndex;
    if (!GridCsvFile(platform::NativePath(answer->fileName), *StringGrid_Results))
        platform::ShowError(QString::fromUtf8(kCsvFileOpen));
}

void ResultsPages::RedisplayFrequencyUnit()
{
    const AppSettingsBlock& s = AppSettings;
    const QString unit = QString::fromLatin1(s.FrequencyUnitText);
    StringGrid_Results->SetCells(1, 1, QStringLiteral("          ") + unit);
    Label_ChartFreq->setText(unit);
    const int count =
        std::min(FrequencyRows(),
                 static_cast<int>(std::min<std::size_t>(s.FrequencyCount, s.Frequencies.size())));
    for (int f = 0; f < count; ++f) {
        const QString text = FloatToText(s.Frequencies[f] * s.FrequencyUnitFactor);
        StringGrid_Results->SetCells(1, kFirstRow + f, text);
        const double x = CellNumber(text);
        for (ChartSeries& series : filled_)
            series.SetRowX(f, x);
    }
    for (ChartSeries& series : filled_)
        ApplySeriesLook(series);
    RescaleAll();
}

// ---------------------------------------------------------------------------
// Chart options
// ---------------------------------------------------------------------------

ChartSeries& ResultsPages::Filled(int number)
{
    switch (number) {
    case 1:
        return filled_[0];
    case 2:
        return filled_[1];
    case 3:
        return filled_[2];
    case 5:
        return filled_[3];
    case 7:
        return filled_[4];
    default:
        return filled_[5];
    }
}

QChartView* ResultsPages::Chart(int index)
{
    RescaleIfDue();
    return charts_[index - 1].view;
}
QString ResultsPages::ChartReadOut(int index) const { return charts_[index - 1].readOut; }
QAbstractAxis* ResultsPages::BottomAxis(int index)
{
    RescaleIfDue();
    return charts_[index - 1].bottom;
}

QValueAxis* ResultsPages::BottomLabelAxis(int index)
{
    RescaleIfDue();
    return charts_[index - 1].bottomLabels;
}

QValueAxis* ResultsPages::LeftAxis(int index)
{
    RescaleIfDue();
    return charts_[index - 1].left;
}

QValueAxis* ResultsPages::RightAxis(int index)
{
    RescaleIfDue();
    return charts_[index - 1].right;
}

void ResultsPages::RadioGroup_ZinPlotTypeClick()
{
    if (ZinPlotTypeTag != 1)
        return;
    AppSettingsBlock& s = AppSettings;
    const auto choice = static_cast<std::uint8_t>(std::max(0, RadioGroup_ZinPlotType->ItemIndex()));
    // The choice is kept in the project file.
    if (choice != s.ZinPlotType)
        s.ProjectModified = 1;
    s.ZinPlotType = choice;
    if (SourceCount() > 0 && s.IncidentWave == 0 && s.CurrentsDone != 0)
        ImpedancePass(false);
}

void ResultsPages::RereadColumn(ChartSeries& series, int column)
{
    for (int f = 0; f < FrequencyRows(); ++f)
        if (series.PointOfRow(f) >= 0)
            series.SetRowY(f, CellNumber(StringGrid_Results->Cells(column, kFirstRow + f)));
}

void ResultsPages::RadioGroup_RFAnalysisClick()
{
    // Xin is written by every impedance pass; VSWR and S11 stay blank at a
    // frequency whose resistance carries no digit.
    if (FrequencyRows() < 1 || StringGrid_Results->Cells(3, kFirstRow) == kBlank)
        return;
    const bool s11 = RadioGroup_RFAnalysis->ItemIndex() == 1;
    charts_[1].left->setTitleText(s11 ? QStringLiteral("S11 [dB]") : QStringLiteral("VSWR"));
    RereadColumn(Filled(3), s11 ? 5 : 4);
    ApplySeriesLook(Filled(3));
    Rescale(2);
}

void ResultsPages::RadioGroup_PatternClick()
{
    // The far-field columns are blank before a far-field run; a ratio the
    // grid leaves out is blank in one column and may be shown in the other,
    // so the points are taken again from the cells of the cut chosen.
    bool farField = false;
    for (int f = 0; f < FrequencyRows() && !farField; ++f)
        for (int column = 9; column <= 12; ++column)
            farField = farField || StringGrid_Results->Cells(column, kFirstRow + f) != kBlank;
    if (!farField)
        return;
    const bool h = RadioGroup_Pattern->ItemIndex() != 1;
    const std::pair<int, int> charts[] = {{7, h ? 9 : 11}, {8, h ? 10 : 12}};
    for (const auto& [series, column] : charts) {
        ChartSeries& points = Filled(series);
        points.BeginFill();
        try {
            for (int f = 0; f < FrequencyRows(); ++f) {
                const QString cell = StringGrid_Results->Cells(column, kFirstRow + f);
                if (cell != kBlank)
                    points.Add(CellNumber(StringGrid_Results->Cells(1, kFirstRow + f)),
                               CellNumber(cell), f);
            }
        } catch (...) {
            // A cell that is no number: the rows before it are drawn.
            points.Commit();
            ApplySeriesLook(points);
            throw;
        }
        points.Commit();
        ApplySeriesLook(points);
    }
    Rescale(4);
}

void ResultsPages::SetBottomAxis(int index, bool logarithmic)
{
    ChartParts& p = charts_[index - 1];
    const bool isLog = p.bottom->type() == QAbstractAxis::AxisTypeLogValue;
    if (isLog == logarithmic)
        return;
    QChart* chart = p.view->chart();
    // A logarithmic axis labels its powers of ten alone: it is kept hidden
    // to place the points, and a linear axis over the logarithms of its
    // range draws the labels and grid lines, at round values in a band
    // narrower than a decade too.
    QCategoryAxis* labels = NewValueAxis(chart);
    labels->setLabelsVisible(p.bottomLabels->labelsVisible());
    labels->setTitleVisible(false);
    labels->setGridLineVisible(CheckBox_XGrid->isChecked());
    QAbstractAxis* axis = labels;
    if (logarithmic) {
        auto* log = new QLogValueAxis(chart);
        log->setBase(10.0);
        log->setMinorTickCount(-1);
        log->setLabelFormat(QStringLiteral("%g"));
        log->setVisible(false);
        axis = log;
    }
    QAbstractAxis* old = p.bottom;
    for (QLineSeries* s : p.series)
        s->detachAxis(old);
    chart->removeAxis(old);
    old->deleteLater();
    if (p.bottomLabels != old) {
        chart->removeAxis(p.bottomLabels);
        p.bottomLabels->deleteLater();
    }
    chart->addAxis(labels, Qt::AlignBottom);
    if (axis != labels)
        chart->addAxis(axis, Qt::AlignBottom);
    for (QLineSeries* s : p.series)
        s->attachAxis(axis);
    p.bottom = axis;
    p.bottomLabels = labels;
}

void ResultsPages::RadioGroup_FreqScaleClick()
{
    const bool logarithmic = RadioGroup_FreqScale->ItemIndex() == 1;
    for (int i = 1; i <= 4; ++i)
        SetBottomAxis(i, logarithmic);
    RescaleAll();
}

void ResultsPages::ApplySeriesLook(ChartSeries& series)
{
    QLineSeries* s = series.Series();
    QPen pen = s->pen();
    pen.setWidth(CheckBox_ThickLine && !CheckBox_ThickLine->isChecked() ? 1 : 2);
    s->setPen(pen);
    // A series of one point (a run of one frequency) draws no line: its
    // point is shown whether or not the points are asked for.
    const bool points = (CheckBox_Points && CheckBox_Points->isChecked()) || s->count() == 1;
    s->setPointsVisible(points);
    const bool square = s != Series2 && s != Series8;
    if (square && points)
        s->setLightMarker(SquareMarker(s->pen().color(), static_cast<int>(s->markerSize())));
    else if (!s->lightMarker().isNull())
        s->setLightMarker(QImage());
    const bool marks = CheckBox_Marks && CheckBox_Marks->isChecked();
    s->clearPointsConfiguration();
    s->setPointLabelsVisible(marks);
    if (marks)
        for (int i = 0; i < s->count(); ++i)
            s->setPointConfiguration(i, QXYSeries::PointConfiguration::LabelVisibility,
                                     i % marksEvery_ == 0);
}

void ResultsPages::CheckBox_ThickLineClick()
{
    for (ChartSeries& series : filled_)
        ApplySeriesLook(series);
}

void ResultsPages::CheckBox_PointsClick() { CheckBox_ThickLineClick(); }

void ResultsPages::CheckBox_MarksClick() { CheckBox_ThickLineClick(); }

void ResultsPages::Edit_DrawEveryChange()
{
    bool ok = false;
    const int n = Edit_DrawEvery->text().trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return;
    marksEvery_ = n;
    CheckBox_ThickLineClick();
}

void ResultsPages::CheckBox_XGridClick()
{
    for (ChartParts& p : charts_)
        p.bottomLabels->setGridLineVisible(CheckBox_XGrid->isChecked());
}

void ResultsPages::CheckBox_YGridClick()
{
    const bool on = CheckBox_YGrid->isChecked();
    for (int i = 0; i < 4; ++i) {
        charts_[i].left->setGridLineVisible(on);
        if (i == 0 || i == 3)
            charts_[i].right->setGridLineVisible(on);
        else
            charts_[i].right->setGridLineVisible(false);
    }
}

void ResultsPages::CheckBox_EqualYClick()
{
    const bool equal = CheckBox_EqualY->isChecked();
    // The right axes' labels are drawn in no colour rather than hidden: a
    // vertical axis without labels has no room for its title, which would
    // shrink to an ellipsis.
    for (int i : {0, 3})
        charts_[i].right->setLabelsBrush(equal ? QBrush(Qt::transparent)
                                               : charts_[i].left->labelsBrush());
    RescaleAll();
}

void ResultsPages::Rescale(int index)
{
    ChartParts& p = charts_[index - 1];
    const auto range = [](const std::vector<QLineSeries*>& list, bool wantY, double& lo,
                          double& hi) {
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (const QLineSeries* s : list)
            for (int k = 0; k < s->count(); ++k) {
                const double v = wantY ? s->at(k).y() : s->at(k).x();
                if (!std::isfinite(v))
                    continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return lo <= hi;
    };
    // A margin around the points (half a marker's room at the ends); it
    // never takes the axis across zero when every point lies on one side of
    // it: values of no sign (a resistance, a VSWR, ratios of a few parts in
    // a million) spread over decades read from 0, not from a negative figure
    // none of them has. Values that differ by no more than their rounding
    // are one flat value, drawn in the middle of a tenth of it either side.
    // Both rules are relative to the values themselves: a resistance of
    // 1e-10 ohm that the solve resolves is drawn on its own scale like one
    // of 50 ohm. Only values that are all 0 have no scale of their own and
    // lie at the 0 of an axis from -1 to 1. A span too narrow for round
    // ticks that read apart in six digits (0.3 ohm varying by 2e-9), or
    // narrower than the chart can draw (kLeastSpan), is widened around its
    // middle to the narrowest that does, on the values' side of zero.
    const auto widen = [](double& lo, double& hi, int ticks) {
        const double low = lo;
        const double high = hi;
        const double largest = std::max(std::abs(lo), std::abs(hi));
        if (largest == 0.0) {
            lo = -1.0;
            hi = 1.0;
            return;
        }
        if (hi - lo <= largest * kFlatNoise) {
            const double mid = lo + (hi - lo) / 2.0;
            const double d = std::abs(mid) * 0.1;
            lo = mid - d;
            hi = mid + d;
        } else {
            const double d = (hi - lo) * kMarginShare;
            lo -= d;
            hi += d;
        }
        // Zero is the edge only where it leaves half the margin below the
        // values: a value at zero is not drawn on the plot's edge.
        if (low >= 0.0 && lo < 0.0 && high > 0.0 && low >= (low - lo) / 2.0)
            lo = 0.0;
        if (high <= 0.0 && hi > 0.0 && low < 0.0 && -high >= (hi - high) / 2.0)
            hi = 0.0;
        const double least =
            std::max(kLeastSpan, LeastReadableSpan(std::max(std::abs(lo), std::abs(hi)), ticks));
        if (hi - lo < least) {
            const double mid = low + (high - low) / 2.0;
            lo = mid - least / 2.0;
            hi = mid + least / 2.0;
            if (low >= 0.0 && lo < 0.0) {
                lo = 0.0;
                hi = least;
            } else if (high <= 0.0 && hi > 0.0) {
                lo = -least;
                hi = 0.0;
            }
        }
    };
    double lo = 0.0;
    double hi = 0.0;
    std::vector<QLineSeries*> left{p.series[0]};
    std::vector<QLineSeries*> right{p.series[1]};
    const bool equal =
        CheckBox_EqualY && CheckBox_EqualY->isChecked() && (index == 1 || index == 4);
    if (equal)
        left.push_back(p.series[1]);
    if (range(left, true, lo, hi)) {
        widen(lo, hi, kSideTicks);
    } else {
        lo = 0.0;
        hi = 1.0;
    }
    const std::vector<AxisTick> leftTicks = ReadableAxisTicks(lo, hi, kSideTicks);
    SetTicks(p.left, lo, hi, leftTicks, false);
    const double leftMin = lo;
    const double leftMax = hi;
    // A right axis with no values of its own (the unlabelled ones of the
    // VSWR and gain charts, and with equal scales) takes the left axis's
    // ticks; one with values of its own labels round values at the left
    // axis's ticks: no grid line of either lies between the other's.
    bool own = !equal && range(right, true, lo, hi);
    if (own) {
        widen(lo, hi, kSideTicks);
        std::optional<AlignedRange> aligned;
        if (leftTicks.size() >= 2) {
            const double step = leftTicks[1].value - leftTicks[0].value;
            aligned = AlignTo(lo, hi, (leftTicks[0].value - leftMin) / step,
                              (leftMax - leftTicks[0].value) / step);
            if (aligned) {
                lo = aligned->first - (leftTicks[0].value - leftMin) / step * aligned->step;
                hi = aligned->first + (leftMax - leftTicks[0].value) / step * aligned->step;
                SetTicks(p.right, lo, hi, ReadableTicksOfStep(lo, hi, aligned->step), false);
            }
        }
        if (!aligned)
            SetTicks(p.right, lo, hi, ReadableAxisTicks(lo, hi, kSideTicks), false);
    } else {
        FollowTicks(p.right, p.left);
    }
    const bool logarithmic = p.bottom->type() == QAbstractAxis::AxisTypeLogValue;
    // A chart with no point of a run that has frequencies (the ratio chart
    // whose every ratio is left out) spans the run's frequencies, those of
    // the other charts, and says why it is empty.
    std::vector<QLineSeries*> everySeries;
    for (const ChartParts& other : charts_)
        everySeries.insert(everySeries.end(), other.series.begin(), other.series.end());
    double runLo = 0.0;
    double runHi = 0.0;
    const bool ownPoints = range(p.series, false, lo, hi);
    const bool runPoints = range(everySeries, false, runLo, runHi);
    if (p.empty != nullptr) {
        p.empty->setText(
            QStringLiteral("No ratio to draw: the front-to-rear and front-to-back ratios of every "
                           "frequency are left out."));
        p.empty->setVisible(index == 4 && !ownPoints && runPoints);
    }
    if (!ownPoints && runPoints)
        range(everySeries, false, lo, hi);
    if ((ownPoints || runPoints) && (!logarithmic || lo > 0.0)) {
        const double spread = hi - lo;
        const double largest = std::max(std::abs(lo), std::abs(hi));
        if (!logarithmic || spread <= largest * kFlatNoise ||
            spread < LeastReadableSpan(largest, kBottomTicks)) {
            widen(lo, hi, kBottomTicks);
        } else {
            const double a = std::log10(lo);
            const double b = std::log10(hi);
            const double d = (b - a) * kMarginShare;
            lo = std::pow(10.0, a - d);
            hi = std::pow(10.0, b + d);
        }
        if (logarithmic && !(lo > 0.0)) {
            lo = hi / 10.0;
        }
    } else {
        lo = 1.0;
        hi = 10.0;
    }
    // The frequency labels stand side by side: no more of them, and in no
    // longer a form, than fit between their neighbours at the chart's width.
    const AxisRoom room = BottomRoom(p.view, p.bottomLabels);
    if (logarithmic) {
        p.bottom->setRange(lo, hi);
        SetTicks(p.bottomLabels, lo, hi, FittingAxisTicks(lo, hi, kBottomTicks, true, room), true);
    } else {
        SetTicks(p.bottomLabels, lo, hi, FittingAxisTicks(lo, hi, kBottomTicks, false, room),
                 false);
    }
}

void ResultsPages::RescaleAll()
{
    rescalePending_ = true;
    if (GroupBox_Charts != nullptr && GroupBox_Charts->isVisible())
        RescaleIfDue();
}

void ResultsPages::RescaleIfDue()
{
    if (!rescalePending_ || rescaleHolds_ > 0)
        return;
    rescalePending_ = false;
    for (int i = 1; i <= 4; ++i)
        Rescale(i);
}

void ResultsPages::HoldRescale() { ++rescaleHolds_; }

void ResultsPages::ReleaseRescale()
{
    if (rescaleHolds_ > 0 && --rescaleHolds_ == 0 && rescalePending_)
        RescaleAll();
}

void ResultsPages::CheckBox_ChartClick(int index)
{
    ChartParts& p = charts_[index - 1];
    p.enlarged = p.box->isChecked();
    PlaceCharts();
    RescaleAll();
    if (p.enlarged)
        p.view->raise();
    CheckBox_ChartMouseMove(index);
}

void ResultsPages::CheckBox_ChartMouseMove(int index)
{
    ChartParts& p = charts_[index - 1];
    const QString hint =
        p.box->isChecked() ? QStringLiteral("Restore Down") : QStringLiteral("Maximize");
    p.view->setToolTip(hint);
    p.box->setToolTip(hint);
}

void ResultsPages::ChartMouseDown(int index)
{
    ChartParts& p = charts_[index - 1];
    p.readOut.clear();
    p.view->setToolTip(QString());
}

void ResultsPages::SeriesClickPointer(QLineSeries* series, int point)
{
    for (ChartParts& p : charts_) {
        if (std::find(p.series.begin(), p.series.end(), series) == p.series.end())
            continue;
        if (!series->pointsVisible() || point < 0 || point >= series->count())
            return;
        const QPointF at = series->at(point);
        p.readOut = QString::asprintf("%g\n%g", at.x(), at.y());
        p.view->setToolTip(p.readOut);
        return;
    }
}
