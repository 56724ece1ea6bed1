#include "results/InputResolution.h"

#include "engine/InputImpedance.h"
#include "engine/PowerBudget.h"
#include "engine/SphereQuadrature.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "files/WorkResultFiles.h"
#include "model/Arrays.h"
#include "model/GroundEnds.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "results/FarFieldFigures.h"
#include "results/ResultText.h"
#include "settings/AppSettings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <numbers>

double ModelResistanceBound()
{
    return ModelResistanceBound(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                                AppSettings);
}

ImpedanceError FirstSourceImpedanceError(const complexd* currents, std::uint16_t firstPort,
                                         double frequency, double bound)
{
    const std::vector<ImpedanceError> errors =
        InputImpedanceErrors(*ModelWireList, firstPort, currents, frequency, bound, AppSettings, 1);
    return errors.empty() ? ImpedanceError{} : errors.front();
}

namespace {

// Reads the far-field record of the run's frequency `frequency` where the far
// field is done; false without one.
bool ReadSphereRecord(double frequency, PowerRecord& record)
{
    const AppSettingsBlock& s = AppSettings;
    if (s.FarFieldDone == 0)
        return false;
    const std::size_t count = std::min<std::size_t>(s.FrequencyCount, s.Frequencies.size());
    const auto at = std::find(s.Frequencies.begin(), s.Frequencies.begin() + count, frequency);
    if (at == s.Frequencies.begin() + count)
        return false;
    std::ifstream file(WorkFolderFile(ResultFileName::Poynting), std::ios::binary);
    if (!file.is_open())
        return false;
    platform::BinaryReader in(file);
    return ReadPowerRecord(in, static_cast<std::uint16_t>(at - s.Frequencies.begin()), record);
}

// Whether the far field of the model in force vanishes whatever its
// currents: over a perfect ground every wire lies in the ground plane,
// where its image carries the opposite current in the same place. The
// far-field record says so where the far field is computed (a peak density
// of 0); before, this does.
bool EveryWireInGroundPlane()
{
    const AppSettingsBlock& s = AppSettings;
    if (s.EnvironmentKind != 1 || ModelWireList->Head() == nullptr)
        return false;
    for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
        if (!WireInGroundPlane(*w, s.GroundZ))
            return false;
    return true;
}

}  // namespace

void TakeSphereVerdict(InputResolution& judged, const PowerRecord& record, std::uint16_t firstPort,
                       const complexd* currents, double frequency)
{
    if (!(record.PeakDensity > 0.0)) {
        judged.farFieldNone = true;
        return;
    }
    if (SphereNotConverged(record)) {
        judged.sphereUnconverged = true;
        return;
    }
    if (!RadiatedFromCircuit()) {
        // The radiated power is the sphere's, which converged to
        // kSphereTolerance of itself: held to the input power, that the
        // record carries where it is resolved.
        const double r = AppSettings.FarFieldDistance;
        const double sphere = 4.0 * std::numbers::pi * (r * r) * record.AverageDensity;
        if (judged.inputPower && record.InputPower > 0.0 &&
            SphereExceedsInput(sphere, kSphereTolerance * sphere, record.InputPower,
                               judged.inputNoise))
            judged.sphereExceedsInput = true;
        return;
    }
    if (!judged.inputPower || !judged.radiatedPower)
        return;
    if (record.InputPower != 0.0 && record.StructureLoss == record.InputPower) {
        judged.radiatedPower = false;
        judged.balance = true;
        return;
    }
    if (record.InputPower != 0.0 || !judged.lossless)
        return;
    // A model without loss whose input power the currents resolve, written
    // as none: the sphere's power contradicted it, so its sources'
    // resistances are in doubt.
    double input = 0.0;
    double loss = 0.0;
    PowerBudget(*ModelWireList, firstPort, currents, frequency, input, loss, AppSettings);
    if (input == 0.0)
        return;
    judged.inputPower = false;
    judged.firstSource = false;
    judged.balance = true;
}

