// The four charts of the Plots tab draw every point where their axes'
// labels say it is: the labels read back from the drawn scene lie on one
// straight scale (each names the tick it stands at), no two read alike, and
// each point, mapped through the chart, sits at the place of its value on
// that scale. One point, two points, a sweep and flat series; and a point of
// each series of a two-series chart shows where the two meet.
#include "results_test_support.h"

#include "results/ChartReadable.h"
#include "results/ResultsPages.h"
#include "support/ChartLabels.h"
#include "widgets/AxisTicks.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace resultstest;
using chartlabels::ExpectPointsWhereTheLabelsSay;
using chartlabels::Side;
using chartreadable::ExpectReadableAxis;
using chartreadable::ExpectSpreadShows;
using chartreadable::PixelsNear;

namespace {

// The six filled series by number, with the chart and side each is drawn on.
struct SeriesPlace {
    int number;
    int chart;
    bool right;
};
const SeriesPlace kSeries[6] = {{1, 1, false}, {2, 1, true},  {3, 2, false},
                                {5, 3, false}, {7, 4, false}, {8, 4, true}};

// The values of the filled series at each frequency: Rin, Xin, VSWR, gain,
// F/R and F/B.
struct ChartCase {
    const char* label;
    std::vector<double> frequencies;
    std::vector<std::vector<double>> values;  // per series, per frequency
};

class ChartPage : public ResultsTest {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        resultsTab = std::make_unique<QWidget>();
        plotsTab = std::make_unique<QWidget>();
        pages = new ResultsPages(resultsTab.get(), plotsTab.get());
        plotsTab->resize(1200, 640);
        plotsTab->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        plotsTab.reset();
        resultsTab.reset();
        ResultsTest::TearDown();
    }

