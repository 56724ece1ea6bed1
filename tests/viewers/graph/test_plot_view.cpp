// The plot window's chart as the composer fills it: a loaded plot drawn
// into the series and captions, the Plot menu's view commands and the read-out
// of a clicked point.
#include "graph_test_support.h"

#include "model/Helpers.h"

#include <QApplication>
#include <QImage>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QValueAxis>

#include <set>
#include <string>
#include <vector>

using namespace graphtest;

namespace {

// A current against frequency with the given points.
std::string CurrentSweep(const std::vector<double>& hertz, const std::vector<complexd>& amperes)
{
    // The row count comes from `amperes` alone and is cast to 16 bits, so give both vectors the
    // same length and stay below 65536 points.
    return PlotFile(1, [&](platform::BinaryWriter& out) {
        Matrix values;
        EXPECT_TRUE(values.Resize(static_cast<std::uint16_t>(amperes.size()), 1));
        for (std::size_t i = 0; i < amperes.size(); ++i)
            values.Set(amperes[i], static_cast<std::uint16_t>(i), 0);
        WriteComplexCurve(out, hertz, values, 2, 3);
    });
}

// Copies a series' values so that one EXPECT_EQ compares the whole curve. QPointF's == is
// approximate, so a unit conversion such as 0.002 A to 2 mA need not be exact to the last bit.
std::vector<QPointF> Points(const TLineSeries& s)
{
    std::vector<QPointF> points;
    for (int i = 0; i < s.Count(); ++i)
        points.emplace_back(s.XValue(i), s.YValue(i));
    return points;
}

class PlotChart : public ViewerTest {
protected:
    // googletest builds a new fixture for each test, so the window exists before the body runs.
    // Tests set YUnitIndex and TwoPlots after this and before Load.
    PlotChart() { Start(); }

