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
