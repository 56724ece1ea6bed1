// Move, rotate, scale and copy the wire named by CurrentWire.
//
// None of these moves a wire's computed points directly: each transforms the
// wire's definition as the user entered it (the points, directions and sizes
// of its definition mode, including those held in its defining values) and
// re-runs the setter of that mode with the store flag set, so the wire is
// rebuilt exactly as its dialog would build it. Points are translated,
// rotated and scaled; directions (angles or vectors) are rotated only; sizes
// (lengths, radii, pitches) are scaled only; turns and the rotation of a
// frame about the wire's own axis never change.
//
// Every operation does nothing when CurrentWire is null and leaves
// CurrentWire as it was. Move, rotate and scale leave the junction and
// ground-contact lists alone: the calling command rebuilds them.
//
// A result the wire file could not hold again (Wire::GeometryUsable false:
// coordinates, parameter range or direction no longer finite numbers, as
// after a shift of 1e308 applied twice) is refused: the operation throws
// WireGeometryError before it changes the wire or appends anything.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

class Wire;
class WireList;

class WireGeometryError : public std::domain_error {
public:
    WireGeometryError() : std::domain_error("The wire would not be finite") {}
};

namespace ScaleMode {
inline constexpr std::uint8_t SingleFactor =
    0;  // every point and size times the factor, about the origin
inline constexpr std::uint8_t LineLength = 1;  // a two-point straight wire's length times |factor|
inline constexpr std::uint8_t PerAxis = 2;     // x, y, z of the points times their own factors
}  // namespace ScaleMode

// Translates the points of CurrentWire's definition by (dx, dy, dz).
void MoveCurrentWire(double dx, double dy, double dz);

// Rotates CurrentWire right-handedly by `angle` (radians) about the axis
// through (ax, ay, az) whose direction has the polar angle theta and azimuth
// phi. Directions are turned about the parallel axis through the origin.
void RotateCurrentWire(double angle, double theta, double phi, double ax, double ay, double az);

// Scales CurrentWire with k = `factor`:
//   - ScaleMode::SingleFactor, every class: about the origin; with
//     scaleSection also the cross-section sizes (and, with scaleCoating as
//     well, the coating thickness), which recomputes the equivalent radius;
//   - ScaleMode::LineLength, only a straight wire defined by two points: for
//     k > 0 the start stays and the end moves to start + k (end - start); for
//     k < 0 the end stays and the start moves to end + k (end - start); k = 0
//     and every other wire: no change;
//   - ScaleMode::PerAxis, only a two-point straight wire, a three-point arc
//     and a quadratic: the coordinates of their points times xFactor,
//     yFactor and zFactor about the origin; every other wire: no change.
void ScaleCurrentWire(std::uint8_t mode, double factor, std::uint8_t scaleSection,
                      std::uint8_t scaleCoating, double xFactor, double yFactor, double zFactor);

// Builds a copy of CurrentWire translated by (dx, dy, dz), with the same
// section and material, the default colour of a new wire and no loads or
// sources, raises the view extent for it and appends it to `list` (which
// joins it to touching wire ends). The copy is not selected. Throws
// std::length_error, appending nothing, when the list is full.
void CopyCurrentWire(WireList& list, double dx, double dy, double dz);

// The copy CopyCurrentWire would append, built but not appended and without
// the view extent raised; null when CurrentWire is null.
std::unique_ptr<Wire> CopyOfCurrentWire(double dx, double dy, double dz);
