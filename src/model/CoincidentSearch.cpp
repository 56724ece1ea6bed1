#include "model/CoincidentSearch.h"

#include "model/Wire.h"
#include "model/WireChecks.h"
#include "model/WireList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
// (A namespace of its own: these names must not meet those of the other
// checks where sources are compiled together.)
namespace coincident {

using P3 = Wire::Point3;

double Distance(const P3& a, const P3& b)
{
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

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
    if (WiresDuplicate(wa, wb))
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
// `work` counts the boxes looked at.
template <class Visit>
bool ForChordsNear(const TreeLine& t, const P3& p, double within, std::uint64_t& work, Visit visit)
{
    const Polyline& line = *t.line;
    std::array<std::size_t, 128> stack{};
    std::size_t top = 0;
    stack[top++] = 1;
    while (top > 0) {
        const std::size_t node = stack[--top];
        ++work;
        if (Outside(p, t.boxes.lo[node], t.boxes.hi[node], within))
            continue;
        if (node < t.boxes.leaves) {
            stack[top++] = 2 * node + 1;
            stack[top++] = 2 * node;
            continue;
        }
        const std::size_t first = (node - t.boxes.leaves) * kLeafChords;
        const std::size_t end = std::min(first + kLeafChords, line.points.size() - 1);
        work += end - first;
        for (std::size_t i = first; i < end; ++i)
            if (!Outside(p, line.lo[i], line.hi[i], within) && visit(i))
                return true;
    }
    return false;
}

// NearestOn through the tree.
Nearest NearestOnTree(const P3& p, const TreeLine& t, double within, std::uint64_t& work)
{
    const Polyline& line = *t.line;
    Nearest best;
    ForChordsNear(t, p, within, work, [&](std::size_t i) {
        TakeIfNearer(p, line, i, best);
        return false;
    });
    return best;
}

// Near through the tree: the first chord closer than s settles it.
bool NearTree(const P3& p, const TreeLine& t, double s, std::uint64_t& work)
{
    const Polyline& line = *t.line;
    return ForChordsNear(t, p, s, work, [&](std::size_t i) {
        double f;
        return ChordNearest(p, line.points[i], line.points[i + 1], f) < s;
    });
}

bool EndNearTree(const TreeLine& a, const TreeLine& b, double s, std::uint64_t& work)
{
    const std::size_t last = a.line->points.size() - 1;
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, last - 1, last})
        if (NearTree(a.line->points[i], b, s, work))
            return true;
    return false;
}

// Buffers of the pair tests through the trees, and the count of the boxes
// and points they looked at (the search's bound of work).
struct TreeScratch {
    std::vector<std::uint32_t> closeA, closeB, near, along;
    std::vector<double> ends;
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    std::uint64_t work = 0;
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
        ++scratch.work;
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
        scratch.work += (a1 - a0) * (b1 - b0);
        for (std::size_t i = a0; i < a1; ++i)
            for (std::size_t j = b0; j < b1; ++j)
                if (!Apart(a.line->lo[i], a.line->hi[i], b.line->lo[j], b.line->hi[j], s)) {
                    va.push_back(static_cast<std::uint32_t>(i));
                    va.push_back(static_cast<std::uint32_t>(i + 1));
                    vb.push_back(static_cast<std::uint32_t>(j));
                    vb.push_back(static_cast<std::uint32_t>(j + 1));
                }
    }
    scratch.work += va.size() + vb.size();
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
        if (i >= 1 && i < last && NearTree(a.points[i], tb, s, scratch.work))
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
        if (const Nearest m = NearestOnTree(*e, ta, s, scratch.work); m.distance < s)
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
    if (WiresDuplicate(wa, wb))
        return true;
    const double s = a.line->radius + b.line->radius;
    if (!(s > 0.0))
        return false;
    if (!EndNearTree(a, b, s, scratch.work) && !EndNearTree(b, a, s, scratch.work))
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
// where other chords crowd. Where no median parts the pieces (long chords crossing one place), a
// plane at the first or last quarter of their ends along an axis may: it cuts off a side, away
// from that place, that at most three quarters of them reach. A node becomes a leaf when it holds
// few pieces, when no plane parts them, or when its split would exceed its allowance of pieces: the
// whole tree is allowed eight times the chords (cutting never costs more), and each split shares
// its node's allowance between the two sides in proportion to their pieces. So where chords crowd
// through one point the cutting stops near that point alone, and the regions around it, away from
// the point, are still cut down to leaves of few pieces.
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
        const std::size_t allowance = 8 * items.size() + 4096;
        nodes_.emplace_back();
        Build(0, std::move(items), 0, allowance);
    }

    // The leaf whose region holds p, numbered from 0.
    std::uint32_t LeafAt(const P3& p) const
    {
        std::size_t n = 0;
        while (nodes_[n].axis >= 0)
            n = p[static_cast<std::size_t>(nodes_[n].axis)] <= nodes_[n].split ? nodes_[n].left
                                                                               : nodes_[n].right;
        return nodes_[n].leaf;
    }

    std::uint32_t Leaves() const { return static_cast<std::uint32_t>(leaves_.size()); }

    // The pieces of a leaf, in the order of their wires and chords.
    std::span<const Item> Items(std::uint32_t leaf) const
    {
        const Node& n = nodes_[leaves_[leaf]];
        return {items_.data() + n.begin, n.end - n.begin};
    }

