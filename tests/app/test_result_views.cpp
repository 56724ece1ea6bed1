// The result views of the main window (results grid, its charts, the Tuner
// and Feeder pages) after the commands that replace the model: nothing of
// the earlier model's results stays on screen.
#include "main_window_fixture.h"

#include "calculators/CalculatorPages.h"
#include "files/ResultFiles.h"
#include "model/Wire.h"
#include "platform/BinaryIO.h"
#include "results/ResultsPages.h"
#include "support/SettingsGuard.h"

#include <QLineEdit>
#include <QtCharts/QLineSeries>

#include <fstream>
#include <functional>

namespace {

// Checks that New, Open and Import clear the results of the model they replace. SetUp builds a
// driven wire with two frequencies, and ShowResults writes a currents file by hand, so no solver
// runs, then has the window load it into the grid, charts and calculator pages. The test saves the
// project before any results exist, and for each command shows results, triggers the command by
// its menu item and reads the views back. The cases share one window and one model, so each starts
// from what the one before left.
class ResultViews : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        AppSettings.FrequencyMode = 1;
        // FrequencyCount below has to match the length of this list; ShowResults writes one record
        // for each of the two entries.
        AppSettings.Frequencies = {100e6, 200e6};
        AppSettings.FrequencyCount = 2;
        AppSettings.IncidentWave = 0;
        AppSettings.RefImpedance = 50.0;
        AppSettings.CurrentsDone = 0;
        AppSettings.FarFieldDone = 0;
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(10, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, 1, true);
        auto source = std::make_unique<WireSource>();
        source->Amplitude = 1.0;
        w->SetSource(std::move(source), 4);
        ModelWireList->Append(std::move(w));
        window->RefillCalculatorFrequencies();
        // The Setup page shows these settings, as the commands apply it.
        window->WriteSetupPageFromSettings();
    }

    QString PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }

    // Currents of 0.25 A and 0.5 A at the source: 4 and 2 ohm.
    void ShowResults()
    {
        {
            // The enclosing block ends the stream's life, so the file is flushed and closed before
            // the window is told that results exist.
            std::ofstream out(QFile::encodeName(PathOf("current.tmp")).toStdString(),
                              std::ios::binary);
            platform::BinaryWriter w(out);
            for (int k = 0; k < 2; ++k) {
                std::vector<complexd> currents(10);
                // Index 4 is the segment SetUp puts the 1 V source on, and 10 is the wire's
                // segment count: 1 / 0.25 gives 4 ohm, 1 / 0.5 gives 2 ohm.
                currents[4] = 0.25 * (k + 1);
                WriteCurrentRecord(w, AppSettings.Frequencies[k], currents, {});
            }
        }
        window->UpdateResultsState(1);
        window->RefreshResultsGrid();
        window->CalculatorsAfterRun();
    }

    void Choose(const char* item)
    {
        QAction* a = window->findChild<QAction*>(QString::fromLatin1(item));
        // A fatal assertion leaves only this helper: a missing item is reported and not
        // dereferenced, but the calling test goes on.
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }

    TStringGrid& Grid() const { return *window->Results->StringGrid_Results; }

    // As a member, it is constructed before SetUp changes AppSettings and destroyed after
    // TearDown.
    testsupport::SettingsGuard settings;
};

TEST_F(ResultViews, CommandsReplacingTheModelLeaveNoResultsOnScreen)
{
    // A project of the same wire without results, and its wire file.
    AppSettings.ProjectModified = 0;
    // The file name is queued first because trigger() runs the command, dialog included, before it
    // returns.
    dialogs.QueueFile(PathOf("Plain.emm"));
    Choose("SaveAs1");
    ASSERT_TRUE(QFile::exists(PathOf("Plain.wre")));

    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"new", [&] { Choose("New1"); }},
        {"open without results",
         [&] {
             dialogs.QueueFile(PathOf("Plain.emm"));
             Choose("Open1");
         }},
        {"import",
         [&] {
             dialogs.QueueFile(PathOf("Plain.wre"));
             Choose("ImportWiresVELMOR1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New leaves no wires, so the next case loads the saved project again to get its driven
        // wire back.
        if (ModelWireList->WireCount() == 0) {
            dialogs.QueueFile(PathOf("Plain.emm"));
            Choose("Open1");
        }
        ShowResults();
        // These assertions prove that results were on screen; without them the checks for empty
        // views could pass on views never filled.
        ASSERT_EQ(Grid().Cells(2, 2), "4");
        ASSERT_EQ(Grid().Cells(2, 3), "2");
        ASSERT_EQ(window->Results->Filled(1).Count(), 2);
        ASSERT_EQ(window->Calculators->Edit_TunerRL->text(), "4");
        ASSERT_EQ(window->Calculators->Edit_LineRL->text(), "4");

        AppSettings.ProjectModified = 0;
        c.command();
        EXPECT_TRUE(dialogs.shown.empty());

        for (int row = 2; row < Grid().RowCount(); ++row) {
            // The frequency column stays filled: row 2 gives "100" and row 3 gives "200". Only the
            // result columns are blanked, each to a single space rather than an empty string.
            EXPECT_EQ(Grid().Cells(1, row), QString::number(row - 1) + "00") << row;
            for (int column = 2; column < 13; ++column)
                EXPECT_EQ(Grid().Cells(column, row), " ") << column << ", " << row;
        }
        for (int k : {1, 2, 3, 5, 7, 8})
            EXPECT_EQ(window->Results->Filled(k).Count(), 0) << "series " << k;
        for (QLineSeries* series : {window->Results->Series1, window->Results->Series3})
            EXPECT_EQ(series->count(), 0);
        // The antenna loads fall back to the pages' own defaults.
        EXPECT_EQ(window->Calculators->Edit_TunerRL->text(), "100");
        EXPECT_EQ(window->Calculators->Edit_TunerXL->text(), "0");
        EXPECT_EQ(window->Calculators->Edit_LineRL->text(), "50");
        EXPECT_EQ(window->Calculators->Edit_LineRadiatedPower->text(), "");
        EXPECT_EQ(window->Calculators->Edit_TunerRadiatedPower->text(), "");
    }
}

}  // namespace
