#include "engine/InputJudgement.h"

#include "engine/BlockFill.h"
#include "engine/InputImpedance.h"
#include "engine/LossTerms.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool PassiveModel(const WireList& wires, std::size_t sources, double frequency, bool takeLoads)
{
    if (sources != 1)
        return false;
    if (!takeLoads)
        return true;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get())
            if (l->Kind != LoadKind::PortMarker && LoadImpedance(*l, frequency).real() < 0.0)
                return false;
    return true;
}

double ModelResistanceBound(const WireList& wires, const ConnectList& junctions,
                            const GNDConnectList& contacts, const AppSettingsBlock& settings)
{
    const double eta = std::sqrt(kMu0 * settings.MediumMuR / (kEpsilon0 * settings.MediumEpsR));
    return UnresolvedResistanceBound(ModelUnknownCount(wires, junctions, contacts), eta);
}

InputResolution JudgeSourceImpedances(const WireList& wires, std::span<const complexd> impedances,
                                      double frequency, double bound, bool takeLoads)
{
    InputResolution judged;
    if (impedances.empty())
        return judged;
    const bool passive = PassiveModel(wires, impedances.size(), frequency, takeLoads);
    judged.firstSource = ResistanceResolved(impedances.front().real(), bound, passive);
    // Sources that draw no current at all take exactly no power: that input
    // power of 0 is a value, not noise (no reader forms a gain from it).
    judged.inputPower =
        std::any_of(impedances.begin(), impedances.end(),
                    [&](complexd z) { return ResistanceResolved(z.real(), bound, passive); }) ||
        std::all_of(impedances.begin(), impedances.end(),
                    [](complexd z) { return z.real() >= kZeroCurrentImpedance; });
    return judged;
}

bool InputPowerResolved(WireList& wires, std::uint16_t firstPortUnknown, const complexd* currents,
                        double frequency, double bound, bool takeLoads)
{
    std::size_t sources = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        sources += w->CountSources();
    std::vector<complexd> impedances(sources);
    InputImpedances(wires, firstPortUnknown, currents, frequency, impedances.data());
    return JudgeSourceImpedances(wires, impedances, frequency, bound, takeLoads).inputPower;
}
