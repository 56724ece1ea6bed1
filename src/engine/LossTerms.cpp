/*
 * Adds loss impedances to whatever the diagonal of z already holds. The three Add functions walk
 * the same wire list with a running offset that grows by N per wire, so the list order has to
 * match the numbering of the unknowns. They take their values from LoadImpedance or from the
 * formulas in Losses, and open an EngineSettingsScope first because some of those helpers read
 * EngineSettings() instead of a parameter. The functions share only z and can run in any order,
 * but calling one twice counts its loss twice.
 */
#include "engine/LossTerms.h"

#include "engine/EngineSettings.h"
#include "engine/Losses.h"
#include "model/Connections.h"
#include "model/Wire.h"
#include "model/WireList.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Straight lines, arcs, circles and helices have segments of equal length.
bool HasEqualSegments(const Wire& w)
{
    // AddConductorTerms uses the first segment's length for every basis of these kinds, so a kind
    // belongs here only if equal parameter steps give equal lengths. A kind left out merely takes
    // the loop that measures each basis.
    return w.Kind == WireKind::Linear || w.Kind == WireKind::ArcCurve ||
           w.Kind == WireKind::Circle || w.Kind == WireKind::Helix;
}

// The loss term of a point at `height` with the given vertical length and
// radius: inside the radial screen (RealGroundModel 2, x^2 + y^2 within the
// radial length) the screen's term, otherwise the plain ground's.
complexd GroundTerm(complexd zg, double k, double x, double y, double height, double length,
                    double radius)
{
    // The screen is a disc about the origin and its rim counts as inside: with RadialLength 10, a
    // point at (6, 8) gives 36 + 64 <= 100 and takes the screen's term.
    const bool screen =
        EngineSettings().RealGroundModel == 2 &&
        x * x + y * y <= EngineSettings().RadialLength * EngineSettings().RadialLength;
    if (screen)
        return RadialScreenLossTerm(zg, k, height, length, radius, EngineSettings().RadialCount,
                                    EngineSettings().RadialLength, EngineSettings().RadialRadius);
    return NearGroundLossTerm(zg, k, height, length, radius);
}

}  // namespace

complexd LoadImpedance(std::int32_t kind, double r, double lcx, double frequency)
{
    switch (kind) {
    case LoadKind::SeriesRL:
        return {r, kTwoPi * frequency * lcx};
    case LoadKind::SeriesRC:
        // This equals -1 / (2 pi f C): 1 nF at 1 MHz gives about -159 ohms. lcx is a divisor here
        // and must not be 0.
        return {r, -0.5 / (kPi * frequency * lcx)};
    case LoadKind::ResistanceReactance:
        // The reactance is used as given and does not change with frequency.
        return {r, lcx};
    default:
        return {0.0, 0.0};
    }
}

complexd LoadImpedance(const WireLoad& load, double frequency)
{
    const double w = kTwoPi * frequency;
    const double r = load.R, l = load.LCX, c = load.C;
    switch (load.Kind) {
    case LoadKind::SeriesRLC: {
        // A zero C is no capacitor (a short), not an open circuit.
        const double x = w * l - (c != 0.0 ? 1.0 / (w * c) : 0.0);
        return {r, x};
    }
    case LoadKind::ParallelRLC: {
        // Branches of value 0 are absent; with none at all there is no load.
        complexd y{};
        if (r != 0.0)
            y += 1.0 / r;
        if (l != 0.0)
            y += complexd(0.0, -1.0 / (w * l));
        // C needs no test of its own because a zero C adds zero admittance, whereas R and L are
        // divisors.
        y += complexd(0.0, w * c);
        // The comparison keeps a record without branches from dividing by zero. With R = 50 alone,
        // y is 0.02 and the result is 50 ohms.
        return y == complexd{} ? complexd{} : 1.0 / y;
    }
    default:
        // l is passed on as lcx, so its meaning (inductance, capacitance or reactance) depends on
        // Kind.
        return LoadImpedance(load.Kind, r, l, frequency);
    }
}

