// Every chart of the viewer is readable and true, whatever its values: each
// axis has two labels at least, each a whole multiple of its step with at
// most six significant digits and shown whole, every drawn point lies inside
// the plot where the labels say its value lies (its mark too), the right
// axis draws no grid lines between the left one's, and both curves show
// where they coincide.
#include "graph_test_support.h"
#include "support/ChartLabels.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineSeries>
#include <QScatterSeries>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace graphtest;

namespace readable {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ReadableCase {
    const char* name;
    std::vector<double> megahertz;
    std::vector<complexd> z;
    std::uint8_t scaleMode = 0;  // 1 log y, 2 log x, 3 both
    bool equalScales = false;
    bool points = false;  // Show Points
};

void PrintTo(const ReadableCase& c, std::ostream* os) { *os << c.name; }

std::vector<complexd> Z(std::initializer_list<std::pair<double, double>> values)
{
    std::vector<complexd> out;
    for (const auto& [r, x] : values)
        out.emplace_back(r, x);
    return out;
}

// Significant digits of a label ("0.300001" 6, "1.5E9" 2, "500000" 1).
int SignificantDigits(const QString& label)
{
    QString m = label.section(QLatin1Char('E'), 0, 0);
    m.remove(QLatin1Char('-'));
    const bool point = m.contains(QLatin1Char('.'));
    m.remove(QLatin1Char('.'));
    while (m.startsWith(QLatin1Char('0')))
        m.remove(0, 1);
    if (!point)
        while (m.endsWith(QLatin1Char('0')))
            m.chop(1);
    return static_cast<int>(m.size());
}

// A drawn number label: value and its centre along the axis.
std::vector<chartlabels::DrawnLabel> Drawn(TChart& chart, chartlabels::Side side)
{
    return chartlabels::LabelsAt(&chart, side);
}

class ChartReadable : public ViewerTest, public ::testing::WithParamInterface<ReadableCase> {
protected:
    ChartReadable()
    {
        Start();
        window->resize(842, 640);
        window->show();
        QApplication::processEvents();
    }

