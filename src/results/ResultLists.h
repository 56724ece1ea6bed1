// The per-frequency result lists of the list window: the input-impedance
// list, the power budget and the radar cross section.
//
// Each list is built from the result files of the work folder into a
// ResultTable first (row 0 titles, row 1 units, row 2 + f frequency f;
// column 0 the row number, column 1 the frequency in the display unit) and
// only put into the window once every record has been read, so a failure
// shows no half-filled list: the builders throw (ResultReadError for a file
// that cannot be opened or a record the files layer refuses, PlotDataError
// for a model the records cannot fit), and the window openers report that in
// an error box and leave the window as it was.
//
// Numbers are written by FormatNumber. Undefined ratios read "INF" (a
// division by a zero power or a perfect match) or "NN" (a balance that needs
// the whole sphere); the decibels of a zero value read "-INF". Such texts are
// not plotted: the list's Plot reports them.
#pragma once

#include "files/ResultTable.h"

#include <QString>
#include <QStringList>

class TForm_List;

// ---- Input impedances ----

inline constexpr const char* kInputImpedanceListCaption = "Input Impedance List";
// The six plot choices; item k > 0 plots circuit quantity k + 3.
QStringList InputImpedancePlotChoices();

// True when the list can be built: the model has a source, the excitation is
// not an incident wave and the currents are done.
bool InputImpedanceListAvailable();

// 14 columns: the input impedance Z of the first source in model order from
// "current.tmp", then Rho = (Z - Z0) / (Z + Z0) against Z0 = RefImpedance,
// VSWR, S11, return loss and transmission (mismatch) loss. Real and Imag
// (Zin) show the digits their errors leave, as the results grid's Rin and
// Xin (FirstSourceImpedanceError); with `allDigits` every digit Number
// shows, for the plot files, which keep the values as computed.
ResultTable InputImpedanceTable(bool allDigits = false);

// Puts the input-impedance list into `window` (caption, list kind 2, the six
// plot choices with item 0 selected, the Smith button, the table). Returns
// false and leaves the window untouched when there is nothing to list
// (InputImpedanceListAvailable, silently) or the results cannot be read (an
// error box): callers that save or plot the list afterwards must skip.
bool FillInputImpedanceList(TForm_List& window);

// ---- Power budget and radar cross section ----

inline constexpr const char* kPowerBudgetCaption = "Power Budget";
inline constexpr const char* kRadarCrossSectionCaption = "Radar Cross Section";
// The 20 plot choices of the power budget (item k plots column k + 2).
QStringList PowerBudgetPlotChoices();
// The 9 plot choices of the radar cross section.
QStringList RadarCrossSectionPlotChoices();

// The budget has 24 columns (the last one the average-gain test) in free
// space or over a perfect ground without a lossy transmission line, else 23.
bool PowerBudgetHasGainTest();

// The power budget of every frequency from the far-field results ("Ephi.tmp",
// "Etheta.tmp", "Poynting.tmp"). With Set Input Power on, a frequency whose
// input power Pin is not 0 is brought to InputPower (losses and densities
// times InputPower / Pin); one with Pin = 0 is listed as computed.
ResultTable PowerBudgetTable();

// The radar cross section of every frequency from "Poynting.tmp" (never
// scaled to an input power).
ResultTable RadarCrossSectionTable();

// Puts the power budget (IncidentWave clear; list kind 5) or the radar cross
// section (IncidentWave set; list kind 7) into `window`. Returns false with an
// error box, the window untouched, when the results cannot be read.
bool FillPowerList(TForm_List& window);
