#include "model/WireList.h"

#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "platform/Canvas.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::uint32_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

// One junction found for an end of a wire: where, and with which earlier wire.
struct Join {
    const std::array<double, 3>* point = nullptr;
    Wire* other = nullptr;
};

// The first wire from `head` up to (not including) `stop` whose `theirs`
// point coincides with `mine` of `w`.
Wire* FirstCoinciding(const Wire& w, const std::array<double, 3>& mine, Wire* head,
                      const Wire* stop, bool theirStart)
{
    for (Wire* x = head; x && x != stop; x = x->Next) {
        const std::array<double, 3>& theirs = theirStart ? x->Start : x->End;
        if (PointsCoincide(mine, w.EquivalentRadius, theirs, x->EquivalentRadius))
            return x;
    }
    return nullptr;
}

// The junctions of w's ends with the wires from `head` up to `stop`, in the
// order they are made: start-start, end-end, then start-end when the start is
// still free and end-start when the end is still free. A closed wire takes
// part with its start only. Returns the number found (0 to 2).
int FindJoins(Wire& w, Wire* head, const Wire* stop, Join (&joins)[2])
{
    const bool closed = w.IsClosed();
    int n = 0;
    bool startJoined = false;
    bool endJoined = false;
    if (Wire* x = FirstCoinciding(w, w.Start, head, stop, true)) {
        joins[n++] = {&w.Start, x};
        startJoined = true;
    }
    if (!closed) {
        if (Wire* x = FirstCoinciding(w, w.End, head, stop, false)) {
            joins[n++] = {&w.End, x};
            endJoined = true;
        }
    }
    if (!startJoined) {
        if (Wire* x = FirstCoinciding(w, w.Start, head, stop, false))
            joins[n++] = {&w.Start, x};
    }
    if (!closed && !endJoined) {
        if (Wire* x = FirstCoinciding(w, w.End, head, stop, true))
            joins[n++] = {&w.End, x};
    }
    return n;
}

void AddJoins(ConnectList& list, Wire& w, const Join* joins, int n)
{
    for (int i = 0; i < n; ++i) {
        auto c = std::make_unique<Connection>();
        c->Set(*joins[i].point, w.EquivalentRadius, &w, joins[i].other);
        list.Append(std::move(c));
    }
}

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

WireList::~WireList() { Clear(); }

std::size_t WireList::WireCount() const
{
    std::size_t n = 0;
    for (const Wire* w = head_; w; w = w->Next)
        ++n;
    return n;
}

Wire* WireList::Last() const
{
    Wire* w = head_;
    while (w && w->Next)
        w = w->Next;
    return w;
}

std::uint16_t WireList::Append(std::unique_ptr<Wire> wire)
{
    if (!wire)
        return 0;
    if (std::uint32_t(total_) + wire->N > kMaxCount)
        throw std::length_error("The model has more wire segments than can be numbered");

    Join joins[2];
    const int n = connections_ ? FindJoins(*wire, head_, nullptr, joins) : 0;
    if (connections_ && std::uint32_t(connections_->Count()) + n > kMaxCount)
        throw std::length_error("The model has more junctions than can be numbered");

    Wire* w = wire.release();
    if (connections_)
        AddJoins(*connections_, *w, joins, n);
    w->Next = nullptr;
    if (Wire* last = Last())
        last->Next = w;
    else
        head_ = w;
    total_ = static_cast<std::uint16_t>(total_ + w->N);
    return w->N;
}

void WireList::DeleteCurrentWire(ConnectList& connections)
{
    Wire* target = CurrentWire;
    if (!target)
        return;
    Wire* previous = nullptr;
    Wire* w = head_;
    while (w && w != target) {
        previous = w;
        w = w->Next;
    }
    if (!w)
        return;

    w->ClearLoads();
    w->ClearSources();
    if (previous)
        previous->Next = w->Next;
    else
        head_ = w->Next;
    total_ = static_cast<std::uint16_t>(total_ - w->N);
    delete w;
    // The wire is gone: leave no pointer to it behind.
    CurrentWire = nullptr;

    connections.Clear();
    connections.Rebuild(*this);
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
    total_ = 0;
    CurrentWire = nullptr;
}

Wire* WireList::PreviousWire(const Wire* wire) const
{
    if (!wire || !head_)
        return nullptr;
    if (wire == head_)
        return Last();
    for (Wire* w = head_; w->Next; w = w->Next)
        if (w->Next == wire)
            return w;
    return nullptr;
}

void WireList::BuildGroundConnections(GNDConnectList& contacts) const
{
    const double groundZ = AppSettings.GroundZ;
    auto touches = [groundZ](const Wire& w, const std::array<double, 3>& p) {
        return std::fabs(p[2] - groundZ) < 0.05 * w.EquivalentRadius;
    };

    std::uint32_t found = 0;
    for (const Wire* w = head_; w; w = w->Next) {
        found += touches(*w, w->Start) ? 1 : 0;
        if (!w->IsClosed())
            found += touches(*w, w->End) ? 1 : 0;
    }
    if (contacts.Count() + found > kMaxCount)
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
    for (Wire* w = head->Next; w; w = w->Next) {
        Join joins[2];
        const int n = FindJoins(*w, head, w, joins);
        AddJoins(*this, *w, joins, n);
    }
}
