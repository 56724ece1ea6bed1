// The result list window driven through its controls: Plot, Smith and
// Export with scripted boxes and recorded viewer starts.
#include "results_test_support.h"

#include "platform/BinaryIO.h"
#include "results/GridCsvFile.h"
#include "results/ResultLists.h"
#include "results/TForm_List.h"
#include "support/TestNames.h"

#include <QListWidget>
#include <QPushButton>

using namespace resultstest;

namespace {

// Gives each test a wire, the currents of a run and one window. A test fills the window with a
// list or leaves it empty, clicks a button, and reads the outcome from the hand-over file, the
// recorded viewer starts and the dialogs shown.
class ListWindow : public ResultsTest {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1, 25.0);
        // The middle value of each row is the source current. With the 25 given to the wire, the
        // impedances come to 25/0.25 = 100, 25/0.5 = 50 and 25/1 = 25; the Smith test reads back
        // the first two.
        WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.5, 0.0}, {0.0, 1.0, 0.0}});
    }

    // Clicks Plot with item `item` of the plot choices selected.
    void Plot(int item)
    {
        // The row has to be current before the click, because click() runs the connected handler
        // at once.
        window.ListBox_Plot->setCurrentRow(item);
        window.Button_Plot->click();
    }

    // Built with the fixture, before SetUp runs, so its constructor cannot count on the wire or
    // the result files.
    TForm_List window;
};

TEST_F(ListWindow, StartsAsDesigned)
{
    EXPECT_EQ(Form_List, &window);
    EXPECT_EQ(window.windowTitle(), "List");
    EXPECT_EQ(window.ListKind, 0);
    EXPECT_EQ(window.minimumSize(), QSize(521, 223));
    EXPECT_EQ(window.Button_Plot->text(), "Plot");
    EXPECT_EQ(window.Button_Export->text(), "Export");
    EXPECT_EQ(window.Button_Smith->text(), "Smith");
    EXPECT_EQ(window.SaveDialog1.title, "Export File");
    EXPECT_EQ(window.SaveDialog1.fileName, "Untitled.csv");
    EXPECT_EQ(window.SaveDialog1.defaultExt, "csv");
    EXPECT_EQ(window.SaveDialog1.filter, "Data File (*.csv);;Text File (*.txt);;All Files (*.*)");
}

TEST_F(ListWindow, ShowListReplacesEverythingOfTheEarlierList)
{
    ASSERT_TRUE(FillInputImpedanceList(window));
    ResultTable current(6, 3);
    // Data row 2 appears in grid row 4: two rows stand above the data, so 3 data rows make 5 grid
    // rows.
    current.SetValue(5, 2, QStringLiteral("90"));
    window.ShowList(QStringLiteral("Current on Segment"), 1, {}, false, current);
    EXPECT_EQ(window.windowTitle(), "Current on Segment");
    EXPECT_EQ(window.ListKind, 1);
    // isHidden is asked because the window itself is not shown here; isVisible would be false
    // whatever ShowList did.
    EXPECT_TRUE(window.ListBox_Plot->isHidden());
    EXPECT_EQ(window.ListBox_Plot->count(), 0);
    EXPECT_TRUE(window.Button_Smith->isHidden());
    EXPECT_EQ(window.StringGrid1->ColCount(), 6);
    EXPECT_EQ(window.StringGrid1->RowCount(), 5);
    EXPECT_EQ(window.StringGrid1->Cells(5, 4), "90");
    EXPECT_EQ(window.StringGrid1->Cells(2, 2), "");  // nothing of the earlier list
    EXPECT_EQ(window.StringGrid1->columnWidth(0), 45);
    EXPECT_EQ(window.StringGrid1->columnWidth(5), 130);
}

// Both lists are shown as kind 2, so the same item can mean different quantities: item 1 gives
// sub-kind 4 among the 6 choices of one list and 1 among the 9 of the other.
struct SubKindCase {
    const char* label;
    const char* caption;
    int choices;
    int item;
    std::int32_t subKind;
};

class PlotSubKind : public ListWindow, public ::testing::WithParamInterface<SubKindCase> {};

