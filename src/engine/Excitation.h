// Right-hand side of the moment-method system for one frequency.
//
// With discrete sources (IncidentWave 0) every source's excitation value (its
// voltage: A e^(j phase), times the internal impedance Zs for a current
// source) is computed, stored in the source and placed at the unknown of its
// wire basis; optionally Zs is added to that basis's diagonal element. With
// an incident plane wave (IncidentWave 1) the tangential incident field is
// integrated along every wire basis, junction basis and ground-contact basis;
// over a finite slab the whole vector comes from FillSlabExcitationVector.
//
// The vector is in unknown order: wire bases wire by wire, one entry per
// Connection, one per GNDConnection, then any port unknowns of the run.
// Entries and diagonal elements are only ever written inside the N entries
// of the vector and the N x N block.
//
// A run solves for the excitation times a power of two (ExcitationScale)
// that brings its largest entry to unit order: the system is linear, so the
// currents are the solved ones over the same power, exactly, and a source of
// 1e-100 V or 1e100 V solves in single precision as one of 1 V would (its
// entries and currents neither underflow nor overflow a float). The vector
// holds the scaled values; each source's Excitation keeps its own voltage.
#pragma once

#include <cstdint>

#include "model/Complex.h"

struct AppSettingsBlock;
class WireList;
class ConnectList;
class GNDConnectList;

// Fills the N entries of `excitation`. `block` is the impedance matrix (N x N,
// ZIndex layout) or null; Zs is added to its diagonal only when `addImpedance`
// is non-zero and `block` is not null. The incident-wave branch never touches
// the block.
// Every entry is multiplied by `scale` (a power of two) before it is stored.
void FillExcitationVector(WireList& wires, const ConnectList& junctions,
                          const GNDConnectList& contacts, std::uint16_t N, complexd* block,
                          complexd* excitation, std::uint8_t addImpedance,
                          const AppSettingsBlock& settings, double scale = 1.0);

// The same for the single-precision system: every value is computed in double
// precision and stored rounded; Zs is added to the stored element in double
// precision and the sum rounded again.
void FillExcitationVectorSingle(WireList& wires, const ConnectList& junctions,
                                const GNDConnectList& contacts, std::uint16_t N, complexf* block,
                                complexf* excitation, std::uint8_t addImpedance,
                                const AppSettingsBlock& settings, double scale = 1.0);

// The power of two the excitation of `settings`' run frequency is scaled by:
// 2^-e with 2^e <= m < 2^(e+1), m the largest magnitude (the larger of the
// real and imaginary parts) of the sources' excitation values and of the
// currents of the current sources on port markers (which the line network
// gives their ports), or under an
// incident wave the field's major axis (times the axial ratio where that is
// larger) times the longest mean segment length of a wire, which bounds the
// entries to within a small factor. 1 where m is 0 or not finite (nothing to
// scale); the exponent is held within +-1000 so that the scale and its
// inverse are normal doubles. A source of magnitude 1 V is solved unscaled.
double ExcitationScale(const WireList& wires, const AppSettingsBlock& settings);
