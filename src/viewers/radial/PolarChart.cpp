#include "viewers/radial/PolarChart.h"

#include "engine/PatternCut.h"
#include "viewers/radial/CText.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kHalfSqrt3 = 0.4330127018922193;  // sin 60 degrees / 2
constexpr double kQuarter = 0.25;                  // sin 30 degrees / 2
constexpr platform::Color clPurple = 0x800080;

// An inclusive index range of a search; empty when from > to.
struct Span {
    int from;
    int to;
};

// A search range clamped to the samples 0 to n - 1.
Span Clamped(int from, int to, int n) { return {std::max(from, 0), std::min(to, n - 1)}; }

// Pixel coordinates cut toward zero. The chart values are checked finite
// before drawing; this only keeps a stray non-finite or huge coordinate from
// an undefined conversion.
int Trunc(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

}  // namespace

double ChartGeometry::RadiusOf(double v) const
{
    if (!logScale)
        return radius * v;
    return radius * std::pow(0.89, 0.5 * dbDepth * (1.0 - v));
}

namespace {

// The smallest of 1, 2 and 5 times a power of ten at or above x; 0 where x
// is no positive finite number or that power of ten is below the doubles.
double RoundAtLeast(double x)
{
    if (!(x > 0.0) || !std::isfinite(x))
        return 0.0;
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    if (!(power > 0.0) || !std::isfinite(power))
        return 0.0;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= x * (1.0 - 1e-9))
            return m * power;
    return 10.0 * power;
}

// A ring value at a whole multiple of `step`, named with the decimals the
// step needs (zero as "0").
std::string RingLabel(double value, double step)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return CText("%.6g", value);
    if (std::fabs(value) < step * 1e-6)
        return "0";
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    if (decimals > 6 || std::fabs(value) >= 1e7)
        return CText("%.6g", value);
    return CText("%.*f", decimals, value);
}

// The most rings a grid draws inside its outer ring; a scale that would
// take more keeps its outer ring alone.
constexpr int kMostInnerRings = 64;
// The most steps the outer ring's value may lie from zero for the rings
// below it to stand at whole multiples of the step: beyond, a multiple less
// one is the same double (past 2^53) and six-digit labels read alike.
constexpr double kMostStepsFromZero = 1e9;

// Whether whole multiples of `step` below `top` can be counted out over
// `span`: a positive finite step that is neither lost in `top` nor more than
// the rings a chart holds over the span.
bool RingsCountable(double top, double span, double step)
{
    return step > 0.0 && std::isfinite(step) && span > 0.0 && std::isfinite(span) &&
           std::fabs(top) / step <= kMostStepsFromZero;
}

}  // namespace

std::vector<RingMark> PolarChart::Rings(std::uint8_t logScale, double dbDepth) const
{
    std::vector<RingMark> rings{{1.0, ScaleMax, CText("%.4g", ScaleMax)}};
    if (Flat || !std::isfinite(ScaleMax))
        return rings;
    const double s = ScaleMax;
    const bool decibels = ValueKind == 2;
    // Counted loops: the multiples of the step run from just below the
    // outer ring's value inwards, one ring each, never more than a grid holds.
    if (logScale == 0) {
        // The centre is ScaleMax less the depth (decibels) or zero.
        const double span = decibels ? dbDepth : s;
        const double base = s - span;
        const double step = RingStep;
        if (!RingsCountable(s, span, step) || span / step > kMostInnerRings)
            return rings;
        const double top = std::ceil(s / step) - 1.0;
        for (int i = 0; i <= kMostInnerRings; ++i) {
            const double k = top - i;
            const double v = k == 0.0 ? 0.0 : k * step;
            const double share = (v - base) / span;
            if (!(share > 1e-9))
                break;
            if (share < 1.0 - 1e-9)
                rings.push_back({share, v, RingLabel(v, step)});
        }
        return rings;
    }
    const double span = decibels ? dbDepth : s;
    const double step = RoundAtLeast(0.04 * span);
    if (!RingsCountable(s, span, step) || !(dbDepth > 0.0) || !std::isfinite(dbDepth))
        return rings;
    // The rings reach half the span below the outer ring: about 13 steps.
    const double top = std::ceil(s / step) - 1.0;
    for (int i = 0; i <= kMostInnerRings; ++i) {
        const double k = top - i;
        const double v = k == 0.0 ? 0.0 : k * step;
        const double u = (s - v) / span;  // below the outer ring, as a share of the span
        if (!(u <= 0.5 + 1e-9))
            break;
        if (u <= 1e-9 || (u > 0.2 + 1e-9 && std::fmod(std::fabs(k), 2.0) != 0.0))
            continue;
        // A ring on the outer one (a depth of a few ulps) is not drawn twice.
        const double share = std::pow(0.89, 0.5 * dbDepth * u);
        if (share > 0.0 && share < 1.0 - 1e-9)
            rings.push_back({share, v, RingLabel(v, step)});
    }
    return rings;
}

