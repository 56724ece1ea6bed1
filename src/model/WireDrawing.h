// Projection of model points onto the workspace canvas and the small markers
// of the wire drawing.
//
// Everything here draws on AppSettings.ViewCanvas (nothing happens without a
// canvas) and reads the view state of AppSettings in single precision: the
// view vectors ViewAxisX/Y/Z (component 1 is the share of screen x,
// component 2 of screen y), ViewHeight, ViewExtent and ViewExtentNegative,
// ViewZoom and ViewCenterX/Y. The wires' own drawing and hit testing
// (Wire::DrawOnCanvas, DrawHighlighted, HitTestScreen, DrawSegment) build on
// these.
#pragma once

#include "platform/Canvas.h"

#include <array>
#include <cstdint>

using FloatPoint3 = std::array<float, 3>;

// Canvas position (sx, sy) of the model point (x, y, z) under the given view:
// view vectors ax, ay, az, canvas height, upper and lower extent, zoom and
// the canvas point (cx, cy) of the model origin. All in single precision.
void ProjectToScreen(float x, float y, float z, const FloatPoint3& ax, const FloatPoint3& ay,
                     const FloatPoint3& az, std::int32_t height, float extent, float extentNegative,
                     float zoom, std::int32_t cx, std::int32_t cy, float& sx, float& sy);

// The same with the workspace view of AppSettings.
void ProjectToScreen(float x, float y, float z, float& sx, float& sy);

// The model point in single precision.
FloatPoint3 ToFloatPoint(const std::array<double, 3>& p);

// A projected coordinate as a pixel: truncated toward zero (a value beyond
// the pixel range is clamped to it, and a NaN gives 0).
std::int32_t ToPixel(float v);

// Pixel position of a model point in the workspace view.
platform::CanvasPoint ProjectToPixel(const FloatPoint3& p);

// x * x in extended precision.
long double SquareOfFloat(float x);

// The small filled square (4 by 4 pixels) of a segment boundary.
void DrawTickMark(const FloatPoint3& point);

// A filled triangle with its tip at `tip`, opening backwards along
// `direction` (normalised in place) over `length`, with the given half-angle
// in degrees; in the canvas's current pen and brush. Nothing is drawn for a
// zero direction.
void DrawArrowHead(const FloatPoint3& tip, FloatPoint3& direction, double length,
                   float halfAngleDegrees);

// A filled ten-cornered disc of the given radius about `centre`, in the
// plane of `direction` (normalised in place) and a vector perpendicular to
// it. Nothing is drawn for a zero direction.
void DrawDiscMarker(const FloatPoint3& centre, FloatPoint3& direction, double radius);

// The ground symbol below `point`: three lines parallel to the model y axis,
// of lengths 1, 0.66 and 0.32 times `size`, stepping down by 0.1 `size`.
void DrawGroundSymbol(const FloatPoint3& point, float size);

// The incident plane wave arriving from the direction (phi, theta), with the
// polarisation tilt gamma (radians): its direction in silver, the wave
// vector "K" in blue and the electric field "Einc" in red. The pen colour is
// restored afterwards.
void DrawIncidentWave(float phi, float theta, float gamma);
