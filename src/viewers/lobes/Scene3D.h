// The scene objects drawn with every 3D plot, and the colour conversions.
//
// Scene colours are three floats red, green, blue in 0 to 1; the suite's
// files and dialogs keep colours as 0x00BBGGRR values (platform::Color).
#pragma once

#include "platform/Canvas.h"

#include <array>
#include <cstdint>

using RGBf = std::array<float, 3>;

// Each byte over 255 as a float; the top byte of `c` is ignored.
RGBf TColorToRGBf(platform::Color c);
// Each component times 255, truncated toward zero, its low byte kept; packed
// red lowest, top byte 0. Inverse of TColorToRGBf for every 24-bit colour.
platform::Color RGBfToTColor(const RGBf& rgb);

// The main axes through the origin.
struct Axis3D {
    std::uint8_t ShowXMinus = 0, ShowXPlus = 1;
    std::uint8_t ShowYMinus = 0, ShowYPlus = 1;
    std::uint8_t ShowZMinus = 0, ShowZPlus = 1;
    std::uint8_t ShowTicks = 0;
    RGBf Color{0.5f, 0.5f, 0.5f};
    std::uint8_t TickCount = 4;
    float AxisLength = 0.0f;     // length, in the display unit, of the ticked half-axis
    float ShownScaleMax = 1.0f;  // colour-bar limits in the display unit
    float ShownScaleMin = 0.0f;
};

// The small axes triad in a corner of the window.
struct SmallAxis3D {
    float Size = 80.0f;  // pixels
};

// The radial wire ground screen.
struct GroundScreen {
    RGBf Color{0.5f, 0.5f, 0.5f};
    std::uint16_t Radials = 120;
    float Length = 0.25f;
    float Scale = 0.0f;  // scene units per metre, set before each drawing
};

// The grounded substrate slab.
struct Substrate {
    RGBf Color{0.5f, 0.5f, 0.5f};
    float Lx = 2.0f, Ly = 2.0f, Thickness = -0.01f;
    float Scale = 0.0f;  // scene units per metre, set before each drawing
};
