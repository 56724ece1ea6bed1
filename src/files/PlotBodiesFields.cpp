// XY chart field bodies: the far field in one direction against frequency,
// and the near field along a grid line or at a grid point, written as the
// records of files/PlotRecords.h (the XY chart viewer saves them with the
// same writers).
#include "files/PlotBodies.h"
#include "files/PlotBodiesInternal.h"
#include "files/PlotRecords.h"

#include "engine/Losses.h"
#include "files/ResultFiles.h"
#include "settings/AppSettings.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace plotbodies;

namespace {

// The varying axis and the two fixed axes of a near-field line option.
struct LineAxes {
    // Axis numbers run from 1 to 3, as NearFieldAxis takes them.
    int varying;
    int fixed1;
    int fixed2;
};

// The fixed axes are named in ascending order, and the caller's index1 and index2 belong to them
// in that order. The switch in WriteNearFieldLinePlot places the indices by the same pairing, so
// the two must be changed together.
LineAxes AxesOfLine(std::int32_t cutOption)
{
    switch (cutOption) {
    case 0:
        return {3, 1, 2};
    case 1:
        return {1, 2, 3};
    case 2:
        return {2, 1, 3};
    default:
        throw PlotDataError("There is no near-field line option " + std::to_string(cutOption) +
                            ".");
    }
}

std::uint16_t CheckedIndex(std::int32_t index, std::uint16_t count, const char* what)
{
    // The test is made on the signed 32-bit value, before narrowing: cast first, 65536 would turn
    // into 0 and pass. A count of 0 refuses every index, so a grid without points ends here as
    // well.
    if (index < 0 || index >= count)
        throw PlotDataError(std::string("The chosen ") + what + " is not part of the grid.");
    return static_cast<std::uint16_t>(index);
}

}  // namespace

// Follows one direction through the frequencies: the E-phi, E-theta and power records at the same
// index belong to one frequency. A frequency without a scale factor gives no point, and its
// position in the frequency list is returned.
LeftOutFrequencies WriteFarFieldSweepPlot(std::int32_t phiIndex, std::int32_t thetaIndex,
                                          platform::BinaryReader& ePhiFile,
                                          platform::BinaryReader& eThetaFile,
                                          platform::BinaryReader& poyntingFile,
                                          platform::BinaryWriter& out)
{
    const AppSettingsBlock& s = AppSettings;
    const std::uint16_t nphi = FarFieldPhiCount();
    const std::uint16_t ntheta = FarFieldThetaCount();
    const std::uint16_t p = CheckedIndex(phiIndex, nphi, "phi angle");
    const std::uint16_t t = CheckedIndex(thetaIndex, ntheta, "theta angle");
    const auto frequencies = PlotFrequencies();
    const bool scale = InputPowerScalingOn();
    // The whole grids of a frequency are read, and reused for every frequency;
    // they are allocated only once the files are seen to hold them.
    if (!ComplexRecordHeld(ePhiFile, nphi, ntheta))
        ThrowRecordMismatch("E-phi", 0);
    if (!ComplexRecordHeld(eThetaFile, nphi, ntheta))
        ThrowRecordMismatch("E-theta", 0);
    std::vector<complexd> ePhi(std::size_t{nphi} * ntheta);
    std::vector<complexd> eTheta(ePhi.size());
    // Theta runs fastest in the grids: with 91 theta values, phi index 2 and theta index 10 lie at
    // 2 * 91 + 10 = 192.
    const std::size_t at = std::size_t{p} * ntheta + t;

    FarFieldSweepRecord r;
    r.EpsR = s.MediumEpsR;
    r.MuR = s.MediumMuR;
    r.Distance = s.FarFieldDistance;
    r.Phi = s.PhiStart + p * s.PhiStep;
    r.Theta = s.ThetaStart + t * s.ThetaStep;
    r.FrequencyUnit = s.FrequencyUnitIndex;
    r.LengthUnit = s.LengthUnitIndex;
    LeftOutFrequencies leftOut;
    std::vector<complexd> ePhiValues;
    std::vector<complexd> eThetaValues;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const auto index = static_cast<std::uint16_t>(i);
        if (!ReadComplexRecord(ePhiFile, index, nphi, ntheta, ePhi))
            ThrowRecordMismatch("E-phi", i);
        if (!ReadComplexRecord(eThetaFile, index, nphi, ntheta, eTheta))
            ThrowRecordMismatch("E-theta", i);
        PowerRecord power;
        if (!ReadPowerRecord(poyntingFile, index, power))
            ThrowRecordMismatch("power", i);
        double k = 1.0;
        if (scale) {
            // The power record already holds the input power of this frequency, so no currents are
            // needed here, unlike in the near-field sweep.
            const std::optional<double> factor = InputPowerScale(power.InputPower, AppSettings);
            if (!factor) {
                leftOut.push_back(i);
                continue;
            }
            k = *factor;
        }
        // The x value and both field values are appended together, after the last reason to skip,
        // which keeps the three lists equally long.
        r.XValues.push_back(frequencies[i]);
        ePhiValues.push_back(ePhi[at] * k);
        eThetaValues.push_back(eTheta[at] * k);
    }
    // The columns can be sized only now, because left-out frequencies make them shorter than the
    // frequency list.
    const auto kept = static_cast<std::uint16_t>(r.XValues.size());
    ResizeColumn(r.EphiValues, kept);
    ResizeColumn(r.EthetaValues, kept);
    for (std::uint16_t i = 0; i < kept; ++i) {
        r.EphiValues.Set(ePhiValues[i], i, 0);
        r.EthetaValues.Set(eThetaValues[i], i, 0);
    }
    WriteFarFieldSweep(out, r);
    return leftOut;
}

