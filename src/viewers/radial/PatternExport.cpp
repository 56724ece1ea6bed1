/*
 * Turns pattern slices into the text of three export formats. The CSV text keeps the samples as
 * they are and only wraps their angles. The other two need a level at each whole degree, which
 * ResampleFullTurn interpolates after CoversFullTurn has accepted the slice. If a slice they need
 * falls short of a full turn, they return nothing rather than a partial text. Lines end in CR LF.
 */
#include "viewers/radial/PatternExport.h"

#include "model/Helpers.h"
#include "viewers/radial/CText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Directions closer than this (degrees) are the same direction.
constexpr double kSameDirection = 1e-6;

double ToDegrees(double radians) { return radians * 180.0 * (1.0 / std::numbers::pi); }

// The direction in [0, 360) degrees.
double Wrapped(double degrees)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and becomes 330 below.
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    // A direction just short of 360, or rounded up to it by the addition above, joins 0 so that it
    // does not count as a second direction.
    if (d >= 360.0 - kSameDirection)
        d = 0.0;
    return d;
}

void AppendLine(QByteArray& text, const std::string& line)
{
    text.append(line.data(), static_cast<qsizetype>(line.size()));
    text.append("\r\n");
}

void AppendLine(QByteArray& text, const QString& line)
{
    text.append(line.toUtf8());
    text.append("\r\n");
}

}  // namespace

// Finds by bisection the 1-based position j for which x lies between entries j and j + 1 of a
// table sorted either way. In {0, 10, 20}, 14 gives 2, -5 gives 0 and 25 gives 3. The last entry
// itself gives n - 1, so that a right-hand neighbour exists. An empty table gives 0.
std::uint16_t LocateInTable(const std::vector<float>& xx, float x)
{
    const auto n = static_cast<std::uint16_t>(xx.size());
    if (n == 0)
        return 0;
    const auto at = [&](int k) { return xx[static_cast<std::size_t>(k - 1)]; };
    const bool ascending = at(n) >= at(1);
    // Both limits start outside the table and are never read; middle stays within 1 to n.
    int lower = 0;
    int upper = n + 1;
    while (upper - lower > 1) {
        const int middle = (lower + upper) / 2;
        if ((x >= at(middle)) == ascending)
            lower = middle;
        else
            upper = middle;
    }
    if (x == at(1))
        return 1;
    if (x == at(n))
        return static_cast<std::uint16_t>(n - 1);
    return static_cast<std::uint16_t>(lower);
}

float InterpolateLinear(float x1, float y1, float x2, float y2, float x)
{
    const float d = x2 - x1;
    // Two points at the same x would divide by zero; the second one's level is taken instead.
    const float t = d == 0.0f ? 1.0f : (x - x1) / d;
    return (1.0f - t) * y1 + t * y2;
}

bool CoversFullTurn(const ExportSlice& slice)
{
    const std::size_t n = std::min(slice.anglesRadians.size(), slice.levels.size());
    if (n < 2)
        return false;
    // The step comes from the first two samples alone, so even spacing is assumed. The last sample
    // may stop one step short of closing: 36 samples 10 degrees apart span 350, and 350 + 10
    // passes. 181 samples from 0 to 180 reach only 181 and fail.
    const double step = std::fabs(ToDegrees(slice.anglesRadians[1] - slice.anglesRadians[0]));
    if (!(step > 0.0) || !std::isfinite(step))
        return false;
    const double span = step * static_cast<double>(n - 1);
    return span + step >= 360.0 - kSameDirection;
}

// Returns 360 levels, entry d being the level d degrees on from originDegrees. When several
// samples share a direction, the first one met from firstSample on is kept.
std::optional<std::vector<float>> ResampleFullTurn(const ExportSlice& slice,
                                                   std::size_t firstSample, double originDegrees)
{
    if (!CoversFullTurn(slice))
        return std::nullopt;
    const std::size_t n = std::min(slice.anglesRadians.size(), slice.levels.size());
    const std::size_t reference = std::min(firstSample, n - 1);
    const double origin = originDegrees;

    // Directions from the reference sample on, in the slice's order.
    struct Point {
        double angle;
        double level;
    };
    std::vector<Point> points;
    points.reserve(n + 2);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (reference + k) % n;
        const double angle = Wrapped(ToDegrees(slice.anglesRadians[i]) - origin);
        const bool seen = std::any_of(points.begin(), points.end(), [&](const Point& p) {
            // The second test catches neighbours on either side of the wrap, whose plain
            // difference is almost 360.
            const double gap = std::fabs(p.angle - angle);
            return gap < kSameDirection || gap > 360.0 - kSameDirection;
        });
        if (!seen)
            points.push_back({angle, slice.levels[i]});
    }
    // One point per direction: no two angles are equal, so a plain sort
    // gives the stable order. It asks for no buffer (a stable sort asks for
    // one and passes over a refusal, leaving the memory reserve spent).
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.angle < b.angle; });
    // Closed over the wrap on both sides.
    const Point first = points.front();
    // Copied before the closing points are added, as back() would otherwise return one of those.
    // Angles 10 to 350 gain 370 and -10, so 0 to 359 all lie between two points.
    const Point last = points.back();
    points.push_back({first.angle + 360.0, first.level});
    if (first.angle > 0.0)
        points.insert(points.begin(), {last.angle - 360.0, last.level});

    std::vector<float> angles;
    std::vector<float> levels;
    angles.reserve(points.size());
    levels.reserve(points.size());
    for (const Point& p : points) {
        angles.push_back(static_cast<float>(p.angle));
        levels.push_back(static_cast<float>(p.level));
    }
    std::vector<float> result(360);
    const auto count = static_cast<std::uint16_t>(angles.size());
    for (int d = 0; d < 360; ++d) {
        const float x = static_cast<float>(d);
        std::uint16_t j = LocateInTable(angles, x);
        // j is 1-based, so the neighbours are entries j - 1 and j of the vectors, and the clamp
        // keeps both inside. At least two points exist here, because the closing one was added.
        j = static_cast<std::uint16_t>(std::clamp<int>(j, 1, count - 1));
        result[static_cast<std::size_t>(d)] =
            InterpolateLinear(angles[j - 1u], levels[j - 1u], angles[j], levels[j], x);
    }
    return result;
}