TEST_P(PlotSubKind, ItemOfTheInputListsMapsToTheCircuitQuantity)
{
    const SubKindCase& c = GetParam();
    ResultTable table = InputImpedanceTable();
    table.SetSize(26, 3);
    // A plotted cell has to parse as a number, or a box appears and no viewer starts, so these
    // columns get plain figures.
    for (int f = 0; f < 3; ++f) {
        table.SetValue(6, f, QStringLiteral("0.5"));
        table.SetValue(7, f, QStringLiteral("0"));
    }
    QStringList choices;
    for (int i = 0; i < c.choices; ++i)
        choices << QStringLiteral("choice %1").arg(i);
    window.ShowList(QString::fromUtf8(c.caption), 2, choices, true, table);
    Plot(c.item);

    Bytes b(HandOver());
    // The kind at byte 8 and the sub-kind at byte 12 take four bytes each, so both reads need 16
    // bytes.
    ASSERT_GE(b.Size(), 16u);
    b.Seek(8);
    EXPECT_EQ(b.I32(), 2);
    EXPECT_EQ(b.I32(), c.subKind);
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_graph")});
    EXPECT_TRUE(dialogs.shown.empty());
}

const SubKindCase kSubKindCases[] = {
    {"impedance_list_zin", "Input Impedance List", 6, 0, 0},
    {"impedance_list_rho", "Input Impedance List", 6, 1, 4},
    {"impedance_list_trans_loss", "Input Impedance List", 6, 5, 8},
    {"input_list_rho", "Input List", 9, 4, 4},
    {"input_list_current", "Input List", 9, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Items, PlotSubKind, ::testing::ValuesIn(kSubKindCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

class BudgetWindow : public ListWindow {
public:
    void SetUp() override
    {
        ListWindow::SetUp();
        // Narrows the run to two frequencies before the files are written, so that each file below
        // gets two records, the currents replacing the three of the base fixture.
        SetFrequencies({100e6, 200e6});
        AppSettings.FarFieldOption = 0;
        AppSettings.FarFieldDistance = 1.0;
        SetFarFieldGrid(0, 180, 180, 0, 90, 180);  // 2 x 3
        // Phi takes 0 and 180 and theta 0, 90 and 180, which makes 2 x 3 = 6 values for each
        // component and frequency.
        const std::vector<complexd> grid(6, complexd(1.0, 0.0));
        WriteFarField(ResultFileName::Ephi, 2, 3, {grid, grid});
        WriteFarField(ResultFileName::Etheta, 2, 3, {grid, grid});
        // No input power at the first frequency (its source draws no
        // current): its efficiency reads "INF".
        WriteCurrents({{0.0, 0.0, 0.0}, {0.0, 0.5, 0.0}});
        WritePowers({PowerRecord{100e6, 1.0, 0.5, 0.0, 0.0, 0.0, 0.0},
                     PowerRecord{200e6, 1.0, 0.5, 0.0, 0.0, 2.0, 0.5}});
        ASSERT_TRUE(FillPowerList(window));
        // Grid row 2 is the first frequency. A fatal failure here in SetUp keeps gtest from
        // running the test body, so the tests can rely on this cell.
        ASSERT_EQ(window.StringGrid1->Cells(5, 2), "INF");
    }
};

TEST_F(BudgetWindow, ColumnOfINFGivesTheBoxAndAnotherColumnThenPlots)
{
    // The planted content tells a refused plot from one that wrote: it must still read "old" after
    // the box.
    PlantOldHandOver();
    Plot(3);  // efficiency
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("'INF' is not a valid floating point value")});
    EXPECT_EQ(HandOver(), "old");
    EXPECT_TRUE(launches.started.empty());

    Plot(0);  // input power
    EXPECT_EQ(dialogs.shown.size(), 1u);
    Bytes b(HandOver());
    b.Seek(8);
    EXPECT_EQ(b.I32(), 5);
    EXPECT_EQ(b.I32(), 0);
    EXPECT_EQ(b.U16(), 2);
    EXPECT_EQ(b.F64(), 100e6);
    // The zero input power that spoils the efficiency is itself a valid number, so this column
    // plots both frequencies.
    EXPECT_EQ(b.F64(), 0.0);
    EXPECT_EQ(b.F64(), 200e6);
    EXPECT_EQ(b.F64(), 2.0);
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_graph")});
}

TEST_F(BudgetWindow, TypedTextInACellIsNamedInTheBox)
{
    window.StringGrid1->SetCells(2, 3, QStringLiteral("2 W"));
    Plot(0);
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("'2 W' is not a valid floating point value")});
    EXPECT_TRUE(launches.started.empty());
}

TEST_F(BudgetWindow, EditedCellIsPlottedAsEdited)
{
    window.StringGrid1->SetCells(2, 3, QStringLiteral("7.5"));
    Plot(0);
    Bytes b(HandOver());
    // Skips the 8-byte tag, kind, sub-kind, count, the first frequency's pair of f64 and the
    // second frequency, landing at byte 42 on the value that came from grid row 3.
    b.Seek(8 + 4 + 4 + 2 + 16 + 8);
    EXPECT_EQ(b.F64(), 7.5);
}

