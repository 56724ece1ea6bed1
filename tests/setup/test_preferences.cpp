// The preferences dialog: filling its controls, OK's checks and stores,
// Cancel's refill, the colour choosers and the main tool bar.
#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "setup/TForm_Preferences.h"
#include "support/SettingsGuard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks the preferences dialog against the global AppSettings. Each test gets a fresh dialog
// built from the fixed settings of SetUp, edits its controls directly and clicks a button, then
// compares AppSettings, the controls and the dialog's result. Message boxes and colour choosers
// are answered by the scripted responder, so no test waits for a user. The tool bar belongs to the
// owner widget and shows whether the dialog applies ShowMainToolbar outside itself.
class PreferencesDialog : public ::testing::Test {
protected:
    // The order matters: the constructor reads AppSettings and acts on the tool bar, so both must
    // be ready, the tool bar with its object name, before the dialog is made.
    void SetUp() override
    {
        AppSettingsBlock& s = AppSettings;
        s.BackgroundColor = 0xFFFFFF;
        s.ForegroundColor = 0x000000;
        s.PenWidth = 2;
        s.FrequencyUnitIndex = 2;
        s.LengthUnitIndex = 3;
        s.RadiusUnitIndex = 1;
        s.InductanceUnitIndex = 2;
        s.CapacitanceUnitIndex = 0;
        s.ShowMainToolbar = 0;
        s.AskDelWires = 1;
        s.AskAbort = 0;
        s.AskExit = 1;
        // A size with a fraction tells the two ways of filling the edit apart: the constructor
        // shows "12", Cancel shows "12.5".
        s.SourceSize = 12.5f;
        s.SourceColor = 0x0000FF;
        s.LoadColor = 0x00FF00;
        s.SignificantDigits = 6;
        s.CalculateHfield = 1;
        s.CloseCharts = 0;
        s.PlotResults = 1;
        s.ShowSegments = 0;
        s.CommaDecimal = 0;
        toolBar = new QToolBar(&owner);
        toolBar->setObjectName(QStringLiteral("ToolBar_Standard"));
        dialog = std::make_unique<TForm_Preferences>(&owner);
    }

    // Deletes the dialog while the owner, its tool bar and the guards still exist, because gtest
    // calls TearDown before it destroys the fixture's members.
    void TearDown() override { dialog.reset(); }

    TForm_Preferences& d() { return *dialog; }

    // Members are destroyed in reverse order, so this guard, declared first, goes last.
    testsupport::SettingsGuard settings;
    // The tests type and expect numbers such as "33.5", so the decimal symbol is fixed to a point.
    ScopedDecimalSymbol point{QStringLiteral(".")};
    platform::ScriptedDialogResponder dialogs;
    // Initialised from dialogs, so it must stay declared below it; it is also destroyed before it.
    platform::ScopedDialogResponder dialogsGuard{dialogs};
    QWidget owner;
    // Not owned here: the owner widget is its Qt parent and deletes it.
    QToolBar* toolBar = nullptr;
    std::unique_ptr<TForm_Preferences> dialog;
};

TEST_F(PreferencesDialog, BuildsItsThreeTabsWithTheirCaptions)
{
    ASSERT_EQ(d().PageControl_Preferences->count(), 3);
    EXPECT_EQ(d().PageControl_Preferences->tabText(0), " Units ");
    EXPECT_EQ(d().PageControl_Preferences->tabText(1), " Workspace ");
    EXPECT_EQ(d().PageControl_Preferences->tabText(2), " Options ");
    EXPECT_EQ(d().windowTitle(), "Preferences");
    EXPECT_EQ(d().RadioGroup_InducUnit->Items(), QStringList({"pH ", "nH ", "uH ", "mH ", "H"}));
    EXPECT_EQ(d().RadioGroup_LengthUnit->Columns(), 6);
    // These two boxes are hidden but still live: the constructor fills them and OK stores them, as
    // the next two tests check.
    EXPECT_TRUE(d().CheckBox_AskExitVELMOR->isHidden());
    EXPECT_TRUE(d().CheckBox_bPlotResults->isHidden());
    // The limits bind only the up-down controls. Typed text may lie outside them: OK accepts a
    // size of 0.5, and 40 or 1 for the digits.
    EXPECT_EQ(d().UpDown_SourceSize->Min(), 1);
    EXPECT_EQ(d().UpDown_SourceSize->Max(), 100);
    EXPECT_EQ(d().UpDown_SignificantDigits->Min(), 2);
    EXPECT_EQ(d().UpDown_SignificantDigits->Max(), 16);
}

