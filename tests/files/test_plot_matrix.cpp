// The viewers' point holders: resizing, element positions with origins,
// allocation failure and hand-over by move.
#include "files/PlotMatrix.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

TEST(PlotMatrix, NewMatrixIsEmpty)
{
    Matrix m;
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_EQ(m.Columns(), 0);
    Matrixd d;
    EXPECT_EQ(d.Rows(), 0);
    EXPECT_EQ(d.Columns(), 0);
}

TEST(PlotMatrix, ResizeDropsOldElementsAndHoldsNewOnesExactly)
{
    Matrix m;
    ASSERT_TRUE(m.Resize(3, 1));
    m.SetOrigin(0, 0);
    for (std::uint16_t i = 0; i < 3; ++i)
        m.Set(complexd(-1.0, -1.0), i, 0);

    ASSERT_TRUE(m.Resize(5, 1));
    EXPECT_EQ(m.Rows(), 5);
    EXPECT_EQ(m.Columns(), 1);
    const complexd values[5] = {
        {0.1, -0.2}, {1e-300, 3.0}, {-7.5, 0.0}, {2.0 / 3.0, 1e300}, {0.0, -0.0}};
    for (std::uint16_t i = 0; i < 5; ++i)
        m.Set(values[i], i, 0);
    for (std::uint16_t i = 0; i < 5; ++i)
        EXPECT_EQ(m.Get(i, 0), values[i]) << i;

    ASSERT_TRUE(m.Resize(0, 1));
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_THROW(m.Get(0, 0), std::out_of_range);
}

TEST(PlotMatrix, OriginsShiftRowsAndColumns)
{
    Matrixd m;
    ASSERT_TRUE(m.Resize(4, 2));
    m.SetOrigin(0, 0);
    for (std::uint16_t r = 0; r < 4; ++r)
        for (std::uint16_t c = 0; c < 2; ++c)
            m.Set(10.0 * r + c, r, c);

    struct Case {
        std::int16_t rowOrigin, columnOrigin;
        std::uint16_t row, column;
        double expected;
    };
    const Case cases[] = {
        {0, 0, 3, 1, 31.0},  // plain row-major position
        {2, 0, 0, 0, 20.0},  // row origin 2: row 0 reads row 2
        {2, 0, 1, 1, 31.0},
        {0, 1, 2, 0, 21.0},  // column origin 1
    };
    for (const Case& c : cases) {
        m.SetOrigin(c.rowOrigin, c.columnOrigin);
        EXPECT_EQ(m.Get(c.row, c.column), c.expected) << c.rowOrigin << "," << c.columnOrigin;
    }
    // Past the block, with or without the origin's shift.
    m.SetOrigin(2, 0);
    EXPECT_THROW(m.Get(2, 0), std::out_of_range);
    m.SetOrigin(0, 0);
    EXPECT_THROW(m.Set(1.0, 0, 2), std::out_of_range);
    // A negative origin counts as an unsigned 16-bit number, far outside.
    m.SetOrigin(-1, 0);
    EXPECT_THROW(m.Get(0, 0), std::out_of_range);
}

TEST(PlotMatrix, FailedAllocationLeavesTheMatrixEmpty)
{
    // 65535 x 65535 complex values are about 69 GB, more than the system
    // grants unless it promises memory it does not have.
    std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
    std::string mode;
    if (overcommit >> mode && mode == "1")
        GTEST_SKIP() << "the system grants any allocation";
    Matrix m;
    ASSERT_TRUE(m.Resize(2, 1));
    EXPECT_FALSE(m.Resize(65535, 65535));
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_EQ(m.Columns(), 0);
}

TEST(PlotMatrix, MoveHandsTheElementsOver)
{
    Matrix source;
    ASSERT_TRUE(source.Resize(2, 1));
    source.SetOrigin(0, 0);
    source.Set({1.0, 2.0}, 1, 0);
    Matrix target;
    ASSERT_TRUE(target.Resize(7, 1));
    target = std::move(source);
    EXPECT_EQ(target.Rows(), 2);
    EXPECT_EQ(target.Get(1, 0), complexd(1.0, 2.0));
}