    // The labels of one axis: two at least, distinct, finite numbers, each a
    // whole multiple of the step between them with six significant digits at
    // most, and all of them drawn whole where their values lie (a log axis
    // by the logarithm).
    void ExpectReadableAxis(ChartAxis axis, chartlabels::Side side, bool logarithmic,
                            const std::vector<QXYSeries*>& series)
    {
        TChart& chart = *window->Chart1;
        const QStringList labels = chart.TickLabels(axis);
        SCOPED_TRACE(labels.join(QStringLiteral(" | ")).toStdString());
        ASSERT_GE(labels.size(), 2);
        std::vector<double> values;
        for (const QString& l : labels) {
            bool ok = false;
            const double v = l.toDouble(&ok);
            EXPECT_TRUE(ok && std::isfinite(v)) << l.toStdString();
            EXPECT_FALSE(l.startsWith(QStringLiteral("-0")) && v == 0.0) << l.toStdString();
            EXPECT_LE(SignificantDigits(l), 6) << l.toStdString();
            values.push_back(v);
        }
        QStringList unique = labels;
        unique.removeDuplicates();
        EXPECT_EQ(unique.size(), labels.size());
        double least = kInf;
        for (std::size_t i = 1; i < values.size(); ++i)
            least = std::min(least, std::fabs(values[i] - values[i - 1]));
        ASSERT_GT(least, 0.0);
        // The step: a linear axis's difference of neighbours; a logarithmic
        // axis's labels are whole multiples of the power of ten of the
        // smallest difference.
        const double unit = std::pow(10.0, std::floor(std::log10(least) + 1e-9));
        const double mantissa = std::round(least / unit);
        if (!logarithmic) {
            EXPECT_TRUE(mantissa == 1.0 || mantissa == 2.0 || mantissa == 5.0) << least;
            EXPECT_NEAR(least / unit, mantissa, 1e-6);
        }
        const double step = logarithmic ? unit : mantissa * unit;
        for (double v : values)
            EXPECT_NEAR(v / step, std::round(v / step), 1e-6) << v << " step " << step;

        // As drawn: every label whole, at the place of its value.
        const std::vector<chartlabels::DrawnLabel> drawn = Drawn(chart, side);
        QStringList drawnTexts;
        for (const auto& d : drawn)
            drawnTexts << d.text;
        QStringList sorted = labels;
        std::sort(sorted.begin(), sorted.end());
        std::sort(drawnTexts.begin(), drawnTexts.end());
        EXPECT_EQ(drawnTexts, sorted);
        ASSERT_GE(drawn.size(), 2u);
        const auto f = [logarithmic](double v) { return logarithmic ? std::log10(v) : v; };
        const auto& a = drawn.front();
        const auto& b = drawn.back();
        ASSERT_NE(a.at, b.at);
        const double perPixel = (f(b.value) - f(a.value)) / (b.at - a.at);
        const auto valueAt = [&](double at) { return f(a.value) + (at - a.at) * perPixel; };
        for (const auto& d : drawn)
            EXPECT_NEAR(valueAt(d.at), f(d.value), std::fabs(perPixel) * 1.5)
                << d.text.toStdString();

        // Every point where its value lies, its mark whole inside the plot.
        const QRectF plot = chart.chart()->plotArea();
        for (QXYSeries* s : series) {
            const double inset = s->pointsVisible() ? TChart::kMarkSize / 2.0 - 1.0 : -0.5;
            for (const QPointF& p : s->points()) {
                ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
                const QPointF at = chart.chart()->mapToPosition(p, s);
                EXPECT_TRUE(plot.adjusted(inset, inset, -inset, -inset).contains(at))
                    << p.x() << ", " << p.y() << " at " << at.x() << ", " << at.y();
                const double value = side == chartlabels::Side::Bottom ? p.x() : p.y();
                EXPECT_NEAR(valueAt(side == chartlabels::Side::Bottom ? at.x() : at.y()), f(value),
                            std::fabs(perPixel) * 1.5);
            }
        }
    }
};

TEST_P(ChartReadable, EveryAxisReadsTrueAndEveryCurveShows)
{
    const ReadableCase& c = GetParam();
    TwoPlots = 1;
    ScaleMode = c.scaleMode;
    EqualScales = c.equalScales ? 1 : 0;
    ShowPoints = c.points ? 1 : 0;
    window->ApplyChartSettings();
    Load(ImpedanceSweep(c.megahertz, c.z));
    window->PlotItem("RealPart1")->trigger();
    QApplication::processEvents();
    TChart& chart = *window->Chart1;
    ASSERT_TRUE(chart.AxisVisible(ChartAxis::Right));
    QXYSeries* rin = window->Series1->Line();
    QXYSeries* xin = window->Series2->Line();
    const bool logX = c.scaleMode >= 2;
    const bool logY = c.scaleMode == 1 || c.scaleMode == 3;
    using chartlabels::Side;
    {
        SCOPED_TRACE("bottom");
        ExpectReadableAxis(ChartAxis::Bottom, Side::Bottom, logX, {rin, xin});
    }
    {
        SCOPED_TRACE("left");
        ExpectReadableAxis(ChartAxis::Left, Side::Left, logY,
                           c.equalScales ? std::vector<QXYSeries*>{rin, xin}
                                         : std::vector<QXYSeries*>{rin});
    }
    {
        SCOPED_TRACE("right");
        ExpectReadableAxis(ChartAxis::Right, Side::Right, logY,
                           c.equalScales ? std::vector<QXYSeries*>{}
                                         : std::vector<QXYSeries*>{xin});
    }

    // Horizontal grid lines only at the left axis's labels.
    const QRectF plot = chart.chart()->plotArea();
    const auto left = Drawn(chart, Side::Left);
    for (QGraphicsItem* item : chart.scene()->items()) {
        auto* line = dynamic_cast<QGraphicsLineItem*>(item);
        if (!line || !line->isVisible())
            continue;
        const QLineF l =
            line->mapToScene(line->line().p1()) == QPointF()
                ? line->line()
                : QLineF(line->mapToScene(line->line().p1()), line->mapToScene(line->line().p2()));
        const QPointF p1 = chart.chart()->mapFromScene(l.p1());
        const QPointF p2 = chart.chart()->mapFromScene(l.p2());
        if (std::fabs(p1.y() - p2.y()) > 0.5 || std::fabs(p2.x() - p1.x()) < 0.9 * plot.width())
            continue;
        if (p1.y() < plot.top() + 1.0 || p1.y() > plot.bottom() - 1.0)
            continue;  // the frame and the axis lines
        const bool atLabel = std::any_of(left.begin(), left.end(), [&](const auto& d) {
            return std::fabs(d.at - p1.y()) < 1.5;
        });
        EXPECT_TRUE(atLabel) << "grid line at " << p1.y();
    }

    // Both curves show: pixels of each colour inside the plot.
    const QImage image = chart.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect area = chart.mapFromScene(plot).boundingRect();
    for (TLineSeries* s : {window->Series1, window->Series2}) {
        const QColor want = s->Color();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor got = image.pixelColor(QPoint(x, y) * ratio);
                if (std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                        std::abs(got.blue() - want.blue()) <
                    60)
                    ++count;
            }
        EXPECT_GE(count, 12) << "series in " << want.name().toStdString();
    }
}

