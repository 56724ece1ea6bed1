// The basis functions of a current vector as the near fields over the
// finite slab see them, and the integration of their halves.
//
// Every unknown is a triangle basis of one or two halves (SlabSource), each
// half entering with its sign:
//   wire basis i          (W, rising, i) + (W, falling, i + 1), both +1;
//   junction (A, B)       the half of A at the junction, +1 at A's end and
//                         -1 at its start, then the half of B, +1 at B's
//                         start and -1 at its end (the current runs along A
//                         into the junction and on along B);
//   ground contact        the half at the grounded end, +1 at the wire's end
//                         and -1 at its start (the current flows into the
//                         ground).
// Unknowns come in the order of the current vector: wire bases wire by wire,
// one per junction, one per ground contact. A junction whose end flags are
// not each 0 or 1 has no basis, but its unknown is still counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/FieldBasisSum.h"
#include "engine/Quadrature.h"
#include "model/Complex.h"
#include "model/Connections.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "slab/SlabDiffraction.h"
#include "slab/SlabRays.h"

namespace slabnear {

// Calls fn(source, rule, current) for every basis in unknown order.
template <class Fn>
void ForEachBasis(const WireList& wires, const ConnectList& junctions,
                  const GNDConnectList& contacts, const complexd* currents, Fn&& fn)
{
    std::size_t n = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (std::uint16_t i = 0; i < w->N; ++i) {
            fn(SlabSourceBasis(w, 1, i, w, 0, static_cast<std::uint16_t>(i + 1)),
               SlabAngleRule::Sector, currents[n + i]);
        }
        n += w->N;
    }
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next, ++n) {
        const bool valid = (c->EndA == 0 || c->EndA == 1) && (c->EndB == 0 || c->EndB == 1);
        if (!valid)
            continue;
        const auto indexA = static_cast<std::uint16_t>(c->EndA == 1 ? c->WireA->N : 0);
        const auto indexB = static_cast<std::uint16_t>(c->EndB == 1 ? c->WireB->N : 0);
        fn(SlabSourceBasis(c->WireA, c->EndA, indexA, c->WireB, c->EndB, indexB),
           SlabAngleRule::Sector, currents[n]);
    }
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next, ++n) {
        const Wire* w = g->GroundedWire;
        const std::int32_t end = g->End != 0 ? 1 : 0;
        fn(SlabSourceGround(w, end, static_cast<std::uint16_t>(end != 0 ? w->N : 0)),
           SlabAngleRule::GroundContact, currents[n]);
    }
}

// Writes half h into a near-field parameter block (wire, peak index, half
// sign) and gives its parameter interval [a, b].
template <class Block>
void SelectHalf(Block& block, const SlabSourceHalf& h, double& a, double& b)
{
    block.CurrentWire = h.wire;
    if (h.flag != 0) {
        block.PeakIndex = static_cast<std::uint16_t>(h.index + 1);
        block.HalfSign = 1;
    } else {
        block.PeakIndex = h.index;
        block.HalfSign = -1;
    }
    a = h.index * h.wire->Step + h.wire->T0;
    b = a + h.wire->Step;
}

// Sum over the halves of `source`, each with its sign, of the midpoint rule
// of the K integrands f, at the block's observation point.
template <std::size_t K, class Block>
std::array<complexd, K> IntegrateHalves(Block& block, const SlabSource& source,
                                        const std::array<Integrand, K>& f)
{
    std::array<complexd, K> sum{};
    for (int k = 0; k < source.count; ++k) {
        const SlabSourceHalf& h = source.halves[static_cast<std::size_t>(k)];
        double a = 0.0;
        double b = 0.0;
        SelectHalf(block, h, a, b);
        for (std::size_t c = 0; c < K; ++c)
            sum[c] += h.sign * MidpointRule(f[c], a, b);
    }
    return sum;
}

// Sum over the wire and junction bases of I times the integrals of the K
// integrands over the halves whose wire lies in the slab's upper face (both
// end heights exactly 0; a half on another wire counts 0; ground contacts
// take no part).
template <std::size_t K, class Block>
std::array<complexd, K> SumTopFaceHalves(Block& block, const WireList& wires,
                                         const ConnectList& junctions,
                                         const GNDConnectList& contacts, const complexd* currents,
                                         const std::array<Integrand, K>& f)
{
    std::array<complexd, K> sum{};
    ForEachBasis(wires, junctions, contacts, currents,
                 [&](const SlabSource& source, SlabAngleRule rule, complexd current) {
                     if (rule == SlabAngleRule::GroundContact)
                         return;
                     for (int k = 0; k < source.count; ++k) {
                         const SlabSourceHalf& h = source.halves[static_cast<std::size_t>(k)];
                         if (!fieldsum::LiesOnSurface(*h.wire))
                             continue;
                         double a = 0.0;
                         double b = 0.0;
                         SelectHalf(block, h, a, b);
                         const complexd weight = h.sign * current;
                         for (std::size_t c = 0; c < K; ++c)
                             sum[c] += weight * MidpointRule(f[c], a, b);
                     }
                 });
    return sum;
}

}  // namespace slabnear
