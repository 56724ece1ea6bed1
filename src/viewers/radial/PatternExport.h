// The pattern exports of the polar viewer as texts: the CSV/TXT table of
// slice 1, the ANT file and the MSI Planet file, with CR LF line ends.
//
// ANT and MSI resample a slice at every whole degree 0 to 359. The table of
// directions is built from the slice's own angles (start, step, rotation):
// each sample's direction is taken modulo 360 degrees from a reference (the
// maximum for ANT, 0 for MSI), samples in the same direction count once (the
// first in the slice's order from the reference sample), and the table is
// closed over the wrap. A slice of fewer than 2 samples, or one that does not
// reach to within one step of a full turn, cannot be resampled.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Bisection in the ascending or descending table xx[1..n] (element k at
// xx[k - 1]): j with x between xx[j] and xx[j + 1]; 1 when x equals xx[1],
// n - 1 when it equals xx[n], 0 below the table and n above it.
std::uint16_t LocateInTable(const std::vector<float>& xx, float x);
// The straight line through (x1, y1) and (x2, y2) at x; y2 when x1 = x2.
float InterpolateLinear(float x1, float y1, float x2, float y2, float x);

// One slice as the chart holds it: angles in radians, levels in dB.
struct ExportSlice {
    std::vector<double> anglesRadians;
    std::vector<double> levels;
};

// The level at every whole degree d = 0 to 359 from the direction
// `originDegrees`; of samples in one direction the first from sample
// `firstSample` on counts. Nothing when the slice cannot be resampled.
std::optional<std::vector<float>> ResampleFullTurn(const ExportSlice& slice,
                                                   std::size_t firstSample, double originDegrees);
// Whether the slice covers a full turn with at least 2 samples.
bool CoversFullTurn(const ExportSlice& slice);

// One slice of the CSV/TXT table: its name in the header (empty for a plot
// of one slice), angles in radians and values in the quantity's unit.
struct CsvSlice {
    QString name;
    std::vector<double> anglesRadians;
    std::vector<double> values;
};
// "SEP=;", a header with an angle and a value column per slice ("Angle
// [deg];Magnitude [<unit>]", each prefixed by the slice's name and a blank
// when it has one; no brackets for a unit-less quantity) and one line per
// sample: the angle in degrees in 0 to 360 and the value, as FloatToText
// writes them. A shorter slice leaves its cells empty on the later lines.
QByteArray CsvExportText(const std::vector<CsvSlice>& slices, const QString& unit);
// 360 lines per slice (the first from the direction of its maximum
// `maxIndex`, a second, if given, from the direction 0); nothing when a slice
// cannot be resampled.
std::optional<QByteArray> AntExportText(const ExportSlice& slice1, std::size_t maxIndex,
                                        const ExportSlice* slice2);
// The MSI Planet file of a horizontal (slice 1) and a vertical (slice 2)
// pattern, both from their direction 0; nothing when a slice cannot be
// resampled.
struct MsiHeader {
    QString name;
    double frequencyHz = 0.0;
    double gainDbi = 0.0;
};
std::optional<QByteArray> MsiExportText(const MsiHeader& header, const ExportSlice& horizontal,
                                        const ExportSlice& vertical);
