// The polar chart of the viewer: the values of up to two pattern slices as
// they are drawn, the main beam of slice 1, and the drawing of the grid, the
// traces and the beam lines on a canvas.
//
// Values are normalised so that 1 lies on the outer ring (ComputePlotValues
// fills them); angles are in radians. Geometry: the centre is (Width div 2,
// Height div 2), R = Diameter / 2; a value v lies at R v (linear scale) or
// R 0.89^(0.5 depth (1 - v)) (logarithmic scale); horizontal slices count
// the angle counter-clockwise from the right, vertical ones clockwise from
// the top. Every index the chart stores or reads lies below its sample
// count.
#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

// The screen point of value v at angle a.
// The spread within which a pattern's values count as uniform: no direction
// stands out by what a pattern is read to (a hundredth of a decibel).
inline constexpr double kUniformDecibels = 0.01;

struct ChartGeometry {
    int cx = 0;
    int cy = 0;
    double radius = 0.0;  // of the outer ring
    bool logScale = false;
    double dbDepth = 100.0;
    bool horizontal = true;

    double RadiusOf(double v) const;
    platform::CanvasPoint PointOf(double v, double angle) const;
};

// Whether a slice is drawn with the angle counted from the right-hand axis:
// when either slice varies in phi.
bool HorizontalOrientation(std::uint8_t cutFlag1, std::uint8_t cutFlag2);

// The outer ring's diameter for a paint box: 0.85 (from 500 pixels wide,
// else 0.7) times the smaller side, whole pixels.
std::uint16_t ChartDiameter(int width, int height);

// 0 for |x| below 0.001, else x.
double RoundTinyToZero(double x);
// An angle in radians as shown and written: degrees in 0 to 360 (a turn and
// more wraps around; 360 itself and tiny values read 0).
double ShownDegrees(double radians);

// A ring of the grid: its radius as a share of the outer ring's, the value
// it stands at and the label that names that value.
struct RingMark {
    double share = 1.0;
    double value = 0.0;
    std::string label;
};

class PolarChart {
public:
    PolarChart() = default;

    platform::Canvas* Canvas = nullptr;
    platform::Color GridColor = platform::clSilver;
    platform::Color Trace1Color = platform::clBlue;
    platform::Color Trace2Color = platform::clRed;
    std::int32_t ValueKind = 0;  // 0 power-like, 1 field magnitudes, 2 decibels
    std::uint8_t SpokeCount = 2;
    std::uint8_t RingCount = 5;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint16_t Diameter = 0;
    // Samples drawn of each slice; at most the storage's size. A quantity
    // that cannot be computed sets both to 0 (Empty) and keeps the storage.
    std::uint16_t Count1 = 0;
    std::uint16_t Count2 = 0;
    std::vector<double> Values1;
    std::vector<double> Angles1;
    std::vector<double> Values2;
    std::vector<double> Angles2;
    double MaxValue = 0.0;
    // The angle of the sample holding MaxValue, in slice 1 or slice 2.
    double MaxAngle = 0.0;
    double RearValue = 0.0;
    double BackValue = 0.0;
    // The value between neighbouring rings of the linear scale: 1, 2 or 5
    // times a power of ten, the least that puts at most RingCount rings up
    // to ScaleMax (0 when there is none).
    double RingStep = 0.0;
    double ScaleMax = 0.0;
    std::uint16_t MaxIndex = 0;
    std::uint16_t HalfPowerIndex1 = 0;
    std::uint16_t HalfPowerIndex2 = 0;
    std::uint16_t RearIndex = 0;
    std::uint16_t BackIndex = 0;
    double FrontToRear = 0.0;
    double FrontToBack = 0.0;
    // The slice does not reach over the half turn behind the front (above a
    // ground: the side of the zenith away from it), or holds no sample at
    // the direction opposite it: that figure is left out, with words.
    bool RearOffGrid = false;
    bool BackOffGrid = false;
    double Beamwidth = 0.0;
    // The quantity gave values that are no finite numbers (huge samples or
    // steps, a distance that is no number): nothing is drawn (counts 0) and
    // the read-out says so.
    bool NotFinite = false;
    // All values of the quantity are equal (a flat quantity, or noise counted
    // as 0): there is no beam, so no beamwidth, rear, back or front ratio is
    // shown, no beam lines are drawn and only the outer ring is labelled.
    bool Flat = false;
    // The values lie within kUniformDecibels of one another (a flat quantity
    // among them): the pattern is the same in every direction of the cut as
    // far as a pattern is read, so the read-out names no direction: no angle
    // of the maximum, no beam, rear, side or back, no beam lines.
    bool Uniform = false;
    // Slice 1 does not fall to half power on both sides of its maximum
    // within the beam's search: there is no beamwidth to read and no
    // half-power line to draw.
    bool NoHalfPower = false;
    // The reason the quantity is left out (a directivity without a divisor:
    // the plot shows its gain), or null: nothing is drawn (counts 0) and the
    // read-out gives the reason.
    const char* LeftOut = nullptr;

    // Storage for n1 and n2 samples (values 0), drawn counts n1 and n2.
    void SetPointCounts(std::uint16_t n1, std::uint16_t n2);
    // Nothing drawn; the storage stays for the next computation.
    void Empty();
    // The angle of slice-1 sample i, 0 when there is none.
    double Angle1(std::uint16_t i) const;

    // The front (MaxIndex), half-power indices, beamwidth, rear and back
    // index of slice 1, from Values1 at the current ValueKind and the
    // directions of Angles1 (FindCutBeam, as the results grid takes them):
    // of tied largest values the front is the first of the slice's own
    // half-plane (its angles 0 to 180 degrees over theta), and RearOffGrid
    // and BackOffGrid say where the slice holds no rear or back.
    // H: a vertical slice over a ground.
    void FindBeam(std::uint8_t cutFlag1, std::int32_t groundKind, std::int32_t finiteSlab);

    void DrawGrid(std::uint8_t cutFlag1, std::uint8_t cutFlag2, platform::Color background,
                  std::uint16_t boldFonts, std::uint8_t logScale, double dbDepth,
                  std::int32_t groundKind, std::int32_t finiteSlab);
    void DrawTraces(std::uint8_t cutFlag1, std::uint8_t cutFlag2, std::uint8_t lineWidth,
                    std::uint8_t showPoints, std::uint8_t logScale, double dbDepth);
    void DrawBeamLines(std::uint8_t cutFlag1, std::uint8_t logScale, std::uint8_t lineWidth,
                       double dbDepth);

    ChartGeometry Geometry(bool horizontal, std::uint8_t logScale, double dbDepth) const;

    // The rings of the grid, the outer one first (at ScaleMax, named by its
    // value to four significant digits), then the inner ones from the
    // outside in, each at a whole multiple of a round step and named exactly.
    // Linear scale: the multiples of RingStep below ScaleMax. Logarithmic
    // scale: multiples of a 1-2-5 step near a twentieth of the span (the
    // depth of a decibel quantity, else ScaleMax) down to a fifth of it
    // below ScaleMax, then every second one down to half of it. A flat
    // quantity has its outer ring alone.
    std::vector<RingMark> Rings(std::uint8_t logScale, double dbDepth) const;
};
