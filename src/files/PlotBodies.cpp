// Helpers shared by the plot body writers.
#include "files/PlotBodies.h"
#include "files/PlotBodiesInternal.h"

#include "engine/InputJudgement.h"
#include "engine/Losses.h"
#include "engine/PowerBudget.h"
#include "files/ResultFiles.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Derives the counts, offsets and scale factors that the plot body writers need from the global
// AppSettings and the model lists. The far-field counts all rest on one step rule, so grids sized
// from them agree. Data that does not fit the model or settings ends in PlotDataError, while a
// frequency without a usable input power yields an empty optional that the caller has to handle.
// Nothing is cached: a change of the settings or the selection between two calls changes the
// answers.
double AngleGridSteps(double start, double step, double stop)
{
    // A zero step gives an infinity, or NaN when start equals stop. The comparison below is then
    // false, because infinity minus infinity is NaN, and floor passes the value on for
    // AngleGridCount to turn into 0.
    const double quotient = (stop - start) / step;
    const double nearest = std::round(quotient);
    if (std::abs(quotient - nearest) <= 1e-9)
        return nearest;
    // A stop that is off the grid is not reached: 0 to 10 by 3 gives 3.33, so 3 steps and the
    // values 0, 3, 6 and 9.
    return std::floor(quotient);
}

std::uint16_t AngleGridCount(double start, double step, double stop)
{
    const double n = AngleGridSteps(start, step, stop) + 1.0;
    // A stop on the wrong side of start ends here: a quotient of -0.5 floors to -1, n becomes 0
    // and the grid is empty. Equal start and stop with a nonzero step give one value.
    if (!std::isfinite(n) || n < 1.0)
        return 0;
    // Truncated to the 16 bits of the counts the result files store.
    if (n >= 18446744073709551616.0)
        return 0;
    // The bound above is 2^64, since converting a double that large to a 64-bit integer is
    // undefined. Below it only the low 16 bits stay, so 65537 becomes 1.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(n) & 0xFFFFu);
}

std::int32_t CutRecordFarFieldOption()
{
    const AppSettingsBlock& s = AppSettings;
    const std::int32_t option = s.FarFieldOption;
    if (option != 0)
        return option;
    // Its samples reach every direction: theta as the grid's cover, phi over
    // a turn, or a turn less one step, where the next sample would repeat
    // the first (0 to 355 by 5 degrees).
    constexpr double kSlack = 1e-3 * std::numbers::pi / 180.0;
    constexpr double kTurn = 2.0 * std::numbers::pi;
    const double span = std::fabs(s.PhiStop - s.PhiStart);
    // The absolute values let a descending phi range count as well. 0 to 350 by 5 degrees fails:
    // 350 + 5 is still short of 360.
    const bool phiTurn = span >= kTurn - kSlack || span + std::fabs(s.PhiStep) >= kTurn - kSlack;
    AppSettingsBlock fullPhi = s;
    // The copy gets a full turn of phi, so the phi span, already judged by phiTurn, does not
    // decide the theta test. AppSettings itself stays unchanged.
    fullPhi.PhiStop = fullPhi.PhiStart + kTurn;
    const bool thetaCovers = GridCoversSphere(fullPhi);
    return phiTurn && thetaCovers ? 0 : 3;
}

std::uint16_t FarFieldPhiCount()
{
    return AngleGridCount(AppSettings.PhiStart, AppSettings.PhiStep, AppSettings.PhiStop);
}

std::uint16_t FarFieldThetaCount()
{
    return AngleGridCount(AppSettings.ThetaStart, AppSettings.ThetaStep, AppSettings.ThetaStop);
}

std::uint16_t ResultUnknownCount(const WireList& wires, const ConnectList& connections,
                                 const GNDConnectList& contacts, const TransLineList& lines)
{
    // The sum is formed in 32 bits so that an excess reaches the check: 66000 would wrap to 464 in
    // 16 bits and pass.
    const std::uint32_t n =
        std::uint32_t{wires.Total()} + connections.Count() + contacts.Count() + lines.PortUnknowns;
    if (n > 0xFFFFu)
        throw PlotDataError("The model has more unknowns than a result record can hold.");
    return static_cast<std::uint16_t>(n);
}

bool InputPowerScalingOn()
{
    return AppSettings.SetInputPowerOn != 0 && AppSettings.IncidentWave == 0;
}

void WriteUnitIndices(platform::BinaryWriter& out)
{
    out.I32(AppSettings.FrequencyUnitIndex);
    out.I32(AppSettings.LengthUnitIndex);
}

