// Input power of the sources and power lost in the structure, from a solved
// current vector.
#include "engine/PowerBudget.h"

#include <cstddef>
#include <cstdlib>

#include "engine/EngineSettings.h"
#include "engine/InputImpedance.h"
#include "engine/LossTerms.h"
#include "engine/Losses.h"
#include "model/Wire.h"
#include "model/WireList.h"

namespace {

// Series impedance per metre of a wire's conductor and coating, by the loss
// options in force.
complexd ConductorImpedance(const Wire& w, double frequency)
{
    const bool resistivity = EngineSettings().TakeResistivity != 0;
    const bool coating = EngineSettings().TakeCoating != 0;
    const double a = w.EquivalentRadius;
    // With resistivity off, the coating formula still runs, on an inner impedance of zero.
    const complexd inner =
        resistivity ? SkinEffectImpedance(frequency, w.Resistivity, a) : complexd(0.0, 0.0);
    if (!coating)
        return inner;
    return CoatingImpedance(frequency, inner, w.CoatingPermittivity, w.CoatingPermeability,
                            w.CoatingThickness, a);
}

// Straight lines, arcs, circles and helices have segments of equal length.
bool HasEqualSegments(const Wire& w)
{
    return w.Kind == WireKind::Linear || w.Kind == WireKind::ArcCurve ||
           w.Kind == WireKind::Circle || w.Kind == WireKind::Helix;
}

}  // namespace

// Walks the wires in list order, with `offset` as the index of the current wire's first entry in
// `currents`. Each wire takes N entries: after wires of 9 and 7, a third starts at 16. The
// currents must therefore be in the order of the list.
void PowerBudget(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                 double frequency, double& inputPower, double& lossPower,
                 const AppSettingsBlock& settings)
{
    // ConductorImpedance reads its options through EngineSettings() and not from a parameter, so
    // the scope has to stand before the loop.
    const EngineSettingsScope scope(settings);
    inputPower = 0.0;
    lossPower = 0.0;
    std::size_t offset = 0;
    for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        if (settings.IncidentWave == 0) {
            // EvaluateSource takes a source on a driven port with Zs = 0, as the run solved it.
            for (WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
                const SourceDrive d =
                    EvaluateSource(*w, *s, offset, firstPortUnknown, currents, frequency);
                // The next step divides by this current.
                if (d.current == complexd(0.0, 0.0))
                    continue;
                // Taking off the source's own series impedance leaves the resistance that the
                // structure shows: 100 V, 1 A and 50 ohm in series leave 50 ohm. For a port source
                // the amplitude takes the place of the current in the power, so amplitude 2 would
                // give 200 W.
                const double r = (d.voltage / d.current - d.impedance).real();
                inputPower +=
                    d.portSource ? r * s->Amplitude * s->Amplitude : r * std::norm(d.current);
            }
        }

        if (settings.TakeLoads != 0) {
            for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get()) {
                if (l->Kind == LoadKind::PortMarker)
                    continue;
                // The load's segment counts from the start of its wire. Only resistance loses
                // power: 2 A through 5 + j100 ohm adds 20 W.
                lossPower +=
                    std::norm(currents[offset + l->Segment]) * LoadImpedance(*l, frequency).real();
            }
        }

        if (settings.TakeResistivity != 0 || settings.TakeCoating != 0) {
            const complexd perMetre = ConductorImpedance(*w, frequency);
            const double step = w->Step;
            if (HasEqualSegments(*w)) {
                const double r = (perMetre * w->LengthBetween(w->T0, w->T0 + step)).real();
                for (std::uint16_t i = 0; i < w->N; ++i)
                    lossPower += std::norm(currents[offset + i]) * r;
            } else {
                for (std::uint16_t i = 0; i < w->N; ++i) {
                    // Current i belongs to the stretch centred on T0 + (i + 1) step, half a step
                    // to each side. With T0 = 0 and a step of 0.1, the first runs from 0.05 to
                    // 0.15. Each is measured on its own, since equal parameter steps need not give
                    // equal lengths here.
                    const double length =
                        w->LengthBetween(w->T0 + (i + 0.5) * step, w->T0 + (i + 1.5) * step);
                    lossPower += std::norm(currents[offset + i]) * (perMetre * length).real();
                }
            }
        }
        offset += w->N;
    }
}