TEST_F(PreferencesDialog, ConstructorFillsTheControlsFromTheSettings)
{
    // Item 1 stands for a white background with a black foreground, item 0 for the reverse.
    EXPECT_EQ(d().RadioGroup_WorkSpaceColor->ItemIndex(), 1);
    // The item index is the pen width less one, so width 2 selects item 1.
    EXPECT_EQ(d().RadioGroup_PenWidth->ItemIndex(), 1);
    EXPECT_EQ(d().RadioGroup_FreqUnit->ItemIndex(), 2);
    EXPECT_EQ(d().RadioGroup_LengthUnit->ItemIndex(), 3);
    EXPECT_EQ(d().RadioGroup_RadiusUnit->ItemIndex(), 1);
    EXPECT_EQ(d().RadioGroup_InducUnit->ItemIndex(), 2);
    EXPECT_EQ(d().RadioGroup_CapacUnit->ItemIndex(), 0);
    // The up-down controls show the size truncated.
    EXPECT_EQ(d().Edit_SourceSize->text(), "12");
    EXPECT_EQ(d().Edit_SignificantDigits->text(), "6");
    EXPECT_FALSE(d().CheckBox_ShowMainToolbar->isChecked());
    EXPECT_TRUE(toolBar->isHidden());
    EXPECT_TRUE(d().CheckBox_AskDelWires->isChecked());
    EXPECT_FALSE(d().CheckBox_AskAbort->isChecked());
    EXPECT_TRUE(d().CheckBox_AskExitVELMOR->isChecked());
    EXPECT_TRUE(d().CheckBox_bCalculateHfield->isChecked());
    EXPECT_TRUE(d().CheckBox_bPlotResults->isChecked());
    EXPECT_FALSE(d().CheckBox_bShowSegments->isChecked());
    EXPECT_EQ(d().ColorDialog1.Color, 0x0000FFu);
    EXPECT_EQ(d().ColorDialog2.Color, 0x00FF00u);
}

// Each control is moved away from the value SetUp stored, so a setting that OK forgets to write
// keeps its old value and fails its check.
TEST_F(PreferencesDialog, OkStoresEveryControl)
{
    // Copied into a string because the block holds the text in place; a pointer into it would
    // later be compared with itself.
    const std::string lengthTextBefore = AppSettings.LengthUnitText;
    d().RadioGroup_WorkSpaceColor->SetItemIndex(0);
    d().RadioGroup_PenWidth->SetItemIndex(2);
    d().RadioGroup_FreqUnit->SetItemIndex(3);
    d().RadioGroup_LengthUnit->SetItemIndex(5);
    d().RadioGroup_RadiusUnit->SetItemIndex(4);
    d().RadioGroup_InducUnit->SetItemIndex(1);
    d().RadioGroup_CapacUnit->SetItemIndex(1);
    d().CheckBox_ShowMainToolbar->setChecked(true);
    d().CheckBox_AskDelWires->setChecked(false);
    d().CheckBox_AskAbort->setChecked(true);
    d().CheckBox_AskExitVELMOR->setChecked(false);
    d().Edit_SourceSize->setText("33.5");
    // The answer has to be queued before the click, since the click opens the chooser and takes
    // the colour from the responder.
    dialogs.QueueColor(0x123456);
    d().Button_SourceColor->click();
    dialogs.QueueColor(0x654321);
    d().Button_LoadColor->click();
    d().Edit_SignificantDigits->setText("9");
    d().CheckBox_bCalculateHfield->setChecked(false);
    d().CheckBox_bCloseCharts->setChecked(true);
    d().CheckBox_bPlotResults->setChecked(false);
    d().CheckBox_bShowSegments->setChecked(true);
    // Ticked in the same OK that reads "33.5": the size must still be read with the point.
    d().CheckBox_bCommaDecimal->setChecked(true);
    d().Button_OK->click();

    const AppSettingsBlock& s = AppSettings;
    EXPECT_EQ(d().result(), mrOk);
    EXPECT_EQ(s.BackgroundColor, 0x000000u);
    EXPECT_EQ(s.ForegroundColor, 0xFFFFFFu);
    EXPECT_EQ(s.PenWidth, 3);
    EXPECT_EQ(s.FrequencyUnitIndex, 3);
    EXPECT_EQ(s.LengthUnitIndex, 5);
    EXPECT_EQ(s.RadiusUnitIndex, 4);
    EXPECT_EQ(s.InductanceUnitIndex, 1);
    EXPECT_EQ(s.CapacitanceUnitIndex, 1);
    EXPECT_EQ(s.ShowMainToolbar, 1);
    // The owner is never shown, so isVisible would be false in either case; isHidden reads the
    // tool bar's own state.
    EXPECT_FALSE(toolBar->isHidden());
    EXPECT_EQ(s.AskDelWires, 0);
    EXPECT_EQ(s.AskAbort, 1);
    EXPECT_EQ(s.AskExit, 0);
    EXPECT_FLOAT_EQ(s.SourceSize, 33.5f);
    EXPECT_EQ(s.SourceColor, 0x123456u);
    EXPECT_EQ(s.LoadColor, 0x654321u);
    EXPECT_EQ(s.SignificantDigits, 9);
    EXPECT_EQ(s.CalculateHfield, 0);
    EXPECT_EQ(s.CloseCharts, 1);
    EXPECT_EQ(s.PlotResults, 0);
    EXPECT_EQ(s.ShowSegments, 1);
    EXPECT_EQ(s.CommaDecimal, 1);
    // The factors follow only when the opening command runs the setters.
    EXPECT_EQ(std::string(s.LengthUnitText), lengthTextBefore);
}