platform::CanvasPoint ChartGeometry::PointOf(double v, double angle) const
{
    const double r = RadiusOf(v);
    if (horizontal)
        return {Trunc(cx + r * std::cos(angle)), Trunc(cy - r * std::sin(angle))};
    return {Trunc(cx + r * std::sin(angle)), Trunc(cy - r * std::cos(angle))};
}

bool HorizontalOrientation(std::uint8_t cutFlag1, std::uint8_t cutFlag2)
{
    return cutFlag1 == 1 || cutFlag2 == 1;
}

std::uint16_t ChartDiameter(int width, int height)
{
    const int smaller = std::max(0, std::min(width, height));
    const double factor = width >= 500 ? 0.85 : 0.7;
    return static_cast<std::uint16_t>(std::min(factor * smaller, 65535.0));
}

double RoundTinyToZero(double x) { return std::fabs(x) < 0.001 ? 0.0 : x; }

double ShownDegrees(double radians)
{
    double d = std::fmod(radians * (180.0 / std::numbers::pi), 360.0);
    if (d < 0.0)
        d += 360.0;
    // Within a display step of a full turn, and tiny values, read 0.
    if (360.0 - d < 1e-6)
        d = 0.0;
    return RoundTinyToZero(d);
}

void PolarChart::SetPointCounts(std::uint16_t n1, std::uint16_t n2)
{
    Values1.assign(n1, 0.0);
    Angles1.assign(n1, 0.0);
    Values2.assign(n2, 0.0);
    Angles2.assign(n2, 0.0);
    Count1 = n1;
    Count2 = n2;
}

void PolarChart::Empty()
{
    Count1 = 0;
    Count2 = 0;
}

double PolarChart::Angle1(std::uint16_t i) const { return i < Angles1.size() ? Angles1[i] : 0.0; }

ChartGeometry PolarChart::Geometry(bool horizontal, std::uint8_t logScale, double dbDepth) const
{
    ChartGeometry g;
    g.cx = Width / 2;
    g.cy = Height / 2;
    g.radius = 0.5 * Diameter;
    g.logScale = logScale != 0;
    g.dbDepth = dbDepth;
    g.horizontal = horizontal;
    return g;
}

