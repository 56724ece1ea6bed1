// The display settings of the XY chart viewer and its settings file
// "vl_graph.cfg" (in the work folder).
//
// The file is 28 bytes, little-endian, fields back to back:
//   0  6 bytes "REZazo" (not checked on reading)
//   6  u16 version 85 (not checked on reading)
//   8  ScaleMode, 9 YUnitIndex, 10 YAngleUnitIndex (bytes)
//  11  DbDepth (f64)
//  19  GrayBackground, LineWidth, ShowPoints, ShowMarks, MarksDrawEvery,
//      ShowGridX, ShowGridY, TwoPlots, EqualScales (bytes, up to offset 27)
// A shorter file sets the fields it holds whole; the rest keep their values.
// Flags: any non-zero byte is set.
#pragma once

#include <QString>

#include <cstdint>

inline constexpr char kGraphSettingsFileName[] = "vl_graph.cfg";
inline constexpr std::size_t kGraphSettingsFileSize = 28;

// 0 LinX-LinY, 1 LinX-LogY, 2 LogX-LinY, 3 LogX-LogY; other values change no axis.
extern std::uint8_t ScaleMode;
extern std::uint8_t YUnitIndex;       // position in the Y unit list (not angles)
extern std::uint8_t YAngleUnitIndex;  // 0 degrees, 1 radians
// How far the decibel views reach below the peak, in dB, held positive.
extern double DbDepth;
// The depths a decibel view is drawn for: below a hundredth of a decibel
// every curve reads flat, and past a thousand decibels the floor nears the
// smallest double. The dialog refuses a depth outside, a settings file's is
// brought inside.
inline constexpr double kLeastDbDepth = 0.01;
inline constexpr double kMostDbDepth = 1000.0;
extern std::uint8_t GrayBackground;  // background picture inside the axes' frame
extern std::uint8_t LineWidth;       // pen width of both series, pixels
extern std::uint8_t ShowPoints;
extern std::uint8_t ShowMarks;
extern std::uint8_t MarksDrawEvery;  // a mark on every n-th point
extern std::uint8_t ShowGridX;
extern std::uint8_t ShowGridY;
extern std::uint8_t TwoPlots;     // the composer also draws the companion curve
extern std::uint8_t EqualScales;  // Series2 on both vertical axes

// The built-in defaults.
void SetDefaultDisplaySettings();

// Reads the settings from `path`; a missing or unreadable file changes
// nothing. A negative depth is taken by its magnitude, one that is no
// finite number keeps the value held, one outside the drawn depths is
// brought to the nearest of them.
void ReadDisplaySettings(const QString& path);
// Writes all thirteen settings to `path` through a temporary file; false
// (old file untouched) when that failed. Only a refused allocation is said
// ("Not enough memory. The settings were not saved.").
bool WriteDisplaySettings(const QString& path);
