// A radiation plot's record without an input power: the run that wrote it
// shows no gain at its frequency (its notes say why: a far-field sphere that
// holds more than the input power, an input power that carries no digit),
// and writes an input power of 0. Its directivity, densities and fields are
// shown; the viewers leave out its gain views with kGainLeftOutReason.
#pragma once

// Whether a radiation record's input power says it has no gain.
inline bool GainLeftOut(double inputPower) { return inputPower == 0.0; }

inline constexpr char kGainLeftOutReason[] =
    "The plot holds no input power at this frequency: VELMOR shows no gain there (its notes say "
    "why), so there is no gain to form. The directivity, power-density and field views are "
    "shown.";

// A radiation record's input power: positive and normal
// (RequirePositiveInputPower), or exactly 0 (GainLeftOut). Throws
// PlotRecordError otherwise.
void RequireInputPowerOrNone(double inputPower);
