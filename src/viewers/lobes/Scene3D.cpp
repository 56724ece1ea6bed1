/*
 * Converts colours between packed 0x00BBGGRR values and float triples, one function each way.
 */
#include "viewers/lobes/Scene3D.h"

RGBf TColorToRGBf(platform::Color c)
{
    return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f};
}

platform::Color RGBfToTColor(const RGBf& rgb)
{
    platform::Color c = 0;
    // Blue goes in first, so two later shifts leave red lowest.
    for (int i = 2; i >= 0; --i) {
        const auto byte = static_cast<std::uint32_t>(static_cast<std::int32_t>(rgb[i] * 255.0f));
        c = (c << 8) | (byte & 0xFF);
    }
    return c;
}
