// The loaded 3D plot: the section of one plot file with its wires.
//
// A plot file ("Zavuz.tmp" or a saved ".p3d") is the 12-byte plot header and
// one section by plot kind: the far-field section (kinds 0 and 1), the
// current-distribution section (kind 2) or the near-field plane section
// (kinds 3 to 8). Every section has a head of counts and parameters, the
// 65-byte environment block, the wire section (a wire file without lines)
// and one record per frequency. Fields are named as the viewer keeps them.
//
// The grids lie in one block per quantity, frequency outermost:
//   far field   EphiGrids[(f * PhiCount + phi) * ThetaCount + theta]
//   currents    CurrentValues[f * CurrentCount + k]
//   near field  NearField1[(f * FieldCount1 + i1) * FieldCount2 + i2]
// so the grid of one frequency is contiguous and is read and written whole.
//
// Reading is all or nothing: a section is read into a fresh PlotData, which
// the caller swaps in only on success.
#pragma once

#include "files/PlotRecords.h"
#include "model/Complex.h"
#include "platform/BinaryIO.h"
#include "viewers/common/PlotDirectivity.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

class WireList;

// A plot section that cannot be loaded: short or damaged, counts that do not
// agree (bytes left behind the last record too), a number that is not finite,
// an angle grid that covers more than one turn, an unknown kind. Failed allocations throw
// AllocationError (model/Arrays.h) instead.
class PlotSectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The wire section of a plot was refused: an error in the model.
class PlotWireSectionError : public PlotSectionError {
public:
    using PlotSectionError::PlotSectionError;
};

// Plot kinds of the viewer (the i32 of the plot header).
namespace LobesKind {
inline constexpr std::int32_t FarField = 0;
inline constexpr std::int32_t Scattering = 1;
inline constexpr std::int32_t Currents = 2;
inline constexpr std::int32_t FirstNearE = 3;  // 3, 4, 5: Cartesian, cylindrical, spherical
inline constexpr std::int32_t FirstNearH = 6;  // 6, 7, 8
inline constexpr std::int32_t Last = 8;
inline bool IsFarField(std::int32_t kind) { return kind == FarField || kind == Scattering; }
inline bool IsNearField(std::int32_t kind) { return kind >= FirstNearE && kind <= Last; }
}  // namespace LobesKind

struct PlotData {
    PlotData();
    ~PlotData();
    PlotData(const PlotData&) = delete;
    PlotData& operator=(const PlotData&) = delete;

    std::int32_t PlotKind = 0;
    std::uint16_t PlotFrequencyCount = 0;
    std::uint16_t PhiCount = 0, ThetaCount = 0;      // far field
    std::uint16_t CurrentCount = 0;                  // current distribution
    std::uint16_t FieldCount1 = 0, FieldCount2 = 0;  // near field

    // Head of the far-field and near-field sections.
    double PlotEpsR = 1.0;
    double PlotMuR = 1.0;
    std::array<double, 3> PlotOrigin{};  // phase reference point or grid origin, metres
    double PlotDistance = 0.0;           // far field, metres
    double PlotPhiStart = 0.0, PlotPhiStep = 0.0, PlotPhiStop = 0.0;  // radians
    double PlotThetaStart = 0.0, PlotThetaStep = 0.0, PlotThetaStop = 0.0;
    std::int32_t PlotPlaneOption = 0;  // near field: 0, 1, 2 = first, second, third fixed
    double PlotPlaneFixed = 0.0;
    double PlotAxis1Start = 0.0, PlotAxis1Step = 0.0, PlotAxis1Stop = 0.0;
    double PlotAxis2Start = 0.0, PlotAxis2Step = 0.0, PlotAxis2Stop = 0.0;
    std::int32_t PlotGroundKind = 0;  // 0 free space, 1 perfect, 2 real ground, 3 substrate
    double PlotGroundZ = 0.0;

    // The environment block.
    std::int32_t PlotFrequencyUnit = 0;  // 0 Hz, 1 KHz, 2 MHz, 3 GHz
    std::int32_t PlotLengthUnit = 3;     // 0 um, 1 mm, 2 cm, 3 m, 4 in, 5 ft
    float PlotViewExtent = 0.0f;         // largest absolute model coordinate, metres
    std::int32_t PlotPenWidth = 1;
    float PlotSourceSize = 0.0f;  // percent
    std::int32_t PlotRealGroundModel = 0;
    double PlotRadialCount = 0.0;
    double PlotRadialLength = 0.0;
    std::uint8_t PlotFiniteSlab = 0;
    double PlotSlabThickness = 0.0;
    double PlotSlabLx = 0.0;
    double PlotSlabLy = 0.0;

