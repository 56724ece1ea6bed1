/*
 * Serves the plots that show one frequency of a run: it reads that frequency's currents, far field
 * or near field from the result files, brings them to the set input power where that scaling is
 * on, and writes the plot into the hand-over file. Wire currents go through in one step. The far
 * and near fields take two: a read step returns the field already scaled, and the write steps then
 * cut it without scaling again. The write steps take the plot kind from AppSettings anew, so the
 * settings must still be those the field was read under.
 */
#include "results/OneFrequencyPlots.h"

#include "engine/Losses.h"
#include "files/FileTag.h"
#include "files/GainLeftOut.h"
#include "files/PlotBodies.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "results/DoorFigures.h"
#include "results/FarFieldFigures.h"
#include "results/InputResolution.h"
#include "results/PowerScale.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace {

// The currents of record k.
std::vector<complexd> ReadCurrents(std::uint16_t k)
{
    // The record length follows from the model in memory, so wires, connections and transmission
    // lines must still be those the run was solved with.
    const std::uint16_t n = ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                               *ModelGNDConnectList, *ModelTransLineList);
    std::vector<complexd> currents(n);
    std::ifstream file = OpenResultFile(ResultFileName::Current);
    platform::BinaryReader in(file);
    // The vector starts out as zeros, so without this refusal an unreadable record could pass for
    // a structure that carries no current.
    if (!ReadComplexRecord(in, k, n, 1, currents))
        ThrowRecordRefused("currents", k);
    return currents;
}

// The factor that brings the currents of record k (`frequency` Hz) to the
// set input power; throws PlotDataError with the reason where there is none.
double CurrentsFactorOrThrow(std::uint16_t k, std::span<const complexd> currents, double frequency)
{
    // The factor is worked out from the currents themselves, so they must be passed in as read,
    // before any scaling.
    const std::optional<double> factor =
        ResolvedPowerFactor(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                            *ModelTransLineList, currents, frequency);
    // JudgeRunInputs goes through every frequency of the run, so it is called just here, once the
    // refusal is certain and its cause has to be named.
    if (!factor)
        throw PlotDataError(NoScaleReason({k}, JudgeRunInputs()).toStdString());
    return *factor;
}

PlotStepResult Written(bool done)
{
    return done ? PlotStepResult::Written : PlotStepResult::NotWritten;
}

}  // namespace

// Turns a zero-based index into one that callers use on Frequencies without a further test. It is
// held against both the count and the stored list: with a FrequencyCount of 5 but three stored
// frequencies, index 3 passes the count and is refused by the list.
std::uint16_t CheckedFrequencyIndex(int index)
{
    const AppSettingsBlock& s = AppSettings;
    if (index < 0 || index >= s.FrequencyCount ||
        static_cast<std::size_t>(index) >= s.Frequencies.size())
        throw PlotDataError("The chosen frequency is not one of the run.");
    return static_cast<std::uint16_t>(index);
}

PlotStepResult WriteWireCurrentPlotStep(int k)
{
    // Reading and scaling come before the header, so a refusal is thrown before this callback has
    // put anything into the output.
    return Written(WriteHandOverFile([k](platform::BinaryWriter& out) {
        const std::uint16_t index = CheckedFrequencyIndex(k);
        const double frequency = AppSettings.Frequencies[index];
        std::vector<complexd> currents = ReadCurrents(index);
        if (InputPowerScalingOn())
            ScaleBy(currents, CurrentsFactorOrThrow(index, currents, frequency));
        WritePlotHeader(out, GraphPlotKind::WireCurrent);
        WriteWireCurrentPlot(out, *ModelWireList, currents, frequency);
    }));
}