private:
    struct Node {
        int axis = -1;
        double split = 0.0;
        std::size_t left = 0, right = 0;
        std::size_t begin = 0, end = 0;
        std::uint32_t leaf = 0;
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

    // Builds the subtree of `node` over `items`, its leaves holding at most
    // `allowance` pieces in all.
    void Build(std::size_t node, std::vector<Item> items, int depth, std::size_t allowance)
    {
        int axis = -1;
        double split = 0.0;
        std::size_t left = 0, right = 0;
        if (items.size() > kLeafItems && depth < kDepth) {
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
            // No median parts the pieces: they cross one place, as long
            // chords through one point do. A plane at the first or last
            // quarter of their ends may still cut off a side where at most
            // three quarters of them reach, away from that place.
            std::vector<double> ends(axis < 0 ? 2 * items.size() : 0);
            for (auto c = order.begin(); axis < 0 && c != order.end(); ++c) {
                for (std::size_t k = 0; k < items.size(); ++k)
                    std::tie(ends[2 * k], ends[2 * k + 1]) = Extent(items[k], *c);
                for (const std::size_t q : {ends.size() / 4, ends.size() - 1 - ends.size() / 4}) {
                    std::nth_element(ends.begin(), ends.begin() + static_cast<long>(q), ends.end());
                    const double m = ends[q];
                    if (!std::isfinite(m))
                        continue;
                    std::size_t l = 0, r = 0;
                    for (const Item& it : items) {
                        const auto [low, high] = Extent(it, *c);
                        l += low <= m + grow_ ? 1 : 0;
                        r += high >= m - grow_ ? 1 : 0;
                    }
                    if (4 * std::min(l, r) <= 3 * items.size()) {
                        axis = *c;
                        split = m;
                        left = l;
                        right = r;
                        break;
                    }
                }
            }
        }
        if (axis >= 0 && left + right > allowance)
            axis = -1;
        if (axis < 0) {
            nodes_[node].begin = items_.size();
            items_.insert(items_.end(), items.begin(), items.end());
            nodes_[node].end = items_.size();
            nodes_[node].leaf = static_cast<std::uint32_t>(leaves_.size());
            leaves_.push_back(node);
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
        std::vector<Item>().swap(items);
        const std::size_t l = nodes_.size();
        nodes_.emplace_back();
        const std::size_t r = nodes_.size();
        nodes_.emplace_back();
        nodes_[node].axis = axis;
        nodes_[node].split = split;
        nodes_[node].left = l;
        nodes_[node].right = r;
        // The allowance is shared in proportion to the pieces of each side:
        // a side where chords crowd through one point stops cutting when
        // its share is spent, and the other side still has its own.
        const std::size_t pieces = left + right;
        Build(l, std::move(below), depth + 1,
              allowance / pieces * left + allowance % pieces * left / pieces);
        Build(r, std::move(above), depth + 1,
              allowance / pieces * right + allowance % pieces * right / pieces);
    }

    const std::vector<Polyline>& lines_;
    double grow_;
    std::vector<Node> nodes_;
    std::vector<Item> items_;
    std::vector<std::size_t> leaves_;  // the node of each leaf
};

// ---------------------------------------------------------------------------
// The search
// ---------------------------------------------------------------------------

// Wires with the same class, segments, radius, ends, points at the quarter
// parameters and polyline, bit for bit, are copies: every test gives the
// same answer for each of them, so the search tests one of each set of
// copies (its first wire) and the pairs follow from the sets. The sets are
// numbered in the order of their first wires.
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

// The point at the fraction f of the wire's parameter range.
P3 PointAtFraction(const Wire& w, double f) { return WirePoint(w, w.T0 + f * (w.T1 - w.T0)); }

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

// A pair of sets of copies, lo before hi: `forward` when a wire of `lo`
// coincides with a later one of `hi`, `backward` when a wire of `hi`
// coincides with a later one of `lo` (the test is run in list order; for
// circles it need not be symmetric).
struct SetPair {
    std::uint32_t lo, hi;
    bool forward, backward;
};

// One probe of a wire: the point of its polyline asked at, and the leaf of
// the chord tree that holds it.
struct Probe {
    std::uint32_t point;
    std::uint32_t leaf;
};

// The pieces begin to end - 1 of a leaf of the chord tree.
struct PieceRun {
    std::uint32_t leaf;
    std::uint32_t begin, end;
};

// Indexes with a list of entries per key, in one array (entries of key k
// from begin[k] to begin[k + 1]).
struct Buckets {
    std::vector<std::size_t> begin;
    std::vector<std::uint32_t> entries;
};

// The search over the sets of copies, set by set in their order. For the
// set of first wire a it reports whether the set's copies coincide, then
// the later sets that pair with it: their first wires are the candidates,
// found from a's probes (the wires passing near them) and from the probes
// of later wires that lie near a's chords, so each candidate pair of sets
// is tested once, from its earlier set. After a set, every pair whose
// earlier wire is at most a is known. A sink takes what is found:
//   bool Wanted(lo, hi)     whether to test the sets lo <= hi;
//   bool Self(set)          the set's copies coincide;
//   bool Pair(SetPair)      a pair of sets;
//   bool SetDone(a)         the set of first wire a is done;
// each but Wanted returns false to end the search.
//
// The work is bounded: the search counts the pieces and probes its
// candidates come from and the boxes and points its pair tests look at, and
// stops at the first set after `workBound` of them (Stopped, StoppedAt).
// Wires that crowd into one place, all lying near each other (thousands of
// near copies, or wires crossing at one point), make each wire a candidate
// of every other: without the bound the work grows with the square of the
// wires.
class Search {
public:
    explicit Search(const WireList& list, std::uint64_t workBound = kCoincidentWorkBound)
        : workBound_(workBound)
    {
        double largestRadius = 0.0;
        double largestCoordinate = 0.0;
        for (const Wire* w = list.Head(); w != nullptr; w = w->Next) {
            lines_.push_back(MakePolyline(*w));
            largestRadius = std::max(largestRadius, std::fabs(w->EquivalentRadius));
            if (lines_.back().finite)
                for (const P3& p : lines_.back().points)
                    for (const double x : p)
                        largestCoordinate = std::max(largestCoordinate, std::fabs(x));
        }
        const auto count = static_cast<std::uint32_t>(lines_.size());
        // The candidates come from the points' distances in double
        // precision; WiresDuplicate compares in single precision and may
        // take a pair slightly farther apart, so they are gathered a little
        // wider.
        slack_ = 1e-12 * largestCoordinate + 1e-300;
        const double grow = 2.0 * largestRadius * (1.0 + 1e-6) + 4.0 * slack_;
        if (!std::isfinite(grow)) {
            // No tree can be built for a radius that is not finite: every
            // pair is tested, each wire a set of its own.
            everyPair_ = true;
            copies_.setOf.resize(count);
            for (std::uint32_t a = 0; a < count; ++a) {
                copies_.members.push_back({a});
                copies_.setOf[a] = a;
            }
            return;
        }
        copies_ = FindCopies(lines_);
        trees_.resize(count);
        for (const std::vector<std::uint32_t>& m : copies_.members) {
            const std::uint32_t l = m.front();
            if (!lines_[l].finite)
                continue;
            firsts_.push_back(l);
            trees_[l] = TreeLine{&lines_[l], MakeChordBoxes(lines_[l])};
        }
        tree_ = std::make_unique<ChordTree>(lines_, firsts_, grow);
        IndexProbes();
    }

    const CopySets& Copies() const { return copies_; }

    // Whether the search stopped at its bound of work, and at which wire
    // (the first wire of the set it was at, from 1): every pair whose
    // earlier wire comes before that one was tested.
    bool Stopped() const { return stopped_; }
    int StoppedAt() const { return stoppedAt_; }
    int Wires() const { return static_cast<int>(lines_.size()); }

    template <class Sink>
    void Run(Sink& sink)
    {
        if (everyPair_) {
            PairScratch scratch;
            std::uint64_t work = 0;
            const auto count = static_cast<std::uint32_t>(lines_.size());
            for (std::uint32_t a = 0; a < count; ++a) {
                for (std::uint32_t b = a + 1; b < count; ++b) {
                    if (!sink.Wanted(a, b))
                        continue;
                    // The plain test looks at every chord of one wire for
                    // each point of the other.
                    work += lines_[a].points.size() * lines_[b].points.size();
                    if (work > workBound_)
                        return Stop(a);
                    if (Coincide(lines_[a], lines_[b], scratch) &&
                        !sink.Pair(SetPair{a, b, true, false}))
                        return;
                }
                if (!sink.SetDone(a))
                    return;
            }
            return;
        }
        const std::size_t setCount = copies_.members.size();
        const auto none = std::numeric_limits<std::uint32_t>::max();
        std::vector<std::uint32_t> seenFor(lines_.size(), none);
        std::vector<std::uint32_t> candidates;
        TreeScratch scratch;
        std::size_t wire = 0;  // the place of the set's first wire among firsts_
        for (std::uint32_t set = 0; set < setCount; ++set) {
            const std::vector<std::uint32_t>& m = copies_.members[set];
            const std::uint32_t a = m.front();
            if (!lines_[a].finite) {
                if (!sink.SetDone(a))
                    return;
                continue;
            }
            const TreeLine& ta = trees_[a];
            if (m.size() >= 2 && sink.Wanted(set, set)) {
                // Both copies share the first one's tree.
                const TreeLine second{&lines_[m[1]], ta.boxes};
                if (CoincideTree(ta, second, scratch) && !sink.Self(set))
                    return;
            }
            if (!Candidates(wire++, seenFor, candidates, scratch.work))
                return Stop(a);
            for (const std::uint32_t b : candidates) {
                const std::uint32_t hi = copies_.setOf[b];
                if (!sink.Wanted(set, hi))
                    continue;
                const TreeLine& tb = trees_[b];
                const bool forward = CoincideTree(ta, tb, scratch);
                const bool interleaved = copies_.members[hi].front() < m.back();
                const bool backward = interleaved && CoincideTree(tb, ta, scratch);
                if ((forward || backward) && !sink.Pair(SetPair{set, hi, forward, backward}))
                    return;
                if (scratch.work > workBound_)
                    return Stop(a);
            }
            if (!sink.SetDone(a))
                return;
        }
    }

private:
    void Stop(std::uint32_t wire)
    {
        stopped_ = true;
        stoppedAt_ = static_cast<int>(wire) + 1;
    }

    // A coincident pair has a segment of one wire whose start, centre and
    // end lie within s of the other (or the two duplicate each other, which
    // puts their ends within s of each other). For each segment of each
    // wire the wires passing within s of the least crowded of those three
    // points are the candidates: wires crossing at a point or meeting at a
    // junction are not looked at from the segments that only touch it. A
    // curved wire is also asked at its ends, which stand for a curved
    // duplicate whose segments are all too short to lie along anything (a
    // straight duplicate lies within s of every point of the wire).
    void IndexProbes()
    {
        probes_.begin.assign(1, 0);
        std::vector<Probe> chosen;
        for (const std::uint32_t a : firsts_) {
            const Polyline& la = lines_[a];
            auto ask = [&](std::size_t p0, std::size_t p1, std::size_t p2) {
                std::size_t at = p0;
                std::uint32_t leaf = tree_->LeafAt(la.points[p0]);
                std::size_t fewest = tree_->Items(leaf).size();
                for (const std::size_t i : {p1, p2}) {
                    const std::uint32_t l = tree_->LeafAt(la.points[i]);
                    if (tree_->Items(l).size() < fewest) {
                        fewest = tree_->Items(l).size();
                        at = i;
                        leaf = l;
                    }
                }
                chosen.push_back(Probe{static_cast<std::uint32_t>(at), leaf});
            };
            if (la.wire->Kind != WireKind::Linear || la.Segments() == 0)
                ask(0, 0, la.points.size() - 1);
            for (std::size_t k = 0; k < la.Segments(); ++k)
                ask(2 * k + 1, 2 * k + 2, 2 * k + 3);
            probes_.begin.push_back(chosen.size());
        }
        probeOf_ = std::move(chosen);
        // The probes of each leaf, as (place among firsts_, probe); and the
        // leaves holding pieces of each first wire.
        const std::uint32_t leaves = tree_->Leaves();
        std::vector<std::uint32_t> placeOf(lines_.size(), 0);
        for (std::uint32_t i = 0; i < firsts_.size(); ++i)
            placeOf[firsts_[i]] = i;
        Buckets& inLeaf = probesInLeaf_;
        inLeaf.begin.assign(leaves + 1, 0);
        for (const Probe& p : probeOf_)
            ++inLeaf.begin[p.leaf + 1];
        std::partial_sum(inLeaf.begin.begin(), inLeaf.begin.end(), inLeaf.begin.begin());
        inLeaf.entries.resize(probeOf_.size());
        {
            std::vector<std::size_t> next(inLeaf.begin.begin(), inLeaf.begin.end() - 1);
            for (std::uint32_t i = 0; i < firsts_.size(); ++i)
                for (std::size_t k = probes_.begin[i]; k < probes_.begin[i + 1]; ++k)
                    inLeaf.entries[next[probeOf_[k].leaf]++] = static_cast<std::uint32_t>(k);
        }
        std::vector<std::uint32_t> probeWire(probeOf_.size());
        for (std::uint32_t i = 0; i < firsts_.size(); ++i)
            for (std::size_t k = probes_.begin[i]; k < probes_.begin[i + 1]; ++k)
                probeWire[k] = i;
        probeWire_ = std::move(probeWire);
        // A leaf's pieces come in the order of their wires: each wire's
        // pieces in a leaf are one run.
        runsBegin_.assign(firsts_.size() + 1, 0);
        auto runs = [&](auto take) {
            for (std::uint32_t leaf = 0; leaf < leaves; ++leaf) {
                const std::span<const ChordTree::Item> items = tree_->Items(leaf);
                for (std::size_t i = 0, j = 0; i < items.size(); i = j) {
                    while (j < items.size() && items[j].line == items[i].line)
                        ++j;
                    take(placeOf[items[i].line], PieceRun{leaf, static_cast<std::uint32_t>(i),
                                                          static_cast<std::uint32_t>(j)});
                }
            }
        };
        runs([&](std::uint32_t place, const PieceRun&) { ++runsBegin_[place + 1]; });
        std::partial_sum(runsBegin_.begin(), runsBegin_.end(), runsBegin_.begin());
        runs_.resize(runsBegin_.back());
        std::vector<std::size_t> next(runsBegin_.begin(), runsBegin_.end() - 1);
        runs([&](std::uint32_t place, const PieceRun& run) { runs_[next[place]++] = run; });
    }

    // The first wires of the later sets that are candidates of wire a (at
    // `place` among firsts_): the wires passing within s of a's probes, and
    // the wires whose probes lie within s of a's chords (those probes lie in
    // the leaves holding a's pieces, and are tested against those pieces as
    // the probes' own wires test them). The pieces of a leaf and its probes
    // come in wire order, so the earlier wires are passed over at once.
    // Each candidate once; `seenFor` marks them for a. `work` counts the
    // pieces and probes looked at; false when it passed the bound of work.
    bool Candidates(std::size_t place, std::vector<std::uint32_t>& seenFor,
                    std::vector<std::uint32_t>& candidates, std::uint64_t& work) const
    {
        const std::uint32_t a = firsts_[place];
        const Polyline& la = lines_[a];
        candidates.clear();
        for (std::size_t k = probes_.begin[place]; k < probes_.begin[place + 1]; ++k) {
            const P3& p = la.points[probeOf_[k].point];
            const std::span<const ChordTree::Item> items = tree_->Items(probeOf_[k].leaf);
            const auto later = std::partition_point(
                items.begin(), items.end(), [a](const ChordTree::Item& e) { return e.line <= a; });
            work += static_cast<std::uint64_t>(items.end() - later);
            if (work > workBound_)
                return false;
            for (auto e = later; e != items.end(); ++e) {
                const std::uint32_t b = e->line;
                if (seenFor[b] == a)
                    continue;
                if (ChordNear(p, la, lines_[b], e->chord)) {
                    seenFor[b] = a;
                    candidates.push_back(b);
                }
            }
        }
        for (std::size_t r = runsBegin_[place]; r < runsBegin_[place + 1]; ++r) {
            const PieceRun& run = runs_[r];
            const std::span<const ChordTree::Item> pieces =
                tree_->Items(run.leaf).subspan(run.begin, run.end - run.begin);
            const std::uint32_t* const first = probesInLeaf_.entries.data();
            const std::uint32_t* const from = first + probesInLeaf_.begin[run.leaf];
            const std::uint32_t* const to = first + probesInLeaf_.begin[run.leaf + 1];
            const std::uint32_t* const later = std::partition_point(
                from, to, [&](std::uint32_t k) { return probeWire_[k] <= place; });
            for (const std::uint32_t* k = later; k != to; ++k) {
                const std::uint32_t b = firsts_[probeWire_[*k]];
                if (seenFor[b] == a)
                    continue;
                const Polyline& lb = lines_[b];
                const P3& p = lb.points[probeOf_[*k].point];
                for (const ChordTree::Item& e : pieces) {
                    ++work;
                    if (ChordNear(p, lb, la, e.chord)) {
                        seenFor[b] = a;
                        candidates.push_back(b);
                        break;
                    }
                }
            }
            work += static_cast<std::uint64_t>(to - later);
            if (work > workBound_)
                return false;
        }
        return true;
    }

    // Whether chord `chord` of `line` passes within s of p, a point of
    // `prober`, s being the two radii with room for rounding.
    bool ChordNear(const P3& p, const Polyline& prober, const Polyline& line,
                   std::uint32_t chord) const
    {
        const double s = (prober.radius + line.radius) * (1.0 + 1e-6) + slack_;
        // The chord's box first: most pieces of a crowded leaf lie farther
        // off.
        if (Outside(p, line.lo[chord], line.hi[chord], s))
            return false;
        double f;
        return ChordNearest(p, line.points[chord], line.points[chord + 1], f) < s;
    }

    std::uint64_t workBound_;
    bool stopped_ = false;
    int stoppedAt_ = 0;
    std::vector<Polyline> lines_;
    CopySets copies_;
    bool everyPair_ = false;
    double slack_ = 0.0;
    std::vector<TreeLine> trees_;
    std::vector<std::uint32_t> firsts_;  // the first wire of each set of finite wires, ascending
    std::unique_ptr<ChordTree> tree_;
    Buckets probes_;                        // of each of firsts_: its probes (begin only)
    std::vector<Probe> probeOf_;            // all probes, wire by wire
    std::vector<std::uint32_t> probeWire_;  // the place among firsts_ of each probe's wire
    Buckets probesInLeaf_;                  // of each leaf: its probes
    std::vector<std::size_t> runsBegin_;    // of each of firsts_: its runs of pieces
    std::vector<PieceRun> runs_;
};

// How many wires of `later` come after each wire of `earlier` (both
// ascending), summed, at a cost that follows the smaller list.
std::uint64_t OrderedPairs(const std::vector<std::uint32_t>& earlier,
                           const std::vector<std::uint32_t>& later)
{
    std::uint64_t total = 0;
    if (earlier.size() <= later.size()) {
        for (const std::uint32_t x : earlier)
            total += static_cast<std::uint64_t>(later.end() -
                                                std::upper_bound(later.begin(), later.end(), x));
    } else {
        for (const std::uint32_t y : later)
            total += static_cast<std::uint64_t>(
                std::lower_bound(earlier.begin(), earlier.end(), y) - earlier.begin());
    }
    return total;
}

// The pairs of sets that a search found, gathered.
struct CoincidentSets {
    CopySets copies;
    std::vector<char> self;  // the copies of the set coincide with each other
    std::vector<SetPair> pairs;
};

// Gathers every pair.
struct GatherSink {
    CoincidentSets& found;
    bool Wanted(std::uint32_t, std::uint32_t) const { return true; }
    bool Self(std::uint32_t set)
    {
        found.self[set] = 1;
        return true;
    }
    bool Pair(const SetPair& p)
    {
        found.pairs.push_back(p);
        return true;
    }
    bool SetDone(std::uint32_t) const { return true; }
};

// Ends at the first pair.
struct FirstSink {
    bool any = false;
    bool Wanted(std::uint32_t, std::uint32_t) const { return true; }
    bool Self(std::uint32_t) { return !(any = true); }
    bool Pair(const SetPair&) { return !(any = true); }
    bool SetDone(std::uint32_t) const { return true; }
};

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

// Counts the pairs up to a bound and keeps the first kNamed of them; with
// `marks`, marks the wires of every pair. Past the bound the count stops as
// soon as the named pairs are settled (every pair still unknown comes after
// them), and only pairs that can mark a wire not yet marked are tested.
class CountSink {
public:
    CountSink(const CopySets& sets, std::uint64_t bound, bool marks)
        : sets_(sets), bound_(bound), marking_(marks)
    {
        if (marks) {
            inPair_.assign(sets.setOf.size(), 0);
            unmarked_.reserve(sets.members.size());
            for (const std::vector<std::uint32_t>& m : sets.members)
                unmarked_.push_back(m.size());
        }
    }

    bool Wanted(std::uint32_t lo, std::uint32_t hi) const
    {
        return counting_ || (marking_ && (unmarked_[lo] > 0 || unmarked_[hi] > 0));
    }

    bool Self(std::uint32_t set)
    {
        const std::vector<std::uint32_t>& m = sets_.members[set];
        if (counting_) {
            const std::uint64_t n = m.size();
            count_ += n * (n - 1) / 2;
            Name(m, m);
        }
        if (marking_)
            for (const std::uint32_t x : m)
                Mark(x);
        return true;
    }

    bool Pair(const SetPair& p)
    {
        const std::vector<std::uint32_t>& lo = sets_.members[p.lo];
        const std::vector<std::uint32_t>& hi = sets_.members[p.hi];
        if (p.forward)
            Take(lo, hi, p.lo, p.hi);
        if (p.backward)
            Take(hi, lo, p.hi, p.lo);
        return true;
    }

    bool SetDone(std::uint32_t a)
    {
        if (counting_ && count_ > bound_ && named_.size() == kNamed &&
            static_cast<std::uint32_t>(named_.back().first) <= a + 1)
            counting_ = false;
        return counting_ || marking_;
    }

    std::uint64_t Count() const { return count_; }
    const std::vector<std::pair<int, int>>& Named() const { return named_; }
    std::vector<char>& InPair() { return inPair_; }

private:
    // The pairs of a wire of `earlier` with a later wire of `later`.
    void Take(const std::vector<std::uint32_t>& earlier, const std::vector<std::uint32_t>& later,
              std::uint32_t earlierSet, std::uint32_t laterSet)
    {
        if (counting_) {
            count_ += OrderedPairs(earlier, later);
            Name(earlier, later);
        }
        if (!marking_)
            return;
        if (unmarked_[earlierSet] > 0)
            for (const std::uint32_t x : earlier)
                if (x < later.back())
                    Mark(x);
        if (unmarked_[laterSet] > 0)
            for (const std::uint32_t y : later)
                if (y > earlier.front())
                    Mark(y);
    }

    // Merges the first pairs of `earlier` with later wires of `later` into
    // the named ones: they come in order, so the merge ends at the first
    // that comes after the last named pair.
    void Name(const std::vector<std::uint32_t>& earlier, const std::vector<std::uint32_t>& later)
    {
        for (const std::uint32_t x : earlier) {
            if (x >= later.back())
                return;
            for (auto y = std::upper_bound(later.begin(), later.end(), x); y != later.end(); ++y) {
                const std::pair<int, int> pair{static_cast<int>(x) + 1, static_cast<int>(*y) + 1};
                if (named_.size() == kNamed && !(pair < named_.back()))
                    return;
                named_.insert(std::upper_bound(named_.begin(), named_.end(), pair), pair);
                if (named_.size() > kNamed)
                    named_.pop_back();
            }
        }
    }

    void Mark(std::uint32_t x)
    {
        if (inPair_[x] == 0) {
            inPair_[x] = 1;
            --unmarked_[sets_.setOf[x]];
        }
    }

    const CopySets& sets_;
    std::uint64_t bound_;
    bool marking_;
    bool counting_ = true;
    std::uint64_t count_ = 0;
    std::vector<std::pair<int, int>> named_;
    std::vector<char> inPair_;
    std::vector<std::size_t> unmarked_;
};

// Where a search stopped at its bound of work: at wire `at` of `wires`
// (from 1); `at` 0 when it ran to its end.
struct StopPlace {
    int at = 0;
    int wires = 0;
};

// The note for `count` pairs of which `pairs` are the first; past `bound`
// the count is "More than <bound>". A search stopped at its bound of work
// found "At least" its count, and says where it stopped.
QString NoteText(std::uint64_t count, const std::vector<std::pair<int, int>>& pairs,
                 std::uint64_t bound, StopPlace stop = {})
{
    const QString tail = QStringLiteral(" Their currents cannot be told apart: delete or move "
                                        "one wire of each pair.");
    const QString stopped =
        QStringLiteral("the search stopped at its bound of work at wire %1 of %2")
            .arg(stop.at)
            .arg(stop.wires);
    if (count == 0)
        return stop.at == 0 ? QString()
                            : QStringLiteral("No pair of wires coincides or overlaps before "
                                             "wire %1, but %2: too many wires lie near each "
                                             "other to look at them all.")
                                  .arg(stop.at)
                                  .arg(stopped);
    QStringList named;
    for (std::size_t i = 0; i < std::min(pairs.size(), kNamed); ++i)
        named << QStringLiteral("%1-%2").arg(pairs[i].first).arg(pairs[i].second);
    QString text;
    if (stop.at != 0 && count <= bound) {
        const QString list = named.join(QStringLiteral(", "));
        if (count == 1)
            text = QStringLiteral("At least 1 pair of wires coincides or overlaps: %1").arg(list);
        else if (count <= kNamed)
            text = QStringLiteral("At least %1 pairs of wires coincide or overlap: %2")
                       .arg(count)
                       .arg(list);
        else
            text = QStringLiteral("At least %1 pairs of wires coincide or overlap, e.g. %2, ...")
                       .arg(count)
                       .arg(list);
        text += QStringLiteral(" (%1).").arg(stopped);
    } else if (count > bound)
        text = QStringLiteral("More than %1 pairs of wires coincide or overlap, e.g. %2, ...")
                   .arg(bound)
                   .arg(named.join(QStringLiteral(", ")));
    else if (count == 1)
        text = QStringLiteral("1 pair of wires coincides or overlaps: %1.").arg(named.front());
    else if (count <= kNamed)
        text = QStringLiteral("%1 pairs of wires coincide or overlap: %2.")
                   .arg(count)
                   .arg(named.join(QStringLiteral(", ")));
    else
        text = QStringLiteral("%1 pairs of wires coincide or overlap, e.g. %2, ...")
                   .arg(count)
                   .arg(named.join(QStringLiteral(", ")));
    return text + tail;
}

QStringList NoteLines(const CountSink& sink, std::uint64_t bound, const Search& search)
{
    StopPlace stop;
    if (search.Stopped())
        stop = StopPlace{search.StoppedAt(), search.Wires()};
    const QString note = NoteText(sink.Count(), sink.Named(), bound, stop);
    return note.isEmpty() ? QStringList() : QStringList{note};
}

}  // namespace coincident
}  // namespace