struct SizeCase {
    const char* text;
    bool accepted;
    float stored;
};

// The accepted range excludes 0 and includes 100. A refused size must leave the dialog open with
// one error message and no setting changed.
TEST_F(PreferencesDialog, SourceSizeMustLieAboveZeroAndAtMostHundred)
{
    const SizeCase cases[] = {
        {"100", true, 100.0f}, {"0.5", true, 0.5f},     {"1", true, 1.0f},
        {"0", false, 12.5f},   {"100.5", false, 12.5f}, {"-4", false, 12.5f},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.text);
        // All rows share one dialog, so the settings, the recorded messages and the result are put
        // back first; a leftover mrOk or message would otherwise decide the next row.
        AppSettings.SourceSize = 12.5f;
        AppSettings.PenWidth = 2;
        dialogs.shown.clear();
        d().setResult(mrNone);
        // A probe for partial stores: item 0 would store width 1, so a width still at 2 shows that
        // the size was checked before anything was written.
        d().RadioGroup_PenWidth->SetItemIndex(0);
        d().Edit_SourceSize->setText(QString::fromUtf8(c.text));
        d().Button_OK->click();
        EXPECT_FLOAT_EQ(AppSettings.SourceSize, c.stored);
        if (c.accepted) {
            EXPECT_EQ(d().result(), mrOk);
            EXPECT_TRUE(dialogs.shown.empty());
            EXPECT_EQ(AppSettings.PenWidth, 1);
        } else {
            EXPECT_EQ(d().result(), mrNone);
            // An ASSERT, because the lines below index the first message.
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, "Invalid Source Size.");
            EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
            EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::Ok);
            EXPECT_EQ(AppSettings.PenWidth, 2);  // nothing stored
        }
    }
}

struct DigitsCase {
    const char* text;
    std::int32_t stored;
};

// Unlike the size, the digits have no range check. The fraction is cut toward zero, so 7.9 gives 7
// and -3.5 gives -3, and 1e12 is held at the largest 32-bit integer.
TEST_F(PreferencesDialog, SignificantDigitsAreStoredTruncatedAsTyped)
{
    const DigitsCase cases[] = {
        {"7.9", 7}, {"40", 40}, {"1", 1}, {"-3.5", -3}, {"1e12", 2147483647}};
    for (const DigitsCase& c : cases) {
        SCOPED_TRACE(c.text);
        d().Edit_SignificantDigits->setText(QString::fromUtf8(c.text));
        d().Button_OK->click();
        EXPECT_EQ(AppSettings.SignificantDigits, c.stored);
    }
}