    // Sends a left-button event of the given type, a release as well as a press, with `at` in the
    // viewport's coordinates. The buttons argument is the state after the event, hence NoButton on
    // a release.
    void Press(const QPoint& at, QEvent::Type type)
    {
        QWidget* viewport = window->Chart1->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack and the caller
        // can check the result on the next line.
        QApplication::sendEvent(viewport, &event);
    }
};

TEST_F(PlotChart, LoadedPlotIsDrawnIntoTheChart)
{
    YUnitIndex = 1;
    TwoPlots = 1;
    // The first point is purely imaginary: 0.002 A is drawn as 2 mA at 90 degrees, at 1 MHz. The
    // second is real: 1 mA at 0 degrees, at 2 MHz.
    Load(CurrentSweep({1e6, 2e6}, {complexd(0.0, 0.002), complexd(0.001, 0.0)}));
    TChart& chart = *window->Chart1;
    EXPECT_EQ(chart.Title(), "Current vs. Frequency");
    EXPECT_EQ(chart.AxisTitle(ChartAxis::Bottom), "Frequency [MHz]");
    EXPECT_EQ(chart.AxisTitle(ChartAxis::Left), "Amplitude [mA]");
    EXPECT_TRUE(chart.AxisVisible(ChartAxis::Right));
    EXPECT_EQ(chart.AxisTitle(ChartAxis::Right), "Phase [deg]");
    EXPECT_EQ(Points(*window->Series1), (std::vector<QPointF>{{1.0, 2.0}, {2.0, 1.0}}));
    EXPECT_EQ(window->Series1->Color(), QColor(0, 0, 255));
    EXPECT_EQ(Points(*window->Series2), (std::vector<QPointF>{{1.0, 90.0}, {2.0, 0.0}}));
    EXPECT_EQ(window->Series2->Color(), QColor(255, 0, 0));
    // The drawn line carries the points too.
    EXPECT_EQ(window->Series1->Line()->count(), 2);

    // Shown alone, the phase moves from the second series to the first and takes its red along.
    // The second series must end up empty both in its own values and in its Qt line, or the old
    // curve would stay on screen.
    window->PlotItem("Phase1")->trigger();
    EXPECT_EQ(PlotView, 1);
    EXPECT_EQ(chart.AxisTitle(ChartAxis::Left), "Phase [deg]");
    EXPECT_FALSE(chart.AxisVisible(ChartAxis::Right));
    EXPECT_EQ(window->Series2->Count(), 0);
    EXPECT_EQ(window->Series2->Line()->count(), 0);
    EXPECT_EQ(Points(*window->Series1), (std::vector<QPointF>{{1.0, 90.0}, {2.0, 0.0}}));
    EXPECT_EQ(window->Series1->Color(), QColor(255, 0, 0));

    window->PlotItem("ImagPart1")->trigger();
    EXPECT_EQ(chart.AxisTitle(ChartAxis::Left), "Imaginary Part [mA]");
    EXPECT_EQ(window->Series1->Color(), QColor(0, 128, 0));
}

TEST_F(PlotChart, SourceFileAfterARealCurveDrawsNothing)
{
    // A long power budget curve, then a source quantity the file holds no
    // real curve for.
    Load(SamplePlot(5, 40));
    // Without these 40 points the empty series checked after the second load would prove nothing.
    ASSERT_EQ(window->Series1->Count(), 40);
    // Kept from the first plot, because the second load is expected to change the bottom title but
    // leave this one as it was.
    const QString left = window->Chart1->AxisTitle(ChartAxis::Left);
    Load(PlotFile(3, [](platform::BinaryWriter& out) {
        out.I32(6);
        ComplexCurve(out, 3);
    }));
    EXPECT_EQ(window->Series1->Count(), 0);
    EXPECT_EQ(window->Series2->Count(), 0);
    EXPECT_EQ(window->Chart1->AxisTitle(ChartAxis::Bottom), "Frequency [MHz]");
    EXPECT_EQ(window->Chart1->AxisTitle(ChartAxis::Left), left);
}

TEST_F(PlotChart, MenuItemsStoreTheirCodeAndRedraw)
{
    struct Item {
        std::string name;
        std::int32_t view;
        std::int32_t kind;  // a plot whose group shows the item
    };
    // `view` is the number the item must store in PlotView. Numbers repeat between plot groups (0
    // is both Amplitude1 and Erms1), so only the item together with its kind of plot tells the
    // view.
    std::vector<Item> items = {
        {"Amplitude1", 0, 1},
        {"Phase1", 1, 1},
        {"RealPart1", 2, 1},
        {"ImagPart1", 3, 1},
        {"PoyntingVector1", 0, 8},
        {"Directivity1", 1, 8},
        {"DirectivitydBi1", 2, 8},
        {"Gain1", 3, 8},
        {"GaindBi1", 4, 8},
        {"RCS1", 16, 9},
        {"RCSWL1", 17, 9},
        {"RCSdB1", 18, 9},
        {"RadiationPattern1", 5, 8},
        {"RadiationPatterndB1", 6, 9},
        {"Etotal1", 7, 8},
        {"AxialRatio1", 27, 8},
        {"AxialRatiodB1", 28, 9},
        {"Erms1", 0, 10},
        {"Hrms1", 0, 11},
        {"Etotal2", 0, 6},
        {"AxialRatio2", 17, 6},
        {"AxialRatiodB2", 18, 6},
        {"Erms2", 0, 16},
        {"Hrms2", 0, 17},
    };
    // The submenus: amplitude, phase, real and imaginary part from `first`.
    struct Submenu {
        const char* name;
        std::int32_t first, kind;
    };
    const Submenu submenus[] = {
        {"Etheta1", 8, 8}, {"Ephi1", 12, 9}, {"Eright1", 19, 8}, {"Eleft1", 23, 9}, {"Ex1", 1, 12},
        {"Ey1", 5, 14},    {"Ez1", 9, 10},   {"Hx1", 1, 11},     {"Hy1", 5, 13},    {"Hz1", 9, 15},
        {"Etheta2", 1, 6}, {"Ephi2", 5, 6},  {"Eright2", 9, 6},  {"Eleft2", 13, 6}, {"Ex2", 1, 16},
        {"Ey2", 5, 18},    {"Ez2", 9, 20},   {"Hx2", 1, 17},     {"Hy2", 5, 19},    {"Hz2", 9, 21},
    };
    // The order matters: the index into this array is added to the submenu's `first`. Eleft1
    // starts at 23, so its parts are 23, 24, 25 and 26.
    const char* const parts[] = {"_Amplitude", "_Phase", "_RealPart", "_ImagPart"};
    for (const Submenu& s : submenus)
        for (int k = 0; k < 4; ++k)
            items.push_back({std::string(s.name) + parts[k], s.first + k, s.kind});

    std::set<std::string> names;
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        // insert reports false for a name already in the set, so an item listed twice fails here.
        EXPECT_TRUE(names.insert(item.name).second);
        Load(SamplePlot(item.kind));
        QAction* action = window->PlotItem(QString::fromStdString(item.name));
        // An assertion, since the pointer is dereferenced next; a missing item therefore ends the
        // test for the items after it too.
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        // The load has already drawn a view, so its leftovers could pass for the item's work. A
        // false title, an emptied series and a view number no item uses make sure that what is
        // checked below comes from the trigger.
        window->Chart1->SetAxisTitle(ChartAxis::Bottom, "stale");
        window->Series1->Clear();
        PlotView = -5;
        action->trigger();
        EXPECT_EQ(PlotView, item.view);
        EXPECT_NE(window->Chart1->AxisTitle(ChartAxis::Bottom), "stale");
        // The sample cut's field is left-circular: its E-right is 0, which
        // has no phase to draw.
        if (item.name == "Eright1_Phase")
            EXPECT_EQ(window->Series1->Count(), 0);
        else
            EXPECT_GT(window->Series1->Count(), 0);
    }
    // Examples of the table spelled out.
    for (const Item& item : items) {
        // Literal numbers guard the sums that filled the table: 23 + 3 for this item and 9 + 3 for
        // Hz2_ImagPart.
        if (item.name == "Eleft1_ImagPart") {
            EXPECT_EQ(item.view, 26);
        }
        if (item.name == "Hz2_ImagPart") {
            EXPECT_EQ(item.view, 12);
        }
    }
}

