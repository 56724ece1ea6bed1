// Loss terms that a currents step adds to the diagonal of the impedance
// matrix: lumped loads, the internal impedance of the wires' conductors and
// coatings, and the extra losses of bases close above real ground.
//
// Each term is an impedance computed in double precision for the run's
// RunFrequency and WaveNumber and added to the diagonal element of one
// unknown (position i x (n + 1) of the n x n block); in a single-precision
// run the sum is rounded on storing. Unknowns: the bases of every wire in
// list order (termination wires included), then one per junction, then one
// per ground contact.
#pragma once

#include "model/Complex.h"

#include <cstdint>
#include <span>

struct AppSettingsBlock;
class WireList;
struct WireLoad;
class ConnectList;
class GNDConnectList;

// Adds `value` to the diagonal element of unknown `i` of the n x n block.
inline void AddToDiagonal(complexd* z, std::size_t n, std::size_t i, complexd value)
{
    z[i * (n + 1)] += value;
}
inline void AddToDiagonal(complexf* z, std::size_t n, std::size_t i, complexd value)
{
    complexf& element = z[i * (n + 1)];
    element = complexf(complexd(element) + value);
}

// Impedance of a lumped load of kind 0 (R-L), 1 (R-C) or 2 (R + jX) at f.
complexd LoadImpedance(std::int32_t kind, double r, double lcx, double frequency);

// Impedance of a load record at f: the kinds above and the series and
// parallel R-L-C (0 for a port marker or an unknown kind).
complexd LoadImpedance(const WireLoad& load, double frequency);

// Lumped loads (with TakeLoads): every load but the port markers.
template <class T>
void AddLoadTerms(const WireList& wires, std::uint16_t n, T* z, const AppSettingsBlock& settings);

// Conductor and coating impedance (with TakeResistivity or TakeCoating).
// `conductorRadii` holds the conductor's own radius of the first wires of
// the list, in list order (the radii before any coating was added to them);
// a wire past its end uses its equivalent radius as it is.
template <class T>
void AddConductorTerms(const WireList& wires, std::uint16_t n, T* z,
                       std::span<const double> conductorRadii, const AppSettingsBlock& settings);

// Ground losses (EnvironmentKind 2, RealGroundModel not 1, ZeroOhmGNDs off).
template <class T>
void AddGroundLossTerms(const WireList& wires, const ConnectList& junctions,
                        const GNDConnectList& contacts, std::uint16_t n, T* z,
                        const AppSettingsBlock& settings);
