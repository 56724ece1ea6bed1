// The Tuner and Feeder pages inside the main window: their link to the
// Setup page and the window's entry points.
#include "main_window_fixture.h"

#include "calculators/CalculatorPages.h"
#include "calculators/SchematicPicture.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

TEST_F(MainWindowTest, SourceResistanceWritesTheSetupReferenceAndRefreshesTheGrid)
{
    // The cases run in order on one window, so each starts from the reference the one before left:
    // 75 from the first, then 50.
    struct Case {
        const char* name;
        std::uint8_t farFieldDone;
        // Text that is no number, or a zero, ends as 50 on the Setup page. "abc" changes 75 to 50
        // and counts; "0" gives 50 again, so nothing is refreshed.
        const char* typed;
        const char* shown;
        int refreshes;
    };
    const Case cases[] = {
        {"currents only", 0, "75", "75", 1},
        {"with far field", 1, "abc", "50", 2},
        {"no change", 1, "0", "50", 0},
    };
    TForm_Main& w = Start();
    int refreshes = 0;
    // The hook is replaced by a counter, so the test sees how often a refresh is asked for, not
    // what the grid holds.
    w.ResultsGridRefresh = [&refreshes] { ++refreshes; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refreshes = 0;
        AppSettings.FarFieldDone = c.farFieldDone;
        w.Calculators->Edit_TunerRs->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(w.Setup->ControlsForTests().Edit_RefImpedance->text().toStdString(), c.shown);
        EXPECT_EQ(refreshes, c.refreshes);
    }
}

TEST_F(MainWindowTest, PowerAtLoadReachesTheSetupPage)
{
    TForm_Main& w = Start();
    w.Calculators->CheckBox_TunerPowerAtLoad->setChecked(true);
    EXPECT_TRUE(w.Setup->ControlsForTests().CheckBox_SetInputPower->isChecked());
    EXPECT_EQ(w.Setup->ControlsForTests().Edit_SetInputPower->text(), "995.021");
}

TEST_F(MainWindowTest, EntryPointsRefillTheFrequencyLists)
{
    TForm_Main& w = Start();
    AppSettings.Frequencies = {1e8, 2e8, 3e8};
    AppSettings.FrequencyCount = 3;
    w.RefillCalculatorFrequencies();
    EXPECT_EQ(w.ComboBox_TunerFreq->count(), 3);
    // The settings hold hertz and the lists show megahertz: 3e8 reads "300".
    EXPECT_EQ(w.ComboBox_LineFreq->itemText(2), "300");
    EXPECT_EQ(w.ComboBox_LineFreq->currentIndex(), 0);
    // The tuner's design follows its first frequency.
    EXPECT_DOUBLE_EQ(AppSettings.TunerFrequency, 1e8);
    // 50 / (2 pi * 1e8) = 7.95775e-8 H, shown in microhenries.
    EXPECT_EQ(w.Edit_Ls->text(), "0.0795775");

    // The indices are set in the settings alone; the refresh must bring both lists to them, and
    // the tuner's frequency with its list.
    AppSettings.TunerFreqIndex = 2;
    AppSettings.LineFreqIndex = 1;
    w.RefreshCalculatorPages();
    EXPECT_EQ(w.ComboBox_TunerFreq->currentIndex(), 2);
    EXPECT_EQ(w.ComboBox_LineFreq->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(AppSettings.TunerFrequency, 3e8);
    // The action runs the tuner's calculation.
    w.Calculators->SetTunerGate(true);
    // With its signals blocked the edit can't start a calculation itself, so the new impedance
    // comes from the action.
    w.Calculators->Edit_TunerRL->blockSignals(true);
    w.Calculators->Edit_TunerRL->setText(QStringLiteral("200"));
    w.Calculators->Edit_TunerRL->blockSignals(false);
    w.Action_TunerCalculate->trigger();
    EXPECT_EQ(w.Calculators->Edit_TunerZL->text(), "200 + j 0");
}
