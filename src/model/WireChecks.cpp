#include "model/WireChecks.h"

#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include "model/Helpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <numeric>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Vec3f = std::array<float, 3>;

Vec3f Sub(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

float Dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3f Cross(const Vec3f& a, const Vec3f& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Norm(const Vec3f& a) { return std::sqrt(Dot(a, a)); }

// Distance from `p` to the point a + s d.
float DistanceTo(const Vec3f& p, const Vec3f& a, const Vec3f& d, float s)
{
    return Norm({p[0] - (a[0] + s * d[0]), p[1] - (a[1] + s * d[1]), p[2] - (a[2] + s * d[2])});
}

float ChordDistance(const Vec3f& p1, const Vec3f& p2, const Vec3f& q1, const Vec3f& q2)
{
    return ::SegmentDistance(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], q1[0], q1[1], q1[2], q2[0],
                             q2[1], q2[2]);
}

Vec3f PointOf(const Wire& w, double t)
{
    Vec3f p;
    w.PointAt(static_cast<float>(t), p[0], p[1], p[2]);
    return p;
}

// Classes whose segments all have the same length.
bool HasEqualSegments(const Wire& w)
{
    return w.Kind == WireKind::Linear || w.Kind == WireKind::ArcCurve ||
           w.Kind == WireKind::Circle || w.Kind == WireKind::Helix;
}

// Marks a warning: the warning colour unless the wire is already red.
void MarkWarning(Wire& w)
{
    if (w.Color != kCheckErrorColor)
        w.Color = kCheckWarningColor;
}

// The points of a wire at its segment boundaries and centres, t0 + (k + 1) x
// step / 2 for k = 0 .. 2N: segment i runs from point 2i through 2i + 1 to
// 2i + 2.
std::vector<Vec3f> HalfSegmentPoints(const Wire& w)
{
    std::vector<Vec3f> points;
    points.reserve(2 * static_cast<std::size_t>(w.N) + 1);
    for (int k = 0; k <= 2 * w.N; ++k)
        points.push_back(PointOf(w, w.T0 + (k + 1) * 0.5 * w.Step));
    return points;
}

enum class Spacing { Clear, Warning, Error };

Spacing Classify(float d, float s)
{
    if (d < s)
        return Spacing::Error;
    if (d < 2.0f * s)
        return Spacing::Warning;
    return Spacing::Clear;
}

// The first warning or error among the half-segment pairs of two wires.
Spacing ClosestHalves(const std::vector<Vec3f>& a, std::uint16_t na, const std::vector<Vec3f>& b,
                      std::uint16_t nb, float s)
{
    for (std::size_t i = 0; i < na; ++i) {
        for (std::size_t j = 0; j < nb; ++j) {
            for (std::size_t ha = 0; ha < 2; ++ha) {
                const Vec3f& a1 = a[2 * i + ha];
                const Vec3f& a2 = a[2 * i + ha + 1];
                for (std::size_t hb = 0; hb < 2; ++hb) {
                    const Spacing c =
                        Classify(ChordDistance(a1, a2, b[2 * j + hb], b[2 * j + hb + 1]), s);
                    if (c != Spacing::Clear)
                        return c;
                }
            }
        }
    }
    return Spacing::Clear;
}

// The distance |p - q| in double precision, rounded to a float.
float DistanceF(const Wire::Point3& p, const Wire::Point3& q)
{
    return static_cast<float>(std::sqrt((p[0] - q[0]) * (p[0] - q[0]) +
                                        (p[1] - q[1]) * (p[1] - q[1]) +
                                        (p[2] - q[2]) * (p[2] - q[2])));
}

// The point at the fraction f of the wire's parameter range.
Wire::Point3 PointAtFraction(const Wire& w, double f)
{
    Wire::Point3 p;
    double dx, dy, dz;
    w.PointTangentAt(w.T0 + f * (w.T1 - w.T0), p[0], p[1], p[2], dx, dy, dz);
    return p;
}

bool Duplicates(const Wire& a, const Wire& b)
{
    const float s = static_cast<float>(a.EquivalentRadius + b.EquivalentRadius);
    const bool same = DistanceF(a.Start, b.Start) < s && DistanceF(a.End, b.End) < s;
    const bool reversed = DistanceF(a.Start, b.End) < s && DistanceF(a.End, b.Start) < s;
    if (!same && !reversed)
        return false;
    if (a.Kind == WireKind::Linear)
        return true;
    if (!(DistanceF(PointAtFraction(a, 0.5), PointAtFraction(b, 0.5)) < s))
        return false;
    if (a.Kind != WireKind::Circle)
        return true;
    // Every circle through a common start about a common centre has the same
    // middle point (the start's antipode): crossed loops would pass as
    // duplicates. Their quarter points tell them apart; a circle run the
    // other way round meets the first one's quarter point at its own third.
    const Wire::Point3 quarter = PointAtFraction(a, 0.25);
    return DistanceF(quarter, PointAtFraction(b, 0.25)) < s ||
           DistanceF(quarter, PointAtFraction(b, 0.75)) < s;
}

}  // namespace

IndividualCheckCounts CheckIndividualWires(WireList& list)
{
    IndividualCheckCounts counts;
    const double lambda = 2.0 * std::numbers::pi / AppSettings.MaxWaveNumber;
    const bool shortTest = AppSettings.ExactKernel == 0;
    for (Wire* w = list.Head(); w != nullptr; w = w->Next) {
        // Segment lengths over one step of the wire's own segmentation.
        double longest, shortest;
        if (HasEqualSegments(*w)) {
            longest = shortest = w->LengthBetween(w->T0, w->T0 + w->Step);
        } else {
            longest = 0.0;
            shortest = 0.0;
            for (int i = 0; i <= w->N; ++i) {
                const double len = w->LengthBetween(w->T0 + i * w->Step, w->T0 + (i + 1) * w->Step);
                if (i == 0 || len > longest)
                    longest = len;
                if (i == 0 || len < shortest)
                    shortest = len;
            }
        }
        const double radius = w->EquivalentRadius;

        const double lengthRatio = longest / lambda;
        if (lengthRatio > 0.2) {
            ++counts.segmentLengthErrors;
            w->Color = kCheckErrorColor;
        } else if (lengthRatio > 0.1) {
            ++counts.segmentLengthWarnings;
            MarkWarning(*w);
        }

        const double thicknessRatio = lambda / radius;
        if (thicknessRatio < 20.0) {
            ++counts.thicknessErrors;
            w->Color = kCheckErrorColor;
        } else if (thicknessRatio < 40.0) {
            ++counts.thicknessWarnings;
            MarkWarning(*w);
        }

        if (shortTest) {
            const double shortRatio = shortest / radius;
            if (shortRatio < 0.66666667) {
                ++counts.shortSegmentErrors;
                w->Color = kCheckErrorColor;
            } else if (shortRatio < 1.0) {
                ++counts.shortSegmentWarnings;
                MarkWarning(*w);
            }
        }
        ++counts.wiresChecked;
    }
    return counts;
}

