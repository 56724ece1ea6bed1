/*
 * Drives the cable type list the way a user does and checks what each choice does to the feeder
 * page: the preset texts, which edits are enabled, which group of loss edits is shown, and the
 * cable type stored in AppSettings. A choice first writes its texts and then reaches the settings
 * through the line calculation, which the feeder gate can hold back. The tests therefore look at
 * the widgets and the settings separately. Each test starts from the default settings on freshly
 * built pages.
 */
#include "calculator_test_support.h"

#include "model/CableTypes.h"
#include "settings/DisplayUnits.h"

#include <QLabel>

namespace {

// Enabled states of the nine line edits, in the order Z0, velocity factor,
// Att1, Att2, AttFreq1, AttFreq2, K0, K1, K2.
using Enabled = std::array<bool, 9>;

// The order here must match the one given for Enabled, as the tables below compare by position.
// Hidden edits are read too, since a widget keeps its enabled state while hidden.
std::array<bool, 9> EnabledStates(const CalculatorPages& p)
{
    return {p.Edit_NominalZ0->isEnabled(), p.Edit_VelocityFactor->isEnabled(),
            p.Edit_Att1->isEnabled(),      p.Edit_Att2->isEnabled(),
            p.Edit_AttFreq1->isEnabled(),  p.Edit_AttFreq2->isEnabled(),
            p.Edit_LineK0->isEnabled(),    p.Edit_LineK1->isEnabled(),
            p.Edit_LineK2->isEnabled()};
}

}  // namespace

TEST_F(CalculatorPagesTest, CableListHoldsTheNamesInTableOrder)
{
    // Stops the test on a wrong count, since the last row looked up, 168, exists only with 169
    // items. The names are compared exactly, including the trailing space of row 15.
    ASSERT_EQ(pages->ComboBox_CableType->count(), 169);
    EXPECT_EQ(pages->ComboBox_CableType->itemText(0), "Custom lossless line");
    EXPECT_EQ(pages->ComboBox_CableType->itemText(5), "1/2\" 50 Ohm Hardline");
    EXPECT_EQ(pages->ComboBox_CableType->itemText(15), "551 Wireman LL ice/snow ");
    EXPECT_EQ(pages->ComboBox_CableType->itemText(168), "WestFlex 103");
}

