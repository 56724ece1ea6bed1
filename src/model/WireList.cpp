#include "model/WireList.h"

#include "model/GroundEnds.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "platform/Canvas.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::uint32_t kMaxWireCount = std::numeric_limits<std::uint16_t>::max();

using Point3 = std::array<double, 3>;

// One junction found for an end of a wire: where, and with which earlier wire.
struct Join {
    const Point3* point = nullptr;
    Wire* other = nullptr;
};

// The junction search over the wires from `head` up to (not including)
// `stop`, one wire after another.
class ScanFinder {
public:
    ScanFinder(Wire* head, const Wire* stop) : head_(head), stop_(stop) {}

    // The first wire whose start (theirStart) or end coincides with `mine`
    // of `w`.
    Wire* First(const Wire& w, const Point3& mine, bool theirStart) const
    {
        for (Wire* x = head_; x && x != stop_; x = x->Next) {
            const Point3& theirs = theirStart ? x->Start : x->End;
            if (PointsCoincide(mine, w.EquivalentRadius, theirs, x->EquivalentRadius))
                return x;
        }
        return nullptr;
    }

private:
    Wire* head_;
    const Wire* stop_;
};

// The junctions of w's ends with the earlier wires, in the order they are
// made: start-start, end-end, then start-end when the start is still free
// and end-start when the end is still free. A closed wire takes part with
// its start only. Returns the number found (0 to 2).
template <class Finder>
int FindJoins(Wire& w, const Finder& finder, Join (&joins)[2])
{
    const bool closed = w.IsClosed();
    int n = 0;
    bool startJoined = false;
    bool endJoined = false;
    if (Wire* x = finder.First(w, w.Start, true)) {
        joins[n++] = {&w.Start, x};
        startJoined = true;
    }
    if (!closed) {
        if (Wire* x = finder.First(w, w.End, false)) {
            joins[n++] = {&w.End, x};
            endJoined = true;
        }
    }
    if (!startJoined) {
        if (Wire* x = finder.First(w, w.Start, false))
            joins[n++] = {&w.Start, x};
    }
    if (!closed && !endJoined) {
        if (Wire* x = finder.First(w, w.End, true))
            joins[n++] = {&w.End, x};
    }
    return n;
}

// Appends the junctions `made` of wire w, one per join; the count has been
// checked already, so nothing here allocates or throws.
void AddJoins(ConnectList& list, Wire& w, const Join* joins, std::unique_ptr<Connection>* made,
              int n)
{
    for (int i = 0; i < n; ++i) {
        made[i]->Set(*joins[i].point, w.EquivalentRadius, &w, joins[i].other);
        list.Append(std::move(made[i]));
    }
}

// The same, making the junctions first.
void AddJoins(ConnectList& list, Wire& w, const Join* joins, int n)
{
    std::unique_ptr<Connection> made[2];
    for (int i = 0; i < n; ++i)
        made[i] = std::make_unique<Connection>();
    AddJoins(list, w, joins, made, n);
}

}  // namespace

// ---------------------------------------------------------------------------
// End-point index
// ---------------------------------------------------------------------------

// The starts and ends of wires in a uniform grid of cubic cells, for the
// junction search. Two ends coincide when they lie closer than 0.05 times
// the sum of their radii; the cells are at least that wide for every pair
// the index can be asked about, so the ends that coincide with a point lie
// in the cells that the box of that width around the point touches. The
// search returns what the scan over the wires in their order would return:
// the earliest added wire that coincides.
class WireEndIndex {
public:
    // Adds the wire's start and end (also a closed wire's end, which the
    // scan looks at too) as the next wire in order.
    void Add(Wire* w)
    {
        const auto ordinal = static_cast<std::uint32_t>(wires_.size());
        wires_.push_back(w);
        const double r = w->EquivalentRadius;
        if (std::isfinite(r)) {
            maxRadius_ = std::max(maxRadius_, r);
        } else if (r > 0.0) {
            // An infinite radius reaches every finite end.
            unbounded_.push_back(ordinal);
            return;
        }
        for (const Point3* p : {&w->Start, &w->End}) {
            if (!AllFinite(*p))
                continue;  // such an end coincides with nothing
            for (double c : *p)
                maxAbs_ = std::max(maxAbs_, std::fabs(c));
        }
        // Cells too fine for the coordinates would overflow their keys.
        if (!(cell_ > 0.0) || !(cell_ >= maxAbs_ * kCellPerCoordinate) ||
            !(cell_ >= 1.01 * Reach(r)))
            Regrid(std::max({2.0 * cell_, maxAbs_ * kCellPerCoordinate, CellFor(r)}));
        else
            Insert(ordinal);
    }

