// The plot bodies that the main program hands to the viewers behind the
// 12-byte plot file header (FileTag.h: WritePlotHeader).
//
// A plot command creates "Zavuz.tmp" in the work folder, writes the header
// with the plot kind, calls one writer below for the body, closes the file
// and starts the viewer. The viewers save their plots with the same bodies.
//
// Every body is little-endian, field by field, without gaps; a complex value
// is two f64, real part first. Quantities are in SI units (hertz, metres,
// amperes, volts, ohms, watts) and angles in radians: the viewers convert to
// the user's units, so the XY chart and polar bodies end with the i32
// FrequencyUnitIndex and LengthUnitIndex, and the 3D sections carry them in
// their head.
//
// The writers read the settings from AppSettings, the selection from
// CurrentWire and CurrentSegment, and result records from the result files
// the caller opened for reading (ResultFiles.h). A record is read only into a
// buffer sized from the present model and settings, and only when its own
// stored counts agree with that size; when they do not (or the record is
// missing, a grid index is outside the grid, nothing is selected where a
// selection is needed, or the frequency list is incomplete) the writer throws
// PlotDataError. What has been written by then is incomplete: the caller
// must not hand the file to a viewer. A list cell that is no number raises
// ConversionError (model/Helpers.h) in the same way. Failed writes throw
// platform::BinaryWriteError.
//
// Input-power scaling: when SetInputPowerOn is set and IncidentWave is not,
// the currents and fields of a frequency are multiplied by
// k = sqrt(InputPower / Pin), Pin being that frequency's input power, and
// power densities and losses by k^2. A frequency without a factor (Pin not
// positive, or formed from resistances that carry no digit) is never written
// unscaled beside scaled ones: the sweep writers leave it out and return the
// run indices they left out (LeftOutFrequencies), in run order. Which writer
// scales and which takes values already scaled by the caller is said per
// writer.
#pragma once

#include "model/Complex.h"
#include "platform/BinaryIO.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct AppSettingsBlock;
class WireList;
class ConnectList;
class GNDConnectList;
class TransLineList;
class ResultTable;

// The data for a plot does not match the model or the settings.
class PlotDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Plot kinds, per viewer ----

// XY chart viewer vl_graph.
namespace GraphPlotKind {
inline constexpr std::int32_t WireCurrent = 0;
inline constexpr std::int32_t SegmentCurrentSweep = 1;
inline constexpr std::int32_t InputCircuitSweep = 2;
inline constexpr std::int32_t SourceCircuitSweep = 3;
inline constexpr std::int32_t LoadCircuitSweep = 4;
inline constexpr std::int32_t PowerBudgetSweep = 5;
inline constexpr std::int32_t FarFieldSweep = 6;
inline constexpr std::int32_t ScatteringSweep = 7;
inline constexpr std::int32_t PatternCut = 8;
inline constexpr std::int32_t PatternCutIncident = 9;
// Near-field line: 10 + 2c (electric) or 11 + 2c (magnetic), c = NearFieldCoords.
inline constexpr std::int32_t NearFieldLineE = 10;
inline constexpr std::int32_t NearFieldLineH = 11;
// Near field at a point: 16 + 2c (electric) or 17 + 2c (magnetic).
inline constexpr std::int32_t NearFieldSweepE = 16;
inline constexpr std::int32_t NearFieldSweepH = 17;
}  // namespace GraphPlotKind

// Polar plot viewer vl_radial.
namespace RadialPlotKind {
inline constexpr std::int32_t PatternCut = 0;
inline constexpr std::int32_t PatternCutIncident = 1;
inline constexpr std::int32_t TwoCuts = 2;
inline constexpr std::int32_t TwoCutsIncident = 3;
}  // namespace RadialPlotKind

// 3D pattern viewer vl_lobes.
namespace LobesPlotKind {
inline constexpr std::int32_t FarField = 0;
inline constexpr std::int32_t FarFieldIncident = 1;
inline constexpr std::int32_t CurrentDistribution = 2;
// Near-field plane: 3 + c (electric) or 6 + c (magnetic), c = NearFieldCoords.
inline constexpr std::int32_t NearFieldE = 3;
inline constexpr std::int32_t NearFieldH = 6;
}  // namespace LobesPlotKind

// Smith chart viewer vl_impchart.
namespace SmithPlotKind {
inline constexpr std::int32_t InputImpedance = 2;
}  // namespace SmithPlotKind

