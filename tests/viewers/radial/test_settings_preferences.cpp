// The settings file and the preferences dialog.
#include "radial_test_support.h"

#include "viewers/radial/CText.h"
#include "viewers/radial/RadialSettings.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>

using namespace radialtest;

namespace {

// Copies the value out with memcpy because the file's fields are packed: a double at offset 11 or
// 26 is not aligned, so reading it through a cast pointer would be undefined. The offset is not
// checked against the length, so callers first assert that the file holds 48 bytes.
template <typename T>
T BytesAt(const std::string& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace

class Settings : public RadialTest {};

TEST_F(Settings, NoFileGivesTheStartValuesAndClosingWritesThem)
{
    TForm_Plot& w = Start();
    EXPECT_EQ(LogScale, 1);
    EXPECT_EQ(DBDepth, 100.0);
    EXPECT_EQ(LineWidth, 2);
    EXPECT_EQ(BoldFonts, 1);
    EXPECT_EQ(BackgroundColor, platform::clSilver);
    EXPECT_EQ(ShowPoints, 0);
    EXPECT_EQ(PlotView, 6);
    w.close();
    // The offsets below follow from the field sizes with no padding. After the 9-byte mark come a
    // 2-byte number at 9, the depth (8 bytes) at 11, the line width (1) at 19, the bold flag (2)
    // at 20, the colour (4) at 22, the two rotations (8 each) at 26 and 34, the scale and points
    // flags (1 each) at 42 and 43, and the quantity (4) at 44, which ends at 48. A field added or
    // widened moves all those after it.
    const std::string bytes = ReadBytes(Path("vl_radial.cfg"));
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes.substr(0, 9), "DuzadUded");
    EXPECT_EQ(BytesAt<std::uint16_t>(bytes, 9), 85);
    EXPECT_EQ(BytesAt<double>(bytes, 11), 100.0);
    EXPECT_EQ(BytesAt<std::uint8_t>(bytes, 19), 2);
    EXPECT_EQ(BytesAt<std::uint16_t>(bytes, 20), 1);
    EXPECT_EQ(BytesAt<std::int32_t>(bytes, 22), static_cast<std::int32_t>(platform::clSilver));
    EXPECT_EQ(BytesAt<double>(bytes, 26), 0.0);
    EXPECT_EQ(BytesAt<double>(bytes, 34), 0.0);
    EXPECT_EQ(BytesAt<std::uint8_t>(bytes, 42), 1);
    EXPECT_EQ(BytesAt<std::uint8_t>(bytes, 43), 0);
    EXPECT_EQ(BytesAt<std::int32_t>(bytes, 44), 6);
}

TEST_F(Settings, FileIsReadBackAndANegativeDepthCountsByItsMagnitude)
{
    DBDepth = -30.0;
    LineWidth = 1;
    BoldFonts = 0;
    BackgroundColor = platform::clWhite;
    SliceRotation1 = 0.5;
    SliceRotation2 = -0.25;
    LogScale = 0;
    ShowPoints = 1;
    PlotView = 0;
    ASSERT_TRUE(WriteRadialSettings(Path("vl_radial.cfg")));
    // Puts the globals back to their start values, so that what is checked below can only have
    // come from a file.
    SetDefaultDisplaySettings();
    // A file cut inside ShowPoints keeps what follows at its start value.
    const std::string whole = ReadBytes(Path("vl_radial.cfg"));
    // 43 bytes are offsets 0 to 42: the last one kept is LogScale, and ShowPoints at 43 is the
    // first one lost. Hence LogScale reads 0 as written, while ShowPoints and PlotView stay at 0
    // and 6 instead of the written 1 and 0.
    WriteBytes(Path("short.cfg"), whole.substr(0, 43));
    ReadRadialSettings(Path("short.cfg"));
    EXPECT_EQ(DBDepth, 30.0);
    EXPECT_EQ(LogScale, 0);
    EXPECT_EQ(ShowPoints, 0);
    EXPECT_EQ(PlotView, 6);
    ReadRadialSettings(Path("vl_radial.cfg"));
    EXPECT_EQ(LineWidth, 1);
    EXPECT_EQ(BoldFonts, 0);
    EXPECT_EQ(BackgroundColor, platform::clWhite);
    EXPECT_EQ(SliceRotation1, 0.5);
    EXPECT_EQ(SliceRotation2, -0.25);
    EXPECT_EQ(ShowPoints, 1);
    EXPECT_EQ(PlotView, 0);
}

class RadialPreferences : public RadialTest {
protected:
    // Runs the Preferences command; `act` works the dialog and must close it.
    void Run(const std::function<void(TForm_Preferences&)>& act)
    {
        // The menu command does not return until the dialog closes, so the work is queued first
        // and runs from the dialog's own event loop. If `act` leaves the dialog open, as after a
        // refused OK, Cancel closes it; otherwise the test would hang in trigger().
        TForm_Preferences* f = Form_Preferences;
        ASSERT_NE(f, nullptr);
        QTimer::singleShot(0, f, [f, act] {
            act(*f);
            if (f->isVisible())
                f->Button_Cancel->click();
        });
        window->Preferences1->trigger();
    }
};

TEST_F(RadialPreferences, OpensWithTheSettingsInItsControls)
{
    Show(0, OneSlice(37, 0.0, 10 * kDeg, ThetaField([](double a) { return 2.0 + std::cos(a); })));
    Run([&](TForm_Preferences& f) {
        EXPECT_EQ(f.windowTitle(), "Preferences");
        EXPECT_EQ(f.Edit_Max->text().toStdString(), CText("%1.4g", PlotChart.MaxValue));
        // The depth is shown as a negative number although DBDepth holds 100.
        EXPECT_EQ(f.Edit_dBDepth->text(), "-100");
        EXPECT_EQ(f.Label_Unit->text(), "dB");
        EXPECT_EQ(f.RadioGroup_ScaleType->ItemIndex(), 1);
        // The index is the width less one: the start width of 2 is item 1, and item 0 gives a
        // width of 1.
        EXPECT_EQ(f.RadioGroup_LineWidth->ItemIndex(), 1);
        EXPECT_TRUE(f.CheckBox_BoldFonts->isChecked());
        EXPECT_TRUE(f.CheckBox_GrayBackground->isChecked());
        EXPECT_FALSE(f.CheckBox_ShowPoints->isChecked());
        EXPECT_EQ(f.Edit_RotateSlice1->text(), "0");
        EXPECT_EQ(f.Edit_Title->text(), window->Label_PolarTitle->text());
    });
}

TEST_F(RadialPreferences, RotationTurnsFromTheLoadedStartOnce)
{
    Show(0, OneSlice(37, 0.25, 10 * kDeg, ThetaField([](double) { return 1.0; })));
    // The same 90 degrees is entered twice. The start must be worked out from the loaded 0.25 each
    // time, giving 0.25 + pi/2 in both passes; adding to the already turned start would give 0.25
    // + pi in the second.
    for (int pass = 0; pass < 2; ++pass) {
        Run([](TForm_Preferences& f) {
            f.Edit_RotateSlice1->setText("90");
            f.Button_OK->click();
        });
        EXPECT_EQ(SliceRotation1, 1.5707963267948966) << pass;
        EXPECT_NEAR(Slices.SliceStart1, 0.25 + kPi / 2, 1e-15) << pass;
        EXPECT_NEAR(PlotChart.Angles1[0], 0.25 + kPi / 2, 1e-15) << pass;
    }
    // OK also writes the settings file, with the rotation in radians.
    const std::string bytes = ReadBytes(Path("vl_radial.cfg"));
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(BytesAt<double>(bytes, 26), 1.5707963267948966);
    EXPECT_EQ(window->PolarTitleTag, 1);
}

TEST_F(RadialPreferences, OkAppliesEveryEntry)
{
    Show(0, OneSlice(37, 0.0, 10 * kDeg, ThetaField([](double) { return 1.0; })));
    struct Case {
        const char* depth;
        double stored;
    };
    // The sign typed does not matter: "30" and "-30" both store 30.
    for (const Case c : {Case{"-60", 60.0}, Case{"30", 30.0}, Case{"-30", 30.0}}) {
        Run([&](TForm_Preferences& f) {
            f.Edit_Title->setText("My chart");
            f.Edit_dBDepth->setText(c.depth);
            f.Edit_Max->setText("-5");
            f.RadioGroup_ScaleType->SetItemIndex(0);
            f.RadioGroup_LineWidth->SetItemIndex(0);
            f.CheckBox_BoldFonts->setChecked(false);
            f.CheckBox_GrayBackground->setChecked(false);
            f.CheckBox_ShowPoints->setChecked(true);
            f.Button_OK->click();
        });
        EXPECT_EQ(DBDepth, c.stored) << c.depth;
    }
    EXPECT_EQ(window->Label_PolarTitle->text(), "My chart");
    // The maximum is kept for each quantity separately; index 6 is the quantity shown at the
    // start.
    EXPECT_EQ(UserMaximum[6], -5.0);
    EXPECT_EQ(PlotChart.ScaleMax, -5.0);
    EXPECT_EQ(LogScale, 0);
    EXPECT_EQ(LineWidth, 1);
    EXPECT_EQ(BoldFonts, 0);
    EXPECT_EQ(BackgroundColor, platform::clWhite);
    EXPECT_EQ(ShowPoints, 1);
    // The title stays the user's when the quantity changes.
    window->QuantityItem(5)->trigger();
    EXPECT_EQ(window->Label_PolarTitle->text(), "My chart");
}

TEST_F(RadialPreferences, BadNumbersKeepTheDialogOpenAndApplyNothing)
{
    Show(0, OneSlice(37, 0.0, 10 * kDeg, ThetaField([](double) { return 1.0; })));
    for (const char* field : {"max", "depth", "zero depth", "rotate1", "rotate2"}) {
        dialogs.shown.clear();
        bool stayedOpen = false;
        Run([&](TForm_Preferences& f) {
            // Valid changes go in beside the one bad entry, so a dialog that applied its fields
            // one by one before finding the bad one would leave a trace in the checks below.
            f.Edit_Title->setText("Changed");
            f.CheckBox_ShowPoints->setChecked(true);
            f.Edit_dBDepth->setText("-40");
            f.Edit_RotateSlice1->setText("45");
            const std::string which = field;
            // "zero depth" falls through to the last choice, the depth field again: 0 is a
            // readable number but is refused as a depth.
            QLineEdit* bad = which == "max"       ? f.Edit_Max
                             : which == "depth"   ? f.Edit_dBDepth
                             : which == "rotate1" ? f.Edit_RotateSlice1
                             : which == "rotate2" ? f.Edit_RotateSlice2
                                                  : f.Edit_dBDepth;
            bad->setText(which == "zero depth" ? "0" : "abc");
            f.Button_OK->click();
            // Read here, before Run presses Cancel on a dialog that is still open.
            stayedOpen = f.isVisible();
        });
        EXPECT_TRUE(stayedOpen) << field;
        EXPECT_EQ(dialogs.shown.size(), 1u) << field;
        EXPECT_EQ(DBDepth, 100.0) << field;
        EXPECT_EQ(ShowPoints, 0) << field;
        EXPECT_EQ(SliceRotation1, 0.0) << field;
        EXPECT_EQ(window->PolarTitleTag, 0) << field;
        EXPECT_FALSE(QFile::exists(Path("vl_radial.cfg"))) << field;
    }
}
