// Pieces shared by the plot body writers (not for other callers).
#pragma once

#include "files/PlotBodies.h"

#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

class Wire;

namespace plotbodies {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kFourPi = 4.0 * std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2.0;

// The first FrequencyCount entries of AppSettings.Frequencies; throws
// PlotDataError when the list holds fewer.
std::span<const double> PlotFrequencies();

// Index of the first unknown of `wire` in the current vector (the segment
// counts of the wires before it); throws PlotDataError when `wire` is null or
// not in the list.
std::size_t FirstUnknownOf(const WireList& wires, const Wire* wire);

// CurrentWire, checked to be in the list with CurrentSegment among its
// segments; throws PlotDataError otherwise. `offset` receives its first
// unknown.
Wire& SelectedSegmentWire(const WireList& wires, std::size_t& offset);

// Reads record `index` of "current.tmp" into `currents` (sized to the
// model's unknown count); throws PlotDataError when the record is missing or
// holds another count.
void ReadCurrentsOrThrow(platform::BinaryReader& file, std::uint16_t index,
                         std::span<complexd> currents);

// Throws PlotDataError for a grid span whose size differs from `expected`.
void CheckGridSize(std::span<const complexd> grid, std::size_t expected, const char* what);

// One axis of the near-field grid of the settings (axis 1: X or R; axis 2:
// Y, Phi or Theta; axis 3: Z, Z or Phi), with the origin component that the
// coordinate system adds to it (Cartesian on every axis, cylindrical on axis
// 3 only, spherical on none).
struct NearAxis {
    double start;
    double step;
    double stop;
    std::uint16_t count;
    double origin;

    // Coordinate of index j, the origin component included.
    double Coordinate(std::size_t j) const { return start + j * step + origin; }
};
// Axis 1, 2 or 3.
NearAxis NearFieldAxis(int axis);

// The three near-field grids handed to a writer, checked to be NearXCount x
// NearYCount x NearZCount each.
struct NearGrids {
    std::uint16_t n1;
    std::uint16_t n2;
    std::uint16_t n3;
    std::span<const complexd> g1;
    std::span<const complexd> g2;
    std::span<const complexd> g3;

    std::size_t At(std::size_t i1, std::size_t i2, std::size_t i3) const
    {
        return (i1 * n2 + i2) * n3 + i3;
    }
};
NearGrids CheckedNearGrids(std::span<const complexd> g1, std::span<const complexd> g2,
                           std::span<const complexd> g3);

// The error for a result record that is missing or does not match the model
// ("The currents result of frequency 3 is missing or ...").
[[noreturn]] void ThrowRecordMismatch(const char* what, std::size_t index);

}  // namespace plotbodies
