// The chart's axes: each shows the range of the curve drawn on it, with
// round ticks whose labels fit, and a zoom that can be undone.
#include "graph_test_support.h"
#include "support/ChartLabels.h"
#include "widgets/AxisTicks.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace graphtest;

namespace {

// A pattern cut over 0..360 degrees of a linearly polarised field: E-phi is
// rounding noise in quadrature, so the axial ratio is within 1e-15 of 0.
std::string LinearCut(std::uint16_t n)
{
    return PlotFile(8, [&](platform::BinaryWriter& out) {
        PatternCutRecord r;
        r.Frequency = 3e8;
        r.Distance = 1000.0;
        r.CutFlag = 1;
        r.AngleStart = 0.0;
        r.AngleStep = 2.0 * std::numbers::pi / (n - 1);
        EXPECT_TRUE(r.EphiValues.Resize(n, 1));
        EXPECT_TRUE(r.EthetaValues.Resize(n, 1));
        for (std::uint16_t i = 0; i < n; ++i) {
            r.EthetaValues.Set(complexd(1.0 + i, 0.0), i, 0);
            r.EphiValues.Set(complexd(0.0, (i % 5 - 2) * 1e-16 * (1.0 + i)), i, 0);
        }
        r.PeakDensity = n * n / 376.0;  // at the last sample's (376.7 ohm)
        r.AverageDensity = 1.0;
        r.InputPower = 10.0;
        r.FrequencyUnit = 2;
        r.LengthUnit = 3;
        r.FarFieldOption = 3;
        r.GroundType = 2;
        WritePatternCut(out, r);
    });
}

// The same cut without E-theta: a tiny field, E-phi alone within 2e-15 V/m
// of 0.
std::string TinyCut(std::uint16_t n)
{
    return PlotFile(8, [&](platform::BinaryWriter& out) {
        PatternCutRecord r;
        r.Frequency = 3e8;
        r.Distance = 1000.0;
        r.CutFlag = 1;
        r.AngleStep = 2.0 * std::numbers::pi / (n - 1);
        EXPECT_TRUE(r.EphiValues.Resize(n, 1));
        EXPECT_TRUE(r.EthetaValues.Resize(n, 1));
        for (std::uint16_t i = 0; i < n; ++i) {
            r.EthetaValues.Set(complexd(), i, 0);
            r.EphiValues.Set(complexd(0.0, (i % 5 - 2) * 1e-16 * (1.0 + i)), i, 0);
        }
        r.PeakDensity = n * n / 376.0;  // at the last sample's (376.7 ohm)
        r.AverageDensity = 1.0;
        r.InputPower = 10.0;
        r.FrequencyUnit = 2;
        r.LengthUnit = 3;
        WritePatternCut(out, r);
    });
}

std::pair<double, double> YRange(const TLineSeries& s)
{
    double lo = s.YValue(0);
    double hi = lo;
    for (int i = 1; i < s.Count(); ++i) {
        lo = std::min(lo, s.YValue(i));
        hi = std::max(hi, s.YValue(i));
    }
    return {lo, hi};
}

class ChartAxes : public ViewerTest {
protected:
    ChartAxes()
    {
        Start();
        window->resize(842, 640);
        window->show();
        QApplication::processEvents();
    }

