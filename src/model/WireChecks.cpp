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

}  // namespace

bool WiresDuplicate(const Wire& a, const Wire& b)
{
    if (a.Kind != b.Kind)
        return false;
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

// The wires that can come closer than 2 s to a wire: every half segment's
// box, grown by twice the largest radius (with a little room for rounding),
// goes into the cells of a uniform grid it touches; two wires are
// candidates of each other when boxes of theirs share a cell. A wire with a
// box that is not finite, or that would cover too many cells, is a
// candidate of every other wire. The candidates are found wire by wire and
// not stored, so the memory follows the boxes, not the pairs.
class SpacingGrid {
public:
    SpacingGrid(const std::vector<std::vector<Vec3f>>& halves, double largestRadius)
        : everywhere_(halves.size(), false), stamp_(halves.size(), 0)
    {
        const std::size_t wires = halves.size();
        struct Box {
            std::array<float, 3> lo, hi;
        };
        const float grow = static_cast<float>(2.0 * largestRadius * (1.0 + 1e-3)) + 1e-30f;
        std::vector<Box> boxes;
        std::vector<std::uint32_t> owner;
        double extentSum = 0.0;
        for (std::uint32_t w = 0; w < wires; ++w) {
            const std::vector<Vec3f>& p = halves[w];
            for (std::size_t k = 0; k + 1 < p.size(); ++k) {
                Box b{};
                bool finite = true;
                for (int c = 0; c < 3; ++c) {
                    b.lo[c] = std::min(p[k][c], p[k + 1][c]) - grow;
                    b.hi[c] = std::max(p[k][c], p[k + 1][c]) + grow;
                    finite = finite && std::isfinite(b.lo[c]) && std::isfinite(b.hi[c]);
                }
                if (!finite) {
                    everywhere_[w] = true;
                    continue;
                }
                extentSum += std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
                boxes.push_back(b);
                owner.push_back(w);
            }
        }
        // Cells as large as an average box: a box covers a few cells.
        const double cell = boxes.empty() ? 1.0 : std::max(extentSum / boxes.size(), 1e-30);
        constexpr double kMaxCellIndex = 1 << 20;
        constexpr std::int64_t kMaxCellsPerBox = 4096;
        std::vector<CellRange> ranges;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            CellRange r{};
            bool fits = true;
            for (int c = 0; c < 3; ++c) {
                const double l = std::floor(b.lo[c] / cell);
                const double h = std::floor(b.hi[c] / cell);
                fits = fits && std::fabs(l) < kMaxCellIndex && std::fabs(h) < kMaxCellIndex;
                r.lo[c] = fits ? static_cast<std::int32_t>(l) : 0;
                r.hi[c] = fits ? static_cast<std::int32_t>(h) : 0;
            }
            if (!fits || std::int64_t{r.hi[0] - r.lo[0] + 1} * (r.hi[1] - r.lo[1] + 1) *
                                 (r.hi[2] - r.lo[2] + 1) >
                             kMaxCellsPerBox) {
                everywhere_[owner[i]] = true;
                continue;
            }
            ranges.push_back(r);
            rangeOwner_.push_back(owner[i]);
        }
        // The boxes in wire order: each wire's cells, and each cell's wires
        // ascending, each once.
        rangeBegin_.assign(wires + 1, 0);
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const std::uint32_t w = rangeOwner_[i];
            if (everywhere_[w])
                continue;
            ++rangeBegin_[w + 1];
            ForCells(ranges[i], [&](std::uint64_t key) {
                std::vector<std::uint32_t>& in = grid_[key];
                if (in.empty() || in.back() != w)
                    in.push_back(w);
            });
        }
        std::partial_sum(rangeBegin_.begin(), rangeBegin_.end(), rangeBegin_.begin());
        ranges_.reserve(rangeBegin_.back());
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (!everywhere_[rangeOwner_[i]])
                ranges_.push_back(ranges[i]);
        std::vector<std::uint32_t>().swap(rangeOwner_);
        for (std::uint32_t w = 0; w < wires; ++w)
            if (everywhere_[w])
                everywhereList_.push_back(w);
    }

    // Calls visit(b) for every candidate b after wire a that is not `done`,
    // each once, in no particular order, while `work` (one for every
    // candidate looked at in a cell) stays within `bound`; false when it
    // passed the bound. A wire found done is dropped from the cells it was
    // met in: done must stay done for the rest of the walk.
    template <class Done, class Visit>
    bool ForLater(std::uint32_t a, std::uint64_t& work, std::uint64_t bound, Done done, Visit visit)
    {
        const std::uint32_t wires = static_cast<std::uint32_t>(everywhere_.size());
        if (everywhere_[a]) {
            for (std::uint32_t b = a + 1; b < wires; ++b) {
                if (++work > bound)
                    return false;
                if (!done(b))
                    visit(b);
            }
            return true;
        }
        const std::uint32_t stamp = a + 1;
        bool within = true;
        for (std::size_t i = rangeBegin_[a]; i < rangeBegin_[a + 1] && within; ++i)
            ForCells(ranges_[i], [&](std::uint64_t key) {
                if (!within)
                    return;
                std::vector<std::uint32_t>& in = grid_.find(key)->second;
                const auto first = std::upper_bound(in.begin(), in.end(), a);
                work += static_cast<std::uint64_t>(in.end() - first);
                if (work > bound) {
                    within = false;
                    return;
                }
                auto kept = first;
                for (auto b = first; b != in.end(); ++b) {
                    if (done(*b))
                        continue;
                    *kept++ = *b;
                    if (stamp_[*b] != stamp) {
                        stamp_[*b] = stamp;
                        visit(*b);
                    }
                }
                in.erase(kept, in.end());
            });
        if (!within)
            return false;
        for (auto b = std::upper_bound(everywhereList_.begin(), everywhereList_.end(), a);
             b != everywhereList_.end(); ++b) {
            if (++work > bound)
                return false;
            if (stamp_[*b] != stamp && !done(*b)) {
                stamp_[*b] = stamp;
                visit(*b);
            }
        }
        return true;
    }

