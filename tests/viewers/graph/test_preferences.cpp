// The preferences dialog, opened through Edit "Preferences..." and driven
// through its controls: what it shows, what OK applies and saves, the
// checks before anything is applied, Cancel, the title font and the unit
// boxes.
#include "graph_test_support.h"

#include "viewers/graph/TForm_Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <vector>

using namespace graphtest;

namespace {

// StartWithPlot has to come before Run, because Run works on the global Form_Preferences, which is
// used here once StartWithPlot has made the dialog. Checks on the controls belong in the callback
// given to Run; checks on the outcome come after Run returns.
class Preferences : public ViewerTest {
protected:
    // Starts the viewer with a hand-over plot of `kind` and its dialog.
    void StartWithPlot(std::int32_t kind)
    {
        // The plot file has to be in place before Start, since the viewer takes its hand-over plot
        // while starting.
        WriteBytes(Path("Zavuz.tmp"), SamplePlot(kind));
        Start();
        // The pointer is not kept: the tests reach the dialog through Form_Preferences.
        new TForm_Preferences(window.get());
    }

    // Runs the Preferences command; `act` works the dialog and must close it.
    void Run(const std::function<void(TForm_Preferences&)>& act)
    {
        // The global is copied into a local so that the timer callback holds its own pointer,
        // along with its own copy of `act`.
        TForm_Preferences* f = Form_Preferences;
        // The callback is queued before the command is triggered because the command does not
        // return until the dialog closes; queued afterwards, it would never get to work the open
        // dialog. Naming f as the context object drops the call if the dialog is destroyed first.
        QTimer::singleShot(0, f, [f, act] {
            act(*f);
            // A callback may leave the dialog open, as one does after a refused OK or when it
            // merely reads controls. Cancel then ends the dialog so that the trigger below can
            // return and the test goes on.
            if (f->isVisible())
                f->Button_Cancel->click();
        });
        window->Preferences1->trigger();
    }