namespace {

// The spacing class of the wire pair A before B, as CheckWireSpacing rates it.
Spacing PairSpacing(const Wire& a, const std::vector<Vec3f>& halvesA, const Wire& b,
                    const std::vector<Vec3f>& halvesB)
{
    const float s = static_cast<float>(a.EquivalentRadius + b.EquivalentRadius);
    if (a.Kind == WireKind::Linear && b.Kind == WireKind::Linear) {
        const float d =
            ChordDistance(PointOf(a, a.T0 + 0.5 * a.Step), PointOf(a, a.T1 - 0.5 * a.Step),
                          PointOf(b, b.T0 + 0.5 * b.Step), PointOf(b, b.T1 - 0.5 * b.Step));
        return Classify(d, s);
    }
    return ClosestHalves(halvesA, a.N, halvesB, b.N, s);
}

// Marks B for the class of the pair (A, B), counting as CheckWireSpacing
// describes.
void MarkSpacing(Spacing c, Wire& b, SpacingCheckCounts& counts,
                 std::unordered_set<const Wire*>& warned)
{
    if (c == Spacing::Warning) {
        if (b.Color != kCheckWarningColor && b.Color != kCheckErrorColor) {
            ++counts.warnings;
            warned.insert(&b);
            b.Color = kCheckWarningColor;
        }
    } else if (c == Spacing::Error) {
        if (b.Color != kCheckErrorColor) {
            ++counts.errors;
            if (warned.erase(&b) != 0)
                --counts.warnings;
        }
        b.Color = kCheckErrorColor;
    }
}

// The wire pairs (A before B, by list index) that can be closer than 2 s:
// every half segment's box, grown by twice the largest radius (with a
// little room for rounding), goes into the cells of a uniform grid it
// touches; two wires are a candidate pair when boxes of theirs share a cell.
// A wire with a box that is not finite, or that would cover too many cells,
// is paired with every other wire. For each A the Bs come in list order.
std::vector<std::vector<std::uint32_t>>
CandidatePairs(const std::vector<std::vector<Vec3f>>& halves, double largestRadius)
{
    const std::size_t wires = halves.size();
    struct Box {
        std::array<float, 3> lo, hi;
        std::uint32_t wire;
    };
    const float grow = static_cast<float>(2.0 * largestRadius * (1.0 + 1e-3)) + 1e-30f;
    std::vector<Box> boxes;
    std::vector<bool> everywhere(wires, false);
    double extentSum = 0.0;
    for (std::uint32_t w = 0; w < wires; ++w) {
        const std::vector<Vec3f>& p = halves[w];
        for (std::size_t k = 0; k + 1 < p.size(); ++k) {
            Box b{};
            b.wire = w;
            bool finite = true;
            for (int c = 0; c < 3; ++c) {
                b.lo[c] = std::min(p[k][c], p[k + 1][c]) - grow;
                b.hi[c] = std::max(p[k][c], p[k + 1][c]) + grow;
                finite = finite && std::isfinite(b.lo[c]) && std::isfinite(b.hi[c]);
            }
            if (!finite) {
                everywhere[w] = true;
                continue;
            }
            extentSum += std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
            boxes.push_back(b);
        }
    }
    // Cells as large as an average box: a box covers a few cells.
    const double cell = boxes.empty() ? 1.0 : std::max(extentSum / boxes.size(), 1e-30);
    constexpr double kMaxCellIndex = 1 << 20;
    constexpr std::int64_t kMaxCellsPerBox = 4096;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid;
    for (const Box& b : boxes) {
        if (everywhere[b.wire])
            continue;
        std::array<std::int64_t, 3> lo{}, hi{};
        bool fits = true;
        for (int c = 0; c < 3; ++c) {
            const double l = std::floor(b.lo[c] / cell);
            const double h = std::floor(b.hi[c] / cell);
            fits = fits && std::fabs(l) < kMaxCellIndex && std::fabs(h) < kMaxCellIndex;
            lo[c] = fits ? static_cast<std::int64_t>(l) : 0;
            hi[c] = fits ? static_cast<std::int64_t>(h) : 0;
        }
        if (!fits ||
            (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > kMaxCellsPerBox) {
            everywhere[b.wire] = true;
            continue;
        }
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const std::uint64_t key = (static_cast<std::uint64_t>(x + (1 << 21)) << 42) |
                                              (static_cast<std::uint64_t>(y + (1 << 21)) << 21) |
                                              static_cast<std::uint64_t>(z + (1 << 21));
                    std::vector<std::uint32_t>& in = grid[key];
                    if (in.empty() || in.back() != b.wire)
                        in.push_back(b.wire);
                }
    }

    std::unordered_set<std::uint64_t> seen;
    std::vector<std::vector<std::uint32_t>> pairs(wires);
    auto add = [&](std::uint32_t a, std::uint32_t b) {
        if (a == b)
            return;
        if (a > b)
            std::swap(a, b);
        if (seen.insert((static_cast<std::uint64_t>(a) << 32) | b).second)
            pairs[a].push_back(b);
    };
    for (auto& [key, in] : grid) {
        std::sort(in.begin(), in.end());
        in.erase(std::unique(in.begin(), in.end()), in.end());
        for (std::size_t i = 0; i < in.size(); ++i)
            for (std::size_t j = i + 1; j < in.size(); ++j)
                add(in[i], in[j]);
    }
    for (std::uint32_t w = 0; w < wires; ++w)
        if (everywhere[w])
            for (std::uint32_t other = 0; other < wires; ++other)
                add(w, other);
    for (std::vector<std::uint32_t>& bs : pairs)
        std::sort(bs.begin(), bs.end());
    return pairs;
}

// Marks both wires of every coincident pair in error, after the pairs
// themselves were rated (which marked only the later wire); puts the note
// of the pairs in `notes` when given. (Defined with the search below.)
void MarkCoincidentPairs(const std::vector<Wire*>& wires, const WireList& list,
                         SpacingCheckCounts& counts, std::unordered_set<const Wire*>& warned,
                         QStringList* notes);

}  // namespace

SpacingCheckCounts CheckWireSpacing(WireList& list, QStringList* coincidentNotes)
{
    SpacingCheckCounts counts;
    // The wires, and the half-segment points of each, in list order.
    std::vector<Wire*> wires;
    std::vector<std::vector<Vec3f>> halves;
    double largestRadius = 0.0;
    for (Wire* w = list.Head(); w != nullptr; w = w->Next) {
        wires.push_back(w);
        halves.push_back(HalfSegmentPoints(*w));
        largestRadius = std::max(largestRadius, std::fabs(w->EquivalentRadius));
    }
    // Only pairs that can be close are rated; the others are clear and
    // change nothing, so the marks and counts are those of all pairs in
    // list order. A radius that is not finite pairs every wire.
    std::vector<std::vector<std::uint32_t>> pairs;
    if (std::isfinite(largestRadius)) {
        pairs = CandidatePairs(halves, largestRadius);
    } else {
        pairs.resize(wires.size());
        for (std::uint32_t a = 0; a < wires.size(); ++a)
            for (std::uint32_t b = a + 1; b < wires.size(); ++b)
                pairs[a].push_back(b);
    }
    // Wires this check itself counted as warnings: only those move to the
    // errors (a wire yellow from elsewhere was never in this count).
    std::unordered_set<const Wire*> warned;
    for (std::size_t a = 0; a < wires.size(); ++a) {
        for (const std::uint32_t b : pairs[a])
            MarkSpacing(PairSpacing(*wires[a], halves[a], *wires[b], halves[b]), *wires[b], counts,
                        warned);
        ++counts.wiresChecked;
    }
    MarkCoincidentPairs(wires, list, counts, warned, coincidentNotes);
    return counts;
}

SpacingCheckCounts CheckWireSpacingAllPairs(WireList& list)
{
    SpacingCheckCounts counts;
    std::vector<Wire*> wires;
    std::vector<std::vector<Vec3f>> halves;
    for (Wire* w = list.Head(); w != nullptr; w = w->Next) {
        wires.push_back(w);
        halves.push_back(HalfSegmentPoints(*w));
    }
    std::unordered_set<const Wire*> warned;
    std::size_t ia = 0;
    for (Wire* a = list.Head(); a != nullptr; a = a->Next, ++ia) {
        std::size_t ib = ia + 1;
        for (Wire* b = a->Next; b != nullptr; b = b->Next, ++ib)
            MarkSpacing(PairSpacing(*a, halves[ia], *b, halves[ib]), *b, counts, warned);
        ++counts.wiresChecked;
    }
    MarkCoincidentPairs(wires, list, counts, warned, nullptr);
    return counts;
}

DuplicateCounts DeleteDuplicateWires(WireList& list, ConnectList& connections)
{
    DuplicateCounts counts;
    for (Wire* a = list.Head(); a != nullptr; a = a->Next) {
        Wire* b = a->Next;
        while (b != nullptr) {
            Wire* next = b->Next;
            if (b->Kind == a->Kind && Duplicates(*a, *b)) {
                CurrentWire = b;
                list.DeleteCurrentWire(connections);
                ++counts.deleted;
            }
            b = next;
        }
        ++counts.remaining;
    }
    CurrentWire = nullptr;
    return counts;
}

bool HasDuplicateWires(const WireList& list)
{
    // DeleteDuplicateWires deletes at least one wire exactly when some pair
    // coincides in the list as it is: the first such pair's later wire is
    // deleted unless an earlier deletion already took one of the two.
    for (const Wire* a = list.Head(); a != nullptr; a = a->Next)
        for (const Wire* b = a->Next; b != nullptr; b = b->Next)
            if (b->Kind == a->Kind && Duplicates(*a, *b))
                return true;
    return false;
}

float SegmentDistance(float p1x, float p1y, float p1z, float p2x, float p2y, float p2z, float q1x,
                      float q1y, float q1z, float q2x, float q2y, float q2z)
{
    const Vec3f p1 = {p1x, p1y, p1z}, p2 = {p2x, p2y, p2z};
    const Vec3f q1 = {q1x, q1y, q1z}, q2 = {q2x, q2y, q2z};
    const Vec3f u = Sub(p2, p1);
    const Vec3f v = Sub(q2, q1);
    const Vec3f w0 = Sub(q1, p1);
    const Vec3f uxv = Cross(u, v);
    const float c = Dot(uxv, uxv);
    const float uu = Dot(u, u), vv = Dot(v, v), uv = Dot(u, v);
    const float uw = Dot(u, w0), vw = Dot(v, w0);
    auto inside = [](float t) { return t > 0.0f && t < 1.0f; };

    if (c != 0.0f) {
        float best = Norm(Sub(p1, q1));
        auto take = [&best](float d) {
            if (d < best)
                best = d;
        };
        take(Norm(Sub(p2, q1)));
        take(Norm(Sub(p2, q2)));
        take(Norm(Sub(p1, q2)));
        const float s = (vv * uw - uv * vw) / c;
        const float t = (uw * uv - vw * uu) / c;
        if (inside(s) && inside(t)) {
            const Vec3f ps = {p1[0] + s * u[0], p1[1] + s * u[1], p1[2] + s * u[2]};
            take(DistanceTo(ps, q1, v, t));
        }
        const float fq1 = uw / uu;
        if (inside(fq1))
            take(DistanceTo(q1, p1, u, fq1));
        const float fq2 = (uw + uv) / uu;
        if (inside(fq2))
            take(DistanceTo(q2, p1, u, fq2));
        const float fp2 = (uv - vw) / vv;
        if (inside(fp2))
            take(DistanceTo(p2, q1, v, fp2));
        const float fp1 = -vw / vv;
        if (inside(fp1))
            take(DistanceTo(p1, q1, v, fp1));
        return best;
    }

    // Parallel segments: where Q1 and Q2 fall on the line of P1P2.
    const float a = uw / uu;
    const float b = Dot(u, Sub(q2, p1)) / uu;
    const float un = std::sqrt(uu);
    auto fromLine = [&](const Vec3f& q) { return Norm(Cross(u, Sub(q, p1))) / un; };
    if (a >= 0.0f && a <= 1.0f)
        return fromLine(q1);
    if (b >= 0.0f && b <= 1.0f)
        return fromLine(q2);
    if (a > 1.0f && a <= b)
        return Norm(Sub(q1, p2));
    if (b > 1.0f && a >= b)
        return Norm(Sub(q2, p2));
    if (a < b && b < 0.0f)
        return Norm(Sub(q2, p1));
    if (b < a && a < 0.0f)
        return Norm(Sub(q1, p1));
    if ((b > 1.0f && a < 0.0f) || (a > 1.0f && b < 0.0f)) {
        const Vec3f mid = {0.5f * (q1[0] + q2[0]), 0.5f * (q1[1] + q2[1]), 0.5f * (q1[2] + q2[2])};
        return fromLine(mid);
    }
    return 0.0f;
}