// The callback fills `field` by reference and may stop halfway, so the field is handed back only
// when the callback ran to its end; otherwise the caller gets an empty optional.
std::optional<FarFieldOfFrequency> ReadFarFieldOfFrequency(int k)
{
    FarFieldOfFrequency field;
    const bool read = RunReportingErrors(
        [k, &field] {
            const AppSettingsBlock& s = AppSettings;
            const std::uint16_t index = CheckedFrequencyIndex(k);
            FarFieldResultFiles files;
            field.frequency = s.Frequencies[index];
            files.Read(index);
            field.ePhi = std::move(files.EPhi);
            field.eTheta = std::move(files.ETheta);
            field.power = files.Power;
            PowerRecord& p = field.power;
            // Under an incident wave the field carries the wave's amplitude in place of an input
            // power, and the early return skips both the judgement and the scaling. A major axis
            // of 4 with an axial ratio of 0.75 gives a minor axis of 3 and an amplitude of 5.
            if (s.IncidentWave != 0) {
                const double major = s.IncidentEMajor;
                const double minor = s.IncidentEMajor * s.IncidentAxialRatio;
                field.inputPowerOrAmplitude = std::sqrt(major * major + minor * minor);
                return;
            }
            // The cut takes the powers the results grid forms its gain and
            // directivity from (PlotPowersOf). Where the grid shows no gain
            // (no input power that carries a digit, and no radiated power it
            // takes for it) the cut's gains could only be formed from noise or
            // not at all: the cut is not plotted, and the box says why.
            const std::vector<InputResolution> judged = JudgeRunInputs();
            const std::optional<PlotPowers> powers =
                PlotPowersOf(p, field.ePhi, field.eTheta, files.PhiCount(), files.ThetaCount(),
                             JudgedAt(judged, index));
            if (!powers)
                throw PlotDataError(NoGainReason({index}, judged).toStdString());
            // A cut without an input power (its gain views left out) has
            // none to bring to the set one.
            if (GainLeftOut(powers->input) && InputPowerScalingOn())
                throw PlotDataError(NoScaleReason({index}, judged).toStdString());
            // The judged powers replace those of the record before the scaling, which has to start
            // from the same input power that the gain is formed from.
            p.InputPower = powers->input;
            p.StructureLoss = powers->loss;
            // An unconverged sphere quadrature leaves the cut an average density of 0, and the
            // scaling below keeps it 0.
            if (SphereNotConverged(p))
                p.AverageDensity = 0.0;
            field.inputPowerOrAmplitude = p.InputPower;
            if (InputPowerScalingOn()) {
                // The input power is positive here: it has a factor.
                const double factor = InputPowerScale(p.InputPower, AppSettings).value();
                ScaleBy(field.ePhi, factor);
                ScaleBy(field.eTheta, factor);
                // Fields scale with the factor, power densities with its square: an input power of
                // 4 brought to 100 takes a factor of 5 on the fields and 25 on the densities.
                const double power = factor * factor;
                // The loss needs the input power from before the scaling, so this must stay ahead
                // of the line that overwrites p.InputPower.
                p.StructureLoss =
                    ScaledStructureLoss(p.StructureLoss, p.InputPower, power, s.InputPower);
                p.PeakDensity *= power;
                p.AverageDensity *= power;
                p.InputPower = s.InputPower;
                // Set again because the copy taken above still holds the unscaled power, and the
                // write steps pass on this member, not p.InputPower.
                field.inputPowerOrAmplitude = s.InputPower;
            }
        },
        ResultNotDone::Plot);
    if (!read)
        return std::nullopt;
    return field;
}

PlotStepResult WritePatternCutStep(const FarFieldOfFrequency& field, bool forGraph,
                                   std::uint8_t cutFlag, std::uint16_t angleIndex)
{
    const bool incident = AppSettings.IncidentWave != 0;
    // The kind has to match what inputPowerOrAmplitude holds, an amplitude under an incident wave
    // and a power otherwise.
    const std::int32_t kind =
        forGraph ? (incident ? GraphPlotKind::PatternCutIncident : GraphPlotKind::PatternCut)
                 : (incident ? RadialPlotKind::PatternCutIncident : RadialPlotKind::PatternCut);
    return Written(WriteHandOverFile([&](platform::BinaryWriter& out) {
        WritePlotHeader(out, kind);
        WritePatternCutPlot(out, field.frequency, field.ePhi, field.eTheta, cutFlag, angleIndex,
                            field.power.PeakDensity, field.power.AverageDensity,
                            field.inputPowerOrAmplitude, field.power.StructureLoss);
    }));
}

