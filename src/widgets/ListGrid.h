// The grid of the long result lists: a view over a table model whose cells
// are read from a source function when they are drawn or asked for, so a list
// of a million rows costs the numbers its source keeps and no item per cell.
//
// Addressed as the string grid is, Cells(column, row): the fixed rows and
// columns are part of the body (row 0 is the first row, fixed or not), drawn
// with the button colour, neither selectable nor editable. The other cells
// can be selected and edited; an edited text is kept beside the source and
// read in place of the source's text until the next SetSource.
#pragma once

#include <QString>
#include <QTableView>

#include <functional>

class ListGridModel;

class TListGrid : public QTableView {
    Q_OBJECT
public:
    // The text of cell (column, row); asked only for cells inside the grid.
    using CellSource = std::function<QString(int column, int row)>;

    TListGrid(int fixedCols, int fixedRows, QWidget* parent = nullptr);

    // Shows `colCount` x `rowCount` cells read from `cell` (negative counts
    // count as 0); edits made so far are dropped.
    void SetSource(int colCount, int rowCount, CellSource cell);

    // The cell's text as shown; empty outside the grid.
    QString Cells(int col, int row) const;
    // Keeps `text` over the source's; writes outside the grid are ignored.
    void SetCells(int col, int row, const QString& text);

    int ColCount() const;
    int RowCount() const;
    int FixedCols() const;
    int FixedRows() const;
    void SetFixedCols(int n);
    void SetFixedRows(int n);

private:
    ListGridModel* model_ = nullptr;
};
