/*
 * Moves slice records between plot files and SliceData. One slice goes through the pattern-cut
 * record in both directions, while two slices are read field by field here and written through
 * TwoCutsRecord. The readers fill a local SliceData and return it only after the checks have
 * passed. The writers take a non-const SliceData because its sample matrices are moved out for the
 * write and moved back at the end.
 */
#include "viewers/radial/SliceData.h"

#include "files/PlotRecords.h"

#include <stdexcept>
#include <utility>

SliceData ReadSliceData(platform::BinaryReader& in)
{
    PatternCutRecord r = ReadPatternCut(in);
    // The fields of slice 2 that are not set below keep their defaults: angles 0 and empty
    // matrices.
    SliceData d;
    d.PlotFrequency = r.Frequency;
    d.PlotEpsR = r.EpsR;
    d.PlotMuR = r.MuR;
    d.PlotDistance = r.Distance;
    d.CutFlag1 = r.CutFlag;
    // CutFlag1 keeps the byte as read, and this flag is reduced to 0 or 1: a byte of 5 gives
    // CutFlag1 5 and CutFlag2 1.
    d.CutFlag2 = r.CutFlag != 0 ? 1 : 0;
    d.SliceFixed1 = r.FixedAngle;
    d.SliceStart1 = r.AngleStart;
    d.SliceStep1 = r.AngleStep;
    d.EphiValues1 = std::move(r.EphiValues);
    d.EthetaValues1 = std::move(r.EthetaValues);
    d.PeakDensity = r.PeakDensity;
    d.AverageDensity = r.AverageDensity;
    d.InputPower = r.InputPower;
    d.StructureLoss = r.StructureLoss;
    d.PlotFrequencyUnit = r.FrequencyUnit;
    d.PlotLengthUnit = r.LengthUnit;
    d.PlotFarFieldOption = r.FarFieldOption;
    d.PlotGroundKind = r.GroundType;
    d.PlotFiniteSlab = r.SlabType;
    return d;
}

void WriteSliceData(platform::BinaryWriter& out, SliceData& d)
{
    // The record writer works on its own value; the samples are lent to it
    // and taken back whatever happens.
    PatternCutRecord r;
    r.Frequency = d.PlotFrequency;
    r.EpsR = d.PlotEpsR;
    r.MuR = d.PlotMuR;
    r.Distance = d.PlotDistance;
    r.CutFlag = d.CutFlag1;
    r.FixedAngle = d.SliceFixed1;
    r.AngleStart = d.SliceStart1;
    r.AngleStep = d.SliceStep1;
    r.PeakDensity = d.PeakDensity;
    r.AverageDensity = d.AverageDensity;
    r.InputPower = d.InputPower;
    r.StructureLoss = d.StructureLoss;
    r.FrequencyUnit = d.PlotFrequencyUnit;
    r.LengthUnit = d.PlotLengthUnit;
    r.FarFieldOption = d.PlotFarFieldOption;
    r.GroundType = d.PlotGroundKind;
    r.SlabType = d.PlotFiniteSlab;
    // Moving avoids a second copy of the samples. From here until giveBack exists nothing would
    // return them, so no step that can throw belongs in between.
    r.EphiValues = std::move(d.EphiValues1);
    r.EthetaValues = std::move(d.EthetaValues1);
    // The destructor runs on a normal return and when WritePatternCut throws. giveBack is declared
    // after r and so is destroyed before it, while r still holds the matrices.
    struct GiveBack {
        SliceData& d;
        PatternCutRecord& r;
        ~GiveBack()
        {
            d.EphiValues1 = std::move(r.EphiValues);
            d.EthetaValues1 = std::move(r.EthetaValues);
        }
    } giveBack{d, r};
    WritePatternCut(out, r);
}

namespace {

// Each point is stored as its phi sample followed by its theta sample, so the two columns are
// filled together, not one after the other.
void ReadSamples(platform::BinaryReader& in, Matrix& ephi, Matrix& etheta, std::uint16_t n)
{
    ResizeColumn(ephi, n);
    ResizeColumn(etheta, n);
    for (std::uint16_t i = 0; i < n; ++i) {
        ephi.Set(in.ComplexD(), i, 0);
        etheta.Set(in.ComplexD(), i, 0);
    }
}

}  // namespace