// PlotSubKind of the circuit curves (kinds 2, 3, 4): 0 to 4 complex, 5 to 8 real.
namespace CircuitQuantity {
inline constexpr std::int32_t Impedance = 0;
inline constexpr std::int32_t Current = 1;
inline constexpr std::int32_t Voltage = 2;
inline constexpr std::int32_t Power = 3;
inline constexpr std::int32_t Reflection = 4;
inline constexpr std::int32_t Vswr = 5;
inline constexpr std::int32_t S11 = 6;
inline constexpr std::int32_t ReturnLoss = 7;
inline constexpr std::int32_t TransmissionLoss = 8;
}  // namespace CircuitQuantity

// List kind of the circuit curves: which circuit the list shows.
namespace CircuitListKind {
inline constexpr std::int32_t Input = 2;
inline constexpr std::int32_t Source = 3;
inline constexpr std::int32_t Load = 4;
}  // namespace CircuitListKind

// ---- Helpers shared by the writers ----

// Whole steps of an angle grid from start to stop: floor((stop - start) /
// step), where a quotient within 1e-9 of a whole number counts as that
// number (angles kept in radians make 0 to 180 degrees by 3 a quotient just
// under 60). Not finite when the quotient is not. The far-field step sizes
// its grid with it, so the writers below agree with the records.
double AngleGridSteps(double start, double step, double stop);
// Number of values of an angle grid: AngleGridSteps + 1, truncated to 16
// bits; 0 when that is not a finite number of at least 1.
std::uint16_t AngleGridCount(double start, double step, double stop);
// The far-field option a pattern cut record states: the settings' own, but
// "Custom" (3) for a "Full 3D" grid whose samples do not reach every
// direction the model radiates into (theta as GridCoversSphere,
// phi over a turn or a turn less one step), so that no viewer takes the
// cut's peak for the largest over the sphere.
std::int32_t CutRecordFarFieldOption();
// The phi and theta counts of the far-field grid of the settings.
std::uint16_t FarFieldPhiCount();
std::uint16_t FarFieldThetaCount();

// Rows of one "current.tmp" record for the model: wire segments, junctions,
// ground contacts and driven port currents. Throws PlotDataError when the sum
// does not fit the record's 16-bit count.
std::uint16_t ResultUnknownCount(const WireList& wires, const ConnectList& connections,
                                 const GNDConnectList& contacts, const TransLineList& lines);

// True when results handed to the viewers are brought to the set input power
// (SetInputPowerOn set, IncidentWave clear).
bool InputPowerScalingOn();

// The factor (InputPowerScale) that brings the current vector `currents` of
// one frequency (`frequency` Hz) to the set input power: Pin from the power
// budget of `wires`, the port currents starting at the vector's size less the
// port-unknown count of `lines`; the bound from the model's unknowns
// (ModelResistanceBound). None where no source's resistance carries a digit
// (InputPowerResolved, engine/InputJudgement.h: that Pin is rounding noise)
// or where Pin is not positive: no output may be scaled there.
std::optional<double> ResolvedPowerFactor(WireList& wires, const ConnectList& connections,
                                          const GNDConnectList& contacts,
                                          const TransLineList& lines,
                                          std::span<const complexd> currents, double frequency);

// The run indices of the frequencies a writer left out for want of a factor.
using LeftOutFrequencies = std::vector<std::size_t>;

// The two unit indices that close the XY chart and polar bodies.
void WriteUnitIndices(platform::BinaryWriter& out);

// ---- XY chart curves ----

// Kind 0: f64 frequency, then the curve of the selected wire (CurrentWire):
// u16 n (its segment count), n points of f64 arc length from the wire start
// to the segment centre (m) and the complex basis current (A), then the unit
// indices. `currents` is the current vector of that frequency as the caller
// prepared it (already scaled to the input power when that is set).
void WriteWireCurrentPlot(platform::BinaryWriter& out, const WireList& wires,
                          std::span<const complexd> currents, double frequency);

// Kind 1: the current of the selected segment against frequency:
// u16 FrequencyCount, per frequency f64 f and the complex current (scaled),
// then the unit indices. `currentFile` is "current.tmp" open for reading.
// A frequency without a factor is left out (one point fewer).
LeftOutFrequencies WriteSegmentCurrentSweepPlot(platform::BinaryReader& currentFile,
                                                platform::BinaryWriter& out, WireList& wires,
                                                const ConnectList& connections,
                                                const GNDConnectList& contacts,
                                                const TransLineList& lines);

