// The grid index of an angle of the far-field grid.
#pragma once

#include <cstdint>

// The index of the grid value start + i x step nearest to `angle`, clamped to
// 0 .. count - 1 (0 for an empty grid or a step that is not positive).
//
// The direction of the maximum that the far-field step stores is a grid
// angle computed as start + i x step, so (angle - start) / step lands a hair
// below or above i; rounding finds i where truncating could give i - 1, and
// the clamp keeps an angle at the edge of the grid inside it. The results
// grid and the power budget take the cut through the maximum with it.
std::uint16_t NearestGridIndex(double angle, double start, double step, std::uint16_t count);