// ---------------------------------------------------------------------------
// Touches at inner segment ends
// ---------------------------------------------------------------------------

namespace {

using P3 = Wire::Point3;

double Distance(const P3& a, const P3& b)
{
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

// True when the directions a and b are not parallel: wires running that way
// through one point cross there rather than lie along each other.
bool Crosses(const P3& a, const P3& b)
{
    const P3 c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return Distance(c, P3{}) > 1e-6 * Distance(a, P3{}) * Distance(b, P3{});
}

// An inner segment end of a wire of `inner`.
struct NodeOfWire {
    std::uint32_t wire;  // index into `inner`
    std::uint16_t k;
    P3 p;
    P3 direction;  // the wire's derivative there
    double tolerance;
};

// The meeting points: each is the first inner segment end that came there,
// with that node's tolerance. A point of tolerance t is kept in the grid of
// level L (t <= 2^L < 2 t), whose cells are 2^(L + 1) wide. Whatever lies
// within t of it lies in the cells that the box of half-width min(t, 2^L)
// around it touches: at most two per axis. At one level the points lie
// more than 2^(L - 1) apart (a later one closer would have joined the
// earlier), so a cell holds a bounded number of them however many nodes
// meet there.
class MeetingPoints {
public:
    // The earliest point that p lies closer to than the smaller of t and the
    // point's tolerance; -1 when none.
    std::int64_t Find(const P3& p, double t) const
    {
        std::int64_t best = -1;
        for (const int level : levels_) {
            const double reach = std::min(t, std::ldexp(1.0, level));
            const double cell = std::ldexp(1.0, level + 1);
            std::array<std::int64_t, 3> lo{}, hi{};
            for (int i = 0; i < 3; ++i) {
                lo[i] = CellIndex(p[i] - reach, cell);
                hi[i] = CellIndex(p[i] + reach, cell);
            }
            for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
                for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                    for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                        const auto found = heads_.find({level, x, y, z});
                        if (found == heads_.end())
                            continue;
                        for (std::uint32_t i = found->second; i != kNone; i = next_[i])
                            if ((best < 0 || i < best) &&
                                Distance(points_[i], p) < std::min(t, tolerances_[i]))
                                best = i;
                    }
        }
        return best;
    }

    // Adds p of tolerance t (> 0) as the next point; returns its index.
    std::uint32_t Add(const P3& p, double t)
    {
        int level;
        std::frexp(t, &level);  // t = m 2^level, 0.5 <= m < 1
        const double cell = std::ldexp(1.0, level + 1);
        const Key key{level, CellIndex(p[0], cell), CellIndex(p[1], cell), CellIndex(p[2], cell)};
        const auto index = static_cast<std::uint32_t>(points_.size());
        points_.push_back(p);
        tolerances_.push_back(t);
        const auto [head, added] = heads_.try_emplace(key, index);
        next_.push_back(added ? kNone : head->second);
        head->second = index;
        if (added && std::find(levels_.begin(), levels_.end(), level) == levels_.end())
            levels_.insert(std::upper_bound(levels_.begin(), levels_.end(), level), level);
        return index;
    }

    std::size_t Size() const { return points_.size(); }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Key {
        int level;
        std::int64_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            std::uint64_t h = static_cast<std::uint64_t>(k.level) * 0x9E3779B97F4A7C15ull;
            for (const std::int64_t c : {k.x, k.y, k.z})
                h = (h ^ static_cast<std::uint64_t>(c)) * 0xBF58476D1CE4E5B9ull + (h >> 29);
            return static_cast<std::size_t>(h);
        }
    };

    // The cell of the coordinate v, held to +-1e15 so that no conversion
    // overflows (points that far out share cells, still told apart by
    // their distance).
    static std::int64_t CellIndex(double v, double cell)
    {
        const double c = std::floor(v / cell);
        return static_cast<std::int64_t>(std::isnan(c) ? 0.0 : std::clamp(c, -1e15, 1e15));
    }

    std::unordered_map<Key, std::uint32_t, KeyHash> heads_;  // the last point added to a cell
    std::vector<std::uint32_t> next_;                        // the point added to its cell before
    std::vector<P3> points_;
    std::vector<double> tolerances_;
    std::vector<int> levels_;  // the levels in use, ascending
};

// Sorts the indexes 0 .. n - 1 by their group (stable): `start` gets the
// first place of each group in `order` (groups + 1 entries).
void GroupIndexes(const std::vector<std::uint32_t>& groupOf, std::size_t groups,
                  std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& order)
{
    start.assign(groups + 1, 0);
    for (const std::uint32_t g : groupOf)
        ++start[g + 1];
    for (std::size_t g = 0; g < groups; ++g)
        start[g + 1] += start[g];
    order.resize(groupOf.size());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < groupOf.size(); ++i)
        order[fill[groupOf[i]]++] = i;
}

// Up to two different wires seen, in the order seen.
struct TwoWires {
    const Wire* first = nullptr;
    const Wire* second = nullptr;

    void See(const Wire* w)
    {
        if (first == nullptr)
            first = w;
        else if (second == nullptr && w != first)
            second = w;
    }
    // True when a wire other than w was seen.
    bool OtherThan(const Wire* w) const
    {
        return (first != nullptr && first != w) || second != nullptr;
    }
};

}  // namespace

double JoinTolerance(const Wire& wire) { return 1e-3 * wire.Length() / (wire.N != 0 ? wire.N : 1); }

std::vector<InnerJoin> FindInnerJoins(const std::vector<const Wire*>& inner, const WireList& all)
{
    // Every inner segment end, gathered into meeting points.
    std::size_t count = 0;
    for (const Wire* w : inner)
        count += w->N > 1 ? w->N - 1u : 0u;
    std::vector<NodeOfWire> nodes;
    std::vector<std::uint32_t> pointOfNode;
    nodes.reserve(count);
    pointOfNode.reserve(count);
    MeetingPoints points;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const Wire& w = *inner[i];
        if (w.N < 2)
            continue;
        const double tolerance = JoinTolerance(w);
        if (!(tolerance > 0.0) || !std::isfinite(tolerance))
            continue;
        for (std::uint16_t k = 1; k < w.N; ++k) {
            NodeOfWire n{static_cast<std::uint32_t>(i), k, w.SegmentEnd(k), {}, tolerance};
            P3 unused;
            w.PointTangentAt(w.T0 + static_cast<double>(k) / w.N * (w.T1 - w.T0), unused[0],
                             unused[1], unused[2], n.direction[0], n.direction[1], n.direction[2]);
            const std::int64_t at = points.Find(n.p, tolerance);
            pointOfNode.push_back(at >= 0 ? static_cast<std::uint32_t>(at)
                                          : points.Add(n.p, tolerance));
            nodes.push_back(n);
        }
    }
    std::vector<InnerJoin> joins;
    if (nodes.empty())
        return joins;

    // The wire ends at the points, in list order.
    std::vector<const Wire*> endWires;
    std::vector<std::uint32_t> pointOfEnd;
    for (const Wire* w = all.Head(); w != nullptr; w = w->Next) {
        const double tolerance = JoinTolerance(*w);
        if (std::isnan(tolerance))
            continue;
        const std::int64_t atStart = points.Find(w->Start, tolerance);
        if (atStart >= 0) {
            endWires.push_back(w);
            pointOfEnd.push_back(static_cast<std::uint32_t>(atStart));
        }
        if (w->IsClosed())
            continue;
        const std::int64_t atEnd = points.Find(w->End, tolerance);
        if (atEnd >= 0 && atEnd != atStart) {
            endWires.push_back(w);
            pointOfEnd.push_back(static_cast<std::uint32_t>(atEnd));
        }
    }

    std::vector<std::uint32_t> nodeStart, nodeOrder, endStart, endOrder;
    GroupIndexes(pointOfNode, points.Size(), nodeStart, nodeOrder);
    GroupIndexes(pointOfEnd, points.Size(), endStart, endOrder);

    std::vector<std::uint32_t> firstTouched;  // per join, for the order
    std::vector<char> touched;
    for (std::size_t q = 0; q < points.Size(); ++q) {
        const std::uint32_t n0 = nodeStart[q], n1 = nodeStart[q + 1];
        const std::uint32_t e0 = endStart[q], e1 = endStart[q + 1];
        if (n1 - n0 + e1 - e0 < 2)
            continue;
        const auto wireOf = [&](std::uint32_t n) { return inner[nodes[nodeOrder[n]].wire]; };
        TwoWires ending;
        for (std::uint32_t e = e0; e < e1; ++e)
            ending.See(endWires[endOrder[e]]);
        // The nodes along the first node's direction, and those across it.
        const P3& d0 = nodes[nodeOrder[n0]].direction;
        TwoWires along, across;
        for (std::uint32_t n = n0; n < n1; ++n)
            (Crosses(d0, nodes[nodeOrder[n]].direction) ? across : along).See(wireOf(n));
        touched.assign(n1 - n0, 0);
        TwoWires touchedWires;
        for (std::uint32_t n = n0; n < n1; ++n) {
            const Wire* w = wireOf(n);
            const P3& d = nodes[nodeOrder[n]].direction;
            const bool isAcross = Crosses(d0, d);
            bool hit = ending.OtherThan(w) || (isAcross ? along : across).OtherThan(w);
            // A node across the first direction crosses other nodes across
            // it only where their directions differ: looked at one by one,
            // which is needed only while every node along it is of its own
            // wire (a wire passing the point more than once).
            for (std::uint32_t m = n0; !hit && isAcross && m < n1; ++m)
                hit = wireOf(m) != w && Crosses(d, nodes[nodeOrder[m]].direction);
            if (hit) {
                touched[n - n0] = 1;
                touchedWires.See(w);
            }
        }
        if (touchedWires.first == nullptr)
            continue;
        InnerJoin join;
        join.point = nodes[nodeOrder[n0]].p;
        std::uint32_t first = 0xFFFFFFFFu;
        for (std::uint32_t n = n0; n < n1; ++n) {
            if (!touched[n - n0])
                continue;
            join.nodes.push_back({wireOf(n), nodes[nodeOrder[n]].k});
            first = std::min(first, nodeOrder[n]);
        }
        for (std::uint32_t e = e0; e < e1; ++e) {
            const Wire* w = endWires[endOrder[e]];
            if (touchedWires.OtherThan(w) && (join.ends.empty() || join.ends.back() != w))
                join.ends.push_back(w);
        }
        joins.push_back(std::move(join));
        firstTouched.push_back(first);
    }

    std::vector<std::size_t> order(joins.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return firstTouched[a] < firstTouched[b]; });
    std::vector<InnerJoin> sorted;
    sorted.reserve(joins.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(joins[i]));
    return sorted;
}

