// Transmission-line ports: snapshot and comparison of the active lines.
//
// The line network itself is TransLine::ComputeAdmittances (model/TransLine.h);
// the port check and the run's port terminations are members of WireList
// (model/WireList.h). All of them are defined in engine/LinePorts.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TransLineList;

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
