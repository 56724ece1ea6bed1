// The sections of the 3D pattern viewer, written from the settings and results
// through the section writers of files/PlotRecords.h (vl_lobes saves its
// plots with the same writers), and the Smith chart body.
#include "files/PlotBodies.h"
#include "files/PlotBodiesInternal.h"
#include "files/PlotRecords.h"

#include "files/ResultTable.h"
#include "files/WireFile.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <string>
#include <vector>

using namespace plotbodies;

namespace {

// The ground, environment block and wires of the settings.
SectionGround GroundOfSettings()
{
    // The values are copied at the time of the call, so a later change of the settings does not
    // reach a head that is already filled.
    const AppSettingsBlock& s = AppSettings;
    SectionGround g;
    g.GroundKind = s.EnvironmentKind;
    g.GroundZ = s.GroundZ;
    // This is a reference into g, so the assignments below fill the block that is returned.
    EnvironmentBlockRecord& e = g.Environment;
    e.FrequencyUnit = s.FrequencyUnitIndex;
    e.LengthUnit = s.LengthUnitIndex;
    e.ViewExtent = s.ViewExtent;
    e.PenWidth = s.PenWidth;
    e.SourceSize = s.SourceSize;
    e.RealGroundModel = s.RealGroundModel;
    e.RadialCount = s.RadialCount;
    e.RadialLength = s.RadialLength;
    e.FiniteSlab = s.FiniteSlab;
    e.SlabThickness = s.SlabThickness;
    e.SlabLx = s.SlabLx;
    e.SlabLy = s.SlabLy;
    return g;
}

// The fixed axis and the two free axes (A outer, B inner) of a plane option.
struct PlaneAxes {
    // Axis numbers count from 1, as NearFieldAxis takes them; array lookups subtract 1.
    int fixed;
    int a;
    int b;
};

// The free axes come in ascending order for every option, and head and record both take them from
// here, so the point order agrees with the axes the head states. Any option outside 0 to 2 throws.
PlaneAxes AxesOfPlane(std::int32_t planeOption)
{
    switch (planeOption) {
    case 0:
        return {1, 2, 3};
    case 1:
        return {2, 1, 3};
    case 2:
        return {3, 1, 2};
    default:
        throw PlotDataError("There is no near-field plane option " + std::to_string(planeOption) +
                            ".");
    }
}

}  // namespace

void WriteEnvironmentBlock(platform::BinaryWriter& out)
{
    // Only the environment block goes out here; the ground kind and height belong to the section
    // heads.
    WriteEnvironmentBlockRecord(out, GroundOfSettings().Environment);
}

// ---- Far field ----

void WriteFarField3DSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                const TransLineList& lines)
{
    // This form announces a record for every frequency of the run. A caller that leaves some out
    // has to use the form with `recordCount`, or the head promises more records than follow.
    WriteFarField3DSectionHead(out, wires, lines, AppSettings.FrequencyCount);
}

void WriteFarField3DSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                const TransLineList& lines, std::uint16_t recordCount)
{
    const AppSettingsBlock& s = AppSettings;
    // The result is dropped on purpose: the call is made for its exception, so an incomplete
    // frequency list stops the section before any of the head is written.
    PlotFrequencies();
    FarField3DHead h;
    h.FrequencyCount = recordCount;
    // The counts are derived from the same start, step and stop that the head carries below, and
    // WriteFarField3DRecord compares its own counts with them again.
    h.PhiCount = FarFieldPhiCount();
    h.ThetaCount = FarFieldThetaCount();
    h.EpsR = s.MediumEpsR;
    h.MuR = s.MediumMuR;
    h.Origin = s.FarFieldOrigin;
    h.Distance = s.FarFieldDistance;
    h.PhiStart = s.PhiStart;
    h.PhiStep = s.PhiStep;
    h.PhiStop = s.PhiStop;
    h.ThetaStart = s.ThetaStart;
    h.ThetaStep = s.ThetaStep;
    h.ThetaStop = s.ThetaStop;
    h.Ground = GroundOfSettings();
    WriteFarField3DHead(out, h, wires, lines);
}

