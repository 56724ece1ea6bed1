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
    const int oldRows = RowCount();
    const int oldColumns = columns_;

    std::vector<QString> cells;
    const int newRows = columnCount > 0 || valueRowCount > 0 ? valueRowCount + FirstValueRow : 0;
    cells.resize(static_cast<std::size_t>(newRows) * static_cast<std::size_t>(columnCount));
    const int keepRows = std::min(oldRows, newRows);
    const int keepColumns = std::min(oldColumns, columnCount);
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
    columns_ = 0;
    valueRows_ = 0;
}

bool ResultTable::Inside(int column, int row) const
{
    return column >= 0 && column < columns_ && row >= 0 && row < RowCount();
}

QString ResultTable::Cell(int column, int row) const
{
    if (!Inside(column, row))
        return QString();
    return cells_[static_cast<std::size_t>(row) * columns_ + column];
}

void ResultTable::SetCell(int column, int row, const QString& text)
{
    if (!Inside(column, row))
        throw std::out_of_range("Result list cell (" + std::to_string(column) + ", " +
                                std::to_string(row) + ") is outside the list");
    cells_[static_cast<std::size_t>(row) * columns_ + column] = text;
}

double ResultTable::Number(int column, int row) const { return TextToFloat(Cell(column, row)); }
