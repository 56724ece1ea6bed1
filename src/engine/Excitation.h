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
void FillExcitationVector(WireList& wires, const ConnectList& junctions,
                          const GNDConnectList& contacts, std::uint16_t N, complexd* block,
                          complexd* excitation, std::uint8_t addImpedance,
                          const AppSettingsBlock& settings);

// The same for the single-precision system: every value is computed in double
// precision and stored rounded; Zs is added to the stored element in double
// precision and the sum rounded again.
void FillExcitationVectorSingle(WireList& wires, const ConnectList& junctions,
                                const GNDConnectList& contacts, std::uint16_t N, complexf* block,
                                complexf* excitation, std::uint8_t addImpedance,
                                const AppSettingsBlock& settings);
