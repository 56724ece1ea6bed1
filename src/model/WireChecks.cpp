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
#include <map>
#include <numbers>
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

}  // namespace

SpacingCheckCounts CheckWireSpacing(WireList& list)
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
    return counts;
}

SpacingCheckCounts CheckWireSpacingAllPairs(WireList& list)
{
    SpacingCheckCounts counts;
    std::vector<std::vector<Vec3f>> halves;
    for (const Wire* w = list.Head(); w != nullptr; w = w->Next)
        halves.push_back(HalfSegmentPoints(*w));
    std::unordered_set<const Wire*> warned;
    std::size_t ia = 0;
    for (Wire* a = list.Head(); a != nullptr; a = a->Next, ++ia) {
        std::size_t ib = ia + 1;
        for (Wire* b = a->Next; b != nullptr; b = b->Next, ++ib)
            MarkSpacing(PairSpacing(*a, halves[ia], *b, halves[ib]), *b, counts, warned);
        ++counts.wiresChecked;
    }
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

// Inner segment end k of a straight wire.
struct InnerNode {
    std::size_t wire;  // index into the straight wires
    std::uint16_t k;
    P3 p;
    double tolerance;
};

using CellKey = std::array<long long, 3>;

CellKey CellOf(const P3& p, double cell)
{
    CellKey key{};
    for (int i = 0; i < 3; ++i) {
        const double c = std::floor(p[i] / cell);
        key[i] = static_cast<long long>(std::clamp(c, -1e15, 1e15));
    }
    return key;
}

double Distance(const P3& a, const P3& b)
{
    return std::sqrt(SquareOf(a[0] - b[0]) + SquareOf(a[1] - b[1]) + SquareOf(a[2] - b[2]));
}

// True when the two straight wires are not parallel (they can cross).
bool Crosses(const Wire& a, const Wire& b)
{
    const P3 da{a.End[0] - a.Start[0], a.End[1] - a.Start[1], a.End[2] - a.Start[2]};
    const P3 db{b.End[0] - b.Start[0], b.End[1] - b.Start[1], b.End[2] - b.Start[2]};
    const P3 c{da[1] * db[2] - da[2] * db[1], da[2] * db[0] - da[0] * db[2],
               da[0] * db[1] - da[1] * db[0]};
    return Distance(c, P3{}) > 1e-6 * Distance(da, P3{}) * Distance(db, P3{});
}

}  // namespace

double JoinTolerance(const Wire& wire) { return 1e-3 * wire.Length() / (wire.N != 0 ? wire.N : 1); }

std::vector<InnerJoin> FindInnerJoins(const std::vector<const Wire*>& inner, const WireList& all)
{
    std::vector<InnerNode> nodes;
    double cell = 0.0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const Wire& w = *inner[i];
        if (w.Kind != WireKind::Linear || w.N < 2)
            continue;
        const double tolerance = JoinTolerance(w);
        if (!(tolerance > 0.0) || !std::isfinite(tolerance))
            continue;
        cell = std::max(cell, tolerance);
        for (std::uint16_t k = 1; k < w.N; ++k) {
            const double f = static_cast<double>(k) / w.N;
            nodes.push_back({i, k,
                             P3{w.Start[0] + f * (w.End[0] - w.Start[0]),
                                w.Start[1] + f * (w.End[1] - w.Start[1]),
                                w.Start[2] + f * (w.End[2] - w.Start[2])},
                             tolerance});
        }
    }
    std::vector<InnerJoin> joins;
    if (nodes.empty())
        return joins;

    std::map<CellKey, std::vector<std::size_t>> cells;
    for (std::size_t n = 0; n < nodes.size(); ++n)
        cells[CellOf(nodes[n].p, cell)].push_back(n);
    // Calls `hit` with every inner node within the join tolerance of p (the
    // smaller of the node's and `tolerance`).
    const auto near = [&](const P3& p, double tolerance, auto hit) {
        const CellKey c = CellOf(p, cell);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (found == cells.end())
                        continue;
                    for (std::size_t n : found->second)
                        if (Distance(nodes[n].p, p) < std::min(nodes[n].tolerance, tolerance))
                            hit(n);
                }
    };

    // Ends of every wire of the list on inner segment ends of another wire.
    for (const Wire* w = all.Head(); w != nullptr; w = w->Next) {
        const double tolerance = JoinTolerance(*w);
        for (const P3& end : {w->Start, w->End})
            near(end, tolerance, [&](std::size_t n) {
                if (inner[nodes[n].wire] != w)
                    joins.push_back({inner[nodes[n].wire], nodes[n].k, w, false});
            });
    }
    // Crossings at inner segment ends of both wires (not wires that lie
    // along each other).
    for (const InnerNode& a : nodes)
        near(a.p, a.tolerance, [&](std::size_t n) {
            if (nodes[n].wire != a.wire && Crosses(*inner[a.wire], *inner[nodes[n].wire]))
                joins.push_back({inner[a.wire], a.k, inner[nodes[n].wire], true});
        });
    return joins;
}

