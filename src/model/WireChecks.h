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

#include "platform/Canvas.h"

#include <QStringList>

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
// The pairs are found through a grid of the wires' half segments, so the
// check costs about in proportion to the segments when wires are spread out.
SpacingCheckCounts CheckWireSpacing(WireList& list);
// The same by testing every pair: the plain reference of the check.
SpacingCheckCounts CheckWireSpacingAllPairs(WireList& list);

// Deletes (through CurrentWire and WireList::DeleteCurrentWire, which
// rebuilds `connections`) every wire that duplicates an earlier one of the
// same class: its start and end lie closer than the sum of the two radii to
// the other's start and end, in the same or the reversed order, and, for
// every class but the straight line, the points at the middle parameter lie
// that close too; two circles must also share their quarter points (in
// either running direction), since all circles about one centre through one
// start share their middle point. CurrentWire is null at the end. The distances are compared
// as 32-bit floats, strictly.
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

// A wire touching an inner segment end of a straight wire without a junction
// there (junctions join wire ends only).
struct InnerJoin {
    const Wire* wire = nullptr;   // the straight wire
    std::uint16_t node = 0;       // its inner segment end, 1 to N - 1
    const Wire* other = nullptr;  // the wire that touches it there
    bool crossing = false;        // `other` crosses with an inner segment end of its own;
                                  // otherwise an end of `other` lies there
};

// Every inner segment end of the straight wires of `inner` (of two segments
// or more) where an end of another wire of `all`, or an inner segment end of
// another wire of `inner` that crosses it (does not lie along it), lies
// closer than the smaller join tolerance of the two wires. A crossing is
// found once from each of its two wires. The inner segment ends are found
// through a grid whose cells are as large as the largest tolerance, so the
// cost grows with the segments, not with the pairs of wires.
std::vector<InnerJoin> FindInnerJoins(const std::vector<const Wire*>& inner, const WireList& all);

// The Tools check of touches at inner segment ends over the whole list: one
// note line for each wire end, and each crossing, that lies on an inner
// segment end of a straight wire and is therefore not joined there. Wires
// are numbered from 1 in list order; the lines follow the touched wire and
// its node.
QStringList InnerJoinNotes(const WireList& list);

// ---------------------------------------------------------------------------
// Coincident and overlapping wires
// ---------------------------------------------------------------------------

// The pairs of wires that lie on one another, as wire numbers counted from 1
// in list order, the smaller number first, sorted by the first and then the
// second. A pair is named when the two wires duplicate each other as
// DeleteDuplicateWires decides it, or when a segment of one of them lies
// along the other: its start, its centre and its end all lie closer to the
// other wire (from end to end) than the sum of the two radii, and the
// segment is longer than that sum (a short segment leaving a junction at an
// angle stays clear). Such wires give the moment-method system unknowns that
// carry the same current, which makes the system singular. The candidate
// pairs come from the grid of CheckWireSpacing, so wires spread out cost in
// proportion to their segments.
std::vector<std::pair<int, int>> FindCoincidentWires(const WireList& list);

// One note line for each pair FindCoincidentWires names, in its order.
QStringList CoincidentWireNotes(const WireList& list);
