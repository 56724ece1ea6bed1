// Mapping of workspace canvas points back to model coordinates in the three
// plane views, and the coordinate read-outs of the Draw Line tool.
//
// Each ScreenToPlane function inverts the projection (ProjectToScreen) for
// the view vectors that its plane-view command sets; in any other orientation
// its results mean nothing, so callers consult the plane-view flags. All
// arithmetic is in single precision, each intermediate rounded to a float.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

// X-Y plane view: (x, y) of the canvas point (mx, my).
void ScreenToPlaneXY(float mx, float my, std::int32_t height, float extent, float extentNegative,
                     float zoom, std::int32_t cx, std::int32_t cy, float& x, float& y);
// Y-Z plane view: (y, z) of the canvas point.
void ScreenToPlaneYZ(float mx, float my, std::int32_t height, float extent, float extentNegative,
                     float zoom, std::int32_t cx, std::int32_t cy, float& y, float& z);
// Z-X plane view (x grows to the left): (z, x) of the canvas point.
void ScreenToPlaneZX(float mx, float my, std::int32_t height, float extent, float extentNegative,
                     float zoom, std::int32_t cx, std::int32_t cy, float& z, float& x);

// Which plane view the workspace shows, from the plane-view flags.
enum class PlaneView { None, XY, YZ, ZX };
PlaneView CurrentPlaneView();

// The model point (metres) under the canvas point (mx, my) in the current
// plane view, with the coordinate the plane fixes set to 0; all zero when no
// plane view is set.
std::array<float, 3> PlanePointAt(std::int32_t mx, std::int32_t my);

// The read-out of a point of the Draw Line tool in the current plane view,
// in display units: "(X1,Y1,Z1) = (x, y, 0) m" and its twins, `index` being
// "1" for the first and "2" for the second point. Empty when no plane view is
// set.
QString PlanePointText(const std::array<float, 3>& p, const char* index);
