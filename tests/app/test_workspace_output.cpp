// Copy Workspace and Print: the picture as shown, its size and place on the
// printed page, and what a cancelled set-up or a box on the screen does.
#include "test_workspace_fixture.h"

#include "platform/Printing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>

namespace {

class OutputTest : public WorkspaceTest {
protected:
    // A selection box dragged over the middle of the paint box, its
    // rectangle still on the screen.
    void DragSelectionBox()
    {
        window->ToolButton_SelectionBox->click();
        Drag(100, 100, 300, 200);
        ASSERT_EQ(SelectionBoxActive, 1);
    }

    platform::ScriptedPrintResponder printer;
    platform::ScopedPrintResponder printerGuard{printer};
};

TEST_F(OutputTest, PrintPlacesThePictureAtItsScreenSizeWithAMargin)
{
    TForm_Main& w = StartWorkspace(960, 600);
    AddLine(0, 0, 0, 1, 0, 0);
    printer.QueuePrinter(600, 600);
    w.File_Print->trigger();
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(printer.printed[0].target, QRect(108, 108, 6000, 3750));
    EXPECT_EQ(printer.printed[0].image.size(), QSize(960, 600));
    EXPECT_EQ(printer.printed[0].image, w.WorkspacePicture().convertToFormat(QImage::Format_RGB32));

    // Each direction takes its own resolution.
    printer.QueuePrinter(300, 150);
    w.File_Print->trigger();
    ASSERT_EQ(printer.printed.size(), 2u);
    EXPECT_EQ(printer.printed[1].target, QRect(54, 27, 3000, 937));

    // A page whose printable area is narrower than the picture: the picture
    // shrinks into it, its shape kept (A4 portrait at 600 dpi, a quarter inch
    // unprintable: 6000 dots of picture into 4445 dots of room).
    printer.QueuePrinter(platform::PrinterChoice{600, 600, QRect(150, 150, 4661, 6716)});
    w.File_Print->trigger();
    ASSERT_EQ(printer.printed.size(), 3u);
    EXPECT_EQ(printer.printed[2].target, QRect(258, 258, 4445, 2778));
}

TEST_F(OutputTest, CancelledSetUpPrintsNothing)
{
    TForm_Main& w = StartWorkspace();
    printer.QueueCancel();
    w.File_Print->trigger();
    EXPECT_EQ(printer.setupDialogs, 1);
    EXPECT_TRUE(printer.printed.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(OutputTest, CopyTakesTheBoxOnTheScreenAndPrintWipesItFirst)
{
    TForm_Main& w = StartWorkspace(400, 300);
    AppSettings.BackgroundColor = platform::clWhite;
    DragSelectionBox();

    w.File_CopyWorkspace->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(400, 300));
    EXPECT_GT(GrayPixelsInRow(copied, 100, 100, 300), 10);
    EXPECT_EQ(SelectionBoxActive, 1);

    printer.QueuePrinter(96, 96);
    w.File_Print->trigger();
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(GrayPixelsInRow(printer.printed[0].image, 100, 100, 300), 0);
    EXPECT_EQ(printer.printed[0].target, QRect(17, 17, 400, 300));
    EXPECT_EQ(SelectionBoxActive, 0);
    EXPECT_FALSE(IsEnabled(QStringLiteral("Modify1")));
}

TEST_F(OutputTest, PictureThatCannotBePreparedIsReported)
{
    TForm_Main& w = StartWorkspace();
    SetPaintBoxSize(0, 0);
    printer.QueuePrinter(600, 600);
    w.File_Print->trigger();
    EXPECT_TRUE(printer.printed.empty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(), "Print: Malloc Error");
}

TEST_F(OutputTest, ScriptedSetUpWithoutAnAnswerIsCancelled)
{
    EXPECT_FALSE(platform::RunPrinterSetupDialog().has_value());
    printer.QueuePrinter(300, 600);
    const auto chosen = platform::RunPrinterSetupDialog();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->dpiX, 300);
    EXPECT_EQ(chosen->dpiY, 600);
    platform::PrintImage(QImage(4, 4, QImage::Format_RGB32), QRect(1, 2, 3, 4));
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(printer.printed[0].printer.dpiY, 600);
}

}  // namespace
