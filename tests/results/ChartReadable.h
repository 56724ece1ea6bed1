// The checks that a chart axis reads as a user reads it: at least two
// labels, none alike, each of at most six significant digits at a whole
// multiple of the step (or at 1, 2 or 5 times a power of ten over decades
// on a log scale), each at the place of its value; every point inside the
// plot where the labels say it lies; and the pixels that show a series.
#pragma once

#include "support/ChartLabels.h"
#include "widgets/AxisTicks.h"

#include <QImage>
#include <QSet>
#include <QStringList>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace chartreadable {

using chartlabels::Side;

// The significant digits of a label ("0.000250" has 3, "1.5E9" 2, "-3400"
// 4): its mantissa's digits from the first that is not 0.
inline int SignificantDigits(const QString& text)
{
    QString mantissa = text.section(QLatin1Char('E'), 0, 0).section(QLatin1Char('e'), 0, 0);
    mantissa.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (mantissa.startsWith(QLatin1Char('0')))
        mantissa.remove(0, 1);
    return static_cast<int>(mantissa.size());
}

// A series on an axis of its own whose values differ by a span the axis
// can label in six digits shows that spread: its points cover at least
// `share` of the plot's height (a resistance of 1e-10 ohm is not a flat line
// on 0). A right axis whose ticks stand at the left axis's has less room to
// choose its scale.
inline void ExpectSpreadShows(QChartView* view, const std::vector<QXYSeries*>& series, double share)
{
    for (QXYSeries* s : series) {
        if (s->count() < 2)
            continue;
        double lo = s->at(0).y(), hi = lo;
        double top = view->chart()->mapToPosition(s->at(0), s).y(), bottom = top;
        for (const QPointF& p : s->points()) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
            const double at = view->chart()->mapToPosition(p, s).y();
            top = std::min(top, at);
            bottom = std::max(bottom, at);
        }
        if (hi - lo < LeastReadableSpan(std::max(std::abs(lo), std::abs(hi)), 6) || hi - lo < 1e-11)
            continue;
        EXPECT_GE(bottom - top, view->chart()->plotArea().height() * share)
            << s->objectName().toStdString() << " from " << lo << " to " << hi;
    }
}

// Checks one labelled axis of a chart, linear or (for the frequencies on
// the log scale) logarithmic: at least two labels, none alike, each of at
// most six significant digits and at a whole multiple of the step between
// the labels (or, over decades on the log scale, at 1, 2 or 5 times a power
// of ten), each standing at the place of its value, and every point of
// `series` inside the plot where the labels say its value lies; the first
// and last frequency with room for half a marker inside the plot.
inline void ExpectReadableAxis(QChartView* view, Side side, const std::vector<QXYSeries*>& series,
                               bool logarithmic)
{
    const std::vector<chartlabels::DrawnLabel> labels = chartlabels::LabelsAt(view, side);
    QStringList texts;
    for (const auto& l : labels)
        texts << l.text;
    SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(static_cast<qsizetype>(QSet<QString>(texts.begin(), texts.end()).size()),
              texts.size());
    const auto scale = [logarithmic](double v) { return logarithmic ? std::log10(v) : v; };
    // Labels read from left to right and from top to bottom.
    std::vector<double> values;
    for (const auto& l : labels)
        values.push_back(l.value);
    if (side != Side::Bottom)
        std::reverse(values.begin(), values.end());
    // The step between the labels, to the three digits a round step has
    // (the labels' texts carry the values only to their last digit).
    const double rawStep = values[1] - values[0];
    ASSERT_GT(rawStep, 0.0);
    const double unit = std::pow(10.0, std::floor(std::log10(rawStep)) - 2);
    const double step = std::round(rawStep / unit) * unit;
    bool linearSteps = true;
    for (std::size_t i = 1; i < values.size(); ++i)
        linearSteps = linearSteps && std::abs(values[i] - values[i - 1] - step) <= step * 1e-9;
    // On the log scale, labels over decades stand at 1, 2 or 5 times a
    // power of ten.
    bool roundOnLog = logarithmic;
    for (double v : values) {
        const double power = std::pow(10.0, std::floor(std::log10(v) + 1e-12));
        const double m = v / power;
        roundOnLog = roundOnLog && (std::abs(m - 1.0) < 1e-9 || std::abs(m - 2.0) < 1e-9 ||
                                    std::abs(m - 5.0) < 1e-9);
    }
    for (const auto& l : labels) {
        EXPECT_LE(SignificantDigits(l.text), 6) << l.text.toStdString();
        if (!roundOnLog) {
            EXPECT_TRUE(linearSteps) << "labels not in equal steps";
            const double k = l.value / step;
            EXPECT_NEAR(k, std::round(k), 1e-6 + std::abs(k) * 1e-9) << l.text.toStdString();
        }
    }
    const chartlabels::DrawnLabel& a = labels.front();
    const chartlabels::DrawnLabel& b = labels.back();
    const double perPixel = (scale(b.value) - scale(a.value)) / (b.at - a.at);
    ASSERT_TRUE(std::isfinite(perPixel) && perPixel != 0.0);
    const auto valueAt = [&](double at) { return scale(a.value) + (at - a.at) * perPixel; };
    for (const auto& l : labels)
        EXPECT_NEAR(valueAt(l.at), scale(l.value), std::abs(perPixel) * 1.5)
            << l.text.toStdString();
    const QRectF plot = view->chart()->plotArea();
    for (QXYSeries* s : series)
        for (const QPointF& p : s->points()) {
            const QPointF drawn = view->chart()->mapToPosition(p, s);
            const double at = side == Side::Bottom ? drawn.x() : drawn.y();
            const double value = side == Side::Bottom ? p.x() : p.y();
            EXPECT_TRUE(plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
                << s->objectName().toStdString() << " " << value;
            if (side == Side::Bottom) {
                EXPECT_GE(drawn.x() - plot.left(), 4.5) << value;
                EXPECT_GE(plot.right() - drawn.x(), 4.5) << value;
            }
            EXPECT_NEAR(valueAt(at), scale(value), std::abs(perPixel) * 1.5)
                << s->objectName().toStdString();
        }
}

// The pixels of the plot area of `image` within a small distance of
// `colour` (lines are drawn smoothed).
inline int PixelsNear(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                60)
                ++count;
        }
    return count;
}

}  // namespace chartreadable