template <class T>
void AddLoadTerms(const WireList& wires, std::uint16_t n, T* z, const AppSettingsBlock& settings)
{
    const EngineSettingsScope scope(settings);
    const double f = settings.RunFrequency;
    std::size_t first = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get()) {
            // A segment number at or past N would land on an unknown of something else: with N = 5
            // on the first wire, segment 5 would load the second wire's first basis.
            if (l->Kind == LoadKind::PortMarker || l->Segment >= w->N)
                continue;
            // Several loads on one segment add up, as impedances in series. Segment 2 of a second
            // wire that follows one with N = 5 goes to unknown 7.
            AddToDiagonal(z, n, first + l->Segment, LoadImpedance(*l, f));
        }
        first += w->N;
    }
}

// Finds one impedance per metre for each wire, then multiplies it by the length that each basis of
// the wire stands for.
template <class T>
void AddConductorTerms(const WireList& wires, std::uint16_t n, T* z,
                       std::span<const double> conductorRadii, const AppSettingsBlock& settings)
{
    const EngineSettingsScope scope(settings);
    const bool resistivity = settings.TakeResistivity != 0;
    const bool coating = settings.TakeCoating != 0;
    if (!resistivity && !coating)
        return;
    const double f = settings.RunFrequency;
    std::size_t first = 0;
    std::size_t index = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++index) {
        const double r =
            index < conductorRadii.size() ? conductorRadii[index] : w->EquivalentRadius;
        complexd zs;
        if (resistivity && !coating) {
            zs = SkinEffectImpedance(f, w->Resistivity, r);
        } else if (!resistivity) {
            // Without resistivity the conductor counts as perfect, so its inner impedance is 0 and
            // only the coating's reactance remains.
            zs = CoatingImpedance(f, complexd(0.0, 0.0), w->CoatingPermittivity,
                                  w->CoatingPermeability, w->CoatingThickness, r);
        } else {
            // The conductor comes first because its impedance is an input of the coating formula;
            // the two are not simply summed.
            const complexd zc = SkinEffectImpedance(f, w->Resistivity, r);
            zs = CoatingImpedance(f, zc, w->CoatingPermittivity, w->CoatingPermeability,
                                  w->CoatingThickness, r);
        }
        const double t0 = w->T0;
        const double dt = w->Step;
        if (HasEqualSegments(*w)) {
            const complexd term = zs * w->LengthBetween(t0, t0 + dt);
            for (std::uint16_t s = 0; s < w->N; ++s)
                AddToDiagonal(z, n, first + s, term);
        } else {
            for (std::uint16_t s = 0; s < w->N; ++s) {
                // Basis s peaks at t0 + (s + 1) * dt, so its length runs half a step to either
                // side: basis 0 covers 0.5 to 1.5 steps.
                const double length = w->LengthBetween(t0 + (s + 0.5) * dt, t0 + (s + 1.5) * dt);
                AddToDiagonal(z, n, first + s, zs * length);
            }
        }
        first += w->N;
    }
}

