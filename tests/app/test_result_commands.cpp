// The main window's 3D plot and result list commands.
#include "main_window_fixture.h"

#include "app/ViewState.h"
#include "dialogs/shapes/TForm_NearField3D.h"
#include "files/ResultFiles.h"
#include "model/Wire.h"
#include "platform/Launcher.h"
#include "results/ResultsPages.h"
#include "results/TForm_List.h"
#include "results/TForm_SelectFreq.h"
#include "support/SettingsGuard.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <functional>

namespace {

// Sets the window on a one-wire model with ready-made solver output, so the list and plot commands
// can run without a solver. Tests trigger a command, then look at three places: the list window,
// the recorded launches and the files in the test folder. The list window is a plain member that
// is not passed to the main window, yet the commands fill it.
class ResultCommands : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        SelectionBoxActive = 0;
        AppSettings.SegmentToolbarShown = 0;
        // WriteCurrents reads these two frequencies, so they must be set before it runs, and their
        // number must agree with FrequencyCount and with its loop of two records.
        AppSettings.Frequencies = {100e6, 200e6};
        AppSettings.FrequencyCount = 2;
        AppSettings.CurrentsDone = 1;
        AppSettings.IncidentWave = 0;
        AppSettings.SetInputPowerOn = 0;
        AppSettings.RefImpedance = 50.0;
        AppSettings.SignificantDigits = 6;
        auto w = std::make_unique<Linear>();
        // The ten segments fix two other numbers: each current record holds ten values, and the
        // segment bar runs from 0 to 9.
        w->SetSectionAndMaterial(10, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, 1, true);
        auto source = std::make_unique<WireSource>();
        // The amplitude is chosen with the currents on segment 4: 25 / 0.25 gives 100 at the first
        // frequency and 25 / 0.5 gives 50 at the second, the values the list tests expect.
        source->Amplitude = 25.0;
        w->SetSource(std::move(source), 4);
        // The raw pointer is taken before the move, since the wire list owns the wire afterwards
        // and w is empty.
        wire = w.get();
        ModelWireList->Append(std::move(w));
        CurrentWire = wire;
        WriteCurrents();
    }

    void TearDown() override
    {
        // This flag is a global that outlives the fixture. The near field tests raise it, and a
        // cancelled plot leaves it at 1, so it is lowered here for the next test.
        SelectionBoxActive = 0;
        MainWindowTest::TearDown();
    }

    void WriteCurrents()
    {
        std::ofstream out(QFile::encodeName(QDir(Folder()).filePath("current.tmp")).toStdString(),
                          std::ios::binary);
        platform::BinaryWriter w(out);
        for (int k = 0; k < 2; ++k) {
            std::vector<complexd> currents(10);
            // Only the source segment carries current, 0.25 in the first record and 0.5 in the
            // second; the other nine values stay zero.
            currents[4] = 0.25 * (k + 1);
            WriteCurrentRecord(w, AppSettings.Frequencies[k], currents, {});
        }
    }

    // Runs `during` once the next modal dialog is up, then closes it with
    // `result`.
    static void WhenModal(std::function<void()> during, int result)
    {
        // The timer fires in the next event loop to run, which is the one the modal dialog starts,
        // so call this before the command that opens the dialog. Both arguments are captured by
        // value because this function has returned by then.
        QTimer::singleShot(0, [during, result] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed assertion leaves just this lambda: `during` is skipped, nothing is closed,
            // and the test itself goes on.
            ASSERT_NE(dialog, nullptr);
            during();
            dialog->done(result);
        });
    }

    testsupport::SettingsGuard settings;
    platform::RecordingLaunchResponder launches;
    // Holds a reference to the recorder above, so it must be declared after it: members are
    // destroyed in reverse order, and the guard goes first.
    platform::ScopedLaunchResponder launchesGuard{launches};
    TForm_List list;
    // Not owned; the model's wire list keeps the wire alive.
    Wire* wire = nullptr;
};

