// The grid of the long result lists: cells read from a source, the user's
// edits over them, fixed cells, selection and the copy key.
#include "widgets/ListGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// "r<row>c<column>", counting the reads.
struct Source {
    // Column comes first in the arguments but row first in the text, so column 3 of row 999999
    // reads "r999999c3".
    QString operator()(int column, int row) const
    {
        ++*reads;
        return QString::asprintf("r%dc%d", row, column);
    }
    // Copies of a Source share this one count, so reads made through a copy show up in the local
    // object, and the const call operator can still raise it.
    std::shared_ptr<int> reads = std::make_shared<int>(0);
};

TEST(ListGrid, CellsComeFromTheSourceAndEditsStayOverThem)
{
    TListGrid grid(1, 2);
    Source source;
    grid.SetSource(4, 1000000, source);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.RowCount(), 1000000);
    EXPECT_EQ(grid.Cells(3, 999999), "r999999c3");
    EXPECT_EQ(grid.Cells(0, 0), "r0c0");
    // Taken after the reads inside the grid, so the later comparison holds however many times the
    // source is asked for one cell.
    const int reads = *source.reads;
    EXPECT_EQ(grid.Cells(4, 0), "");
    EXPECT_EQ(grid.Cells(0, 1000000), "");
    EXPECT_EQ(grid.Cells(-1, 3), "");
    EXPECT_EQ(*source.reads, reads);  // outside: the source is not asked

    grid.SetCells(2, 5, QStringLiteral("edited"));
    grid.SetCells(9, 5, QStringLiteral("outside"));
    EXPECT_EQ(grid.Cells(2, 5), "edited");
    EXPECT_EQ(grid.Cells(2, 6), "r6c2");
    EXPECT_EQ(grid.Cells(9, 5), "");
    // What the view draws is the same text.
    EXPECT_EQ(grid.model()->index(5, 2).data().toString(), "edited");

    // The user's edit through the view's editor, and a new source drops edits.
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(7, 1), QStringLiteral("typed")));
    // The model's index takes row then column, Cells column then row: index(7, 1) is Cells(1, 7).
    EXPECT_EQ(grid.Cells(1, 7), "typed");
    grid.SetSource(2, 3, source);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(1, 2), "r2c1");
    // Negative counts end as 0, and with no cells an empty source is accepted.
    grid.SetSource(-1, -5, {});
    EXPECT_EQ(grid.ColCount(), 0);
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST(ListGrid, FixedCellsAreNeitherSelectableNorEditable)
{
    TListGrid grid(1, 2);
    grid.SetSource(3, 5, Source{});
    struct Case {
        int col;
        int row;
        bool fixed;
    };
    // The edit is really attempted, so a cell that is not fixed holds "x" afterwards.
    const auto check = [&grid](const Case& c) {
        const QModelIndex at = grid.model()->index(c.row, c.col);
        const Qt::ItemFlags flags = grid.model()->flags(at);
        EXPECT_EQ(!(flags & Qt::ItemIsEditable), c.fixed) << c.col << "," << c.row;
        EXPECT_EQ(!(flags & Qt::ItemIsSelectable), c.fixed) << c.col << "," << c.row;
        EXPECT_EQ(at.data(Qt::BackgroundRole).isValid(), c.fixed) << c.col << "," << c.row;
        EXPECT_EQ(grid.model()->setData(at, QStringLiteral("x")), !c.fixed);
    };
    // One fixed column and two fixed rows: a cell is fixed when col < 1 or row < 2, so {1, 1} is
    // fixed by its row, {0, 3} by its column, and {1, 2} is the first body cell.
    for (const Case& c : {Case{2, 0, true}, Case{1, 1, true}, Case{0, 3, true}, Case{1, 2, false},
                          Case{2, 4, false}})
        check(c);
    EXPECT_EQ(grid.Cells(2, 0), "r0c2");  // the refused edit left the title

    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    EXPECT_EQ(grid.FixedRows(), 0);
    check({0, 0, false});
    grid.SetFixedRows(-3);
    EXPECT_EQ(grid.FixedRows(), 0);
}

TEST(ListGrid, SelectAllTakesTheBodyAndCopyTakesTheCurrentCell)
{
    TListGrid grid(1, 2);
    grid.SetSource(3, 5, Source{});
    grid.selectAll();
    const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
    // Three columns less one fixed, by five rows less two fixed: six cells.
    EXPECT_EQ(selected.size(), 2 * 3);
    for (const QModelIndex& at : selected)
        EXPECT_TRUE(at.row() >= 2 && at.column() >= 1) << at.row() << "," << at.column();

    grid.SetCells(2, 3, QStringLiteral("50 \\ edited"));
    grid.setCurrentIndex(grid.model()->index(3, 2));
    // Emptied first, so that text left from before cannot pass for the copy.
    QApplication::clipboard()->clear();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the clipboard
    // can be read at once.
    QApplication::sendEvent(&grid, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "50 \\ edited");
}

}  // namespace