SliceData ReadTwoSliceData(platform::BinaryReader& in)
{
    SliceData d;
    // The reads follow the file's field order; swapping two of them would shift values into the
    // wrong fields without an error at this point.
    d.PlotFrequency = in.F64();
    d.PlotEpsR = in.F64();
    d.PlotMuR = in.F64();
    d.PlotDistance = in.F64();
    d.CutFlag1 = in.U8();
    d.CutFlag2 = in.U8();
    d.SliceFixed1 = in.F64();
    d.SliceFixed2 = in.F64();
    d.SliceStart1 = in.F64();
    d.SliceStep1 = in.F64();
    d.SliceStart2 = in.F64();
    d.SliceStep2 = in.F64();
    const std::uint16_t n1 = in.U16();
    const std::uint16_t n2 = in.U16();
    // Checked before the columns are sized, so that a damaged count is refused before storage is
    // taken for it. The sum is made in 64 bits: two counts of 65535 give 131070 points, which 16
    // bits could not hold.
    RequirePlotBytesLeft(in,
                         (std::uint64_t{n1} + n2) * kPatternCutPointBytes + kPatternCutTrailBytes);
    ReadSamples(in, d.EphiValues1, d.EthetaValues1, n1);
    ReadSamples(in, d.EphiValues2, d.EthetaValues2, n2);
    // These trailing fields lie behind the samples, so the checks that need the peak or the input
    // power can only follow the whole read.
    d.PeakDensity = in.F64();
    d.AverageDensity = in.F64();
    d.InputPower = in.F64();
    d.StructureLoss = in.F64();
    d.PlotFrequencyUnit = in.I32();
    d.PlotLengthUnit = in.I32();
    d.PlotFarFieldOption = in.I32();
    d.PlotGroundKind = in.I32();
    d.PlotFiniteSlab = in.I32();
    // Runs ahead of the range checks because a NaN makes ordinary comparisons false and could slip
    // through them.
    RequireFinite({d.PlotFrequency, d.PlotEpsR, d.PlotMuR, d.PlotDistance, d.SliceFixed1,
                   d.SliceFixed2, d.SliceStart1, d.SliceStep1, d.SliceStart2, d.SliceStep2,
                   d.PeakDensity, d.AverageDensity, d.InputPower, d.StructureLoss});
    RequireWithinOneTurn(d.SliceStep1, n1);
    RequireWithinOneTurn(d.SliceStep2, n2);
    RequireFinite(d.EphiValues1);
    RequireFinite(d.EthetaValues1);
    RequireFinite(d.EphiValues2);
    RequireFinite(d.EthetaValues2);
    RequirePositiveSteps({d.SliceStep1, d.SliceStep2});
    RequirePositiveFrequencies(std::span<const double>(&d.PlotFrequency, 1));
    RequirePositiveMedium(d.PlotEpsR, d.PlotMuR);
    RequirePositiveInputPower(d.InputPower);
    // Finite samples alone are not enough: the pointer read-out adds squared magnitudes, and 1e200
    // squared is already beyond the range of a double.
    for (const Matrix* m : {&d.EphiValues1, &d.EthetaValues1, &d.EphiValues2, &d.EthetaValues2})
        RequireFiniteSquares(*m);
    RequireDistinctAngles(d.SliceStart1, d.SliceStep1, n1);
    RequireDistinctAngles(d.SliceStart2, d.SliceStep2, n2);
    RequireUsableDistance(d.PlotDistance);
    // Only the densities are passed, since the plot kind is not known here; LoadPlotData repeats
    // the call with all the figures and the kind.
    RequireShowablePowerFigures({.PeakDensity = d.PeakDensity, .AverageDensity = d.AverageDensity},
                                false);
    // Both slices are held against the one peak density of the record.
    RequireDensitiesWithinPeak(d.EphiValues1, d.EthetaValues1, d.PlotEpsR, d.PlotMuR,
                               d.PeakDensity);
    RequireDensitiesWithinPeak(d.EphiValues2, d.EthetaValues2, d.PlotEpsR, d.PlotMuR,
                               d.PeakDensity);
    return d;
}

void WriteTwoSliceData(platform::BinaryWriter& out, SliceData& d)
{
    // As WriteSliceData: the samples are lent to the record writer and taken
    // back whatever happens.
    TwoCutsRecord r;
    r.Frequency = d.PlotFrequency;
    r.EpsR = d.PlotEpsR;
    r.MuR = d.PlotMuR;
    r.Distance = d.PlotDistance;
    r.CutFlag1 = d.CutFlag1;
    r.CutFlag2 = d.CutFlag2;
    r.FixedAngle1 = d.SliceFixed1;
    r.FixedAngle2 = d.SliceFixed2;
    r.AngleStart1 = d.SliceStart1;
    r.AngleStep1 = d.SliceStep1;
    r.AngleStart2 = d.SliceStart2;
    r.AngleStep2 = d.SliceStep2;
    r.PeakDensity = d.PeakDensity;
    r.AverageDensity = d.AverageDensity;
    r.InputPower = d.InputPower;
    r.StructureLoss = d.StructureLoss;
    r.FrequencyUnit = d.PlotFrequencyUnit;
    r.LengthUnit = d.PlotLengthUnit;
    r.FarFieldOption = d.PlotFarFieldOption;
    r.GroundType = d.PlotGroundKind;
    r.SlabType = d.PlotFiniteSlab;
    // All four matrices leave `d` here, so it has no usable samples until giveBack returns them.
    r.EphiValues1 = std::move(d.EphiValues1);
    r.EthetaValues1 = std::move(d.EthetaValues1);
    r.EphiValues2 = std::move(d.EphiValues2);
    r.EthetaValues2 = std::move(d.EthetaValues2);
    // Must cover each matrix moved above; one left out would be lost to the caller after a save.
    struct GiveBack {
        SliceData& d;
        TwoCutsRecord& r;
        ~GiveBack()
        {
            d.EphiValues1 = std::move(r.EphiValues1);
            d.EthetaValues1 = std::move(r.EthetaValues1);
            d.EphiValues2 = std::move(r.EphiValues2);
            d.EthetaValues2 = std::move(r.EthetaValues2);
        }
    } giveBack{d, r};
    // The samples are back in `d` only once this function has ended, after the write and not
    // during it.
    WriteTwoCuts(out, r);
}
