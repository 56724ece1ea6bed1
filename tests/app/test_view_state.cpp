/*
 * Checks that RotateViewVector turns a vector in place about a given axis, by an angle in radians
 * and in the right-handed sense.
 */
#include "app/ViewState.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(RotateViewVector, TurnsAboutTheAxisCounterClockwise)
{
    struct Case {
        std::array<float, 3> v, k;
        float angle;
        std::array<float, 3> want;
    };
    const float quarter = 1.5707963f;
    // A quarter turn about z takes x to y, and the other axes follow in cycle. A zero angle, or a
    // vector along the axis, must change nothing.
    for (const Case& c : {Case{{1, 0, 0}, {0, 0, 1}, quarter, {0, 1, 0}},
                          Case{{0, 1, 0}, {1, 0, 0}, quarter, {0, 0, 1}},
                          Case{{0, 0, 1}, {0, 1, 0}, quarter, {1, 0, 0}},
                          Case{{1, 2, 3}, {0, 0, 1}, 0.0f, {1, 2, 3}},
                          Case{{0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}, 1.0f, {0.6f, 0.8f, 0}}}) {
        std::array<float, 3> v = c.v;
        RotateViewVector(v, c.k, c.angle);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.want[i], 1e-6f);
    }
}

}  // namespace
