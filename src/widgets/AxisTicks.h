// Tick labels of linear chart axes that show whole and tell their ticks
// apart in as few characters as they can: fixed notation with the decimals
// the tick step needs, or the exponent form with the significant digits it
// needs, whichever is shorter. Used by the result charts (as a printf label
// format) and by the XY chart viewer (as ticks with their texts).
#pragma once

#include <QString>

#include <functional>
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

// ---- Ticks whose labels a reader takes in at a glance ----
//
// The most significant digits a readable label carries.
inline constexpr int kMostLabelDigits = 6;

// The narrowest span a linear axis over values up to `largest` in size may
// have for its round ticks (at most `maxTicks`) to differ within
// kMostLabelDigits significant digits; 0 for a largest of 0.
double LeastReadableSpan(double largest, int maxTicks);

// Widens lo..hi around its middle to the least span its round ticks (at most
// `maxTicks`) read apart in: LeastReadableSpan of its values, or `leastSpan`
// where that is wider (the narrowest span a chart draws). A range that wide
// already, a widened one rounded too, is kept; so is a bad range. True when
// it was widened. A logarithmic axis passes no leastSpan: its positive range
// then stays positive, as the least readable span is about a ten-thousandth
// of its values.
bool WidenToReadableSpan(double& lo, double& hi, int maxTicks, double leastSpan = 0.0);

// The ticks of lo..hi as AxisTicks places them (every whole multiple of the
// step inside the range, at least two where the range holds two round
// values), each labelled in at most kMostLabelDigits significant digits:
// fixed notation ("0.25", "-3400", "0") while the values are at most six
// digits long either side of the point, else the compact exponent form
// ("5E8", "1.5E9", "-2E-10"). Two ticks never read alike while the range is
// at least LeastReadableSpan wide. Empty for an empty or non-finite range.
std::vector<AxisTick> ReadableAxisTicks(double lo, double hi, int maxTicks,
                                        const QString& decimalSymbol = QStringLiteral("."));

// The step ReadableAxisTicks takes for lo..hi: NiceTickStep, or a finer
// round step where that puts fewer than two ticks in the range.
double ReadableTickStep(double lo, double hi, int maxTicks);

// Every whole multiple of `step` inside lo..hi (to a billionth of the step),
// labelled as ReadableAxisTicks labels them. Empty for a bad range or step,
// or more than a thousand ticks.
std::vector<AxisTick> ReadableTicksOfStep(double lo, double hi, double step,
                                          const QString& decimalSymbol = QStringLiteral("."));

// The ticks of a logarithmic axis over lo..hi (0 < lo < hi), labelled as
// ReadableAxisTicks labels: its powers of ten where it holds three of them
// (every n-th where more than maxTicks); else 1, 2 and 5 times them where
// that gives three to maxTicks; else 1 to 9 times them where that does (2 to
// 8 reads 2, 3, ... 8); else 1, 2 and 5 times them where that gives two; else
// its two powers of ten; else the linear round ticks of ReadableAxisTicks (a
// band within a decade: 13.9 to 14.5 reads 13.9, 14, 14.1, ...). Empty for a
// range that is not positive and finite.
std::vector<AxisTick> LogAxisTicks(double lo, double hi, int maxTicks,
                                   const QString& decimalSymbol = QStringLiteral("."));

// ---- Ticks whose labels fit between their neighbours ----
//
// The room of an axis: its length in pixels and the width in pixels of a
// label text (the axis's font), and the least gap two labels keep.
struct AxisRoom {
    double length = 0.0;
    std::function<double(const QString&)> width;
    double gap = 0.0;
    // An axis that gives every label an even share of its length whatever
    // its ticks' places (a chart's category axis: the length over one more
    // than the labels, less `padding` either side) cuts a wider label short.
    bool evenShare = false;
    double padding = 0.0;
};

// Whether every label of `ticks` fits between its neighbours on an axis from
// lo to hi (log10 positions where `logarithmic`): half of each of two
// neighbours' widths and the gap within the distance of their ticks, and
// each within its even share where the axis gives one.
bool TickLabelsFit(const std::vector<AxisTick>& ticks, double lo, double hi, bool logarithmic,
                   const AxisRoom& room);

// The ticks of ReadableAxisTicks (or LogAxisTicks where `logarithmic`) that
// fit `room`: at most maxTicks, else the same ticks in the compact exponent
// form where that fits, else fewer ticks, down to two; where not even two
// fit, the one tick nearest the middle. The plain ticks where the room has
// no length or no width (an axis not laid out yet).
std::vector<AxisTick> FittingAxisTicks(double lo, double hi, int maxTicks, bool logarithmic,
                                       const AxisRoom& room,
                                       const QString& decimalSymbol = QStringLiteral("."));
