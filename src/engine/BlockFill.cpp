#include "engine/BlockFill.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineSettings.h"
#include "engine/FarField.h"
#include "engine/ImpedanceElements.h"
#include "engine/IncidentWave.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/NearField.h"
#include "engine/WorkerPool.h"
#include "model/Connections.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "slab/SlabTerms.h"

namespace {

// ---- Halves and bases ----

struct Half {
    const Wire* w;
    std::int32_t flag;
    std::uint16_t index;
};

struct Basis {
    Half first;
    Half second;
};

inline Basis WireBasis(const Wire& w, std::size_t s)
{
    const auto i = static_cast<std::uint16_t>(s);
    return {{&w, 1, i}, {&w, 0, static_cast<std::uint16_t>(i + 1)}};
}

// The half of a wire at its start (falling half on segment 0) or at its end
// (rising half on the last parametric segment, N).
inline Half EndHalf(const Wire* w, std::int32_t end)
{
    if (end == 0)
        return {w, 0, 0};
    return {w, 1, w->N};
}

inline Basis ConnectionBasis(const Connection& c)
{
    return {EndHalf(c.WireA, c.EndA), EndHalf(c.WireB, c.EndB)};
}

inline Half GroundHalf(const GNDConnection& g) { return EndHalf(g.GroundedWire, g.End); }

inline complexd Call(BasisElementFn f, const Basis& t, const Basis& s)
{
    return f(t.first.w, t.first.flag, t.first.index, t.second.w, t.second.flag, t.second.index,
             s.first.w, s.first.flag, s.first.index, s.second.w, s.second.flag, s.second.index);
}

inline complexd Call(GroundBasisElementFn f, const Half& g, const Basis& s)
{
    return f(g.w, g.flag, g.index, s.first.w, s.first.flag, s.first.index, s.second.w,
             s.second.flag, s.second.index);
}

inline complexd Call(GroundBasisElementFn f, const Basis& t, const Half& g)
{
    return f(t.first.w, t.first.flag, t.first.index, t.second.w, t.second.flag, t.second.index, g.w,
             g.flag, g.index);
}

inline complexd Call(GroundGroundElementFn f, const Half& t, const Half& s)
{
    return f(t.w, t.flag, t.index, s.w, s.flag, s.index);
}

// The terms an environment adds to the wire and junction elements.
struct Passes {
    bool image;
    bool slab;
};

inline Passes CurrentPasses()
{
    const std::int32_t env = EngineSettings().EnvironmentKind;
    return {env != 0, env == 3 && EngineSettings().FiniteSlab == 1};
}

inline bool UsesToeplitz(const Wire& w)
{
    return w.Kind == WireKind::Linear || w.Kind == WireKind::ArcCurve ||
           w.Kind == WireKind::Circle || w.Kind == WireKind::Helix;
}

// A rectangle of pairs: local test indices s0 .. s1 - 1, local source
// indices 0 .. nj - 1, at offsets q (test) and r (source). `test(s)` and
// `source(j)` give the bases (or halves) handed to the element routines.
struct Rect {
    std::size_t N, q, r;
    std::size_t s0, s1, nj;
    std::size_t At(std::size_t s, std::size_t j) const { return ZIndex(q + s, r + j, N); }
};

// Runs the passes of a filler over a rectangle: assign `first`, then (when
// given) add `image` and `slab` of every pair, each pass over all pairs.
// Test index outer, source index inner.
template <class C, class First, class Image, class Slab>
void RunPasses(C* block, const Rect& rc, First first, bool doImage, Image image, bool doSlab,
               Slab slab)
{
    for (std::size_t s = rc.s0; s < rc.s1; ++s)
        for (std::size_t j = 0; j < rc.nj; ++j)
            StoreElement(block[rc.At(s, j)], first(s, j));
    if (doImage)
        for (std::size_t s = rc.s0; s < rc.s1; ++s)
            for (std::size_t j = 0; j < rc.nj; ++j)
                AddToElement(block[rc.At(s, j)], image(s, j));
    if (doSlab)
        for (std::size_t s = rc.s0; s < rc.s1; ++s)
            for (std::size_t j = 0; j < rc.nj; ++j)
                AddToElement(block[rc.At(s, j)], slab(s, j));
}

// Two-half test against two-half source: free space, image, slab.
template <class C, class TestBasis, class SourceBasis>
void FillBasisPairs(C* block, const Rect& rc, TestBasis test, SourceBasis source)
{
    const MatrixElementRoutines& R = FillElementRoutines();
    const Passes p = CurrentPasses();
    RunPasses(
        block, rc,
        [&](std::size_t s, std::size_t j) { return Call(R.FreeSpace, test(s), source(j)); },
        p.image, [&](std::size_t s, std::size_t j) { return Call(R.Image, test(s), source(j)); },
        p.slab, [&](std::size_t s, std::size_t j) { return Call(R.Slab, test(s), source(j)); });
}

// Pairs with a ground half on one side or both: the element routine (which
// includes the ground), then the slab term, both times `scale`.
//
// The ground-contact elements (and their slab terms) weight the contact's
// test side by 2, the image-completed test, and its source side by 1. The
// solver sees the block transposed (row = source basis, column = test basis),
// so the test side of an element is the side that multiplies the unknown:
// taken as they come, the contact unknown would carry half the contact
// current, and the contact's own equation would be tested with half the path
// that the excitation integrates (twice the half-segment integral). Moving the
// factor 2 to the source side makes the unknown the physical current at the
// contact and the contact's equation the image-completed test of the
// excitation; the wire and junction currents are unchanged. Scaling by
// powers of 2 is exact, so this equals rescaling the stored sums.
constexpr double kGroundTestScale = 0.5;    // contact as test basis only
constexpr double kGroundSourceScale = 2.0;  // contact as source basis only
constexpr double kGroundGroundScale = 1.0;  // both: 0.5 * 2

template <class C, class Fn, class Test, class Source>
void FillGroundPairs(C* block, const Rect& rc, Fn element, Fn slab, double scale, Test test,
                     Source source)
{
    const Passes p = CurrentPasses();
    RunPasses(
        block, rc,
        [&](std::size_t s, std::size_t j) { return scale * Call(element, test(s), source(j)); },
        false, [](std::size_t, std::size_t) { return complexd(); }, p.slab,
        [&](std::size_t s, std::size_t j) { return scale * Call(slab, test(s), source(j)); });
}

// ---- Block fillers over a range of test rows ----

// Rows of wire-basis elements, from ZElementWireRows or ZElementImageWireRows,
// in batches of about a megabyte of values (per thread).
struct RowBatch {
    std::size_t s0, s1, nj;
    const complexd* values;
    complexd operator()(std::size_t s, std::size_t j) const { return values[(s - s0) * nj + j]; }
};

inline std::size_t RowsPerBatch(std::size_t nj) { return std::max<std::size_t>(1, 65536 / nj); }

RowBatch ImageRows(const Wire& a, const Wire& b, std::size_t s0, std::size_t s1)
{
    thread_local std::vector<complexd> values;
    values.resize((s1 - s0) * b.N);
    ZElementImageWireRows(a, static_cast<std::uint16_t>(s0), static_cast<std::uint16_t>(s1), b,
                          values.data());
    return RowBatch{s0, s1, b.N, values.data()};
}

// Wire bases of `a` (test) against the wire bases of `b` over a rectangle.
// With the engine's own free-space routine the free-space pass takes its
// values from ZElementWireRows (the same values, computed with the kernel
// shared between neighbouring pairs), and with its own image routine the
// image pass from ZElementImageWireRows; the slab pass follows as in
// FillBasisPairs.
template <class C>
void WireBasisPairs(const Wire& a, const Wire& b, C* block, const Rect& rc)
{
    const MatrixElementRoutines& R = FillElementRoutines();
    auto test = [&](std::size_t s) { return WireBasis(a, s); };
    auto source = [&](std::size_t j) { return WireBasis(b, j); };
    if (R.FreeSpace != ZElement || rc.s1 <= rc.s0 || rc.nj == 0) {
        FillBasisPairs(block, rc, test, source);
        return;
    }
    const std::size_t rows = RowsPerBatch(rc.nj);
    const Passes p = CurrentPasses();
    const bool sharedImage = p.image && R.Image == ZElementImage;
    thread_local std::vector<complexd> values;
    for (std::size_t s0 = rc.s0; s0 < rc.s1; s0 += rows) {
        const Rect part{rc.N, rc.q, rc.r, s0, std::min(rc.s1, s0 + rows), rc.nj};
        values.resize((part.s1 - part.s0) * part.nj);
        ZElementWireRows(a, static_cast<std::uint16_t>(part.s0),
                         static_cast<std::uint16_t>(part.s1), b, values.data());
        const RowBatch direct{part.s0, part.s1, part.nj, values.data()};
        const RowBatch image =
            sharedImage ? ImageRows(a, b, part.s0, part.s1) : RowBatch{0, 0, 0, nullptr};
        RunPasses(
            block, part, direct, p.image,
            [&](std::size_t s, std::size_t j) {
                return sharedImage ? image(s, j) : Call(R.Image, test(s), source(j));
            },
            p.slab, [&](std::size_t s, std::size_t j) { return Call(R.Slab, test(s), source(j)); });
    }
}

// First row of the free-space self block of a Toeplitz wire, entries
// j0 .. j1 - 1: element (test basis 0, source basis j), as stored.
template <class C>
void ToeplitzRow(const Wire& w, C* row, std::size_t j0, std::size_t j1)
{
    const MatrixElementRoutines& R = FillElementRoutines();
    const Basis t0 = WireBasis(w, 0);
    for (std::size_t j = j0; j < j1; ++j)
        StoreElement(row[j], Call(R.FreeSpace, t0, WireBasis(w, j)));
}

// Self block rows s0 .. s1 - 1. With `row` (the stored first row of a
// Toeplitz wire) the free-space element (s, j) is row[|s - j|].
template <class C>
void SelfRows(const Wire& w, const C* row, C* block, std::size_t N, std::size_t q, std::size_t r,
              std::size_t s0, std::size_t s1)
{
    const std::size_t n = w.N;
    const Rect rc{N, q, r, s0, s1, n};
    auto basis = [&](std::size_t i) { return WireBasis(w, i); };
    if (row == nullptr) {
        WireBasisPairs(w, w, block, rc);
        return;
    }
    for (std::size_t s = s0; s < s1; ++s)
        for (std::size_t j = 0; j < n; ++j)
            block[rc.At(s, j)] = row[s > j ? s - j : j - s];
    const MatrixElementRoutines& R = FillElementRoutines();
    const Passes p = CurrentPasses();
    if (p.image && R.Image == ZElementImage && R.FreeSpace == ZElement) {
        for (std::size_t b0 = s0; b0 < s1; b0 += RowsPerBatch(n)) {
            const RowBatch image = ImageRows(w, w, b0, std::min(s1, b0 + RowsPerBatch(n)));
            for (std::size_t s = image.s0; s < image.s1; ++s)
                for (std::size_t j = 0; j < n; ++j)
                    AddToElement(block[rc.At(s, j)], image(s, j));
        }
    } else if (p.image) {
        for (std::size_t s = s0; s < s1; ++s)
            for (std::size_t j = 0; j < n; ++j)
                AddToElement(block[rc.At(s, j)], Call(R.Image, basis(s), basis(j)));
    }
    if (p.slab)
        for (std::size_t s = s0; s < s1; ++s)
            for (std::size_t j = 0; j < n; ++j)
                AddToElement(block[rc.At(s, j)], Call(R.Slab, basis(s), basis(j)));
}

template <class C>
void PairRows(const Wire& a, const Wire& b, C* block, std::size_t N, std::size_t q, std::size_t r,
              std::size_t s0, std::size_t s1)
{
    WireBasisPairs(a, b, block, Rect{N, q, r, s0, s1, b.N});
}

template <class C>
void ConnectConnect(const Connection& c1, const Connection& c2, C* block, std::size_t N,
                    std::size_t q, std::size_t r)
{
    const Basis t = ConnectionBasis(c1), s = ConnectionBasis(c2);
    FillBasisPairs(
        block, Rect{N, q, r, 0, 1, 1}, [&](std::size_t) { return t; },
        [&](std::size_t) { return s; });
}

template <class C>
void WireConnectRows(const Wire& w, const Connection& c, C* block, std::size_t N, std::size_t q,
                     std::size_t r, std::size_t s0, std::size_t s1)
{
    const Basis s = ConnectionBasis(c);
    FillBasisPairs(
        block, Rect{N, q, r, s0, s1, 1}, [&](std::size_t i) { return WireBasis(w, i); },
        [&](std::size_t) { return s; });
}

template <class C>
void ConnectWire(const Connection& c, const Wire& w, C* block, std::size_t N, std::size_t q,
                 std::size_t r)
{
    const Basis t = ConnectionBasis(c);
    FillBasisPairs(
        block, Rect{N, q, r, 0, 1, w.N}, [&](std::size_t) { return t; },
        [&](std::size_t j) { return WireBasis(w, j); });
}

template <class C>
void GndGnd(const GNDConnection& g1, const GNDConnection& g2, C* block, std::size_t N,
            std::size_t q, std::size_t r)
{
    const MatrixElementRoutines& R = FillElementRoutines();
    const Half t = GroundHalf(g1), s = GroundHalf(g2);
    FillGroundPairs(
        block, Rect{N, q, r, 0, 1, 1}, R.GroundGround, R.SlabGroundGround, kGroundGroundScale,
        [&](std::size_t) { return t; }, [&](std::size_t) { return s; });
}

template <class C>
void GndWire(const GNDConnection& g, const Wire& w, C* block, std::size_t N, std::size_t q,
             std::size_t r)
{
    const MatrixElementRoutines& R = FillElementRoutines();
    const Half t = GroundHalf(g);
    FillGroundPairs(
        block, Rect{N, q, r, 0, 1, w.N}, R.GroundTest, R.SlabGroundTest, kGroundTestScale,
        [&](std::size_t) { return t; }, [&](std::size_t j) { return WireBasis(w, j); });
}

template <class C>
void WireGndRows(const Wire& w, const GNDConnection& g, C* block, std::size_t N, std::size_t q,
                 std::size_t r, std::size_t s0, std::size_t s1)
{
    const MatrixElementRoutines& R = FillElementRoutines();
    const Half s = GroundHalf(g);
    FillGroundPairs(
        block, Rect{N, q, r, s0, s1, 1}, R.GroundSource, R.SlabGroundSource, kGroundSourceScale,
        [&](std::size_t i) { return WireBasis(w, i); }, [&](std::size_t) { return s; });
}

template <class C>
void GndConnect(const GNDConnection& g, const Connection& c, C* block, std::size_t N, std::size_t q,
                std::size_t r)
{
    const MatrixElementRoutines& R = FillElementRoutines();
    const Half t = GroundHalf(g);
    const Basis s = ConnectionBasis(c);
    FillGroundPairs(
        block, Rect{N, q, r, 0, 1, 1}, R.GroundTest, R.SlabGroundTest, kGroundTestScale,
        [&](std::size_t) { return t; }, [&](std::size_t) { return s; });
}

template <class C>
void ConnectGnd(const Connection& c, const GNDConnection& g, C* block, std::size_t N, std::size_t q,
                std::size_t r)
{
    const MatrixElementRoutines& R = FillElementRoutines();
    const Basis t = ConnectionBasis(c);
    const Half s = GroundHalf(g);
    FillGroundPairs(
        block, Rect{N, q, r, 0, 1, 1}, R.GroundSource, R.SlabGroundSource, kGroundSourceScale,
        [&](std::size_t) { return t; }, [&](std::size_t) { return s; });
}

template <class C>
void WireSelfBlock(const Wire& w, C* block, std::size_t N, std::size_t q, std::size_t r)
{
    if (w.N == 0)
        return;
    if (!UsesToeplitz(w)) {
        SelfRows<C>(w, nullptr, block, N, q, r, 0, w.N);
        return;
    }
    std::vector<C> row(w.N);
    ToeplitzRow(w, row.data(), 0, w.N);
    SelfRows(w, row.data(), block, N, q, r, 0, w.N);
}

// ---- Threads ----

std::atomic<unsigned> gFillThreads{0};

// Least number of element computations worth a thread of its own: on a
// quiet machine waking a kept thread and waiting for it costs about as much
// as a few hundred elements (a run of 47 unknowns took 0.42 of one thread's
// time; with 16 times this floor, and the field steps' raised alike, 1.03).
// On a busy machine the free cores decide.
constexpr std::size_t kComputationsPerThread = 512;
// Below this many element computations (about a quarter of a second on one
// core) a fill takes no more threads than the cores free at its start. A
// larger one keeps its threads on a busy machine: its rows go out a few at a
// time, so a thread put aside holds up little, and each thread takes its
// share of the machine (1004 unknowns beside eight busy loops on eight
// cores: 0.31-0.42 of one thread's time on eight threads, 0.94-1.22 on the
// free core alone).
constexpr std::size_t kSmallFillComputations = 500000;

// Runs work(0) .. work(count - 1) on up to `threads` threads of the shared
// pool (the caller's included), taking the items in turn. Once `stop` is set
// no further item is taken. The first exception thrown by an item stops the
// remaining items and is rethrown here.
void RunItems(std::size_t count, unsigned threads, const std::atomic<bool>* stop,
              const std::function<void(std::size_t)>& work)
{
    if (count == 0)
        return;
    const auto used = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto stopped = [&] {
        return failed.load(std::memory_order_relaxed) ||
               (stop != nullptr && stop->load(std::memory_order_relaxed));
    };
    SharedWorkerPool().Run(std::max(1u, used), [&] {
        try {
            for (std::size_t i = next++; i < count && !stopped(); i = next++)
                work(i);
        } catch (...) {
            failed = true;
            throw;
        }
    });
}

// A work item: rows s0 .. s1 - 1 of one test object (a wire; or a junction
// or ground contact, one row).
struct RowItem {
    enum Kind { WireRows, ConnectionRow, GroundRow } kind;
    std::size_t object;
    std::size_t s0, s1;
};

// Rows per thread that a shared fill hands out one at a time at its end.
constexpr std::size_t kTailRowsPerThread = 4;

// Splits the last items into items of one row each until the last `rows`
// rows go out one at a time: a thread the scheduler puts aside near the
// round's end then holds up one row, while the others take what is left.
void SplitTail(std::vector<RowItem>& items, std::size_t rows)
{
    std::vector<RowItem> tail;
    while (!items.empty() && tail.size() < rows) {
        const RowItem it = items.back();
        items.pop_back();
        for (std::size_t s = it.s1; s > it.s0; --s)
            tail.push_back({it.kind, it.object, s - 1, s});
    }
    items.insert(items.end(), tail.rbegin(), tail.rend());
}

// A range of the stored first row of a Toeplitz wire.
struct ToeplitzItem {
    std::size_t wire;
    std::size_t j0, j1;
};

template <class C>
void FillMatrix(const WireList& wireList, const ConnectList& junctionList,
                const GNDConnectList& contactList, C* block, std::uint16_t n16,
                const std::atomic<bool>* stop)
{
    const std::size_t N = n16;
    std::vector<const Wire*> wires;
    std::vector<std::size_t> firstOf;  // first unknown of each wire
    std::size_t nw = 0;
    for (const Wire* w = wireList.Head(); w != nullptr; w = w->Next) {
        wires.push_back(w);
        firstOf.push_back(nw);
        nw += w->N;
    }
    std::vector<const Connection*> junctions;
    for (const Connection* c = junctionList.Head(); c != nullptr; c = c->Next)
        junctions.push_back(c);
    std::vector<const GNDConnection*> contacts;
    for (const GNDConnection* g = contactList.Head(); g != nullptr; g = g->Next)
        contacts.push_back(g);
    const std::size_t nc = junctions.size(), ng = contacts.size();
    if (nw + nc + ng > N)
        throw std::invalid_argument("impedance matrix of " + std::to_string(N) +
                                    " unknowns is too small for a model of " +
                                    std::to_string(nw + nc + ng));

    const std::size_t total = nw + nc + ng;
    // Element computations of the fill (a Toeplitz self block costs one row;
    // its copies are counted at a thousandth of a computation each).
    const Passes passes = CurrentPasses();
    std::size_t toeplitzFree = 0, toeplitzCopies = 0;
    for (const Wire* w : wires)
        if (UsesToeplitz(*w)) {
            toeplitzFree += std::size_t{w->N} * w->N - w->N;
            toeplitzCopies += std::size_t{w->N} * w->N;
        }
    const std::size_t computations =
        total * total * (1 + passes.image + passes.slab) - toeplitzFree + toeplitzCopies / 1000;
    // A count set by SetFillThreadCount is used as it is. Otherwise threads
    // only pay off with enough work each (kComputationsPerThread), at most
    // one per processor this process may use, and for a small fill no more
    // than there are free cores: a thread beyond them waits for the
    // scheduler, and the fill for it (a 146-unknown fill took 13-19 ms on
    // eight threads against 10-13 ms on one, load 15 on 8 cores).
    const bool automatic = gFillThreads.load() == 0;
    unsigned threads = FillThreadCount();
    if (automatic)
        threads = computations < kSmallFillComputations
                      ? ThreadsForWork(computations, kComputationsPerThread)
                      : PoolThreadsFor(computations, kComputationsPerThread, threads);
    // Enough items per thread to even out the load; any split gives the same
    // values.
    const std::size_t chunk = std::clamp<std::size_t>(total / (std::size_t{threads} * 16), 1, 256);

    // Stored first rows of the Toeplitz self blocks.
    std::vector<std::size_t> rowStart(wires.size(), 0);
    std::vector<ToeplitzItem> rowItems;
    std::size_t rowLength = 0;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (!UsesToeplitz(*wires[i]))
            continue;
        rowStart[i] = rowLength;
        const std::size_t n = wires[i]->N;
        rowLength += n;
        for (std::size_t j = 0; j < n; j += chunk)
            rowItems.push_back({i, j, std::min(n, j + chunk)});
    }
    std::vector<C> rows(rowLength);
    const unsigned rowThreads =
        automatic ? PoolThreadsFor(rowLength, kComputationsPerThread, threads) : threads;
    RunItems(rowItems.size(), rowThreads, stop, [&](std::size_t k) {
        const ToeplitzItem& it = rowItems[k];
        ToeplitzRow(*wires[it.wire], rows.data() + rowStart[it.wire], it.j0, it.j1);
    });

