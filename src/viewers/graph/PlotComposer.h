// The plot composer of the XY chart viewer: turns the loaded plot (the
// holders and record values of PlotState.h) and the display settings into
// what the chart shows for the current view.
//
// ComposePlot() is pure chart content: the points of both series with their
// colours, the axis captions, the right axis and the title. It needs no
// window; TForm_Plot::DrawPlot puts its result into the chart. Besides the
// content it writes only the four unit globals XUnitText, XUnitFactor,
// YUnitText and YUnitFactor (after an amplitude view with its phase on the
// right axis they hold the phase unit).
//
// Rules every branch keeps:
// - A caption, the right caption's colour or the title that a drawing does
//   not set stays as the chart shows it (an empty optional).
// - A unit code outside its list takes the list's default entry
//   (DefaultUnitCode), never the unit of an earlier drawing.
// - A branch reads no holder past its row count nor the x values past their
//   length: it draws the points both hold.
// - No point is non-finite: a point whose x or y would be infinite or not a
//   number is left out.
// - Rounding noise is 0: a value (a field component, a current, a point of
//   a real curve) whose magnitude is below 1e-10 of the plot's largest one
//   counts as 0 in every view, an axial ratio whose circular parts differ
//   by less than that is 0, and the phase of such a value is not drawn.
#pragma once

#include "platform/Canvas.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
    platform::Color color = platform::clBlue;
};

struct ChartContent {
    std::vector<ChartPoint> series1;  // bottom and left axes, in the order added
    std::vector<ChartPoint> series2;  // bottom and right axes
    std::optional<QString> bottomCaption;
    std::optional<QString> leftCaption;
    std::optional<QString> rightCaption;
    std::optional<platform::Color> rightCaptionColor;
    bool rightAxisVisible = false;
    std::optional<QString> title;
    // The x range of the view's points, drawn or not (TChart::SetBottomSpan).
    std::optional<std::pair<double, double>> bottomSpan;
};

// The content of the loaded plot's current view.
ChartContent ComposePlot();

// The dB floor of the axial ratio views: every y more than `depth` x
// `factor` below the largest y of the series is raised to that level.
void ApplySeriesFloor(std::vector<ChartPoint>& series, double depth, double factor);

// A number as "%g" writes it in the C locale, with the user's decimal symbol.
QString FormatG(double value);
