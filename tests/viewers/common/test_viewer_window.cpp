// What the viewer windows share: the first free plot name, the caption, the
// error box, menu items and their pictures.
#include "platform/Dialogs.h"
#include "viewers/common/ViewerWindow.h"
#include "widgets/ImageLists.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ViewerWindow, FirstFreePlotNameSkipsSavedPlotsOfItsOwnKindOnly)
{
    const struct {
        const char* name;
        QStringList files;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"empty folder", {}, "plt", "Plot1"},
        {"two saved", {"Plot1.plt", "Plot2.plt"}, "plt", "Plot3"},
        {"a gap is taken", {"Plot2.plr"}, "plr", "Plot1"},
        {"other kinds do not count", {"Plot1.p3d", "Plot1.plr"}, "plt", "Plot1"},
        {"a name without extension does not count", {"Plot1"}, "p3d", "Plot1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString& f : c.files) {
            QFile file(QDir(dir.path()).filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(FirstFreePlotName(dir.path(), QString::fromLatin1(c.extension)), c.expected);
    }
}

TEST(ViewerWindow, CaptionNamesThePlotWhenThereIsOne)
{
    EXPECT_EQ(PlotCaption("DA-Virez", QStringLiteral("beam")), "DA-Virez - beam");
    EXPECT_EQ(PlotCaption("VL-3D Pattern", QString()), "VL-3D Pattern");
}

TEST(ViewerWindow, ErrorBoxHasTheErrorKindAndOneOkButton)
{
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder scope{dialogs};
    ShowErrorBox(QStringLiteral("Can't open file"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Can't open file");
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::Ok);
}

TEST(ViewerWindow, MenuItemsCarryNameCaptionAndWindowShortcut)
{
    QMenu menu;
    QAction* save = AddMenuItem(&menu, "SaveAs1", "&Save As...", "Ctrl+S");
    QAction* polar = AddMenuItem(&menu, "Degrees1", "Angle [°]", nullptr);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0], save);
    EXPECT_EQ(menu.actions()[1], polar);
    EXPECT_EQ(save->objectName(), "SaveAs1");
    EXPECT_EQ(save->text(), "&Save As...");
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(save->shortcutContext(), Qt::WindowShortcut);
    // The caption is UTF-8: the degree sign is one character.
    EXPECT_EQ(polar->text(), QStringLiteral("Angle [\u00B0]"));
    EXPECT_TRUE(polar->shortcut().isEmpty());
}

TEST(ViewerWindow, PicturesGoToTheirActions)
{
    TImageList list(16, 16);
    PaintViewerPictures(list);
    QAction open;
    QAction print;
    ShowPictures(list, {{&open, ViewerPicture::Open}, {&print, ViewerPicture::Print}});
    EXPECT_EQ(open.icon().pixmap(QSize(16, 16), 2.0).toImage(),
              list.Picture(ViewerPicture::Open).toImage());
    EXPECT_EQ(print.icon().pixmap(QSize(16, 16), 2.0).toImage(),
              list.Picture(ViewerPicture::Print).toImage());
}

}  // namespace