// Kinds 2, 3, 4: i32 sub-kind (CircuitQuantity), u16 FrequencyCount, per
// frequency f64 f and the quantity (complex for codes 0 to 4, f64 for 5 to 8),
// then the unit indices. List kind 2 takes Zin from columns 2 and 3 and the
// input current from columns 6 and 7 of `list` (read only for the codes that
// use the current); list kinds 3 and 4 take the internal impedance of the
// source, or the impedance of the load, on the selected segment and the
// segment current from `currentFile` ("current.tmp"), scaled for codes 1 to 3.
// A current source plots the current through its internal impedance, Is - I.
// With scaling a frequency without a factor is left out: for list kinds 3
// and 4 judged from its currents, for list kind 2 a row whose Zin cells the
// segment input list left empty for that reason.
LeftOutFrequencies WriteCircuitSweepPlot(std::int32_t listKind, std::int32_t subKind,
                                         platform::BinaryReader& currentFile,
                                         platform::BinaryWriter& out, WireList& wires,
                                         const ConnectList& connections,
                                         const GNDConnectList& contacts, const TransLineList& lines,
                                         const ResultTable& list);

// Kind 5: i32 sub-kind (0 to 19: power-budget column sub-kind + 2), u16
// FrequencyCount, per frequency f64 f and f64 value as the list shows it
// (efficiency as a fraction, the angles of the maximum in radians), then the
// unit indices. The frequencies whose value the list leaves out ("---") are
// left out of the curve and returned; with none left, PlotDataError.
LeftOutFrequencies WritePowerBudgetSweepPlot(std::int32_t subKind, platform::BinaryWriter& out,
                                             const ResultTable& list);

// Kind 7: i32 sub-kind (0 to 8), u16 FrequencyCount, per frequency f64 f and
// the f64 scattering quantity from the PowerRecord of `poyntingFile`
// ("Poynting.tmp"), then the unit indices.
void WriteScatteringSweepPlot(std::int32_t subKind, platform::BinaryReader& poyntingFile,
                              platform::BinaryWriter& out);

// ---- Pattern cuts (XY chart kinds 8, 9; polar kinds 0 to 3) ----
//
// The grids are the E-phi and E-theta grids of one frequency as read from
// "Ephi.tmp" and "Etheta.tmp" (already scaled by the caller): FarFieldPhiCount()
// rows of FarFieldThetaCount() values, contiguous and row-major.
//
// Cut flag 1 ("Fixed Theta"): phi varies, the angle index is a theta index.
// Cut flag 0 ("Fixed Phi"): theta varies, the index is a phi index. With the
// "Full 3D" far-field option a fixed-phi cut joins the half-plane of the
// opposite azimuth, phi + pi or phi - pi, into one cut through the pole: in
// free space and over a finite slab it runs from ThetaStart out along phi and
// back along the opposite half-plane (2 ntheta - 1 points from ThetaStart);
// over a ground or an infinite substrate from the horizon of the opposite
// half-plane through the zenith to this one (2 ntheta - 1 points from
// ThetaStart - pi/2). The opposite azimuth is the grid angle within half a
// phi step of phi + pi (else phi - pi); when the grid holds neither, the cut
// holds its own half-plane only (ntheta points from ThetaStart).

void WritePatternCutPlot(platform::BinaryWriter& out, double frequency,
                         std::span<const complexd> ePhi, std::span<const complexd> eTheta,
                         std::uint8_t cutFlag, std::uint16_t angleIndex, double peakDensity,
                         double averageDensity, double inputPowerOrAmplitude, double structureLoss);

void WriteTwoCutsPlot(platform::BinaryWriter& out, double frequency, std::span<const complexd> ePhi,
                      std::span<const complexd> eTheta, std::uint8_t cutFlag1,
                      std::uint8_t cutFlag2, std::uint16_t angleIndex1, std::uint16_t angleIndex2,
                      double peakDensity, double averageDensity, double inputPowerOrAmplitude,
                      double structureLoss);

// ---- 3D viewer sections and the Smith chart body ----
//
// A section is: plot header, head (up to and including the environment
// block), the wire file without lines (WriteWireFile), then one record per
// frequency in list order. The head writers below write the head and the
// wires; the caller writes the header before and the records after.

inline constexpr std::size_t kEnvironmentBlockSize = 65;

// The 65-byte environment block of every 3D section head.
void WriteEnvironmentBlock(platform::BinaryWriter& out);

// Far-field section (kinds 0 and 1): the record count (FrequencyCount, or
// `recordCount` where a plot leaves frequencies out), counts of the far-field
// grid, medium, far-field origin and distance, the phi and theta ranges,
// environment and ground z, the environment block and the wires.
void WriteFarField3DSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                const TransLineList& lines);
void WriteFarField3DSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                const TransLineList& lines, std::uint16_t recordCount);
// One far-field record: the seven f64 (frequency, peak and average density,
// phi and theta of the maximum, input power or incident amplitude, structure
// loss), then both grids as blocks. `phiCount` and `thetaCount` must be the
// counts of the settings' grid, as the head states them.
void WriteFarField3DRecord(platform::BinaryWriter& out, double frequency, std::uint16_t phiCount,
                           std::uint16_t thetaCount, std::span<const complexd> ePhi,
                           std::span<const complexd> eTheta, double peakDensity,
                           double averageDensity, double phiOfMax, double thetaOfMax,
                           double inputPowerOrAmplitude, double structureLoss);