InnerJoinSplit SplitAtInnerJoins(WireList& list, const std::vector<Wire*>& wires)
{
    InnerJoinSplit result;
    result.pieces.resize(wires.size());
    std::unordered_map<const Wire*, std::size_t> indexOf;
    for (std::size_t i = 0; i < wires.size(); ++i)
        indexOf.emplace(wires[i], i);
    std::vector<std::vector<std::uint16_t>> cuts(wires.size());
    {
        const std::vector<const Wire*> asked(wires.begin(), wires.end());
        for (const InnerJoin& join : FindInnerJoins(asked, list))
            for (const InnerNode& node : join.nodes)
                cuts[indexOf.at(node.wire)].push_back(node.node);
    }
    std::vector<WireList::Replacement> replacements;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        std::vector<std::uint16_t>& ks = cuts[i];
        if (ks.empty())
            continue;
        std::sort(ks.begin(), ks.end());
        ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
        const Wire& w = *wires[i];
        ks.push_back(w.N);
        std::vector<std::unique_ptr<Wire>> pieces;
        std::uint16_t from = 0;
        for (const std::uint16_t to : ks) {
            std::unique_ptr<Wire> piece = w.Piece(from, to);
            if (!piece)
                break;
            pieces.push_back(std::move(piece));
            from = to;
        }
        if (pieces.size() != ks.size()) {
            for (std::size_t k = 0; k + 1 < ks.size(); ++k)
                result.uncut.emplace_back(i, w.SegmentEnd(ks[k]));
            continue;
        }
        for (const auto& piece : pieces)
            result.pieces[i].push_back(piece.get());
        replacements.emplace_back(wires[i], std::move(pieces));
        ++result.split;
    }
    // The pieces of a wire hold as many segments as the wire: the list's
    // total cannot pass its limit.
    if (!replacements.empty())
        list.ReplaceWires(std::move(replacements));
    return result;
}

namespace {

// "1", "1 and 2", "1, 2 and 3".
QString NumberList(const std::vector<int>& numbers)
{
    QString text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i != 0)
            text += i + 1 == numbers.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        text += QString::number(numbers[i]);
    }
    return text;
}

}  // namespace

namespace {

// The note of each point of FindInnerJoins over the whole list, with the
// numbers of the wires that meet there (touched and ending).
struct InnerJoinFinding {
    QString note;
    std::vector<int> wires;
};

std::vector<InnerJoinFinding> InnerJoinFindings(const WireList& list)
{
    std::vector<const Wire*> wires;
    std::unordered_map<const Wire*, int> number;
    for (const Wire* w = list.Head(); w != nullptr; w = w->Next) {
        wires.push_back(w);
        number[w] = static_cast<int>(wires.size());
    }
    std::vector<InnerJoinFinding> findings;
    for (const InnerJoin& j : FindInnerJoins(wires, list)) {
        InnerJoinFinding f;
        std::vector<int> touched;
        for (const InnerNode& n : j.nodes)
            if (touched.empty() || touched.back() != number[n.wire])
                touched.push_back(number[n.wire]);
        std::vector<int> ending;
        for (const Wire* w : j.ends)
            ending.push_back(number[w]);
        const InnerNode& first = j.nodes.front();
        const QString between =
            QStringLiteral("between its segments %1 and %2").arg(first.node).arg(first.node + 1);
        if (ending.empty()) {
            f.note = QStringLiteral("Wires %1 cross at inner segment ends without a junction "
                                    "(wire %2 %3).")
                         .arg(NumberList(touched))
                         .arg(number[first.wire])
                         .arg(between);
        } else {
            const QString who = ending.size() == 1
                                    ? QStringLiteral("Wire %1 ends").arg(ending.front())
                                    : QStringLiteral("Wires %1 end").arg(NumberList(ending));
            if (touched.size() == 1)
                f.note = QStringLiteral("%1 on wire %2 %3 without a junction.")
                             .arg(who)
                             .arg(touched.front())
                             .arg(between);
            else
                f.note = QStringLiteral("%1 on wires %2 at inner segment ends without a junction "
                                        "(wire %3 %4).")
                             .arg(who)
                             .arg(NumberList(touched))
                             .arg(number[first.wire])
                             .arg(between);
        }
        f.wires = touched;
        f.wires.insert(f.wires.end(), ending.begin(), ending.end());
        std::sort(f.wires.begin(), f.wires.end());
        f.wires.erase(std::unique(f.wires.begin(), f.wires.end()), f.wires.end());
        findings.push_back(std::move(f));
    }
    return findings;
}

}  // namespace

QStringList InnerJoinNotes(const WireList& list)
{
    QStringList notes;
    for (const InnerJoinFinding& f : InnerJoinFindings(list))
        notes << f.note;
    return notes;
}

QStringList MarkInnerJoinWarnings(WireList& list, SpacingCheckCounts& counts)
{
    std::vector<Wire*> byNumber;
    for (Wire* w = list.Head(); w != nullptr; w = w->Next)
        byNumber.push_back(w);
    QStringList notes;
    for (const InnerJoinFinding& f : InnerJoinFindings(list)) {
        notes << f.note;
        for (const int number : f.wires) {
            Wire& w = *byNumber[static_cast<std::size_t>(number - 1)];
            if (w.Color != kCheckWarningColor && w.Color != kCheckErrorColor) {
                w.Color = kCheckWarningColor;
                ++counts.warnings;
            }
        }
    }
    return notes;
}

// ---------------------------------------------------------------------------
// Coincident and overlapping wires
// ---------------------------------------------------------------------------

namespace {

// A point of a polyline nearest to p: its distance and its arc position (the
// length along the polyline from its first point).
struct Nearest {
    double distance = std::numeric_limits<double>::infinity();
    double arc = 0.0;
};

// The wire from end to end as a polyline: its start, the ends and centres of
// its segments, its end. Segment k runs from point 2k + 1 through 2k + 2 to
// 2k + 3. `arc` holds the arc position of every point, `lo` and `hi` the box
// of every chord (point i to i + 1).
struct Polyline {
    const Wire* wire = nullptr;
    double radius = 0.0;
    std::vector<P3> points;
    std::vector<double> arc;
    std::vector<P3> lo, hi;
    bool finite = true;

    std::size_t Segments() const { return wire->N; }
    double Length() const { return arc.back(); }
    double SegmentStart(std::size_t k) const { return arc[2 * k + 1]; }
    double SegmentEnd(std::size_t k) const { return arc[2 * k + 3]; }
};

P3 WirePoint(const Wire& w, double t)
{
    P3 p;
    double dx, dy, dz;
    w.PointTangentAt(t, p[0], p[1], p[2], dx, dy, dz);
    return p;
}

Polyline MakePolyline(const Wire& w)
{
    Polyline line;
    line.wire = &w;
    line.radius = w.EquivalentRadius;
    line.points.reserve(2 * static_cast<std::size_t>(w.N) + 3);
    line.points.push_back(WirePoint(w, w.T0));
    for (int k = 0; k <= 2 * w.N; ++k)
        line.points.push_back(WirePoint(w, w.T0 + (k + 1) * 0.5 * w.Step));
    line.points.push_back(WirePoint(w, w.T1));
    line.arc.reserve(line.points.size());
    line.arc.push_back(0.0);
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
        const P3& a = line.points[i];
        const P3& b = line.points[i + 1];
        line.arc.push_back(line.arc.back() + Distance(a, b));
        P3 l, h;
        for (int c = 0; c < 3; ++c) {
            l[c] = std::min(a[c], b[c]);
            h[c] = std::max(a[c], b[c]);
            line.finite = line.finite && std::isfinite(a[c]) && std::isfinite(b[c]);
        }
        line.lo.push_back(l);
        line.hi.push_back(h);
    }
    line.finite = line.finite && std::isfinite(line.arc.back()) && std::isfinite(line.radius);
    return line;
}