TEST_F(ResultCommands, ListCurrentsPutsTheSegmentBarIntoResultsMode)
{
    window->Res_ListCurrents->trigger();
    EXPECT_EQ(window->PageControl_Main->currentWidget(), window->TabSheet_WorkSpace);
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 1);
    // isHidden reports the widget's own state, so the check does not depend on whether the parent
    // window is on screen.
    EXPECT_FALSE(window->GroupBox_WToolBar->isHidden());
    EXPECT_EQ(window->WTrackBar->minimum(), 0);
    EXPECT_EQ(window->WTrackBar->maximum(), 9);
    EXPECT_EQ(window->WTrackBar->value(), 0);
    EXPECT_EQ(CurrentSegment, 0);
    EXPECT_EQ(window->ToolButton_1->toolTip(), "Current on Segment");
    EXPECT_EQ(window->ToolButton_2->toolTip(), "Input List");
    EXPECT_EQ(window->ToolButton_3->toolTip(), "Source List");
    EXPECT_EQ(window->ToolButton_4->toolTip(), "Load List");
    EXPECT_TRUE(window->ToolButtonSep3->isHidden());
    EXPECT_TRUE(window->ToolButton_TL->isHidden());
}

// With the bulk flag up, the list is computed and filled but its window stays closed, so no dialog
// needs answering. Cells takes the column first; the data begins at row 2, one row for each
// frequency.
TEST_F(ResultCommands, ListInputImpedancesQuietDuringTheBulkRun)
{
    window->BulkRunInProgress = true;
    window->Res_ListZinExecute();
    EXPECT_TRUE(window->ListInputImpedances());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.windowTitle(), "Input Impedance List");
    EXPECT_EQ(list.StringGrid1->Cells(2, 2), "100");
    EXPECT_EQ(list.StringGrid1->Cells(2, 3), "50");
}

TEST_F(ResultCommands, ListInputImpedancesShowsTheWindowModally)
{
    // Starts false, so the test also fails if no modal window ever comes up and the timer body has
    // not run.
    bool shown = false;
    WhenModal([&] { shown = list.isVisible(); }, 0);
    EXPECT_TRUE(window->ListInputImpedances());
    EXPECT_TRUE(shown);
}

TEST_F(ResultCommands, ListInputImpedancesThatFillsNothingSaysSo)
{
    window->BulkRunInProgress = true;
    // Puts another list in the window first. Its title must survive, which shows that a run
    // without sources leaves the old contents alone and reports through the return value, with no
    // message.
    list.ShowList(QStringLiteral("Power Budget"), 5, {QStringLiteral("Input Power")}, false,
                  ResultTable(24, 2));
    wire->ClearSources();
    EXPECT_FALSE(window->ListInputImpedances());
    EXPECT_EQ(list.windowTitle(), "Power Budget");
    EXPECT_TRUE(dialogs.shown.empty());
}

// The fixture writes currents but no far field file, so the command fails on opening its input.
// The bulk flag keeps the list window closed but does not silence this error message.
TEST_F(ResultCommands, ListPowersWithoutFarFieldResultsReportsAndFillsNothing)
{
    window->BulkRunInProgress = true;
    EXPECT_FALSE(window->ListPowers());
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Can't open files")});
    EXPECT_EQ(list.ListKind, 0);
}

TEST_F(ResultCommands, FarField3DWithTheVerticalOptionOnlyInforms)
{
    AppSettings.FarFieldOption = 1;
    window->Res_FarField3DExecute();
    // Must be an assertion that stops the test, because the next line indexes the first message.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Information);
    EXPECT_TRUE(launches.started.empty());
}

TEST_F(ResultCommands, CurrentDistributionHandsTheCurrentsToTheLobesViewer)
{
    window->Res_CurrentDistribution->trigger();
    ASSERT_EQ(launches.started.size(), 1u);
    // Compares the bare file name, so the folder the viewer is started from does not matter.
    EXPECT_EQ(QFileInfo(launches.started[0].program).fileName(), "vl_lobes");
    EXPECT_TRUE(Exists("Zavuz.tmp"));
}