// Current-distribution section (kind 2): record count, the wire unknown count
// N (total segment count), environment, ground z, the environment block and
// the wires.
void WriteCurrentDistributionSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                         const TransLineList& lines);
// The same with `recordCount` records, where a plot leaves frequencies out.
void WriteCurrentDistributionSectionHead(platform::BinaryWriter& out, const WireList& wires,
                                         const TransLineList& lines, std::uint16_t recordCount);
// One current record: f64 frequency and the first N entries of `currents`.
void WriteCurrentDistributionRecord(platform::BinaryWriter& out, double frequency,
                                    const WireList& wires, std::span<const complexd> currents);

// Near-field plane section (kinds 3 to 8): record count, plane option (0 axis
// 1 fixed, 1 axis 2 fixed, 2 axis 3 fixed), the fixed coordinate, the two
// free axes, medium, grid origin, environment, ground z, the environment
// block and the wires.
void WriteNearFieldPlaneSectionHead(platform::BinaryWriter& out, std::int32_t planeOption,
                                    std::uint16_t fixedIndex, const WireList& wires,
                                    const TransLineList& lines);
// The same with `recordCount` records, where a plot leaves frequencies out.
void WriteNearFieldPlaneSectionHead(platform::BinaryWriter& out, std::int32_t planeOption,
                                    std::uint16_t fixedIndex, const WireList& wires,
                                    const TransLineList& lines, std::uint16_t recordCount);
// One near-field plane record: f64 frequency, then the three components of
// every point of the plane, free axis A outer, free axis B inner. The grids
// are the three component grids of one near-field record (NearXCount x
// NearYCount x NearZCount each, last index fastest), already scaled.
void WriteNearFieldPlaneRecord(platform::BinaryWriter& out, std::span<const complexd> grid1,
                               std::span<const complexd> grid2, std::span<const complexd> grid3,
                               std::int32_t planeOption, std::uint16_t fixedIndex,
                               double frequency);

// Smith chart body (vl_impchart kind 2): i32 0, f64 RefImpedance, u16
// FrequencyCount, per frequency f64 f and complex Zin from columns 2 and 3 of
// the input list, then the unit indices.
void WriteSmithPlot(platform::BinaryWriter& out, const ResultTable& list);

// ---- XY chart field bodies ----

// Kind 6: the far field in one grid direction against frequency: medium,
// distance, phi and theta of the direction, u16 FrequencyCount, per frequency
// f64 f, complex E-phi and E-theta (scaled by the input power of the
// frequency's PowerRecord), then the unit indices. The files are "Ephi.tmp",
// "Etheta.tmp" and "Poynting.tmp" open for reading. With scaling a frequency
// whose record holds no positive input power (0 where no source's
// resistance carries a digit) is left out.
LeftOutFrequencies WriteFarFieldSweepPlot(std::int32_t phiIndex, std::int32_t thetaIndex,
                                          platform::BinaryReader& ePhiFile,
                                          platform::BinaryReader& eThetaFile,
                                          platform::BinaryReader& poyntingFile,
                                          platform::BinaryWriter& out);

// Kinds 10 to 15: the near field along one line of the grid at one
// frequency. Cut option 0: axis 3 varies at index1 on axis 1 and index2 on
// axis 2; option 1: axis 1 varies at index1 on axis 2 and index2 on axis 3;
// option 2: axis 2 varies at index1 on axis 1 and index2 on axis 3. The grids
// are those of WriteNearFieldPlaneRecord, already scaled.
void WriteNearFieldLinePlot(platform::BinaryWriter& out, std::span<const complexd> grid1,
                            std::span<const complexd> grid2, std::span<const complexd> grid3,
                            std::int32_t cutOption, std::uint16_t index1, std::uint16_t index2,
                            double frequency);

// Kinds 16 to 21: the near field at grid point (index1, index2, index3)
// against frequency. `fieldFile` is "Efield.tmp" or "Hfield.tmp" open for
// reading. With input-power scaling the writer opens "current.tmp" in
// `folder` (the work folder) itself for the input power of every frequency,
// and leaves out a frequency without a factor (ResolvedPowerFactor).
LeftOutFrequencies
WriteNearFieldSweepPlot(std::int32_t index1, std::int32_t index2, std::int32_t index3,
                        WireList& wires, const ConnectList& connections,
                        const GNDConnectList& contacts, const TransLineList& lines,
                        const std::filesystem::path& folder, platform::BinaryReader& fieldFile,
                        platform::BinaryWriter& out);
