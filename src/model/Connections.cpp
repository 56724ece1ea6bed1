/*
 * Links and frees the elements of both list classes through two shared templates, so junctions and
 * ground contacts follow the same ownership rules. An element arrives in a unique_ptr, is released
 * into the raw Next chain, and is from then on freed by Clear, Truncate or the list's destructor.
 * Head, tail and count change together: an empty list has both pointers null and a count of 0.
 */
#include "model/Connections.h"

#include "model/Wire.h"
#include "model/WireList.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::uint16_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

// Frees a chain of elements linked through raw Next pointers.
template <typename Element>
void FreeChain(Element*& head, Element*& tail, std::uint16_t& count)
{
    Element* e = head;
    while (e) {
        // Next has to be read before the delete, since it lives in the element being freed.
        Element* next = e->Next;
        delete e;
        e = next;
    }
    head = nullptr;
    tail = nullptr;
    count = 0;
}

template <typename Element>
void AppendToChain(Element*& head, Element*& tail, std::uint16_t& count,
                   std::unique_ptr<Element> element, const char* what)
{
    // A null element is ignored without an error and the count stays as it was.
    if (!element)
        return;
    // Tested before release(), so on a throw the unique_ptr still owns the element and frees it,
    // and the chain is unchanged.
    if (count == kMaxCount)
        throw std::length_error(what);
    Element* e = element.release();
    e->Next = nullptr;
    if (tail)
        tail->Next = e;
    else
        head = e;
    tail = e;
    ++count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Connection
// ---------------------------------------------------------------------------

void Connection::Set(const std::array<double, 3>& point, double radius, Wire* a, Wire* b)
{
    WireA = a;
    WireB = b;
    // Only the start is tested, so a point at neither end also gives 1, and a wire with both ends
    // at the point gives 0. Both wires must be non-null.
    EndA = PointsCoincide(a->Start, a->EquivalentRadius, point, radius) ? 0 : 1;
    EndB = PointsCoincide(b->Start, b->EquivalentRadius, point, radius) ? 0 : 1;
}

// ---------------------------------------------------------------------------
// ConnectList
// ---------------------------------------------------------------------------

ConnectList::~ConnectList() { Clear(); }

void ConnectList::Append(std::unique_ptr<Connection> connection)
{
    AppendToChain(head_, tail_, count_, std::move(connection),
                  "The model has more junctions than can be numbered");
}

void ConnectList::Clear() { FreeChain(head_, tail_, count_); }

void ConnectList::Swap(ConnectList& other) noexcept
{
    std::swap(head_, other.head_);
    std::swap(tail_, other.tail_);
    std::swap(count_, other.count_);
}

void ConnectList::Truncate(std::uint16_t count)
{
    if (count >= count_)
        return;
    if (count == 0)
        return Clear();
    Connection* last = head_;
    // Walks to the last junction kept: with count 2 of 5, one step reaches the second, and the
    // third to fifth are freed below. The early returns ensure that head_ and each Next followed
    // here are non-null.
    for (std::uint16_t i = 1; i < count; ++i)
        last = last->Next;
    Connection* rest = last->Next;
    last->Next = nullptr;
    tail_ = last;
    count_ = count;
    while (rest) {
        Connection* next = rest->Next;
        delete rest;
        rest = next;
    }
}

// ---------------------------------------------------------------------------
// GNDConnectList
// ---------------------------------------------------------------------------

GNDConnectList::~GNDConnectList() { Clear(); }

void GNDConnectList::Append(std::unique_ptr<GNDConnection> connection)
{
    AppendToChain(head_, tail_, count_, std::move(connection),
                  "The model has more ground contacts than can be numbered");
}

void GNDConnectList::Clear() { FreeChain(head_, tail_, count_); }

// Pointers to contacts stay valid, but the other list now owns and frees them.
void GNDConnectList::Swap(GNDConnectList& other) noexcept
{
    std::swap(head_, other.head_);
    std::swap(tail_, other.tail_);
    std::swap(count_, other.count_);
}