void WriteFarField3DRecord(platform::BinaryWriter& out, double frequency, std::uint16_t phiCount,
                           std::uint16_t thetaCount, std::span<const complexd> ePhi,
                           std::span<const complexd> eTheta, double peakDensity,
                           double averageDensity, double phiOfMax, double thetaOfMax,
                           double inputPowerOrAmplitude, double structureLoss)
{
    // The head states the grid of the settings; every record must hold it.
    if (phiCount != FarFieldPhiCount() || thetaCount != FarFieldThetaCount())
        throw PlotDataError("The far-field grid does not match the grid of the settings.");
    // For example, phi 0 to 360 by 5 degrees and theta 0 to 180 by 5 give 73 x 37 = 2701 values,
    // and both grids must have exactly that size.
    const std::size_t size = std::size_t{phiCount} * thetaCount;
    CheckGridSize(ePhi, size, "E-phi grid");
    CheckGridSize(eTheta, size, "E-theta grid");

    // The scalars are all doubles, so the compiler would not notice two of them swapped; keep
    // their order when editing.
    WriteFarField3DFrequency(out, frequency, peakDensity, averageDensity, phiOfMax, thetaOfMax,
                             inputPowerOrAmplitude, structureLoss, ePhi, eTheta);
}

// ---- Current distribution ----

void WriteCurrentDistributionSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                         const TransLineList& lines)
{
    WriteCurrentDistributionSectionHead(out, wires, lines, AppSettings.FrequencyCount);
}

void WriteCurrentDistributionSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                         const TransLineList& lines, std::uint16_t recordCount)
{
    // Called for its check only, as in the far-field head.
    PlotFrequencies();
    CurrentDistributionHead h;
    h.FrequencyCount = recordCount;
    // Only wire segments are counted, not junctions, ground contacts or ports.
    // WriteCurrentDistributionRecord takes its length from the same total, so head and records
    // agree as long as the wire list does not change between them.
    h.CurrentCount = wires.Total();
    h.Ground = GroundOfSettings();
    WriteCurrentDistributionHead(out, h, wires, lines);
}

void WriteCurrentDistributionRecord(platform::BinaryWriter& out, double frequency,
                                    const WireList& wires, std::span<const complexd> currents)
{
    const std::size_t n = wires.Total();
    // A longer vector is normal, since the wire segments come first in it. With 120 entries and
    // 110 segments the first 110 are written and the rest stay out; only a shorter vector is
    // refused.
    if (currents.size() < n)
        throw PlotDataError("The current vector does not hold the currents of every wire.");
    WriteCurrentDistributionFrequency(out, frequency, currents.first(n));
}

// ---- Near-field plane ----

void WriteNearFieldPlaneSectionHead(platform::BinaryWriter& out, std::int32_t planeOption,
                                    std::uint16_t fixedIndex, const WireList& wires,
                                    const TransLineList& lines)
{
    WriteNearFieldPlaneSectionHead(out, planeOption, fixedIndex, wires, lines,
                                   AppSettings.FrequencyCount);
}

void WriteNearFieldPlaneSectionHead(platform::BinaryWriter& out, std::int32_t planeOption,
                                    std::uint16_t fixedIndex, const WireList& wires,
                                    const TransLineList& lines, std::uint16_t recordCount)
{
    const AppSettingsBlock& s = AppSettings;
    // The plane option, the fixed index and the frequency list are all checked before the head is
    // written, so a bad selection adds nothing to the output.
    const PlaneAxes axes = AxesOfPlane(planeOption);
    const NearAxis fixed = NearFieldAxis(axes.fixed);
    // The index is unsigned, so the upper bound is enough. An axis with a count of 0 refuses every
    // index.
    if (fixedIndex >= fixed.count)
        throw PlotDataError("The fixed coordinate is not part of the near-field grid.");
    PlotFrequencies();

    NearFieldPlaneHead h;
    h.FrequencyCount = recordCount;
    h.PlaneOption = planeOption;
    // The settings as entered: no origin added.
    h.Fixed = fixed.start + fixedIndex * fixed.step;
    // The free axes go out as start, step, stop and count, A before B. Option 1, for example, puts
    // axis 1 in the first set and axis 3 in the second.
    const NearAxis a = NearFieldAxis(axes.a);
    h.Axis1Start = a.start;
    h.Axis1Step = a.step;
    h.Axis1Stop = a.stop;
    h.Count1 = a.count;
    const NearAxis b = NearFieldAxis(axes.b);
    h.Axis2Start = b.start;
    h.Axis2Step = b.step;
    h.Axis2Stop = b.stop;
    h.Count2 = b.count;
    h.EpsR = s.MediumEpsR;
    h.MuR = s.MediumMuR;
    // The origin travels as a field of its own because the coordinates above do not include it;
    // adding it to them as well would state the shift twice.
    h.Origin = s.NearFieldOrigin;
    h.Ground = GroundOfSettings();
    WriteNearFieldPlaneHead(out, h, wires, lines);
}

