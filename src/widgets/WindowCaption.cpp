#include "widgets/WindowCaption.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

int CaptionWidth(const QWidget& window, const QString& caption)
{
    // An icon and three title buttons of about 32 pixels each, with margins.
    constexpr int kTitleBarParts = 4 * 32 + 16;
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarParts;
}

void FitCaption(QWidget& window)
{
    const int need = CaptionWidth(window, window.windowTitle());
    QLayout* layout = window.layout();
    if (layout == nullptr || layout->sizeConstraint() != QLayout::SetFixedSize) {
        // A minimum width set on a window takes the place of its layout's:
        // with a short caption the frequency dialog of a polar plot was made
        // narrower than its label and list, and cut the label. The window
        // keeps the wider of the two.
        window.setMinimumWidth(
            std::max(need, layout != nullptr ? layout->totalMinimumSize().width() : 0));
        return;
    }
    // The layout sets the window's size from its own hint: the width goes
    // into the layout, less its margins.
    const QMargins margins = layout->contentsMargins();
    const int inner = std::max(0, need - margins.left() - margins.right());
    if (auto* column = qobject_cast<QVBoxLayout*>(layout))
        column->addStrut(inner);
    else if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
}