void PolarChart::FindBeam(std::uint8_t cutFlag1, std::int32_t groundKind, std::int32_t finiteSlab)
{
    const int n = std::min<int>(Count1, static_cast<int>(Values1.size()));
    NoHalfPower = false;
    if (n == 0)
        return;
    const bool halfSpace =
        cutFlag1 == 0 && groundKind != 0 && !(groundKind == 3 && finiteSlab == 1);
    const int q = halfSpace ? n / 2 : n / 4;
    const std::vector<double>& v = Values1;

    // Front, back and rear from the samples' directions. Over theta the
    // samples of the slice's own half-plane (0 to 180 degrees) come first,
    // in order, as they do in the far-field grid's scan.
    std::vector<std::size_t> order;
    const auto own = [&](int i) {
        const double a = std::remainder(Angles1[i], 2.0 * std::numbers::pi);
        return cutFlag1 == 1 || (a >= -1e-9 && a <= std::numbers::pi + 1e-9);
    };
    for (int i = 0; i < n; ++i)
        if (own(i))
            order.push_back(static_cast<std::size_t>(i));
    for (int i = 0; i < n; ++i)
        if (!own(i))
            order.push_back(static_cast<std::size_t>(i));
    std::vector<double> ordered(order.size());
    std::vector<double> angles(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        ordered[k] = v[order[k]];
        angles[k] = Angles1[order[k]];
    }
    const double step = n > 1 ? Angles1[1] - Angles1[0] : 0.0;
    const CutBeam beam = FindCutBeam(ordered, angles, step, halfSpace, kPatternTieFloor);
    const int m = static_cast<int>(order[beam.front]);
    MaxIndex = static_cast<std::uint16_t>(m);

    const double level = (ValueKind == 1 ? 0.7071067811865475 : 0.5) * v[m];
    const auto distance = [&](int i) { return std::fabs(v[i] - level); };

    // The index nearest the level over the spans, in order; the later wins
    // on equal distances. The maximum itself when the spans are empty.
    const auto nearest = [&](std::initializer_list<Span> spans) {
        int best = m;
        double bestDistance = 0.0;
        bool found = false;
        for (const Span& s : spans)
            for (int i = s.from; i <= s.to; ++i)
                if (!found || distance(i) <= bestDistance) {
                    best = i;
                    bestDistance = distance(i);
                    found = true;
                }
        return best;
    };
    // True when a sample of the spans lies at or below the half-power level:
    // the pattern falls to half power there.
    const auto reaches = [&](std::initializer_list<Span> spans) {
        for (const Span& s : spans)
            for (int i = s.from; i <= s.to; ++i)
                if (v[i] <= level)
                    return true;
        return false;
    };
    bool reached1 = true;
    bool reached2 = true;

    int half1 = m;
    int half2 = m;
    double correction = 0.0;
    if (halfSpace) {
        // Walks down and up from the maximum while the distance does not grow.
        const int low = std::max(m > q ? m - q + 2 : 2, 0);
        while (half1 - 1 >= low && distance(half1 - 1) <= distance(half1))
            --half1;
        const int high = std::min(m + q - 2, n - 1);
        while (half2 + 1 <= high && distance(half2 + 1) <= distance(half2))
            ++half2;
        reached1 = reaches({Clamped(low, m, n)});
        reached2 = reaches({Clamped(m, high, n)});
    } else if (m <= q) {
        half1 = nearest({Clamped(m + 3 * q, n - 1, n), Clamped(0, m, n)});
        half2 = nearest({Clamped(m, m + q, n)});
        reached1 = reaches({Clamped(m + 3 * q, n - 1, n), Clamped(0, m, n)});
        reached2 = reaches({Clamped(m, m + q, n)});
        if (half1 >= m + 3 * q)
            correction = 360.0;
    } else if (m <= 3 * q) {
        half1 = nearest({Clamped(m - q, m, n)});
        half2 = nearest({Clamped(m, m + q, n)});
        reached1 = reaches({Clamped(m - q, m, n)});
        reached2 = reaches({Clamped(m, m + q, n)});
    } else {
        half1 = nearest({Clamped(m - q, m, n)});
        half2 = nearest({Clamped(m, n - 1, n), Clamped(0, m - 3 * q, n)});
        reached1 = reaches({Clamped(m - q, m, n)});
        reached2 = reaches({Clamped(m, n - 1, n), Clamped(0, m - 3 * q, n)});
        if (half2 <= m - 3 * q)
            correction = 360.0;
    }
    RearOffGrid = !beam.rear;
    BackOffGrid = !beam.back;
    RearIndex = static_cast<std::uint16_t>(beam.rear ? order[*beam.rear] : m);
    BackIndex = static_cast<std::uint16_t>(beam.back ? order[*beam.back] : m);
    NoHalfPower = !reached1 || !reached2;
    HalfPowerIndex1 = static_cast<std::uint16_t>(half1);
    HalfPowerIndex2 = static_cast<std::uint16_t>(half2);
    Beamwidth = std::fabs((Angle1(HalfPowerIndex2) - Angle1(HalfPowerIndex1)) * 180.0 *
                              (1.0 / std::numbers::pi) +
                          correction);
}

