#include "widgets/WindowCaption.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

int CaptionWidth(const QWidget& window, const QString& caption)
{
    // An icon and three title buttons of about 32 pixels each, with margins.
    constexpr int kTitleBarParts = 4 * 32 + 16;
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarParts;
}