InputResolution JudgeInputs(std::span<const complexd> impedances, const complexd* currents,
                            std::uint16_t firstPort, double frequency, double bound)
{
    if (impedances.empty())
        return {};
    InputResolution judged =
        JudgeSolution(*ModelWireList, firstPort, currents, frequency, bound, AppSettings);
    PowerRecord record;
    if (AppSettings.IncidentWave == 0 && ReadSphereRecord(frequency, record))
        TakeSphereVerdict(judged, record, firstPort, currents, frequency);
    else if (EveryWireInGroundPlane())
        judged.farFieldNone = true;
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
        std::ifstream file = OpenResultFile(ResultFileName::Current);
        platform::BinaryReader in(file);
        // The far-field records, where the far field was computed: a record
        // whose loss equals its input power where the currents resolve
        // input minus loss was held to the sphere's power by the far-field
        // step (RadiatedPowerHeldToSphere); one whose sphere did not
        // converge, or whose sphere holds more than the input power, gives
        // no figures of the sphere's power (TakeSphereVerdict).
        std::ifstream powerFile;
        if (s.FarFieldDone != 0)
            powerFile.open(WorkFolderFile(ResultFileName::Poynting), std::ios::binary);
        platform::BinaryReader powerIn(powerFile);
        const double bound = ModelResistanceBound();
        const bool inPlane = EveryWireInGroundPlane();
        for (std::size_t f = 0; f < count; ++f) {
            if (!ReadComplexRecord(in, static_cast<std::uint16_t>(f), n, 1, currents))
                break;
            judged[f] = JudgeSolution(*ModelWireList, firstPort, currents.data(), s.Frequencies[f],
                                      bound, s);
            PowerRecord record;
            if (powerFile.is_open() &&
                ReadPowerRecord(powerIn, static_cast<std::uint16_t>(f), record))
                TakeSphereVerdict(judged[f], record, firstPort, currents.data(), s.Frequencies[f]);
            else if (inPlane)
                judged[f].farFieldNone = true;
        }
    } catch (const std::bad_alloc&) {
        throw;  // no unreadable file: the view says that the memory was refused
    } catch (const AllocationError&) {
        throw;
    } catch (const std::exception&) {
        // The frequencies not read keep their numbers.
    }
    return judged;
}

QString UnresolvedInputNote(const std::vector<InputResolution>& judged)
{
    const AppSettingsBlock& s = AppSettings;
    QStringList frequencies;
    QStringList vanished;
    QStringList summed;
    QStringList lossless;
    QStringList radiated;
    double bound = ModelResistanceBound();
    const bool circuit = RadiatedFromCircuit();
    const bool exact = s.EnvironmentKind == 0 || s.EnvironmentKind == 1;
    for (std::size_t f = 0; f < judged.size() && f < s.Frequencies.size(); ++f) {
        const QString text = FloatToText(s.Frequencies[f] * s.FrequencyUnitFactor);
        // A resistance the sphere's power contradicts has its own note
        // (SphereBalanceNote). Where the far field vanishes there is no
        // directivity to form from the sphere, nor a gain or efficiency.
        // A structure that takes power in a far field that loses nothing
        // has the sphere's power plus its loss for input power
        // (ShowPowerFigures).
        if ((!judged[f].firstSource || !judged[f].inputPower) && !judged[f].balance) {
            const bool sum = !judged[f].inputPower && circuit && exact && !judged[f].lossless &&
                             judged[f].structureLoss > 0.0;
            (judged[f].farFieldNone ? vanished : sum ? summed : frequencies) << text;
            bound = std::max(bound, judged[f].formingBound);
        }
        // Without a far field there is no directivity to be its gain
        // (SphereBalanceNote).
        if (!judged[f].inputPower && circuit && judged[f].lossless && !judged[f].farFieldNone)
            lossless << text;
        if (judged[f].inputPower && !judged[f].radiatedPower && circuit && !judged[f].balance)
            radiated << text;
    }
    const QString unit = QString::fromLatin1(s.FrequencyUnitText);
    QStringList notes;
    if (!frequencies.isEmpty())
        notes << (QString::fromLatin1(kUnresolvedResistanceWords) +
                  QStringLiteral(" at %2 %3: no input power, VSWR or S11 is shown there, nor a "
                                 "gain or efficiency formed from the input power, and the "
                                 "directivity is formed from the power the far-field sphere "
                                 "collects."))
                     .arg(Number(bound), frequencies.join(QStringLiteral(", ")), unit);
    if (!summed.isEmpty())
        notes << (QString::fromLatin1(kUnresolvedResistanceWords) +
                  QStringLiteral(" at %2 %3: no VSWR or S11 is shown there. The input power, gain "
                                 "and efficiency there are formed over the power the far-field "
                                 "sphere collects plus the structure loss the currents give, and "
                                 "the directivity over the power the sphere collects."))
                     .arg(Number(bound), summed.join(QStringLiteral(", ")), unit);
    if (!vanished.isEmpty())
        notes << (QString::fromLatin1(kUnresolvedResistanceWords) +
                  QStringLiteral(" at %2 %3: no input power, VSWR or S11 is shown there. The far "
                                 "field vanishes there: the wires carry no radiating current (a "
                                 "wire lying in a perfect ground plane is cancelled by its "
                                 "image), and no directivity, gain or efficiency is formed."))
                     .arg(Number(bound), vanished.join(QStringLiteral(", ")), unit);
    if (!lossless.isEmpty())
        notes << QStringLiteral("The model takes no power but by radiation at %1 %2: its gain "
                                "there is its directivity, and its efficiency 100 %.")
                     .arg(lossless.join(QStringLiteral(", ")), unit);
    if (!radiated.isEmpty())
        notes << QStringLiteral("At %1 %2 the model's radiated power is below what input minus "
                                "loss resolves: the efficiency is too small to compute this way. "
                                "The radiated power, efficiency and directivity shown there are "
                                "formed from the power the far-field sphere collects.")
                     .arg(radiated.join(QStringLiteral(", ")), unit);
    return notes.join(QLatin1Char(' '));
}

