// Mouse clicks on grid cells and a look at a grid row, for the table tests.
#pragma once

#include "dialogs/shapes/EditableGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>

namespace gridtest {

inline void SendMouse(TEditableGrid& g, int row, int col, QEvent::Type type)
{
    const QPoint at = g.visualItemRect(g.item(row, col)).center();
    QMouseEvent e(type, QPointF(at), g.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &e);
}

// A click on the cell (it must exist and be shown).
inline void Click(TEditableGrid& g, int row, int col)
{
    SendMouse(g, row, col, QEvent::MouseButtonPress);
    SendMouse(g, row, col, QEvent::MouseButtonRelease);
}

inline void DoubleClick(TEditableGrid& g, int row, int col)
{
    Click(g, row, col);
    SendMouse(g, row, col, QEvent::MouseButtonDblClick);
    SendMouse(g, row, col, QEvent::MouseButtonRelease);
    // The double click also opens the cell's editor; leave it unchanged.
    if (QWidget* editor = g.indexWidget(g.model()->index(row, col)))
        editor->close();
    g.setFocus();
}

// The texts of a row from column `first` to `last`.
inline QStringList Row(const TEditableGrid& g, int row, int first, int last)
{
    QStringList out;
    for (int c = first; c <= last; ++c)
        out << g.Cells(c, row);
    return out;
}

// Fills the data columns of rows 2 .. with "r<row>c<col>".
inline void FillRows(TEditableGrid& g)
{
    for (int r = 2; r < g.RowCount(); ++r)
        for (int c = 1; c <= g.LastDataCol(); ++c)
            g.SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
}

}  // namespace gridtest
