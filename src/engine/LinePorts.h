// Transmission-line ports: the port check before a run, the port sources'
// impedances during a run, and snapshots of the port sources and the active
// lines.
//
// The line network itself is ComputeChain and ComputeAdmittances, below.
#pragma once

#include "model/Complex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct AppSettingsBlock;
class TransLine;
class TransLineList;
class Wire;
class WireList;

// A port is a wire segment carrying a port marker (a WireLoad of kind
// LoadKind::PortMarker). A marker "meets" a point when the centre of its
// segment and the point satisfy PointsCoincide with the marker wire's
// equivalent radius for both.

// The two-port admittances of a line at the frequency settings.RunFrequency
// (Hz). Z0 of exactly 0 takes the network as given: y11 = Y1, y12 = loss 2 +
// j loss 3, y22 = Y2. Otherwise the line of length Length is a uniform line
// under the loss model of its cable type, and Y1 and Y2 are added at their
// ends. A velocity factor of 0 is stored back as 1e-16; under the two-point
// model equal frequencies 1 and 2 are stored back with frequency 2 raised by
// 1 Hz. The admittances of a uniform line do not exist at n half waves (the
// run uses its chain terms, below).
struct LineAdmittances {
    complexd Y11{}, Y12{}, Y22{};
};
LineAdmittances ComputeAdmittances(TransLine& line, const AppSettingsBlock& settings);

// A uniform line's chain terms at settings.RunFrequency, under the same
// model as ComputeAdmittances (and with the same values stored back): with
// V1, I1 at end 1 (I1 into the line) and V2, I2 at end 2 (I2 into the line),
//   V1 = Sign (Cosh V2 - Sinh / Yc I2),  I1 = Sign (Yc Sinh V2 - Cosh I2),
// Cosh and Sinh of gamma l, Yc the characteristic admittance and Sign -1
// for a crossed line (Z0 < 0). Unlike the admittances these terms stay
// bounded at every length: at n half waves of a lossless line V1 = +-V2
// and I1 = -+I2 exactly; at length 0, V1 = V2 and I1 = -I2. The shunt
// admittances Y1, Y2 at the ends are not in them.
// Reduced is gamma l less the nearest j m pi (m whole) and Parity (-1)^m,
// so that Cosh = Parity cosh(Reduced) and Sinh = Parity sinh(Reduced):
// near n half waves Reduced keeps the digits by which the line differs
// from them, which Sinh (rounded beside 1) does not. Rounding bounds the
// absolute error of gamma l as computed from the line's values. Short: gamma
// l is exactly 0 (a line of length 0).
// Admittance: the line is a network given by its admittances (Z0 of
// exactly 0), which has no chain form of its own; Given holds them and the
// other terms are 0.
struct LineChain {
    bool Admittance = false;
    complexd Cosh{}, Sinh{}, Yc{};
    double Sign = 1.0;
    complexd Reduced{};
    double Parity = 1.0;
    double Rounding = 0.0;
    bool Short = false;
    LineAdmittances Given{};
};
LineChain ComputeChain(TransLine& line, const AppSettingsBlock& settings);

// The port check before a currents run: clears the port flag of every line
// end that meets no marker, sets both values of every marker to 0, recounts
// the active lines and the lossy flag of `lines`, and deletes every marker
// that meets no flagged line end. Unless the excitation is a plane wave of
// `settings`, clears its NgfReady when a source with an internal impedance gained
// or lost its port marker.
void ValidateLinePorts(WireList& wires, TransLineList& lines, AppSettingsBlock& settings);

// True when a line of `lines` has its port on the segment: the segment's
// centre meets an end of a line whose port flag at that end is set, the test
// by which the port check keeps a marker.
bool IsLinePort(const Wire& wire, std::uint16_t segment, const TransLineList& lines);

// Prepares the port sources for a currents run: nothing without active
// lines or under plane-wave excitation. Otherwise the internal impedances
// of the sources that drive a port (a voltage source whose marker meets an
// end of an active line, every current source on a marker) are saved in the
// list (WireList::SavedPortImpedances) and set to 0 (kind R-L): the line
// network drives those ports (a current source by giving its port its
// current, solver/PortNetwork.h). GivePortSourceImpedancesBack gives them
// back.
void TakePortSourceImpedances(WireList& wires, const TransLineList& lines,
                              const AppSettingsBlock& settings);

// Gives every source saved by TakePortSourceImpedances its internal
// impedance back and forgets them; nothing when none is saved.
void GivePortSourceImpedancesBack(WireList& wires);

// The port-source snapshot: one entry per source with an internal impedance
// (resistance or second value not 0), in wire order and source order: 1 when
// its segment carries a port marker, else 0.
void SnapshotPortSources(const WireList& wires, std::vector<std::int32_t>& snapshot);
// 1 when the present state differs from `snapshot` (including a different
// number of such sources), else 0.
int PortSourcesChanged(const WireList& wires, const std::vector<std::int32_t>& snapshot);

// Values kept per active line: cable type, Z0, velocity factor, length,
// loss 1 .. loss 4, Y1 real, Y1 imaginary, Y2 real, Y2 imaginary, end 1 x, y,
// z, end 2 x, y, z.
inline constexpr std::size_t kLineSnapshotWidth = 18;
using LineSnapshotRow = std::array<double, kLineSnapshotWidth>;
using LineSnapshot = std::vector<LineSnapshotRow>;

// Replaces `snapshot` by one row per active line, in list order, for the
// first lines.ActiveCount active lines.
void SnapshotLines(const TransLineList& lines, LineSnapshot& snapshot);

// 1 when the lines differ from `snapshot`, else 0: the active count differs
// from the number of rows, or an active line (walked with the rows in order)
// differs exactly in cable type, Z0, velocity factor, Y1 or Y2, or beyond a
// relative 1e-6 (NearlyEqual) in length, a loss value or an end coordinate.
int LinesChanged(const TransLineList& lines, const LineSnapshot& snapshot);