    std::vector<RowItem> items;
    for (std::size_t i = 0; i < wires.size(); ++i)
        for (std::size_t s = 0; s < wires[i]->N; s += chunk)
            items.push_back(
                {RowItem::WireRows, i, s, std::min<std::size_t>(wires[i]->N, s + chunk)});
    for (std::size_t i = 0; i < nc; ++i)
        items.push_back({RowItem::ConnectionRow, i, 0, 1});
    for (std::size_t i = 0; i < ng; ++i)
        items.push_back({RowItem::GroundRow, i, 0, 1});

    if (threads > 1)
        SplitTail(items, std::size_t{threads} * kTailRowsPerThread);

    const std::size_t g0 = nw + nc;
    RunItems(items.size(), threads, stop, [&](std::size_t k) {
        const RowItem& it = items[k];
        switch (it.kind) {
        case RowItem::WireRows: {
            const Wire& a = *wires[it.object];
            const std::size_t q = firstOf[it.object];
            for (std::size_t b = 0; b < wires.size(); ++b) {
                if (b == it.object) {
                    const C* row = UsesToeplitz(a) ? rows.data() + rowStart[b] : nullptr;
                    SelfRows(a, row, block, N, q, q, it.s0, it.s1);
                } else {
                    PairRows(a, *wires[b], block, N, q, firstOf[b], it.s0, it.s1);
                }
            }
            for (std::size_t c = 0; c < nc; ++c)
                WireConnectRows(a, *junctions[c], block, N, q, nw + c, it.s0, it.s1);
            for (std::size_t g = 0; g < ng; ++g)
                WireGndRows(a, *contacts[g], block, N, q, g0 + g, it.s0, it.s1);
            break;
        }
        case RowItem::ConnectionRow: {
            const Connection& c = *junctions[it.object];
            const std::size_t q = nw + it.object;
            for (std::size_t b = 0; b < wires.size(); ++b)
                ConnectWire(c, *wires[b], block, N, q, firstOf[b]);
            for (std::size_t c2 = 0; c2 < nc; ++c2)
                ConnectConnect(c, *junctions[c2], block, N, q, nw + c2);
            for (std::size_t g = 0; g < ng; ++g)
                ConnectGnd(c, *contacts[g], block, N, q, g0 + g);
            break;
        }
        case RowItem::GroundRow: {
            const GNDConnection& g = *contacts[it.object];
            const std::size_t q = g0 + it.object;
            for (std::size_t b = 0; b < wires.size(); ++b)
                GndWire(g, *wires[b], block, N, q, firstOf[b]);
            for (std::size_t c = 0; c < nc; ++c)
                GndConnect(g, *junctions[c], block, N, q, nw + c);
            for (std::size_t h = 0; h < ng; ++h)
                GndGnd(g, *contacts[h], block, N, q, g0 + h);
            break;
        }
        }
    });
}

}  // namespace

