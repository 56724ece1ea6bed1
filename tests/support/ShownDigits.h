// How close a figure of full precision (a viewer's, the theory's, another
// view's) must lie to a number cell that shows only the digits its rounding
// leaves (the grid's and the Power Budget's Dir., Gain and Eff.).
#pragma once

#include <QString>

#include <algorithm>
#include <cmath>

namespace testsupport {

// The unit of the last digit a number cell shows: 0.01 for "4.77", 0.1 for
// "-1.8", 1 for "5" and "100", 1E-17 for "3.7E-16". A whole number's
// trailing zeros count as shown digits (the smaller, stricter unit). 0 for
// a cell that is no finite number (blank, "INF").
inline double LastShownDigitUnit(const QString& cell)
{
    QString text = cell.trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0.0;
    int exponent = 0;
    const qsizetype e = text.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        exponent = text.mid(e + 1).toInt();
        text = text.left(e);
    }
    const qsizetype point = text.indexOf(u'.');
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    return std::pow(10.0, static_cast<double>(exponent - decimals));
}

// The tolerance to compare a figure of full precision with `cell`: the
// larger of `tolerance` and one unit of the cell's last shown digit.
inline double WithinShownDigits(const QString& cell, double tolerance)
{
    // A hair above the unit, so that a difference of exactly one unit in
    // decimal text is not lost to binary rounding.
    return std::max(tolerance, 1.0000001 * LastShownDigitUnit(cell));
}

}  // namespace testsupport
