// Plot records that the main program wrote through its plot commands after
// Run ALL of a deck, one deck for each kind of loss, and the results grid's
// figures of the same run: the viewers' tests show that each viewer reads
// the grid's directivity and gain from them.
#pragma once

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace testsupport {

struct GridFigureRecord {
    const char* deck;  // the deck of tests/data/nec the records were written from
    // The grid's Dir. and Gain (first frequency) to full precision: the
    // grid shows them to the digits their rounding leaves (ShownDigits.h).
    double directivityDbi;
    double gainDbi;
    // The deck's grid spans a solid angle, so that 3D Plot writes a record
    // too; a single cut has none.
    bool threeD = true;
};

inline void PrintTo(const GridFigureRecord& r, std::ostream* os) { *os << r.deck; }

// The grid shows three decimals at most: a viewer agrees with the figures
// above to within the rounding of that text.
inline constexpr double kGridFigureTolerance = 0.001;

inline constexpr GridFigureRecord kGridFigureRecords[] = {
    // A lossless half-wave dipole in free space.
    {"dipole", 2.13459, 2.13459},
    // The same dipole with a 20 ohm resistor at its feed.
    {"dipole-loaded-resistor", 2.13459, 1.04485},
    // The dipole behind a line that ends in a shunt conductance: the
    // radiated power is the sphere's.
    {"dipole-behind-conductance", 2.13463, -1.74078},
    // A horizontal dipole over a real ground: the directivity refers to the
    // average density.
    {"dipole-over-real-ground", 8.3632, 7.09493},
    // The 0.3 m copper loop at 1 kHz: it radiates 4e-18 of its input, below
    // the rounding of input minus loss; its grid covers the whole sphere.
    {"copper-loop-1khz", 1.7609, -172.532},
    // A loop of resistive wire over a perfect ground at 100 Hz, whose input
    // minus loss the sphere contradicts.
    {"resistive-loop-perfect-ground", 4.77297, -222.65},
    // The lossless half-wave dipole on one cut, and seen from theta 0 to 40
    // degrees only (its peak outside the grid: below 0 dBi).
    {"dipole-cut", 2.13459, 2.13459, false},
    {"dipole-partial-grid", -2.86413, -2.86413},
    // A vertical dipole of perfect wire off a real ground on part of the
    // sphere: the soil under it takes its share of the input.
    {"real-ground-partial-grid", 4.75847, -7.18405},
    // The dipole behind a shunt conductance on one cut over phi: the
    // radiated power is the sphere's, a share of the input the difference
    // carries.
    {"conductance-fed-dipole-cut", 2.13463, -1.74078},
    // Very lossy models on a cut or a partial grid: input minus loss is
    // noise, and the grid's Dir. is the peak over the covering sphere's
    // average density, which the record carries. A 0.5 m dipole of resistive
    // wire at 10 kHz on one cut and on part of the sphere, and the resistive
    // loop over a perfect ground on one cut.
    {"lossy-dipole-cut", 1.76091, -130.531, false},
    {"lossy-dipole-partial-grid", 1.76091, -130.531},
    {"lossy-loop-ground-cut", 4.77297, -222.65, false},
};

// The bytes of the record of `deck` that the plot command `command` wrote:
// "slice1" (Polar Plot 1 Slice), "slices2" (Polar Plot 2 Slices), "cut"
// (Rectangular Plot) or "3d" (3D Plot); empty when there is none.
inline std::string GridFigureRecordBytes(const char* deck, const char* command)
{
    std::ifstream in(std::string(VELMOR_TEST_DATA_DIR "/viewers/") + deck + "." + command + ".plt",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
