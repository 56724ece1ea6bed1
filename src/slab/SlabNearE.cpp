// Near electric field of the currents over the finite slab.
//
// Per basis: the rays of the four edges (SlabBasisRays) and, on and above
// the ground plane, the direct field with its image in the plane z = GroundZ
// taken as infinite; the sum over the bases is scaled by the near-field
// prefactor j/(4 pi w eps). A slab of permittivity other than 1 adds the
// field of the polarisation under the charge of the wires lying in its upper
// face to E_z.
#include <array>

#include "engine/EngineSettings.h"
#include "engine/NearField.h"
#include "slab/SlabFields.h"
#include "slab/SlabNearBases.h"
#include "slab/SlabRays.h"
#include "slab/UtdVectorMath.h"

void NearESlabPoint(const WireList& wires, const ConnectList& junctions,
                    const GNDConnectList& contacts, const complexd* currents, double x, double y,
                    double z, complexd& ex, complexd& ey, complexd& ez)
{
    complexd prefactor;
    complexd chargeFactor;
    SetNearEConstants(prefactor, chargeFactor);
    NearEParamsBlock& block = NearFieldParams.E;
    const UtdVector p{x, y, z};
    const bool onOrAbove = z >= EngineSettings().GroundZ;
    static constexpr std::array<Integrand, 3> kDirect{NearEPecGroundX, NearEPecGroundY,
                                                      NearEPecGroundZ};

    std::array<complexd, 3> e{};
    SlabRaySet rays;
    slabnear::ForEachBasis(
        wires, junctions, contacts, currents,
        [&](const SlabSource& source, SlabAngleRule rule, complexd current) {
            UtdField s{};
            SlabBasisRays(source, p, rule, rays);
            for (int i = 0; i < rays.count; ++i) {
                utdmath::AddInPlace(s, rays.rays[static_cast<std::size_t>(i)].field);
            }
            if (onOrAbove) {
                block.ObservationPoint[0] = x;
                block.ObservationPoint[1] = y;
                block.ObservationPoint[2] = z;
                utdmath::AddInPlace(s, slabnear::IntegrateHalves(block, source, kDirect));
            }
            e[0] += current * s[0];
            e[1] += current * s[1];
            e[2] += current * s[2];
        });
    ex = prefactor * e[0];
    ey = prefactor * e[1];
    ez = prefactor * e[2];

    if (EngineSettings().HostEpsR == 1.0)
        return;
    block.ObservationPoint[0] = x;
    block.ObservationPoint[1] = y;
    block.ObservationPoint[2] = z;
    static constexpr std::array<Integrand, 1> kCharge{NearEChargeTerm};
    const std::array<complexd, 1> q =
        slabnear::SumTopFaceHalves(block, wires, junctions, contacts, currents, kCharge);
    ez += chargeFactor * q[0];
}
