// Wires against the ground plane: the test that makes a wire end a ground
// contact (WireList::BuildGroundConnections), for a ground at any height,
// and the test that finds wires reaching below the plane, which the model
// over a ground cannot describe.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class Wire;
class WireList;

// Whether some end of a wire of `wires` (the start of every wire, the end of
// every open one) lies within 0.05 of its wire's equivalent radius of the
// height `groundZ`.
bool HasWireEndOnGround(const WireList& wires, double groundZ);

// Whether a point of `wire` lies below the plane z = `groundZ` by the
// contact tolerance of its ground contacts (0.05 times its equivalent
// radius) or more: a wire under the plane or through it. A wire that ends
// on the plane (within that tolerance) or lies in it is not below. A
// straight wire is judged by its two ends; a curved one by its points at
// eight steps per segment, ends included.
bool WireBelowGround(const Wire& wire, double groundZ);

// Whether every point of `wire` lies within the contact tolerance of its
// ground contacts (0.05 times its equivalent radius) of the plane z =
// `groundZ`: a straight wire by its two ends, a curved one by its points at
// eight steps per segment, ends included. Over a perfect ground such a
// wire's image carries the opposite current in the same place: the two
// cancel, and the wire carries no radiating current.
bool WireInGroundPlane(const Wire& wire, double groundZ);

// Whether the environment `environmentKind` (0 free space, 1 perfect
// ground, 2 real ground, 3 grounded substrate) has a ground plane no wire
// may go below: every kind but free space. The substrate's plane is its
// ground plane under the slab, so wires inside the slab are above it.
bool HasGroundPlane(std::int32_t environmentKind);

// The numbers (from 1, in list order) of the wires of `wires` that
// WireBelowGround finds below the plane at `groundZ`.
std::vector<std::size_t> WiresBelowGround(const WireList& wires, double groundZ);

// The numbers (from 1, in list order) of the wires of `wires` with a
// segment more horizontal than vertical (its horizontal extent larger than
// its vertical one, between the segment ends Wire::SegmentEnd gives) whose
// lower end lies less than `reach` metres above the plane at `groundZ`: the
// wires that carry horizontal currents that close to the ground.
std::vector<std::size_t> WiresLevelNearGround(const WireList& wires, double groundZ, double reach);

// The wire numbers `numbers` as a clause: "Wire 3", "Wires 1, 2, 5", the
// first 20 named and the rest counted ("... and 4 more").
QString WireNumbersText(const std::vector<std::size_t>& numbers);

// The refusal naming the wires numbered `numbers` (from 1, as the wire list
// shows them) that go below the ground plane at `groundZ`: a model over a
// ground that holds them has no meaning. The first 20 numbers are named,
// the rest counted. Empty when `numbers` is.
QString BelowGroundText(const std::vector<std::size_t>& numbers, double groundZ);

// The refusal for the model `wires` over the environment `environmentKind`
// with its ground plane at `groundZ`: BelowGroundText of WiresBelowGround;
// empty in free space or when no wire goes below.
QString BelowGroundRefusal(const WireList& wires, std::int32_t environmentKind, double groundZ);