// Adds an electric near field of 2 x 3 x 1 points for both frequencies, and a plane dialog whose
// two controls the tests set while it is open.
class NearField3DCommand : public ResultCommands {
protected:
    void SetUp() override
    {
        ResultCommands::SetUp();
        AppSettings.NearFieldCoords = 0;
        AppSettings.NearXCount = 2;
        AppSettings.NearYCount = 3;
        AppSettings.NearZCount = 1;
        // Three points from 0.5 in steps of 0.25 lie at 0.5, 0.75 and 1, the same values the
        // coordinate box offers.
        AppSettings.NearYStart = 0.5;
        AppSettings.NearYStep = 0.25;
        std::ofstream out(QFile::encodeName(QDir(Folder()).filePath("Efield.tmp")).toStdString(),
                          std::ios::binary);
        platform::BinaryWriter w(out);
        // Six values, one for each of the 2 * 3 * 1 grid points; the same grid serves for the
        // three components.
        const std::vector<complexd> grid(6, complexd(1.0, 2.0));
        for (int k = 0; k < 2; ++k)
            WriteFieldGridRecord(w, 2, 3, 1, AppSettings.Frequencies[k], grid, grid, grid);
        out.close();

        // The plane dialog's two choices, as the dialog names them.
        options = dialog.findChild<TRadioGroup*>(QStringLiteral("RadioGroup_Options"));
        // If the dialog has no such control yet, one is made under the same object name. The
        // dialog is its parent and deletes it, so the fixture keeps plain pointers.
        if (options == nullptr) {
            options = new TRadioGroup(QString(), {"Fixed X", "Fixed Y", "Fixed Z"}, 1, &dialog);
            options->setObjectName(QStringLiteral("RadioGroup_Options"));
        }
        coordinate = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox_Coord"));
        if (coordinate == nullptr) {
            coordinate = new QComboBox(&dialog);
            coordinate->setObjectName(QStringLiteral("ComboBox_Coord"));
            coordinate->addItems({"0.5", "0.75", "1"});
        }
        // Raised so that the tests can tell whether a command lowers it.
        SelectionBoxActive = 1;
    }

    TForm_NearField3D dialog;
    TRadioGroup* options = nullptr;
    QComboBox* coordinate = nullptr;
};

TEST_F(NearField3DCommand, PlotsThePlaneChosenInTheDialog)
{
    WhenModal(
        [this] {
            options->SetItemIndex(1);
            // Index 2 is the third Y position, 2 * 0.25 + 0.5 = 1, which is the coordinate read
            // back from the file below.
            coordinate->setCurrentIndex(2);
        },
        mrOk);
    window->Res_PlotE3DExecute();
    EXPECT_EQ(SelectionBoxActive, 0);
    ASSERT_EQ(launches.started.size(), 1u);
    std::ifstream in(QFile::encodeName(QDir(Folder()).filePath("Zavuz.tmp")).toStdString(),
                     std::ios::binary);
    platform::BinaryReader r(in);
    // The fields are read in file order with their exact widths (4, 2, 4 and 8 bytes); a wrong
    // width would shift every later value.
    r.Skip(8);
    EXPECT_EQ(r.I32(), 3);
    EXPECT_EQ(r.U16(), 2);
    EXPECT_EQ(r.I32(), 1);
    EXPECT_EQ(r.F64(), 2 * 0.25 + 0.5);
}

TEST_F(NearField3DCommand, CancelWritesNothing)
{
    WhenModal([] {}, mrCancel);
    window->Res_PlotH3D->trigger();
    EXPECT_TRUE(launches.started.empty());
    EXPECT_FALSE(Exists("Zavuz.tmp"));
    EXPECT_EQ(SelectionBoxActive, 1);  // only the electric plot resets the selection box
}

// ---- Results grid title clicks and the one-frequency frame ----

class ResultsGridCommands : public ResultCommands {
protected:
    void TearDown() override
    {
        // The viewers started here are no business of later tests.
        for (const char* v : {"vl_graph", "vl_radial"})
            platform::EndStartedSuitePrograms(QString::fromLatin1(v));
        ResultCommands::TearDown();
    }

    // Zavuz.tmp's kind and sub-kind.
    std::pair<std::int32_t, std::int32_t> HandedKinds() const
    {
        std::ifstream in(QFile::encodeName(QDir(Folder()).filePath("Zavuz.tmp")).toStdString(),
                         std::ios::binary);
        platform::BinaryReader r(in);
        // The reader works on this same stream, so seeking the stream moves the reader. The two
        // 32-bit values lie at bytes 8 and 12.
        in.seekg(8);
        const std::int32_t kind = r.I32();
        return {kind, r.I32()};
    }

    // Row 0 is the title row. The signal takes the row first, the reverse of Cells, which takes
    // the column first.
    void ClickTitle(int column) { emit window->StringGrid_Results->cellClicked(0, column); }
};

// Four rows are two heading rows plus one for each of the two frequencies. With no far field done,
// column 6 holds a single space instead of a number.
TEST_F(ResultsGridCommands, RefreshFillsTheGridFromTheCurrents)
{
    AppSettings.FarFieldDone = 0;
    window->Res_ListResults->trigger();
    EXPECT_EQ(window->StringGrid_Results->RowCount(), 4);
    EXPECT_EQ(window->StringGrid_Results->Cells(2, 2), "100");
    EXPECT_EQ(window->StringGrid_Results->Cells(6, 3), " ");
}