    // The first wire in order whose start (theirStart) or end coincides with
    // `mine` of `w`.
    Wire* First(const Wire& w, const Point3& mine, bool theirStart)
    {
        std::uint32_t best = Unbounded(w, mine, theirStart);
        const double reach = 0.05 * (w.EquivalentRadius + maxRadius_);
        if (std::isnan(reach))
            return best < wires_.size() ? wires_[best] : nullptr;
        if (std::isinf(reach)) {
            // A wire of infinite radius reaches every end: scan in order.
            for (std::uint32_t i = 0; i < best; ++i)
                if (Coincides(w, mine, i, theirStart))
                    return wires_[i];
            return best < wires_.size() ? wires_[best] : nullptr;
        }
        if (!(reach > 0.0) || !AllFinite(mine) || wires_.empty())
            return best < wires_.size() ? wires_[best] : nullptr;
        for (double c : mine)
            if (std::fabs(c) - reach > maxAbs_)
                return best < wires_.size() ? wires_[best] : nullptr;
        if (!(cell_ >= 1.01 * reach))
            Regrid(std::max(2.0 * cell_, CellFor(w.EquivalentRadius)));

        CellKey lo, hi;
        for (int i = 0; i < 3; ++i) {
            lo[i] = Coordinate(mine[i] - reach);
            hi[i] = Coordinate(mine[i] + reach);
        }
        const Cells& cells = cells_[theirStart ? 1 : 0];
        CellKey k;
        for (k[0] = lo[0]; k[0] <= hi[0]; ++k[0])
            for (k[1] = lo[1]; k[1] <= hi[1]; ++k[1])
                for (k[2] = lo[2]; k[2] <= hi[2]; ++k[2]) {
                    // A cell chains its ends in order: the first that
                    // coincides is the cell's earliest.
                    for (std::uint32_t i = cells.First(k); i < best; i = cells.next[i]) {
                        if (Coincides(w, mine, i, theirStart)) {
                            best = i;
                            break;
                        }
                    }
                }
        return best < wires_.size() ? wires_[best] : nullptr;
    }

private:
    using CellKey = std::array<std::int64_t, 3>;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The occupied cells in an open-addressing table (linear probing, a
    // power-of-two size at most half full), each with the chain of its ends
    // from the earliest on, linked through `next` by wire number.
    struct Cells {
        struct Slot {
            CellKey key{};
            std::uint32_t head = kNone, tail = kNone;
        };
        std::vector<Slot> table;
        std::size_t used = 0;
        std::vector<std::uint32_t> next;  // per wire number

        static std::size_t Hash(const CellKey& k)
        {
            // Each coordinate mixed in by the splitmix64 finaliser.
            std::uint64_t h = 0;
            for (std::int64_t c : k) {
                h += static_cast<std::uint64_t>(c) + 0x9E3779B97F4A7C15ull;
                h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
                h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
                h ^= h >> 31;
            }
            return static_cast<std::size_t>(h);
        }
        std::size_t Find(const CellKey& k) const
        {
            const std::size_t mask = table.size() - 1;
            std::size_t i = Hash(k) & mask;
            while (table[i].head != kNone && table[i].key != k)
                i = (i + 1) & mask;
            return i;
        }
        // The earliest end of the cell, or kNone.
        std::uint32_t First(const CellKey& k) const
        {
            return table.empty() ? kNone : table[Find(k)].head;
        }
        void Clear()
        {
            table.assign(16, Slot{});
            used = 0;
            next.clear();
        }
        // Links wire number i (added in increasing order) at the cell's tail.
        void Add(const CellKey& k, std::uint32_t i)
        {
            if (next.size() <= i)
                next.resize(std::size_t{i} + 1, kNone);
            if (2 * (used + 1) > table.size())
                Grow();
            Slot& slot = table[Find(k)];
            if (slot.head == kNone) {
                slot.key = k;
                slot.head = i;
                ++used;
            } else {
                next[slot.tail] = i;
            }
            slot.tail = i;
            next[i] = kNone;
        }
        void Grow()
        {
            std::vector<Slot> old = std::move(table);
            table.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
            for (const Slot& slot : old)
                if (slot.head != kNone)
                    table[Find(slot.key)] = slot;
        }
    };

    // Cells at least this fraction of the largest coordinate keep the cell
    // numbers below 2^50, exact in a double and far from overflow.
    static constexpr double kCellPerCoordinate = 1.0 / 1125899906842624.0;  // 2^-50

    static bool AllFinite(const Point3& p)
    {
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    }

    // The cell width for a search by a wire of radius r: at least the
    // largest reach, 0.05 (r + the largest radius); four times it, so that a
    // search box mostly falls in one or two cells per axis.
    double CellFor(double r) const
    {
        const double reach = Reach(r);
        return std::isfinite(reach) ? 4.0 * reach : 0.0;
    }
    // The largest distance at which an end of a wire of radius r can meet an
    // end in the index (a radius that is no positive number reaches none).
    double Reach(double r) const { return 0.05 * ((r > 0.0 ? r : 0.0) + maxRadius_); }

    std::int64_t Coordinate(double c) const
    {
        return static_cast<std::int64_t>(std::floor(c / cell_));
    }

    bool Coincides(const Wire& w, const Point3& mine, std::uint32_t i, bool theirStart) const
    {
        const Wire& x = *wires_[i];
        return PointsCoincide(mine, w.EquivalentRadius, theirStart ? x.Start : x.End,
                              x.EquivalentRadius);
    }

    // The earliest wire of infinite radius that coincides (they are not in
    // the grid), or the count of wires when none does.
    std::uint32_t Unbounded(const Wire& w, const Point3& mine, bool theirStart) const
    {
        for (std::uint32_t i : unbounded_)
            if (Coincides(w, mine, i, theirStart))
                return i;
        return static_cast<std::uint32_t>(wires_.size());
    }

    void Insert(std::uint32_t i)
    {
        const Wire& w = *wires_[i];
        if (!std::isfinite(w.EquivalentRadius))
            return;
        for (int which = 0; which < 2; ++which) {
            const Point3& p = which == 1 ? w.Start : w.End;
            if (!AllFinite(p))
                continue;
            cells_[which].Add({Coordinate(p[0]), Coordinate(p[1]), Coordinate(p[2])}, i);
        }
    }

    void Regrid(double cell)
    {
        // Zero only when every radius and coordinate is 0: any width serves.
        cell_ = cell > 0.0 ? cell : 1.0;
        for (Cells& cells : cells_)
            cells.Clear();
        for (std::uint32_t i = 0; i < wires_.size(); ++i)
            Insert(i);
    }

    std::vector<Wire*> wires_;
    std::vector<std::uint32_t> unbounded_;
    Cells cells_[2];  // ends, starts
    double cell_ = 0.0;
    double maxRadius_ = 0.0;
    double maxAbs_ = 0.0;
};

namespace {

// The junction search through an index of the earlier wires.
class IndexFinder {
public:
    explicit IndexFinder(WireEndIndex& index) : index_(index) {}
    Wire* First(const Wire& w, const Point3& mine, bool theirStart) const
    {
        return index_.First(w, mine, theirStart);
    }

private:
    WireEndIndex& index_;
};

}  // namespace

bool PointsCoincide(const std::array<double, 3>& p1, double r1, const std::array<double, 3>& p2,
                    double r2)
{
    const double dx = p1[0] - p2[0];
    const double dy = p1[1] - p2[1];
    const double dz = p1[2] - p2[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) < 0.05 * (r1 + r2);
}

// ---------------------------------------------------------------------------
// WireList
// ---------------------------------------------------------------------------

WireList::~WireList()
{
    bool selected = false;
    for (const Wire* w = head_; w != nullptr && !selected; w = w->Next)
        selected = w == CurrentWire;
    Wire* w = head_;
    while (w) {
        Wire* next = w->Next;
        delete w;
        w = next;
    }
    if (selected)
        CurrentWire = nullptr;
}

std::size_t WireList::WireCount() const
{
    std::size_t n = 0;
    for (const Wire* w = head_; w; w = w->Next)
        ++n;
    return n;
}

template <class Finder>
std::uint16_t WireList::AppendJoined(std::unique_ptr<Wire> wire, Finder& finder)
{
    if (!wire)
        return 0;
    if (std::uint32_t(total_) + wire->N > kMaxWireCount)
        throw std::length_error("The model has more wire segments than can be numbered");

    Join joins[2];
    const int n = connections_ ? FindJoins(*wire, finder, joins) : 0;
    if (connections_ && std::uint32_t(connections_->Count()) + n > kMaxWireCount)
        throw std::length_error("The model has more junctions than can be numbered");

    // The junctions are made before the list takes the wire: a refused
    // allocation leaves the wire to `wire`, which frees it, and the lists
    // as they were.
    std::unique_ptr<Connection> made[2];
    for (int i = 0; i < n; ++i)
        made[i] = std::make_unique<Connection>();
    Wire* w = wire.release();
    if (connections_)
        AddJoins(*connections_, *w, joins, made, n);
    w->Next = nullptr;
    if (tail_)
        tail_->Next = w;
    else
        head_ = w;
    tail_ = w;
    total_ = static_cast<std::uint16_t>(total_ + w->N);
    return w->N;
}

void WireList::ExchangeSegmentCount(std::uint16_t oldCount, std::uint16_t newCount)
{
    if (oldCount > total_ || std::uint32_t(total_ - oldCount) + newCount > kMaxWireCount)
        throw std::length_error("The model has more wire segments than can be numbered");
    total_ = static_cast<std::uint16_t>(total_ - oldCount + newCount);
}

std::uint16_t WireList::Append(std::unique_ptr<Wire> wire)
{
    ScanFinder finder(head_, nullptr);
    return AppendJoined(std::move(wire), finder);
}

WireList::Batch::Batch(WireList& list) : list_(list), index_(std::make_unique<WireEndIndex>())
{
    for (Wire* w = list.head_; w; w = w->Next)
        index_->Add(w);
}

WireList::Batch::~Batch() = default;

// Memory refused to the index once the list has taken the wire leaves the
// wire in the list (the batch is not used again after a refusal).
std::uint16_t WireList::Batch::Append(std::unique_ptr<Wire> wire)
{
    Wire* w = wire.get();
    IndexFinder finder(*index_);
    const std::uint16_t n = list_.AppendJoined(std::move(wire), finder);
    if (w)
        index_->Add(w);
    return n;
}

void WireList::ReplaceWires(std::vector<Replacement> replacements)
{
    std::unordered_map<const Wire*, std::size_t> indexOf;
    for (std::size_t i = 0; i < replacements.size(); ++i)
        if (!replacements[i].second.empty())
            indexOf.emplace(replacements[i].first, i);
    std::size_t total = total_;
    for (const Wire* w = head_; w; w = w->Next) {
        const auto found = indexOf.find(w);
        if (found == indexOf.end())
            continue;
        total -= w->N;
        for (const auto& p : replacements[found->second].second)
            total += p->N;
    }
    if (total > 65535)
        throw std::length_error("too many segments");

    Wire* last = nullptr;  // the last wire of the new chain
    const auto link = [&](Wire* w) {
        w->Next = nullptr;
        if (last)
            last->Next = w;
        else
            head_ = w;
        last = w;
    };
    Wire* w = head_;
    while (w) {
        Wire* const next = w->Next;
        const auto found = indexOf.find(w);
        if (found == indexOf.end()) {
            link(w);
        } else {
            for (auto& p : replacements[found->second].second)
                link(p.release());
            if (CurrentWire == w)
                CurrentWire = nullptr;
            w->ClearLoads();
            w->ClearSources();
            delete w;
        }
        w = next;
    }
    tail_ = last;
    if (!last)
        head_ = nullptr;
    total_ = static_cast<std::uint16_t>(total);
}

void WireList::DeleteCurrentWire(ConnectList& connections)
{
    Wire* target = CurrentWire;
    if (!target)
        return;
    // The wire is gone: leave no pointer to it behind.
    if (DeleteWire(target, connections))
        CurrentWire = nullptr;
}

bool WireList::DeleteWire(Wire* target, ConnectList& connections)
{
    if (!target)
        return false;
    Wire* previous = nullptr;
    Wire* w = head_;
    while (w && w != target) {
        previous = w;
        w = w->Next;
    }
    if (!w)
        return false;

    w->ClearLoads();
    w->ClearSources();
    if (previous)
        previous->Next = w->Next;
    else
        head_ = w->Next;
    if (tail_ == w)
        tail_ = previous;
    total_ = static_cast<std::uint16_t>(total_ - w->N);
    delete w;

    connections.Clear();
    connections.Rebuild(*this);
    return true;
}

void WireList::Clear()
{
    Wire* w = head_;
    while (w) {
        Wire* next = w->Next;
        delete w;
        w = next;
    }
    head_ = nullptr;
    tail_ = nullptr;
    total_ = 0;
    CurrentWire = nullptr;
}

void WireList::RemoveAfter(Wire* last)
{
    Wire* w = last ? last->Next : head_;
    if (last)
        last->Next = nullptr;
    else
        head_ = nullptr;
    tail_ = last;
    while (w) {
        Wire* next = w->Next;
        if (CurrentWire == w)
            CurrentWire = nullptr;
        total_ = static_cast<std::uint16_t>(total_ - w->N);
        delete w;
        w = next;
    }
}

Wire* WireList::PreviousWire(const Wire* wire) const
{
    if (!wire || !head_)
        return nullptr;
    if (wire == head_)
        return tail_;
    for (Wire* w = head_; w->Next; w = w->Next)
        if (w->Next == wire)
            return w;
    return nullptr;
}

namespace {

// Whether the wire end `p` of `w` touches the ground at height `groundZ`.
bool TouchesGround(const Wire& w, const std::array<double, 3>& p, double groundZ)
{
    return std::fabs(p[2] - groundZ) < 0.05 * w.EquivalentRadius;
}

}  // namespace

bool HasWireEndOnGround(const WireList& wires, double groundZ)
{
    for (const Wire* w = wires.Head(); w; w = w->Next)
        if (TouchesGround(*w, w->Start, groundZ) ||
            (!w->IsClosed() && TouchesGround(*w, w->End, groundZ)))
            return true;
    return false;
}

void WireList::BuildGroundConnections(GNDConnectList& contacts) const
{
    const double groundZ = AppSettings.GroundZ;
    auto touches = [groundZ](const Wire& w, const std::array<double, 3>& p) {
        return TouchesGround(w, p, groundZ);
    };

    std::uint32_t found = 0;
    for (const Wire* w = head_; w; w = w->Next) {
        found += touches(*w, w->Start) ? 1 : 0;
        if (!w->IsClosed())
            found += touches(*w, w->End) ? 1 : 0;
    }
    if (contacts.Count() + found > kMaxWireCount)
        throw std::length_error("The model has more ground contacts than can be numbered");

    for (Wire* w = head_; w; w = w->Next) {
        if (touches(*w, w->Start)) {
            auto c = std::make_unique<GNDConnection>();
            c->Set(w, 0);
            contacts.Append(std::move(c));
        }
        if (!w->IsClosed() && touches(*w, w->End)) {
            auto c = std::make_unique<GNDConnection>();
            c->Set(w, 1);
            contacts.Append(std::move(c));
        }
    }
}

int WireList::PickWire(std::int32_t x, std::int32_t y) const
{
    for (Wire* w = head_; w; w = w->Next) {
        if (w->HitTestScreen(x, y, 10.0f, 10.0f, 0)) {
            CurrentWire = w;
            return 1;
        }
    }
    return 0;
}

void WireList::DrawAll() const
{
    platform::Canvas* canvas = AppSettings.ViewCanvas;
    if (!canvas)
        return;
    const platform::Color saved = canvas->PenColor();
    for (const Wire* w = head_; w; w = w->Next) {
        canvas->SetPenColor(w->Color);
        w->DrawOnCanvas();
    }
    canvas->SetPenColor(saved);
}

// ---------------------------------------------------------------------------
// Junctions rebuilt from the wire list
// ---------------------------------------------------------------------------

void ConnectList::Rebuild(const WireList& wires)
{
    Wire* head = wires.Head();
    if (!head || wires.Total() == head->N)
        return;
    // Each wire meets the wires before it, as when it was appended.
    WireEndIndex earlier;
    earlier.Add(head);
    IndexFinder finder(earlier);
    for (Wire* w = head->Next; w; w = w->Next) {
        Join joins[2];
        const int n = FindJoins(*w, finder, joins);
        AddJoins(*this, *w, joins, n);
        earlier.Add(w);
    }
}