QByteArray CsvExportText(const std::vector<CsvSlice>& slices, const QString& unit)
{
    QByteArray text("SEP=;\r\n");
    const QString unitPart = unit.isEmpty() ? QString() : QStringLiteral(" [") + unit + u']';
    QString header;
    std::size_t rows = 0;
    for (const CsvSlice& slice : slices) {
        const QString prefix = slice.name.isEmpty() ? QString() : slice.name + u' ';
        if (!header.isEmpty())
            header += u';';
        header += prefix + QStringLiteral("Angle [deg];") + prefix + QStringLiteral("Magnitude") +
                  unitPart;
        // A row needs both an angle and a value, so the shorter of the two lists counts, and the
        // longest slice sets the number of rows.
        rows = std::max(rows, std::min(slice.anglesRadians.size(), slice.values.size()));
    }
    AppendLine(text, header);
    for (std::size_t i = 0; i < rows; ++i) {
        QString line;
        for (std::size_t k = 0; k < slices.size(); ++k) {
            const CsvSlice& slice = slices[k];
            if (k > 0)
                line += u';';
            // A slice that has run out still fills its two columns with empty cells, which keeps
            // later slices under their headers.
            if (i < std::min(slice.anglesRadians.size(), slice.values.size()))
                line += FloatToText(Wrapped(ToDegrees(slice.anglesRadians[i]))) + u';' +
                        FloatToText(slice.values[i]);
            else
                line += u';';
        }
        AppendLine(text, line);
    }
    return text;
}

std::optional<QByteArray> AntExportText(const ExportSlice& slice1, std::size_t maxIndex,
                                        const ExportSlice* slice2)
{
    if (slice1.anglesRadians.empty())
        return std::nullopt;
    // The empty case has already returned, so size() - 1 cannot wrap round.
    const std::size_t m = std::min(maxIndex, slice1.anglesRadians.size() - 1);
    const std::optional<std::vector<float>> first =
        ResampleFullTurn(slice1, m, ToDegrees(slice1.anglesRadians[m]));
    if (!first)
        return std::nullopt;
    std::optional<std::vector<float>> second;
    if (slice2) {
        second = ResampleFullTurn(*slice2, 0, 0.0);
        if (!second)
            return std::nullopt;
    }
    QByteArray text;
    for (const float level : *first)
        AppendLine(text, FloatToText(level));
    if (second)
        for (const float level : *second)
            AppendLine(text, FloatToText(level));
    return text;
}

std::optional<QByteArray> MsiExportText(const MsiHeader& header, const ExportSlice& horizontal,
                                        const ExportSlice& vertical)
{
    const std::optional<std::vector<float>> h = ResampleFullTurn(horizontal, 0, 0.0);
    const std::optional<std::vector<float>> v = ResampleFullTurn(vertical, 0, 0.0);
    if (!h || !v)
        return std::nullopt;
    QByteArray text;
    AppendLine(text, QStringLiteral("NAME ") + header.name);
    AppendLine(text, std::string("MAKE VELMOR"));
    // Hertz to megahertz: 9e8 is written as 900.
    AppendLine(text, QStringLiteral("FREQUENCY ") + FloatToText(header.frequencyHz * 1e-6));
    AppendLine(text, CText("GAIN %1.*G dBi", 4, header.gainDbi));
    AppendLine(text, std::string("TILT "));
    AppendLine(text, std::string("COMMENT "));
    AppendLine(text, std::string("HORIZONTAL 360"));
    // Levels have four significant digits and no sign: -3.2 is written as 3.2.
    for (int d = 0; d < 360; ++d)
        AppendLine(text, CText("%hu %1.*G", static_cast<unsigned short>(d), 4,
                               std::fabs(static_cast<double>((*h)[static_cast<std::size_t>(d)]))));
    AppendLine(text, std::string("VERTICAL 360"));
    for (int a = 0; a < 360; ++a) {
        // The vertical cut is read backwards from 90 degrees: 0 takes entry 90, 90 takes 0, 91
        // takes 359 and 359 takes 91, so the index stays within 0 to 359.
        const int at = a <= 90 ? 90 - a : 450 - a;
        AppendLine(text, CText("%i %1.*G", a, 4,
                               std::fabs(static_cast<double>((*v)[static_cast<std::size_t>(at)]))));
    }
    return text;
}