    // The wires (no junction list) and, beside each wire in list order, the
    // index of its first current in a frequency's currents.
    std::unique_ptr<WireList> Wires;
    std::vector<std::uint16_t> FirstCurrentIndex;

    // Per frequency.
    std::vector<double> FrequencyValues;
    std::vector<double> PeakDensityValues, AverageDensityValues, PhiOfMaxValues, ThetaOfMaxValues,
        InputPowerValues, StructureLossValues;  // far field only
    std::vector<complexd> EphiGrids, EthetaGrids;
    std::vector<complexd> CurrentValues;
    std::vector<complexd> NearField1, NearField2, NearField3;

    // The grids of frequency f.
    std::span<const complexd> Ephi(std::size_t f) const;
    std::span<const complexd> Etheta(std::size_t f) const;
    std::span<const complexd> Currents(std::size_t f) const;
    std::span<const complexd> Near(int component, std::size_t f) const;  // component 1 to 3

    std::size_t FarGridSize() const { return std::size_t{PhiCount} * ThetaCount; }
    std::size_t NearGridSize() const { return std::size_t{FieldCount1} * FieldCount2; }
};

inline constexpr std::size_t kLobesEnvironmentBlockSize = 65;

void ReadEnvironmentBlock(platform::BinaryReader& in, PlotData& plot);
void WriteEnvironmentBlock(platform::BinaryWriter& out, const PlotData& plot);

// Read the section of `kind` from just behind the plot header into `plot`
// (fresh), wires included. Throw PlotSectionError (or a BinaryReadError) on a
// short or damaged section, AllocationError when the arrays cannot be had.
void ReadFarFieldData(platform::BinaryReader& in, PlotData& plot);
void ReadCurrentData(platform::BinaryReader& in, PlotData& plot);
void ReadNearFieldData(platform::BinaryReader& in, PlotData& plot);
// Reads the header and the section of its kind into a new PlotData; the
// stream may be anywhere. A kind outside 0 to 8 is a PlotSectionError.
std::unique_ptr<PlotData> ReadPlotFile(platform::BinaryReader& in);

// ---- The far field's power figures ----

// The theta columns of a far-field grid that cover all the space the model
// radiates into, [0, pi] in free space and [0, pi/2] over a perfect ground,
// and the phi rows that go once round, or none when the grid does not: a
// theta start at 0 and a theta at the end (to 1e-3 degree), a phi span of a
// turn (its last row the first's), or of a turn less one step (the rows
// then lie evenly round the turn). Only ground kinds 0 and 1 are judged:
// over the other grounds the directivity refers to the average density.
struct SphereCover {
    std::uint16_t ThetaCount = 0;  // the columns 0 to ThetaCount - 1
    bool PhiEndsMeet = false;      // the last phi row is the first's again
};
std::optional<SphereCover> FarPatternCover(const PlotData& plot);
// The power figures of frequency f, the peak over the whole sphere where the
// grid covers it.
PowerFigures PowerFiguresOf(const PlotData& plot, std::size_t f);

// What the directivity of frequency f of a radiation plot refers to
// (PlotDirectivityBasis, within single precision): input minus loss, the
// sphere's power (its average density) where that does not give it, or the
// average density over the lossy grounds.
DirectivityBasis DirectivityBasisOf(const PlotData& plot, std::size_t f);
// Its reason to leave the directivity out, or null.
const char* DirectivityLeftOut(const PlotData& plot, std::size_t f);
// The radiated power the directivity of frequency f refers to (ground kinds
// 0 and 1): input minus loss, or 4 pi r^2 times the average density where
// the basis takes the sphere's.
double DirectivityRadiatedPower(const PlotData& plot, std::size_t f);

// Write the section of the plot's kind (the plot header already written).
void WriteFarFieldData(platform::BinaryWriter& out, const PlotData& plot);
void WriteCurrentData(platform::BinaryWriter& out, const PlotData& plot);
void WriteNearFieldData(platform::BinaryWriter& out, const PlotData& plot);
// The header, then the section of plot.PlotKind.
void WritePlotFile(platform::BinaryWriter& out, const PlotData& plot);