    // Every label is a tick inside the axis's range, at a whole multiple of
    // one round step, written with no more digits than the step needs.
    void ExpectRoundTicks(ChartAxis axis)
    {
        const auto [lo, hi] = window->Chart1->AxisRange(axis);
        const QStringList labels = window->Chart1->TickLabels(axis);
        ASSERT_GE(labels.size(), 2);
        const double step = labels[1].toDouble() - labels[0].toDouble();
        const double unit = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double mantissa = std::round(step / unit);
        EXPECT_TRUE(mantissa == 1.0 || mantissa == 2.0 || mantissa == 5.0) << step;
        for (const QString& label : labels) {
            SCOPED_TRACE(label.toStdString());
            const double value = label.toDouble();
            EXPECT_GE(value, lo - step * 1e-6);
            EXPECT_LE(value, hi + step * 1e-6);
            EXPECT_NEAR(value / step, std::round(value / step), 1e-6);
            EXPECT_LE(label.size(), 6);
        }
    }
};

TEST_F(ChartAxes, TinyValuesGetTheirOwnAxisAndLabels)
{
    Load(TinyCut(9));
    window->PlotItem("RadiationPattern1")->trigger();
    const QStringList before = window->Chart1->TickLabels(ChartAxis::Left);
    window->PlotItem("Ephi1_Amplitude")->trigger();
    QApplication::processEvents();

    TChart& chart = *window->Chart1;
    EXPECT_EQ(chart.AxisTitle(ChartAxis::Left), "Amplitude [V/m]");
    const auto [lo, hi] = YRange(*window->Series1);
    ASSERT_LT(hi - lo, 1e-14);
    const auto [axisLo, axisHi] = chart.AxisRange(ChartAxis::Left);
    EXPECT_LE(axisLo, lo);
    EXPECT_GE(axisHi, hi);
    // The smallest span the chart draws, not the radiation pattern's 0..1.
    EXPECT_NEAR(axisHi - axisLo, TChart::kLeastSpan, 1e-15);
    const QStringList labels = chart.TickLabels(ChartAxis::Left);
    EXPECT_NE(labels, before);
    EXPECT_TRUE(labels.contains("0"));
    EXPECT_TRUE(labels.contains("1E-12"));
    ExpectRoundTicks(ChartAxis::Left);
}

TEST_F(ChartAxes, AxesEndAtTheData)
{
    Load(LinearCut(37));
    window->PlotItem("RadiationPattern1")->trigger();
    const auto [xLo, xHi] = window->Chart1->AxisRange(ChartAxis::Bottom);
    EXPECT_EQ(xLo, 0.0);
    EXPECT_NEAR(xHi, 360.0, 1e-9);
    const QStringList bottom = window->Chart1->TickLabels(ChartAxis::Bottom);
    EXPECT_EQ(bottom.front(), "0");
    EXPECT_EQ(bottom.back(), "350");
    const auto [lo, hi] = YRange(*window->Series1);
    EXPECT_EQ(window->Chart1->AxisRange(ChartAxis::Left), std::make_pair(lo, hi));
    ExpectRoundTicks(ChartAxis::Bottom);
    ExpectRoundTicks(ChartAxis::Left);
}

TEST_F(ChartAxes, ZoomHasRoundTicksAndAWayBack)
{
    Load(LinearCut(37));
    window->PlotItem("RadiationPattern1")->trigger();
    TChart& chart = *window->Chart1;
    const auto bottom = chart.AxisRange(ChartAxis::Bottom);
    const auto left = chart.AxisRange(ChartAxis::Left);
    EXPECT_EQ(window->ResetZoom1->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));

