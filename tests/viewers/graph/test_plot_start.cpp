// Start-up of the plot window: plot name, the hand-over file and the first
// state of the menus.
#include "graph_test_support.h"

#include <QMenu>

using namespace graphtest;

namespace {

// Save As, Export, Print, the Edit and the Plot menu: enabled states.
std::vector<bool> DataCommands(const TForm_Plot& w)
{
    // Always five flags in this fixed order, so a failed comparison shows by position which
    // command is wrong.
    return {w.SaveAs1->isEnabled(), w.Export1->isEnabled(), w.Print1->isEnabled(),
            w.Edit1->menuAction()->isEnabled(), w.Plot1->menuAction()->isEnabled()};
}

// The length has to match the number of flags in DataCommands, otherwise the comparison fails
// whatever the states are.
const std::vector<bool> kAllDisabled(5, false);
const std::vector<bool> kAllEnabled(5, true);

}  // namespace

using PlotStart = ViewerTest;

// This fixture does not start the window by itself, unlike those that call Start in their
// constructor. A test can therefore put files in place first, and here there are none.
TEST_F(PlotStart, WithoutHandOverFileTheWindowOpensEmpty)
{
    TForm_Plot& w = Start();
    EXPECT_EQ(w.windowTitle(), "VO-DA Dorov");
    EXPECT_EQ(DataCommands(w), kAllDisabled);
    EXPECT_TRUE(w.Plot1->menuAction()->isVisible());
    EXPECT_EQ(PlotName, "Plot1");
    EXPECT_EQ(PlotLoaded, 0);
    // With nothing loaded the plot counts as saved, so there are no changes to keep.
    EXPECT_EQ(PlotSaved, 1);
    EXPECT_EQ(PlotWorkFolder, Folder());
    EXPECT_EQ(PlotLastFolder, Folder());
    EXPECT_EQ(w.Series1->Count(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
    // The Plot menu's first state: only the four axial-ratio entries shown.
    for (const char* name : {"AxialRatio1", "AxialRatiodB1", "AxialRatio2", "AxialRatiodB2"})
        EXPECT_TRUE(w.PlotItem(name)->isVisible()) << name;
    for (const char* name : {"Amplitude1", "PoyntingVector1", "Etheta1", "Ex1", "Hz2"})
        EXPECT_FALSE(w.PlotItem(name)->isVisible()) << name;
    // A client area of 842 x 595 pixels.
    EXPECT_EQ(w.Chart1->size(), QSize(842, 595));
}

TEST_F(PlotStart, PlotNameIsTheFirstFreeNumberOfTheCurrentDirectory)
{
    struct Case {
        std::vector<const char*> present;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "Plot1"},
        {{"Plot1.plt"}, "Plot2"},
        {{"Plot1.plt", "Plot2.plt"}, "Plot3"},
        {{"Plot2.plt"}, "Plot1"},
        {{"Plot1.txt", "Plot1"}, "Plot1"},
    };
    for (const Case& c : cases) {
        for (const char* name : c.present)
            WriteBytes(Path(name), "x");
        // The name is chosen at start-up, so every row needs a new start after its files are
        // written.
        Start();
        EXPECT_EQ(PlotName, c.expected);
        // Removes the row's files, so that the next row sees only its own.
        for (const char* name : c.present)
            QFile::remove(Path(name));
    }
}

TEST_F(PlotStart, GoodHandOverIsLoadedDeletedAndNamed)
{
    // Takes the first number, which makes the title below prove that the free-name search also
    // applies to a plot handed over. One byte is enough because only the file's existence counts.
    WriteBytes(Path("Plot1.plt"), "x");
    WriteBytes(Path("Zavuz.tmp"), SamplePlot(0));
    TForm_Plot& w = Start();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(QFile::exists(Path("Zavuz.tmp")));
    EXPECT_EQ(w.windowTitle(), "VO-DA Dorov - Plot2");
    EXPECT_EQ(PlotLoaded, 1);
    // The hand-over file has been deleted, so the plot now exists in memory only and counts as
    // unsaved.
    EXPECT_EQ(PlotSaved, 0);
    EXPECT_EQ(PlotKind, 0);
    EXPECT_EQ(ComplexValues->Rows(), 3);
    EXPECT_EQ(DataCommands(w), kAllEnabled);
}

TEST_F(PlotStart, UnknownKindIsRefusedAndKept)
{
    // The kind alone decides the refusal, and no body is written.
    WriteBytes(Path("Zavuz.tmp"), PlotFile(22));
    TForm_Plot& w = Start();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{"Can't open file. The file holds no plot of a kind this viewer shows."});
    EXPECT_EQ(ReadBytes(Path("Zavuz.tmp")), PlotFile(22));
    EXPECT_EQ(w.windowTitle(), "VO-DA Dorov");
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_EQ(DataCommands(w), kAllDisabled);
}

TEST_F(PlotStart, DamagedHandOverStaysAndIsReported)
{
    const std::string good = SamplePlot(8, 4);
    std::string bigCount = SamplePlot(0, 2);
    // Kind 0 stores an 8-byte frequency after the 12-byte header, so its point count begins at
    // offset 20.
    bigCount[12 + 8] = '\x09';  // nine points in a file of two
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"truncated body", good.substr(0, good.size() - 5),
         "Can't open file. The plot file is shorter than its counts say."},
        {"point count beyond the file", bigCount,
         "Can't open file. The plot file is shorter than its counts say."},
        {"shorter than the header", std::string("VELMOR\x55", 7),
         "Can't open file. The file is shorter than a plot header."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each row, since the file of the row before is still there after its
        // refusal.
        WriteBytes(Path("Zavuz.tmp"), c.bytes);
        dialogs.shown.clear();
        TForm_Plot& w = Start();
        EXPECT_EQ(dialogs.Texts(), QStringList{c.text});
        // Fatal, because the next lines index the first dialog.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(w.windowTitle(), "VO-DA Dorov");
        // A damaged file is left untouched, in contrast to a good one, which is deleted once
        // loaded.
        EXPECT_EQ(ReadBytes(Path("Zavuz.tmp")), c.bytes);
        EXPECT_EQ(PlotLoaded, 0);
        EXPECT_EQ(PlotSaved, 1);
        EXPECT_EQ(DataCommands(w), kAllDisabled);
    }
}

TEST_F(PlotStart, ExitFreesTheHoldersOnce)
{
    WriteBytes(Path("Zavuz.tmp"), SamplePlot(6));
    TForm_Plot& w = Start();
    // Shows that the holder exists before closing. Without this the checks below could pass on a
    // holder that was never created.
    ASSERT_TRUE(EphiValues);
    w.close();
    // Closing releases the holders of other kinds too, not only those filled by the loaded kind 6.
    EXPECT_FALSE(ComplexValues);
    EXPECT_FALSE(EphiValues);
    EXPECT_FALSE(FieldComponent3);
    EXPECT_TRUE(XValues.empty());
    // Closing asks nothing and writes no settings.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(QFile::exists(Path("vl_graph.cfg")));
}
