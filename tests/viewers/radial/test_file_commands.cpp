// File and view commands: Open, Save As, Reset Scale and Titles, Print.
#include "radial_test_support.h"

#include "support/PdfPrinter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>

using namespace radialtest;

// Triggers the viewer's menu actions and compares what they leave behind: files in the test
// folder, the dialogs and pages recorded, and the global plot state such as PlotName, PlotSaved,
// PlotLoaded and Slices. Answers are queued before an action is triggered, because the action asks
// for them while it runs. Tests that need a plot at once take it from Zavuz.tmp, which is written
// before Start(); the others start empty and go through Open.
class FileCommands : public RadialTest {
protected:
    // Starts with a hand-over of a one-slice plot (unsaved, named Plot1).
    TForm_Plot& StartWithHandOver()
    {
        SliceData d = OneSlice(37, 0.0, 10 * kDeg,
                               ThetaField([](double a) { return 1.0 + 0.5 * std::cos(a); }));
        WriteBytes(Path("Zavuz.tmp"), PlotFile(0, d));
        return Start();
    }
};

TEST_F(FileCommands, SaveAsWritesAPlrUnderTheTypedName)
{
    TForm_Plot& w = StartWithHandOver();
    // Taken from the global Slices before saving, so the saved file is compared byte for byte with
    // the plot in memory.
    const std::string handedOver = PlotFile(0, Slices);
    // The typed extension is replaced, not kept: beam.txt becomes beam.plr, and the plot takes the
    // bare name beam.
    dialogs.QueueFile(Path("beam.txt"));
    w.SaveAs1->trigger();
    EXPECT_EQ(ReadBytes(Path("beam.plr")), handedOver);
    EXPECT_FALSE(QFile::exists(Path("beam.txt")));
    EXPECT_EQ(PlotName, "beam");
    EXPECT_EQ(w.windowTitle(), "DA-Virez - beam");
    EXPECT_EQ(PlotSaved, 1);
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].request.fileName, "Plot1");
    EXPECT_EQ(dialogs.fileDialogs[0].request.title, "Save File As");

    // Saved: a second Open asks nothing.
    dialogs.QueueFileCancel();
    w.Open1->trigger();
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FileCommands, SaveAsThatCannotWriteSaysSoAndClearsSaved)
{
    TForm_Plot& w = StartWithHandOver();
    // The test creates neither folder, so the file cannot be written, and Save As must not make
    // the folders itself.
    dialogs.QueueFile(Path("missing/folder/beam.plr"));
    w.SaveAs1->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Can't save file"});
    EXPECT_EQ(PlotSaved, 0);
    EXPECT_FALSE(QFile::exists(Path("missing/folder/beam.plr")));
}

TEST_F(FileCommands, SaveAsAsksBeforeReplacingAPlrTheDialogDidNotName)
{
    TForm_Plot& w = StartWithHandOver();
    WriteBytes(Path("beam.plr"), "old");
    // The dialog was given beam.txt, which does not exist, so the viewer itself has to ask about
    // the existing beam.plr. The answer No must leave the old file, the unsaved state and the
    // plot's name alone.
    dialogs.QueueFile(Path("beam.txt"));
    dialogs.QueueAnswer(platform::MessageResult::No);
    w.SaveAs1->trigger();
    EXPECT_EQ(ReadBytes(Path("beam.plr")), "old");
    EXPECT_EQ(PlotSaved, 0);
    EXPECT_EQ(PlotName, "Plot1");
}

TEST_F(FileCommands, OpenOfAnUnsavedPlotAsksFirst)
{
    TForm_Plot& w = StartWithHandOver();
    dialogs.QueueAnswer(platform::MessageResult::Cancel);
    w.Open1->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Plot1 has not been saved. Save it?"});
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_EQ(PlotLoaded, 1);

    // Yes, then a cancelled Save As: the Open stops there.
    dialogs.QueueAnswer(platform::MessageResult::Yes);
    dialogs.QueueFileCancel();
    w.Open1->trigger();
    // One dialog in total, a save dialog: had Open gone on after the cancelled save, its own
    // dialog would make two.
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
}