// Both cuts come from the same field, so they share one peak density, average density and loss and
// can be compared directly. The kinds here are radial ones only.
PlotStepResult WriteTwoCutsStep(const FarFieldOfFrequency& field, std::uint8_t cutFlag1,
                                std::uint8_t cutFlag2, std::uint16_t angleIndex1,
                                std::uint16_t angleIndex2)
{
    const std::int32_t kind =
        AppSettings.IncidentWave != 0 ? RadialPlotKind::TwoCutsIncident : RadialPlotKind::TwoCuts;
    return Written(WriteHandOverFile([&](platform::BinaryWriter& out) {
        WritePlotHeader(out, kind);
        WriteTwoCutsPlot(out, field.frequency, field.ePhi, field.eTheta, cutFlag1, cutFlag2,
                         angleIndex1, angleIndex2, field.power.PeakDensity,
                         field.power.AverageDensity, field.inputPowerOrAmplitude,
                         field.power.StructureLoss);
    }));
}

std::optional<NearFieldOfFrequency> ReadNearFieldOfFrequency(bool magnetic, int k)
{
    NearFieldOfFrequency field;
    field.magnetic = magnetic;
    const bool read = RunReportingErrors(
        [magnetic, k, &field] {
            const AppSettingsBlock& s = AppSettings;
            const std::uint16_t index = CheckedFrequencyIndex(k);
            field.frequency = s.Frequencies[index];
            // The first factor is widened so that the product is formed in std::size_t: 2000 x
            // 2000 x 1000 points would overflow a 32-bit int. A zero in any one direction makes
            // the product 0 and is refused next.
            const std::size_t points =
                std::size_t{s.NearXCount} * s.NearYCount * std::size_t{s.NearZCount};
            if (points == 0)
                throw PlotDataError("The near-field grid of the settings holds no point.");
            std::ifstream file =
                OpenResultFile(magnetic ? ResultFileName::Hfield : ResultFileName::Efield);
            // Holds the file to the grid of the settings before the three arrays are sized and
            // filled by those same counts.
            RequireFieldGrid(file, magnetic ? "near H-field" : "near E-field", s.NearXCount,
                             s.NearYCount, s.NearZCount);
            field.grid1.resize(points);
            field.grid2.resize(points);
            field.grid3.resize(points);
            {
                platform::BinaryReader in(file);
                if (!ReadFieldGridRecord(in, index, s.NearXCount, s.NearYCount, s.NearZCount,
                                         field.grid1, field.grid2, field.grid3))
                    ThrowRecordRefused(magnetic ? "near H-field" : "near E-field", index);
            }
            // The currents are read only when scaling is on, so an unscaled plot does not depend
            // on the current file. One factor goes to the three components, which keeps their
            // ratios.
            if (InputPowerScalingOn()) {
                const std::vector<complexd> currents = ReadCurrents(index);
                const double factor = CurrentsFactorOrThrow(index, currents, field.frequency);
                ScaleBy(field.grid1, factor);
                ScaleBy(field.grid2, factor);
                ScaleBy(field.grid3, factor);
            }
        },
        ResultNotDone::Plot);
    if (!read)
        return std::nullopt;
    return field;
}

PlotStepResult WriteNearFieldLineStep(const NearFieldOfFrequency& field, std::int32_t cutOption,
                                      std::uint16_t index1, std::uint16_t index2)
{
    // The kinds of one field lie 2 apart per coordinate system, so NearFieldCoords of 1 gives the
    // base kind plus 2. The GraphPlotKind values must keep that spacing.
    const std::int32_t kind =
        (field.magnetic ? GraphPlotKind::NearFieldLineH : GraphPlotKind::NearFieldLineE) +
        2 * AppSettings.NearFieldCoords;
    return Written(WriteHandOverFile([&](platform::BinaryWriter& out) {
        WritePlotHeader(out, kind);
        WriteNearFieldLinePlot(out, field.grid1, field.grid2, field.grid3, cutOption, index1,
                               index2, field.frequency);
    }));
}
