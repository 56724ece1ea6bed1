#include "engine/InputJudgement.h"

#include "engine/BlockFill.h"
#include "engine/InputImpedance.h"
#include "engine/LossTerms.h"
#include "engine/PowerBudget.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
    const std::vector<double> bounds(impedances.size(), bound);
    return JudgeSourceImpedances(wires, impedances, frequency, bounds, takeLoads);
}

InputResolution JudgeSourceImpedances(const WireList& wires, std::span<const complexd> impedances,
                                      double frequency, std::span<const double> bounds,
                                      bool takeLoads)
{
    InputResolution judged;
    if (impedances.empty())
        return judged;
    const bool passive = PassiveModel(wires, impedances.size(), frequency, takeLoads);
    judged.firstSource = ResistanceResolved(impedances.front().real(), bounds.front(), passive);
    // Sources that draw no current at all take exactly no power: that input
    // power of 0 is a value, not noise (no reader forms a gain from it).
    bool some = false;
    for (std::size_t k = 0; k < impedances.size(); ++k)
        some = some || ResistanceResolved(impedances[k].real(), bounds[k], passive);
    judged.inputPower = some || std::all_of(impedances.begin(), impedances.end(), [](complexd z) {
                            return z.real() >= kZeroCurrentImpedance;
                        });
    return judged;
}

namespace {

// The largest |I|^2 over the structure's unknowns (those below the port
// unknowns).
double LargestCurrentSquared(const complexd* currents, std::uint16_t firstPortUnknown)
{
    double largest = 0.0;
    for (std::uint16_t k = 0; k < firstPortUnknown; ++k)
        largest = std::max(largest, std::norm(currents[k]));
    return largest;
}

}  // namespace

std::vector<double> SourceResistanceBounds(const WireList& wires, std::uint16_t firstPortUnknown,
                                           const complexd* currents, double bound)
{
    std::vector<double> bounds;
    const double largest = LargestCurrentSquared(currents, firstPortUnknown);
    std::size_t offset = 0;
    for (const Wire* w = wires.Head(); w != nullptr; offset += w->N, w = w->Next) {
        for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
            const WireLoad* marker = w->FindLoad(s->Segment);
            const double current =
                std::norm(SourceCurrent(*w, *s, offset, firstPortUnknown, currents));
            const bool port = marker != nullptr && marker->Kind == LoadKind::PortMarker;
            // A source without current has no resistance (ResistanceResolved).
            bounds.push_back(port && current > 0.0 ? std::max(bound, bound * (largest / current))
                                                   : bound);
        }
    }
    return bounds;
}

double PowerPrecision(std::size_t unknowns, const AppSettingsBlock& settings)
{
    const double sums = static_cast<double>(unknowns) * std::numeric_limits<double>::epsilon();
    return unknowns > settings.SizeThreshold ? sums + kSinglePrecisionImpedanceError : sums;
}

double RadiatedPowerNoise(const complexd* currents, std::uint16_t firstPortUnknown, double bound,
                          double precision, double inputPower, double lossPower)
{
    return bound * LargestCurrentSquared(currents, firstPortUnknown) +
           precision * (std::abs(inputPower) + std::abs(lossPower));
}

bool RadiatedPowerResolved(double inputPower, double lossPower, double noise)
{
    return inputPower - lossPower > noise;
}

InputResolution JudgeSolution(WireList& wires, std::uint16_t firstPortUnknown,
                              const complexd* currents, double frequency, double bound,
                              const AppSettingsBlock& settings)
{
    std::size_t sources = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        sources += w->CountSources();
    if (sources == 0 || settings.IncidentWave != 0)
        return {};
    std::vector<complexd> impedances(sources);
    InputImpedances(wires, firstPortUnknown, currents, frequency, impedances.data());
    InputResolution judged = JudgeSourceImpedances(
        wires, impedances, frequency,
        SourceResistanceBounds(wires, firstPortUnknown, currents, bound), settings.TakeLoads != 0);
    double input = 0.0;
    double loss = 0.0;
    PowerBudget(wires, firstPortUnknown, currents, frequency, input, loss, settings);
    judged.lossless = loss == 0.0;
    // Sources that draw no current give no power to judge.
    if (!judged.inputPower || (input == 0.0 && loss == 0.0))
        return judged;
    const double noise = RadiatedPowerNoise(
        currents, firstPortUnknown, bound, PowerPrecision(firstPortUnknown, settings), input, loss);
    judged.radiatedPower = RadiatedPowerResolved(input, loss, noise);
    // Where the structure loses nothing, the input power is the radiated
    // power, and carries its noise: seen through a line network, whose sums
    // round the source's resistance further, this judgement finds what the
    // source's bound does not (a 5 cm loop at 5 kHz behind a quarter wave).
    if (!judged.radiatedPower && judged.lossless) {
        judged.inputPower = false;
        judged.firstSource = judged.firstSource && sources > 1;
        judged.radiatedPower = true;
    }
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
    return JudgeSourceImpedances(wires, impedances, frequency,
                                 SourceResistanceBounds(wires, firstPortUnknown, currents, bound),
                                 takeLoads)
        .inputPower;
}
