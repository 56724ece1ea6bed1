#include "viewers/common/ViewerWindow.h"

#include "platform/Dialogs.h"
#include "widgets/ImageLists.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>

QString FirstFreePlotName(const QString& folder, const QString& extension)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Plot%1").arg(n);
        if (!QFile::exists(dir.filePath(name + QLatin1Char('.') + extension)))
            return name;
    }
}

QString PlotCaption(const char* program, const QString& plotName)
{
    const QString caption = QString::fromLatin1(program);
    return plotName.isEmpty() ? caption : caption + QStringLiteral(" - ") + plotName;
}

void ShowErrorBox(const QString& text)
{
    platform::MessageDlg(text, platform::MessageKind::Error, platform::MessageButtons::Ok);
}

QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption, const char* shortcut)
{
    auto* item = new QAction(QString::fromUtf8(caption), menu);
    item->setObjectName(QString::fromLatin1(name));
    if (shortcut) {
        item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        item->setShortcutContext(Qt::WindowShortcut);
    }
    menu->addAction(item);
    return item;
}

void ShowPictures(const TImageList& list, std::initializer_list<std::pair<QAction*, int>> pictures)
{
    for (const auto& [action, index] : pictures)
        action->setIcon(list.Icon(index));
}