TEST_F(FileCommands, OpenLoadsAPlotAndAFailedOneKeepsItWithItsCommands)
{
    TForm_Plot& w = Start();
    // 19 samples in slice 1 and 37 in slice 2: the differing counts let the row check below tell
    // that slice 2 of this plot is still in memory.
    SliceData two = OneSlice(19, 0.0, 10 * kDeg, ThetaField([](double) { return 1.0; }), 0);
    AddSlice2(two, 37, 0.0, 10 * kDeg, ThetaField([](double) { return 1.0; }), 1);
    WriteBytes(Path("pair.plr"), PlotFile(3, two));
    dialogs.QueueFile(Path("pair.plr"));
    w.Open1->trigger();
    EXPECT_EQ(w.windowTitle(), "DA-Virez - pair");
    EXPECT_EQ(PlotKind, 3);
    EXPECT_EQ(PlotLoaded, 1);
    EXPECT_EQ(PlotSaved, 1) << "Open leaves the saved state";
    // A plot of kind 3 offers the radar cross section (12) and hides the directivity (1).
    EXPECT_TRUE(w.QuantityItem(12)->isVisible());
    EXPECT_FALSE(w.QuantityItem(1)->isVisible());

    // Each file fails a different check: 6 bytes do not make a header, 40 bytes end before the
    // samples that the counts announce, and the 12 bytes of the last one are refused for their
    // content, not their length.
    const std::pair<std::string, const char*> refused[] = {
        {"VELMOR", "Can't open file. The file is shorter than a plot header."},
        {PlotFile(0, two).substr(0, 40),
         "Can't open file. The plot file is shorter than its counts say."},
        {PlotFile(0, two).substr(0, 8) + std::string(4, '\x07'),
         "Can't open file. The file holds no pattern slices."},
    };
    for (const auto& [bytes, text] : refused) {
        WriteBytes(Path("bad.plr"), bytes);
        // Emptied in each round, so that Texts() holds this file's message alone.
        dialogs.shown.clear();
        dialogs.QueueFile(Path("bad.plr"));
        w.Open1->trigger();
        EXPECT_EQ(dialogs.Texts(), QStringList{text});
        // The plot shown stays, and so do the commands that keep it.
        EXPECT_EQ(w.windowTitle(), "DA-Virez - pair");
        for (const QAction* a :
             {w.SaveAs1, w.Export1, w.Print1, w.Plot1->menuAction(), w.Edit1->menuAction()})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_EQ(PlotKind, 3) << "the plot shown stays";
        EXPECT_EQ(Slices.EphiValues2.Rows(), 37);
        EXPECT_EQ(PlotLoaded, 1);
    }
}

TEST_F(FileCommands, AFailedOpenInAnEmptyViewerLeavesItsCommandsOff)
{
    TForm_Plot& w = Start();
    WriteBytes(Path("bad.plr"), "VELMOR");
    dialogs.QueueFile(Path("bad.plr"));
    w.Open1->trigger();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{"Can't open file. The file is shorter than a plot header."});
    EXPECT_EQ(w.windowTitle(), "DA-Virez");
    EXPECT_EQ(PlotLoaded, 0);
    for (const QAction* a :
         {w.SaveAs1, w.Export1, w.Print1, w.Plot1->menuAction(), w.Edit1->menuAction()})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w.Open1->isEnabled());
}

