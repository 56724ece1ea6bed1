// Drawing of the 3D scene: the scene objects, the pattern and field
// surfaces, the wires and the overlay, all through the SceneGL layer.
//
// Scene units: a model point in metres is drawn at s = 25 / PlotViewExtent
// units per metre, so the largest model coordinate lies 25 units from the
// origin; an extent of 0 (a plot without wire coordinates) counts as 1 m.
#pragma once

#include "viewers/lobes/PlotData.h"
#include "viewers/lobes/PlotValues.h"
#include "viewers/lobes/Scene3D.h"
#include "viewers/lobes/SceneGL.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Wire;
using Vec3f = std::array<float, 3>;

// ---- Scene objects and shared helpers ----

// The ambient light of the lit surfaces (half) and of the unlit overlays (full).
inline constexpr std::array<float, 4> kHalfAmbient{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr std::array<float, 4> kFullAmbient{1.0f, 1.0f, 1.0f, 1.0f};

// Blue over cyan, green and yellow to red for 0 to 1.
RGBf ColorScale(float v);
// The unit normal a x b; the zero vector for parallel (or zero) vectors.
Vec3f TriangleNormal(const Vec3f& a, const Vec3f& b);
// Scene scale s = 25 / extent (extent 0 counts as 1 m).
float SceneScale(float viewExtent);

struct ArrowHeadSize {
    float back;  // distance of the base from the tip along the direction
    float half;  // half width of the base
};
ArrowHeadSize ArrowHeadOf(float length, float angleDegrees);
void DrawArrowHead(SceneGL& gl, const Vec3f& tip, const Vec3f& dir, float length,
                   float angleDegrees);
void DrawTick(SceneGL& gl, const Vec3f& point, const Vec3f& dir, float length);
void DrawMainAxes(SceneGL& gl, const Axis3D& axes);
void DrawSmallAxes(SceneGL& gl, const SmallAxis3D& triad);
void DrawGroundScreen(SceneGL& gl, const GroundScreen& screen);
void DrawSubstrate(SceneGL& gl, const Substrate& slab);
// The number of radials drawn for a count: the ceiling, at most 720.
std::uint16_t RadialsOf(double radialCount);

// The projection of a drawing area w x h pixels: +-30 units on the shorter
// side, and the triad's side (a quarter of the height, at least 80 pixels).
struct ViewProjection {
    double left, right, bottom, top;
    float triadSize;
};
ViewProjection ProjectionOf(int w, int h);

// ---- Surfaces ----

// Per-point vertex normals of a grid (first index outer), from the cells'
// corners; points of degenerate cells keep the zero vector.
std::vector<Vec3f> SurfaceNormals(std::size_t n1, std::size_t n2, const std::vector<float>& x,
                                  const std::vector<float>& y, const std::vector<float>& z);

struct SurfaceInput {
    std::size_t n1 = 0, n2 = 0;
    bool farField = true;
    const std::vector<float>* x = nullptr;
    const std::vector<float>* y = nullptr;
    const std::vector<float>* z = nullptr;
    const std::vector<float>* values = nullptr;  // near field
    // Far field: the direction of each point, to shift radii by `floorShift`.
    std::vector<Vec3f> directions;
    ColorRange range;
    float floorShift = 0.0f;  // added to every radius (the magnitude of a negative floor)
    std::array<double, 3> origin{};
    float viewExtent = 1.0f;
    std::int32_t surfaceType = 0;
    RGBf meshColor{0.8f, 0.8f, 0.8f};
};
void DrawSurface(SceneGL& gl, const SurfaceInput& in);

// ---- Wires ----

struct WireDrawArgs {
    float scale = 1.0f;
    std::int32_t groundKind = 0;
    float sourceSize = 0.0f;  // percent
    double groundZ = 0.0;
    std::int32_t penWidth = 1;
    const std::vector<float>* values = nullptr;  // colour values per segment, or none
};
// Draws one wire by its class: the curve, its loads, ground contacts and sources.
void DrawWire(SceneGL& gl, const Wire& wire, std::uint16_t firstCurrent, const WireDrawArgs& args);
void DrawWires(SceneGL& gl, const PlotData& plot, const WireDrawArgs& args);
void DrawDisc(SceneGL& gl, const Vec3f& center, Vec3f dir, float scale, double radius);
void DrawGroundSymbol(SceneGL& gl, const Vec3f& position, float size);

// ---- Overlay ----

struct OverlayInput {
    int width = 0;         // drawing area
    int height = 0;        // drawing area (client height less the tool-bar strip)
    int windowHeight = 0;  // outer height of the window
    std::int32_t plotKind = 0;
    std::int32_t plotView = 0;
    QString unitText;
    double valueUnitFactor = 1.0;
    QString plotTitle;
    double dbDepth = 50.0;
    ColorRange range;
    float shownScaleMax = 1.0f, shownScaleMin = 0.0f;
    const PlotData* plot = nullptr;
    double waveImpedance = 0.0;
    // The reason the quantity is left out (LobesView::LeftOut), or null.
    const char* leftOut = nullptr;
};
// A label of the colour bar: where it stands (0 the bottom of the bar, 1 its
// top) and its text.
struct BarLabel {
    float at = 0.0f;
    std::string text;
};
// The bar labels from the bottom up, for the shown limits: every whole
// multiple of a 1-2-5 step between them (eleven at most), each at the level
// of its value and named exactly. Equal limits, or limits no six significant
// digits tell apart, have one label: the top's.
std::vector<BarLabel> BarLabels(float shownMax, float shownMin);
// The geometry lines of the plot (far field four, currents one, near field three).
std::vector<std::string> GeometryLines(const PlotData& plot, double waveImpedance);
// The quantity line of a code with its unit; empty for a code outside 0 to 44.
std::string QuantityLine(std::int32_t code, const QString& unit);
void DrawOverlay(SceneGL& gl, const OverlayInput& in);