QStringList InnerJoinNotes(const WireList& list)
{
    std::vector<const Wire*> wires;
    std::unordered_map<const Wire*, int> number;
    for (const Wire* w = list.Head(); w != nullptr; w = w->Next) {
        wires.push_back(w);
        number[w] = static_cast<int>(wires.size());
    }
    std::vector<InnerJoin> joins = FindInnerJoins(wires, list);
    std::sort(joins.begin(), joins.end(), [&](const InnerJoin& a, const InnerJoin& b) {
        return std::make_tuple(number[a.wire], a.node, number[a.other]) <
               std::make_tuple(number[b.wire], b.node, number[b.other]);
    });
    QStringList notes;
    for (const InnerJoin& j : joins) {
        const int touched = number[j.wire];
        const int other = number[j.other];
        if (j.crossing) {
            // Once per crossing, from the wire listed first.
            if (other < touched)
                continue;
            notes << QStringLiteral("Wires %1 and %2 cross at inner segment ends without a "
                                    "junction (wire %1 between its segments %3 and %4).")
                         .arg(touched)
                         .arg(other)
                         .arg(j.node)
                         .arg(j.node + 1);
        } else {
            notes << QStringLiteral("Wire %1 ends on wire %2 between its segments %3 and %4 "
                                    "without a junction.")
                         .arg(other)
                         .arg(touched)
                         .arg(j.node)
                         .arg(j.node + 1);
        }
    }
    return notes;
}

// ---------------------------------------------------------------------------
// Coincident and overlapping wires
// ---------------------------------------------------------------------------

namespace {

// Distance from p to the segment ab.
double PointChordDistance(const P3& p, const P3& a, const P3& b)
{
    const P3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double f = 0.0;
    if (dd > 0.0)
        f = std::clamp(((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / dd,
                       0.0, 1.0);
    return Distance(p, P3{a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]});
}

P3 WirePoint(const Wire& w, double t)
{
    P3 p;
    double dx, dy, dz;
    w.PointTangentAt(t, p[0], p[1], p[2], dx, dy, dz);
    return p;
}

// The wire from end to end as a polyline: its start, the ends and centres of
// its segments, its end.
std::vector<P3> WirePolyline(const Wire& w)
{
    std::vector<P3> points;
    points.reserve(2 * static_cast<std::size_t>(w.N) + 3);
    points.push_back(WirePoint(w, w.T0));
    for (int k = 0; k <= 2 * w.N; ++k)
        points.push_back(WirePoint(w, w.T0 + (k + 1) * 0.5 * w.Step));
    points.push_back(WirePoint(w, w.T1));
    return points;
}

double PolylineDistance(const P3& p, const std::vector<P3>& line)
{
    double best = Distance(p, line.front());
    for (std::size_t k = 0; k + 1 < line.size(); ++k)
        best = std::min(best, PointChordDistance(p, line[k], line[k + 1]));
    return best;
}

// Whether a segment of `a` (its start, centre and end are the polyline
// points 2s + 1 to 2s + 3) lies along `b` within s.
bool SegmentLiesAlong(const std::vector<P3>& a, std::uint16_t n, const std::vector<P3>& b, double s)
{
    for (std::size_t seg = 0; seg < n; ++seg) {
        const P3& start = a[2 * seg + 1];
        const P3& centre = a[2 * seg + 2];
        const P3& end = a[2 * seg + 3];
        if (Distance(start, end) > s && PolylineDistance(start, b) < s &&
            PolylineDistance(centre, b) < s && PolylineDistance(end, b) < s)
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::pair<int, int>> FindCoincidentWires(const WireList& list)
{
    std::vector<const Wire*> wires;
    std::vector<std::vector<P3>> lines;
    std::vector<std::vector<Vec3f>> boxes;
    double largestRadius = 0.0;
    for (const Wire* w = list.Head(); w != nullptr; w = w->Next) {
        wires.push_back(w);
        lines.push_back(WirePolyline(*w));
        std::vector<Vec3f>& points = boxes.emplace_back();
        for (const P3& p : lines.back())
            points.push_back(
                {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
        largestRadius = std::max(largestRadius, std::fabs(w->EquivalentRadius));
    }
    std::vector<std::vector<std::uint32_t>> candidates;
    if (std::isfinite(largestRadius)) {
        candidates = CandidatePairs(boxes, largestRadius);
    } else {
        candidates.resize(wires.size());
        for (std::uint32_t a = 0; a < wires.size(); ++a)
            for (std::uint32_t b = a + 1; b < wires.size(); ++b)
                candidates[a].push_back(b);
    }
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t a = 0; a < wires.size(); ++a) {
        const Wire& wa = *wires[a];
        for (const std::uint32_t b : candidates[a]) {
            const Wire& wb = *wires[b];
            const double s = wa.EquivalentRadius + wb.EquivalentRadius;
            if ((wa.Kind == wb.Kind && Duplicates(wa, wb)) ||
                SegmentLiesAlong(lines[a], wa.N, lines[b], s) ||
                SegmentLiesAlong(lines[b], wb.N, lines[a], s))
                pairs.emplace_back(static_cast<int>(a) + 1, static_cast<int>(b) + 1);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

QStringList CoincidentWireNotes(const WireList& list)
{
    QStringList notes;
    for (const auto& [first, second] : FindCoincidentWires(list))
        notes << QStringLiteral("Wires %1 and %2 coincide or overlap: their currents cannot be "
                                "told apart, and the model cannot be solved as it is.")
                     .arg(first)
                     .arg(second);
    return notes;
}
