// Tick labels of linear chart axes that show whole and tell their ticks
// apart in as few characters as they can: fixed notation with the decimals
// the tick step needs, or the exponent form with the significant digits it
// needs, whichever is shorter. Used by the result charts (as a printf label
// format) and by the XY chart viewer (as ticks with their texts).
#pragma once

#include <QString>

#include <vector>

// A printf label format for a linear axis from lo to hi with `ticks` evenly
// spaced ticks ("%.2f", "%.3g"); "%g" for an empty or non-finite range.
QString FittingLabelFormat(double lo, double hi, int ticks);

// The tick step for lo..hi: 1, 2 or 5 times a power of ten, the smallest
// that puts at most `maxTicks` ticks (at least 2) in the range. 0 for an empty
// or non-finite range.
double NiceTickStep(double lo, double hi, int maxTicks);

struct AxisTick {
    double value = 0.0;  // a whole multiple of the step
    QString text;        // never "-0": rounding noise around zero reads "0"
};

// The ticks of lo..hi: every whole multiple of NiceTickStep(lo, hi,
// maxTicks) inside the range (ends included, to a millionth of the step),
// each computed as one product (no running sum) and labelled as
// FittingLabelFormat labels that step. Empty for an empty or non-finite
// range. `decimalSymbol` replaces the '.' of the fixed and exponent forms.
std::vector<AxisTick> AxisTicks(double lo, double hi, int maxTicks,
                                const QString& decimalSymbol = QStringLiteral("."));

// The round ticks of lo..hi for an axis that draws its ticks from a first
// value on in equal steps and labels them by a printf format: the step and
// the first and last whole multiples of it inside the range (as
// AxisTicks), and the format that names each of them exactly. Where zero is
// one of the ticks the format is the fixed form, so that a zero the axis
// reaches by adding steps reads "0" and not the sum's rounding residue
// ("1e-17"). A step of 0 for an empty or non-finite range.
struct RoundTicks {
    double step = 0.0;
    double first = 0.0;
    double last = 0.0;
    QString format;
};
RoundTicks RoundAxisTicks(double lo, double hi, int maxTicks);