TEST_F(PlotChart, ClickedPointShowsItsCoordinates)
{
    YUnitIndex = 2;
    TwoPlots = 1;
    // With this unit index the current is read in amperes, so 0.000123 appears unscaled, while
    // 12.5e6 Hz reads as 12.5.
    Load(CurrentSweep({10e6, 12.5e6, 15e6},
                      {complexd(0.0002, 0.0), complexd(0.000123, 0.0), complexd(0.0003, 0.0)}));
    struct Case {
        const char* symbol;
        const char* hint;
    };
    // The hint is x, a line break, then y; the decimal symbol must change in both numbers.
    const Case cases[] = {{".", "12.5\n0.000123"}, {",", "12,5\n0,000123"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        // Declared inside the loop, so each symbol is in force for one pass only.
        ScopedDecimalSymbol symbol(c.symbol);
        // A click near the line: the nearest point of that series is read.
        emit window->Series1->Line()->clicked(QPointF(12.4, 0.00013));
        EXPECT_TRUE(window->Chart1->ShowHints());
        EXPECT_EQ(window->Chart1->Hint(), c.hint);
    }
    // The phase curve on the right axis reads its own point.
    emit window->Series2->Line()->clicked(QPointF(14.9, 0.1));
    // The click at 14.9 is nearest to 15 MHz, where the real current has phase 0; the first series
    // would have given 0.0003. Neither number has a decimal part, so the symbol plays no role.
    EXPECT_EQ(window->Chart1->Hint(), "15\n0");

    // Any press on the chart hides the read-out.
    Press(QPoint(10, 10), QEvent::MouseButtonPress);
    EXPECT_FALSE(window->Chart1->ShowHints());
}

// Goes through real mouse events, where the test above emits the line's clicked signal itself, so
// it also covers the way from the viewport to the line.
TEST_F(PlotChart, MouseClickOnTheLineReadsThePoint)
{
    YUnitIndex = 2;
    TwoPlots = 0;
    Load(CurrentSweep({10e6, 12.5e6, 15e6},
                      {complexd(0.0002, 0.0), complexd(0.000123, 0.0), complexd(0.0003, 0.0)}));
    window->resize(842, 640);
    window->show();
    // Lets the pending show and resize events run first, as the positions mapped below depend on
    // the chart's final layout.
    QApplication::processEvents();
    QChart* chart = window->Chart1->chart();
    // Three steps lead to the pixel: axis values to chart coordinates, using the axes of the given
    // series, then to the scene, then to the viewport that Press expects.
    const QPointF onChart = chart->mapToPosition(QPointF(12.5, 0.000123), window->Series1->Line());
    const QPoint at = window->Chart1->mapFromScene(chart->mapToScene(onChart));
    Press(at, QEvent::MouseButtonPress);
    // The press alone must not show the read-out; it appears once the release completes the click.
    EXPECT_FALSE(window->Chart1->ShowHints());
    Press(at, QEvent::MouseButtonRelease);
    EXPECT_TRUE(window->Chart1->ShowHints());
    EXPECT_EQ(window->Chart1->Hint(), "12.5\n0.000123");
    // A click is no zoom: the axes keep their range.
    auto* bottom = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).front());
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->min(), 10.0);
    EXPECT_EQ(bottom->max(), 15.0);
}

