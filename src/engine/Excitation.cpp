/*
 * Fills the right-hand side of the linear system in double or single precision and picks the power
 * of two it is scaled by. The two public fill routines make the caller's settings current for the
 * thread and then take one of three ways: discrete sources, a finite slab's own routine, or
 * integrals of the incident field over the bases. The incident way needs an order of calls:
 * polarisation and direction are set first, then the wire goes into IncidentParams before each
 * quadrature.
 */
#include "engine/Excitation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/EngineSettings.h"
#include "engine/IncidentWave.h"
#include "engine/InputImpedance.h"
#include "engine/LinearSolve.h"
#include "engine/Quadrature.h"
#include "model/Connections.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "slab/SlabTerms.h"

namespace {

// The excitation value of a discrete source at frequency f: its voltage, or
// its internal impedance times its current.
complexd SourceValue(const WireSource& s, double f)
{
    // A e^(j phase) with the phase in radians: amplitude 2 and phase pi/2 give 2j, and a current
    // source behind 50 ohms then yields 100j.
    const complexd drive = s.Amplitude * complexd(std::cos(s.Phase), std::sin(s.Phase));
    return s.Kind == SourceKind::Voltage ? drive : SourceInternalImpedance(s, f) * drive;
}

// The N entries are cleared first, so unknowns without a source, junctions and contacts among
// them, stay 0.
template <class C>
void FillDiscreteSources(WireList& wires, std::uint16_t N, C* block, C* excitation,
                         std::uint8_t addImpedance, double scale)
{
    for (std::size_t i = 0; i < N; ++i)
        excitation[i] = C(0.0, 0.0);
    const double f = EngineSettings().RunFrequency;
    std::size_t first = 0;  // first unknown of the wire
    for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
            const complexd zs = SourceInternalImpedance(*s, f);
            // Set before the range checks and without the scale, so the source keeps its own
            // voltage even when no entry is written for it.
            s->Excitation = SourceValue(*s, f);
            // The wire model refuses a source on a segment the wire does not have;
            // should one get here all the same, it must not write past the wire's
            // own unknowns (or past the vector).
            if (s->Segment >= w->N)
                continue;
            // With wires of 5 and 7 unknowns, segment 2 of the second wire is unknown 5 + 2 = 7.
            const std::size_t m = first + s->Segment;
            if (m >= N)
                continue;
            // Only the vector takes the scale; zs goes to the diagonal unscaled, because the
            // matrix must not change with the strength of the sources.
            StoreElement(excitation[m], scale * s->Excitation);
            if (addImpedance != 0 && block != nullptr)
                AddToElement(block[ZIndex(m, m, N)], zs);
        }
        first += w->N;
    }
}

// GaussLegendre3 of the run's incident integrand over [a, b] on wire `w`.
complexd IncidentIntegral(Integrand f, const Wire* w, double a, double b)
{
    IncidentParams.IntegrandWire = w;
    return GaussLegendre3(f, a, b);
}

// The end half-segment of a wire at its start (end 0) or its end (end 1).
complexd EndHalfIntegral(Integrand f, const Wire* w, std::int32_t end)
{
    const double h = w->Step;
    if (end == 0)
        return IncidentIntegral(f, w, w->T0, w->T0 + h / 2.0);
    return IncidentIntegral(f, w, w->T1 - h / 2.0, w->T1);
}