void PolarChart::DrawGrid(std::uint8_t cutFlag1, std::uint8_t cutFlag2, platform::Color background,
                          std::uint16_t boldFonts, std::uint8_t logScale, double dbDepth,
                          std::int32_t groundKind, std::int32_t finiteSlab)
{
    if (!Canvas)
        return;
    platform::Canvas& c = *Canvas;
    const int cx = Width / 2;
    const int cy = Height / 2;
    const int half = Diameter / 2;
    const double dd = Diameter;

    c.SetFontName("1");
    c.SetFontBold(boldFonts == 1);
    const platform::Color penColor = c.PenColor();

    c.SetBrushStyle(platform::BrushStyle::Solid);
    c.SetBrushColor(background);
    c.SetPenColor(platform::clSilver);
    c.SetPenStyle(platform::PenStyle::Solid);
    c.SetPenWidth(1);
    c.Rectangle(0, 0, Width, Height);

    // Rings, outermost first, each filled white so the inner ones show as
    // dotted circles on white.
    c.SetBrushColor(platform::clWhite);
    c.SetPenStyle(platform::PenStyle::Dot);
    c.SetPenColor(GridColor);
    const auto ring = [&](int r) { c.Ellipse(cx - r, cy - r, cx + r, cy + r); };
    const std::vector<RingMark> rings = Rings(logScale, dbDepth);
    for (const RingMark& r : rings)
        ring(Trunc(r.share * dd * 0.5));

    // Spokes between the axes, computed in single precision.
    for (int k = 1; k <= SpokeCount; ++k) {
        const float a = static_cast<float>(k * 0.5 * std::numbers::pi / (SpokeCount + 1));
        const float dx = std::cos(a) * static_cast<float>(dd) * 0.5f;
        const float dy = std::sin(a) * static_cast<float>(dd) * 0.5f;
        c.MoveTo(Trunc(cx - dx), Trunc(cy + dy));
        c.LineTo(Trunc(cx + dx), Trunc(cy - dy));
        c.MoveTo(Trunc(cx + dx), Trunc(cy + dy));
        c.LineTo(Trunc(cx - dx), Trunc(cy - dy));
    }

    // Ring values, on the white inside of the chart; a flat quantity has
    // nothing below its outer ring to label. They all stand on one line just
    // right of their rings, so long texts or a small chart would run them
    // into one another: the outer ring's value (drawn last, below) keeps its
    // place, and the inner ones follow from the outside in, each left out
    // where its text would cover one kept already or come closer to it than
    // half a space (texts that close read as one word).
    const int valueTop = cy + 6;
    const std::string outerValue = rings.front().label;
    const int gap = c.TextWidth(" ") / 2;
    struct Extent {
        int left;
        int right;  // excluded
    };
    std::vector<Extent> kept{{cx + half + 2, cx + half + 2 + c.TextWidth(outerValue)}};
    const auto ringValue = [&](int x, const std::string& text) {
        const Extent e{x, x + c.TextWidth(text)};
        for (const Extent& k : kept)
            if (e.left < k.right + gap && k.left < e.right + gap)
                return;
        kept.push_back(e);
        c.TextOut(x, valueTop, text);
    };
    for (std::size_t i = 1; i < rings.size(); ++i)
        ringValue(cx + Trunc(rings[i].share * dd * 0.5) + 2, rings[i].label);

    // Axes.
    c.SetBrushColor(background);
    c.SetPenStyle(platform::PenStyle::Solid);
    c.SetPenColor(penColor);
    c.SetPenWidth(1);
    c.MoveTo(cx, cy - half);
    c.LineTo(cx, cy + half);
    c.MoveTo(cx - half, cy);
    c.LineTo(cx + half, cy);

    // Angle labels: set A (phi slices), D (a mixed pair), B (theta slices in
    // free space or over a finite slab), C (theta slices over a ground).
    const bool setA = cutFlag1 == 1 && cutFlag2 == 1;
    const bool setD = (cutFlag1 == 1) != (cutFlag2 == 1);
    const bool setB = !setA && !setD && (groundKind == 0 || (groundKind == 3 && finiteSlab == 1));
    const bool setC = !setA && !setD && !setB;
    const int column = setA ? 0 : setD ? 1 : setB ? 2 : 3;
    struct Label {
        int x;
        int y;
        const char* text[4];
    };
    const double s = kHalfSqrt3;
    const double h = kQuarter;
    const Label labels[] = {
        {cx + half + 4, cy - 10, {"0°  x-axis", "0°", "90°  xy-plane", "90°  xy-plane"}},
        {Trunc(cx + s * dd + 4), Trunc(cy - h * dd - 13), {"30°", "30°", "60°", "60°"}},
        {Trunc(cx + h * dd), Trunc(cy - s * dd - 17), {"60°", "60°", "30°", "30°"}},
        {setA || setD ? cx - 6 : cx - 3,
         cy - half - 20,
         {"90°  y-axis", "90°", "0°  z-axis", "0°  z-axis"}},
        {Trunc(cx - h * dd - (setC ? 18 : 20)),
         Trunc(cy - s * dd - 17),
         {"120°", "120°", "330°", "-30°"}},
        {Trunc(cx - s * dd - (setC ? 24 : 26)),
         Trunc(cy - h * dd - 13),
         {"150°", "150°", "300°", "-60°"}},
        {cx - half - (setC ? 28 : 30), cy - 10, {"180°", "180°", "270°", "-90°"}},
        {Trunc(cx - s * dd - (setC ? 32 : 28)),
         Trunc(cy + h * dd),
         {"210°", "210°", "240°", "-120°"}},
        {Trunc(cx - h * dd - (setC ? 22 : 18)),
         Trunc(cy + s * dd + 6),
         {"240°", "240°", "210°", "-150°"}},
        {cx - 10, cy + half + 4, {"270°", "270°", "180°", "180°"}},
        {Trunc(cx + h * dd - (setC ? 6 : 5)),
         Trunc(cy + s * dd + 6),
         {"300°", "300°", "150°", "150°"}},
        {Trunc(cx + s * dd + 2), Trunc(cy + h * dd), {"330°", "330°", "120°", "120°"}},
    };
    for (const Label& label : labels)
        c.TextOut(label.x, label.y, label.text[column]);

    c.TextOut(cx + half + 2, valueTop, outerValue);
}

