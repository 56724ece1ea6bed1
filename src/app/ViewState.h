// State of the workspace view shared by the main window's commands.
//
// The view vectors, zoom, centre and extent are fields of AppSettings; this
// holds the workspace flags of the main window and the rotation of a view
// vector.
#pragma once

#include <array>
#include <cstdint>

// A Move or rotation drag of the workspace is in progress.
extern std::uint8_t MouseDragActive;
// The Draw Line tool has taken its first point.
extern std::uint8_t DrawLineArmed;
// The view is exactly the X-Y, Y-Z or Z-X plane view; at most one is set.
extern std::uint8_t PlaneViewXY;
extern std::uint8_t PlaneViewYZ;
extern std::uint8_t PlaneViewZX;
// A selection box has been drawn with the Selection Box tool; while it is
// set the edit commands act on every wire inside it.
extern std::uint8_t SelectionBoxActive;

// Turns the single-precision vector v in place about the unit vector k by
// `angle` radians (Rodrigues' rotation; counter-clockwise seen from the tip
// of k). Every intermediate is rounded to single precision, and the three new
// components are computed from the old ones.
void RotateViewVector(std::array<float, 3>& v, const std::array<float, 3>& k, float angle);