bool WiresCoincide(const Wire& a, const Wire& b)
{
    coincident::PairScratch scratch;
    return coincident::Coincide(coincident::MakePolyline(a), coincident::MakePolyline(b), scratch);
}

std::vector<std::pair<int, int>> FindCoincidentWires(const WireList& list)
{
    coincident::Search search(list, std::numeric_limits<std::uint64_t>::max());
    coincident::CoincidentSets found;
    found.copies = search.Copies();
    found.self.assign(found.copies.members.size(), 0);
    coincident::GatherSink sink{found};
    search.Run(sink);
    std::vector<std::pair<int, int>> pairs;
    coincident::ForEachCoincidentPair(found, [&](int a, int b) {
        pairs.emplace_back(a, b);
        return true;
    });
    return pairs;
}

bool HasCoincidentWires(const WireList& list, std::uint64_t workBound)
{
    QString stopNote;
    return HasCoincidentWires(list, workBound, stopNote);
}

bool HasCoincidentWires(const WireList& list, std::uint64_t workBound, QString& stopNote)
{
    coincident::Search search(list, workBound);
    coincident::FirstSink sink;
    search.Run(sink);
    stopNote.clear();
    if (!sink.any && search.Stopped())
        stopNote =
            coincident::NoteText(0, {}, kCoincidentPairBound, {search.StoppedAt(), search.Wires()});
    return sink.any;
}

QString CoincidentWireNote(const std::vector<std::pair<int, int>>& pairs)
{
    return coincident::NoteText(pairs.size(), pairs, std::numeric_limits<std::uint64_t>::max());
}

QStringList CoincidentWireNotes(const WireList& list, std::uint64_t bound, std::uint64_t workBound,
                                bool* anyPair)
{
    coincident::Search search(list, workBound);
    coincident::CountSink sink(search.Copies(), bound, false);
    search.Run(sink);
    if (anyPair != nullptr)
        *anyPair = sink.Count() > 0;
    return coincident::NoteLines(sink, bound, search);
}

CoincidentWireMarks MarkCoincidentWires(const WireList& list, std::uint64_t bound,
                                        std::uint64_t workBound)
{
    coincident::Search search(list, workBound);
    coincident::CountSink sink(search.Copies(), bound, true);
    search.Run(sink);
    return {std::move(sink.InPair()), coincident::NoteLines(sink, bound, search)};
}