void PolarChart::DrawTraces(std::uint8_t cutFlag1, std::uint8_t cutFlag2, std::uint8_t lineWidth,
                            std::uint8_t showPoints, std::uint8_t logScale, double dbDepth)
{
    if (!Canvas)
        return;
    platform::Canvas& c = *Canvas;
    const platform::Color penColor = c.PenColor();
    const platform::Color brushColor = c.BrushColor();
    const int penWidth = c.PenWidth();
    c.SetPenWidth(lineWidth);
    c.SetBrushColor(platform::clWhite);

    const ChartGeometry g = Geometry(HorizontalOrientation(cutFlag1, cutFlag2), logScale, dbDepth);
    struct Trace {
        int count;
        const std::vector<double>& values;
        const std::vector<double>& angles;
        platform::Color color;
    };
    const Trace traces[] = {
        {std::min<int>(Count1, static_cast<int>(Values1.size())), Values1, Angles1, Trace1Color},
        {std::min<int>(Count2, static_cast<int>(Values2.size())), Values2, Angles2, Trace2Color},
    };
    for (const Trace& t : traces) {
        if (t.count <= 0)
            continue;
        c.SetPenColor(t.color);
        const platform::CanvasPoint first = g.PointOf(t.values[0], t.angles[0]);
        c.MoveTo(first.x, first.y);
        for (int i = 1; i < t.count; ++i) {
            const platform::CanvasPoint p = g.PointOf(t.values[i], t.angles[i]);
            c.LineTo(p.x, p.y);
        }
    }
    if (showPoints == 1) {
        for (const Trace& t : traces) {
            c.SetPenColor(t.color);
            for (int i = 0; i < t.count; ++i) {
                const platform::CanvasPoint p = g.PointOf(t.values[i], t.angles[i]);
                c.Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
            }
        }
    }
    c.SetPenColor(penColor);
    c.SetPenWidth(penWidth);
    c.SetBrushColor(brushColor);
}

void PolarChart::DrawBeamLines(std::uint8_t cutFlag1, std::uint8_t logScale, std::uint8_t lineWidth,
                               double dbDepth)
{
    const int n = std::min<int>(Count1, static_cast<int>(Values1.size()));
    if (!Canvas || n == 0 || Flat || Uniform)
        return;
    platform::Canvas& c = *Canvas;
    const platform::Color penColor = c.PenColor();
    const int penWidth = c.PenWidth();
    c.SetPenWidth(lineWidth);
    const ChartGeometry g = Geometry(cutFlag1 == 1, logScale, dbDepth);
    const struct {
        std::uint16_t index;
        platform::Color color;
    } lines[] = {{MaxIndex, platform::clRed},
                 {HalfPowerIndex1, clPurple},
                 {HalfPowerIndex2, clPurple},
                 {RearIndex, platform::clGreen}};
    for (const auto& line : lines) {
        if (NoHalfPower && line.color == clPurple)
            continue;
        if (RearOffGrid && line.color == platform::clGreen)
            continue;
        const int i = std::min<int>(line.index, n - 1);
        const platform::CanvasPoint p = g.PointOf(Values1[i], Angles1[i]);
        c.SetPenColor(line.color);
        c.MoveTo(g.cx, g.cy);
        c.LineTo(p.x, p.y);
    }
    c.SetPenColor(penColor);
    c.SetPenWidth(penWidth);
}
