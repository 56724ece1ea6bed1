#include "results/Plots3D.h"

#include "engine/Losses.h"
#include "files/FileTag.h"
#include "files/GainLeftOut.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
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
#include <vector>

namespace {

// The frequency of record k; throws when the list is shorter than the count.
double RunFrequency(std::size_t k)
{
    if (AppSettings.Frequencies.size() < AppSettings.FrequencyCount)
        throw PlotDataError("The frequency list is incomplete.");
    return AppSettings.Frequencies[k];
}

// The currents of one frequency read from "current.tmp" and, when the input
// power is prescribed, the factor that brings them to it.
class CurrentRecords {
public:
    CurrentRecords()
        : unknowns_(ResultUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                                       *ModelTransLineList)),
          currents_(unknowns_)
    {}

    void Open() { file_ = OpenResultFile(ResultFileName::Current); }

    std::span<complexd> Read(std::uint16_t k)
    {
        platform::BinaryReader in(file_);
        if (!ReadComplexRecord(in, k, unknowns_, 1, currents_))
            ThrowRecordRefused("currents", k);
        return currents_;
    }

    // sqrt(InputPower / Pin) for the currents read last, Pin from their power
    // budget at `frequency`; none where Pin is rounding noise or not positive
    // (ResolvedPowerFactor).
    std::optional<double> PowerFactor(double frequency)
    {
        return ResolvedPowerFactor(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                                   *ModelTransLineList, currents_, frequency);
    }

    // The factor of every frequency of the run, 1 each without scaling.
    std::vector<std::optional<double>> PowerFactors(bool scaling)
    {
        std::vector<std::optional<double>> factors(AppSettings.FrequencyCount, 1.0);
        if (!scaling)
            return factors;
        for (std::uint16_t k = 0; k < AppSettings.FrequencyCount; ++k) {
            const double f = RunFrequency(k);
            Read(k);
            factors[k] = PowerFactor(f);
        }
        return factors;
    }

    std::uint16_t Unknowns() const { return unknowns_; }

private:
    std::uint16_t unknowns_;
    std::vector<complexd> currents_;
    std::ifstream file_;
};

// The run indices without a factor, and the count of those with one.
std::vector<std::size_t> LeftOut(const std::vector<std::optional<double>>& factors,
                                 std::uint16_t& kept)
{
    std::vector<std::size_t> leftOut;
    for (std::size_t k = 0; k < factors.size(); ++k)
        if (!factors[k])
            leftOut.push_back(k);
    kept = static_cast<std::uint16_t>(factors.size() - leftOut.size());
    return leftOut;
}

// Why the far-field plots leave out the frequencies `indices`: no far field
// to plot at all (NoGainReason's first causes), or, with Set Input Power on,
// no input power to scale to.
QString LeftOutReason(const std::vector<std::size_t>& indices,
                      const std::vector<InputResolution>& judged, bool scaling)
{
    // Without a gain there is no input power to scale to either: the
    // gain's words serve both.
    (void)scaling;
    return NoGainReason(indices, judged);
}

}  // namespace

bool PlotCurrentDistribution3D()
{
    return HandOverLeavingOut(ViewerProgram::Lobes, [](platform::BinaryWriter& out) {
        CurrentRecords records;
        records.Open();
        const std::vector<std::optional<double>> factors =
            records.PowerFactors(InputPowerScalingOn());
        std::uint16_t kept = 0;
        std::vector<std::size_t> leftOut = LeftOut(factors, kept);
        WritePlotHeader(out, LobesPlotKind::CurrentDistribution);
        WriteCurrentDistributionSectionHead(out, *ModelWireList, *ModelTransLineList, kept);
        for (std::uint16_t k = 0; k < AppSettings.FrequencyCount; ++k) {
            if (!factors[k])
                continue;
            const double f = RunFrequency(k);
            const std::span<complexd> currents = records.Read(k);
            ScaleBy(currents, *factors[k]);
            WriteCurrentDistributionRecord(out, f, *ModelWireList, currents);
        }
        return leftOut;
    });
}