    struct Way {
        const char* name;
        std::function<void()> reset;
    };
    const Way ways[] = {
        {"double-click",
         [&] {
             QWidget* viewport = chart.viewport();
             const QPoint at = chart.mapFromScene(chart.chart()->plotArea().center());
             QMouseEvent event(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(viewport, &event);
         }},
        {"Reset Zoom", [&] { window->ResetZoom1->trigger(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A rectangle of odd size, as a mouse drags it.
        const QRectF area = chart.chart()->plotArea();
        chart.chart()->zoomIn(QRectF(area.left() + area.width() * 0.137,
                                     area.top() + area.height() * 0.211, area.width() * 0.413,
                                     area.height() * 0.377));
        ASSERT_NE(chart.AxisRange(ChartAxis::Bottom), bottom);
        ExpectRoundTicks(ChartAxis::Bottom);
        ExpectRoundTicks(ChartAxis::Left);
        way.reset();
        EXPECT_EQ(chart.AxisRange(ChartAxis::Bottom), bottom);
        EXPECT_EQ(chart.AxisRange(ChartAxis::Left), left);
    }
    // A zoom deeper than the chart draws stops at the least span.
    for (QAbstractAxis* a : chart.chart()->axes(Qt::Horizontal))
        a->setRange(100.0, 100.0 + 1e-13);
    QApplication::processEvents();
    const auto [lo, hi] = chart.AxisRange(ChartAxis::Bottom);
    EXPECT_NEAR(hi - lo, LeastReadableSpan(100.0, TChart::kBottomTicks), 1e-12);
    EXPECT_NEAR(0.5 * (lo + hi), 100.0, 1e-12);
    const QStringList labels = chart.TickLabels(ChartAxis::Bottom);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front(), "99.995");
    EXPECT_EQ(labels.back(), "100.005");
}

// With equal scales and without, both vertical axes show their captions
// whole (the names of the two curves) and their labels; equal scales label
// the right axis as the left one.
TEST_F(ChartAxes, BothCaptionsShowWholeWithEqualScalesToo)
{
    TwoPlots = 1;
    Load(SamplePlot(1, 10));
    TChart& chart = *window->Chart1;
    QAbstractAxis* right = nullptr;
    for (QAbstractAxis* a : chart.chart()->axes(Qt::Vertical))
        if (a->alignment() == Qt::AlignRight && a->isVisible())
            right = a;
    ASSERT_NE(right, nullptr);
    ASSERT_EQ(chart.AxisTitle(ChartAxis::Right), "Phase [deg]");
    const QString leftTitle = chart.AxisTitle(ChartAxis::Left);
    ASSERT_FALSE(leftTitle.isEmpty());
    for (int equal : {1, 0}) {
        SCOPED_TRACE(equal);
        EqualScales = static_cast<std::uint8_t>(equal);
        window->ApplyChartSettings();
        window->DrawPlot();
        QApplication::processEvents();
        EXPECT_TRUE(right->isVisible());
        EXPECT_TRUE(right->isTitleVisible());
        EXPECT_TRUE(right->labelsVisible());
        if (equal) {
            EXPECT_EQ(chart.TickLabels(ChartAxis::Right), chart.TickLabels(ChartAxis::Left));
        }
        // The captions as drawn: whole, not cut to "...".
        QStringList drawn;
        for (QGraphicsItem* item : chart.scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
                drawn << text->toPlainText();
        EXPECT_TRUE(drawn.contains("Phase [deg]")) << drawn.join(" | ").toStdString();
        EXPECT_TRUE(drawn.contains(leftTitle)) << drawn.join(" | ").toStdString();
    }
}

// A logarithmic axis ends at its data like a linear one. It labels its powers
// of ten where it holds three of them; else 1, 2 and 5 times them where that
// gives two labels; else round values of a linear step (data within a
// decade, a VSWR from 1.30 to 2.35).
TEST_F(ChartAxes, LogarithmicAxisFitsItsDataAndLabelsIt)
{
    struct Case {
        const char* name;
        std::vector<double> ys;
        std::pair<double, double> range;
        QStringList labels;
    };
    const Case cases[] = {
        {"VSWR within a decade",
         {1.30, 1.72, 2.35},
         {1.30, 2.35},
         {"1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.9", "2.0", "2.1", "2.2", "2.3"}},
        {"within a decade", {2.0, 8.0, 5.0}, {2.0, 8.0}, {"2", "3", "4", "5", "6", "7", "8"}},
        {"one value (10 % around it)",
         {3.0},
         {2.7, 3.3},
         {"2.7", "2.8", "2.9", "3.0", "3.1", "3.2", "3.3"}},
        {"around one power", {5.0, 50.0}, {5.0, 50.0}, {"5", "10", "20", "50"}},
        {"small values",
         {2e-5, 7e-5},
         {2e-5, 7e-5},
         {"0.00002", "0.00003", "0.00004", "0.00005", "0.00006", "0.00007"}},
        {"across two powers", {3.0, 300.0}, {3.0, 300.0}, {"5", "10", "20", "50", "100", "200"}},
        {"three powers", {3.0, 3000.0}, {3.0, 3000.0}, {"10", "100", "1000"}},
        {"powers of ten at both ends", {0.01, 1.0}, {0.01, 1.0}, {"0.01", "0.1", "1"}},
    };
    Load(SamplePlot(8));
    window->PlotItem("Etotal1")->trigger();
    TChart& chart = *window->Chart1;
    chart.SetLogarithmic(ChartAxis::Left, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Series1->Clear();
        for (std::size_t i = 0; i < c.ys.size(); ++i)
            window->Series1->AddXY(static_cast<double>(i), c.ys[i], Qt::blue);
        chart.Refresh();
        QApplication::processEvents();
        const auto [lo, hi] = chart.AxisRange(ChartAxis::Left);
        EXPECT_NEAR(lo, c.range.first, 1e-12 * c.range.first);
        EXPECT_NEAR(hi, c.range.second, 1e-12 * c.range.second);
        EXPECT_EQ(chart.TickLabels(ChartAxis::Left), c.labels);
    }
}

// A zoom narrows a logarithmic axis as it does a linear one, with labels in
// the range zoomed to; a double-click brings the data's range back.
TEST_F(ChartAxes, LogarithmicZoomNarrowsTheAxis)
{
    TChart& chart = *window->Chart1;
    chart.SetLogarithmic(ChartAxis::Left, true);
    window->Series1->Clear();
    for (int i = 0; i < 5; ++i)
        window->Series1->AddXY(i, std::pow(10.0, i - 2), Qt::blue);
    chart.Refresh();
    QLogValueAxis* axis = nullptr;
    for (QAbstractAxis* a : chart.chart()->axes(Qt::Vertical))
        if (auto* log = qobject_cast<QLogValueAxis*>(a))
            axis = log;
    ASSERT_NE(axis, nullptr);
    axis->setRange(20.0, 50.0);
    QApplication::processEvents();
    EXPECT_EQ(chart.AxisRange(ChartAxis::Left), std::make_pair(20.0, 50.0));
    EXPECT_EQ(chart.TickLabels(ChartAxis::Left), (QStringList{"20", "30", "40", "50"}));
    axis->setRange(0.05, 5.0);
    QApplication::processEvents();
    EXPECT_EQ(chart.AxisRange(ChartAxis::Left), std::make_pair(0.05, 5.0));
    EXPECT_EQ(chart.TickLabels(ChartAxis::Left),
              (QStringList{"0.05", "0.1", "0.2", "0.5", "1", "2", "5"}));
    // A zoom deeper than its labels read apart stops at the least readable
    // span, around the zoom's middle.
    axis->setRange(3.0, 3.0 * (1.0 + 1e-13));
    QApplication::processEvents();
    const auto [deepLo, deepHi] = chart.AxisRange(ChartAxis::Left);
    EXPECT_NEAR(deepHi - deepLo, LeastReadableSpan(3.0, TChart::kVerticalTicks), 1e-12);
    EXPECT_NEAR(0.5 * (deepLo + deepHi), 3.0, 1e-12);
    const QStringList deep = chart.TickLabels(ChartAxis::Left);
    ASSERT_FALSE(deep.isEmpty());
    EXPECT_EQ(deep.front(), "2.99995");
    EXPECT_EQ(deep.back(), "3.00005");
    EXPECT_EQ(QSet<QString>(deep.begin(), deep.end()).size(), deep.size());
    chart.ResetZoom();
    EXPECT_EQ(chart.AxisRange(ChartAxis::Left), std::make_pair(0.01, 100.0));
}

// The VSWR of a plot window on a log scale: the axis runs over the data with
// labels between, and a drag-zoom narrows it.
TEST_F(ChartAxes, LogarithmicVswrIsFittedAndZooms)
{
    Load(PlotFile(2, [](platform::BinaryWriter& out) {
        out.I32(5);
        std::vector<double> x;
        Matrixd y;
        EXPECT_TRUE(y.Resize(21, 1));
        for (std::uint16_t i = 0; i < 21; ++i) {
            x.push_back(1e6 * (14 + 0.05 * i));
            y.Set(1.30 + 1.05 * (i - 10) * (i - 10) / 100.0, i, 0);
        }
        WriteRealCurve(out, x, y, 2, 3);
    }));
    ScaleMode = 1;
    window->DrawPlot();
    window->show();
    QApplication::processEvents();
    TChart& chart = *window->Chart1;
    ASSERT_TRUE(chart.Logarithmic(ChartAxis::Left));
    const auto [lo, hi] = chart.AxisRange(ChartAxis::Left);
    EXPECT_DOUBLE_EQ(lo, 1.30);
    EXPECT_DOUBLE_EQ(hi, 2.35);
    EXPECT_EQ(
        chart.TickLabels(ChartAxis::Left),
        (QStringList{"1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.9", "2.0", "2.1", "2.2", "2.3"}));
    const QRectF area = chart.chart()->plotArea();
    chart.chart()->zoomIn(QRectF(area.left(), area.top(), area.width(), area.height() * 0.5));
    QApplication::processEvents();
    const auto [zoomLo, zoomHi] = chart.AxisRange(ChartAxis::Left);
    // The upper half of a log axis: from the geometric middle up (to the
    // pixel).
    EXPECT_NEAR(zoomLo, std::sqrt(1.30 * 2.35), 0.01);
    EXPECT_NEAR(zoomHi, 2.35, 0.01);
    EXPECT_EQ(chart.TickLabels(ChartAxis::Left),
              (QStringList{"1.8", "1.9", "2.0", "2.1", "2.2", "2.3"}));
    chart.ResetZoom();
    EXPECT_EQ(chart.AxisRange(ChartAxis::Left), std::make_pair(lo, hi));
}

TEST_F(ChartAxes, ImpedanceFarOffResonanceHasWholeLabels)
{
    // Rin near 0.08 ohm on the left, Xin near -3383 ohm on the right.
    TwoPlots = 1;
    Load(PlotFile(2, [](platform::BinaryWriter& out) {
        out.I32(0);
        const std::uint16_t n = 20;
        out.U16(n);
        for (std::uint16_t i = 0; i < n; ++i) {
            out.F64(1e6 * (i + 1));
            out.ComplexD(complexd(0.08 + 0.001 * i, -3383.0 - 3.0 * i));
        }
        out.I32(2);
        out.I32(3);
    }));
    window->PlotItem("RealPart1")->trigger();
    TChart& chart = *window->Chart1;
    EXPECT_EQ(chart.TickLabels(ChartAxis::Left),
              (QStringList{"0.080", "0.082", "0.084", "0.086", "0.088", "0.090", "0.092", "0.094",
                           "0.096", "0.098"}));
    EXPECT_EQ(chart.TickLabels(ChartAxis::Right),
              (QStringList{"-3440", "-3430", "-3420", "-3410", "-3400", "-3390"}));
    EXPECT_EQ(chart.TickLabels(ChartAxis::Bottom),
              (QStringList{"2", "4", "6", "8", "10", "12", "14", "16", "18", "20"}));
}

struct DrawnCase {
    const char* name;
    std::vector<double> megahertz;
    std::vector<complexd> z;
};

void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }

class DrawnAxes : public ChartAxes, public ::testing::WithParamInterface<DrawnCase> {};

// The labels drawn beside each axis name the places they stand at, and
// each point is drawn where they say its value lies.
TEST_P(DrawnAxes, EveryPointSitsWhereItsAxisLabelsSay)
{
    TwoPlots = 1;
    Load(ImpedanceSweep(GetParam().megahertz, GetParam().z));
    window->PlotItem("RealPart1")->trigger();
    QApplication::processEvents();
    TChart& chart = *window->Chart1;
    QXYSeries* rin = window->Series1->Line();
    QXYSeries* xin = window->Series2->Line();
    ASSERT_EQ(rin->count(), static_cast<int>(GetParam().z.size()));
    using chartlabels::Side;
    for (const auto& [side, series] :
         {std::pair{Side::Left, std::vector<QXYSeries*>{rin}},
          std::pair{Side::Right, std::vector<QXYSeries*>{xin}},
          std::pair{Side::Bottom, std::vector<QXYSeries*>{rin, xin}}}) {
        SCOPED_TRACE(static_cast<int>(side));
        chartlabels::ExpectPointsWhereTheLabelsSay(&chart, side, series);
    }
}

const DrawnCase kDrawnCases[] = {
    {"OnePoint", {30.0}, {complexd(31.64, -12.37)}},
    {"TwoPoints", {14.0, 14.35}, {complexd(31.64, -12.37), complexd(35.2, 9.8)}},
    {"Sweep",
     {13.9, 14.0, 14.1, 14.2, 14.3, 14.4, 14.5},
     {complexd(28.0, -40.0), complexd(29.1, -31.0), complexd(30.3, -20.5), complexd(31.6, -8.0),
      complexd(33.0, 4.4), complexd(34.1, 17.9), complexd(35.0, 30.2)}},
    {"Flat",
     {7.0, 7.1, 7.2},
     {complexd(50.0, 2.21795e-14), complexd(50.0, 2.21795e-14), complexd(50.0, 2.21795e-14)}},
};

INSTANTIATE_TEST_SUITE_P(Plots, DrawnAxes, ::testing::ValuesIn(kDrawnCases),
                         [](const ::testing::TestParamInfo<DrawnCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