// Copies one line out of the three component grids of a single frequency. The values go into the
// record as handed in, with no input-power scaling.
void WriteNearFieldLinePlot(platform::BinaryWriter& out, std::span<const complexd> grid1,
                            std::span<const complexd> grid2, std::span<const complexd> grid3,
                            std::int32_t cutOption, std::uint16_t index1, std::uint16_t index2,
                            double frequency)
{
    const NearGrids g = CheckedNearGrids(grid1, grid2, grid3);
    const LineAxes axes = AxesOfLine(cutOption);
    const NearAxis varying = NearFieldAxis(axes.varying);
    const NearAxis fixed1 = NearFieldAxis(axes.fixed1);
    const NearAxis fixed2 = NearFieldAxis(axes.fixed2);
    // Each index is held against its own fixed axis, which is why the axes have to be resolved
    // from the line option first.
    if (index1 >= fixed1.count || index2 >= fixed2.count)
        throw PlotDataError("The chosen line is not part of the near-field grid.");
    // An empty fixed axis has already failed the index test above; the varying axis has no index
    // to test and needs its own.
    if (varying.count == 0)
        throw PlotDataError("The near-field grid of the settings is empty.");

    NearFieldLineRecord r;
    r.Frequency = frequency;
    r.EpsR = AppSettings.MediumEpsR;
    r.MuR = AppSettings.MediumMuR;
    r.LineAxis = cutOption;
    r.Coordinate1 = fixed1.Coordinate(index1);
    r.Coordinate2 = fixed2.Coordinate(index2);
    r.LineStart = varying.Coordinate(0);
    // The stop as set, never with the origin.
    r.LineStep = varying.step;
    r.LineStop = varying.stop;
    ResizeColumn(r.Component1, varying.count);
    ResizeColumn(r.Component2, varying.count);
    ResizeColumn(r.Component3, varying.count);
    r.FrequencyUnit = AppSettings.FrequencyUnitIndex;
    r.LengthUnit = AppSettings.LengthUnitIndex;
    // j steps along the varying axis while the two chosen indices stay put. The position is the
    // same in the three grids, so it is worked out once for each point.
    for (std::uint16_t j = 0; j < varying.count; ++j) {
        std::size_t at = 0;
        switch (cutOption) {
        case 0:
            at = g.At(index1, index2, j);
            break;
        case 1:
            at = g.At(j, index1, index2);
            break;
        // This is option 2, since AxesOfLine has thrown for anything but 0, 1 and 2.
        default:
            at = g.At(index1, j, index2);
            break;
        }
        r.Component1.Set(g.g1[at], j, 0);
        r.Component2.Set(g.g2[at], j, 0);
        r.Component3.Set(g.g3[at], j, 0);
    }
    WriteNearFieldLine(out, r);
}

