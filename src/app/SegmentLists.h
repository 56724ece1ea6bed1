// The four per-segment result lists of the segment tool bar: the current on
// the segment, the input list of its source, and the source and load lists
// (impedance, current, voltage and power of the source's internal impedance
// or of the load).
//
// Each list is built from "current.tmp" of the work folder into a ResultTable
// (row 0 titles, row 1 units, row 2 + i frequency i; column 0 the row number,
// column 1 the frequency in the display unit, every complex quantity in four
// columns: real, imaginary, absolute value, phase in degrees). The builders
// throw ResultReadError("Can't open files") when the file cannot be opened or
// holds no matching record for a frequency, so no half-filled list is shown.
// Numbers are written by FormatNumber; a value that would need a division by
// zero or the logarithm of zero reads "INF".
//
// With Set Input Power on, every value is brought to the set input power; a
// frequency whose input power is rounding noise (no source's resistance
// carries a digit) has nothing to be brought to: its row keeps only the
// number and frequency, and `leftOut` (where given) receives the box text
// naming those frequencies and why (empty when none is left out).
#pragma once

#include "files/ResultTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class Wire;
struct WireLoad;
struct WireSource;

// The current on `segment` of `wire`: 6 columns.
ResultTable SegmentCurrentTable(const Wire& wire, std::uint16_t segment,
                                QString* leftOut = nullptr);
// The input list of the source on `segment`: 26 columns. Writes the
// excitation of each frequency (the last one stays) into the source's
// Excitation, as the solver does. Needs a source on the segment.
ResultTable InputListTable(const Wire& wire, std::uint16_t segment, QString* leftOut = nullptr);
// The source list: 18 columns. Needs a source on the segment.
ResultTable SourceListTable(const Wire& wire, std::uint16_t segment, QString* leftOut = nullptr);
// The load list: 18 columns. Needs a load on the segment.
ResultTable LoadListTable(const Wire& wire, std::uint16_t segment, QString* leftOut = nullptr);

// Captions and plot choices of the lists.
QString SourceListCaption(const WireSource& source);
QString LoadListCaption(const WireLoad& load);
QStringList InputListPlotChoices();
QStringList SourceListPlotChoices();
QStringList LoadListPlotChoices();
