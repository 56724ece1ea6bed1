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
    // Every label stands at the place of its own value.
    for (const DrawnLabel& l : labels)
        EXPECT_NEAR(valueAt(l.at), l.value, std::abs(perPixel) * 1.5) << l.text.toStdString();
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

}  // namespace chartlabels