bool PlotFarField3D()
{
    const AppSettingsBlock& s = AppSettings;
    if (s.FarFieldOption != 0 && s.FarFieldOption != 3) {
        platform::MessageDlg(QString::fromUtf8(kFarField3DOptionMessage),
                             platform::MessageKind::Information, platform::MessageButtons::Ok);
        return false;
    }
    const bool incident = s.IncidentWave != 0;
    // Under discrete sources a frequency whose results grid shows no gain
    // (no input power that carries a digit, and no radiated power the grid
    // takes for it) is left out, so that the plot of the others never
    // depends on it. The others are written with the powers the grid forms
    // its gain and directivity from (PlotPowersOf).
    std::vector<std::size_t> leftOut;
    std::vector<InputResolution> judged;
    const bool written = WriteHandOverFile([&](platform::BinaryWriter& out) {
        FarFieldResultFiles files;
        const std::uint16_t phiCount = files.PhiCount();
        const std::uint16_t thetaCount = files.ThetaCount();
        std::vector<complexd>& ePhi = files.EPhi;
        std::vector<complexd>& eTheta = files.ETheta;

        const bool scaling = InputPowerScalingOn();
        const double major = s.IncidentEMajor;
        const double minor = s.IncidentEMajor * s.IncidentAxialRatio;
        const double incidentAmplitude = std::sqrt(major * major + minor * minor);

        if (!incident)
            judged = JudgeRunInputs();
        std::vector<std::pair<std::uint16_t, PlotPowers>> kept;
        for (std::uint16_t k = 0; k < s.FrequencyCount; ++k) {
            RunFrequency(k);
            if (incident) {
                kept.emplace_back(k, PlotPowers{});
                continue;
            }
            files.Read(k);
            const std::optional<PlotPowers> powers =
                PlotPowersOf(files.Power, ePhi, eTheta, phiCount, thetaCount, JudgedAt(judged, k));
            // A record without an input power cannot be brought to the set
            // one: with Set Input Power on it is left out.
            if (powers && !(scaling && GainLeftOut(powers->input)))
                kept.emplace_back(k, *powers);
            else
                leftOut.push_back(k);
        }
        if (kept.empty())
            throw PlotDataError(LeftOutReason(leftOut, judged, scaling).toStdString());

        WritePlotHeader(out, incident ? LobesPlotKind::FarFieldIncident : LobesPlotKind::FarField);
        WriteFarField3DSectionHead(out, *ModelWireList, *ModelTransLineList,
                                   static_cast<std::uint16_t>(kept.size()));
        for (const auto& [k, powers] : kept) {
            const double f = RunFrequency(k);
            files.Read(k);
            PowerRecord power = files.Power;
            power.InputPower = powers.input;
            power.StructureLoss = powers.loss;
            // A sphere quadrature that did not converge gave no average
            // density: the plot holds none, and forms no directivity.
            if (SphereNotConverged(power))
                power.AverageDensity = 0.0;

            double fifth = power.InputPower;
            if (incident) {
                fifth = incidentAmplitude;
            } else if (scaling) {
                // A kept record's input power is positive: it has a factor.
                const double factor = InputPowerScale(power.InputPower, AppSettings).value();
                ScaleBy(ePhi, factor);
                ScaleBy(eTheta, factor);
                const double powerFactor = factor * factor;
                power.PeakDensity *= powerFactor;
                power.AverageDensity *= powerFactor;
                power.StructureLoss = ScaledStructureLoss(power.StructureLoss, power.InputPower,
                                                          powerFactor, s.InputPower);
                fifth = s.InputPower;
            }
            WriteFarField3DRecord(out, f, phiCount, thetaCount, ePhi, eTheta, power.PeakDensity,
                                  power.AverageDensity, power.PhiOfMax, power.ThetaOfMax, fifth,
                                  power.StructureLoss);
        }
    });
    if (!written)
        return false;
    // The box comes before the viewer starts: shown after it, it would open
    // behind the viewer's window and keep the program blocked unseen.
    if (!leftOut.empty())
        platform::MessageDlg(QStringLiteral("The 3D plot shows the other frequencies and leaves "
                                            "these out. ") +
                                 LeftOutReason(leftOut, judged, InputPowerScalingOn()),
                             platform::MessageKind::Information, platform::MessageButtons::Ok);
    StartViewer(ViewerProgram::Lobes);
    return true;
}

bool PlotNearField3D(bool magnetic, std::int32_t planeOption, std::uint16_t fixedIndex)
{
    return HandOverLeavingOut(ViewerProgram::Lobes, [&](platform::BinaryWriter& out) {
        const AppSettingsBlock& s = AppSettings;
        if (s.NearFieldCoords < 0 || s.NearFieldCoords > 2)
            throw PlotDataError("The near-field coordinate system of the settings is unknown.");
        const std::int32_t kind =
            (magnetic ? LobesPlotKind::NearFieldH : LobesPlotKind::NearFieldE) + s.NearFieldCoords;
        const std::uint16_t n1 = s.NearXCount;
        const std::uint16_t n2 = s.NearYCount;
        const std::uint16_t n3 = s.NearZCount;
        const char* const what = magnetic ? "near magnetic field" : "near electric field";
        std::ifstream fieldFile =
            OpenResultFile(magnetic ? ResultFileName::Hfield : ResultFileName::Efield);
        RequireFieldGrid(fieldFile, what, n1, n2, n3);
        const std::size_t points = std::size_t{n1} * n2 * n3;
        std::vector<complexd> grid1(points);
        std::vector<complexd> grid2(points);
        std::vector<complexd> grid3(points);
        platform::BinaryReader fieldIn(fieldFile);
        const bool scaling = InputPowerScalingOn();
        CurrentRecords records;
        if (scaling)
            records.Open();
        const std::vector<std::optional<double>> factors = records.PowerFactors(scaling);
        std::uint16_t kept = 0;
        std::vector<std::size_t> leftOut = LeftOut(factors, kept);

        WritePlotHeader(out, kind);
        WriteNearFieldPlaneSectionHead(out, planeOption, fixedIndex, *ModelWireList,
                                       *ModelTransLineList, kept);
        for (std::uint16_t k = 0; k < s.FrequencyCount; ++k) {
            if (!factors[k])
                continue;
            const double f = RunFrequency(k);
            if (!ReadFieldGridRecord(fieldIn, k, n1, n2, n3, grid1, grid2, grid3))
                ThrowRecordRefused(what, k);
            ScaleBy(grid1, *factors[k]);
            ScaleBy(grid2, *factors[k]);
            ScaleBy(grid3, *factors[k]);
            WriteNearFieldPlaneRecord(out, grid1, grid2, grid3, planeOption, fixedIndex, f);
        }
        return leftOut;
    });
}
