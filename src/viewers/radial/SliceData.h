// The slice records of the polar viewer's plot files ("Zavuz.tmp" and the
// saved ".plr" plots): one slice (plot kinds 0 and 1, the pattern-cut
// record) or two slices (kinds 2 and 3) behind the 12-byte plot header.
//
// A reader reads the whole record into a new SliceData and throws when the
// file cannot hold it (platform::BinaryReadError on a short read,
// PlotRecordError for a point count the rest of the file cannot hold,
// storage that cannot be had, a number that is not finite or a slice that
// covers more than one turn), so a caller takes the record over only when
// everything was read. Writers throw platform::BinaryWriteError.
#pragma once

#include "files/PlotMatrix.h"
#include "platform/BinaryIO.h"

#include <cstdint>

// Plot kinds of the polar viewer's files; the odd kinds come from an
// incident-field run.
namespace RadialPlotKind {
inline constexpr std::int32_t OneSlice = 0;
inline constexpr std::int32_t OneSliceIncident = 1;
inline constexpr std::int32_t TwoSlices = 2;
inline constexpr std::int32_t TwoSlicesIncident = 3;
}  // namespace RadialPlotKind

// The fields of one slice record. Angles in radians, the frequency in hertz,
// the distance in metres; sample i of a slice lies at Start + i x Step.
struct SliceData {
    double PlotFrequency = 0.0;
    double PlotEpsR = 0.0;
    double PlotMuR = 0.0;
    double PlotDistance = 0.0;
    std::uint8_t CutFlag1 = 0;  // 1: phi varies at a fixed theta; 0: theta varies
    std::uint8_t CutFlag2 = 0;
    double SliceFixed1 = 0.0;
    double SliceFixed2 = 0.0;
    double SliceStart1 = 0.0;
    double SliceStep1 = 0.0;
    double SliceStart2 = 0.0;
    double SliceStep2 = 0.0;
    Matrix EphiValues1;  // n1 x 1
    Matrix EthetaValues1;
    Matrix EphiValues2;  // n2 x 1; empty for one slice
    Matrix EthetaValues2;
    double PeakDensity = 0.0;
    double AverageDensity = 0.0;
    double InputPower = 0.0;  // the incident amplitude for the odd kinds
    double StructureLoss = 0.0;
    std::int32_t PlotFrequencyUnit = 0;
    std::int32_t PlotLengthUnit = 0;
    std::int32_t PlotFarFieldOption = 0;
    std::int32_t PlotGroundKind = 0;
    std::int32_t PlotFiniteSlab = 0;
};

// One slice: the pattern-cut record. Slice 2 comes back empty, with
// CutFlag2 1 when CutFlag1 is non-zero and its angles 0.
SliceData ReadSliceData(platform::BinaryReader& in);
// Writes slice 1 of `data` as a pattern-cut record.
void WriteSliceData(platform::BinaryWriter& out, SliceData& data);
// Two slices: fields, n1 and n2, the samples of slice 1, then of slice 2, and
// the trailing fields of the pattern-cut record.
SliceData ReadTwoSliceData(platform::BinaryReader& in);
void WriteTwoSliceData(platform::BinaryWriter& out, SliceData& data);