// The point of the chord ab nearest to p, as the fraction f along it, and
// its distance.
double ChordNearest(const P3& p, const P3& a, const P3& b, double& f)
{
    const P3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    f = 0.0;
    if (dd > 0.0)
        f = std::clamp(((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / dd,
                       0.0, 1.0);
    return Distance(p, P3{a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]});
}

// `best` becomes chord i of `line` where that chord comes nearer to p (the
// first of equal chords stays).
void TakeIfNearer(const P3& p, const Polyline& line, std::size_t i, Nearest& best)
{
    double f;
    const double d = ChordNearest(p, line.points[i], line.points[i + 1], f);
    if (d < best.distance) {
        best.distance = d;
        best.arc = line.arc[i] + f * (line.arc[i + 1] - line.arc[i]);
    }
}

// The point of `line` nearest to p, looking only at chords whose box, grown
// by `within`, holds p (a farther chord cannot come closer than `within`).
Nearest NearestOn(const P3& p, const Polyline& line, double within)
{
    Nearest best;
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
        const P3& l = line.lo[i];
        const P3& h = line.hi[i];
        if (p[0] < l[0] - within || p[0] > h[0] + within || p[1] < l[1] - within ||
            p[1] > h[1] + within || p[2] < l[2] - within || p[2] > h[2] + within)
            continue;
        TakeIfNearer(p, line, i, best);
    }
    return best;
}

bool Near(const P3& p, const Polyline& line, double s)
{
    return NearestOn(p, line, s).distance < s;
}

// Whether the run of segments k0 to k1 of `a` lying along another wire is
// a stretch closed by wire ends more than s apart: at each side an end of
// `a` that the run reaches, or an end of the other wire (`ends`: their arc
// positions on `a`) lying beside the segment before (after) the run or
// beside its first (last) one.
bool StretchClosed(const Polyline& a, std::size_t k0, std::size_t k1,
                   const std::vector<double>& ends, double s)
{
    const std::size_t n = a.Segments();
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    if (k0 == 0)
        first = 0.0;
    if (k1 + 1 == n)
        last = a.Length();
    const double before = (k0 == 0 ? 0.0 : a.SegmentStart(k0 - 1)) - s;
    const double after = (k1 + 1 == n ? a.Length() : a.SegmentEnd(k1 + 1)) + s;
    for (const double e : ends) {
        if (e >= before && e <= a.SegmentStart(k0) + s)
            first = std::min(first, e);
        if (e <= after && e >= a.SegmentEnd(k1) - s)
            last = std::max(last, e);
    }
    return last - first > s;
}

// Whether a stretch of `a` lies along `b` (within s of it) over its length,
// away from any point where the two only meet. Segment k of `a` lies along
// `b` when it is longer than s and its start, centre and end all lie within
// s of `b`. A run of such segments is one stretch where the wires lie
// together; at each side the stretch ends either because a wire ends there
// (the run reaches the end of `a`, or an end of `b` lies within s of `a`
// next to the run) or because the wires part. Only a stretch closed by wire
// ends on both sides, at places more than s apart, makes the wires
// coincide: wires leaving a junction at a narrow angle lie together only
// until they part, and wires crossing at a small angle part on both sides.
// Buffers that the pair tests reuse.
struct PairScratch {
    std::vector<char> along, near;
    std::vector<double> ends;
};

bool LiesAlong(const Polyline& a, const Polyline& b, double s, PairScratch& scratch)
{
    const std::size_t n = a.Segments();
    std::vector<char>& along = scratch.along;
    along.assign(n, 0);
    bool any = false;
    // Whether each point of `a` lies within s of `b`.
    std::vector<char>& near = scratch.near;
    near.assign(a.points.size(), 0);
    for (std::size_t i = 1; i + 1 < a.points.size(); ++i)
        near[i] = Near(a.points[i], b, s) ? 1 : 0;
    for (std::size_t k = 0; k < n; ++k) {
        along[k] = Distance(a.points[2 * k + 1], a.points[2 * k + 3]) > s && near[2 * k + 1] &&
                   near[2 * k + 2] && near[2 * k + 3];
        any = any || along[k];
    }
    if (!any)
        return false;
    // The arc positions on `a` of the ends of `b` that lie within s of it.
    std::vector<double>& ends = scratch.ends;
    ends.clear();
    for (const P3* e : {&b.points.front(), &b.points.back()})
        if (const Nearest m = NearestOn(*e, a, s); m.distance < s)
            ends.push_back(m.arc);
    for (std::size_t k0 = 0; k0 < n;) {
        if (!along[k0]) {
            ++k0;
            continue;
        }
        std::size_t k1 = k0;
        while (k1 + 1 < n && along[k1 + 1])
            ++k1;
        if (StretchClosed(a, k0, k1, ends, s))
            return true;
        k0 = k1 + 1;
    }
    return false;
}

// Whether an end of `a` (its own end or the end of its first or last
// segment) lies within s of `b`: every coincident pair has one, since its
// stretch is closed by wire ends.
bool EndNear(const Polyline& a, const Polyline& b, double s)
{
    const std::size_t last = a.points.size() - 1;
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, last - 1, last})
        if (Near(a.points[i], b, s))
            return true;
    return false;
}

bool Coincide(const Polyline& a, const Polyline& b, PairScratch& scratch)
{
    const Wire& wa = *a.wire;
    const Wire& wb = *b.wire;
    if (wa.Kind == wb.Kind && Duplicates(wa, wb))
        return true;
    const double s = a.radius + b.radius;
    if (!(s > 0.0))
        return false;
    if (!EndNear(a, b, s) && !EndNear(b, a, s))
        return false;
    return LiesAlong(a, b, s, scratch) || LiesAlong(b, a, s, scratch);
}

// ---------------------------------------------------------------------------
// The same tests through the chord trees of the two wires
// ---------------------------------------------------------------------------

// Each wire's chords in a binary tree of boxes over their order: leaves of
// kLeafChords chords, node 1 the root, node i with children 2i and 2i + 1.
// A node's box is the union of its children's, so any box test that a
// chord passes, its nodes pass too (the rounding of l - w and h + w keeps
// the order of l and h), and a walk of the tree left first meets the chords
// in their order: the nearest chord, the first of equals, is the one the
// plain walk over all chords finds.
constexpr std::size_t kLeafChords = 4;

struct ChordBoxes {
    std::size_t leaves = 0;
    std::vector<P3> lo, hi;
};

ChordBoxes MakeChordBoxes(const Polyline& line)
{
    const std::size_t chords = line.points.size() - 1;
    const std::size_t groups = (chords + kLeafChords - 1) / kLeafChords;
    ChordBoxes boxes;
    boxes.leaves = 1;
    while (boxes.leaves < groups)
        boxes.leaves *= 2;
    const double inf = std::numeric_limits<double>::infinity();
    boxes.lo.assign(2 * boxes.leaves, P3{inf, inf, inf});
    boxes.hi.assign(2 * boxes.leaves, P3{-inf, -inf, -inf});
    for (std::size_t i = 0; i < chords; ++i) {
        const std::size_t node = boxes.leaves + i / kLeafChords;
        for (int c = 0; c < 3; ++c) {
            boxes.lo[node][c] = std::min(boxes.lo[node][c], line.lo[i][c]);
            boxes.hi[node][c] = std::max(boxes.hi[node][c], line.hi[i][c]);
        }
    }
    for (std::size_t node = boxes.leaves - 1; node >= 1; --node)
        for (int c = 0; c < 3; ++c) {
            boxes.lo[node][c] = std::min(boxes.lo[2 * node][c], boxes.lo[2 * node + 1][c]);
            boxes.hi[node][c] = std::max(boxes.hi[2 * node][c], boxes.hi[2 * node + 1][c]);
        }
    return boxes;
}

// Whether p lies outside the box l..h grown by w (the test of NearestOn).
bool Outside(const P3& p, const P3& l, const P3& h, double w)
{
    return p[0] < l[0] - w || p[0] > h[0] + w || p[1] < l[1] - w || p[1] > h[1] + w ||
           p[2] < l[2] - w || p[2] > h[2] + w;
}

// Whether the boxes la..ha and lb..hb stay more than w apart along an axis.
// A point of the first box that a chord's box grown by w holds keeps the
// pair of boxes together.
bool Apart(const P3& la, const P3& ha, const P3& lb, const P3& hb, double w)
{
    for (int c = 0; c < 3; ++c)
        if (la[c] > hb[c] + w || ha[c] < lb[c] - w)
            return true;
    return false;
}

// A wire's polyline with its chord tree.
struct TreeLine {
    const Polyline* line = nullptr;
    ChordBoxes boxes;
};

// Calls visit(i) for the chords i of `t` whose box grown by `within` holds
// p, in their order, until visit returns true; returns whether it did.
template <class Visit>
bool ForChordsNear(const TreeLine& t, const P3& p, double within, Visit visit)
{
    const Polyline& line = *t.line;
    std::array<std::size_t, 128> stack{};
    std::size_t top = 0;
    stack[top++] = 1;
    while (top > 0) {
        const std::size_t node = stack[--top];
        if (Outside(p, t.boxes.lo[node], t.boxes.hi[node], within))
            continue;
        if (node < t.boxes.leaves) {
            stack[top++] = 2 * node + 1;
            stack[top++] = 2 * node;
            continue;
        }
        const std::size_t first = (node - t.boxes.leaves) * kLeafChords;
        const std::size_t end = std::min(first + kLeafChords, line.points.size() - 1);
        for (std::size_t i = first; i < end; ++i)
            if (!Outside(p, line.lo[i], line.hi[i], within) && visit(i))
                return true;
    }
    return false;
}

// NearestOn through the tree.
Nearest NearestOnTree(const P3& p, const TreeLine& t, double within)
{
    const Polyline& line = *t.line;
    Nearest best;
    ForChordsNear(t, p, within, [&](std::size_t i) {
        TakeIfNearer(p, line, i, best);
        return false;
    });
    return best;
}

// Near through the tree: the first chord closer than s settles it.
bool NearTree(const P3& p, const TreeLine& t, double s)
{
    const Polyline& line = *t.line;
    return ForChordsNear(t, p, s, [&](std::size_t i) {
        double f;
        return ChordNearest(p, line.points[i], line.points[i + 1], f) < s;
    });
}

