/*
 * Defines the workspace's shared view flags, all clear at start, and the rotation that view turns
 * apply to one vector at a time.
 */
#include "app/ViewState.h"

#include <cmath>

std::uint8_t MouseDragActive = 0;
std::uint8_t DrawLineArmed = 0;
std::uint8_t PlaneViewXY = 0;
std::uint8_t PlaneViewYZ = 0;
std::uint8_t PlaneViewZX = 0;
std::uint8_t SelectionBoxActive = 0;

void RotateViewVector(std::array<float, 3>& v, const std::array<float, 3>& k, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float kx = k[0], ky = k[1], kz = k[2];
    const float vx = v[0], vy = v[1], vz = v[2];

    // The rows of the rotation matrix. With k = (0, 0, 1) and a quarter turn, c is about 0 and s
    // is 1, so (1, 0, 0) becomes (0, 1, 0).
    const float m00 = t * kx * kx + c, m01 = t * kx * ky - s * kz, m02 = t * kx * kz + s * ky;
    const float m10 = t * kx * ky + s * kz, m11 = t * ky * ky + c, m12 = t * ky * kz - s * kx;
    const float m20 = t * kx * kz - s * ky, m21 = t * ky * kz + s * kx, m22 = t * kz * kz + c;

    v[0] = m00 * vx + m01 * vy + m02 * vz;
    v[1] = m10 * vx + m11 * vy + m12 * vz;
    v[2] = m20 * vx + m21 * vy + m22 * vz;
}