    // Fills the six series as a refresh does and has the charts rescaled
    // through the frequency scale's buttons (Log, then Lin).
    void Fill(const ChartCase& c)
    {
        for (int k = 0; k < 6; ++k) {
            ChartSeries& s = pages->Filled(kSeries[k].number);
            s.BeginFill();
            for (std::size_t f = 0; f < c.frequencies.size(); ++f)
                s.Add(c.frequencies[f], c.values[static_cast<std::size_t>(k)][f],
                      static_cast<int>(f));
            s.Commit();
        }
        // Ticking "Points" twice gives every series its look again.
        pages->CheckBox_Points->click();
        pages->CheckBox_Points->click();
        pages->RadioGroup_FreqScale->Button(1)->click();
        pages->RadioGroup_FreqScale->Button(0)->click();
        // The replaced frequency axes go, as the event loop lets them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> resultsTab;
    std::unique_ptr<QWidget> plotsTab;
    ResultsPages* pages = nullptr;
};

class ChartAxes : public ChartPage, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartAxes, EveryAxisReadsRoundAndEveryPointSitsWhereItsLabelsSay)
{
    const ChartCase& c = GetParam();
    Fill(c);
    // Each frequency scale, with own scales and with " Eq. Scales" ticked:
    // the right axes of the impedance and ratio charts then take the left
    // axes' scale.
    for (const bool logarithmic : {false, true})
        for (const bool equal : {false, true}) {
            if (pages->CheckBox_EqualY->isChecked() != equal)
                pages->CheckBox_EqualY->click();
            pages->RadioGroup_FreqScale->Button(logarithmic ? 1 : 0)->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            SCOPED_TRACE(logarithmic ? "log scale" : "linear scale");
            SCOPED_TRACE(equal ? "equal scales" : "own scales");
            for (int chart = 1; chart <= 4; ++chart) {
                SCOPED_TRACE(chart);
                QChartView* view = pages->Chart(chart);
                std::vector<QXYSeries*> left;
                std::vector<QXYSeries*> right;
                std::vector<QXYSeries*> all;
                for (const SeriesPlace& s : kSeries)
                    if (s.chart == chart) {
                        QLineSeries* series = pages->Filled(s.number).Series();
                        (s.right && !equal ? right : left).push_back(series);
                        all.push_back(series);
                    }
                {
                    SCOPED_TRACE("left");
                    ExpectReadableAxis(view, Side::Left, left, false);
                    if (!equal)
                        ExpectSpreadShows(view, left, 1.0 / 3.0);
                }
                const QValueAxis* r = pages->RightAxis(chart);
                const QValueAxis* l = pages->LeftAxis(chart);
                if (r->labelsVisible() && r->labelsBrush().color().alpha() > 0) {
                    SCOPED_TRACE("right");
                    ExpectReadableAxis(view, Side::Right, right, false);
                    ExpectSpreadShows(view, right, 0.2);
                    // The right axis's ticks (and grid lines) lie at the left
                    // axis's: none between two of the left's.
                    const auto leftLabels = chartlabels::LabelsAt(view, Side::Left);
                    const auto rightLabels = chartlabels::LabelsAt(view, Side::Right);
                    ASSERT_EQ(leftLabels.size(), rightLabels.size());
                    for (std::size_t i = 0; i < leftLabels.size(); ++i)
                        EXPECT_NEAR(leftLabels[i].at, rightLabels[i].at, 1.0)
                            << rightLabels[i].text.toStdString();
                } else {
                    // An unlabelled right axis names nothing: its ticks (and
                    // the grid lines it draws) are those the left axis
                    // labels, and the right axes of the VSWR and gain charts
                    // draw no grid at all.
                    SCOPED_TRACE("right, unlabelled");
                    EXPECT_TRUE(equal || chart == 2 || chart == 3);
                    if (chart == 2 || chart == 3) {
                        EXPECT_FALSE(r->isGridLineVisible());
                    }
                    EXPECT_EQ(r->min(), l->min());
                    EXPECT_EQ(r->max(), l->max());
                    const auto* rc = qobject_cast<const QCategoryAxis*>(r);
                    const auto* lc = qobject_cast<const QCategoryAxis*>(l);
                    ASSERT_TRUE(rc && lc);
                    EXPECT_EQ(const_cast<QCategoryAxis*>(rc)->categoriesLabels(),
                              const_cast<QCategoryAxis*>(lc)->categoriesLabels());
                }
                // A right axis's title is never cut to an ellipsis.
                for (QGraphicsItem* item : view->scene()->items())
                    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                        text && text->isVisible()) {
                        EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("...")) ||
                                     text->toPlainText().contains(QChar(0x2026)))
                            << text->toPlainText().toStdString();
                        EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("inf"),
                                                                  Qt::CaseInsensitive))
                            << text->toPlainText().toStdString();
                    }
                {
                    SCOPED_TRACE("bottom");
                    ExpectReadableAxis(view, Side::Bottom, all, logarithmic);
                }
                // Every series shows: pixels of its colour inside the plot.
                const QImage image = view->grab().toImage();
                const QRect plot =
                    view->mapFromScene(view->chart()->mapToScene(view->chart()->plotArea()))
                        .boundingRect()
                        .adjusted(1, 1, -1, -1);
                for (QXYSeries* s : all) {
                    if (s->count() == 0)
                        continue;
                    EXPECT_GE(PixelsNear(image, plot, s->pen().color()), 8)
                        << s->objectName().toStdString();
                }
                if (chart == 1 && logarithmic && equal)
                    image.save(QDir::temp().filePath(
                        QStringLiteral("velmor_chart_case_%1.png")
                            .arg(QString::fromStdString(testsupport::TestNamePart(c.label)))));
            }
        }
}

// A sweep of n frequencies from f0 in steps of df, with each series' value
// at each of them from `value(series, i)`.
template <typename F>
ChartCase Sweep(const char* label, int n, double f0, double df, F value)
{
    ChartCase c{label, {}, std::vector<std::vector<double>>(6)};
    for (int i = 0; i < n; ++i) {
        c.frequencies.push_back(f0 + df * i);
        for (int k = 0; k < 6; ++k)
            c.values[static_cast<std::size_t>(k)].push_back(value(k, i));
    }
    return c;
}

