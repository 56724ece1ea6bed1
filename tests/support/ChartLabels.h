// The number labels a chart draws beside its plot area, read back from its
// scene, and the check that they name the places they stand at and that
// every point is drawn where they say its value lies.
#pragma once

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QStringList>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace chartlabels {

enum class Side { Left, Right, Bottom };

// A number label as drawn: its value and its centre along the axis.
struct DrawnLabel {
    QString text;
    double value = 0.0;
    double at = 0.0;
};

// The number labels a chart draws beside one side of its plot area.
inline std::vector<DrawnLabel> LabelsAt(QChartView* view, Side side)
{
    const QRectF plot = view->chart()->plotArea();
    std::vector<DrawnLabel> labels;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible())
            continue;
        bool isNumber = false;
        const double value = text->toPlainText().toDouble(&isNumber);
        if (!isNumber)
            continue;
        const QPointF centre = view->chart()->mapFromScene(text->sceneBoundingRect().center());
        // The bottom axis's end labels reach past the sides; they stand
        // below the plot area, the side axes' lowest labels at its edge.
        const bool below = centre.y() > plot.bottom() + 3.0;
        const bool here = side == Side::Left    ? centre.x() < plot.left() && !below
                          : side == Side::Right ? centre.x() > plot.right() && !below
                                                : below;
        if (here)
            labels.push_back(
                {text->toPlainText(), value, side == Side::Bottom ? centre.x() : centre.y()});
    }
    std::sort(labels.begin(), labels.end(),
              [](const DrawnLabel& a, const DrawnLabel& b) { return a.at < b.at; });
    return labels;
}

// Checks one side of a chart: its labels and the points drawn against it.
inline void ExpectPointsWhereTheLabelsSay(QChartView* view, Side side,
                                          const std::vector<QXYSeries*>& series)
{
    const std::vector<DrawnLabel> labels = LabelsAt(view, side);
    ASSERT_GE(labels.size(), 2u);
    QStringList texts;
    for (const DrawnLabel& l : labels)
        texts << l.text;
    SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), static_cast<qsizetype>(labels.size()));
    // The scale through the outermost labels, in value per pixel.
    const DrawnLabel& a = labels.front();
    const DrawnLabel& b = labels.back();
    ASSERT_NE(a.at, b.at);
    const double perPixel = (b.value - a.value) / (b.at - a.at);
    ASSERT_NE(perPixel, 0.0);
    const auto valueAt = [&](double at) { return a.value + (at - a.at) * perPixel; };
    // Every label stands at the place of its own value, and one at zero
    // reads 0, not the residue of a sum ("5.2e-26", "-0.0").
    for (const DrawnLabel& l : labels) {
        EXPECT_NEAR(valueAt(l.at), l.value, std::abs(perPixel) * 1.5) << l.text.toStdString();
        if (std::abs(l.value) < 1e-6 * std::abs(b.value - a.value)) {
            EXPECT_EQ(l.text.toStdString().find_first_not_of("0."), std::string::npos)
                << l.text.toStdString();
        }
    }
    const QRectF plot = view->chart()->plotArea();
    for (QXYSeries* s : series)
        for (const QPointF& p : s->points()) {
            const QPointF drawn = view->chart()->mapToPosition(p, s);
            const double at = side == Side::Bottom ? drawn.x() : drawn.y();
            const double value = side == Side::Bottom ? p.x() : p.y();
            EXPECT_TRUE(plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
                << s->objectName().toStdString() << " " << value;
            EXPECT_NEAR(valueAt(at), value, std::abs(perPixel) * 1.5)
                << s->objectName().toStdString();
        }
}

// A series on an axis of its own whose values differ by more than a
// millionth of their size (and by a span the axis can draw) shows that
// spread: its points cover at least a third of the plot's height, whatever
// the size of the values (a resistance of 1e-10 ohm is not a flat line on
// 0).
inline void ExpectSpreadShows(QChartView* view, const std::vector<QXYSeries*>& series)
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
        if (hi - lo <= 1e-6 * std::max(std::abs(lo), std::abs(hi)) || hi - lo < 1e-11)
            continue;
        EXPECT_GE(bottom - top, view->chart()->plotArea().height() / 3.0)
            << s->objectName().toStdString() << " from " << lo << " to " << hi;
    }
}

}  // namespace chartlabels
