// The Preferences command: wire recolouring, units, captions, LC labels, the
// unit redisplay of the main window's pages and the configuration file.
#include "main_window_fixture.h"
#include "modal_helpers.h"

#include "dialogs/curves/TForm_Helix.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/shapes/TForm_Disc.h"
#include "dialogs/shapes/TForm_Load.h"
#include "dialogs/shapes/TForm_Rotate.h"
#include "dialogs/shapes/TForm_Source.h"
#include "model/Wire.h"
#include "results/TForm_SelectFreq.h"
#include "settings/ConfigFile.h"
#include "settings/DisplayUnits.h"
#include "setup/TForm_Preferences.h"
#include "support/SettingsGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

using testsupport::WhenModal;

// Drives the main window's Preferences command through its real dialog and checks what it changes.
// A test puts known values into AppSettings, the Setup page or helper dialogs, and RunPreferences
// then sets the dialog's controls and presses OK or Cancel while the command runs. The results are
// read back from captions, edit fields, wire colours, the results grid and the configuration file.
// Some tests call UpdateUnitCaptions or UpdateLCUnitLabels directly, to check one rule without the
// whole command. AppSettings is global, so each test sets the entries its expected texts depend
// on.
class PreferencesCommand : public MainWindowTest {
protected:
    // Start has to come before the dialog is built, because the dialog is constructed on the
    // running window. RunPreferences clicks the buttons of this one instance, so the command must
    // show it and not a dialog of its own.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        prefs = std::make_unique<TForm_Preferences>(window.get());
    }

    // The dialog was built on the window, so it is destroyed first, while the window is still
    // there; the base class tears down the rest afterwards.
    void TearDown() override
    {
        prefs.reset();
        MainWindowTest::TearDown();
    }

    // Runs the command; `choose` sets the dialog's controls, then OK (or
    // Cancel) is clicked. The command itself: these tests put texts on the
    // Setup page that its action, which applies the page first, would refuse.
    void RunPreferences(const std::function<void(TForm_Preferences&)>& choose, bool ok = true)
    {
        // Armed before the command is started, since the modal dialog holds up that call until a
        // button closes it. The references captured here stay valid because the command returns
        // before this method does.
        WhenModal([&](QDialog&) {
            choose(*prefs);
            (ok ? prefs->Button_OK : prefs->Button_Cancel)->click();
        });
        window->Tools_PreferencesExecute();
    }

    // The form's label `name` (added while the form has none) with `text`.
    static QLabel* AddLabel(QWidget* form, const char* name, const char* text = "old")
    {
        // Looks the label up by object name, the same way the checks find it later. A new label
        // becomes a child of the form, which then owns it, so no test deletes one.
        auto* label = form->findChild<QLabel*>(QString::fromUtf8(name));
        if (label == nullptr) {
            label = new QLabel(form);
            label->setObjectName(QString::fromUtf8(name));
        }
        label->setText(QString::fromUtf8(text));
        return label;
    }

    // The form's combo box `name` (added with `items` while the form has
    // none) set to `index`.
    static QComboBox* AddCombo(QWidget* form, const char* name, const QStringList& items, int index)
    {
        auto* combo = form->findChild<QComboBox*>(QString::fromUtf8(name));
        // The items are added only to a box created here. A box the form already has keeps its own
        // list, and `index` then counts in that list; -1 leaves nothing selected.
        if (combo == nullptr) {
            combo = new QComboBox(form);
            combo->setObjectName(QString::fromUtf8(name));
            combo->addItems(items);
        }
        combo->setCurrentIndex(index);
        return combo;
    }

    // A file that is missing or cannot be opened gives the same empty array as an empty file, so
    // callers use isEmpty() to tell that nothing was written.
    QByteArray ConfigBytes() const
    {
        QFile f(QDir(Folder()).filePath("velmor.cfg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    testsupport::SettingsGuard settings;
    std::unique_ptr<TForm_Preferences> prefs;
};

// Covers the captions of open dialogs and of the main window in one run. Length and radius get
// different units, in and mm, so a caption built from the wrong one of the two shows up.
TEST_F(PreferencesCommand, UnitCaptionsFollowTheNewUnits)
{
    TForm_Helix helix(window.get());
    AddLabel(&helix, "Label_Pitch");
    AddLabel(&helix, "Label_Thickness");
    TForm_Disc disc(window.get());
    AddCombo(&disc, "ComboBox_Section", {"Circular", "Flat", "Rectangular"}, 2);
    AddLabel(&disc, "Label_r1");
    AddLabel(&disc, "Label_r2");
    TForm_Line line(window.get());
    AddCombo(&line, "ComboBox_Options", {"2 Points", "Start - Direction - Length"}, 1);
    AddLabel(&line, "Label_From");
    // With the direction option chosen this label names angles, which have no length unit, so the
    // text set here has to survive the command.
    AddLabel(&line, "Label_To", "Direction Angles [deg]");
    TForm_Rotate rotate(window.get());
    auto* center = rotate.findChild<QGroupBox*>(QStringLiteral("GroupBox_RotCenter"));
    if (center == nullptr) {
        center = new QGroupBox(&rotate);
        center->setObjectName(QStringLiteral("GroupBox_RotCenter"));
    }
    center->setTitle(QStringLiteral(" Rotation Center [m] "));
    // With this coordinate system only the first axis is a length; the other two are angles. Only
    // the X title may therefore change, and the "keep" texts show whether Y or Z was touched.
    window->Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(2);
    window->Setup->ControlsForTests().GroupBox_Y->setTitle(QStringLiteral("keep Y"));
    window->Setup->ControlsForTests().GroupBox_Z->setTitle(QStringLiteral("keep Z"));

    RunPreferences([](TForm_Preferences& p) {
        p.RadioGroup_LengthUnit->SetItemIndex(4);  // in
        p.RadioGroup_RadiusUnit->SetItemIndex(1);  // mm
    });

    struct Case {
        QWidget* form;
        const char* control;
        const char* caption;
    };
    // The texts are compared character by character, so the leading and double blanks in some
    // captions are part of what is expected.
    const Case cases[] = {
        {&helix, "Label_Pitch", "Pitch [in]"},
        {&helix, "Label_Thickness", "Thickness  [mm]"},
        {&disc, "Label_r1", "a  [mm]"},
        {&disc, "Label_r2", "t  [mm]"},
        {&line, "Label_From", "Start Point [in]"},
        {&line, "Label_To", "Direction Angles [deg]"},
        {window.get(), "Label_FarFieldOrigin", "Origin [in]"},
        {window.get(), "Label_NearFieldOrigin", "Origin [in]"},
        {window.get(), "Label_Distance", "Distance [in]"},
        {window.get(), "Label_GHeight", " Position [in]"},
        {window.get(), "Label_RadialsRadius", " Wire Radius [mm]"},
        {window.get(), "Label_WLUnit", "in"},
        {window.get(), "Label_Line_m3", "in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto* label = c.form->findChild<QLabel*>(QString::fromUtf8(c.control));
        // Ends the test when a label is missing, as the next line would go through a null pointer.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(center->title(), " Rotation Center [in] ");
    EXPECT_EQ(window->Setup->ControlsForTests().GroupBox_X->title(), " R [in] ");
    EXPECT_EQ(window->Setup->ControlsForTests().GroupBox_Y->title(), "keep Y");
    EXPECT_EQ(window->Setup->ControlsForTests().GroupBox_Z->title(), "keep Z");
}

TEST_F(PreferencesCommand, SectionAndOptionRulesPickTheCaptionsOfTheChoice)
{
    TForm_Line line(window.get());
    QComboBox* section =
        AddCombo(&line, "ComboBox_Section",
                 {"Circular", "Square", "Flat", "Elliptical", "Rectangular", "Triangular"}, 0);
    QComboBox* options =
        AddCombo(&line, "ComboBox_Options", {"2 Points", "Start - Direction - Length"}, 0);
    QLabel* r1 = AddLabel(&line, "Label_r1");
    QLabel* r2 = AddLabel(&line, "Label_r2");
    QLabel* from = AddLabel(&line, "Label_From");
    QLabel* to = AddLabel(&line, "Label_To");
    // Only the unit texts are set here, without the dialog or the unit indices; the captions are
    // expected to carry exactly these texts.
    CopySettingText(AppSettings.LengthUnitText, "ft");
    CopySettingText(AppSettings.RadiusUnitText, "um");

    struct Case {
        int section;
        int option;
        const char* r1;
        const char* r2;
        const char* from;
        const char* to;
    };
    // "old" marks a label the choice must leave alone. Section 0 captions only r1, while 3 and 4
    // caption both radii. Option 1 leaves Label_To alone, and with no option chosen (-1) it is
    // Label_From that stays while Label_To is still written.
    const Case cases[] = {
        {0, 0, "a  [um]", "old", "From Point [ft]", "To Point [ft]"},
        {1, 1, "w  [um]", "old", "Start Point [ft]", "old"},
        {3, 0, "a  [um]", "b  [um]", "From Point [ft]", "To Point [ft]"},
        {4, 0, "w  [um]", "t  [um]", "From Point [ft]", "To Point [ft]"},
        {5, -1, "w  [um]", "old", "old", "To Point [ft]"},
        {-1, 1, "old", "old", "Start Point [ft]", "old"},
    };
    for (const Case& c : cases) {
        // Gives each row its own number in a failure message: section 5 with option -1 shows as
        // 49, section -1 with option 1 as -9.
        SCOPED_TRACE(c.section * 10 + c.option);
        // Reset for every row; otherwise a caption left by the row before could pass for one
        // written now, or hide that a label was wrongly kept.
        for (QLabel* l : {r1, r2, from, to})
            l->setText(QStringLiteral("old"));
        section->setCurrentIndex(c.section);
        options->setCurrentIndex(c.option);
        window->UpdateUnitCaptions();
        EXPECT_EQ(r1->text(), QString::fromUtf8(c.r1));
        EXPECT_EQ(r2->text(), QString::fromUtf8(c.r2));
        EXPECT_EQ(from->text(), QString::fromUtf8(c.from));
        EXPECT_EQ(to->text(), QString::fromUtf8(c.to));
    }
}

// UpdateUnitCaptions handles lengths and radii only. The frequency label is rewritten by the
// command's redisplay and the capacitance label by UpdateLCUnitLabels, so marker texts in both
// must survive this call.
TEST_F(PreferencesCommand, UnitCaptionsLeaveFrequencyAndLcLabelsAlone)
{
    window->Setup->ControlsForTests().Label_SingleFreq->setText(QStringLiteral("freq"));
    window->Label_CstrayUnit->setText(QStringLiteral("cap"));
    CopySettingText(AppSettings.FrequencyUnitText, "GHz");
    CopySettingText(AppSettings.CapacitanceUnitText, "nF");
    window->UpdateUnitCaptions();
    EXPECT_EQ(window->Setup->ControlsForTests().Label_SingleFreq->text(), "freq");
    EXPECT_EQ(window->Label_CstrayUnit->text(), "cap");
}

TEST_F(PreferencesCommand, LcUnitLabelsFollowTheDialogsKinds)
{
    TForm_Load load(window.get());
    TForm_Source source(window.get());
    struct Case {
        int loadKind;
        int sourceKind;
        const char* loadLabel;
        const char* sourceLabel;
    };
    // In both dialogs kind 0 shows the inductance unit, kind 1 the capacitance unit, and kind 2
    // leaves the label as it is. The rows pair different kinds, so a label that followed the other
    // dialog's choice would fail.
    const Case cases[] = {
        {2, 1, "keep", "nF"},
        {0, 0, "mH", "mH"},
        {1, 2, "nF", "keep"},
    };
    AppSettings.CapacitanceUnitIndex = 1;
    AppSettings.InductanceUnitIndex = 3;
    // Writing an index does not by itself change the unit in use; these two calls take the new
    // indices over, here as nF and mH.
    SetCapacitanceUnit();
    SetInductanceUnit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadLabel);
        load.RadioGroup_Type->SetItemIndex(c.loadKind);
        source.RadioGroup_Load->SetItemIndex(c.sourceKind);
        // Set after the radio groups, so that whatever the label shows at the check was written by
        // UpdateLCUnitLabels and not by the change of kind.
        load.Label_LCUnit->setText(QStringLiteral("keep"));
        source.Label_LCUnit->setText(QStringLiteral("keep"));
        window->UpdateLCUnitLabels();
        EXPECT_EQ(load.Label_LCUnit->text(), QString::fromUtf8(c.loadLabel));
        EXPECT_EQ(source.Label_LCUnit->text(), QString::fromUtf8(c.sourceLabel));
        // The main window's own label shows the capacitance unit in every row, whatever the
        // dialogs have chosen.
        EXPECT_EQ(window->Label_CstrayUnit->text(), "nF");
    }
}

TEST_F(PreferencesCommand, CancelLeavesSettingsCaptionsAndConfigurationFile)
{
    // Writes a file to compare with. Without it both readings would be empty, and the comparison
    // at the end would prove nothing.
    ASSERT_TRUE(SaveConfiguration());
    const QByteArray before = ConfigBytes();
    ASSERT_FALSE(before.isEmpty());
    const QString origin = window->Setup->ControlsForTests().Label_FarFieldOrigin->text();
    const QString edit = window->Setup->ControlsForTests().Edit_X0->text();
    const AppSettingsBlock stored = AppSettings;

    // Answers the colour dialog that the click on Button_SourceColor opens inside the command, so
    // it must be queued beforehand.
    dialogs.QueueColor(0x112233);
    RunPreferences(
        [](TForm_Preferences& p) {
            p.RadioGroup_LengthUnit->SetItemIndex(5);
            // Flips between the two choices 0 and 1, so the control really changes whatever the
            // stored background is.
            p.RadioGroup_WorkSpaceColor->SetItemIndex(1 - p.RadioGroup_WorkSpaceColor->ItemIndex());
            p.Button_SourceColor->click();
            p.CheckBox_bShowSegments->setChecked(!p.CheckBox_bShowSegments->isChecked());
        },
        false);

    EXPECT_EQ(ConfigBytes(), before);
    EXPECT_EQ(window->Setup->ControlsForTests().Label_FarFieldOrigin->text(), origin);
    EXPECT_EQ(window->Setup->ControlsForTests().Edit_X0->text(), edit);
    EXPECT_EQ(AppSettings.LengthUnitIndex, stored.LengthUnitIndex);
    EXPECT_EQ(AppSettings.BackgroundColor, stored.BackgroundColor);
    EXPECT_EQ(AppSettings.SourceColor, stored.SourceColor);
    EXPECT_EQ(AppSettings.ShowSegments, stored.ShowSegments);
    // Cancel must also put the dialog's own controls back, or the abandoned choice would show at
    // the next opening and be taken by its OK.
    EXPECT_EQ(prefs->RadioGroup_LengthUnit->ItemIndex(), stored.LengthUnitIndex);
}

TEST_F(PreferencesCommand, NewBackgroundRecoloursWiresOfItsColourAndSavesTheFile)
{
    AppSettings.BackgroundColor = 0x000000;
    AppSettings.ForegroundColor = 0xFFFFFF;
    // Makes the dialog agree with the black background set above, so that choosing 1 below is a
    // real change.
    prefs->RadioGroup_WorkSpaceColor->SetItemIndex(0);
    AddWire();
    AddWire();
    AddWire();
    // The list is chained in the order the wires were added. These pointers are read again after
    // the command, which may recolour wires but must not replace them.
    Wire* white = ModelWireList->Head();
    Wire* red = white->Next;
    Wire* black = red->Next;
    white->Color = 0xFFFFFF;
    red->Color = 0x0000FF;
    black->Color = 0x000000;
    // No file may exist yet, so the non-empty bytes found after OK show that the command wrote it.
    ASSERT_FALSE(QFile::exists(QDir(Folder()).filePath("velmor.cfg")));

    RunPreferences([](TForm_Preferences& p) { p.RadioGroup_WorkSpaceColor->SetItemIndex(1); });

    EXPECT_EQ(AppSettings.BackgroundColor, 0xFFFFFFu);
    // This wire had the colour of the new background and would have become invisible, so it turns
    // black; the red one differs from the background and keeps its colour.
    EXPECT_EQ(white->Color, 0x000000u);
    EXPECT_EQ(red->Color, 0x0000FFu);
    EXPECT_EQ(black->Color, 0x000000u);
    EXPECT_FALSE(ConfigBytes().isEmpty());

    // An OK without a change of background turns only wires of the
    // background colour (white now) black.
    white->Color = 0xFFFFFF;
    RunPreferences([](TForm_Preferences&) {});
    EXPECT_EQ(white->Color, 0x000000u);
    EXPECT_EQ(red->Color, 0x0000FFu);
}

TEST_F(PreferencesCommand, RedisplayShowsStoredValuesInTheNewUnits)
{
    AppSettings.Att1 = 3.0;  // dB per 100 m
    AppSettings.FarFieldDistance = 0.3048;
    AppSettings.RadialRadius = 0.001;
    RunPreferences([](TForm_Preferences& p) {
        p.RadioGroup_LengthUnit->SetItemIndex(5);  // ft
        p.RadioGroup_RadiusUnit->SetItemIndex(2);  // cm
        p.RadioGroup_FreqUnit->SetItemIndex(3);    // GHz
    });
    EXPECT_EQ(window->Edit_Att1->text(), "0.9144");
    EXPECT_EQ(window->Setup->ControlsForTests().Edit_Distance->text(), "1");
    EXPECT_EQ(window->Setup->ControlsForTests().Edit_RadialsRadius->text(), "0.1");
    EXPECT_EQ(window->Setup->ControlsForTests().Label_SingleFreq->text(), "GHz");
    EXPECT_EQ(window->Setup->ControlsForTests().GroupBox_List->title(), " Frequency List [GHz] ");
    EXPECT_EQ(window->Label_LineFreqUnit->text(), "GHz");
    EXPECT_EQ(window->StringGrid_Results->Cells(1, 1), "          GHz");
    EXPECT_EQ(window->Label_ChartFreq->text(), "GHz");
}

TEST_F(PreferencesCommand, FrequencyModesKeepWhatTheirModeDoesNotShow)
{
    struct Case {
        int mode;
        int linLog;
        const char* memo;
        const char* single;
        const char* step;
        const char* xFreq;
    };
    // Mode 0 fills the single field (300e6 Hz is 0.3 GHz) and empties the list; modes 1 and 2 fill
    // the list and leave the single field alone. A linear step is a frequency, so 10e6 shows as
    // 0.01, while a logarithmic step is a plain factor: 1.5 stays 1.5 and its label reads "Times".
    const Case cases[] = {
        {0, 0, "", "0.3", "0.01", "GHz"},
        {1, 0, "0.1\n0.2", "keep", "0.01", "GHz"},
        {2, 1, "0.1\n0.2", "keep", "1.5", "Times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        AppSettingsBlock& s = AppSettings;
        // Each pass ends in GHz, so the unit is set back here to make the choice of index 3 a
        // change again.
        s.FrequencyUnitIndex = 2;
        SetFrequencyUnit();
        s.FrequencyMode = c.mode;
        s.Frequencies =
            c.mode == 0 ? std::vector<double>{300e6} : std::vector<double>{100e6, 200e6};
        // The count is stored apart from the vector and has to be kept equal to its size by hand.
        s.FrequencyCount = static_cast<std::uint16_t>(s.Frequencies.size());
        s.FreqStep = c.linLog == 1 ? 1.5 : 10e6;
        window->Setup->ControlsForTests().RadioGroup_LinLog->SetItemIndex(c.linLog);
        window->Setup->ControlsForTests().Edit_FreqSingle->setText(QStringLiteral("keep"));
        window->Setup->ControlsForTests().Memo_FreqList->setPlainText(QStringLiteral("old"));
        RunPreferences([](TForm_Preferences& p) { p.RadioGroup_FreqUnit->SetItemIndex(3); });
        EXPECT_EQ(window->Setup->ControlsForTests().Memo_FreqList->toPlainText(),
                  QString::fromUtf8(c.memo));
        EXPECT_EQ(window->Setup->ControlsForTests().Edit_FreqSingle->text(),
                  QString::fromUtf8(c.single));
        EXPECT_EQ(window->Setup->ControlsForTests().Edit_FreqStep->text(),
                  QString::fromUtf8(c.step));
        EXPECT_EQ(window->Setup->ControlsForTests().Label_xFreq->text(),
                  QString::fromUtf8(c.xFreq));
    }
}

TEST_F(PreferencesCommand, NearFieldAxesFollowTheCoordinateSystem)
{
    AppSettingsBlock& s = AppSettings;
    s.NearXStart = 1.0;
    s.NearYStart = 3.141592653589793;
    s.NearZStart = 3.141592653589793 / 2.0;
    struct Case {
        int system;
        const char* x;
        const char* y;
        const char* z;
    };
    // The same stored numbers are read as lengths or as angles. As a length in cm, pi shows as
    // 314.159265358979; as an angle it shows as 180 degrees. System 0 has three lengths, system 1
    // turns Y into an angle, system 2 Y and Z, and with no system chosen the fields are not
    // written.
    const Case cases[] = {
        {0, "100", "314.159265358979", "157.07963267949"},
        {1, "100", "180", "157.07963267949"},
        {2, "100", "180", "90"},
        {-1, "keep", "keep", "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        window->Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(c.system);
        for (QLineEdit* e : {window->Setup->ControlsForTests().Edit_Xstart,
                             window->Setup->ControlsForTests().Edit_Ystart,
                             window->Setup->ControlsForTests().Edit_Zstart})
            e->setText(QStringLiteral("keep"));
        // From the second pass on this unit is already the current one, yet the fields must be
        // written again, so the redisplay may not depend on a change of unit.
        RunPreferences([](TForm_Preferences& p) { p.RadioGroup_LengthUnit->SetItemIndex(2); });
        EXPECT_EQ(window->Setup->ControlsForTests().Edit_Xstart->text(), QString::fromUtf8(c.x));
        EXPECT_EQ(window->Setup->ControlsForTests().Edit_Ystart->text(), QString::fromUtf8(c.y));
        EXPECT_EQ(window->Setup->ControlsForTests().Edit_Zstart->text(), QString::fromUtf8(c.z));
    }
}

TEST_F(PreferencesCommand, ResultsGridWithMoreRowsThanFrequenciesKeepsItsColumn)
{
    AppSettings.Frequencies = {100e6};
    AppSettings.FrequencyCount = 1;
    // Rows 0 and 1 are not frequency rows, so one frequency needs three rows. With four the grid
    // does not match the settings, and its column must stay as it is, unit cell included.
    window->StringGrid_Results->SetRowCount(4);
    window->StringGrid_Results->SetCells(1, 1, QStringLiteral("unit"));
    window->StringGrid_Results->SetCells(1, 2, QStringLiteral("100"));
    window->StringGrid_Results->SetCells(1, 3, QStringLiteral("200"));
    RunPreferences([](TForm_Preferences& p) { p.RadioGroup_FreqUnit->SetItemIndex(1); });
    EXPECT_EQ(window->StringGrid_Results->Cells(1, 1), "unit");
    EXPECT_EQ(window->StringGrid_Results->Cells(1, 2), "100");

    // Now the rows match the single frequency, and the column is rewritten: 100e6 Hz shows as 0.1
    // under GHz.
    window->StringGrid_Results->SetRowCount(3);
    RunPreferences([](TForm_Preferences& p) { p.RadioGroup_FreqUnit->SetItemIndex(3); });
    EXPECT_EQ(window->StringGrid_Results->Cells(1, 1), "          GHz");
    EXPECT_EQ(window->StringGrid_Results->Cells(1, 2), "0.1");
}

TEST_F(PreferencesCommand, SelectFrequencyLabelNamesTheNewUnit)
{
    // Exists before the command runs, because it is the label of a dialog already built that has
    // to follow the unit.
    TForm_SelectFreq select(window.get());
    RunPreferences([](TForm_Preferences& p) { p.RadioGroup_FreqUnit->SetItemIndex(1); });
    EXPECT_EQ(select.Label_SelectFreq->text(), "Select Frequency [KHz]");
}

// Apply reads the Setup page's texts back into the settings. If a text redisplayed in other units
// came back as a different value, Apply would take it for an edit and drop the results, so the
// redisplay must survive the round trip.
TEST_F(PreferencesCommand, ApplyRightAfterTheRedisplayDropsNoResults)
{
    AddWire();
    ChangeSetup(*window, [](SetupValues& v) { v.NGF = true; });
    // Stores the changed option first, so that the Apply after the redisplay has no pending edit
    // of its own to find.
    ASSERT_TRUE(window->ApplyConfiguration(nullptr));
    // Code 0 clears the results, then 1 marks the currents and 2 the far field as done; the
    // clearing has to come first.
    for (std::uint32_t code : {0u, 1u, 2u})
        window->UpdateResultsState(code);
    AppSettings.NgfReady = 1;
    RunPreferences([](TForm_Preferences& p) {
        p.RadioGroup_LengthUnit->SetItemIndex(5);
        p.RadioGroup_FreqUnit->SetItemIndex(1);
    });
    EXPECT_TRUE(window->ApplyConfiguration(nullptr));
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.FarFieldDone, 1);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