// In the last two rows the size 20 is valid and only the digits fail, so both texts must be
// converted before the first setting is written; otherwise SourceSize would become 20. An empty
// text counts as no number.
TEST_F(PreferencesDialog, TextThatIsNoNumberStoresNothing)
{
    struct Case {
        const char* size;
        const char* digits;
    };
    for (const Case& c : {Case{"abc", "6"}, Case{"20", "x7"}, Case{"20", ""}}) {
        SCOPED_TRACE(std::string(c.size) + " / " + c.digits);
        dialogs.shown.clear();
        d().setResult(mrNone);
        d().RadioGroup_WorkSpaceColor->SetItemIndex(0);
        d().RadioGroup_LengthUnit->SetItemIndex(0);
        d().Edit_SourceSize->setText(QString::fromUtf8(c.size));
        d().Edit_SignificantDigits->setText(QString::fromUtf8(c.digits));
        d().Button_OK->click();
        EXPECT_EQ(d().result(), mrNone);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(AppSettings.BackgroundColor, 0xFFFFFFu);
        EXPECT_EQ(AppSettings.LengthUnitIndex, 3);
        EXPECT_FLOAT_EQ(AppSettings.SourceSize, 12.5f);
        EXPECT_EQ(AppSettings.SignificantDigits, 6);
    }
}

TEST_F(PreferencesDialog, CancelRefillsTheControlsAndStoresNothing)
{
    AppSettings.SourceSize = 12.5f;
    d().RadioGroup_WorkSpaceColor->SetItemIndex(0);
    d().RadioGroup_CapacUnit->SetItemIndex(4);
    d().CheckBox_ShowMainToolbar->setChecked(true);
    d().CheckBox_bCloseCharts->setChecked(true);
    d().Edit_SourceSize->setText("80");
    d().Edit_SignificantDigits->setText("12");
    dialogs.QueueColor(0xABCDEF);
    d().Button_SourceColor->click();
    // The chooser changes only the dialog's colour; the setting would follow on OK, and Cancel
    // puts the stored colour back.
    EXPECT_EQ(d().ColorDialog1.Color, 0xABCDEFu);
    // Shown by hand, so that finding it hidden afterwards proves that Cancel applies the stored
    // ShowMainToolbar of 0 again.
    toolBar->setVisible(true);

    d().Button_Cancel->click();
    EXPECT_EQ(d().result(), mrCancel);
    EXPECT_EQ(AppSettings.BackgroundColor, 0xFFFFFFu);
    EXPECT_EQ(AppSettings.CapacitanceUnitIndex, 0);
    EXPECT_EQ(AppSettings.SourceColor, 0x0000FFu);
    EXPECT_EQ(d().RadioGroup_WorkSpaceColor->ItemIndex(), 1);
    EXPECT_EQ(d().RadioGroup_CapacUnit->ItemIndex(), 0);
    EXPECT_FALSE(d().CheckBox_ShowMainToolbar->isChecked());
    EXPECT_FALSE(d().CheckBox_bCloseCharts->isChecked());
    // Cancel writes the stored numbers as they are.
    EXPECT_EQ(d().Edit_SourceSize->text(), "12.5");
    EXPECT_EQ(d().Edit_SignificantDigits->text(), "6");
    EXPECT_EQ(d().ColorDialog1.Color, 0x0000FFu);
    EXPECT_TRUE(toolBar->isHidden());
}

TEST_F(PreferencesDialog, CancelledColourChooserKeepsTheColour)
{
    dialogs.QueueColorCancel();
    d().Button_LoadColor->click();
    EXPECT_EQ(d().ColorDialog2.Color, 0x00FF00u);
    ASSERT_EQ(dialogs.colorDialogs.size(), 1u);
    // The chooser must open on the current load colour.
    EXPECT_EQ(dialogs.colorDialogs[0].color, 0x00FF00u);
    // OK after a cancelled chooser stores the colour the dialog already had.
    d().Button_OK->click();
    EXPECT_EQ(AppSettings.LoadColor, 0x00FF00u);
}

}  // namespace
