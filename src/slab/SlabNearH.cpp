// Near magnetic field of the currents over the finite slab.
//
// Per basis: the magnetic field of the rays of the four edges
// (AddSlabEdgeRays) and, on and above the ground plane, the direct field with
// its image in the plane z = GroundZ through the run's near-H integrands; the
// sum is scaled by 1/(4 pi). A slab of permittivity other than 1 adds to H_x
// and H_y the field of the vertical polarisation current under the charge of
// the wires lying in its upper face: a z-directed element of moment
// (1 - 1/eps_r) h dI/dl per unit length, h the slab thickness, through the
// integrands of the vertical element (z^ x d, the same orientation as the
// Biot-Savart integrands).
#include <array>

#include "engine/EngineSettings.h"
#include "engine/NearField.h"
#include "slab/SlabFields.h"
#include "slab/SlabNearBases.h"
#include "slab/SlabRays.h"
#include "slab/UtdVectorMath.h"

void NearHSlabPoint(const WireList& wires, const ConnectList& junctions,
                    const GNDConnectList& contacts, const complexd* currents, double x, double y,
                    double z, complexd& hx, complexd& hy, complexd& hz)
{
    complexd electricPrefactor;
    complexd chargeFactor;
    SetNearEConstants(electricPrefactor, chargeFactor);
    complexd prefactor;
    double surfaceFactor = 0.0;
    SetNearHConstants(prefactor, surfaceFactor);

    NearHParamsBlock& block = NearFieldParams.H;
    std::array<Integrand, 3> direct{block.NearHIntegrandX, block.NearHIntegrandY,
                                    block.NearHIntegrandZ};
    if (direct[0] == nullptr || direct[1] == nullptr || direct[2] == nullptr) {
        const IntegrandTriple f = NearHIntegrandsFor(EngineSettings().EnvironmentKind);
        direct = {f.x, f.y, f.z};
    }
    block.ObservationPoint[0] = x;
    block.ObservationPoint[1] = y;
    block.ObservationPoint[2] = z;
    const UtdVector p{x, y, z};
    const bool onOrAbove = z >= EngineSettings().GroundZ;

    std::array<complexd, 3> h{};
    slabnear::ForEachBasis(wires, junctions, contacts, currents,
                           [&](const SlabSource& source, SlabAngleRule rule, complexd current) {
                               UtdField acc{};
                               AddSlabEdgeRays(source, p, rule, acc);
                               if (onOrAbove) {
                                   utdmath::AddInPlace(
                                       acc, slabnear::IntegrateHalves(block, source, direct));
                               }
                               h[0] += current * acc[0];
                               h[1] += current * acc[1];
                               h[2] += current * acc[2];
                           });
    hx = prefactor * h[0];
    hy = prefactor * h[1];
    hz = prefactor * h[2];

    if (EngineSettings().HostEpsR == 1.0)
        return;
    static constexpr std::array<Integrand, 2> kVertical{NearHVerticalTermX, NearHVerticalTermY};
    const std::array<complexd, 2> s =
        slabnear::SumTopFaceHalves(block, wires, junctions, contacts, currents, kVertical);
    hx += surfaceFactor * s[0];
    hy += surfaceFactor * s[1];
}
