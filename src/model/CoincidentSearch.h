// The search for wires that lie on one another: copies, reversed or shifted
// copies, a short wire along a longer one. Such pairs give the moment-method
// system unknowns that carry the same current, which makes it singular; the
// NEC import and Run Currents name them in one note, the spacing check marks
// them in error, and a run refuses a model that has one.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class Wire;
class WireList;

// Whether wire b, after wire a in the list, lies on wire a: the two
// duplicate each other as DeleteDuplicateWires decides it, or they lie along
// each other over a stretch closed by wire ends. A segment of one lies along
// the other when it is longer than s = r1 + r2 and its start, centre and
// end all lie within s of the other wire (from end to end); a run of such
// segments is a stretch, and it counts only when at both of its sides a wire
// ends (the run reaches the end of its wire, or an end of the other wire
// lies within s beside the run), at places more than s apart. So a copy, a
// copy run backwards, a shifted overlapping copy and a short wire along a
// longer one are pairs; wires that leave one junction at a narrow angle, or
// cross at a small angle, lie together only until they part, and are not.
// For circles the answer may depend on the order of the two. This is the
// test of one pair, at a cost that follows the segments of both wires.
bool WiresCoincide(const Wire& a, const Wire& b);

// The pairs of wires (a, b) of the list, a before b, for which WiresCoincide
// holds, as wire numbers counted from 1 in list order, sorted by the first
// and then the second. The whole list grows with the pairs; the note and
// the check below count them instead.
//
// Candidates come from a k-d tree of the wires' chords, cut where chords
// crowd: for each segment, the wires passing within s of the least crowded
// of its start, centre and end, so wires crossing or meeting at one point
// are not paired there; a pair is a candidate when either wire finds the
// other so. Each candidate pair is tested once, from the earlier wire,
// through trees of the two wires' chords, at the chords lying near each
// other; copies (wires equal bit for bit) are tested once per set. The
// candidates are not stored: each wire's come from its own probes and from
// the probes of other wires lying near its chords (an index of the probe
// points by the leaf of the k-d tree they fall in). So the search costs
// about in proportion to the segments plus the pairs it tests, in memory
// that follows the segments (bench/bench_coincident.cpp). This search has
// no bound of work (the functions below have).
std::vector<std::pair<int, int>> FindCoincidentWires(const WireList& list);

// The bound of work of the searches below, in the pieces of chord and probe
// points their candidates come from and the boxes and points their pair
// tests look at. Where wires crowd into one place, all lying near each
// other without lying on one another (thousands of near copies a little
// more than r1 + r2 apart, or wires crossing at one point), each wire is a
// candidate of every other and the work grows with the square of the wires;
// the bound keeps a search of 65535 such wires within some tenths of a
// second
// (bench/bench_coincident.cpp). Ordinary models stay far below it.
inline constexpr std::uint64_t kCoincidentWorkBound = 30000000;

// Whether FindCoincidentWires finds a pair; the search ends at the first.
// A search that stops at its bound of work before it found one answers
// false.
bool HasCoincidentWires(const WireList& list, std::uint64_t workBound = kCoincidentWorkBound);
// The same, saying where its bound of work stopped it: `stopNote` receives
// the note CoincidentWireNotes gives a search stopped there before it found
// a pair ("No pair of wires coincides or overlaps before wire <w>, but the
// search stopped at its bound of work at wire <w> of <n>: too many wires lie
// near each other to look at them all."), and is emptied when the search
// found a pair or ran to its end.
bool HasCoincidentWires(const WireList& list, std::uint64_t workBound, QString& stopNote);

// The note for pairs of FindCoincidentWires: their count and at most the
// first ten, e.g. "3 pairs of wires coincide or overlap: 1-2, 1-3, 2-3.
// Their currents cannot be told apart: delete or move one wire of each
// pair."; more than ten read "... coincide or overlap, e.g. 1-2, ..., 1-11,
// ..."; one pair "1 pair of wires coincides or overlaps: 1-2. ...". Empty
// for no pair.
QString CoincidentWireNote(const std::vector<std::pair<int, int>>& pairs);

// The note counts the pairs up to this bound; past it, it reads "More than
// 1000000 pairs of wires coincide or overlap, e.g. 1-2, ..., 1-11, ...".
// A million pairs are far more than anyone reads; testing them one by one
// (near copies) takes some tenths of a second.
inline constexpr std::uint64_t kCoincidentPairBound = 1000000;

// The note of CoincidentWireNote for the list as one line, or no line when
// no pair coincides. The pairs are counted, not gathered, and only up to
// `bound`: the note is exact for up to `bound` pairs; past it the search
// stops as soon as the first ten pairs (the ten CoincidentWireNote would
// name) are settled, and the note reads "More than <bound> pairs of wires
// coincide or overlap, e.g. <the first ten>, ... Their currents ...". So
// its memory stays bounded however many wires lie on one another (k copies
// of one wire give k (k - 1) / 2 pairs, k wires within r1 + r2 of each
// other as many).
//
// Its work stops at `workBound` (kCoincidentWorkBound); a search stopped
// there at wire w (from 1) of n has tested every pair of an earlier wire
// before w, and its note reads "At least <count> pairs of wires coincide or
// overlap, e.g. <the first ten found>, ... (the search stopped at its bound
// of work at wire <w> of <n>). Their currents ...", "At least 3 pairs ...:
// 1-2, 1-3, 2-3 (the search ...).", "At least 1 pair of wires coincides or
// overlaps: 1-2 (the search ...)."; with no pair found "No pair of wires
// coincides or overlaps before wire <w>, but the search stopped at its
// bound of work at wire <w> of <n>: too many wires lie near each other to
// look at them all.". Past `bound` the note of the pair bound stands.
// `anyPair`, when given, receives whether a pair was found.
QStringList CoincidentWireNotes(const WireList& list, std::uint64_t bound = kCoincidentPairBound,
                                std::uint64_t workBound = kCoincidentWorkBound,
                                bool* anyPair = nullptr);

// Which wires (by list place) belong to a pair of FindCoincidentWires, with
// the note of CoincidentWireNotes. The marks are exact whatever the count:
// past the bound a pair is tested only where it can mark a wire not yet
// marked, so the memory follows the wires, not the pairs. A search stopped
// at its bound of work marks the wires of the pairs it found, and its note
// says where it stopped.
struct CoincidentWireMarks {
    std::vector<char> inPair;  // one per wire, 1 for a wire of a pair
    QStringList notes;
};
CoincidentWireMarks MarkCoincidentWires(const WireList& list,
                                        std::uint64_t bound = kCoincidentPairBound,
                                        std::uint64_t workBound = kCoincidentWorkBound);