namespace {

// The sentence on the frequencies `frequencies` (their text, joined) whose
// sphere quadrature did not converge, ending in `end`.
QString UnconvergedWords(const QString& frequencies, const QString& unit, const QString& end)
{
    return QStringLiteral("At %1 %2 the far-field sphere's integral did not converge for the "
                          "structure's size: %3")
        .arg(frequencies, unit, end);
}

// The sentence on the frequencies `frequencies` whose far field vanishes in
// every direction, ending in `end`.
QString FarFieldNoneWords(const QString& frequencies, const QString& unit, const QString& end)
{
    return QStringLiteral("At %1 %2 the far field vanishes in every direction: the wires carry "
                          "no radiating current (a wire lying in a perfect ground plane is "
                          "cancelled by its image); %3")
        .arg(frequencies, unit, end);
}

// The sentences on the frequencies `frequencies` whose sphere's power exceeds
// the input power, the first ending in `end`: the cause, and over a real
// ground whose method takes the input impedance over the perfect ground's
// image, what that method counts and the method that fits.
QString SphereExceedsInputWords(const QString& frequencies, const QString& unit, const QString& end)
{
    const AppSettingsBlock& s = AppSettings;
    QString words = QStringLiteral("At %1 %2 the power the far-field sphere collects exceeds the "
                                   "input power by more than both their errors allow: the model "
                                   "gives off more power than it takes, and contradicts itself "
                                   "there; %3")
                        .arg(frequencies, unit, end);
    if (s.EnvironmentKind == 2 && s.RealGroundModel != 1) {
        const QString method = s.RealGroundModel == 2
                                   ? QStringLiteral("Radial wire ground screen")
                                   : QStringLiteral("Sommerfeld-Wait/Asymptotic");
        words += QStringLiteral(
                     " The ground method in force (%1) solves the currents over the perfect "
                     "ground's image, with soil losses added only under vertical currents near "
                     "the ground, while the pattern takes the soil's reflection coefficients: "
                     "under horizontal currents near the soil the two disagree. For horizontal "
                     "wires near the soil the Reflection Coeff./Asymptotic method fits.")
                     .arg(method);
    }
    return words;
}

}  // namespace

QString SphereBalanceNote(const std::vector<InputResolution>& judged)
{
    const AppSettingsBlock& s = AppSettings;
    QStringList balance;
    QStringList lossless;
    QStringList unconverged;
    QStringList exceeds;
    QStringList vanished;
    for (std::size_t f = 0; f < judged.size() && f < s.Frequencies.size(); ++f) {
        const QString text = FloatToText(s.Frequencies[f] * s.FrequencyUnitFactor);
        if (judged[f].farFieldNone)
            vanished << text;
        else if (judged[f].sphereUnconverged)
            unconverged << text;
        else if (judged[f].sphereExceedsInput)
            exceeds << text;
        else if (judged[f].balance)
            (judged[f].inputPower ? balance : lossless) << text;
    }
    const QString unit = QString::fromLatin1(s.FrequencyUnitText);
    QStringList notes;
    if (!vanished.isEmpty())
        notes << FarFieldNoneWords(vanished.join(QStringLiteral(", ")), unit,
                                   QStringLiteral("no radiated power, directivity, gain or "
                                                  "efficiency is shown there, nor any figure "
                                                  "formed from them."));
    if (!unconverged.isEmpty())
        notes << UnconvergedWords(unconverged.join(QStringLiteral(", ")), unit,
                                  QStringLiteral("no radiated power, directivity or efficiency "
                                                 "is shown there; the gain, the peak over the "
                                                 "input power, needs no sphere and is shown "
                                                 "where the input power is resolved."));
    if (!exceeds.isEmpty())
        notes << SphereExceedsInputWords(
            exceeds.join(QStringLiteral(", ")), unit,
            QStringLiteral("no radiated power, gain or efficiency is shown "
                           "there, nor any figure formed from them (the average "
                           "EIRP, the balance of the two powers); the "
                           "directivity, the densities and the peak EIRP are "
                           "the pattern's own."));
    if (!lossless.isEmpty())
        notes << QStringLiteral(
                     "At %1 %2 the input power disagrees with the power the far-field sphere "
                     "collects by more than the sphere's integration error allows, in a model "
                     "that takes no power but by radiation: the input resistance carries no "
                     "digit there. No input resistance, input power, VSWR or S11 is shown there; "
                     "the radiated power and directivity are formed from the power the "
                     "far-field sphere collects, the gain is the directivity and the efficiency "
                     "100 %.")
                     .arg(lossless.join(QStringLiteral(", ")), unit);
    if (balance.isEmpty())
        return notes.join(QLatin1Char(' '));
    notes << QStringLiteral(
                 "At %1 %2 input minus loss disagrees with the power the far-field "
                 "sphere collects by more than the sphere's integration error allows: "
                 "it is not the radiated power there (the solve's power-balance error, or a "
                 "power taken where no loss is counted). The radiated power, efficiency and "
                 "directivity shown there are formed from the power the far-field sphere "
                 "collects.")
                 .arg(balance.join(QStringLiteral(", ")), unit);
    return notes.join(QLatin1Char(' '));
}