namespace plotbodies {

std::span<const double> PlotFrequencies()
{
    // A list longer than the count is cut to its first n entries. The span points into
    // AppSettings, so it must not outlive a change of that list.
    const std::size_t n = AppSettings.FrequencyCount;
    if (AppSettings.Frequencies.size() < n)
        throw PlotDataError("The frequency list of the settings is incomplete.");
    return {AppSettings.Frequencies.data(), n};
}

std::size_t FirstUnknownOf(const WireList& wires, const Wire* wire)
{
    if (wire == nullptr)
        throw PlotDataError("No wire is selected.");
    // Wires are matched by address, and the segments of those before it add up: with 10, 7 and 5
    // segments the third wire starts at 17.
    std::size_t offset = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        if (w == wire)
            return offset;
        offset += w->N;
    }
    throw PlotDataError("The selected wire is not part of the model.");
}

Wire& SelectedSegmentWire(const WireList& wires, std::size_t& offset)
{
    // This call comes first because it throws when no wire is selected, before CurrentWire is
    // dereferenced. The selected segment's own unknown is offset + CurrentSegment.
    offset = FirstUnknownOf(wires, CurrentWire);
    if (CurrentSegment >= CurrentWire->N)
        throw PlotDataError("The selected segment is not part of the selected wire.");
    return *CurrentWire;
}

void ReadCurrentsOrThrow(platform::BinaryReader& file, std::uint16_t index,
                         std::span<complexd> currents)
{
    // The span's size is the row count asked for, so the caller sizes it from the model
    // beforehand, within 16 bits.
    if (!ReadComplexRecord(file, index, static_cast<std::uint16_t>(currents.size()), 1, currents))
        ThrowRecordMismatch("currents", index);
}

void CheckGridSize(std::span<const complexd> grid, std::size_t expected, const char* what)
{
    if (grid.size() != expected)
        throw PlotDataError(std::string("The ") + what +
                            " does not match the grid of the settings.");
}

NearAxis NearFieldAxis(int axis)
{
    const AppSettingsBlock& s = AppSettings;
    // The origin shifts axes 1 and 2 only for coordinate kind 0, but axis 3 for kinds 0 and 1.
    const int coords = s.NearFieldCoords;
    switch (axis) {
    case 1:
        return {s.NearXStart, s.NearXStep, s.NearXStop, s.NearXCount,
                coords == 0 ? s.NearFieldOrigin[0] : 0.0};
    case 2:
        return {s.NearYStart, s.NearYStep, s.NearYStop, s.NearYCount,
                coords == 0 ? s.NearFieldOrigin[1] : 0.0};
    default:
        return {s.NearZStart, s.NearZStep, s.NearZStop, s.NearZCount,
                coords == 0 || coords == 1 ? s.NearFieldOrigin[2] : 0.0};
    }
}

NearGrids CheckedNearGrids(std::span<const complexd> g1, std::span<const complexd> g2,
                           std::span<const complexd> g3)
{
    const AppSettingsBlock& s = AppSettings;
    // The first factor is widened so that the whole product is formed in std::size_t, not in int.
    const std::size_t size = std::size_t{s.NearXCount} * s.NearYCount * s.NearZCount;
    CheckGridSize(g1, size, "first near-field component");
    CheckGridSize(g2, size, "second near-field component");
    CheckGridSize(g3, size, "third near-field component");
    return {s.NearXCount, s.NearYCount, s.NearZCount, g1, g2, g3};
}

void ThrowRecordMismatch(const char* what, std::size_t index)
{
    throw PlotDataError(std::string("The ") + what + " result of frequency " +
                        std::to_string(index + 1) +
                        " is missing or does not match the model and settings.");
}

}  // namespace plotbodies

namespace {

// The first port unknown of `currents`: the port currents follow all other
// unknowns of the vector.
std::uint16_t FirstPortOf(const TransLineList& lines, std::span<const complexd> currents)
{
    // A vector shorter than the port count gives 0 instead of an unsigned wrap. With 120 entries
    // and 4 port unknowns the ports start at 116.
    return static_cast<std::uint16_t>(
        currents.size() >= lines.PortUnknowns ? currents.size() - lines.PortUnknowns : 0);
}

}  // namespace

std::optional<double> ResolvedPowerFactor(WireList& wires, const ConnectList& connections,
                                          const GNDConnectList& contacts,
                                          const TransLineList& lines,
                                          std::span<const complexd> currents, double frequency)
{
    // The judgement runs before the power budget, so an unresolved frequency returns without one
    // being formed. Both calls get a bare pointer with no length, so `currents` must already match
    // the model.
    const double bound = ModelResistanceBound(wires, connections, contacts, AppSettings);
    if (!InputPowerResolved(wires, FirstPortOf(lines, currents), currents.data(), frequency, bound,
                            AppSettings.TakeLoads != 0))
        return std::nullopt;
    double inputPower = 0.0;
    double loss = 0.0;
    PowerBudget(wires, FirstPortOf(lines, currents), currents.data(), frequency, inputPower, loss,
                AppSettings);
    return InputPowerScale(inputPower, AppSettings);
}