bool EndNearTree(const TreeLine& a, const TreeLine& b, double s)
{
    const std::size_t last = a.line->points.size() - 1;
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, last - 1, last})
        if (NearTree(a.line->points[i], b, s))
            return true;
    return false;
}

// Buffers of the pair tests through the trees.
struct TreeScratch {
    std::vector<std::uint32_t> closeA, closeB, near, along;
    std::vector<double> ends;
    std::vector<std::pair<std::size_t, std::size_t>> stack;
};

// The points of a and of b that can lie within s of the other wire: the
// ends of the chords of each whose box, grown by s, meets the box of a
// chord of the other (sorted, each once). A point lying within s of a
// chord lies in the box of its own chords and within s of that chord's
// box, so no point near the other wire is left out.
void CloseChordEnds(const TreeLine& a, const TreeLine& b, double s, TreeScratch& scratch)
{
    std::vector<std::uint32_t>& va = scratch.closeA;
    std::vector<std::uint32_t>& vb = scratch.closeB;
    va.clear();
    vb.clear();
    auto& stack = scratch.stack;
    stack.assign(1, {1, 1});
    auto height = [](std::size_t node, std::size_t leaves) {
        std::size_t h = 0;
        for (; node < leaves; node *= 2)
            ++h;
        return h;
    };
    while (!stack.empty()) {
        const auto [na, nb] = stack.back();
        stack.pop_back();
        if (Apart(a.boxes.lo[na], a.boxes.hi[na], b.boxes.lo[nb], b.boxes.hi[nb], s))
            continue;
        const std::size_t ha = height(na, a.boxes.leaves);
        const std::size_t hb = height(nb, b.boxes.leaves);
        if (ha > 0 && ha >= hb) {
            stack.emplace_back(2 * na, nb);
            stack.emplace_back(2 * na + 1, nb);
            continue;
        }
        if (hb > 0) {
            stack.emplace_back(na, 2 * nb);
            stack.emplace_back(na, 2 * nb + 1);
            continue;
        }
        const std::size_t a0 = (na - a.boxes.leaves) * kLeafChords;
        const std::size_t a1 = std::min(a0 + kLeafChords, a.line->points.size() - 1);
        const std::size_t b0 = (nb - b.boxes.leaves) * kLeafChords;
        const std::size_t b1 = std::min(b0 + kLeafChords, b.line->points.size() - 1);
        for (std::size_t i = a0; i < a1; ++i)
            for (std::size_t j = b0; j < b1; ++j)
                if (!Apart(a.line->lo[i], a.line->hi[i], b.line->lo[j], b.line->hi[j], s)) {
                    va.push_back(static_cast<std::uint32_t>(i));
                    va.push_back(static_cast<std::uint32_t>(i + 1));
                    vb.push_back(static_cast<std::uint32_t>(j));
                    vb.push_back(static_cast<std::uint32_t>(j + 1));
                }
    }
    for (std::vector<std::uint32_t>* v : {&va, &vb}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

// LiesAlong over the points of `a` in `close` alone (the others lie farther
// than s from b): the segments lying along b come from the near points,
// the stretches from runs of those segments.
bool LiesAlongTree(const TreeLine& ta, const TreeLine& tb, double s,
                   const std::vector<std::uint32_t>& close, TreeScratch& scratch)
{
    const Polyline& a = *ta.line;
    const Polyline& b = *tb.line;
    const std::size_t last = a.points.size() - 1;
    std::vector<std::uint32_t>& near = scratch.near;
    near.clear();
    for (const std::uint32_t i : close)
        if (i >= 1 && i < last && NearTree(a.points[i], tb, s))
            near.push_back(i);
    // Segment k lies along b when its points 2k + 1 to 2k + 3 are all near.
    std::vector<std::uint32_t>& along = scratch.along;
    along.clear();
    for (std::size_t i = 0; i + 2 < near.size(); ++i) {
        const std::uint32_t p = near[i];
        if (p % 2 == 1 && near[i + 1] == p + 1 && near[i + 2] == p + 2 &&
            Distance(a.points[p], a.points[p + 2]) > s)
            along.push_back((p - 1) / 2);
    }
    if (along.empty())
        return false;
    std::vector<double>& ends = scratch.ends;
    ends.clear();
    for (const P3* e : {&b.points.front(), &b.points.back()})
        if (const Nearest m = NearestOnTree(*e, ta, s); m.distance < s)
            ends.push_back(m.arc);
    for (std::size_t r = 0; r < along.size();) {
        std::size_t q = r;
        while (q + 1 < along.size() && along[q + 1] == along[q] + 1)
            ++q;
        if (StretchClosed(a, along[r], along[q], ends, s))
            return true;
        r = q + 1;
    }
    return false;
}

// Coincide for two wires of finite points and radii, at a cost that
// follows the chords of each lying near the other.
bool CoincideTree(const TreeLine& a, const TreeLine& b, TreeScratch& scratch)
{
    const Wire& wa = *a.line->wire;
    const Wire& wb = *b.line->wire;
    if (wa.Kind == wb.Kind && Duplicates(wa, wb))
        return true;
    const double s = a.line->radius + b.line->radius;
    if (!(s > 0.0))
        return false;
    if (!EndNearTree(a, b, s) && !EndNearTree(b, a, s))
        return false;
    CloseChordEnds(a, b, s, scratch);
    return LiesAlongTree(a, b, s, scratch.closeA, scratch) ||
           LiesAlongTree(b, a, s, scratch.closeB, scratch);
}

// ---------------------------------------------------------------------------
// Candidates: a tree of the chords cut where they crowd
// ---------------------------------------------------------------------------

// A k-d tree over the chords of the wires: each node splits its pieces of
// chord at the median of their centres along the axis of their widest
// spread that parts them (leaves at most three quarters on either side); a piece goes to each side
// it comes within `grow` of, cut to that side (its parameter range on the chord shrinks). So a leaf
// holds every chord passing within `grow` of a point in its region, and a long chord is cut only
// where other chords crowd. A node becomes a leaf when it holds few pieces, when no axis parts them
// (many chords through one point), or when the pieces have grown to eight times the chords (cutting
// never costs more).
class ChordTree {
public:
    struct Item {
        std::uint32_t line;
        std::uint32_t chord;
        double t0, t1;
    };

    ChordTree(const std::vector<Polyline>& lines, const std::vector<std::uint32_t>& which,
              double grow)
        : lines_(lines), grow_(grow)
    {
        std::vector<Item> items;
        for (const std::uint32_t l : which)
            for (std::uint32_t i = 0; i + 1 < lines[l].points.size(); ++i)
                items.push_back(Item{l, i, 0.0, 1.0});
        budget_ = 8 * items.size() + 4096;
        pieces_ = items.size();
        nodes_.emplace_back();
        Build(0, std::move(items), 0);
    }

    // The pieces of the leaf whose region holds p.
    std::span<const Item> At(const P3& p) const
    {
        std::size_t n = 0;
        while (nodes_[n].axis >= 0)
            n = p[static_cast<std::size_t>(nodes_[n].axis)] <= nodes_[n].split ? nodes_[n].left
                                                                               : nodes_[n].right;
        return {items_.data() + nodes_[n].begin, nodes_[n].end - nodes_[n].begin};
    }

private:
    struct Node {
        int axis = -1;
        double split = 0.0;
        std::size_t left = 0, right = 0;
        std::size_t begin = 0, end = 0;
    };
    static constexpr std::size_t kLeafItems = 64;
    static constexpr int kDepth = 64;

    double Coord(const Item& it, double t, int c) const
    {
        const Polyline& line = lines_[it.line];
        const double a = line.points[it.chord][static_cast<std::size_t>(c)];
        const double b = line.points[it.chord + 1][static_cast<std::size_t>(c)];
        return a + t * (b - a);
    }

    std::pair<double, double> Extent(const Item& it, int c) const
    {
        return std::minmax(Coord(it, it.t0, c), Coord(it, it.t1, c));
    }

    // The item cut to the side of the plane x[c] = plane below it (or above).
    Item Cut(Item it, int c, double plane, bool below) const
    {
        const Polyline& line = lines_[it.line];
        const double a = line.points[it.chord][static_cast<std::size_t>(c)];
        const double d = line.points[it.chord + 1][static_cast<std::size_t>(c)] - a;
        if (d == 0.0)
            return it;
        const double t = (plane - a) / d;
        if (below == (d > 0.0))
            it.t1 = std::min(it.t1, t);
        else
            it.t0 = std::max(it.t0, t);
        return it;
    }

    void Build(std::size_t node, std::vector<Item> items, int depth)
    {
        int axis = -1;
        double split = 0.0;
        std::size_t left = 0, right = 0;
        if (items.size() > kLeafItems && depth < kDepth && pieces_ <= budget_) {
            // The axes by the spread of the pieces' centres, widest first;
            // the first whose median split leaves at most three quarters of
            // the pieces on either side is taken.
            std::array<double, 3> lo{}, hi{};
            lo.fill(std::numeric_limits<double>::infinity());
            hi.fill(-std::numeric_limits<double>::infinity());
            for (const Item& it : items)
                for (int c = 0; c < 3; ++c) {
                    const double x = Coord(it, 0.5 * (it.t0 + it.t1), c);
                    lo[static_cast<std::size_t>(c)] = std::min(lo[static_cast<std::size_t>(c)], x);
                    hi[static_cast<std::size_t>(c)] = std::max(hi[static_cast<std::size_t>(c)], x);
                }
            std::array<int, 3> order{0, 1, 2};
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return hi[static_cast<std::size_t>(a)] - lo[static_cast<std::size_t>(a)] >
                       hi[static_cast<std::size_t>(b)] - lo[static_cast<std::size_t>(b)];
            });
            std::vector<double> centres(items.size());
            const std::size_t middle = items.size() / 2;
            for (const int c : order) {
                for (std::size_t k = 0; k < items.size(); ++k)
                    centres[k] = Coord(items[k], 0.5 * (items[k].t0 + items[k].t1), c);
                std::nth_element(centres.begin(), centres.begin() + static_cast<long>(middle),
                                 centres.end());
                const double m = centres[middle];
                if (!std::isfinite(m))
                    continue;
                std::size_t l = 0, r = 0;
                for (const Item& it : items) {
                    const auto [low, high] = Extent(it, c);
                    l += low <= m + grow_ ? 1 : 0;
                    r += high >= m - grow_ ? 1 : 0;
                }
                if (4 * std::max(l, r) <= 3 * items.size()) {
                    axis = c;
                    split = m;
                    left = l;
                    right = r;
                    break;
                }
            }
        }
        if (axis < 0) {
            nodes_[node].begin = items_.size();
            items_.insert(items_.end(), items.begin(), items.end());
            nodes_[node].end = items_.size();
            return;
        }
        std::vector<Item> below, above;
        below.reserve(left);
        above.reserve(right);
        for (const Item& it : items) {
            const auto [lo, hi] = Extent(it, axis);
            if (lo <= split + grow_)
                below.push_back(Cut(it, axis, split + grow_, true));
            if (hi >= split - grow_)
                above.push_back(Cut(it, axis, split - grow_, false));
        }
        pieces_ += below.size() + above.size() - items.size();
        std::vector<Item>().swap(items);
        const std::size_t l = nodes_.size();
        nodes_.emplace_back();
        const std::size_t r = nodes_.size();
        nodes_.emplace_back();
        nodes_[node].axis = axis;
        nodes_[node].split = split;
        nodes_[node].left = l;
        nodes_[node].right = r;
        Build(l, std::move(below), depth + 1);
        Build(r, std::move(above), depth + 1);
    }

    const std::vector<Polyline>& lines_;
    double grow_;
    std::size_t budget_ = 0;
    std::size_t pieces_ = 0;
    std::vector<Node> nodes_;
    std::vector<Item> items_;
};

