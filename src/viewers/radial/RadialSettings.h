// The polar viewer's settings file "vl_radial.cfg": 48 bytes, little-endian.
//
//   0  tag "DuzadUded" (9 characters)     26  f64 SliceRotation1 (radians)
//   9  u16 version 85                      34  f64 SliceRotation2
//  11  f64 DBDepth                         42  u8  LogScale
//  19  u8  LineWidth                       43  u8  ShowPoints
//  20  u16 BoldFonts                       44  i32 PlotView
//  22  i32 BackgroundColor
//
// The tag and the version are not checked. A field the file does not hold
// whole keeps its value; a negative depth counts by its magnitude.
#pragma once

#include <QString>

inline constexpr int kRadialSettingsFileSize = 48;

// The settings file of `folder`.
QString RadialSettingsPath(const QString& folder);
// Reads the display settings and the plotted quantity from `path`; a missing
// file changes nothing.
void ReadRadialSettings(const QString& path);
// Writes them through a temporary file and a rename; false when the file
// could not be written (the old one is then left as it was). Only a refused
// allocation is said ("Not enough memory. The settings were not saved.").
bool WriteRadialSettings(const QString& path);
