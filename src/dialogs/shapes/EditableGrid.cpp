/*
 * An editable table with row labels in column 0, data from column 1 on, and a menu for cutting,
 * copying, inserting and moving rows. Cell contents travel through Take and Put, which keep the
 * text together with three hidden values: the text as first shown, the exact number behind it and
 * a record. The editing commands act on selRow_ and selCol_, which follow the current cell, and
 * rowMode_ decides whether Copy, Paste, Cut and Clear treat one cell or the whole row. Copy and
 * Cut fill buffer_, from which Paste writes.
 */
#include "dialogs/shapes/EditableGrid.h"

#include "model/Helpers.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

TEditableGrid::TEditableGrid(int keptCols, int shownCols, int rowCount, int firstCopyCol,
                             const QString& suffix, bool withMoveRows, QWidget* parent)
    : TStringGrid(keptCols, rowCount, 1, 2, parent), shownCols_(shownCols),
      firstCopyCol_(firstCopyCol)
{
    // Columns from shownCols on are hidden but still exist, so they can hold data that goes with
    // the row.
    for (int c = shownCols; c < keptCols; ++c)
        setColumnHidden(c, true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    horizontalHeader()->setDefaultSectionSize(84);
    verticalHeader()->setDefaultSectionSize(22);
    // One slot per kept column, so row copies index the buffer by column number; a single cell
    // uses slot 1.
    buffer_.resize(static_cast<std::size_t>(keptCols));

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu") + suffix);
    // Each action is added to the grid as well as to the menu, so its shortcut works while the
    // menu is closed. The shortcut context limits it to when the grid or a child of it has the
    // focus.
    auto add = [&](const QString& name, const QString& caption, const QKeySequence& key,
                   void (TEditableGrid::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name + suffix);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        menu_->addAction(a);
        addAction(a);
        return a;
    };
    add(QStringLiteral("Cut"), QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")),
        &TEditableGrid::Cut);
    add(QStringLiteral("Copy"), QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")),
        &TEditableGrid::Copy);
    add(QStringLiteral("Paste"), QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")),
        &TEditableGrid::Paste);
    menu_->addSeparator();
    add(QStringLiteral("Insert"), QStringLiteral("Insert"), QKeySequence(QStringLiteral("Ins")),
        &TEditableGrid::Insert);
    add(QStringLiteral("Delete"), QStringLiteral("Delete"), QKeySequence(QStringLiteral("Del")),
        &TEditableGrid::Delete);
    add(QStringLiteral("Clear"), QStringLiteral("Clear Contents"),
        QKeySequence(QStringLiteral("Ctrl+Del")), &TEditableGrid::Clear);
    if (withMoveRows) {
        menu_->addSeparator();
        moveRows_ = add(QStringLiteral("MoveRows"), QStringLiteral("Move Rows"),
                        QKeySequence(QStringLiteral("Ctrl+M")), &TEditableGrid::ToggleMoveRows);
        // Replaces the suffixed name given by add: Action must be asked for plain "MoveRows".
        moveRows_->setObjectName(QStringLiteral("MoveRows"));
        moveRows_->setCheckable(true);
        // The check mark is the state, which ToggleMoveRows turns over; the
        // action's own toggle is taken back first.
        disconnect(moveRows_, &QAction::triggered, this, nullptr);
        // Starting from off, the click sets the mark on, this handler sets it off again, and
        // ToggleMoveRows reads off and turns it on. Leaving the handler from add connected would
        // run the toggle twice.
        connect(moveRows_, &QAction::triggered, this, [this] {
            moveRows_->setChecked(!moveRows_->isChecked());
            ToggleMoveRows();
        });
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(viewport()->mapToGlobal(at)); });
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // Qt reports -1 when no cell is current; the last valid position is then kept for the
        // commands.
        if (row >= 0 && col >= 0) {
            selRow_ = row;
            selCol_ = col;
        }
    });
    connect(this, &QTableWidget::cellClicked, this, &TEditableGrid::OnCellClicked);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int, int) { RowModeOff(); });
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, &TEditableGrid::OnSectionMoved);
}

QAction* TEditableGrid::Action(const QString& name) const { return findChild<QAction*>(name); }

void TEditableGrid::SelectCell(int col, int row)
{
    // Qt takes the row first. The fields are also set by hand because no signal comes when the
    // cell is already current.
    setCurrentCell(row, col);
    selCol_ = col;
    selRow_ = row;
}

