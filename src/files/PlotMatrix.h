// The point holders of the viewers' plots: Matrix (complex) and Matrixd
// (real), two-dimensional arrays with a row and a column origin.
//
// Element (r, c) lies at (r + row origin) x columns + (c + column origin) of a
// row-major block; the origins enter that sum as unsigned 16-bit numbers.
// The viewers use every matrix as one column (n rows, 1 column, origins 0).
// A matrix owns its block and is never copied; it may be moved, which is how
// a reader hands a fully read record over to the viewer's holders.
#pragma once

#include "model/Complex.h"

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

template <typename T>
class PlotMatrix {
public:
    PlotMatrix() = default;
    PlotMatrix(const PlotMatrix&) = delete;
    PlotMatrix& operator=(const PlotMatrix&) = delete;
    PlotMatrix(PlotMatrix&& other) noexcept { Swap(other); }
    PlotMatrix& operator=(PlotMatrix&& other) noexcept
    {
        PlotMatrix moved(std::move(other));
        Swap(moved);
        return *this;
    }
    ~PlotMatrix() = default;

    // Drops the old elements and makes room for rows x columns new ones
    // (contents undefined until Set). Returns false, leaving the matrix empty
    // (0 rows, 0 columns), when the block cannot be allocated.
    bool Resize(std::uint16_t rows, std::uint16_t columns)
    {
        elements_.reset();
        rows_ = 0;
        columns_ = 0;
        const std::size_t count = std::size_t{rows} * columns;
        if (count > 0) {
            elements_.reset(new (std::nothrow) T[count]);
            if (!elements_)
                return false;
        }
        rows_ = rows;
        columns_ = columns;
        return true;
    }

    void SetOrigin(std::int16_t rowOrigin, std::int16_t columnOrigin)
    {
        rowOrigin_ = rowOrigin;
        columnOrigin_ = columnOrigin;
    }

    // Element (row, column), shifted by the origins. An element outside the
    // block throws std::out_of_range.
    void Set(const T& value, std::uint16_t row, std::uint16_t column)
    {
        elements_[Position(row, column)] = value;
    }
    T Get(std::uint16_t row, std::uint16_t column) const
    {
        return elements_[Position(row, column)];
    }

    std::uint16_t Rows() const { return rows_; }
    std::uint16_t Columns() const { return columns_; }
    std::int16_t RowOrigin() const { return rowOrigin_; }
    std::int16_t ColumnOrigin() const { return columnOrigin_; }

private:
    std::size_t Position(std::uint16_t row, std::uint16_t column) const
    {
        const std::uint32_t r = std::uint32_t{row} + static_cast<std::uint16_t>(rowOrigin_);
        const std::uint32_t c = std::uint32_t{column} + static_cast<std::uint16_t>(columnOrigin_);
        if (r >= rows_ || c >= columns_)
            throw std::out_of_range("matrix element outside the matrix");
        return std::size_t{r} * columns_ + c;
    }

    void Swap(PlotMatrix& other) noexcept
    {
        std::swap(rowOrigin_, other.rowOrigin_);
        std::swap(columnOrigin_, other.columnOrigin_);
        std::swap(elements_, other.elements_);
        std::swap(rows_, other.rows_);
        std::swap(columns_, other.columns_);
    }

    std::int16_t rowOrigin_ = 0;
    std::int16_t columnOrigin_ = 0;
    std::unique_ptr<T[]> elements_;
    std::uint16_t rows_ = 0;
    std::uint16_t columns_ = 0;
};

using Matrix = PlotMatrix<complexd>;
using Matrixd = PlotMatrix<double>;
