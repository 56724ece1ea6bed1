// The windows' Print command: set-up dialog, the picture fitted to the page,
// and the refusal of a picture that cannot be printed.
#include "platform/Dialogs.h"
#include "platform/Printing.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class PrintPicture : public ::testing::Test {
protected:
    platform::ScriptedPrintResponder printer;
    platform::ScopedPrintResponder printScope{printer};
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogScope{dialogs};
};

TEST_F(PrintPicture, ThePictureIsFittedToThePageChosen)
{
    QImage picture(842, 595, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    // An A4 portrait page at 600 dpi, a quarter inch of edge unprintable:
    // 5262 dots of picture shrink to the 4445 dots of room (see
    // platform::FitPictureRect).
    printer.QueuePrinter(platform::PrinterChoice{600, 600, QRect(150, 150, 4661, 6716)});
    platform::PrintWindowPicture(picture);
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(printer.printed[0].target, QRect(258, 258, 4445, 3140));
    // Pixels as shown, without the alpha channel the printer has no use for.
    EXPECT_EQ(printer.printed[0].image.format(), QImage::Format_RGB32);
    EXPECT_EQ(printer.printed[0].image.pixel(421, 300), QColor(Qt::blue).rgb());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PrintPicture, CancelPrintsNothingAndAnUnprintablePictureIsReported)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    printer.QueueCancel();
    platform::PrintWindowPicture(picture);
    EXPECT_EQ(printer.setupDialogs, 1);
    EXPECT_TRUE(printer.printed.empty());
    EXPECT_TRUE(dialogs.shown.empty());

    printer.QueuePrinter(600, 600);
    platform::PrintWindowPicture(QImage());
    EXPECT_TRUE(printer.printed.empty());
    EXPECT_EQ(dialogs.Texts(), QStringList{"Print: Malloc Error"});
}

}  // namespace