std::vector<ChartCase> Cases()
{
    std::vector<ChartCase> cases = {
        // The half-wave dipole of one frequency: its F/R is rounding noise.
        {"one frequency with a ratio within rounding of zero",
         {30.0},
         {{31.64}, {-12.37}, {1.6}, {2.15}, {2.21795e-14}, {0.0}}},
        {"two frequencies",
         {14.0, 14.35},
         {{31.64, 35.2}, {-12.37, 9.8}, {1.6, 1.42}, {6.8932, 6.9279}, {12.5, 13.1}, {9.0, 8.7}}},
        {"flat series",
         {13.9, 14.0, 14.1, 14.2},
         {{50.0, 50.0, 50.0, 50.0},
          {-3.5, -3.5, -3.5, -3.5},
          {1.0, 1.0, 1.0, 1.0},
          {-1.25, -1.25, -1.25, -1.25},
          {0.0, 0.0, 0.0, 0.0},
          {2.21795e-14, 2.21795e-14, 2.21795e-14, 2.21795e-14}}},
        {"a flat pair of ratios within rounding of zero and of each other",
         {7.0, 7.1},
         {{73.0, 73.0 + 1e-12}, {42.5, 42.5}, {1.5, 1.5}, {2.1, 2.1}, {1e-14, -3e-14}, {0.0, 0.0}}},
    };
    // Values below 1e-9 of either sign that the run resolved (the radiation
    // resistance of a 1 m dipole at 150 to 300 Hz), and series flat but for
    // their last digits.
    cases.push_back(Sweep("values below a billionth", 6, 1.5e-4, 3e-5, [](int k, int i) {
        const double t = 1.0 + 0.2 * i;
        const double values[6] = {6.6e-11 * t * t, -2.1e-10 * t, 1.0 + 3e-11 * i,
                                  -4e-10 * t,      5e-10 * t,    -6.1e-10 + 1.7e-10 * i};
        return values[k];
    }));
    cases.push_back(Sweep("near flat series", 4, 13.9, 0.1, [](int k, int i) {
        const double values[6] = {50.0 * (1.0 + 1e-6 * i),  1e-10 * (1.0 - 3e-6 * i),
                                  1.5 + 2e-5 * i,           2.15 * (1.0 + 4e-9 * i),
                                  -7e-3 * (1.0 + 1e-5 * i), 30.0 + 1e-4 * (i % 2)};
        return values[k];
    }));
    cases.push_back(Sweep("a sweep of 13.9 to 14.5 MHz", 13, 13.9, 0.05, [](int k, int i) {
        const double t = i / 12.0;
        const double values[6] = {28.0 + 7.0 * t,      -40.0 + 100.0 * t * t, 1.2 + 0.8 * t,
                                  6.8932 + 0.0347 * t, 11.0 - 2.0 * t,        8.0 + t};
        return values[k];
    }));
    // Values of one sign over decades, and an S11 in decibels.
    cases.push_back(Sweep("values over decades", 5, 1.0, 2.0, [](int k, int i) {
        const double values[6] = {0.002 * std::pow(10.0, i),
                                  -3.7 * std::pow(10.0, i),
                                  -0.5 - 6.0 * i,
                                  1e6 * (i + 1),
                                  -2.0 + i,
                                  1e-3 * i};
        return values[k];
    }));
    // Values above a billion: a VSWR from 1 to 2e9 (a short dipole whose
    // resistance is rounding noise), Xin in the millions of ohms below
    // zero, and gains and ratios far from zero.
    cases.push_back(Sweep("values above a billion", 5, 1.0, 2.25, [](int k, int i) {
        const double values[6] = {1.2e-7 + 3e-9 * i, -7e6 - 2.5e5 * i, 1.0 + 5e8 * i * i,
                                  3e9 + 1e9 * i,     -4e10 * i,        7.5e11 - 1e11 * i};
        return values[k];
    }));
    cases.push_back(Sweep("mixed signs", 7, 3.5, 0.05, [](int k, int i) {
        const double t = i - 3.0;
        const double values[6] = {-2.0 + t, 40.0 * t, 1.0 + t * t, -0.3 * t, 0.01 * t * t - 0.02,
                                  -1e4 * t};
        return values[k];
    }));
    // An Rin of 0.3 ohm varying by 2e-9 ohm over a band.
    cases.push_back(Sweep("near flat by two billionths", 5, 13.9, 0.15, [](int k, int i) {
        const double values[6] = {0.3 + 5e-10 * i, -1200.0 + 1e-7 * i, 1.0 + 1e-10 * i,
                                  2.15 + 3e-9 * i, 11.5 - 4e-8 * i,    11.5 - 4e-8 * i};
        return values[k];
    }));
    // Two series of one shape on a two-axis chart: the one drawn first
    // shows beside the other.
    cases.push_back(Sweep("both series of one shape", 13, 13.9, 0.05, [](int k, int i) {
        const double t = i / 12.0;
        const double values[6] = {
            30.0 + 10.0 * t, 30.0 + 10.0 * t, 1.2 + 0.8 * t, 2.1 + 0.1 * t, 0.0, 0.0};
        return values[k];
    }));
    // Points with no finite value are left out of the series and the scale.
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        cases.push_back(Sweep("values not finite", 6, 10.0, 1.0, [=](int k, int i) {
            const double values[6] = {i == 2 ? inf : 50.0 + i, i == 0 ? nan : -3.0 * i,
                                      i == 5 ? inf : 1.5,      i == 1 ? -inf : 2.0 - i,
                                      i == 3 ? inf : 20.0,     i == 4 ? -0.0 : 1e-3 * i};
            return values[k];
        }));
    }
    // Random sweeps (seeded): values of either sign and any size.
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    static const char* const kRandom[] = {"random sweep 1", "random sweep 2", "random sweep 3",
                                          "random sweep 4", "random sweep 5", "random sweep 6"};
    for (const char* label : kRandom) {
        const int n = 1 + static_cast<int>(unit(random) * 9.0);
        const double f0 = std::pow(10.0, unit(random) * 4.0 - 1.0);
        const double df = f0 * unit(random) * 0.1;
        std::vector<std::vector<double>> values(6);
        for (auto& v : values) {
            const double centre = (unit(random) - 0.5) * std::pow(10.0, unit(random) * 8.0 - 3.0);
            const double spread = std::abs(centre) * unit(random) + unit(random);
            for (int i = 0; i < n; ++i)
                v.push_back(centre + spread * (unit(random) - 0.5));
        }
        cases.push_back(Sweep(label, n, f0, df, [&values](int k, int i) {
            return values[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
        }));
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, ChartAxes, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ChartCase>& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

// Counts the pixels of exactly `colour` within `reach` of `centre`.
int PixelsOf(const QImage& image, QPoint centre, int reach, QColor colour)
{
    int count = 0;
    for (int y = centre.y() - reach; y <= centre.y() + reach; ++y)
        for (int x = centre.x() - reach; x <= centre.x() + reach; ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
    return count;
}

// One frequency puts the points of a two-series chart in the middle of both
// axes, on one pixel: the point of the series drawn first shows around the
// other's.
TEST_F(ChartPage, BothPointsOfATwoSeriesChartShow)
{
    const ChartCase c = Cases().front();
    ASSERT_EQ(c.frequencies.size(), 1u);
    Fill(c);
    struct Pair {
        int chart;
        int under;
        int over;
    };
    for (const Pair& pair : {Pair{1, 1, 2}, Pair{4, 7, 8}}) {
        SCOPED_TRACE(pair.chart);
        QChartView* view = pages->Chart(pair.chart);
        QLineSeries* under = pages->Filled(pair.under).Series();
        QLineSeries* over = pages->Filled(pair.over).Series();
        ASSERT_TRUE(under->pointsVisible());
        ASSERT_TRUE(over->pointsVisible());
        const QImage image = view->grab().toImage();
        image.save(
            QDir::temp().filePath(QStringLiteral("velmor_chart%1_one_point.png").arg(pair.chart)));
        for (QLineSeries* s : {under, over}) {
            const QPointF inChart = view->chart()->mapToPosition(s->at(0), s);
            const QPoint at = view->mapFromScene(view->chart()->mapToScene(inChart));
            EXPECT_GE(PixelsOf(image, at, 6, s->pen().color()), 4) << s->objectName().toStdString();
        }
    }
}

// Every frequency label of the four charts fits between its neighbours:
// half of each of two neighbours' widths (in the labels' font) within the
// distance of their ticks, none cut short, each a number. One frequency
// from 1 Hz to 1 GHz (a run at 35 Hz once read "0.0000..." under every
// tick), and sweeps down to a relative width of 1e-12, on a laptop's page
// and on a small one.
TEST_F(ChartPage, EveryFrequencyLabelFitsBetweenItsNeighbours)
{
    std::vector<ChartCase> cases;
    const auto flat = [](int k, int) { return 1.0 + k; };
    for (const double hertz :
         {1.0, 35.0, 60.0, 66.0, 123.456, 5e3, 7.75662e3, 1e5, 3.5e6, 1.4e7, 1e8, 5e8, 1e9})
        cases.push_back(Sweep("one frequency", 1, hertz * 1e-6, 0.0, flat));
    for (const double hertz : {1.0, 35.0, 7.75662e3, 1.4e7, 1e9})
        for (const double width : {1e-12, 1e-10, 1e-8, 1e-6, 1e-3, 1.0})
            cases.push_back(Sweep("sweep", 5, hertz * 1e-6, hertz * 1e-6 * width / 4.0, flat));
    for (const QSize size : {QSize(1200, 640), QSize(640, 420)}) {
        plotsTab->resize(size);
        QApplication::processEvents();
        for (const ChartCase& c : cases) {
            Fill(c);
            for (const bool logarithmic : {false, true}) {
                pages->RadioGroup_FreqScale->Button(logarithmic ? 1 : 0)->click();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
                QApplication::processEvents();
                for (int chart = 1; chart <= 4; ++chart) {
                    QChartView* view = pages->Chart(chart);
                    const QRectF plot = view->chart()->plotArea();
                    struct Label {
                        QString text;
                        double at;
                        double width;
                    };
                    std::vector<Label> labels;
                    for (QGraphicsItem* item : view->scene()->items()) {
                        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                        if (!text || !text->isVisible())
                            continue;
                        const QPointF centre =
                            view->chart()->mapFromScene(text->sceneBoundingRect().center());
                        if (centre.y() <= plot.bottom() + 3.0)
                            continue;
                        const QString t = text->toPlainText();
                        if (t.trimmed().isEmpty())
                            continue;
                        labels.push_back(
                            {t, centre.x(), QFontMetricsF(text->font()).horizontalAdvance(t)});
                    }
                    std::sort(labels.begin(), labels.end(),
                              [](const Label& a, const Label& b) { return a.at < b.at; });
                    const std::string where =
                        std::to_string(c.frequencies.front()) + " MHz, " + c.label + ", " +
                        std::to_string(c.frequencies.back() - c.frequencies.front()) + " wide, " +
                        (logarithmic ? "log" : "lin") + ", chart " + std::to_string(chart) + ", " +
                        std::to_string(size.width()) + " px";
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
        }
    }
    plotsTab->resize(1200, 640);
    QApplication::processEvents();
    Fill(cases[1]);
    pages->Chart(1)->grab().save(QDir::temp().filePath(QStringLiteral("velmor_chart_35hz.png")));
}

// A ratio chart whose ratios are all left out spans the run's frequencies,
// not 1 to 10, and says why it is empty; a chart with its points says
// nothing.
TEST_F(ChartPage, AnEmptyRatioChartShowsTheRunsFrequenciesAndSaysWhy)
{
    ChartCase c = Sweep("ratios left out", 3, 14.0, 0.1, [](int k, int i) { return 1.0 + k + i; });
    c.values[4].clear();
    c.values[5].clear();
    for (int k = 0; k < 6; ++k) {
        ChartSeries& s = pages->Filled(kSeries[k].number);
        s.BeginFill();
        for (std::size_t f = 0; f < c.values[static_cast<std::size_t>(k)].size(); ++f)
            s.Add(c.frequencies[f], c.values[static_cast<std::size_t>(k)][f], static_cast<int>(f));
        s.Commit();
    }
    pages->CheckBox_Points->click();
    pages->CheckBox_Points->click();
    for (const bool logarithmic : {true, false}) {
        pages->RadioGroup_FreqScale->Button(logarithmic ? 1 : 0)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QChartView* view = pages->Chart(4);
        const auto labels = chartlabels::LabelsAt(view, Side::Bottom);
        ASSERT_GE(labels.size(), 2u);
        for (const auto& l : labels) {
            EXPECT_GE(l.value, 13.5) << l.text.toStdString();
            EXPECT_LE(l.value, 14.7) << l.text.toStdString();
        }
        auto* empty = view->findChild<QLabel*>(QStringLiteral("Label_ChartEmpty4"));
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_TRUE(empty->text().contains(QStringLiteral("left out"))) << logarithmic;
        EXPECT_FALSE(
            pages->Chart(1)->findChild<QLabel*>(QStringLiteral("Label_ChartEmpty1"))->isVisible());
    }
    pages->Chart(4)->grab().save(
        QDir::temp().filePath(QStringLiteral("velmor_chart_empty_ratios.png")));
    // Ratios again: the note goes.
    Fill(Cases()[1]);
    EXPECT_FALSE(
        pages->Chart(4)->findChild<QLabel*>(QStringLiteral("Label_ChartEmpty4"))->isVisible());
}

}  // namespace
