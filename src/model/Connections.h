// The derived lists of the model: wire-to-wire junctions and wire-to-ground
// contacts.
//
// Each junction and each ground contact carries one basis function of its own
// in the moment-method system, so the order of these lists is the order of
// their unknowns: first every wire basis, then one per Connection in list
// order, then one per GNDConnection in list order.
//
// Both lists are singly linked chains that own their elements; elements are
// appended at the tail and the counts are 16-bit. The lists are derived data:
// they are emptied and rebuilt from the wire list after changes, never edited.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class Wire;
class WireList;

// One wire-to-wire junction.
struct Connection {
    Wire* WireA = nullptr;       // the later wire in list order (the one being appended)
    Wire* WireB = nullptr;       // the earlier wire it is joined to
    std::int32_t EndA = 0;       // 0: the junction is at WireA's start, 1: at its end
    std::int32_t EndB = 0;       // 0: the junction is at WireB's start, 1: at its end
    Connection* Next = nullptr;  // next junction of the list

    // Stores the two wires and derives both end fields: an end field is 0
    // when the wire's start coincides with the junction point (the wire's own
    // radius for its start, `radius` for the point), 1 otherwise.
    void Set(const std::array<double, 3>& point, double radius, Wire* a, Wire* b);
};

// One wire-to-ground contact.
struct GNDConnection {
    Wire* GroundedWire = nullptr;   // the wire touching the ground
    std::int32_t End = 0;           // 0: its start touches the ground, 1: its end
    GNDConnection* Next = nullptr;  // next contact of the list

    void Set(Wire* wire, std::int32_t end)
    {
        GroundedWire = wire;
        End = end;
    }
};

// The list of junctions.
class ConnectList {
public:
    ConnectList() = default;
    ~ConnectList();
    ConnectList(const ConnectList&) = delete;
    ConnectList& operator=(const ConnectList&) = delete;

    Connection* Head() const { return head_; }
    std::uint16_t Count() const { return count_; }

    // Links the junction at the tail and takes ownership. Throws
    // std::length_error (and frees the junction) when the list already holds
    // the 65,535 junctions its 16-bit count can number.
    void Append(std::unique_ptr<Connection> connection);
    // Frees every junction; the list is empty afterwards.
    void Clear();
    // Exchanges the junctions of the two lists (no junction is copied or
    // freed).
    void Swap(ConnectList& other) noexcept;
    // Frees the junctions after the first `count`, so that a run of appends
    // can be taken back; a count at or past Count() changes nothing.
    void Truncate(std::uint16_t count);
    // Recreates, in this (empty) list, the junctions that appending the wires
    // of `wires` one by one in list order would have produced, in the same
    // order. Nothing is done when the list has no wire or its total equals
    // the first wire's segment count.
    void Rebuild(const WireList& wires);

private:
    Connection* head_ = nullptr;
    Connection* tail_ = nullptr;
    std::uint16_t count_ = 0;
};

// The list of ground contacts.
class GNDConnectList {
public:
    GNDConnectList() = default;
    ~GNDConnectList();
    GNDConnectList(const GNDConnectList&) = delete;
    GNDConnectList& operator=(const GNDConnectList&) = delete;

    GNDConnection* Head() const { return head_; }
    std::uint16_t Count() const { return count_; }

    // Links the contact at the tail and takes ownership. Throws
    // std::length_error (and frees the contact) when the list is full.
    void Append(std::unique_ptr<GNDConnection> connection);
    // Frees every contact; the list is empty afterwards.
    void Clear();
    // Exchanges the contacts of the two lists (none is copied or freed).
    void Swap(GNDConnectList& other) noexcept;

private:
    GNDConnection* head_ = nullptr;
    GNDConnection* tail_ = nullptr;
    std::uint16_t count_ = 0;
};
