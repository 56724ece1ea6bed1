// The 3D plots handed to the pattern viewer vl_lobes: the current
// distribution, the far-field pattern and a plane of the near field, each for
// every frequency of the run.
//
// Each writes "Zavuz.tmp" (plot header, section head with the wires, one
// record per frequency; files/PlotBodies.h) from the result files of the work
// folder and the model containers, and starts vl_lobes. Every open, read and
// write is checked: on a failure an error box, no viewer, and the earlier
// "Zavuz.tmp" stays as it was (ViewerHandOver.h). Each returns true when the
// viewer was started.
//
// With Set Input Power in force (InputPowerScalingOn) every frequency's
// currents and fields are brought to AppSettings.InputPower: multiplied by
// sqrt(InputPower / Pin), densities and losses by InputPower / Pin. Pin is
// the frequency's input power; where it is not positive, or formed from
// resistances that carry no digit, the current-distribution and near-field
// plots leave that frequency out (the section's count is that of the records
// written) and an information box names the ones left out before the viewer
// starts (HandOverLeavingOut); with none left the error box gives the reason.
#pragma once

#include <cstdint>

// "Plot Current Distribution": PlotKind 2 from "current.tmp"; Pin from the
// power budget of each frequency's currents.
bool PlotCurrentDistribution3D();

// The information box of the far-field 3D plot when the far-field option is
// "Vertical" or "Horizontal" (no solid angle to draw).
inline constexpr const char* kFarField3DOptionMessage =
    "Choose the 'Full 3D' or 'Custom' options in the Setup > Far-Field panel to plot a 3D "
    "radiation pattern.\nIf you choose 'Custom' be sure to set a solid angle and not a single "
    "slice of the field.";

// Far-field "3D Plot": PlotKind 0 (sources) or 1 (incident wave) from
// "Ephi.tmp", "Etheta.tmp" and "Poynting.tmp". With a far-field option other
// than "Full 3D" or "Custom" it shows kFarField3DOptionMessage and writes
// nothing. The fifth figure of a record is the input power (scaled as above),
// or the incident amplitude sqrt(E^2 + (E x axial ratio)^2) under an
// incident wave, which is never scaled. Under discrete sources a frequency
// whose far-field record holds an input power that is not positive (0 where
// no source's resistance carries a digit) has no gain: its record is left out
// (the section's count is that of the records written), and an information
// box names those frequencies and why (NoGainReason) before the viewer is
// started, so that it never opens behind the viewer's window. When no frequency is left, the error
// box gives that reason and no viewer starts.
bool PlotFarField3D();

// Near-field "3D Plot": PlotKind 3 + NearFieldCoords (electric, "Efield.tmp")
// or 6 + NearFieldCoords (magnetic, "Hfield.tmp"), the plane of the grid on
// which axis planeOption + 1 is held at `fixedIndex` (the choices of the Near
// Field 3D dialog). Pin comes from the power budget over "current.tmp",
// which is read only while Set Input Power is in force.
bool PlotNearField3D(bool magnetic, std::int32_t planeOption, std::uint16_t fixedIndex);
