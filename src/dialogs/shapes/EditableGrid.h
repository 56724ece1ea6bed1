// The editable grids of the transmission-lines table and the tabular input.
//
// Two fixed header rows (caption and unit) and a fixed number column; data
// rows from row 2. A grid may keep more columns than it shows: the columns
// from ShownCols() on hold cells the user never sees, and every command acts
// on them, so they travel with their row. A popup menu offers Cut, Copy,
// Paste, Insert, Delete and Clear Contents (and, on request, Move Rows); a
// click on a row's number cell switches row mode on, a double click switches
// it off.
//
// The copy buffer holds cell texts (a copied "V" pastes "V", coordinates keep
// every digit), one slot per copy column; a single-cell copy uses slot 1.
//
// A cell may carry the exact value it was shown from (SetValueCell): as long
// as its text is the one written then, ReadNumber gives back that value,
// not the rounded text. The value travels with the cell.
#pragma once

#include "widgets/Widgets.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QAction;
class QMenu;

class TEditableGrid : public TStringGrid {
    Q_OBJECT
public:
    // `keptCols` columns, of which the first `shownCols` are shown; data
    // columns run from 1 to `keptCols` - 1, copy columns from `firstCopyCol`.
    // `suffix` names the menu items ("T": CutT, CopyT, ...).
    TEditableGrid(int keptCols, int shownCols, int rowCount, int firstCopyCol,
                  const QString& suffix, bool withMoveRows, QWidget* parent = nullptr);

    int ShownCols() const { return shownCols_; }
    int LastDataCol() const { return ColCount() - 1; }
    int FirstCopyCol() const { return firstCopyCol_; }

    // The cell last moved to (column, row), and the row-mode flag.
    int SelectedCol() const { return selCol_; }
    int SelectedRow() const { return selRow_; }
    bool RowMode() const { return rowMode_; }
    // Makes (col, row) the current and selected cell.
    void SelectCell(int col, int row);

    // What a dialog does on showing: empties the copy buffer (every slot
    // "0"), selects cell (1, 2) and turns row mode off.
    void ResetForShowing();

    // Row mode on for a data row (rows 0 and 1 do nothing), off.
    void RowModeOn(int row);
    void RowModeOff();

    // The six commands, as the menu items run them.
    void Cut();
    void Copy();
    void Paste();
    void Insert();
    void Delete();
    void Clear();
    // Move Rows on or off (its menu item's check mark).
    void ToggleMoveRows();
    bool MovingRows() const;
    // Moves data row `from` to the place of row `to` (both 2 or more), the
    // rows between shifting by one, number cells included.
    void MoveRow(int from, int to);

    // Writes the text of a number together with the exact value it stands
    // for (in the model's own unit).
    void SetValueCell(int col, int row, const QString& text, double exact);
    // The cell's number: its exact value while the text is the one written
    // with it, else the text read as a number times `multiplier` divided by
    // `divisor`; false when the text is no number.
    bool ReadNumber(int col, int row, double& value, double multiplier = 1.0,
                    double divisor = 1.0) const;
    // A record kept on a cell, travelling with it; invalid when none.
    QVariant Record(int col, int row) const;
    void SetRecord(int col, int row, const QVariant& record);
    // True while the cell shows the text written with its exact value or
    // record (SetValueCell, SetRecordedText).
    bool Unchanged(int col, int row) const;
    // Writes a text that stands for the record kept with it.
    void SetRecordedText(int col, int row, const QString& text, const QVariant& record);
    // Empties the data columns of a row.
    void EmptyDataColumns(int row);

    QMenu* PopupMenu() const { return menu_; }
    QAction* Action(const QString& name) const;

    // Called after row mode was switched on by a click on a number cell.
    std::function<void(int row)> FixedCellClicked;

private:
    struct CellContent {
        QString text;
        QVariant shown;  // text written with the exact value
        QVariant exact;
        QVariant record;  // what the row was shown from, where a dialog keeps it
    };
    CellContent Take(int col, int row) const;
    void Put(int col, int row, const CellContent& c);
    // Row `to` takes the data columns of row `from`.
    void CopyRow(int from, int to);
    void OnCellClicked(int row, int col);
    void OnSectionMoved(int logical, int oldVisual, int newVisual);

    int shownCols_;
    int firstCopyCol_;
    int selCol_ = 1;
    int selRow_ = 2;
    bool rowMode_ = false;
    std::vector<CellContent> buffer_;
    QMenu* menu_ = nullptr;
    QAction* moveRows_ = nullptr;
    bool restoringHeader_ = false;
};