void TEditableGrid::ResetForShowing()
{
    // A Paste before the first Copy therefore writes "0", with no hidden values.
    for (CellContent& c : buffer_)
        c = CellContent{QStringLiteral("0"), QVariant(), QVariant(), QVariant()};
    RowModeOff();
    SelectCell(1, 2);
}

void TEditableGrid::RowModeOn(int row)
{
    if (row < FixedRows() || row >= RowCount())
        return;
    // Set before the cell is selected, so that selecting it marks the full row.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    SelectCell(1, row);
    rowMode_ = true;
}

void TEditableGrid::RowModeOff()
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    viewport()->update();
    rowMode_ = false;
}

void TEditableGrid::OnCellClicked(int row, int col)
{
    // Only a click on the label of a data row starts row mode; other clicks leave the mode
    // unchanged.
    if (col >= FixedCols() || row < FixedRows())
        return;
    RowModeOn(row);
    if (FixedCellClicked)
        FixedCellClicked(row);
}

TEditableGrid::CellContent TEditableGrid::Take(int col, int row) const
{
    // Qt::UserRole holds the text as shown, the next role the exact number and the one after it
    // the record. A cell without an item reads as empty content.
    const QTableWidgetItem* it = item(row, col);
    if (!it)
        return {};
    return {it->text(), it->data(Qt::UserRole), it->data(Qt::UserRole + 1),
            it->data(Qt::UserRole + 2)};
}

void TEditableGrid::Put(int col, int row, const CellContent& c)
{
    SetCells(col, row, c.text);
    // All three values are overwritten, even by invalid ones, so nothing of the former content
    // stays attached to the new text.
    if (QTableWidgetItem* it = item(row, col)) {
        it->setData(Qt::UserRole, c.shown);
        it->setData(Qt::UserRole + 1, c.exact);
        it->setData(Qt::UserRole + 2, c.record);
    }
}

QVariant TEditableGrid::Record(int col, int row) const { return Take(col, row).record; }

void TEditableGrid::SetRecord(int col, int row, const QVariant& record)
{
    // Goes through the full content so that the text, shown text and exact number survive the
    // change of record.
    CellContent c = Take(col, row);
    c.record = record;
    Put(col, row, c);
}

bool TEditableGrid::Unchanged(int col, int row) const
{
    const CellContent c = Take(col, row);
    // A cell never given a shown text counts as changed; one edited and typed back to the same
    // text counts as unchanged.
    return c.shown.isValid() && c.shown.toString() == c.text;
}

void TEditableGrid::SetRecordedText(int col, int row, const QString& text, const QVariant& record)
{
    Put(col, row, CellContent{text, text, QVariant(), record});
}

void TEditableGrid::SetValueCell(int col, int row, const QString& text, double exact)
{
    // Keeping the exact number beside its text lets ReadNumber return it without the rounding of
    // the display.
    Put(col, row, CellContent{text, text, exact, QVariant()});
}

bool TEditableGrid::ReadNumber(int col, int row, double& value, double multiplier,
                               double divisor) const
{
    const CellContent c = Take(col, row);
    // An untouched cell gives its exact number, without multiplier or divisor. If 1/3 is shown as
    // "0.333", the result is 1/3; once edited to "0.5", with multiplier 1 and divisor 1000, it is
    // 0.0005.
    if (c.exact.isValid() && c.shown.toString() == c.text) {
        value = c.exact.toDouble();
        return true;
    }
    try {
        value = TextToFloat(c.text) * multiplier / divisor;
        return true;
    } catch (const ConversionError&) {
        // The caller's value is left as it was.
        return false;
    }
}

void TEditableGrid::EmptyDataColumns(int row)
{
    // Starts at column 1, so the row label stays in place; CopyRow does the same.
    for (int c = 1; c <= LastDataCol(); ++c)
        Put(c, row, CellContent{});
}

void TEditableGrid::CopyRow(int from, int to)
{
    for (int c = 1; c <= LastDataCol(); ++c)
        Put(c, to, Take(c, from));
}

void TEditableGrid::Copy()
{
    if (selRow_ < FixedRows() || selRow_ >= RowCount())
        return;
    if (rowMode_) {
        for (int c = firstCopyCol_; c <= LastDataCol(); ++c)
            buffer_[static_cast<std::size_t>(c)] = Take(c, selRow_);
    } else if (selCol_ >= 1) {
        // Slot 1 also serves column 1 of a copied row, so copying a cell replaces that part of an
        // earlier row copy.
        buffer_[1] = Take(selCol_, selRow_);
    }
}

