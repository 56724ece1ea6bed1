// Geometry checks of the model: segments long for the wavelength, wires thick
// for the wavelength or for their own segments, wires closer to each other
// than their radii allow, and wires entered twice.
//
// The two marking checks overwrite the colour of an offending wire with the
// warning colour (yellow) or the error colour (red) and count it; the colour
// is the record of a wire's state, so a wire counts at most once per check,
// and a red wire is never turned yellow again. The duplicate check deletes
// the later of two coinciding wires. None of them reports anything itself.
//
// The check wavelength is 2 pi / AppSettings.MaxWaveNumber (the wavelength at
// the highest frequency of the project in the surrounding medium); a wire's
// radius is its equivalent radius.
#pragma once

#include "model/CoincidentSearch.h"
#include "platform/Canvas.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class ConnectList;
class Wire;
class WireList;

inline constexpr platform::Color kCheckWarningColor = 0x00FFFF;  // yellow
inline constexpr platform::Color kCheckErrorColor = 0x0000FF;    // red

struct IndividualCheckCounts {
    std::uint16_t segmentLengthWarnings = 0;
    std::uint16_t segmentLengthErrors = 0;
    std::uint16_t thicknessWarnings = 0;
    std::uint16_t thicknessErrors = 0;
    std::uint16_t shortSegmentWarnings = 0;
    std::uint16_t shortSegmentErrors = 0;
    std::uint16_t wiresChecked = 0;
};

// The bound of work of CheckWireSpacing's rating of pairs. Where wires
// crowd into one place, each is a candidate of every other and the work
// grows with the square of the wires; the bound keeps the check of 65535
// wires within about half a second (bench/bench_coincident.cpp). Ordinary
// models stay far below it.
inline constexpr std::uint64_t kSpacingWorkBound = 100000000;

struct SpacingCheckCounts {
    std::uint16_t warnings = 0;
    std::uint16_t errors = 0;
    std::uint16_t wiresChecked = 0;
};

struct DuplicateCounts {
    std::uint16_t deleted = 0;
    std::uint16_t remaining = 0;
};

// Tests every wire on its own, in list order, with lambda the check
// wavelength, r the radius and the segment lengths measured along the wire
// over one parameter step (the wire's own step: a circle's is (t1 - t0) / N):
//   - longest segment / lambda: above 0.1 up to 0.2 a warning, above 0.2 an
//     error;
//   - lambda / r: from 20 to below 40 a warning, below 20 an error;
//   - only when AppSettings.ExactKernel is off, shortest segment / r: from
//     0.66666667 to below 1 a warning, below 0.66666667 an error.
// Straight lines, arcs, circles and helices have equal segments; for
// quadratics and spirals every step is measured.
IndividualCheckCounts CheckIndividualWires(WireList& list);

// Tests every pair of wires A before B for their distance d against
// s = r(A) + r(B): s <= d < 2 s is a warning, d < s an error, and only B is
// marked. Two straight wires are each represented by one segment without the
// half step at either end; other pairs are compared segment half by segment
// half, and the first half pair that warns or errs settles the pair. A wire
// already red counts nothing more; a wire that this check marked yellow and
// that later errs moves from the warnings to the errors.
// Both wires of a pair that FindCoincidentWires names are in error (A is
// marked and counted like B; MarkCoincidentWires).
// The pairs are found through a grid of the wires' half segments, wire by
// wire as they are rated (none is stored), so the check costs about in
// proportion to the segments when wires are spread out, in memory that
// follows the segments; a later wire already red is not rated again, and
// once every later wire is red the remaining pairs are passed over.
// `notes`, when given, receives CoincidentWireNotes of the same search.
// The rating's work (the candidates looked at in the grid's cells and the
// pieces of the pair tests) stops at `workBound`; a check stopped there at
// wire w (from 1) of n has rated every pair of an earlier wire before w
// (and some of w's), still marks every coincident pair, and adds the note
// "The spacing of wires is rated before wire <w>, but the check stopped at
// its bound of work at wire <w> of <n>: too many wires lie near each other
// to look at them all." after the coincident notes.
SpacingCheckCounts CheckWireSpacing(WireList& list, QStringList* notes = nullptr,
                                    std::uint64_t workBound = kSpacingWorkBound);

// Whether b duplicates a: the same class, its start and end closer than the
// sum of the two radii to a's start and end, in the same or the reversed
// order, and, for every class but the straight line, the points at the
// middle parameter that close too; two circles must also share their
// quarter points (in either running direction), since all circles about one
// centre through one start share their middle point. The distances are
// compared as 32-bit floats, strictly.
bool WiresDuplicate(const Wire& a, const Wire& b);