void WriteNearFieldPlaneRecord(platform::BinaryWriter& out, std::span<const complexd> grid1,
                               std::span<const complexd> grid2, std::span<const complexd> grid3,
                               std::int32_t planeOption, std::uint16_t fixedIndex, double frequency)
{
    // This establishes that each grid holds n1 x n2 x n3 values, which the indexing in the loop
    // below relies on.
    const NearGrids g = CheckedNearGrids(grid1, grid2, grid3);
    const PlaneAxes axes = AxesOfPlane(planeOption);
    // Ordered by axis number, so axis k is found at k - 1.
    const std::uint16_t counts[3] = {g.n1, g.n2, g.n3};
    if (fixedIndex >= counts[axes.fixed - 1])
        throw PlotDataError("The fixed coordinate is not part of the near-field grid.");
    // With counts 4, 5 and 6, option 1 fixes axis 2 and gives countA = 4 and countB = 6, so 24
    // points for each component.
    const std::uint16_t countA = counts[axes.a - 1];
    const std::uint16_t countB = counts[axes.b - 1];

    // The plane's points, axis A outer, axis B inner.
    const std::size_t points = std::size_t{countA} * countB;
    std::vector<complexd> c1, c2, c3;
    c1.reserve(points);
    c2.reserve(points);
    c3.reserve(points);
    for (std::size_t a = 0; a < countA; ++a) {
        for (std::size_t b = 0; b < countB; ++b) {
            std::size_t at = 0;
            // The fixed index must stand in the place of the axis that AxesOfPlane names as fixed.
            // The default case can only be option 2, because AxesOfPlane has already thrown for
            // anything else.
            switch (planeOption) {
            case 0:
                at = g.At(fixedIndex, a, b);
                break;
            case 1:
                at = g.At(a, fixedIndex, b);
                break;
            default:
                at = g.At(a, b, fixedIndex);
                break;
            }
            // One position serves all three grids, which keeps the components of a point together
            // at the same place in c1, c2 and c3.
            c1.push_back(g.g1[at]);
            c2.push_back(g.g2[at]);
            c3.push_back(g.g3[at]);
        }
    }
    WriteNearFieldPlaneFrequency(out, frequency, c1, c2, c3);
}

// ---- Smith chart ----

void WriteSmithPlot(platform::BinaryWriter& out, const ResultTable& list)
{
    // Fetched before the first write, so an incomplete frequency list throws while the body is
    // still empty.
    const auto frequencies = PlotFrequencies();
    out.I32(0);
    out.F64(AppSettings.RefImpedance);
    // The span has exactly this many entries, so the count written here matches the number of
    // points the loop writes.
    out.U16(AppSettings.FrequencyCount);
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // Row i of the list is taken as frequency i, so the list must hold its rows in run order,
        // one for each frequency.
        const int row = static_cast<int>(i);
        // Both cells are read before this point's frequency goes out. If a cell is no number the
        // exception leaves the body cut off after the previous point, although the count above
        // announces them all.
        const complexd zin(list.ValueNumber(2, row), list.ValueNumber(3, row));
        out.F64(frequencies[i]);
        out.ComplexD(zin);
    }
    WriteUnitIndices(out);
}
