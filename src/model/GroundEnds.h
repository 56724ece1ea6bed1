// Whether wire ends lie on the ground: the test that makes a wire end a
// ground contact (WireList::BuildGroundConnections), for a ground at any
// height.
#pragma once

class WireList;

// Whether some end of a wire of `wires` (the start of every wire, the end of
// every open one) lies within 0.05 of its wire's equivalent radius of the
// height `groundZ`.
bool HasWireEndOnGround(const WireList& wires, double groundZ);
