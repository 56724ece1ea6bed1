#include "results/DoorFigures.h"

#include "files/GainLeftOut.h"
#include "files/ResultFiles.h"
#include "files/WorkResultFiles.h"
#include "model/Arrays.h"
#include "results/FarFieldFigures.h"
#include "results/InputResolution.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <exception>
#include <new>

std::optional<PlotPowers> PlotPowersOf(const PowerRecord& record, const std::vector<complexd>& ePhi,
                                       const std::vector<complexd>& eTheta, std::uint16_t phiCount,
                                       std::uint16_t thetaCount, const InputResolution& judged)
{
    const FarFieldFigures figures =
        ComputeFarFieldFigures(record, ePhi, eTheta, phiCount, thetaCount);
    const ShownPowerFigures shown = ShowPowerFigures(record, figures, judged);
    if (!shown.gain || !std::isfinite(*shown.gain) || !(*shown.gain > 0.0)) {
        // No gain, but a directivity (a sphere that holds more than the
        // input power, an input power that carries no digit): the plot
        // holds no input power (GainLeftOut), so that the viewers leave out
        // its gain views alone and form the directivity over the record's
        // average density, the sphere's, as the grid does.
        if (shown.directivity && std::isfinite(*shown.directivity) && *shown.directivity > 0.0 &&
            (shown.radiatedFromSphere || !RadiatedFromCircuit()))
            return PlotPowers{0.0, 0.0};
        return std::nullopt;
    }
    // A model without loss whose radiated power is the sphere's: the grid's
    // gain is its directivity, every watt radiated.
    if (judged.inputPower && shown.radiatedFromSphere && judged.lossless && RadiatedFromCircuit() &&
        shown.radiated && *shown.radiated > 0.0)
        return PlotPowers{*shown.radiated, 0.0};
    // A gain without a directivity (a sphere quadrature that did not
    // converge): the loss written is the whole input, so that the viewers
    // form no directivity over input minus loss.
    if (!shown.directivity)
        return PlotPowers{record.InputPower, record.InputPower};
    if (judged.inputPower || shown.inputFromSphere) {
        // Where the grid's radiated power is not the circuit's input minus
        // the structure's loss (lossy lines, a sphere that holds the balance),
        // the loss written is every watt the grid does not count radiated, so
        // that a viewer's input minus loss is the grid's radiated power.
        // Where the radiated power is too small a part of the input for the
        // difference to carry it (a copper loop at a few kHz), the loss is
        // the whole input: the viewers then form the directivity over the
        // record's average density, the sphere's, as the grid does. The
        // input is the one the grid's gain is formed over: the sphere's
        // power plus the structure loss where that is the more precise.
        if (shown.radiated && (shown.radiatedFromSphere || !RadiatedFromCircuit())) {
            constexpr double kCarried = 1e-9;
            const double pin = shown.input.value_or(record.InputPower);
            const bool carried = *shown.radiated >= kCarried * std::abs(pin);
            return PlotPowers{pin, carried ? pin - *shown.radiated : pin};
        }
        return PlotPowers{record.InputPower, record.StructureLoss};
    }
    // The grid formed the gain without the record's input power (written 0
    // there): from the radiated power and the efficiency it shows.
    if (!shown.radiated || !(*shown.radiated > 0.0) || !shown.efficiency ||
        !(*shown.efficiency > 0.0) || !std::isfinite(*shown.efficiency))
        return std::nullopt;
    if (*shown.efficiency == 100.0)
        return PlotPowers{*shown.radiated, 0.0};
    const double input = *shown.radiated * (100.0 / *shown.efficiency);
    return PlotPowers{input, input - *shown.radiated};
}

GridShown GridShownAt(std::size_t index)
{
    const AppSettingsBlock& s = AppSettings;
    GridShown shown;
    const std::vector<InputResolution> judged = JudgeRunInputs();
    const InputResolution here = JudgedAt(judged, index);
    shown.resistance = here.firstSource;
    // The notes of this frequency alone: every other one resolved.
    std::vector<InputResolution> one(index + 1);
    one[index] = here;
    shown.note = UnresolvedInputNote(one);
    if (const QString balance = SphereBalanceNote(one); !balance.isEmpty())
        shown.note = shown.note.isEmpty() ? balance : shown.note + QLatin1Char(' ') + balance;
    if (s.FarFieldDone == 0 || s.IncidentWave != 0)
        return shown;
    try {
        FarFieldResultFiles files;
        files.Read(static_cast<std::uint16_t>(index));
        const FarFieldFigures figures = ComputeFarFieldFigures(
            files.Power, files.EPhi, files.ETheta, files.PhiCount(), files.ThetaCount());
        const ShownPowerFigures grid = ShowPowerFigures(files.Power, figures, here);
        if (grid.efficiency && std::isfinite(*grid.efficiency))
            shown.efficiency = grid.efficiency;
    } catch (const std::bad_alloc&) {
        throw;  // the caller's box says that the memory was refused
    } catch (const AllocationError&) {
        throw;
    } catch (const std::exception&) {
        // Results that cannot be read: no efficiency, as the grid shows none.
    }
    return shown;
}
