// Summation of a field over every basis function of a current vector, in the
// order of the unknowns: the wire bases wire by wire, then one basis per
// junction, then one per ground contact. Shared by the far- and near-field
// drivers; they supply how one whole wire basis and one half basis at a wire
// end are integrated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/Complex.h"
#include "model/Connections.h"
#include "model/Wire.h"
#include "model/WireList.h"

namespace fieldsum {

template <std::size_t K>
using Values = std::array<complexd, K>;

// The parameter interval of the half basis at a wire end (0 start, 1 end)
// and its peak index: [t0, t0 + D] peaking at 0, or [t1 - D, t1] peaking at
// N + 1.
struct EndHalf {
    double a;
    double b;
    std::uint16_t peak;
};

inline EndHalf EndHalfOf(const Wire& w, std::int32_t end)
{
    if (end == 0)
        return {w.T0, w.T0 + w.Step, 0};
    return {w.T1 - w.Step, w.T1, static_cast<std::uint16_t>(w.N + 1)};
}

template <std::size_t K>
inline void AddScaled(Values<K>& sum, complexd current, const Values<K>& v, double sign)
{
    const complexd c = sign * current;
    for (std::size_t k = 0; k < K; ++k)
        sum[k] += c * v[k];
}

// sum += I_n times the value of basis n for every basis of the structure.
//  - basis(wire, i): the value of wire basis i;
//  - half(wire, end): the value of the half basis at the wire's end (0 start,
//    1 end);
//  - counts(wire): false leaves the wire's bases out (and makes its junction
//    halves count 0);
//  - withContacts: false leaves the ground-contact bases out.
// A positive junction current flows along wire A into the junction and on
// along wire B; a positive contact current flows along its wire into the
// ground.
template <std::size_t K, class Basis, class Half, class Counts>
void SumOverBases(const WireList& wires, const ConnectList& junctions,
                  const GNDConnectList& contacts, const complexd* currents, Basis basis, Half half,
                  Counts counts, bool withContacts, Values<K>& sum)
{
    std::size_t n = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        if (counts(*w)) {
            for (std::uint16_t i = 0; i < w->N; ++i)
                AddScaled<K>(sum, currents[n + i], basis(*w, i), 1.0);
        }
        n += w->N;
    }
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next, ++n) {
        if (counts(*c->WireA)) {
            AddScaled<K>(sum, currents[n], half(*c->WireA, c->EndA), c->EndA == 1 ? 1.0 : -1.0);
        }
        if (counts(*c->WireB)) {
            AddScaled<K>(sum, currents[n], half(*c->WireB, c->EndB), c->EndB == 0 ? 1.0 : -1.0);
        }
    }
    if (!withContacts)
        return;
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next, ++n) {
        const Wire& w = *g->GroundedWire;
        if (counts(w))
            AddScaled<K>(sum, currents[n], half(w, g->End), g->End == 1 ? 1.0 : -1.0);
    }
}

// A wire lying on the substrate's surface: both end heights exactly 0.
inline bool LiesOnSurface(const Wire& w) { return w.Start[2] == 0.0 && w.End[2] == 0.0; }

inline bool AllWires(const Wire&) { return true; }

}  // namespace fieldsum