template <class T>
void AddGroundLossTerms(const WireList& wires, const ConnectList& junctions,
                        const GNDConnectList& contacts, std::uint16_t n, T* z,
                        const AppSettingsBlock& settings)
{
    const EngineSettingsScope scope(settings);
    if (settings.EnvironmentKind != 2 || settings.RealGroundModel == 1 || settings.ZeroOhmGNDs != 0)
        return;
    const double k = settings.WaveNumber;
    // Half a wavelength, the height from which a basis gets no ground loss. The plain ground's
    // term has faded to almost nothing there, and the radial screen's formula takes a square root
    // that needs a smaller height.
    const double halfWave = kPi / k;
    const complexd zg = GroundSurfaceImpedance(k, settings.GroundConductivity, settings.GroundEpsR);

    // Wire bases, at their peaks.
    std::size_t first = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        for (std::uint16_t s = 0; s < w->N; ++s) {
            double x, y, zc, dx, dy, dz;
            w->PointTangentAt(w->T0 + (s + 1.0) * w->Step, x, y, zc, dx, dy, dz);
            // A height of 0 must stay out, since the loss functions would treat it as a ground
            // contact. A horizontal tangent has no vertical length and would add 0 anyway.
            if (0.0 < zc && zc < halfWave && dz != 0.0)
                AddToDiagonal(
                    z, n, first + s,
                    GroundTerm(zg, k, x, y, zc, std::abs(dz) * w->Step, w->EquivalentRadius));
        }
        first += w->N;
    }
    // First unknown of the junctions. Wires with N = 5 and 7 put it at 12, and three junctions
    // then put the first ground contact at 15.
    const std::size_t wirePart = first;

    // Junction bases, at the junction.
    std::size_t index = 0;
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next, ++index) {
        const Wire* a = c->WireA;
        const Wire* b = c->WireB;
        double x, y, zc, dx, dy, dz1, dz2;
        // Both calls write x, y and zc, so the position used is that of wire B's end, which meets
        // wire A's at the junction. Only the vertical tangents are kept apart.
        a->PointTangentAt(c->EndA == 0 ? a->T0 : a->T1, x, y, zc, dx, dy, dz1);
        b->PointTangentAt(c->EndB == 0 ? b->T0 : b->T1, x, y, zc, dx, dy, dz2);
        // One sloping wire is enough for a term. The vertical length is the mean of both sides: a
        // vertical wire with |dz| * Step = 0.2 joined to a horizontal one gives 0.1.
        if (0.0 < zc && zc < halfWave && (dz1 != 0.0 || dz2 != 0.0))
            AddToDiagonal(z, n, wirePart + index,
                          GroundTerm(zg, k, x, y, zc,
                                     (std::abs(dz1) * a->Step + std::abs(dz2) * b->Step) * 0.5,
                                     (a->EquivalentRadius + b->EquivalentRadius) * 0.5));
    }
    // index has also counted the junctions that were skipped, so it equals the number of junction
    // unknowns.
    const std::size_t junctionPart = wirePart + index;

    // Ground contacts.
    index = 0;
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next, ++index) {
        const Wire* w = g->GroundedWire;
        double x = 0.0, y = 0.0;
        // The position matters only for the screen test in GroundTerm, so plain ground does
        // without it.
        if (settings.RealGroundModel == 2) {
            double zc, dx, dy, dz;
            w->PointTangentAt(g->End == 0 ? w->T0 : w->T1, x, y, zc, dx, dy, dz);
        }
        // Height 0 selects the contact formulas, which do not use the length.
        AddToDiagonal(z, n, junctionPart + index,
                      GroundTerm(zg, k, x, y, 0.0, 0.0, w->EquivalentRadius));
    }
}

// The templates are defined in this file only, so each element type that callers use must be
// instantiated here.
template void AddLoadTerms<complexd>(const WireList&, std::uint16_t, complexd*,
                                     const AppSettingsBlock&);
template void AddLoadTerms<complexf>(const WireList&, std::uint16_t, complexf*,
                                     const AppSettingsBlock&);
template void AddConductorTerms<complexd>(const WireList&, std::uint16_t, complexd*,
                                          std::span<const double>, const AppSettingsBlock&);
template void AddConductorTerms<complexf>(const WireList&, std::uint16_t, complexf*,
                                          std::span<const double>, const AppSettingsBlock&);
template void AddGroundLossTerms<complexd>(const WireList&, const ConnectList&,
                                           const GNDConnectList&, std::uint16_t, complexd*,
                                           const AppSettingsBlock&);
template void AddGroundLossTerms<complexf>(const WireList&, const ConnectList&,
                                           const GNDConnectList&, std::uint16_t, complexf*,
                                           const AppSettingsBlock&);
