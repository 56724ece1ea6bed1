// The chart's series: the marks series holds points only while marks are
// shown, so a long curve costs only its line.
#include "graph_test_support.h"

#include "viewers/graph/TChart.h"

#include <QLineSeries>
#include <QScatterSeries>

TEST(ChartSeries, MarksSeriesHoldsEveryNthPointOnlyWhileMarksAreShown)
{
    TChart chart;
    TLineSeries& s = *chart.Series1;
    for (int i = 9; i >= 0; --i)
        s.AddXY(i, 10.0 * i, Qt::blue);
    struct Case {
        bool marks;
        int every;
        QList<double> markedX;
    };
    const Case cases[] = {{false, 1, {}},
                          {true, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          {true, 4, {0, 4, 8}},
                          {false, 4, {}}};
    for (const Case& c : cases) {
        s.SetMarksDrawEvery(c.every);
        s.SetMarksVisible(c.marks);
        chart.Refresh();
        QList<double> xs;
        for (const QPointF& p : s.Marks()->points())
            xs << p.x();
        EXPECT_EQ(xs, c.markedX) << c.marks << " every " << c.every;
        EXPECT_EQ(s.Line()->count(), 10);
    }
}

TEST(ChartSeries, LongLineIsDrawnAsTheEnvelopeOfTheShownRange)
{
    TChart chart;
    TLineSeries& s = *chart.Series1;
    // 65,535 points of a ramp with one spike up and one down.
    constexpr int n = 65535;
    for (int i = 0; i < n; ++i)
        s.AddXY(i, i == 30000 ? 1e6 : i == 40001 ? -1e6 : 0.001 * i, Qt::blue);
    chart.Refresh();
    const auto ys = [&] {
        QList<double> out;
        for (const QPointF& p : s.Line()->points())
            out << p.y();
        return out;
    };
    const qsizetype whole = s.Line()->count();
    EXPECT_LE(whole, qsizetype(TLineSeries::kDrawnPointLimit + 2));
    EXPECT_GT(whole, qsizetype(TLineSeries::kDrawnPointLimit / 2));
    EXPECT_TRUE(ys().contains(1e6));
    EXPECT_TRUE(ys().contains(-1e6));
    EXPECT_EQ(s.Line()->points().front(), QPointF(0, 0));
    EXPECT_EQ(s.Line()->points().back(), QPointF(n - 1, 0.001 * (n - 1)));
    const QList<QPointF> drawn = s.Line()->points();
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));

    // Zoomed in: every point of the range and one beyond each end.
    s.ShowRange(29000.0, 31000.0);
    ASSERT_EQ(s.Line()->count(), 2003);
    EXPECT_EQ(s.Line()->points().front().x(), 28999.0);
    EXPECT_EQ(s.Line()->points()[1001].y(), 1e6);

    // Shown points: every point is drawn.
    s.SetPointerVisible(true);
    EXPECT_EQ(s.Line()->count(), n);
    // The clicks find any point, whatever is drawn.
    EXPECT_EQ(s.NearestPoint(QPointF(12345.2, 12.345)), 12345);
}
