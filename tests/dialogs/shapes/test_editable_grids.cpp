// The editing commands, row mode and copy buffer of the table grids.
#include "dialogs/shapes/EditableGrid.h"

#include "grid_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <functional>

namespace {

using gridtest::FillRows;
using gridtest::Row;

// A grid like the lines table's: 21 kept columns, 15 shown, copies from 3.
std::unique_ptr<TEditableGrid> LinesGrid(int rows)
{
    auto g = std::make_unique<TEditableGrid>(21, 15, rows, 3, QStringLiteral("T"), true);
    g->resize(1400, 400);
    g->show();
    // Rows 0 and 1 are headers, so numbering starts with 1 in row 2; in a grid of 7 rows the last
    // row, 6, reads 5.
    for (int r = 2; r < rows; ++r)
        g->SetCells(0, r, QString::number(r - 1));
    FillRows(*g);
    g->ResetForShowing();
    return g;
}

// A grid like the source table's: 6 columns, copies from 1.
std::unique_ptr<TEditableGrid> SourceGrid(int rows)
{
    auto g = std::make_unique<TEditableGrid>(6, 6, rows, 1, QStringLiteral("S"), false);
    g->resize(800, 400);
    g->show();
    for (int r = 2; r < rows; ++r)
        g->SetCells(0, r, QString::number(r - 1));
    FillRows(*g);
    g->ResetForShowing();
    return g;
}

// The text FillRows puts into a cell. The row comes first here, while Cells and SetCells take the
// column first: Cell(3, 20) is "r3c20", found at Cells(20, 3).
QString Cell(int r, int c) { return QStringLiteral("r%1c%2").arg(r).arg(c); }

// One scenario of the parameterized test: make builds a fresh grid, run issues the commands, and
// check looks at the result through a const reference. Since each case makes its own grid, no copy
// buffer contents or row mode set on another case's grid object are relied on.
struct CommandCase {
    const char* name;
    std::function<std::unique_ptr<TEditableGrid>()> make;
    std::function<void(TEditableGrid&)> run;
    std::function<void(const TEditableGrid&)> check;
};

class GridCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(GridCommands, ChangeTheRowsAsSpecified)
{
    auto g = GetParam().make();
    GetParam().run(*g);
    GetParam().check(*g);
}

// The case names double as test names, which GoogleTest limits to letters, digits and underscores
// and requires to be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, GridCommands,
    ::testing::Values(
        CommandCase{"insert_at_the_second_of_five_rows", [] { return LinesGrid(7); },
                    [](TEditableGrid& g) {
                        // SelectCell takes the column first, so this is column 4 of row 3, the
                        // second data row.
                        g.SelectCell(4, 3);
                        g.Insert();
                    },
                    [](const TEditableGrid& g) {
                        // The new empty row takes the place of the selected one, and the old rows
                        // 3 to 6 end up in rows 4 to 7. Numbers do not move with them: the added
                        // last row 7 is numbered 6.
                        EXPECT_EQ(g.RowCount(), 8);
                        EXPECT_EQ(g.Cells(0, 7), "6");
                        for (int c = 1; c <= 20; ++c)
                            EXPECT_EQ(g.Cells(c, 3), "") << c;
                        EXPECT_EQ(g.Cells(20, 4), Cell(3, 20));
                        EXPECT_EQ(g.Cells(15, 7), Cell(6, 15));
                        EXPECT_EQ(g.Cells(1, 2), Cell(2, 1));
                    }},
        CommandCase{"delete_the_only_row_keeps_it_empty", [] { return LinesGrid(3); },
                    [](TEditableGrid& g) {
                        g.SelectCell(5, 2);
                        g.Delete();
                    },
                    [](const TEditableGrid& g) {
                        // Two header rows and one data row are the least the grid keeps, so
                        // deleting here empties the row and leaves the count alone.
                        EXPECT_EQ(g.RowCount(), 3);
                        EXPECT_EQ(Row(g, 2, 1, 20), QStringList(20, QString()));
                    }},
        CommandCase{"delete_moves_the_hidden_columns_up", [] { return LinesGrid(6); },
                    [](TEditableGrid& g) {
                        g.SelectCell(6, 3);
                        g.Delete();
                    },
                    [](const TEditableGrid& g) {
                        EXPECT_EQ(g.RowCount(), 5);
                        // A second, untouched grid supplies the expected texts: old row 4 now
                        // stands in row 3. Columns 15 to 20 lie beyond the 15 shown ones, so this
                        // covers the cells a user cannot see.
                        EXPECT_EQ(Row(g, 3, 15, 20), Row(*LinesGrid(6), 4, 15, 20));
                        EXPECT_EQ(g.Cells(18, 4), Cell(5, 18));
                    }},
        CommandCase{"row_cut_moves_the_rows_below_up", [] { return LinesGrid(6); },
                    [](TEditableGrid& g) {
                        g.RowModeOn(3);
                        g.Cut();
                    },
                    [](const TEditableGrid& g) {
                        // Unlike Delete, a row cut keeps the row count: rows 4 and 5 move up by
                        // one and the last row is left empty.
                        EXPECT_EQ(g.RowCount(), 6);
                        EXPECT_EQ(g.Cells(1, 3), Cell(4, 1));
                        EXPECT_EQ(g.Cells(19, 3), Cell(4, 19));
                        EXPECT_EQ(g.Cells(7, 4), Cell(5, 7));
                        EXPECT_EQ(Row(g, 5, 1, 20), QStringList(20, QString()));
                        EXPECT_EQ(g.Cells(0, 5), "4");  // numbers stay
                    }},
        CommandCase{"cell_cut_empties_only_the_cell", [] { return LinesGrid(5); },
                    [](TEditableGrid& g) {
                        g.SelectCell(4, 3);
                        g.Cut();
                        g.SelectCell(6, 4);
                        g.Paste();
                    },
                    [](const TEditableGrid& g) {
                        // In cell mode nothing shifts: the neighbour in column 5 keeps its text,
                        // and the cut text r3c4 arrives in the cell pasted into.
                        EXPECT_EQ(g.Cells(4, 3), "");
                        EXPECT_EQ(g.Cells(5, 3), Cell(3, 5));
                        EXPECT_EQ(g.Cells(6, 4), Cell(3, 4));
                    }},
        CommandCase{"row_copy_then_cell_paste_writes_the_first_data_column",
                    [] { return SourceGrid(5); },
                    [](TEditableGrid& g) {
                        g.RowModeOn(2);
                        g.Copy();
                        g.RowModeOff();
                        g.SelectCell(4, 4);
                        // With row mode off, the paste takes the first copied column, so column 4
                        // of row 4 receives r2c1 and not r2c4.
                        g.Paste();
                    },
                    [](const TEditableGrid& g) { EXPECT_EQ(g.Cells(4, 4), Cell(2, 1)); }},
        CommandCase{"a_copied_V_row_pastes_V", [] { return SourceGrid(5); },
                    [](TEditableGrid& g) {
                        g.SetCells(1, 2, "V");
                        // The text has 18 significant digits, more than a double can hold, so it
                        // comes back intact only if the copy carries text and not a converted
                        // number.
                        g.SetCells(4, 2, "1.23456789012345678");
                        g.RowModeOn(2);
                        g.Copy();
                        g.RowModeOn(4);
                        g.Paste();
                    },
                    [](const TEditableGrid& g) {
                        EXPECT_EQ(g.Cells(1, 4), "V");
                        EXPECT_EQ(g.Cells(4, 4), "1.23456789012345678");
                        // Copying starts at column 1, so the target row keeps its own number, 4 -
                        // 1 = 3.
                        EXPECT_EQ(g.Cells(0, 4), "3");
                    }},
        CommandCase{"row_copy_of_the_lines_grid_leaves_the_port_columns",
                    [] { return LinesGrid(5); },
                    [](TEditableGrid& g) {
                        g.RowModeOn(2);
                        g.Copy();
                        g.RowModeOn(4);
                        g.Paste();
                    },
                    [](const TEditableGrid& g) {
                        // This grid copies from column 3 on, so columns 1 and 2 of the target row
                        // keep their own texts while columns 3 to 20, hidden ones included, come
                        // from row 2.
                        EXPECT_EQ(g.Cells(1, 4), Cell(4, 1));
                        EXPECT_EQ(g.Cells(2, 4), Cell(4, 2));
                        EXPECT_EQ(Row(g, 4, 3, 20), Row(*LinesGrid(5), 2, 3, 20));
                    }},
        CommandCase{"paste_before_any_copy_writes_0", [] { return SourceGrid(4); },
                    [](TEditableGrid& g) {
                        g.SelectCell(3, 2);
                        g.Paste();
                    },
                    [](const TEditableGrid& g) { EXPECT_EQ(g.Cells(3, 2), "0"); }},
        CommandCase{"row_clear_empties_the_hidden_columns_too", [] { return LinesGrid(5); },
                    [](TEditableGrid& g) {
                        g.RowModeOn(3);
                        g.Clear();
                    },
                    [](const TEditableGrid& g) {
                        EXPECT_EQ(Row(g, 3, 1, 20), QStringList(20, QString()));
                        // Clearing moves nothing up: the row below still holds its own text,
                        // unlike after a row cut.
                        EXPECT_EQ(g.Cells(1, 4), Cell(4, 1));
                    }},
        CommandCase{"move_row_carries_its_number_and_hidden_columns", [] { return LinesGrid(7); },
                    [](TEditableGrid& g) { g.MoveRow(2, 5); },
                    [](const TEditableGrid& g) {
                        // The moved row takes its number 1 along to row 5, whereas cut and paste
                        // leave the number column alone. Rows 3 to 5 each go up by one, so row 2
                        // now reads number 2, and row 6 lies outside the range and stays.
                        EXPECT_EQ(g.Cells(0, 5), "1");
                        EXPECT_EQ(g.Cells(20, 5), Cell(2, 20));
                        EXPECT_EQ(g.Cells(0, 2), "2");
                        EXPECT_EQ(g.Cells(16, 2), Cell(3, 16));
                        EXPECT_EQ(g.Cells(16, 6), Cell(6, 16));
                    }}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(EditableGrid, ClicksOnNumberCellsTurnRowModeOnAndADoubleClickOff)
{
    auto g = SourceGrid(6);
    // No row has the index -1, so this value means that the callback has not run.
    int clicked = -1;
    g->FixedCellClicked = [&](int row) { clicked = row; };
    gridtest::Click(*g, 1, 0);  // a header row does nothing
    EXPECT_FALSE(g->RowMode());
    EXPECT_EQ(clicked, -1);
    gridtest::Click(*g, 4, 0);
    EXPECT_TRUE(g->RowMode());
    EXPECT_EQ(clicked, 4);
    EXPECT_EQ(g->SelectedRow(), 4);
    // The click was on column 0, yet the selection lands on column 1, the first data column.
    EXPECT_EQ(g->SelectedCol(), 1);
    // Row mode makes Clear act on the entire row, which shows that the click changed how commands
    // work and not only the flag.
    g->Clear();
    EXPECT_EQ(Row(*g, 4, 1, 5), QStringList(5, QString()));
    // The helper sends a full single click before the double click, and then closes the cell
    // editor that the double click opens.
    gridtest::DoubleClick(*g, 3, 2);
    EXPECT_FALSE(g->RowMode());
}

TEST(EditableGrid, PopupMenuHasItsCaptionsAndShortcuts)
{
    auto g = LinesGrid(4);
    QStringList items;
    // Each action becomes "text|shortcut" and a separator "-", so one list comparison covers
    // captions, shortcuts, order and grouping.
    for (QAction* a : g->PopupMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-")
                                   : a->text() + "|" + a->shortcut().toString());
    EXPECT_EQ(items,
              (QStringList{"Cut|Ctrl+X", "Copy|Ctrl+C", "Paste|Ctrl+V", "-", "Insert|Ins",
                           "Delete|Del", "Clear Contents|Ctrl+Del", "-", "Move Rows|Ctrl+M"}));
    QAction* move = g->Action("MoveRows");
    ASSERT_NE(move, nullptr);
    // The same action switches row moving on and, triggered again, off.
    move->trigger();
    EXPECT_TRUE(g->MovingRows());
    move->trigger();
    EXPECT_FALSE(g->MovingRows());
    // The "T" handed to the grid's constructor is the suffix of this action's name; the move
    // action is found without it.
    EXPECT_NE(g->Action("CutT"), nullptr);
}

TEST(EditableGrid, ExactValueComesBackWhileItsTextIsUnchanged)
{
    auto g = SourceGrid(4);
    // In binary the sum is slightly above the literal 0.3, so an exact comparison can tell the
    // stored value from one parsed out of the text.
    const double exact = 0.1 + 0.2;  // shows as 0.3
    g->SetValueCell(4, 2, "0.3", exact);
    double v = 0;
    // The stored value comes back as it is: the factor 1000 is not applied while the cell's text
    // is the one set with the value.
    ASSERT_TRUE(g->ReadNumber(4, 2, v, 1.0, 1000.0));
    EXPECT_EQ(v, exact);
    // The number is the same but the text differs, so the stored value no longer counts. The text
    // is parsed and divided by the factor: 0.3 / 1000 = 0.0003.
    g->SetCells(4, 2, "0.3000");
    ASSERT_TRUE(g->ReadNumber(4, 2, v, 1.0, 1000.0));
    EXPECT_EQ(v, 0.3 / 1000.0);
    g->SetCells(4, 2, "abc");
    EXPECT_FALSE(g->ReadNumber(4, 2, v));
    // The value travels with its row.
    g->SetValueCell(4, 3, "7", 7.25);
    // Cutting row 2 moves row 3 up into it. The text "7" alone would read as 7, so getting 7.25
    // proves that the stored value moved too.
    g->RowModeOn(2);
    g->Cut();
    ASSERT_TRUE(g->ReadNumber(4, 2, v));
    EXPECT_EQ(v, 7.25);
}

}  // namespace