const ReadableCase kReadableCases[] = {
    {"OnePoint", {30.0}, Z({{31.64, -12.37}})},
    {"TwoPoints", {14.0, 14.35}, Z({{31.64, -12.37}, {35.2, 9.8}})},
    {"TwoPointsShown", {14.0, 14.35}, Z({{31.64, -12.37}, {35.2, 9.8}}), 0, false, true},
    {"Flat", {7.0, 7.1, 7.2}, Z({{50.0, 2.21795e-14}, {50.0, 2.21795e-14}, {50.0, 2.21795e-14}})},
    {"NearFlat",
     {7.0, 7.1, 7.2},
     Z({{0.3, 12.0}, {0.3 + 2e-9, 12.0 + 1e-8}, {0.3 + 1e-9, 12.0 - 1e-8}}),
     0,
     false,
     true},
    {"BelowOneBillionth",
     {1.0, 2.0, 3.0},
     Z({{3e-10, -2e-12}, {7e-10, 5e-12}, {5e-10, 1e-12}}),
     0,
     false,
     true},
    {"AboveOneBillion",
     {1.0, 2.0, 3.0},
     Z({{1.0, -2e9}, {2.0e9, -1e9}, {1.5e9, -1.5e9}}),
     0,
     false,
     true},
    {"MixedSigns",
     {0.5, 1.0, 1.5, 2.0},
     Z({{-5.0, -1000.0}, {7.0, 2000.0}, {0.0, 0.0}, {-0.25, 1500.0}})},
    {"Decades",
     {1.0, 10.0, 100.0, 1000.0},
     Z({{0.1, 5.0}, {10.0, 50.0}, {1000.0, 500.0}, {2.0, 5000.0}}),
     3,
     false,
     true},
    {"NarrowerThanADecadeOnLog",
     {13.9, 14.0, 14.1, 14.2, 14.3, 14.4, 14.5},
     Z({{40.0, 3.0}, {42.0, 3.5}, {45.0, 4.1}, {48.0, 4.6}, {52.0, 5.0}, {56.0, 5.4}, {60.0, 5.9}}),
     3},
    {"EqualScales", {13.9, 14.2, 14.5}, Z({{30.0, -10.0}, {35.0, 5.0}, {40.0, 20.0}}), 0, true},
    {"CoincidingOnEqualScales",
     {13.9, 14.2, 14.5},
     Z({{30.0, 30.0}, {35.0, 35.0}, {40.0, 40.0}}),
     0,
     true,
     true},
};