// ---------------------------------------------------------------------------
// The search
// ---------------------------------------------------------------------------

// Wires with the same class, segments, radius, ends, points at the quarter
// parameters and polyline, bit for bit, are copies: every test gives the
// same answer for each of them, so the search tests one of each set of
// copies (its first wire) and the pairs follow from the sets.
struct CopySets {
    std::vector<std::vector<std::uint32_t>> members;  // ascending; sets by their first wire
    std::vector<std::uint32_t> setOf;
};

std::uint64_t MixBits(std::uint64_t h, double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    h ^= bits + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

struct CopyKey {
    std::vector<double> values;
    std::uint64_t hash = 0;
};

CopyKey KeyOf(const Polyline& line)
{
    const Wire& w = *line.wire;
    CopyKey key;
    key.values = {static_cast<double>(static_cast<int>(w.Kind)), static_cast<double>(w.N),
                  w.EquivalentRadius};
    for (const P3& p : {w.Start, w.End, PointAtFraction(w, 0.25), PointAtFraction(w, 0.5),
                        PointAtFraction(w, 0.75)})
        key.values.insert(key.values.end(), p.begin(), p.end());
    for (const P3& p : line.points)
        key.values.insert(key.values.end(), p.begin(), p.end());
    for (const double v : key.values)
        key.hash = MixBits(key.hash, v);
    return key;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

CopySets FindCopies(const std::vector<Polyline>& lines)
{
    CopySets sets;
    sets.setOf.resize(lines.size());
    std::unordered_multimap<std::uint64_t, std::uint32_t> byHash;  // hash -> set
    std::vector<std::vector<double>> keys;                         // of each set's first wire
    for (std::uint32_t l = 0; l < lines.size(); ++l) {
        std::uint32_t set = static_cast<std::uint32_t>(sets.members.size());
        if (lines[l].finite) {
            CopyKey key = KeyOf(lines[l]);
            const auto [from, to] = byHash.equal_range(key.hash);
            for (auto it = from; it != to; ++it)
                if (SameBits(keys[it->second], key.values)) {
                    set = it->second;
                    break;
                }
            if (set == sets.members.size()) {
                byHash.emplace(key.hash, set);
                keys.push_back(std::move(key.values));
            }
        } else {
            keys.emplace_back();
        }
        if (set == sets.members.size())
            sets.members.emplace_back();
        sets.members[set].push_back(l);
        sets.setOf[l] = set;
    }
    return sets;
}

// The pairs of the search between sets of copies: `forward` when a wire of
// `lo` coincides with a later one of `hi`, `backward` when a wire of `hi`
// coincides with a later one of `lo` (the test is run in list order; for
// circles it need not be symmetric).
struct SetPair {
    std::uint32_t lo, hi;
    bool forward, backward;
};

struct CoincidentSets {
    CopySets copies;
    std::vector<char> self;  // the copies of the set coincide with each other
    std::vector<SetPair> pairs;
    bool Any() const
    {
        return !pairs.empty() || std::find(self.begin(), self.end(), 1) != self.end();
    }
};

// The search. With `firstOnly` it ends at the first coincident pair.
CoincidentSets SearchCoincidentSets(const WireList& list, bool firstOnly)
{
    CoincidentSets found;
    std::vector<Polyline> lines;
    double largestRadius = 0.0;
    double largestCoordinate = 0.0;
    for (const Wire* w = list.Head(); w != nullptr; w = w->Next) {
        lines.push_back(MakePolyline(*w));
        largestRadius = std::max(largestRadius, std::fabs(w->EquivalentRadius));
        if (lines.back().finite)
            for (const P3& p : lines.back().points)
                for (const double x : p)
                    largestCoordinate = std::max(largestCoordinate, std::fabs(x));
    }
    const auto count = static_cast<std::uint32_t>(lines.size());
    // The candidates come from the points' distances in double precision;
    // Duplicates compares in single precision and may take a pair slightly
    // farther apart, so they are gathered a little wider.
    const double slack = 1e-12 * largestCoordinate + 1e-300;
    const double grow = 2.0 * largestRadius * (1.0 + 1e-6) + 4.0 * slack;
    if (!std::isfinite(grow)) {
        // No tree can be built for a radius that is not finite: every pair
        // is tested, each wire a set of its own.
        found.copies.setOf.resize(count);
        for (std::uint32_t a = 0; a < count; ++a) {
            found.copies.members.push_back({a});
            found.copies.setOf[a] = a;
        }
        found.self.assign(count, 0);
        PairScratch scratch;
        for (std::uint32_t a = 0; a < count; ++a)
            for (std::uint32_t b = a + 1; b < count; ++b)
                if (Coincide(lines[a], lines[b], scratch)) {
                    found.pairs.push_back({a, b, true, false});
                    if (firstOnly)
                        return found;
                }
        return found;
    }

    found.copies = FindCopies(lines);
    const CopySets& sets = found.copies;
    const std::size_t setCount = sets.members.size();
    found.self.assign(setCount, 0);
    std::vector<TreeLine> trees(count);
    std::vector<std::uint32_t> firsts;
    for (std::uint32_t set = 0; set < setCount; ++set) {
        const std::uint32_t l = sets.members[set].front();
        if (!lines[l].finite)
            continue;
        firsts.push_back(l);
        trees[l] = TreeLine{&lines[l], MakeChordBoxes(lines[l])};
    }
    TreeScratch scratch;
    for (std::uint32_t set = 0; set < setCount; ++set) {
        const std::vector<std::uint32_t>& m = sets.members[set];
        if (m.size() < 2)
            continue;
        // Both copies share the first one's tree.
        const TreeLine second{&lines[m[1]], trees[m[0]].boxes};
        found.self[set] = CoincideTree(trees[m[0]], second, scratch) ? 1 : 0;
        if (firstOnly && found.self[set] != 0)
            return found;
    }

    // A coincident pair has a segment of one wire whose start, centre and
    // end lie within s of the other (or the two duplicate each other, which
    // puts their ends within s of each other). For each segment of each
    // wire the wires passing within s of the least crowded of those three
    // points are the candidates: wires crossing at a point or meeting at a
    // junction are not looked at from the segments that only touch it.
    // Tests the sets lo < hi with the earlier wire first, and the other way
    // round too where a wire of the later set comes first; true when they
    // pair.
    auto testSets = [&](std::uint32_t lo, std::uint32_t hi) {
        const TreeLine& a = trees[sets.members[lo].front()];
        const TreeLine& b = trees[sets.members[hi].front()];
        const bool forward = CoincideTree(a, b, scratch);
        const bool interleaved = sets.members[hi].front() < sets.members[lo].back();
        const bool backward = interleaved && CoincideTree(b, a, scratch);
        if (forward || backward)
            found.pairs.push_back({lo, hi, forward, backward});
        return forward || backward;
    };
    const ChordTree tree(lines, firsts, grow);
    std::vector<std::uint32_t> seenFor(count, std::numeric_limits<std::uint32_t>::max());
    std::vector<std::uint32_t> candidates;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> candidatePairs;
    std::vector<std::array<std::size_t, 3>> probes;
    for (const std::uint32_t a : firsts) {
        const Polyline& la = lines[a];
        candidates.clear();
        // The wire's ends stand for a curved duplicate whose segments are
        // all too short to lie along anything (a straight duplicate lies
        // within s of every point of the wire).
        probes.clear();
        if (la.wire->Kind != WireKind::Linear || la.Segments() == 0)
            probes.push_back({0, 0, la.points.size() - 1});
        for (std::size_t k = 0; k < la.Segments(); ++k)
            probes.push_back({2 * k + 1, 2 * k + 2, 2 * k + 3});
        for (const auto& probe : probes) {
            std::span<const ChordTree::Item> fewest = tree.At(la.points[probe[0]]);
            std::size_t at = probe[0];
            for (const std::size_t i : {probe[1], probe[2]}) {
                const std::span<const ChordTree::Item> items = tree.At(la.points[i]);
                if (items.size() < fewest.size()) {
                    fewest = items;
                    at = i;
                }
            }
            for (const ChordTree::Item& e : fewest) {
                const std::uint32_t b = e.line;
                if (b == a || seenFor[b] == a)
                    continue;
                const Polyline& lb = lines[b];
                const double s = (la.radius + lb.radius) * (1.0 + 1e-6) + slack;
                // The chord's box first: most pieces of a crowded leaf lie
                // farther off.
                if (Outside(la.points[at], lb.lo[e.chord], lb.hi[e.chord], s))
                    continue;
                double f;
                if (ChordNearest(la.points[at], lb.points[e.chord], lb.points[e.chord + 1], f) <
                    s) {
                    seenFor[b] = a;
                    candidates.push_back(b);
                }
            }
        }
        for (const std::uint32_t b : candidates) {
            const std::uint32_t lo = std::min(sets.setOf[a], sets.setOf[b]);
            const std::uint32_t hi = std::max(sets.setOf[a], sets.setOf[b]);
            // Where only a pair's existence matters, each is tested at once.
            if (firstOnly && testSets(lo, hi))
                return found;
            candidatePairs.emplace_back(lo, hi);
        }
    }
    if (firstOnly)
        return found;
    // Each pair of sets once. A pair may have come from both of its sets:
    // the pairs are put into buckets by their lower set in place (a count,
    // then one pass of swaps; no sort, whose cost would grow faster than
    // the pairs), and a repeat within a bucket is dropped. The order of the
    // tests does not matter: the pairs are ordered where they are named.
    std::vector<std::size_t> next(setCount + 1, 0);
    for (const auto& pair : candidatePairs)
        ++next[pair.first + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    const std::vector<std::size_t> bucketEnd(next.begin() + 1, next.end());
    for (std::uint32_t lo = 0; lo < setCount; ++lo)
        while (next[lo] < bucketEnd[lo]) {
            auto& pair = candidatePairs[next[lo]];
            if (pair.first == lo)
                ++next[lo];
            else
                std::swap(pair, candidatePairs[next[pair.first]++]);
        }
    std::fill(seenFor.begin(), seenFor.end(), std::numeric_limits<std::uint32_t>::max());
    for (const auto& [lo, hi] : candidatePairs)
        if (seenFor[hi] != lo) {
            seenFor[hi] = lo;
            testSets(lo, hi);
        }
    return found;
}

// How many wires of `later` come after each wire of `earlier`, summed.
std::uint64_t OrderedPairs(const std::vector<std::uint32_t>& earlier,
                           const std::vector<std::uint32_t>& later)
{
    std::uint64_t total = 0;
    std::size_t j = 0;
    for (const std::uint32_t x : earlier) {
        while (j < later.size() && later[j] <= x)
            ++j;
        total += later.size() - j;
    }
    return total;
}

// Calls visit(a, b) for every coincident pair of wire numbers (from 1), in
// the order of FindCoincidentWires, until it returns false.
template <class Visit>
void ForEachCoincidentPair(const CoincidentSets& found, Visit visit)
{
    const CopySets& sets = found.copies;
    // For each set, the sets whose later wires pair with its wires.
    std::vector<std::vector<std::uint32_t>> partners(sets.members.size());
    for (const SetPair& p : found.pairs) {
        if (p.forward)
            partners[p.lo].push_back(p.hi);
        if (p.backward)
            partners[p.hi].push_back(p.lo);
    }
    std::vector<std::uint32_t> later;
    for (std::uint32_t x = 0; x < sets.setOf.size(); ++x) {
        const std::uint32_t set = sets.setOf[x];
        later.clear();
        auto addAfter = [&](const std::vector<std::uint32_t>& m) {
            later.insert(later.end(), std::upper_bound(m.begin(), m.end(), x), m.end());
        };
        if (found.self[set] != 0)
            addAfter(sets.members[set]);
        for (const std::uint32_t other : partners[set])
            addAfter(sets.members[other]);
        std::sort(later.begin(), later.end());
        for (const std::uint32_t y : later)
            if (!visit(static_cast<int>(x) + 1, static_cast<int>(y) + 1))
                return;
    }
}

// The count of the pairs and the first kNamed of them.
constexpr std::size_t kNamed = 10;

struct CoincidentSummary {
    std::uint64_t count = 0;
    std::vector<std::pair<int, int>> named;
};

CoincidentSummary Summarise(const CoincidentSets& found)
{
    CoincidentSummary summary;
    const CopySets& sets = found.copies;
    for (std::size_t set = 0; set < sets.members.size(); ++set)
        if (found.self[set] != 0) {
            const std::uint64_t n = sets.members[set].size();
            summary.count += n * (n - 1) / 2;
        }
    for (const SetPair& p : found.pairs) {
        if (p.forward)
            summary.count += OrderedPairs(sets.members[p.lo], sets.members[p.hi]);
        if (p.backward)
            summary.count += OrderedPairs(sets.members[p.hi], sets.members[p.lo]);
    }
    ForEachCoincidentPair(found, [&](int a, int b) {
        summary.named.emplace_back(a, b);
        return summary.named.size() < kNamed;
    });
    return summary;
}

QString NoteText(std::uint64_t count, const std::vector<std::pair<int, int>>& pairs)
{
    if (count == 0)
        return {};
    QStringList named;
    for (std::size_t i = 0; i < std::min(pairs.size(), kNamed); ++i)
        named << QStringLiteral("%1-%2").arg(pairs[i].first).arg(pairs[i].second);
    QString text;
    if (count == 1)
        text = QStringLiteral("1 pair of wires coincides or overlaps: %1.").arg(named.front());
    else if (count <= kNamed)
        text = QStringLiteral("%1 pairs of wires coincide or overlap: %2.")
                   .arg(count)
                   .arg(named.join(QStringLiteral(", ")));
    else
        text = QStringLiteral("%1 pairs of wires coincide or overlap, e.g. %2, ...")
                   .arg(count)
                   .arg(named.join(QStringLiteral(", ")));
    return text + QStringLiteral(" Their currents cannot be told apart: delete or move one wire "
                                 "of each pair.");
}

// Which wires (by list place) belong to a coincident pair.
std::vector<char> CoincidentWireMarks(const CoincidentSets& found)
{
    const CopySets& sets = found.copies;
    std::vector<char> marks(sets.setOf.size(), 0);
    for (std::size_t set = 0; set < sets.members.size(); ++set)
        if (found.self[set] != 0)
            for (const std::uint32_t x : sets.members[set])
                marks[x] = 1;
    // A wire of `earlier` pairs when a wire of `later` comes after it, and
    // the other way round.
    auto mark = [&](const std::vector<std::uint32_t>& earlier,
                    const std::vector<std::uint32_t>& later) {
        for (const std::uint32_t x : earlier)
            if (x < later.back())
                marks[x] = 1;
        for (const std::uint32_t y : later)
            if (y > earlier.front())
                marks[y] = 1;
    };
    for (const SetPair& p : found.pairs) {
        if (p.forward)
            mark(sets.members[p.lo], sets.members[p.hi]);
        if (p.backward)
            mark(sets.members[p.hi], sets.members[p.lo]);
    }
    return marks;
}

// The note of the pairs as one line, or no line.
QStringList NotesOf(const CoincidentSets& found)
{
    const CoincidentSummary summary = Summarise(found);
    const QString note = NoteText(summary.count, summary.named);
    return note.isEmpty() ? QStringList() : QStringList{note};
}

// (Marking a wire in error twice counts it once, so each wire of a pair is
// marked once, whatever the pairs' order.)
void MarkCoincidentPairs(const std::vector<Wire*>& wires, const WireList& list,
                         SpacingCheckCounts& counts, std::unordered_set<const Wire*>& warned,
                         QStringList* notes)
{
    const CoincidentSets found = SearchCoincidentSets(list, false);
    const std::vector<char> marks = CoincidentWireMarks(found);
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i] != 0)
            MarkSpacing(Spacing::Error, *wires[i], counts, warned);
    if (notes != nullptr)
        *notes = NotesOf(found);
}

}  // namespace