TEST_F(ResultsGridCommands, VswrTitleHandsTheInputListsVswrToTheGraphViewer)
{
    AppSettings.FarFieldDone = 0;
    ClickTitle(4);
    ASSERT_EQ(launches.started.size(), 1u);
    EXPECT_EQ(QFileInfo(launches.started[0].program).fileName(), "vl_graph");
    EXPECT_EQ(HandedKinds(), (std::pair<std::int32_t, std::int32_t>{2, 5}));
    // The click must leave the bulk flag down, or later list commands would fill their window
    // without showing it.
    EXPECT_FALSE(window->BulkRunInProgress);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(ResultsGridCommands, TitlesThatPlotNothing)
{
    ClickTitle(1);
    AppSettings.ZinPlotType = 1;
    ClickTitle(2);
    // Put back so that the third click depends on the incident wave setting alone.
    AppSettings.ZinPlotType = 0;
    AppSettings.IncidentWave = 1;
    ClickTitle(4);
    EXPECT_TRUE(launches.started.empty());
    EXPECT_FALSE(Exists("Zavuz.tmp"));
}

// A list from an earlier run is still in the window when the currents file is gone. The click must
// stop at the failed read and not hand those old values to the viewer.
TEST_F(ResultsGridCommands, ImpedanceTitleWithoutAListPlotsNoOlderList)
{
    list.ShowList(QStringLiteral("Input Impedance List"), 2, {QStringLiteral("Zin vs. Freq")}, true,
                  ResultTable(14, 2));
    QFile::remove(QDir(Folder()).filePath("current.tmp"));
    ClickTitle(2);
    EXPECT_TRUE(launches.started.empty());
    EXPECT_FALSE(Exists("Zavuz.tmp"));
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Can't open files")});
}

TEST_F(ResultsGridCommands, ExportUsesTheListWindowsDialog)
{
    const QString path = QDir(Folder()).filePath("grid.csv");
    // Queues the answer to the file dialog, so the export does not wait for a user.
    dialogs.QueueFile(path);
    window->Res_ExportResults->trigger();
    EXPECT_EQ(list.SaveDialog1.fileName, path);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Mode 0 goes straight to the viewer. No timer is set to answer a dialog here, so one that opened
// would block the test.
TEST_F(ResultsGridCommands, PlotCurrentsOfASingleFrequencyAsksNothing)
{
    AppSettings.FrequencyMode = 0;
    window->Res_PlotCurrents->trigger();
    ASSERT_EQ(launches.started.size(), 1u);
    EXPECT_EQ(QFileInfo(launches.started[0].program).fileName(), "vl_graph");
    EXPECT_EQ(HandedKinds().first, 0);
}

TEST_F(ResultsGridCommands, PlotCurrentsOfAListAsksForTheFrequency)
{
    TForm_SelectFreq selectFreq;
    AppSettings.FrequencyMode = 1;
    AppSettings.SelectedFrequencyIndex = 0;
    QString caption;
    // Runs inside the dialog's own event loop. Capturing by reference works because the locals
    // outlive that loop, which ends within the command call below.
    QTimer::singleShot(0, [&] {
        caption = selectFreq.windowTitle();
        selectFreq.ComboBox_ListFreq->setCurrentIndex(1);
        selectFreq.Button_OK->click();
    });
    window->Res_PlotCurrentsExecute();
    EXPECT_EQ(caption, "Plot Current");
    EXPECT_EQ(AppSettings.SelectedFrequencyIndex, 1);
    ASSERT_EQ(launches.started.size(), 1u);
    std::ifstream in(QFile::encodeName(QDir(Folder()).filePath("Zavuz.tmp")).toStdString(),
                     std::ios::binary);
    platform::BinaryReader r(in);
    // In this file a double follows the kind directly, at 8 + 4 = 12. It must be the second
    // frequency, matching the index picked in the dialog.
    in.seekg(12);
    EXPECT_EQ(r.F64(), 200e6);
}

// Mode 2 asks for the frequency as mode 1 does. Cancelling must come before any output: no viewer
// is started and no file is left behind.
TEST_F(ResultsGridCommands, CancelledFrequencyDialogStartsNothing)
{
    TForm_SelectFreq selectFreq;
    AppSettings.FrequencyMode = 2;
    QTimer::singleShot(0, [&] { selectFreq.Button_Cancel->click(); });
    window->Res_PlotCurrentsExecute();
    EXPECT_TRUE(launches.started.empty());
    EXPECT_FALSE(Exists("Zavuz.tmp"));
}

}  // namespace
