#include "results/InputResolution.h"

#include "engine/BlockFill.h"
#include "engine/InputImpedance.h"
#include "engine/LossTerms.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "files/WorkResultFiles.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "results/ResultText.h"
#include "settings/AppSettings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace {

// Whether the model takes power at its only source: one source, and no load
// (where loads are taken) of negative resistance at `frequency`.
bool PassiveModel(std::size_t sources, double frequency)
{
    if (sources != 1)
        return false;
    if (AppSettings.TakeLoads == 0)
        return true;
    for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get())
            if (l->Kind != LoadKind::PortMarker && LoadImpedance(*l, frequency).real() < 0.0)
                return false;
    return true;
}

// Whether [start, stop] covers [from, to] to within a thousandth of a degree.
bool Covers(double start, double stop, double from, double to)
{
    constexpr double kSlack = 1e-3 * std::numbers::pi / 180.0;
    const double lo = std::min(start, stop);
    const double hi = std::max(start, stop);
    return lo <= from + kSlack && hi >= to - kSlack;
}

}  // namespace

double ModelResistanceBound()
{
    const AppSettingsBlock& s = AppSettings;
    const double eta = std::sqrt(kMu0 * s.MediumMuR / (kEpsilon0 * s.MediumEpsR));
    return UnresolvedResistanceBound(
        ModelUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList), eta);
}

InputResolution JudgeInputs(std::span<const complexd> impedances, double frequency, double bound)
{
    InputResolution judged;
    if (impedances.empty())
        return judged;
    const bool passive = PassiveModel(impedances.size(), frequency);
    judged.firstSource = ResistanceResolved(impedances.front().real(), bound, passive);
    judged.inputPower = std::any_of(impedances.begin(), impedances.end(), [&](complexd z) {
        return ResistanceResolved(z.real(), bound, passive);
    });
    return judged;
}

std::vector<InputResolution> JudgeRunInputs()
{
    const AppSettingsBlock& s = AppSettings;
    const std::size_t count = std::min<std::size_t>(s.FrequencyCount, s.Frequencies.size());
    const std::size_t sources = SourceCount();
    std::vector<InputResolution> judged(count);
    if (sources == 0 || s.IncidentWave != 0)
        return judged;
    try {
        const std::uint16_t n = ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                                   *ModelGNDConnectList, *ModelTransLineList);
        const auto firstPort = static_cast<std::uint16_t>(n - ModelTransLineList->PortUnknowns);
        std::vector<complexd> currents(n);
        std::vector<complexd> impedances(sources);
        std::ifstream file = OpenResultFile(ResultFileName::Current);
        platform::BinaryReader in(file);
        const double bound = ModelResistanceBound();
        for (std::size_t f = 0; f < count; ++f) {
            if (!ReadComplexRecord(in, static_cast<std::uint16_t>(f), n, 1, currents))
                break;
            InputImpedances(*ModelWireList, firstPort, currents.data(), s.Frequencies[f],
                            impedances.data());
            judged[f] = JudgeInputs(impedances, s.Frequencies[f], bound);
        }
    } catch (const std::exception&) {
        // The frequencies not read keep their numbers.
    }
    return judged;
}

QString UnresolvedInputNote(const std::vector<InputResolution>& judged)
{
    const AppSettingsBlock& s = AppSettings;
    QStringList frequencies;
    for (std::size_t f = 0; f < judged.size() && f < s.Frequencies.size(); ++f)
        if (!judged[f].firstSource || !judged[f].inputPower)
            frequencies << FloatToText(s.Frequencies[f] * s.FrequencyUnitFactor);
    if (frequencies.isEmpty())
        return {};
    return QStringLiteral("Input resistance below what the solve resolves (%1 Ohm) at %2 %3: "
                          "no input power, gain, efficiency, VSWR or S11 is shown there, and the "
                          "directivity is formed from the power the far-field sphere collects "
                          "where the far-field grid covers the sphere.")
        .arg(Number(ModelResistanceBound()), frequencies.join(QStringLiteral(", ")),
             QString::fromLatin1(s.FrequencyUnitText));
}

bool FarFieldCoversSphere()
{
    const AppSettingsBlock& s = AppSettings;
    const bool wholeSphere = s.EnvironmentKind == 0 || (s.EnvironmentKind == 3 && s.FiniteSlab);
    const double thetaEnd = wholeSphere ? std::numbers::pi : 0.5 * std::numbers::pi;
    return s.FarFieldOption == 0 && Covers(s.ThetaStart, s.ThetaStop, 0.0, thetaEnd) &&
           Covers(s.PhiStart, s.PhiStop, s.PhiStart, s.PhiStart + 2.0 * std::numbers::pi);
}