std::vector<std::pair<int, int>> FindCoincidentWires(const WireList& list)
{
    std::vector<std::pair<int, int>> pairs;
    ForEachCoincidentPair(SearchCoincidentSets(list, false), [&](int a, int b) {
        pairs.emplace_back(a, b);
        return true;
    });
    return pairs;
}

std::vector<std::pair<int, int>> FindCoincidentWiresAllPairs(const WireList& list)
{
    std::vector<Polyline> lines;
    for (const Wire* w = list.Head(); w != nullptr; w = w->Next)
        lines.push_back(MakePolyline(*w));
    std::vector<std::pair<int, int>> pairs;
    PairScratch scratch;
    for (std::size_t a = 0; a < lines.size(); ++a)
        for (std::size_t b = a + 1; b < lines.size(); ++b)
            if (Coincide(lines[a], lines[b], scratch))
                pairs.emplace_back(static_cast<int>(a) + 1, static_cast<int>(b) + 1);
    return pairs;
}

bool HasCoincidentWires(const WireList& list) { return SearchCoincidentSets(list, true).Any(); }

QString CoincidentWireNote(const std::vector<std::pair<int, int>>& pairs)
{
    return NoteText(pairs.size(), pairs);
}

QStringList CoincidentWireNotes(const WireList& list)
{
    return NotesOf(SearchCoincidentSets(list, false));
}
