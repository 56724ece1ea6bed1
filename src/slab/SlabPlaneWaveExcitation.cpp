// Right-hand side of an incident plane wave over the finite slab.
//
// Every entry is the tangential incident field integrated along its basis:
// the field of an infinite grounded slab (direct and slab-reflected, the
// run's incident integrand, three-point Gauss-Legendre), left out when the
// wave arrives from below the horizon, plus the field that the four edges of
// the ground plane diffract (SlabPlaneWave.h), taken at one point of the
// basis and weighted by the basis's parameter interval and tangent there.
#include <cstddef>

#include "engine/EngineSettings.h"
#include "engine/IncidentWave.h"
#include "engine/Quadrature.h"
#include "engine/SpecialFunctions.h"
#include "model/Connections.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "slab/SlabPlaneWave.h"
#include "slab/SlabTerms.h"

namespace {

inline void Store(complexd& target, complexd value) { target = value; }
inline void Store(complexf& target, complexd value) { target = complexf(value); }

struct WireSample {
    UtdVector point{};
    UtdVector tangent{};  // dP/dt, not normalised
};

WireSample SampleAt(const Wire* w, double t)
{
    WireSample s;
    w->PointTangentAt(t, s.point[0], s.point[1], s.point[2], s.tangent[0], s.tangent[1],
                      s.tangent[2]);
    return s;
}

// S(T) = Ex Tx + Ey Ty + Ez Tz
complexd Project(const UtdField& f, const UtdVector& t)
{
    return f[0] * t[0] + f[1] * t[1] + f[2] * t[2];
}

complexd Integral(Integrand f, const Wire* w, double a, double b)
{
    IncidentParams.IntegrandWire = w;
    return GaussLegendre3(f, a, b);
}

// Parameter of a wire's end: its start for flag 0, its end otherwise.
double EndParameter(const Wire* w, std::int32_t end) { return end == 0 ? w->T0 : w->T1; }

// Integral over the half step of wire w next to its end, first bound first.
complexd EndHalfIntegral(Integrand f, const Wire* w, std::int32_t end)
{
    const double h = w->Step / 2.0;
    if (end == 0)
        return Integral(f, w, w->T0, w->T0 + h);
    return Integral(f, w, w->T1 - h, w->T1);
}

template <class C>
void FillSlabExcitation(const WireList& wires, const ConnectList& junctions,
                        const GNDConnectList& contacts, C* excitation, double scale)
{
    const AppSettingsBlock& a = EngineSettings();
    Integrand f = IncidentParams.IncidentIntegrand;
    if (f == nullptr)
        f = IncidentIntegrandFor(a.EnvironmentKind);
    complexd ePhi;
    complexd eTheta;
    PolarizationEllipse(a.IncidentEMajor, a.IncidentAxialRatio, a.IncidentGamma, a.IncidentPhaseRef,
                        ePhi, eTheta);
    SetIncidentWave(a.IncidentPhi, a.IncidentTheta, ePhi, eTheta);
    const SlabPlaneWave wave = SlabPlaneWaveSetup(ePhi, eTheta);
    // The infinite-slab part only for a wave from above the horizon.
    const bool direct = IncidentParams.DirZ >= 0.0;

    std::size_t m = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        IncidentParams.IntegrandWire = w;
        const double step = w->Step;
        for (std::uint16_t i = 0; i < w->N; ++i, ++m) {
            const double ta = w->T0 + (i + 0.5) * step;
            const double tb = w->T0 + (i + 1.5) * step;
            const WireSample p = SampleAt(w, (ta + tb) / 2.0);
            const complexd diffracted =
                step * Project(SlabPlaneWaveDiffractedField(wave, p.point), p.tangent);
            Store(excitation[m],
                  scale * (direct ? GaussLegendre3(f, ta, tb) + diffracted : diffracted));
        }
    }

    // Junction bases: the current runs along wire a into the junction and on
    // along wire b, so a half counts +1 where that is its wire's direction of
    // increasing parameter (wire a ending, wire b starting at the junction).
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next, ++m) {
        const Wire* wa = c->WireA;
        const Wire* wb = c->WireB;
        const double sa = c->EndA == 0 ? -1.0 : 1.0;
        const double sb = c->EndB == 0 ? 1.0 : -1.0;
        const WireSample pa = SampleAt(wa, EndParameter(wa, c->EndA));
        const UtdField sum = SlabPlaneWaveDiffractedField(wave, pa.point);
        complexd integrals(0.0, 0.0);
        if (direct) {
            const complexd ga = EndHalfIntegral(f, wa, c->EndA);
            const complexd gb = EndHalfIntegral(f, wb, c->EndB);
            integrals = sa * ga + sb * gb;
        }
        const WireSample pb = SampleAt(wb, EndParameter(wb, c->EndB));
        const complexd entry = integrals + sa * (wa->Step / 2.0) * Project(sum, pa.tangent) +
                               sb * (wb->Step / 2.0) * Project(sum, pb.tangent);
        Store(excitation[m], scale * entry);
    }

    // Ground-contact bases: the half step next to the grounded end, its current
    // flowing into the contact; the diffracted part taken at the contact. The
    // contact lies on the ground plane, where the diffracted field differs
    // between the two faces: the end point is put on the plane exactly, which
    // the edge geometry counts as the top face the wire stands on, so that a
    // rounding of its height (a wire ending rather than starting there) cannot
    // flip the field to the underside.
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next, ++m) {
        const Wire* w = g->GroundedWire;
        const double half = w->Step / 2.0;
        WireSample p = SampleAt(w, EndParameter(w, g->End));
        p.point[2] = a.GroundZ;
        const complexd diffracted =
            half * Project(SlabPlaneWaveDiffractedField(wave, p.point), p.tangent);
        complexd value;
        if (g->End != 0) {
            value = direct ? EndHalfIntegral(f, w, 1) + diffracted : diffracted;
        } else {
            value = direct ? NegateComplex(EndHalfIntegral(f, w, 0)) - diffracted : -diffracted;
        }
        Store(excitation[m], scale * (2.0 * value));
    }
}

}  // namespace

void FillSlabExcitationVector(const WireList& wires, const ConnectList& junctions,
                              const GNDConnectList& contacts, complexd* excitation, double scale)
{
    FillSlabExcitation(wires, junctions, contacts, excitation, scale);
}

void FillSlabExcitationVectorSingle(const WireList& wires, const ConnectList& junctions,
                                    const GNDConnectList& contacts, complexf* excitation,
                                    double scale)
{
    FillSlabExcitation(wires, junctions, contacts, excitation, scale);
}
