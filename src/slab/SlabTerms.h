// Edge-diffracted terms of a finite grounded dielectric slab for the
// impedance matrix and the plane-wave excitation.
//
// The conducting plane under the slab is a rectangle of SlabLx by SlabLy at
// z = GroundZ; its edges and corners scatter the field of every wire current
// back onto the wires. The block fillers add these terms to the elements they
// have just assigned, and the excitation vector hands the whole incident-wave
// vector over to FillSlabExcitationVector, only when EnvironmentKind is 3 and
// FiniteSlab is 1.
//
// A basis is handed over as halves, each the triple (wire, half flag,
// parametric segment index) of the impedance-element routines; a
// ground-connection basis is the one end half of a wire touching the ground.
// Each element routine returns the diffracted part of one element (test basis,
// source basis) and keeps nothing between calls.
#pragma once

#include <cstdint>

#include "model/Complex.h"

class Wire;
class WireList;
class ConnectList;
class GNDConnectList;

// Test basis (TA, TB), source basis (A, B), each a wire or connection basis.
complexd ZSlabDiffraction(const Wire* wTA, std::int32_t fTA, std::uint16_t iTA, const Wire* wTB,
                          std::int32_t fTB, std::uint16_t iTB, const Wire* wA, std::int32_t fA,
                          std::uint16_t iA, const Wire* wB, std::int32_t fB, std::uint16_t iB);

// Test basis: the ground half (G, g, i); source basis (A, B).
complexd ZSlabDiffractionGndTest(const Wire* wG, std::int32_t g, std::uint16_t i, const Wire* wA,
                                 std::int32_t fA, std::uint16_t iA, const Wire* wB, std::int32_t fB,
                                 std::uint16_t iB);

// Test basis (TA, TB); source: the ground half (G, g, i).
complexd ZSlabDiffractionGndSource(const Wire* wTA, std::int32_t fTA, std::uint16_t iTA,
                                   const Wire* wTB, std::int32_t fTB, std::uint16_t iTB,
                                   const Wire* wG, std::int32_t g, std::uint16_t i);

// Test: ground half (G1, g1, i1); source: ground half (G2, g2, i2).
complexd ZSlabDiffractionGndGnd(const Wire* wG1, std::int32_t g1, std::uint16_t i1, const Wire* wG2,
                                std::int32_t g2, std::uint16_t i2);

// Fills the Nw + Nc + Ng entries of the excitation vector, in unknown order
// (wire bases, connection bases, ground-connection bases), with the incident
// plane wave over the finite slab: direct, slab-reflected and edge-diffracted
// field integrated along every basis. Every entry is multiplied by `scale`
// (the run's power of two, ExcitationScale of engine/Excitation.h) before it
// is stored.
void FillSlabExcitationVector(const WireList& wires, const ConnectList& junctions,
                              const GNDConnectList& contacts, complexd* excitation,
                              double scale = 1.0);

// The same for the single-precision system: each entry computed in double
// precision and stored rounded.
void FillSlabExcitationVectorSingle(const WireList& wires, const ConnectList& junctions,
                                    const GNDConnectList& contacts, complexf* excitation,
                                    double scale = 1.0);
