// The model's ordered list of wires.
//
// The wires are chained through their Next links in the order they were
// appended; the list owns them (and, through them, their loads and sources).
// It keeps the total segment count, which is the number of wire unknowns of
// the moment-method system, and a link to the junction list that Append
// fills: appending a wire joins each of its ends to the first earlier wire
// whose end lies at the same place (PointsCoincide).
#pragma once

#include "model/Complex.h"
#include "model/Connections.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Wire;
class TransLineList;
class WireEndIndex;

// True when the distance between p1 and p2 is less than 0.05 (r1 + r2),
// strictly. The radii are the wires' equivalent radii; this one test decides
// every junction and every transmission-line port match.
bool PointsCoincide(const std::array<double, 3>& p1, double r1, const std::array<double, 3>& p2,
                    double r2);

class WireList {
public:
    // An empty list without a junction list (the owner links one with
    // SetConnectList).
    WireList() = default;
    // Destroys the wires; CurrentWire becomes null when it was one of them.
    ~WireList();
    WireList(const WireList&) = delete;
    WireList& operator=(const WireList&) = delete;

    Wire* Head() const { return head_; }
    // Sum of the segment counts of all wires.
    std::uint16_t Total() const { return total_; }
    // Number of wires in the list.
    std::size_t WireCount() const;
    // The last wire, or null for an empty list.
    Wire* Last() const { return tail_; }
    // The junction list that Append fills (null: Append makes no junctions).
    ConnectList* Connections() const { return connections_; }
    void SetConnectList(ConnectList* connections) { connections_ = connections; }

    // Joins the wire's ends to the earlier wires (junctions go to the tail of
    // the linked ConnectList), links it at the tail with its Next null, adds
    // its segment count to the total and returns that count. Throws
    // std::length_error, leaving the list and the junctions unchanged, when
    // the total or the junction count would pass 65,535.
    std::uint16_t Append(std::unique_ptr<Wire> wire);

    // Appends a run of wires at a cost that does not grow with the list:
    // while a batch lives, the ends of the list's wires are kept in a spatial
    // index, and each wire appended through it is joined, counted and refused
    // exactly as Append would do. While it lives, the wires of the list must
    // not move and the list must change only through the batch.
    class Batch {
    public:
        explicit Batch(WireList& list);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // As WireList::Append.
        std::uint16_t Append(std::unique_ptr<Wire> wire);

    private:
        WireList& list_;
        std::unique_ptr<WireEndIndex> index_;
    };

    // For a wire of this list whose segment count a caller changes in place:
    // takes `oldCount` out of the total and `newCount` into it. Throws
    // std::length_error, changing nothing, when the total would pass 65,535
    // or `oldCount` is more than the total holds.
    void ExchangeSegmentCount(std::uint16_t oldCount, std::uint16_t newCount);

    // Replaces several wires in one walk over the list: each wire of the list
    // that `replacements` names (once) gives way to its pieces (in their
    // order) and is destroyed with its loads and sources; the total follows.
    // A wire named with no pieces, or not in the list, stays. Throws
    // std::length_error, changing nothing, when the total would pass 65,535.
    // The junctions are left alone: the caller rebuilds them.
    using Replacement = std::pair<Wire*, std::vector<std::unique_ptr<Wire>>>;
    void ReplaceWires(std::vector<Replacement> replacements);

    // Removes CurrentWire from the list and destroys it with its loads and
    // sources, then empties `connections` and rebuilds it. Does nothing when
    // CurrentWire is null or not in the list. CurrentWire is null afterwards.
    // Ground contacts are left alone.
    void DeleteCurrentWire(ConnectList& connections);
    // The same for `wire`, leaving CurrentWire alone (a wire of a list that
    // is not the main program's, such as the solver's own copy). False when
    // the wire is null or not in the list.
    bool DeleteWire(Wire* wire, ConnectList& connections);

    // Destroys every wire; the list is empty and CurrentWire null afterwards.
    // The junction and ground-contact lists are left alone.
    void Clear();

    // Destroys every wire after `last` (every wire when `last` is null) and
    // takes their segments out of the total, so that a run of appends can be
    // taken back; CurrentWire becomes null when it was one of them. `last`
    // must be a wire of the list or null. The junction list is left alone:
    // the caller takes the junctions back with ConnectList::Truncate.
    void RemoveAfter(Wire* last);

    // The wire before `wire`; the last wire when `wire` is the first; null
    // when `wire` is null or not in the list.
    Wire* PreviousWire(const Wire* wire) const;

    // Appends to `contacts` (without emptying it) a contact for every wire
    // end whose height differs from AppSettings.GroundZ by less than 0.05
    // times the wire's equivalent radius: per wire in list order the start
    // (end 0), then, unless the wire is closed, the end (end 1). Throws
    // std::length_error, adding nothing, when the count would pass 65,535.
    void BuildGroundConnections(GNDConnectList& contacts) const;

    // Makes the first wire in list order whose hit test accepts the canvas
    // point (tolerance 10 pixels) CurrentWire and returns 1; returns 0 and
    // leaves CurrentWire unchanged when no wire accepts it.
    int PickWire(std::int32_t x, std::int32_t y) const;

    // Draws every wire in list order on AppSettings.ViewCanvas, each with the
    // pen colour set to its own colour; the pen colour is restored at the end.
    // Does nothing without a canvas.
    void DrawAll() const;

    // Internal impedance of a port source as it was before the run set it to
    // 0 (TakePortSourceImpedances, engine/LinePorts.h).
    // The list keeps them so that they live as long as its wires do.
    struct SavedSourceImpedance {
        const Wire* wire = nullptr;
        std::uint16_t segment = 0;
        std::int32_t kind = 0;
        double r = 0.0;
        double lcx = 0.0;
    };
    std::vector<SavedSourceImpedance>& SavedPortImpedances() { return savedPortImpedances_; }

private:
    // Append with the earlier wires' ends searched through `finder`.
    template <class Finder>
    std::uint16_t AppendJoined(std::unique_ptr<Wire> wire, Finder& finder);

    Wire* head_ = nullptr;
    Wire* tail_ = nullptr;
    std::uint16_t total_ = 0;
    ConnectList* connections_ = nullptr;
    std::vector<SavedSourceImpedance> savedPortImpedances_;
};