private:
    struct CellRange {
        std::array<std::int32_t, 3> lo, hi;
    };

    template <class Take>
    static void ForCells(const CellRange& r, Take take)
    {
        for (std::int64_t x = r.lo[0]; x <= r.hi[0]; ++x)
            for (std::int64_t y = r.lo[1]; y <= r.hi[1]; ++y)
                for (std::int64_t z = r.lo[2]; z <= r.hi[2]; ++z)
                    take((static_cast<std::uint64_t>(x + (1 << 21)) << 42) |
                         (static_cast<std::uint64_t>(y + (1 << 21)) << 21) |
                         static_cast<std::uint64_t>(z + (1 << 21)));
    }

    std::vector<bool> everywhere_;
    std::vector<std::uint32_t> everywhereList_;
    std::vector<std::uint32_t> stamp_;
    std::vector<std::uint32_t> rangeOwner_;
    std::vector<std::size_t> rangeBegin_;
    std::vector<CellRange> ranges_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid_;
};

// Marks both wires of every coincident pair in error, after the pairs
// themselves were rated (which marked only the later wire); puts the note
// of the pairs in `notes` when given. (Marking a wire in error twice counts
// it once, so each wire of a pair is marked once.)
void MarkCoincidentPairs(const std::vector<Wire*>& wires, const WireList& list,
                         SpacingCheckCounts& counts, std::unordered_set<const Wire*>& warned,
                         QStringList* notes)
{
    CoincidentWireMarks found = MarkCoincidentWires(list);
    for (std::size_t i = 0; i < found.inPair.size(); ++i)
        if (found.inPair[i] != 0)
            MarkSpacing(Spacing::Error, *wires[i], counts, warned);
    if (notes != nullptr)
        *notes = std::move(found.notes);
}

}  // namespace

SpacingCheckCounts CheckWireSpacing(WireList& list, QStringList* notes, std::uint64_t workBound)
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
    // list order. A pair marks only its later wire, which each A's pairs
    // touch once, so the order of an A's pairs does not matter, and a later
    // wire already red changes nothing more: once every wire after A is
    // red, the rest of the pairs are passed over. A radius that is not
    // finite pairs every wire.
    SpacingGrid grid(halves, largestRadius);
    std::size_t notRedLater = 0;
    for (std::size_t b = 1; b < wires.size(); ++b)
        notRedLater += wires[b]->Color != kCheckErrorColor ? 1 : 0;
    // Wires this check itself counted as warnings: only those move to the
    // errors (a wire yellow from elsewhere was never in this count).
    std::unordered_set<const Wire*> warned;
    // The work: the candidates looked at in the grid's cells and the pair
    // tests, a test of two segments (two straight wires; four half-segment
    // pairs for each segment pair of others) weighing as much as some
    // candidates. Once red, a wire is dropped from the cells. Past the bound the check stops before
    // the wire whose candidates it was at: the pairs of every earlier wire are rated.
    constexpr std::uint64_t kPairTestWork = 16;
    std::uint64_t work = 0;
    std::uint32_t stoppedAt = 0;  // from 1; 0 when the check ran to its end
    for (std::uint32_t a = 0; a < wires.size(); ++a) {
        if (notRedLater > 0) {
            const auto red = [&](std::uint32_t b) { return wires[b]->Color == kCheckErrorColor; };
            const bool within = grid.ForLater(a, work, workBound, red, [&](std::uint32_t b) {
                Wire& wb = *wires[b];
                if (wb.Color == kCheckErrorColor || work > workBound)
                    return;
                const Wire& wa = *wires[a];
                work += wa.Kind == WireKind::Linear && wb.Kind == WireKind::Linear
                            ? kPairTestWork
                            : kPairTestWork * wa.N * wb.N;
                MarkSpacing(PairSpacing(wa, halves[a], wb, halves[b]), wb, counts, warned);
                notRedLater -= wb.Color == kCheckErrorColor ? 1 : 0;
            });
            if (!within || work > workBound) {
                stoppedAt = a + 1;
                break;
            }
        }
        if (a + 1 < wires.size())
            notRedLater -= wires[a + 1]->Color != kCheckErrorColor ? 1 : 0;
        ++counts.wiresChecked;
    }
    MarkCoincidentPairs(wires, list, counts, warned, notes);
    if (stoppedAt != 0 && notes != nullptr)
        notes->append(
            QStringLiteral("The spacing of wires is rated before wire %1, but the check stopped "
                           "at its bound of work at wire %1 of %2: too many wires lie near each "
                           "other to look at them all.")
                .arg(stoppedAt)
                .arg(wires.size()));
    return counts;
}

DuplicateCounts DeleteDuplicateWires(WireList& list, ConnectList& connections)
{
    DuplicateCounts counts;
    for (Wire* a = list.Head(); a != nullptr; a = a->Next) {
        Wire* b = a->Next;
        while (b != nullptr) {
            Wire* next = b->Next;
            if (WiresDuplicate(*a, *b)) {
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
            if (WiresDuplicate(*a, *b))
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