// Deletes (through CurrentWire and WireList::DeleteCurrentWire, which
// rebuilds `connections`) every wire that duplicates an earlier one
// (WiresDuplicate of the earlier and the later). CurrentWire is null at the
// end.
DuplicateCounts DeleteDuplicateWires(WireList& list, ConnectList& connections);

// True when DeleteDuplicateWires would delete at least one wire; the list is
// not changed.
bool HasDuplicateWires(const WireList& list);

// Shortest distance between the segments P1P2 and Q1Q2, in single precision.
float SegmentDistance(float p1x, float p1y, float p1z, float p2x, float p2y, float p2z, float q1x,
                      float q1y, float q1z, float q2x, float q2y, float q2z);

// ---------------------------------------------------------------------------
// Touches at inner segment ends
// ---------------------------------------------------------------------------

// The join tolerance of the NEC format for a wire: a thousandth of its
// segment length (its length over N).
double JoinTolerance(const Wire& wire);

// Inner segment end k (1 to N - 1) of a wire: Wire::SegmentEnd(k).
struct InnerNode {
    const Wire* wire = nullptr;
    std::uint16_t node = 0;

    bool operator==(const InnerNode&) const = default;
};

// One point where wires touch inner segment ends of other wires without a
// junction (junctions join wire ends only).
struct InnerJoin {
    std::array<double, 3> point{};  // the first inner segment end found there
    // The inner segment ends touched there, each by an end of another wire or
    // by an inner segment end of another wire that crosses it (does not run
    // along it there), in the order of the wires of `inner` and of their
    // nodes.
    std::vector<InnerNode> nodes;
    // The wires with an end there on an inner segment end of another wire,
    // in list order, each once.
    std::vector<const Wire*> ends;
};

// The points where the inner segment ends of the wires of `inner` (of any
// class, of two segments or more) are touched by an end of another wire of
// `all`, or by an inner segment end of another wire of `inner` that crosses
// them. The inner segment ends are gathered into points in the order of
// `inner`: a node belongs to the first point whose first node lies closer
// than the smaller join tolerance of the two wires, or starts a point of
// its own; a wire end belongs to the first point it lies that close to.
// So every node and end is taken once, and the work and the memory grow
// with the nodes and the ends, not with the pairs that meet at a point.
// Points are found through grids of cells as large as twice their
// tolerance (rounded up to a power of two), one grid per such size. The
// points come in the order of their first touched node.
std::vector<InnerJoin> FindInnerJoins(const std::vector<const Wire*>& inner, const WireList& all);

// What SplitAtInnerJoins did.
struct InnerJoinSplit {
    // For each wire asked about, its pieces in list order; empty when the
    // wire stays whole.
    std::vector<std::vector<Wire*>> pieces;
    // The touched segment ends of wires that could not be cut, with the
    // wire's place among those asked about.
    std::vector<std::pair<std::size_t, std::array<double, 3>>> uncut;
    std::size_t split = 0;  // the wires replaced by pieces
};

// Cuts each of `wires` (wires of `list`) at every inner segment end that
// FindInnerJoins(wires, list) finds touched: Wire::Piece gives the pieces
// (the curve, segment density, section and colour kept; no loads or
// sources), which take the wire's place in the list in one walk over it
// (WireList::ReplaceWires). A wire whose class cannot be cut stays whole.
// The junctions are left as they are: the caller rebuilds them.
InnerJoinSplit SplitAtInnerJoins(WireList& list, const std::vector<Wire*>& wires);

// The Tools check of touches at inner segment ends over the whole list: one
// note line for each point of FindInnerJoins, in its order. Wires are
// numbered from 1 in list order. A point where wires end names them and
// the touched wires ("Wire 2 ends on wire 1 between its segments 2 and 3
// without a junction."); a crossing names the crossing wires and the node
// of the first ("Wires 1 and 2 cross at inner segment ends without a
// junction (wire 1 between its segments 1 and 2).").
QStringList InnerJoinNotes(const WireList& list);

// The touches at inner segment ends as warnings of the spacing check, run
// after CheckWireSpacing with its counts: every wire that meets another at
// a point of InnerJoinNotes (touched there or ending there) is in warning,
// marked and counted as that check does (a wire neither yellow nor red
// turns yellow and counts as a warning; one already marked counts nothing
// more). Returns the notes of InnerJoinNotes.
QStringList MarkInnerJoinWarnings(WireList& list, SpacingCheckCounts& counts);
