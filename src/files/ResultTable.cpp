/*
 * Stores a result list as one row-major array of texts, or as title and unit texts plus a shared
 * source that formats value cells when they are read. Cell and SetCell choose between the two by
 * whether rows_ is set and which grid row is asked for. SetSize turns a computed table back into
 * plain texts.
 */
#include "files/ResultTable.h"

#include "model/Helpers.h"

#include <algorithm>
#include <stdexcept>
#include <string>

ResultTable::ResultTable(int columnCount, int valueRowCount)
{
    SetSize(columnCount, valueRowCount);
}

void ResultTable::SetSize(int columnCount, int valueRowCount)
{
    columnCount = std::max(columnCount, 0);
    valueRowCount = std::max(valueRowCount, 0);
    if (rows_) {
        // The kept cells become texts of their own.
        const int keepRows = std::min(RowCount(), valueRowCount + FirstValueRow);
        const int keepColumns = std::min(columns_, columnCount);
        std::vector<QString> cells(static_cast<std::size_t>(keepRows) * keepColumns);
        // Cell still needs rows_, setOverRows_ and the old columns_ here, so the texts are
        // gathered before those members change.
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepColumns; ++c)
                cells[static_cast<std::size_t>(r) * keepColumns + c] = Cell(c, r);
        rows_.reset();
        setOverRows_.clear();
        cells_ = std::move(cells);
        columns_ = keepColumns;
        valueRows_ = std::max(keepRows - FirstValueRow, 0);
    }
    // From here cells_ holds plain texts with a stride of oldColumns, whichever form the table
    // had.
    const int oldRows = RowCount();
    const int oldColumns = columns_;

    std::vector<QString> cells;
    const int newRows = columnCount > 0 || valueRowCount > 0 ? valueRowCount + FirstValueRow : 0;
    cells.resize(static_cast<std::size_t>(newRows) * static_cast<std::size_t>(columnCount));
    const int keepRows = std::min(oldRows, newRows);
    const int keepColumns = std::min(oldColumns, columnCount);
    // A new column count moves the cells: going from 2 to 3 columns, column 1 of row 1 moves from
    // index 3 to 4.
    for (int r = 0; r < keepRows; ++r)
        for (int c = 0; c < keepColumns; ++c)
            cells[static_cast<std::size_t>(r) * columnCount + c] =
                std::move(cells_[static_cast<std::size_t>(r) * oldColumns + c]);

    cells_ = std::move(cells);
    columns_ = columnCount;
    valueRows_ = valueRowCount;
}

void ResultTable::Clear()
{
    cells_.clear();
    rows_.reset();
    setOverRows_.clear();
    columns_ = 0;
    valueRows_ = 0;
}

void ResultTable::SetComputedRows(int columnCount, int valueRowCount,
                                  std::shared_ptr<const ResultRows> rows)
{
    Clear();
    columns_ = std::max(columnCount, 0);
    valueRows_ = std::max(valueRowCount, 0);
    // Only grid rows 0 and 1 are stored; being first in row-major order, they keep the Index()
    // they have in a plain table.
    cells_.resize(static_cast<std::size_t>(FirstValueRow) * static_cast<std::size_t>(columns_));
    rows_ = std::move(rows);
}

bool ResultTable::Inside(int column, int row) const
{
    return column >= 0 && column < columns_ && row >= 0 && row < RowCount();
}

QString ResultTable::Cell(int column, int row) const
{
    if (!Inside(column, row))
        return QString();
    if (!rows_ || row < FirstValueRow)
        return cells_[Index(column, row)];
    // A text set by SetCell wins over the computed one.
    if (!setOverRows_.empty()) {
        const auto set = setOverRows_.find(Index(column, row));
        if (set != setOverRows_.end())
            return set->second;
    }
    // The source counts from the first value row: grid row 5 is its row 3.
    return rows_->Cell(column, row - FirstValueRow);
}

void ResultTable::SetCell(int column, int row, const QString& text)
{
    if (!Inside(column, row))
        throw std::out_of_range("Result list cell (" + std::to_string(column) + ", " +
                                std::to_string(row) + ") is outside the list");
    // The source may be shared with copies of this table, so the text goes into this table's own
    // map.
    if (rows_ && row >= FirstValueRow)
        setOverRows_[Index(column, row)] = text;
    else
        cells_[Index(column, row)] = text;
}

double ResultTable::Number(int column, int row) const { return TextToFloat(Cell(column, row)); }
