// The objects drawn around the wires in the workspace: the small axis triad,
// the main axes, the radial ground screen and the finite substrate slab.
//
// One instance of each lives for the whole run (ViewAxis, ViewAxis3D,
// ViewGroundScreen, ViewSubstrate, see ModelContainers.h). They are plain
// records; the workspace painting draws them.
#pragma once

#include "platform/Canvas.h"

#include <cstdint>

// The small axis triad.
class Axis {
public:
    std::int32_t X = 0;  // canvas x of the triad's origin, set at every paint
    std::int32_t Y = 0;  // canvas y of the triad's origin, set at every paint
    float Size = 50.0f;  // pixels per unit axis length

    void SetPosition(std::int32_t x, std::int32_t y)
    {
        X = x;
        Y = y;
    }
    // Painted with the workspace.
    void DrawOnCanvas() const;
};

// The main axes.
class Axis3D {
public:
    std::uint8_t ShowXMinus = 0;  // draw the negative x half-axis
    std::uint8_t ShowXPlus = 1;   // draw the positive x half-axis
    std::uint8_t ShowYMinus = 0;
    std::uint8_t ShowYPlus = 1;
    std::uint8_t ShowZMinus = 0;
    std::uint8_t ShowZPlus = 1;
    std::uint8_t ShowTicks = 0;                  // ticks with value labels
    platform::Color Color = platform::clSilver;  // pen colour of the axes
    std::int32_t TickCount = 4;  // ticks per half-axis (the drawing uses the low 8 bits)

    // Painted with the workspace; lengthFactor is the display factor of
    // lengths for the tick labels.
    void DrawOnCanvas(double lengthFactor) const;
};

// The radial wire ground screen.
class GroundScreen {
public:
    platform::Color Color = platform::clSilver;  // pen colour
    std::int32_t Radials = 120;                  // number of radials drawn
    float Length = 0.25f;                        // radial length, metres

    // Painted with the workspace.
    void DrawOnCanvas() const;
};

// The finite substrate slab, centred on the origin, top face at z = 0.
class Substrate {
public:
    platform::Color Color = platform::clSilver;  // pen colour
    float LengthX = 2.0f;                        // size along x, metres
    float LengthY = 2.0f;                        // size along y, metres
    float BottomZ = -0.01f;                      // z of the bottom face, metres

    // Painted with the workspace.
    void DrawOnCanvas() const;
};