TEST_F(CalculatorPagesTest, CableChoiceWritesThePresetsAndEnablesByRowClass)
{
    struct Case {
        int row;
        int frequencyUnit;  // 1 KHz, 2 MHz
        // Pointers to members let the table name an edit without a pages object; each is applied
        // to the current pages in the loop. Edits not listed for a row go unchecked.
        std::vector<std::pair<QLineEdit * CalculatorPages::*, const char*>> texts;
        Enabled enabled;
        // True where the K0 to K2 edits take the place of the attenuation edits.
        bool kSet;
    };
    // The cases run in turn on the same pages, so each also starts from the state the one before
    // left. Rows below 5 leave some edits open to the user, while rows 7, 9 and 33 lock all nine.
    // Row 1 runs in KHz, so its frequencies read 1000 and 100000, where row 0 in MHz reads 1 and
    // 100.
    const Case cases[] = {
        {0,
         2,
         {{&CalculatorPages::Edit_NominalZ0, "50"},
          {&CalculatorPages::Edit_VelocityFactor, "1"},
          {&CalculatorPages::Edit_AttFreq1, "1"},
          {&CalculatorPages::Edit_AttFreq2, "100"},
          {&CalculatorPages::Edit_Att1, "0"},
          {&CalculatorPages::Edit_Att2, "0"}},
         {true, true, false, false, false, false, false, false, false},
         false},
        {1,
         1,
         {{&CalculatorPages::Edit_VelocityFactor, "0.65"},
          {&CalculatorPages::Edit_AttFreq1, "1000"},
          {&CalculatorPages::Edit_AttFreq2, "100000"},
          {&CalculatorPages::Edit_Att1, "0.1"},
          {&CalculatorPages::Edit_Att2, "1"}},
         {true, true, true, true, true, true, false, false, false},
         false},
        {2,
         2,
         {{&CalculatorPages::Edit_NominalZ0, "50"},
          {&CalculatorPages::Edit_VelocityFactor, "0.66"},
          {&CalculatorPages::Edit_LineK0, "0"},
          {&CalculatorPages::Edit_LineK1, "1E-6"},
          {&CalculatorPages::Edit_LineK2, "5E-12"}},
         {true, true, false, false, false, false, true, true, true},
         true},
        {4,
         2,
         {{&CalculatorPages::Edit_NominalZ0, "75"}},
         {false, true, false, false, false, false, false, false, false},
         false},
        {7,
         2,
         {{&CalculatorPages::Edit_NominalZ0, "50.2"}, {&CalculatorPages::Edit_Att2, "1.961"}},
         {false, false, false, false, false, false, false, false, false},
         false},
        {9,
         2,
         {{&CalculatorPages::Edit_LineK1, "5.834E-6"},
          {&CalculatorPages::Edit_LineK2, "3.305E-11"}},
         {false, false, false, false, false, false, false, false, false},
         true},
        {33,
         2,
         {{&CalculatorPages::Edit_VelocityFactor, "0.8"},
          {&CalculatorPages::Edit_LineK0, "0.00356214"},
          {&CalculatorPages::Edit_LineK1, "0.0000119201"},
          {&CalculatorPages::Edit_LineK2, "9.80971E-12"}},
         {false, false, false, false, false, false, false, false, false},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        AppSettings.FrequencyUnitIndex = c.frequencyUnit;
        // The unit must be in force before the choice, because the frequency presets are written
        // as text in the current unit.
        SetFrequencyUnit(AppSettings);
        Choose(pages->ComboBox_CableType, c.row);
        for (const auto& [edit, text] : c.texts)
            EXPECT_EQ((pages.get()->*edit)->text().toStdString(), text);
        EXPECT_EQ(EnabledStates(*pages), c.enabled);
        // One or two widgets stand for each group; the K group and the attenuation group must
        // never be shown together.
        EXPECT_EQ(Shown(pages->Edit_LineK1), c.kSet);
        EXPECT_EQ(Shown(pages->Label_LineK2), c.kSet);
        EXPECT_EQ(Shown(pages->Edit_Att1), !c.kSet);
        EXPECT_EQ(Shown(pages->Label_at2), !c.kSet);
        EXPECT_EQ(Shown(pages->Label_LineFreq1Unit), !c.kSet);
        EXPECT_EQ(AppSettings.CableType, c.row);
    }
}

TEST_F(CalculatorPagesTest, NamedCablesEnableNoEdit)
{
    // Rows from 5 on are the named cables. The asserts stop at the first bad row rather than
    // reporting the same fault for each one after it.
    for (int row = 5; row < CableTypeCount; ++row) {
        Choose(pages->ComboBox_CableType, row);
        const Enabled none{};
        ASSERT_EQ(EnabledStates(*pages), none) << row;
        ASSERT_EQ(AppSettings.CableType, row) << row;
    }
}

// Leaving the loss curve keeps its texts hidden; going back writes the
// row's presets again.
TEST_F(CalculatorPagesTest, HiddenLossCurveKeepsItsTexts)
{
    Choose(pages->ComboBox_CableType, 1);
    // Replaces the preset 0.1 with a value of the user's own, so that a kept text can be told from
    // a rewritten one.
    pages->Edit_Att1->setText(QStringLiteral("0.3"));
    Choose(pages->ComboBox_CableType, 40);
    EXPECT_EQ(pages->Edit_Att1->text(), "0.3");
    // The setting keeps the user's 0.3 as well, although row 40 is now the chosen cable.
    EXPECT_DOUBLE_EQ(AppSettings.Att1, 0.3);
    Choose(pages->ComboBox_CableType, 1);
    // The preset wins over the user's earlier 0.3, which is not brought back.
    EXPECT_EQ(pages->Edit_Att1->text(), "0.1");
}

// The other row of an equal pair changes no text; the choice still reaches
// the settings, so a save stores the cable shown.
TEST_F(CalculatorPagesTest, EqualPairChoiceStoresTheNewCableType)
{
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // others take it over.
    for (const auto& [first, second] : {std::pair{23, 167}, {110, 114}, {126, 130}}) {
        SCOPED_TRACE(first);
        Choose(pages->ComboBox_CableType, first);
        EXPECT_EQ(AppSettings.CableType, first);
        // Taken after the first choice, so the comparison below shows that both rows of the pair
        // give the same characteristic impedance.
        const QString zc = pages->Edit_CharacteristicZ0->text();
        Choose(pages->ComboBox_CableType, second);
        EXPECT_EQ(AppSettings.CableType, second);
        EXPECT_EQ(pages->Edit_CharacteristicZ0->text(), zc);
    }
}

// Writing the presets runs the calculation per changed text and never with
// the gate closed.
TEST_F(CalculatorPagesTest, CableChoiceWithTheGateClosedCalculatesNothing)
{
    pages->SetFeederGate(false);
    Choose(pages->ComboBox_CableType, 2);
    // The preset text is written even with the gate closed; only the calculation is held back, so
    // the settings and the result still belong to row 0.
    EXPECT_EQ(pages->Edit_LineK1->text(), "1E-6");
    EXPECT_EQ(AppSettings.CableType, 0);
    EXPECT_EQ(pages->Edit_CharacteristicZ0->text(), "50 + j 0");
    pages->SetFeederGate(true);
    // The calculation is asked for explicitly after the gate opens, and it takes the row from the
    // list as it now stands.
    pages->Action_LineCalculateExecute();
    EXPECT_EQ(AppSettings.CableType, 2);
    // Row 2 has the same nominal 50 as row 0, so the changed result comes from its other presets.
    EXPECT_NE(pages->Edit_CharacteristicZ0->text(), "50 + j 0");
}
