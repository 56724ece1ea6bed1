// Readers of straight-wire files of other programs: LINE entities of a DXF
// file, the delimited text table (MM) and the fixed-width table (EZ).
//
// Each reader reads an open stream from its start (the stream is left open
// for the caller), appends one straight wire per good entity or line to the
// list (its ends joined to coinciding ends of earlier wires) and raises the
// view extent. `added` is set to 0 on entry and to 1 once a wire was
// appended. Bad entities and lines are reported in error boxes of the reader
// and skipped; what was appended stays. A wire whose direction or ends are
// not finite numbers (ends at 1e308 and -1e308: no wire file could hold it)
// makes its entity or line bad. A failure of the stream or of the list (a
// segment total past 65535) passes on to the caller, wires appended before
// it staying in the list (the import command takes them back).
//
// Segment counts: a count the file gives is cut toward zero; one of 0 after
// the cut, or any count past 65535, makes the line bad. A count of 0 or less
// asks for the automatic count, ten segments per wavelength at the highest
// frequency (ceil(5 L MaxWaveNumber / pi), at least 1).
#pragma once

#include <cstdint>
#include <istream>

class WireList;

// Error box shown once after a DXF file with bad entities (two lines).
inline constexpr const char* kDxfErrorText =
    "Error in DXF file.\nIf numbers with a decimal point were refused, check the option 'The comma "
    "is set as the decimal symbol' in Tools > Preferences > Options: it must be on when this "
    "system uses a comma as the decimal symbol.";

// DXF: the file is read as pairs of lines, a group code and its value (line
// ends LF or CR LF; every blank of a line is dropped). An entity starts at the
// pair 0 "LINE" and ends at the next group 0 (or the end of the file); of its
// groups 10, 20, 30 (start) and 11, 21, 31 (end) are taken, in metres, a
// missing 30 or 31 reading 0, every other group passed over. Values go
// through ParseDecimal. An entity whose value does not convert, which lacks
// 10, 20, 11 or 21, or whose segment count does not fit is bad: one box
// (kDxfErrorText) after the scan. Equal ends show "Start Point equal to End
// Point." at once. Each wire gets the automatic segment count and the radius
// 0.005 x its length.
void ImportDxfFile(std::istream& file, WireList& wires, std::uint8_t& added);

// MM table: lines ended by CR LF (text after the last CR LF is ignored), eight
// values each: x1 y1 z1 x2 y2 z2 in the length unit (divided by
// `lengthFactor`), the radius in the cross-section unit (divided by
// `radiusFactor`) and the segment count. Values 1 to 7 end at a blank or a
// comma; the next value begins after the whole run of blanks, commas and tabs
// that follows; value 8 runs to the end of the line with its blanks and
// commas dropped. Numbers are read with the system's decimal symbol.
// Messages: "Error in text file at line no. %d", "Start Point equal to End
// Point at line no. %d", "Invalid wire radius at line no. %d", "Wire
// coordinates or length not finite at line no. %d".
void ImportTextWires(std::istream& file, WireList& wires, const double& lengthFactor,
                     const double& radiusFactor, std::uint8_t& added);

// EZ table: records of 106 bytes (104 of fields, 2 of line end), bytes after
// the last whole record ignored. Columns: 13-19 x1, 21-27 y1, 29-35 z1, 46-52
// x2, 54-60 y2, 62-68 z2 (length unit), 70-78 diameter in the cross-section
// unit or "#" and an AWG gauge within its first eight characters, 82-85
// segment count, 89-94 coating permittivity, 96-103 coating thickness
// (cross-section unit). Messages: "Error in text file at line no. %d", "Start
// Point equal to End Point at line no. %d", "Invalid wire diameter at line no.
// %d", "Invalid coating thickness at line no. %d", "Wire coordinates or length
// not finite at line no. %d".
void ImportDataWires(std::istream& file, WireList& wires, const double& lengthFactor,
                     const double& radiusFactor, std::uint8_t& added);

// The automatic segment count of a straight wire of `length` metres, or 0
// when it does not fit 16 bits (or is not a number).
std::uint32_t AutomaticSegmentCount(double length);