TEST_F(FileCommands, ResetScaleAndTitles)
{
    TForm_Plot& w = StartWithHandOver();
    // The value that means automatic differs by slot, 0 in slot 3 but -100 in slot 6, so a reset
    // cannot write one number everywhere.
    UserMaximum[3] = 5.0;
    UserMaximum[6] = -3.0;
    DBDepth = 40.0;
    // A tag of 1 marks the title as the user's own: choosing another quantity then leaves the
    // text, until Reset Titles clears the tag and builds the title of quantity 5.
    w.PolarTitleTag = 1;
    w.Label_PolarTitle->setText("Mine");
    w.QuantityItem(5)->trigger();
    EXPECT_EQ(w.Label_PolarTitle->text(), "Mine");
    w.ResetScale1->trigger();
    for (int slot = 0; slot < kQuantityCount; ++slot)
        EXPECT_EQ(UserMaximum[static_cast<std::size_t>(slot)], AutomaticMaximum(slot)) << slot;
    EXPECT_EQ(UserMaximum[6], -100.0);
    EXPECT_EQ(UserMaximum[3], 0.0);
    EXPECT_EQ(DBDepth, 100.0);
    w.ResetTitles1->trigger();
    EXPECT_EQ(w.PolarTitleTag, 0);
    EXPECT_EQ(w.Label_PolarTitle->text(), "Radiation Pattern at 150 MHz - Theta = 90°");
}

TEST_F(FileCommands, PrintPlacesTheChartUnderItsTitleOnThePage)
{
    TForm_Plot& w = StartWithHandOver();
    printer.QueuePrinter(600, 600);
    w.Print1->trigger();
    ASSERT_EQ(printer.printed.size(), 1u);
    // The title label (17 pixels) above the chart (578 pixels).
    const QImage& page = printer.printed[0].image;
    ASSERT_EQ(page.size(), QSize(842, 595));
    // QImage compares the pixel format too, so both sides are brought to RGB32.
    EXPECT_EQ(page.copy(0, 0, 842, 17),
              w.Label_PolarTitle->grab().toImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(page.copy(0, 17, 842, 578), w.PlotImage().convertToFormat(QImage::Format_RGB32));
    // Chart pixels count as 1/96 inch: at 600 dpi, 842 pixels give 5262 dots and 595 give 3718, as
    // integer division cuts the fractions.
    EXPECT_EQ(printer.printed[0].target,
              QRect(QPoint(108, 108), QSize(842 * 600 / 96, 595 * 600 / 96)));
    printer.QueueCancel();
    w.Print1->trigger();
    EXPECT_EQ(printer.printed.size(), 1u);

    // Copy Plot takes the title with the chart.
    QGuiApplication::clipboard()->clear();
    w.CopyPlot1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(842, 595));
}

TEST_F(FileCommands, PrintOnA4LiesInsideThePrintableAreaWithFrequencyAndCut)
{
    TForm_Plot& w = StartWithHandOver();
    EXPECT_EQ(w.Label_PolarTitle->text(), "Radiation Pattern [dB] at 150 MHz - Theta = 90°");
    // 842 x 595 pixels are 10525 x 7437 dots at 1200 dpi: they fit a
    // landscape page and shrink to the 8885 dots of a portrait page's room.
    const struct {
        QPageLayout::Orientation orientation;
        // In printer dots. The portrait height shrinks with the width to keep the aspect ratio:
        // 7437 * 8885 / 10525 gives 6278.
        QRect target;
    } cases[] = {{QPageLayout::Portrait, QRect(516, 516, 8885, 6278)},
                 {QPageLayout::Landscape, QRect(516, 516, 10525, 7437)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        testsupport::PdfPrinter pdf(Path("print.pdf"), c.orientation);
        platform::ScopedPrintResponder scope{pdf};
        w.Print1->trigger();
        ASSERT_EQ(pdf.targets.size(), 1u);
        EXPECT_EQ(pdf.targets[0], c.target);
        EXPECT_TRUE(pdf.choice.printable.contains(pdf.targets[0]));
        EXPECT_TRUE(pdf.Written());
        // The title band holds the label's text: not only its background.
        const QImage band = pdf.images[0].copy(0, 0, 842, 17);
        const QRgb background = band.pixel(0, 0);
        int ink = 0;
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x)
                ink += band.pixel(x, y) != background ? 1 : 0;
        EXPECT_GT(ink, 100);
    }
}