void TEditableGrid::Paste()
{
    if (selRow_ < FixedRows() || selRow_ >= RowCount())
        return;
    if (rowMode_) {
        for (int c = firstCopyCol_; c <= LastDataCol(); ++c)
            Put(c, selRow_, buffer_[static_cast<std::size_t>(c)]);
    } else if (selCol_ >= 1) {
        Put(selCol_, selRow_, buffer_[1]);
    }
}

void TEditableGrid::Cut()
{
    if (selRow_ < FixedRows() || selRow_ >= RowCount())
        return;
    Copy();
    if (!rowMode_) {
        if (selCol_ >= 1)
            Put(selCol_, selRow_, CellContent{});
        return;
    }
    // Going upward reads each row before it is overwritten. The row count stays, so the last row
    // ends up empty, whereas Delete can also shorten the grid.
    for (int r = selRow_; r < RowCount() - 1; ++r)
        CopyRow(r + 1, r);
    EmptyDataColumns(RowCount() - 1);
}

void TEditableGrid::Insert()
{
    if (selRow_ < FixedRows() || selRow_ >= RowCount())
        return;
    const int last = RowCount();
    SetRowCount(last + 1);
    // Two heading rows precede the data, so in a grid of 5 rows the new row has index 5 and label
    // 4.
    SetCells(0, last, QString::number(last - 1));
    // Runs from the bottom so that no row is overwritten before it is copied. With 5 rows and row
    // 3 selected, row 4 goes to 5 and row 3 to 4, then row 3 is emptied.
    for (int r = last; r > selRow_; --r)
        CopyRow(r - 1, r);
    EmptyDataColumns(selRow_);
}

void TEditableGrid::Delete()
{
    if (selRow_ < FixedRows() || selRow_ >= RowCount())
        return;
    for (int r = selRow_; r < RowCount() - 1; ++r)
        CopyRow(r + 1, r);
    EmptyDataColumns(RowCount() - 1);
    // Two heading rows and one data row remain at least; the last data row is only emptied.
    if (RowCount() > 3)
        SetRowCount(RowCount() - 1);
    // After the bottom row is removed, the selection moves to the new last row, keeping later
    // commands in range.
    if (selRow_ >= RowCount())
        SelectCell(selCol_, RowCount() - 1);
}

void TEditableGrid::Clear()
{
    if (selRow_ < FixedRows() || selRow_ >= RowCount())
        return;
    // Neither the buffer nor the position of other rows changes, unlike with Cut.
    if (rowMode_)
        EmptyDataColumns(selRow_);
    else if (selCol_ >= 1)
        Put(selCol_, selRow_, CellContent{});
}

bool TEditableGrid::MovingRows() const { return moveRows_ && moveRows_->isChecked(); }

void TEditableGrid::ToggleMoveRows()
{
    if (!moveRows_)
        return;
    // Rows are dragged by the row header, shown while moving is on.
    const bool on = !moveRows_->isChecked();
    moveRows_->setChecked(on);
    verticalHeader()->setVisible(on);
    verticalHeader()->setSectionsMovable(on);
}

void TEditableGrid::MoveRow(int from, int to)
{
    if (from < FixedRows() || to < FixedRows() || from >= RowCount() || to >= RowCount() ||
        from == to)
        return;
    std::vector<CellContent> moving;
    // Starts at column 0, so here the label moves with its row, unlike in CopyRow.
    for (int c = 0; c <= LastDataCol(); ++c)
        moving.push_back(Take(c, from));
    const int step = from < to ? 1 : -1;
    // The rows between shift one place towards the gap. Moving 2 to 5 puts rows 3, 4 and 5 into 2,
    // 3 and 4, and the saved row goes to 5.
    for (int r = from; r != to; r += step)
        for (int c = 0; c <= LastDataCol(); ++c)
            Put(c, r, Take(c, r + step));
    for (int c = 0; c <= LastDataCol(); ++c)
        Put(c, to, moving[static_cast<std::size_t>(c)]);
}

void TEditableGrid::OnSectionMoved(int, int oldVisual, int newVisual)
{
    // Moving the section back makes the header emit sectionMoved again; the flag stops that nested
    // call from moving rows.
    if (restoringHeader_)
        return;
    // The header only shows the drag; the rows themselves move in the grid,
    // and the header goes back to its plain order.
    restoringHeader_ = true;
    verticalHeader()->moveSection(newVisual, oldVisual);
    restoringHeader_ = false;
    // A row dropped on the headings becomes the first data row. A dragged heading row is turned
    // away by MoveRow.
    if (newVisual < FixedRows())
        newVisual = FixedRows();
    MoveRow(oldVisual, newVisual);
}