// ---- Element routines ----

MatrixElementRoutines EngineElementRoutines()
{
    return {ZElement,
            ZElementImage,
            ZSlabDiffraction,
            ZElementGndTest,
            ZElementGndSource,
            ZElementGndGnd,
            ZSlabDiffractionGndTest,
            ZSlabDiffractionGndSource,
            ZSlabDiffractionGndGnd};
}

MatrixElementRoutines& FillElementRoutines()
{
    static MatrixElementRoutines routines = EngineElementRoutines();
    return routines;
}

// ---- Wire and junction blocks ----

void FillWireSelfBlock(const Wire& wire, complexd* block, std::uint16_t N, std::uint16_t q,
                       std::uint16_t r)
{
    WireSelfBlock(wire, block, N, q, r);
}

// ---- Whole matrix ----

void SetFillThreadCount(unsigned count) { gFillThreads = count; }

unsigned FillThreadCount()
{
    const unsigned set = gFillThreads.load();
    if (set != 0)
        return set;
    return static_cast<unsigned>(UsableCoreCount());
}

std::size_t ModelUnknownCount(const WireList& wires, const ConnectList& junctions,
                              const GNDConnectList& contacts)
{
    std::size_t n = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        n += w->N;
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next)
        ++n;
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next)
        ++n;
    return n;
}

void FillImpedanceMatrix(const WireList& wires, const ConnectList& junctions,
                         const GNDConnectList& contacts, complexd* block, std::uint16_t N,
                         const AppSettingsBlock& settings, const std::atomic<bool>* stop)
{
    const EngineSettingsScope scope(settings);
    FillMatrix(wires, junctions, contacts, block, N, stop);
}

void FillImpedanceMatrixSingle(const WireList& wires, const ConnectList& junctions,
                               const GNDConnectList& contacts, complexf* block, std::uint16_t N,
                               const AppSettingsBlock& settings, const std::atomic<bool>* stop)
{
    const EngineSettingsScope scope(settings);
    FillMatrix(wires, junctions, contacts, block, N, stop);
}
