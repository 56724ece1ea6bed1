// The cells of a result list: what the list window shows and what the plot
// writers read back.
//
// The table is a grid of texts addressed as the list window's string grid is:
// grid row 0 holds the column titles, row 1 the units, and row r + 2 the
// values of frequency r. The list commands fill it with number texts in the
// user's decimal symbol; the plot writers convert the cells back with the
// same rules (TextToFloat), so a plot carries the numbers as the list shows
// them. The table knows nothing about windows.
//
// A list of many rows keeps its numbers instead of its texts: its value cells
// come from a ResultRows that formats a cell when it is read, so a table of a
// million rows holds the numbers and not one text per cell.
#pragma once

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

// The value cells of a list, computed when they are read. Implementations
// are immutable once handed to a table (tables share them when copied).
class ResultRows {
public:
    virtual ~ResultRows() = default;
    // The text of value cell (column, valueRow); both lie inside the table.
    virtual QString Cell(int column, int valueRow) const = 0;
};

class ResultTable {
public:
    static constexpr int TitleRow = 0;
    static constexpr int UnitRow = 1;
    static constexpr int FirstValueRow = 2;

    // An empty table: no columns, no value rows.
    ResultTable() = default;
    // A table of empty cells with the title and unit rows and `valueRowCount`
    // value rows.
    ResultTable(int columnCount, int valueRowCount);

    // Changes the size; cells that still fit keep their text, new ones are
    // empty. Negative sizes count as 0.
    void SetSize(int columnCount, int valueRowCount);
    // Back to an empty table.
    void Clear();
    // A table of `columnCount` columns and `valueRowCount` value rows whose
    // value cells `rows` gives; the title and unit cells start empty. A
    // SetCell on a value cell keeps its text over the computed one, and
    // SetSize turns the cells that still fit into texts of their own.
    void SetComputedRows(int columnCount, int valueRowCount,
                         std::shared_ptr<const ResultRows> rows);

    int ColumnCount() const { return columns_; }
    // Grid rows, the title and unit rows included (0 for an empty table).
    int RowCount() const { return columns_ > 0 || valueRows_ > 0 ? valueRows_ + FirstValueRow : 0; }
    int ValueRowCount() const { return valueRows_; }

    // The text of a grid cell; a cell outside the table reads as empty text,
    // as an unfilled cell does.
    QString Cell(int column, int row) const;
    // Sets the text of a grid cell; throws std::out_of_range outside the table.
    void SetCell(int column, int row, const QString& text);

    QString Title(int column) const { return Cell(column, TitleRow); }
    void SetTitle(int column, const QString& text) { SetCell(column, TitleRow, text); }
    QString Unit(int column) const { return Cell(column, UnitRow); }
    void SetUnit(int column, const QString& text) { SetCell(column, UnitRow, text); }
    // The value cell of frequency `valueRow` (grid row valueRow + 2).
    QString Value(int column, int valueRow) const { return Cell(column, valueRow + FirstValueRow); }
    void SetValue(int column, int valueRow, const QString& text)
    {
        SetCell(column, valueRow + FirstValueRow, text);
    }

    // The number in a grid cell, read with TextToFloat (the user's decimal
    // symbol). A text that is no number, an empty cell or a cell outside the
    // table raises ConversionError.
    double Number(int column, int row) const;
    // The number in the value cell of frequency `valueRow`.
    double ValueNumber(int column, int valueRow) const
    {
        return Number(column, valueRow + FirstValueRow);
    }

private:
    bool Inside(int column, int row) const;

    std::size_t Index(int column, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }

    int columns_ = 0;
    int valueRows_ = 0;
    // Row-major, RowCount() x columns_; with computed rows only the title and
    // unit rows.
    std::vector<QString> cells_;
    std::shared_ptr<const ResultRows> rows_;
    // Value cells set over the computed ones, by Index().
    std::unordered_map<std::size_t, QString> setOverRows_;
};