TEST_F(BudgetWindow, MissingFarFieldResultsGiveCantOpenFiles)
{
    // Removed only after the list was filled: the cells are still there, yet plotting needs the
    // result files again.
    QFile::remove(WorkPath(ResultFileName::Poynting));
    Plot(0);
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Can't open files")});
    EXPECT_TRUE(launches.started.empty());
    EXPECT_FALSE(QFile::exists(WorkPath("Zavuz.tmp")));
}

TEST_F(ListWindow, PlotOfNoListStartsTheViewerWithoutWriting)
{
    window.Button_Plot->click();
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_graph")});
    EXPECT_FALSE(QFile::exists(WorkPath("Zavuz.tmp")));
}

TEST_F(ListWindow, SmithHandsTheImpedancesAsTheListShowsThem)
{
    ASSERT_TRUE(FillInputImpedanceList(window));
    window.Button_Smith->click();
    Bytes b(HandOver());
    b.Seek(8);
    EXPECT_EQ(b.I32(), 2);
    EXPECT_EQ(b.I32(), 0);
    EXPECT_EQ(b.F64(), 50.0);
    // The count follows the f64 before it; each record is then a frequency and a complex
    // impedance, 8 + 16 = 24 bytes.
    EXPECT_EQ(b.U16(), 3);
    EXPECT_EQ(b.F64(), 100e6);
    EXPECT_EQ(b.C(), complexd(100.0, 0.0));
    EXPECT_EQ(b.F64(), 200e6);
    EXPECT_EQ(b.C(), complexd(50.0, 0.0));
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_impchart")});

    // Row 4 is the third frequency and column 3 the imaginary part. One cell that does not parse
    // stops the whole hand-over, so the count of starts stays at the one from the first click.
    window.StringGrid1->SetCells(3, 4, QStringLiteral("abc"));
    window.Button_Smith->click();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("'abc' is not a valid floating point value")});
    EXPECT_EQ(launches.started.size(), 1u);
}

TEST_F(ListWindow, SmithOfAnotherListOnlyStartsTheViewer)
{
    window.ShowList(QStringLiteral("Power Budget"), 5, {QStringLiteral("Input Power")}, false,
                    ResultTable(24, 3));
    window.Button_Smith->click();
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_impchart")});
    EXPECT_FALSE(QFile::exists(WorkPath("Zavuz.tmp")));
}

TEST_F(ListWindow, ExportWritesTheGridAsShownAndKeepsTheChosenName)
{
    ASSERT_TRUE(FillInputImpedanceList(window));
    window.StringGrid1->SetCells(2, 2, QStringLiteral("edited"));
    const QString path = WorkPath("zin.csv");
    dialogs.QueueFile(path, 2);
    window.Button_Export->click();

    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
    EXPECT_EQ(dialogs.fileDialogs[0].request.fileName, "Untitled.csv");
    EXPECT_EQ(window.SaveDialog1.fileName, path);
    // The typed ".csv" chose its own filter over the "Text File" one picked.
    EXPECT_EQ(window.SaveDialog1.filterIndex, 1);
    const std::string bytes = FileBytes(platform::NativePath(path));
    EXPECT_EQ(bytes.substr(0, 7), "SEP=;\r\n");
    EXPECT_NE(bytes.find("\r\n1;100;edited;0;"), std::string::npos);

    dialogs.QueueFileCancel();
    // The earlier export is deleted first, so a file at this path could only come from the
    // cancelled click.
    QFile::remove(path);
    window.Button_Export->click();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ListWindow, CsvThatCannotBeSavedGivesTheBoxAndKeepsWhatWasThere)
{
    ASSERT_TRUE(FillInputImpedanceList(window));
    ASSERT_TRUE(QDir(WorkFolder()).mkdir(QStringLiteral("taken.csv")));  // a folder of that name
    EXPECT_FALSE(window.WriteListCsv(WorkPath("taken.csv")));
    EXPECT_FALSE(window.WriteListCsv(WorkPath("current.tmp/x.csv")));  // under a file
    EXPECT_EQ(dialogs.Texts(), (QStringList{QStringLiteral("Can't save CSV file."),
                                            QStringLiteral("Can't save CSV file.")}));
    EXPECT_TRUE(QFileInfo(WorkPath("taken.csv")).isDir());
    // The filter leaves out the folder "taken.csv", so this also proves that no partly written
    // file stays behind after either failure.
    EXPECT_EQ(QDir(WorkFolder()).entryList(QDir::Files),
              QStringList{QStringLiteral("current.tmp")});
}

}  // namespace
