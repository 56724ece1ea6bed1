// The plot steps of the one-frequency plots: the currents along the selected
// wire, one or two cuts of the radiation pattern, and the near field along
// one line of the near-field grid.
//
// A step reads record k of the result files (k, the frequency index, is
// checked against the frequency list), brings the values to the prescribed
// input power where that applies, and writes "Zavuz.tmp" through
// WriteHandOverFile. The cut and line choices come from the dialogs the main
// window shows between reading and writing, so reading and writing are
// separate calls here. Every failure (a file that cannot be opened, a
// refused record, a write error) shows one error box ("Can't open files"
// where there is no more precise message) and leaves the earlier
// "Zavuz.tmp" untouched; the writers then return false and the command
// starts no viewer.
#pragma once

#include "files/ResultFiles.h"
#include "model/Complex.h"

#include <cstdint>
#include <optional>
#include <vector>

// The result of a plot step: written, or not (cancelled or failed; a failure
// has shown its box).
enum class PlotStepResult { Written, NotWritten };

// The frequency index k of record `index` as the plot steps use it: refused
// (PlotDataError) when it names no frequency of the run.
std::uint16_t CheckedFrequencyIndex(int index);

// Wire current step: record k of "current.tmp", scaled, as the curve of
// CurrentWire (PlotKind 0 for vl_graph).
PlotStepResult WriteWireCurrentPlotStep(int k);

// The far field of one frequency, read and scaled.
struct FarFieldOfFrequency {
    double frequency = 0.0;
    std::vector<complexd> ePhi;
    std::vector<complexd> eTheta;
    PowerRecord power;
    // The input power written with the cut: Pin (InputPower once scaled),
    // or the incident amplitude E0 with an incident wave.
    double inputPowerOrAmplitude = 0.0;
};

// Records k of "Ephi.tmp", "Etheta.tmp" and "Poynting.tmp", with the powers
// the results grid forms its figures from (PlotPowersOf). With input-power
// scaling the fields are brought to InputPower, Pin becomes InputPower, loss
// and densities are multiplied by the power ratio. Nothing (after an error
// box) when they cannot be read, and, under discrete sources, when Pin is not
// positive: a cut's gains cannot be formed then (0 where the far-field step
// found no source resistance that carries a digit), and the box gives the
// reason (NoGainReason).
std::optional<FarFieldOfFrequency> ReadFarFieldOfFrequency(int k);

// "Zavuz.tmp" with one cut (cut flag 1: theta held at `angleIndex`, phi
// varies; 0: phi held) for vl_radial (`forGraph` false: PlotKind 0, or 1 with
// an incident wave) or vl_graph (8, or 9).
PlotStepResult WritePatternCutStep(const FarFieldOfFrequency& field, bool forGraph,
                                   std::uint8_t cutFlag, std::uint16_t angleIndex);
// Two cuts for vl_radial (PlotKind 2, or 3 with an incident wave).
PlotStepResult WriteTwoCutsStep(const FarFieldOfFrequency& field, std::uint8_t cutFlag1,
                                std::uint8_t cutFlag2, std::uint16_t angleIndex1,
                                std::uint16_t angleIndex2);

// The near field of one frequency, read and scaled.
struct NearFieldOfFrequency {
    bool magnetic = false;
    double frequency = 0.0;
    std::vector<complexd> grid1;
    std::vector<complexd> grid2;
    std::vector<complexd> grid3;
};

// Record k of "Efield.tmp" or "Hfield.tmp"; with input-power scaling the
// grids are brought to InputPower with the Pin of record k of "current.tmp"
// (which is not opened otherwise). Nothing (after an error box) on failure.
std::optional<NearFieldOfFrequency> ReadNearFieldOfFrequency(bool magnetic, int k);

// The field along one line of the grid (PlotKind 10 + 2c for E, 11 + 2c for
// H, c = NearFieldCoords) for vl_graph.
PlotStepResult WriteNearFieldLineStep(const NearFieldOfFrequency& field, std::int32_t cutOption,
                                      std::uint16_t index1, std::uint16_t index2);