// A plot of one frequency (a one-frequency run's Power Budget > Efficiency >
// Plot) has no line to draw: its point is drawn as a dot in the series'
// colour, and the axes hold it.
struct OnePointPlot {
    const char* name;
    std::string bytes;
    std::uint8_t yUnit;  // YUnitIndex
    QPointF shown;       // in the chart's units
};

// The units differ on purpose: the efficiency 0.87 is shown as 87, and 0.002 A as 2 mA.
const OnePointPlot kOnePointPlots[] = {
    {"EfficiencyOfOneFrequency",
     PlotFile(5,
              [](platform::BinaryWriter& out) {
                  out.I32(3);
                  WriteRealCurve(
                      out, {14e6},
                      *[] {
                          // Static because the pointer is dereferenced after the inner lambda has
                          // returned; a plain local would be gone by then.
                          static Matrixd values;
                          EXPECT_TRUE(values.Resize(1, 1));
                          values.Set(0.87, 0, 0);
                          return &values;
                      }(),
                      2, 0);
              }),
     2,
     {14.0, 87.0}},
    {"CurrentOfOneFrequencyInMilliamperes",
     CurrentSweep({7e6}, {complexd(0.002, 0.0)}),
     1,
     {7.0, 2.0}},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// OnePointPlot. Failures then print the name and not the file's bytes.
void PrintTo(const OnePointPlot& plot, std::ostream* os) { *os << plot.name; }

// WithParamInterface adds GetParam to a fixture that already derives from a test class, so the
// window is started as in the other chart tests.
class OnePoint : public PlotChart, public ::testing::WithParamInterface<OnePointPlot> {};

TEST_P(OnePoint, IsDrawnAsADotInsideTheAxes)
{
    YUnitIndex = GetParam().yUnit;
    TwoPlots = 0;
    Load(GetParam().bytes);
    window->resize(1280, 720);
    window->show();
    QApplication::processEvents();
    TChart& chart = *window->Chart1;
    const QPointF p = GetParam().shown;
    ASSERT_EQ(Points(*window->Series1), std::vector<QPointF>{p});
    EXPECT_EQ(window->Series1->Line()->count(), 1);
    for (const auto& [axis, value] :
         {std::pair{ChartAxis::Bottom, p.x()}, std::pair{ChartAxis::Left, p.y()}}) {
        // Both comparisons are strict: a range of no width, or one that starts or ends at the
        // point, fails.
        const auto [lo, hi] = chart.AxisRange(axis);
        EXPECT_LT(lo, value);
        EXPECT_GT(hi, value);
    }
    // The dot in the series' colour where the point lies.
    const QColor color = window->Series1->Color();
    QChart* qchart = chart.chart();
    const QPoint at =
        chart.mapFromScene(qchart->mapToScene(qchart->mapToPosition(p, window->Series1->Line())));
    const QImage picture = chart.grab().toImage();
    int painted = 0;
    // Looks at the 5 by 5 pixels around the point. A pixel counts when its red, green and blue
    // differences from the series' colour add up to less than 60; the comparison's result is added
    // as 0 or 1.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = picture.pixelColor(at + QPoint(dx, dy));
            painted += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                           std::abs(c.blue() - color.blue()) <
                       60;
        }
    // 9 of the 25 pixels are enough, which leaves room for blended edges and a rounded position,
    // but not for a stray pixel.
    EXPECT_GE(painted, 9) << "at " << at.x() << ", " << at.y();
}

INSTANTIATE_TEST_SUITE_P(Plots, OnePoint, ::testing::ValuesIn(kOnePointPlots),
                         [](const ::testing::TestParamInfo<OnePointPlot>& info) {
                             // googletest allows only letters, digits and underscores here, and
                             // each name once, so new entries in the table must keep to that.
                             return std::string(info.param.name);
                         });

}  // namespace