// Points holding an infinity or a NaN are neither drawn nor scaled: the
// axes fit the finite points and no label reads "inf" or "nan".
TEST(ChartNotFinite, PointsThatAreNoNumbersAreLeftOut)
{
    TChart chart;
    chart.resize(600, 400);
    const double nan = std::nan("");
    const std::vector<QPointF> points = {{1.0, 10.0}, {2.0, kInf},  {3.0, 20.0}, {4.0, nan},
                                         {kInf, 5.0}, {5.0, -kInf}, {6.0, 15.0}};
    for (const QPointF& p : points) {
        chart.Series1->AddXY(p.x(), p.y(), Qt::blue);
        chart.Series2->AddXY(p.x(), -p.y(), Qt::red);
    }
    chart.Series1->SetMarksVisible(true);
    chart.Refresh();
    for (TLineSeries* s : {chart.Series1, chart.Series2}) {
        EXPECT_EQ(s->Line()->count(), 3);
        for (const QPointF& p : s->Line()->points())
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        for (const QPointF& p : s->Marks()->points())
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
    EXPECT_EQ(chart.AxisRange(ChartAxis::Bottom), std::make_pair(1.0, 6.0));
    EXPECT_EQ(chart.AxisRange(ChartAxis::Left), std::make_pair(10.0, 20.0));
    EXPECT_EQ(chart.AxisRange(ChartAxis::Right), std::make_pair(-20.0, -10.0));
    for (ChartAxis a : {ChartAxis::Bottom, ChartAxis::Left, ChartAxis::Right})
        for (const QString& l : chart.TickLabels(a)) {
            EXPECT_FALSE(l.contains("inf", Qt::CaseInsensitive) ||
                         l.contains("nan", Qt::CaseInsensitive))
                << l.toStdString();
            EXPECT_NE(l, "-0");
        }
}

// Seeded random series of every size and spread, on a linear and on a
// logarithmic axis: each axis still covers its data, with two distinct
// labels at least, inside its range, of six significant digits at most.
TEST(ChartRandomSeries, EveryAxisCoversItsDataWithReadableLabels)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    TChart chart;
    chart.resize(600, 400);
    for (int trial = 0; trial < 300; ++trial) {
        const double size = std::pow(10.0, -12.0 + 24.0 * unit(random));
        const double spread = std::pow(10.0, -10.0 * unit(random));
        const bool logarithmic = trial % 3 == 0;
        const double sign = !logarithmic && unit(random) < 0.3 ? -1.0 : 1.0;
        const int n = 1 + static_cast<int>(unit(random) * 6);
        chart.SetLogarithmic(ChartAxis::Left, logarithmic);
        chart.Series1->Clear();
        chart.Series2->Clear();
        chart.Series1->SetPointerVisible(trial % 2 == 0);
        double lo = kInf, hi = -kInf;
        for (int i = 0; i < n; ++i) {
            const double y = sign * size * (1.0 + spread * (unit(random) - 0.5));
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            chart.Series1->AddXY(i, y, Qt::blue);
        }
        chart.Refresh();
        SCOPED_TRACE(std::to_string(trial) + ": " + std::to_string(lo) + " .. " +
                     std::to_string(hi) + (logarithmic ? " log" : ""));
        const auto [axisLo, axisHi] = chart.AxisRange(ChartAxis::Left);
        EXPECT_LE(axisLo, lo);
        EXPECT_GE(axisHi, hi);
        const QStringList labels = chart.TickLabels(ChartAxis::Left);
        ASSERT_GE(labels.size(), 2) << labels.join(" | ").toStdString();
        QStringList unique = labels;
        unique.removeDuplicates();
        EXPECT_EQ(unique.size(), labels.size());
        for (const QString& l : labels) {
            const double v = l.toDouble();
            EXPECT_LE(SignificantDigits(l), 6) << l.toStdString();
            EXPECT_GE(v, axisLo - 1e-6 * (axisHi - axisLo)) << l.toStdString();
            EXPECT_LE(v, axisHi + 1e-6 * (axisHi - axisLo)) << l.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plots, ChartReadable, ::testing::ValuesIn(kReadableCases),
                         [](const ::testing::TestParamInfo<ReadableCase>& info) {
                             return std::string(info.param.name);
                         });

// Every bottom label fits between its neighbours: half of each of two
// neighbours' widths (in the labels' font) within the distance of their
// ticks, none cut short, each a number. One point from 1 Hz to 1 GHz (one
// at 5E-5 MHz once read "0.0000..." under every tick) and sweeps down to a
// relative width of 1e-12 (7.75662E-3 lost its exponent), on a linear and a
// logarithmic axis, at two sizes.
TEST(ChartLabelRoom, EveryBottomLabelFitsBetweenItsNeighbours)
{
    TChart chart;
    for (const QSize size : {QSize(842, 500), QSize(420, 300)}) {
        chart.resize(size);
        chart.show();
        for (const double megahertz : {1e-6, 3.5e-5, 5e-5, 6.6e-5, 7.75662e-3, 1.4e1, 1e3})
            for (const double width : {0.0, 1e-12, 1e-10, 1e-8, 1e-6, 1e-3, 1.0})
                for (const bool logarithmic : {false, true}) {
                    chart.SetLogarithmic(ChartAxis::Bottom, logarithmic);
                    chart.Series1->Clear();
                    chart.Series2->Clear();
                    const int n = width == 0.0 ? 1 : 5;
                    for (int i = 0; i < n; ++i)
                        chart.Series1->AddXY(megahertz * (1.0 + width * i / 4.0), 1.0 + i,
                                             Qt::blue);
                    chart.Refresh();
                    QApplication::processEvents();
                    QApplication::processEvents();
                    const QRectF plot = chart.chart()->plotArea();
                    struct Label {
                        QString text;
                        double at;
                        double width;
                    };
                    std::vector<Label> labels;
                    for (QGraphicsItem* item : chart.scene()->items()) {
                        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                        if (!text || !text->isVisible())
                            continue;
                        const QPointF centre =
                            chart.chart()->mapFromScene(text->sceneBoundingRect().center());
                        const QString t = text->toPlainText();
                        if (centre.y() <= plot.bottom() + 3.0 || t.trimmed().isEmpty())
                            continue;
                        labels.push_back(
                            {t, centre.x(), QFontMetricsF(text->font()).horizontalAdvance(t)});
                    }
                    std::sort(labels.begin(), labels.end(),
                              [](const Label& a, const Label& b) { return a.at < b.at; });
                    const std::string where =
                        std::to_string(megahertz) + " MHz, " + std::to_string(width) + " wide, " +
                        (logarithmic ? "log, " : "lin, ") + std::to_string(size.width()) + " px";
                    ASSERT_FALSE(labels.empty()) << where;
                    for (std::size_t i = 0; i < labels.size(); ++i) {
                        bool number = false;
                        labels[i].text.toDouble(&number);
                        EXPECT_TRUE(number) << where << ": " << labels[i].text.toStdString();
                        if (i > 0) {
                            EXPECT_GE(labels[i].at - labels[i - 1].at,
                                      0.5 * (labels[i].width + labels[i - 1].width))
                                << where << ": " << labels[i - 1].text.toStdString() << " and "
                                << labels[i].text.toStdString();
                        }
                    }
                }
    }
    chart.grab().save(QDir::temp().filePath(QStringLiteral("velmor_graph_label_room.png")));
}

}  // namespace readable