// Follows one grid point through the frequencies. The field file comes opened from the caller,
// whereas the current file is opened here from `folder`, and just when scaling is on, because
// near-field scaling has to derive the input power from the currents.
LeftOutFrequencies
WriteNearFieldSweepPlot(std::int32_t index1, std::int32_t index2, std::int32_t index3,
                        WireList& wires, const ConnectList& connections,
                        const GNDConnectList& contacts, const TransLineList& lines,
                        const std::filesystem::path& folder, platform::BinaryReader& fieldFile,
                        platform::BinaryWriter& out)
{
    const AppSettingsBlock& s = AppSettings;
    const NearAxis axis1 = NearFieldAxis(1);
    const NearAxis axis2 = NearFieldAxis(2);
    const NearAxis axis3 = NearFieldAxis(3);
    const std::uint16_t i1 = CheckedIndex(index1, axis1.count, "near-field point");
    const std::uint16_t i2 = CheckedIndex(index2, axis2.count, "near-field point");
    const std::uint16_t i3 = CheckedIndex(index3, axis3.count, "near-field point");
    const auto frequencies = PlotFrequencies();
    const bool scale = InputPowerScalingOn();

    // The grids of a frequency are read whole and reused for every frequency.
    const std::size_t size = std::size_t{axis1.count} * axis2.count * axis3.count;
    std::vector<complexd> g1(size);
    std::vector<complexd> g2(size);
    std::vector<complexd> g3(size);
    // Axis 3 runs fastest, then axis 2: with counts 5, 4 and 3 the point (2, 1, 2) lies at (2 * 4
    // + 1) * 3 + 2 = 29 of 60.
    const std::size_t at = (std::size_t{i1} * axis2.count + i2) * axis3.count + i3;

    // With scaling, the input power of each frequency comes from its currents.
    std::vector<complexd> currents;
    std::ifstream currentStream;
    if (scale) {
        currents.resize(ResultUnknownCount(wires, connections, contacts, lines));
        currentStream.open(folder / ResultFileName::Current, std::ios::binary);
        if (!currentStream)
            throw PlotDataError(std::string("Can't open \"") + ResultFileName::Current + "\".");
    }
    // The reader works on currentStream, which therefore has to be declared first and outlive it.
    // Without scaling the stream stays unopened and the loop does not read from it.
    platform::BinaryReader currentFile(currentStream);

    NearFieldSweepRecord r;
    r.EpsR = s.MediumEpsR;
    r.MuR = s.MediumMuR;
    r.Coordinate1 = axis1.Coordinate(i1);
    r.Coordinate2 = axis2.Coordinate(i2);
    r.Coordinate3 = axis3.Coordinate(i3);
    r.FrequencyUnit = s.FrequencyUnitIndex;
    r.LengthUnit = s.LengthUnitIndex;
    LeftOutFrequencies leftOut;
    std::vector<complexd> values[3];
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const auto index = static_cast<std::uint16_t>(i);
        const double f = frequencies[i];
        if (!ReadFieldGridRecord(fieldFile, index, axis1.count, axis2.count, axis3.count, g1, g2,
                                 g3))
            ThrowRecordMismatch("near-field", i);
        double k = 1.0;
        if (scale) {
            // Currents and field are read at the same index, so the factor belongs to the
            // frequency whose field it scales.
            ReadCurrentsOrThrow(currentFile, index, currents);
            const std::optional<double> factor =
                ResolvedPowerFactor(wires, connections, contacts, lines, currents, f);
            if (!factor) {
                leftOut.push_back(i);
                continue;
            }
            k = *factor;
        }
        r.XValues.push_back(f);
        // One real factor for the three components keeps their ratios and phases, and with them
        // the direction of the field.
        values[0].push_back(g1[at] * k);
        values[1].push_back(g2[at] * k);
        values[2].push_back(g3[at] * k);
    }
    // As many rows as frequencies kept; if each one was left out, the record is still written,
    // with empty columns.
    const auto kept = static_cast<std::uint16_t>(r.XValues.size());
    // Pointers to the record's own columns, so that one loop fills the three from values[0] to
    // values[2] in the same order.
    Matrix* const columns[3] = {&r.Component1, &r.Component2, &r.Component3};
    for (int c = 0; c < 3; ++c) {
        ResizeColumn(*columns[c], kept);
        for (std::uint16_t i = 0; i < kept; ++i)
            columns[c]->Set(values[c][i], i, 0);
    }
    WriteNearFieldSweep(out, r);
    return leftOut;
}