template <class C>
void FillIncidentWave(const WireList& wires, const ConnectList& junctions,
                      const GNDConnectList& contacts, std::uint16_t N, C* excitation, double scale)
{
    const AppSettingsBlock& a = EngineSettings();
    complexd ePhi, eTheta;
    PolarizationEllipse(a.IncidentEMajor, a.IncidentAxialRatio, a.IncidentGamma, a.IncidentPhaseRef,
                        ePhi, eTheta);
    SetIncidentWave(a.IncidentPhi, a.IncidentTheta, ePhi, eTheta);
    Integrand f = IncidentParams.IncidentIntegrand;
    if (f == nullptr)
        f = IncidentIntegrandFor(a.EnvironmentKind);

    // m counts on through the three loops below, which gives the order wire bases, junctions,
    // contacts; entries at or past N are dropped.
    std::size_t m = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        const double h = w->Step;
        for (std::uint16_t i = 0; i < w->N; ++i, ++m) {
            // Each wire basis is integrated over one step centred on T0 + (i + 1) h: with T0 = 0
            // and h = 1, basis 0 takes 0.5 to 1.5. The half steps left at the ends belong to
            // junctions and contacts.
            const complexd v = IncidentIntegral(f, w, w->T0 + (i + 0.5) * h, w->T0 + (i + 1.5) * h);
            if (m < N)
                StoreElement(excitation[m], scale * v);
        }
    }
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next, ++m) {
        const complexd ia = EndHalfIntegral(f, c->WireA, c->EndA);
        const complexd ib = EndHalfIntegral(f, c->WireB, c->EndB);
        // Along wire a into the junction, then along wire b away from it.
        const complexd v = (c->EndA == 0 ? -ia : ia) + (c->EndB == 0 ? ib : -ib);
        if (m < N)
            StoreElement(excitation[m], scale * v);
    }
    // The half segment counts twice, and the sign makes the direction into the ground positive:
    // end 1 adds, end 0 subtracts.
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next, ++m) {
        const complexd v = EndHalfIntegral(f, g->GroundedWire, g->End);
        if (m < N)
            StoreElement(excitation[m], scale * (g->End == 0 ? -2.0 * v : 2.0 * v));
    }
}

}  // namespace

void FillExcitationVector(WireList& wires, const ConnectList& junctions,
                          const GNDConnectList& contacts, std::uint16_t N, complexd* block,
                          complexd* excitation, std::uint8_t addImpedance,
                          const AppSettingsBlock& settings, double scale)
{
    // Has to stand before the fill calls: they read EngineSettings(), which aborts on a thread
    // other than the main one when no block is current.
    const EngineSettingsScope scope(settings);
    if (settings.IncidentWave == 0) {
        FillDiscreteSources(wires, N, block, excitation, addImpedance, scale);
    } else if (settings.EnvironmentKind == 3 && settings.FiniteSlab == 1) {
        FillSlabExcitationVector(wires, junctions, contacts, excitation, scale);
    } else {
        FillIncidentWave(wires, junctions, contacts, N, excitation, scale);
    }
}

void FillExcitationVectorSingle(WireList& wires, const ConnectList& junctions,
                                const GNDConnectList& contacts, std::uint16_t N, complexf* block,
                                complexf* excitation, std::uint8_t addImpedance,
                                const AppSettingsBlock& settings, double scale)
{
    const EngineSettingsScope scope(settings);
    if (settings.IncidentWave == 0) {
        FillDiscreteSources(wires, N, block, excitation, addImpedance, scale);
    } else if (settings.EnvironmentKind == 3 && settings.FiniteSlab == 1) {
        FillSlabExcitationVectorSingle(wires, junctions, contacts, excitation, scale);
    } else {
        FillIncidentWave(wires, junctions, contacts, N, excitation, scale);
    }
}

double ExcitationScale(const WireList& wires, const AppSettingsBlock& settings)
{
    double largest = 0.0;
    const auto widen = [&largest](complexd v) {
        largest = std::max({largest, std::abs(v.real()), std::abs(v.imag())});
    };
    if (settings.IncidentWave == 0) {
        for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
            for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
                widen(SourceValue(*s, settings.RunFrequency));
                // A current source on a line port gives its current to the
                // port (the run set its internal impedance to 0).
                const WireLoad* marker = w->FindLoad(s->Segment);
                // The excitation value is Zs times the current, hence 0 at such a port, so the
                // current itself has to be measured.
                if (s->Kind == SourceKind::Current && marker != nullptr &&
                    marker->Kind == LoadKind::PortMarker)
                    widen(std::polar(s->Amplitude, s->Phase));
            }
    } else {
        double longest = 0.0;
        for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
            if (w->N > 0)
                longest = std::max(longest, w->Length() / w->N);
        widen(std::abs(settings.IncidentEMajor) *
              std::max(1.0, std::abs(settings.IncidentAxialRatio)) * longest);
    }
    if (!(largest > 0.0) || !std::isfinite(largest))
        return 1.0;
    // ilogb is the floor of log2: 5 gives 2 and the scale 0.25, so 5 becomes 1.25. Within the
    // normal range a power of two shifts only the exponent, so no digits are lost.
    const int exponent = std::clamp(std::ilogb(largest), -1000, 1000);
    return std::ldexp(1.0, -exponent);
}
