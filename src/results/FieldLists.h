// The field lists of the data list window: far field against frequency in
// one direction and over the angle grid at one frequency, near field against
// frequency at one point and over the point grid at one frequency.
//
// Each list is built from the result files into a ResultTable (row 0 titles,
// row 1 units, data from row 2) with the caption of its window; builders
// throw ResultReadError for a file that cannot be opened or a record the
// files layer refuses, PlotDataError for indices outside the grids or the
// frequency list, and nothing is read or written past a buffer.
//
// Input-power scaling: with SetInputPowerOn and discrete sources every
// frequency's values are multiplied by sqrt(InputPower / Pin), Pin of that
// frequency (the far field: its PowerRecord; the near field: the power
// budget of its currents). A frequency without a factor (Pin not positive,
// or formed from resistances that carry no digit) is never listed unscaled:
// the lists of every frequency leave its values out (number and frequency
// stay) and name it in their note (LeftOutNote), the lists of one frequency
// are refused with the reason (PlotDataError). With an incident wave nothing
// is scaled and "current.tmp" is not opened.
#pragma once

#include "files/ResultTable.h"
#include "model/Complex.h"

#include <QString>

#include <cstdint>
#include <functional>

// The largest near-field grid put into the data list window.
inline constexpr std::size_t NearFieldListLimit = 50000;

// E-right and E-left of a far-field direction: (Etheta +- j Ephi) / sqrt(2).
inline constexpr double kCircularFactor = 0.7071067811865475;

// The polarisation figures of one direction.
struct Polarisation {
    complexd right;
    complexd left;
    // (|E-right| - |E-left|) / (|E-right| + |E-left|), 0 when the sum is 0:
    // its sign tells the sense of rotation.
    double axialRatio = 0.0;
    // 20 log10 |AR|, -100 for AR 0.
    double axialRatioDb = 0.0;
};
Polarisation PolarisationOf(complexd eTheta, complexd ePhi);

struct CaptionedTable {
    QString caption;
    ResultTable table;
    // The frequencies the list left out and why, for a box; empty without any.
    QString note;
};

// Far field against frequency in direction (thetaIndex, phiIndex): 21
// columns, one row per frequency.
CaptionedTable FarFieldSpectrumList(int thetaIndex, int phiIndex);
// Far field over the angle grid at frequency k: 22 columns, phi outermost.
CaptionedTable FarFieldPatternList(int k);

// Near field against frequency at grid point (ix, iy, iz): 15 columns.
CaptionedTable NearFieldSpectrumList(bool magnetic, int ix, int iy, int iz);
// The data list kind (PlotKind of the window's Plot) of a near-field
// spectrum: 16 + 2c electric, 17 + 2c magnetic, c = NearFieldCoords.
std::int32_t NearFieldSpectrumKind(bool magnetic);

// Near field over the point grid at frequency k: 17 columns; point (i, j, k)
// in row 2 + (i ny + j) nz + k.
CaptionedTable NearFieldPatternList(bool magnetic, int k);

// The rows of the near-field pattern of frequency k streamed to `line` as
// cells: the title row (every field title 21 characters wide), the unit row,
// then one row per point, in point order for Cartesian grids and with the
// first axis fastest (k, then j, then i outermost) for cylindrical and
// spherical grids. Only the three field grids are held in memory.
void StreamNearFieldPattern(bool magnetic, int k,
                            const std::function<void(const QStringList&)>& line);