    // Reads the dB depth straight from the settings file, so a test can tell a saved value from
    // one merely held in DbDepth. A file too short to hold the field gives 0.0, which none of the
    // expected depths equals.
    double StoredDepth()
    {
        const std::string bytes = ReadBytes(Path("vl_graph.cfg"));
        double depth = 0.0;
        // The depth is the 8-byte double at offset 11, behind a 6-byte tag, a 2-byte number and
        // three single bytes. It ends at byte 18, hence at least 19 bytes. The copy goes through
        // memcpy because offset 11 is not aligned for a double.
        if (bytes.size() >= 19)
            std::memcpy(&depth, bytes.data() + 11, 8);
        return depth;
    }
};

TEST_F(Preferences, OpensWithTheSettingsInItsControls)
{
    StartWithPlot(1);
    // The caption is set on the chart itself, so finding it in Edit_Xlabel below shows that the
    // dialog reads the chart's present caption.
    window->Chart1->SetAxisTitle(ChartAxis::Bottom, "Frequency [MHz]");
    // The flag proves that the callback ran. Without it, a dialog that never opened would skip the
    // checks inside and the test would still pass.
    bool seen = false;
    Run([&](TForm_Preferences& f) {
        seen = true;
        EXPECT_EQ(f.windowTitle(), "Preferences");
        EXPECT_EQ(f.Edit_PlotTitle->text(), "Current vs. Frequency");
        EXPECT_EQ(f.Edit_Xlabel->text(), "Frequency [MHz]");
        // The depth is held as a positive number, 50.0, but shown as a level below the maximum, so
        // the box reads -50.
        EXPECT_EQ(f.Edit_MindB->text(), "-50");
        EXPECT_EQ(f.ComboBox_Scales->currentText(), "LinX - LinY");
        EXPECT_TRUE(f.CheckBox_Background->isChecked());
        EXPECT_TRUE(f.CheckBox_ThickLine->isChecked());
        EXPECT_TRUE(f.CheckBox_GridX->isChecked());
        EXPECT_TRUE(f.CheckBox_GridY->isChecked());
        EXPECT_TRUE(f.CheckBox_Plot2->isChecked());
        EXPECT_FALSE(f.CheckBox_Points->isChecked());
        EXPECT_FALSE(f.CheckBox_Marks->isChecked());
        EXPECT_FALSE(f.CheckBox_EqualScales->isChecked());
        EXPECT_EQ(f.Edit_DrawEvery->text(), "1");
        EXPECT_EQ(f.UpDown_DrawEvery->Position(), 1);
        EXPECT_EQ(f.ComboBox_XUnit->currentText(), "MHz");
        EXPECT_EQ(f.ComboBox_YUnit->currentText(), "A");
    });
    EXPECT_TRUE(seen);
    // The callback presses no button, so Run closed the dialog with Cancel: opening and cancelling
    // must not write a settings file.
    EXPECT_FALSE(QFile::exists(Path("vl_graph.cfg")));
}

TEST_F(Preferences, DepthIsTakenByItsMagnitudeAndSaved)
{
    StartWithPlot(8);
    // Both spellings must end as the same stored depth: -30 and 30 each give 30.0.
    for (const char* entry : {"-30", "30"}) {
        SCOPED_TRACE(entry);
        // The depth is put back to 50 so that the second entry cannot pass on the 30 left by the
        // first.
        DbDepth = 50.0;
        Run([&](TForm_Preferences& f) {
            f.Edit_MindB->setText(entry);
            f.Button_OK->click();
        });
        EXPECT_EQ(DbDepth, 30.0);
        EXPECT_EQ(StoredDepth(), 30.0);
        // The whole file is 6 + 2 + 3 bytes ahead of the depth, 8 for the depth and 9 single-byte
        // settings after it, 28 in all.
        EXPECT_EQ(ReadBytes(Path("vl_graph.cfg")).size(), 28u);
        // The dialog is opened again to see the stored depth come back with its minus sign, even
        // when it was typed as 30.
        Run([](TForm_Preferences& f) { EXPECT_EQ(f.Edit_MindB->text(), "-30"); });
    }
}

TEST_F(Preferences, OkAppliesTheShowSettingsAtOnce)
{
    StartWithPlot(1);
    Run([](TForm_Preferences& f) {
        f.CheckBox_ThickLine->setChecked(false);
        f.CheckBox_Points->setChecked(true);
        f.CheckBox_GridX->setChecked(false);
        f.CheckBox_EqualScales->setChecked(true);
        // Index 1 is LinX - LogY, which is why the left axis turns logarithmic below while the
        // bottom one stays linear.
        f.ComboBox_Scales->setCurrentIndex(1);
        // Two steps up from the opening value of 1 give the 3 expected in MarksDrawEvery and in
        // byte 23 of the file.
        f.UpDown_DrawEvery->Step(2);
        f.Edit_PlotTitle->setText("My title");
        f.Button_OK->click();
    });
    EXPECT_EQ(LineWidth, 1);
    EXPECT_EQ(window->Series1->PenWidth(), 1);
    // The second series draws with a pen of its own, so the new width has to reach it separately
    // from Series1.
    EXPECT_EQ(window->Series2->Line()->pen().width(), 1);
    EXPECT_TRUE(window->Series1->PointerVisible());
    // CheckBox_Marks was left alone, so switching the points on must not bring the marks with it.
    EXPECT_FALSE(window->Series1->MarksArrowVisible());
    EXPECT_FALSE(window->Chart1->GridVisible(ChartAxis::Bottom));
    EXPECT_TRUE(window->Chart1->Series2BothVerticalAxes());
    EXPECT_TRUE(window->Chart1->Logarithmic(ChartAxis::Left));
    EXPECT_FALSE(window->Chart1->Logarithmic(ChartAxis::Bottom));
    EXPECT_EQ(MarksDrawEvery, 3);
    EXPECT_EQ(window->Chart1->Title(), "My title");
    // The bytes are checked at fixed offsets, so a reordered or resized field in the settings file
    // fails here even if the program still reads back its own files.
    const std::string file = ReadBytes(Path("vl_graph.cfg"));
    ASSERT_EQ(file.size(), 28u);
    EXPECT_EQ(file[8], 1);   // ScaleMode
    EXPECT_EQ(file[20], 1);  // LineWidth
    EXPECT_EQ(file[21], 1);  // ShowPoints
    EXPECT_EQ(file[23], 3);  // MarksDrawEvery
    EXPECT_EQ(file[24], 0);  // ShowGridX
    EXPECT_EQ(file[27], 1);  // EqualScales
}

TEST_F(Preferences, BadNumbersKeepTheDialogOpenAndApplyNothing)
{
    StartWithPlot(1);
    struct Case {
        const char* depth;
        const char* every;
        const char* message;
    };
    // The first two rows spoil the depth and the others spoil Draw Every. In the latter the depth
    // of -20 is valid, so finding DbDepth still at 50 below shows that both numbers are checked
    // before either is applied.
    const Case cases[] = {
        {"abc", "1", "Invalid dB Depth in Axes panel."},
        {"", "1", "Invalid dB Depth in Axes panel."},
        {"-20", "0", "Invalid Draw Every in Show panel."},
        {"-20", "11", "Invalid Draw Every in Show panel."},
        {"-20", "x", "Invalid Draw Every in Show panel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.shown.clear();
        bool stayedOpen = false;
        Run([&](TForm_Preferences& f) {
            // These two edits are valid on their own. They are made so that a partly applied OK
            // would show up in the title or the line width.
            f.Edit_PlotTitle->setText("changed");
            f.CheckBox_ThickLine->setChecked(false);
            f.Edit_MindB->setText(c.depth);
            f.Edit_DrawEvery->setText(c.every);
            f.Button_OK->click();
            // Visibility has to be read inside the callback, because Run cancels a dialog that is
            // still open as soon as the callback returns.
            stayedOpen = f.isVisible();
        });
        EXPECT_TRUE(stayedOpen);
        // The whole list is compared, so a second box fails the test as well as a wrong one.
        EXPECT_EQ(dialogs.Texts(), QStringList{c.message});
        EXPECT_EQ(window->Chart1->Title(), "Current vs. Frequency");
        EXPECT_EQ(LineWidth, 2);
        EXPECT_EQ(DbDepth, 50.0);
        EXPECT_EQ(MarksDrawEvery, 1);
        EXPECT_FALSE(QFile::exists(Path("vl_graph.cfg")));
    }
}

TEST_F(Preferences, CancelChangesNothingButTheTitleFontStays)
{
    StartWithPlot(1);
    // The title font starts without bold and the queued answer has it, so the one attribute tells
    // whether the chosen font was applied.
    QFont bold = window->Chart1->TitleFont();
    bold.setBold(false);
    window->Chart1->SetTitleFont(bold);
    QFont chosen = bold;
    chosen.setBold(true);
    dialogs.QueueFont(chosen);
    Run([](TForm_Preferences& f) {
        // The font button acts on the chart at once, outside the set of values that wait for OK.
        // That is why the Cancel at the end does not undo it.
        f.Button_Font->click();
        f.Edit_PlotTitle->setText("changed");
        f.Edit_MindB->setText("-10");
        f.CheckBox_ThickLine->setChecked(false);
        f.CheckBox_Plot2->setChecked(false);
        f.ComboBox_Scales->setCurrentIndex(3);
        f.ComboBox_YUnit->setCurrentIndex(0);
        f.Button_Cancel->click();
    });
    EXPECT_TRUE(window->Chart1->TitleFont().bold());
    EXPECT_EQ(window->Chart1->Title(), "Current vs. Frequency");
    EXPECT_EQ(DbDepth, 50.0);
    EXPECT_EQ(LineWidth, 2);
    EXPECT_EQ(TwoPlots, 1);
    EXPECT_EQ(ScaleMode, 0);
    // Index 2 is A in the list of current units; the callback had picked index 0, so a leaked
    // choice would show.
    EXPECT_EQ(YUnitIndex, 2);
    EXPECT_FALSE(window->Chart1->Logarithmic(ChartAxis::Left));
    EXPECT_FALSE(QFile::exists(Path("vl_graph.cfg")));
    ASSERT_EQ(dialogs.fontDialogs.size(), 1u);
    // The font dialog must have been opened with the chart's font of that moment, still without
    // bold, rather than a default one.
    EXPECT_FALSE(dialogs.fontDialogs[0].font.bold());
}

TEST_F(Preferences, UnitChoiceGoesToTheAngleOrTheOtherCode)
{
    StartWithPlot(1);  // current against frequency, amplitude view
    Run([](TForm_Preferences& f) {
        EXPECT_EQ(f.ComboBox_YUnit->itemText(1), "mA");
        f.ComboBox_YUnit->setCurrentIndex(1);
        f.ComboBox_XUnit->setCurrentIndex(3);
        f.Button_OK->click();
    });
    EXPECT_EQ(YUnitIndex, 1);
    EXPECT_EQ(XUnitIndex, 3);

    // The phase view replaces the four current units in the Y box with the two angle units. A
    // choice made there goes to YAngleUnitIndex, so the mA picked for the amplitude view is kept.
    window->PlotItem("Phase1")->trigger();
    Run([](TForm_Preferences& f) {
        EXPECT_EQ(f.ComboBox_YUnit->count(), 2);
        EXPECT_EQ(f.ComboBox_YUnit->currentText(), "deg");
        f.ComboBox_YUnit->setCurrentIndex(1);
        f.Button_OK->click();
    });
    EXPECT_EQ(YAngleUnitIndex, 1);
    EXPECT_EQ(YUnitIndex, 1);
    EXPECT_EQ(ReadBytes(Path("vl_graph.cfg"))[10], 1);
}

TEST_F(Preferences, UnitBoxesShowTheListsOfTheLoadedData)
{
    StartWithPlot(5);
    struct Case {
        std::int32_t kind, subKind, view, lineAxis;
        std::uint8_t yUnit;
        QStringList x, y;
        const char* ySelected;  // "" when nothing is selected
    };
    const QStringList freq = {"Hz", "KHz", "MHz", "GHz"};
    const QStringList angles = {"deg", "rad"};
    // The first four numbers choose the lists. In the second row the unit index 5 lies beyond a
    // list of four, so nothing is selected; in the third, index 3 picks KW. Where a list is empty,
    // the selected text is empty too.
    const Case cases[] = {
        {5, 3, 0, 0, 2, freq, {"x10", "/10", "%", "None"}, "%"},
        {1, 0, 0, 0, 5, freq, {"uA", "mA", "A", "KA"}, ""},
        {4, 3, 2, 0, 3, freq, {"uW", "mW", "W", "KW"}, "KW"},
        {9, 0, 2, 0, 2, angles, {}, ""},
        {14, 0, 0, 0, 2, angles, {"uV/m", "mV/m", "V/m", "KV/m"}, "V/m"},
        {22, 0, 0, 0, 2, {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The globals are set directly instead of loading a plot of each kind, since the dialog
        // fills its boxes from them whenever it opens. The plot loaded at the top just provides a
        // working window.
        PlotKind = c.kind;
        PlotSubKind = c.subKind;
        PlotView = c.view;
        LineAxis = c.lineAxis;
        YUnitIndex = c.yUnit;
        XUnitIndex = 1;
        // Opened twice: the boxes never pile up items.
        for (int opening = 0; opening < 2; ++opening) {
            Run([&](TForm_Preferences& f) {
                QStringList x, y;
                for (int i = 0; i < f.ComboBox_XUnit->count(); ++i)
                    x << f.ComboBox_XUnit->itemText(i);
                for (int i = 0; i < f.ComboBox_YUnit->count(); ++i)
                    y << f.ComboBox_YUnit->itemText(i);
                EXPECT_EQ(x, c.x);
                EXPECT_EQ(y, c.y);
                // Index 1 stands for KHz or rad, depending on the list. A box without items
                // reports -1.
                EXPECT_EQ(f.ComboBox_XUnit->currentIndex(), c.x.isEmpty() ? -1 : 1);
                EXPECT_EQ(f.ComboBox_YUnit->currentText(), c.ySelected);
            });
        }
    }
}

TEST_F(Preferences, PickedOrTypedUnitsWordTheCaptions)
{
    StartWithPlot(8);  // a radiation pattern cut, phi varying
    Run([](TForm_Preferences& f) {
        // Opening shows the chart's captions and writes none of its own.
        EXPECT_EQ(f.Edit_Xlabel->text(), "Phi [deg]");
        EXPECT_EQ(f.Edit_Ylabel->text(), "Radiation Pattern");
        f.Edit_Xlabel->setText("typed");
        // Picking a unit builds the whole caption again from its word and the unit, so the typed
        // text gives way to "Phi [rad]".
        f.ComboBox_XUnit->setCurrentIndex(1);
        EXPECT_EQ(f.Edit_Xlabel->text(), "Phi [rad]");
        f.ComboBox_YUnit->setCurrentIndex(0);
        EXPECT_EQ(f.Edit_Ylabel->text(), "Radiation Pattern [x100]");
        // A typed unit that names no item leaves the word alone.
        f.ComboBox_YUnit->lineEdit()->setText("furlongs");
        // QLineEdit sends textEdited for edits by the user but not for setText, so the signal is
        // sent by hand to stand for typing.
        emit f.ComboBox_YUnit->lineEdit()->textEdited("furlongs");
        EXPECT_EQ(f.Edit_Ylabel->text(), "Radiation Pattern");
        f.Button_Cancel->click();
    });
    // The captions changed in the edits alone; after Cancel the chart still has those it had on
    // opening.
    EXPECT_EQ(window->Chart1->AxisTitle(ChartAxis::Bottom), "Phi [deg]");
    EXPECT_EQ(window->Chart1->AxisTitle(ChartAxis::Left), "Radiation Pattern");
}

TEST_F(Preferences, TypedCaptionsGiveWayToTheRedrawAtOk)
{
    struct Case {
        std::int32_t kind;
        const char* bottom;
        const char* left;
        const char* title;  // a typed title stays where the load sets titles
    };
    // Both plots get their axis captions back from the redraw. They differ in the title: the
    // current plot keeps the typed one, while the pattern cut composes its own with frequency and
    // angle.
    const Case cases[] = {
        {1, "Frequency [MHz]", "Amplitude [A]", "typed title"},
        {8, "Phi [deg]", "Radiation Pattern", "Radiation Pattern at 300 MHz - Theta = 40.107 deg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        StartWithPlot(c.kind);
        Run([](TForm_Preferences& f) {
            f.Edit_PlotTitle->setText("typed title");
            f.Edit_Xlabel->setText("typed x");
            f.Edit_Ylabel->setText("typed y");
            f.Button_OK->click();
        });
        EXPECT_EQ(window->Chart1->AxisTitle(ChartAxis::Bottom), c.bottom);
        EXPECT_EQ(window->Chart1->AxisTitle(ChartAxis::Left), c.left);
        EXPECT_EQ(window->Chart1->Title(), c.title);
    }
}

TEST_F(Preferences, LogScaleOnlyForPositiveValues)
{
    const QString refusal = QStringLiteral(
        "A logarithmic scale cannot show this plot: it has values of zero or below (dB values, "
        "for example).");
    struct Case {
        const char* view;  // a view of the sample pattern cut
        int scales;
        bool refused;
        bool logX;
        bool logY;
    };
    // Scales 1 asks for a logarithmic Y, 2 for a logarithmic X and 3 for both. One axis that
    // cannot be logarithmic is enough to refuse the choice: with 2 it is X, whose first angle is
    // 0.
    const Case cases[] = {
        {"RadiationPatterndB1", 1, true, false, false},  // dB values
        {"RadiationPatterndB1", 3, true, false, false},
        {"RadiationPattern1", 2, true, false, false},  // the cut starts at 0 degrees
        {"RadiationPattern1", 1, false, false, true},
        {"Etotal1", 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + std::to_string(c.scales));
        StartWithPlot(8);
        // ScaleMode is a global that outlives the window, so a case that was accepted would hand
        // its log scale to the next. ApplyChartSettings then brings the chart into line with the
        // reset value.
        ScaleMode = 0;
        window->ApplyChartSettings();
        window->PlotItem(c.view)->trigger();
        dialogs.shown.clear();
        Run([&](TForm_Preferences& f) {
            f.ComboBox_Scales->setCurrentIndex(c.scales);
            // The grid is switched off as a marker: it shows that the other settings went through
            // even where the scale was refused.
            f.CheckBox_GridX->setChecked(false);
            f.Button_OK->click();
        });
        EXPECT_EQ(dialogs.Texts(), c.refused ? QStringList{refusal} : QStringList{});
        EXPECT_EQ(ScaleMode, c.refused ? 0 : c.scales);
        EXPECT_EQ(window->Chart1->Logarithmic(ChartAxis::Bottom), c.logX);
        EXPECT_EQ(window->Chart1->Logarithmic(ChartAxis::Left), c.logY);
        // The rest of the dialog is applied and saved; the scale only when
        // it was taken.
        EXPECT_FALSE(window->Chart1->GridVisible(ChartAxis::Bottom));
        const std::string file = ReadBytes(Path("vl_graph.cfg"));
        ASSERT_EQ(file.size(), 28u);
        EXPECT_EQ(file[8], ScaleMode);
        EXPECT_EQ(file[24], 0);
        // Without the file, the checks of the next case can be met by nothing but a save of its
        // own.
        QFile::remove(Path("vl_graph.cfg"));
    }
}

TEST_F(Preferences, StoredLogScaleLeavesDecibelsLinearAndTheDialogSaysSo)
{
    StartWithPlot(8);
    window->PlotItem("RadiationPattern1")->trigger();
    // The log scale is taken in a view with positive values, because the dialog refuses it over
    // decibels. It is then carried into the dB view by switching views.
    Run([](TForm_Preferences& f) {
        f.ComboBox_Scales->setCurrentIndex(1);
        f.Button_OK->click();
    });
    ASSERT_TRUE(window->Chart1->Logarithmic(ChartAxis::Left));
    window->PlotItem("RadiationPatterndB1")->trigger();
    EXPECT_FALSE(window->Chart1->Logarithmic(ChartAxis::Left));
    EXPECT_LT(window->Chart1->AxisRange(ChartAxis::Left).first, 0.0);
    // The axis falls back to linear in the drawing alone. The stored choice stays 1, so that a
    // later view can use it again.
    EXPECT_EQ(ScaleMode, 1);

    // The dialog shows the stored scales and which axis is drawn linear,
    // and follows the scales picked.
    struct Shown {
        QString scales;
        bool noteShown = false;
        QString note;
    };
    std::vector<Shown> shown;
    Run([&shown](TForm_Preferences& f) {
        // The -1 leaves the box as it opened, which records the stored scales first; 0, 2 and 3
        // are then picked in turn. Index 1 needs no pick, being the stored one.
        for (int pick : {-1, 0, 2, 3}) {
            if (pick >= 0)
                f.ComboBox_Scales->setCurrentIndex(pick);
            // isHidden tells whether the label itself was hidden, whatever the state of the
            // windows around it.
            shown.push_back({f.ComboBox_Scales->currentText(), !f.Label_ScaleNote->isHidden(),
                             f.Label_ScaleNote->text()});
        }
        f.Button_Cancel->click();
    });
    const QString y = "Y has values of zero or below: drawn linear.";
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].scales, "LinX - LogY");
    EXPECT_TRUE(shown[0].noteShown);
    EXPECT_EQ(shown[0].note, y);
    EXPECT_FALSE(shown[1].noteShown) << "LinX - LinY";
    EXPECT_TRUE(shown[2].noteShown) << "LogX - LinY: the cut starts at 0 degrees";
    EXPECT_EQ(shown[2].note, "X has values of zero or below: drawn linear.");
    EXPECT_EQ(shown[3].note, "X and Y have values of zero or below: drawn linear.");
    EXPECT_EQ(ScaleMode, 1) << "Cancel keeps the stored scales";

    // Returning to the positive view brings the log axis back without a visit to the dialog.
    window->PlotItem("RadiationPattern1")->trigger();
    EXPECT_TRUE(window->Chart1->Logarithmic(ChartAxis::Left));
    // It starts as true so that the check below fails if the callback never runs.
    bool noteShown = true;
    Run([&noteShown](TForm_Preferences& f) {
        noteShown = !f.Label_ScaleNote->isHidden();
        f.Button_Cancel->click();
    });
    EXPECT_FALSE(noteShown) << "a plot the stored log scale can show";
}

}  // namespace

namespace {

// A cut whose directivity is left out titles its Directivity view with the
// reason on lines of its own (rich text): the dialog shows that title as its
// words, with no markup, and OK with the words as shown keeps the title's
// lines.
TEST_F(Preferences, LeftOutDirectivityTitleShowsItsWordsWithoutMarkup)
{
    // The record is written by hand because this title needs input power equal to loss, 10 - 10 =
    // 0, together with an average density of zero.
    WriteBytes(Path("Zavuz.tmp"), PlotFile(8, [](platform::BinaryWriter& out) {
                   PatternCutRecord r;
                   r.Frequency = 3e8;
                   r.Distance = 1.0;
                   r.CutFlag = 1;
                   r.AngleStep = 0.1;
                   EXPECT_TRUE(r.EphiValues.Resize(3, 1));
                   EXPECT_TRUE(r.EthetaValues.Resize(3, 1));
                   for (std::uint16_t i = 0; i < 3; ++i) {
                       r.EphiValues.Set(complexd(0.0, 0.0), i, 0);
                       r.EthetaValues.Set(complexd(1.0, 0.0), i, 0);
                   }
                   // The field is 1 at a distance of 1, so the density is its square over the wave
                   // impedance of free space, about 376 ohms.
                   r.PeakDensity = 1.0 / 376.0;
                   // No average density: no sphere's power stands in for
                   // input minus loss.
                   r.AverageDensity = 0.0;
                   r.InputPower = 10.0;
                   r.StructureLoss = 10.0;
                   r.FrequencyUnit = 2;
                   r.LengthUnit = 3;
                   r.FarFieldOption = 3;
                   WritePatternCut(out, r);
               }));
    Start();
    new TForm_Preferences(window.get());
    ASSERT_EQ(PlotLoaded, 1);
    window->PlotItem("Directivity1")->trigger();
    const QString title = window->Chart1->Title();
    // The test stands on this: with a title free of markup, the checks on the dialog's text would
    // prove nothing.
    ASSERT_TRUE(title.contains(QStringLiteral("<br>"))) << title.toStdString();

    QString shown;
    Run([&shown](TForm_Preferences& f) {
        shown = f.Edit_PlotTitle->text();
        f.Button_OK->click();
    });
    EXPECT_FALSE(shown.contains(u'<')) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u'>')) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(
        " - not shown. The plot's input power and structure loss agree to within their "
        "rounding: the model's radiated power is below what input minus loss resolves: the "
        "efficiency is too small to compute this way.")))
        << shown.toStdString();
    // The dialog showed plain words, yet the chart still has its line breaks. OK must therefore
    // leave the title alone when its text was not edited, instead of writing the shown words back.
    EXPECT_EQ(window->Chart1->Title(), title);
}

}  // namespace