namespace {

// The frequencies `indices` of the run grouped by why they have no input
// power: formed from resistances that carry no digit (`judged`), or not
// positive; the groups' sentences end in `unresolvedEnd` and `notPositiveEnd`.
// Where `sphere`, a frequency whose sphere quadrature did not converge or
// whose sphere's power exceeds the input power is grouped by that cause
// first, its sentence ending in `notPositiveEnd`.
QString NoInputPowerReason(const std::vector<std::size_t>& indices,
                           const std::vector<InputResolution>& judged, const QString& unresolvedEnd,
                           const QString& notPositiveEnd, bool sphere)
{
    const AppSettingsBlock& s = AppSettings;
    QStringList vanished;
    QStringList exceeds;
    QStringList unresolved;
    QStringList notPositive;
    double bound = ModelResistanceBound();
    for (std::size_t f : indices) {
        const QString text = FloatToText((f < s.Frequencies.size() ? s.Frequencies[f] : 0.0) *
                                         s.FrequencyUnitFactor);
        const InputResolution here = f < judged.size() ? judged[f] : InputResolution{};
        if (sphere && here.farFieldNone) {
            vanished << text;
            continue;
        }
        if (sphere && here.sphereExceedsInput) {
            exceeds << text;
            continue;
        }
        const bool noInput = !here.inputPower;
        (noInput ? unresolved : notPositive) << text;
        if (noInput)
            bound = std::max(bound, here.formingBound);
    }
    const QString unit = QString::fromLatin1(s.FrequencyUnitText);
    QStringList reasons;
    if (!vanished.isEmpty())
        reasons << FarFieldNoneWords(vanished.join(QStringLiteral(", ")), unit, notPositiveEnd);
    if (!exceeds.isEmpty())
        reasons << SphereExceedsInputWords(exceeds.join(QStringLiteral(", ")), unit,
                                           notPositiveEnd);
    if (!unresolved.isEmpty())
        reasons << (QString::fromLatin1(kUnresolvedResistanceWords) +
                    QStringLiteral(" at %2 %3: %4"))
                       .arg(Number(bound), unresolved.join(QStringLiteral(", ")), unit,
                            unresolvedEnd);
    if (!notPositive.isEmpty())
        reasons << QStringLiteral("The input power at %1 %2 is not positive: %3")
                       .arg(notPositive.join(QStringLiteral(", ")), unit, notPositiveEnd);
    return reasons.join(QLatin1Char(' '));
}

}  // namespace

QString NoGainReason(const std::vector<std::size_t>& indices,
                     const std::vector<InputResolution>& judged)
{
    return NoInputPowerReason(indices, judged,
                              QStringLiteral("there is no input power to form a gain from."),
                              QStringLiteral("there is no gain to form."), true);
}

QString NoScaleReason(const std::vector<std::size_t>& indices,
                      const std::vector<InputResolution>& judged)
{
    const QString end = QStringLiteral("there is no input power to scale to.");
    return NoInputPowerReason(indices, judged, end, end, false);
}

QString LeftOutNote(const QString& output, const std::vector<std::size_t>& indices)
{
    if (indices.empty())
        return {};
    return QStringLiteral("The %1 shows the other frequencies and leaves these out. ").arg(output) +
           NoScaleReason(indices, JudgeRunInputs());
}
