// The settings file "vl_lobes.cfg" and the preferences dialog.
#include "lobes_test_support.h"

#include "platform/Dialogs.h"
#include "viewers/lobes/TForm_Plot.h"
#include "viewers/lobes/TForm_Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

using namespace lobestest;

namespace {

// Runs each test inside a fresh temporary folder, so the settings file a window reads on
// construction and writes on saving belongs to that test alone. The helpers work on the raw bytes
// of that file; tests build an input, let a window read or write it, and compare.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Kept so that TearDown can leave the temporary folder again before dir_ is destroyed and
        // the folder removed.
        previous_ = QDir::currentPath();
        // The window is never handed a path; it uses the current directory. This has to happen
        // before a TForm_Plot is built, because construction already reads the settings.
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString PathOf(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void WriteFile(const QString& name, const std::string& bytes) const
    {
        // Binary mode stops newline translation, which on some platforms would insert bytes and
        // shift every later offset. The stream closes on return, so the data is on disk before a
        // window opens it.
        std::ofstream f(PathOf(name).toStdString(), std::ios::binary);
        f << bytes;
    }
    // Gives an empty string when the file does not exist, so a size check tells "not written"
    // apart from "written".
    std::string Config() const
    {
        std::ifstream f(PathOf(QStringLiteral("vl_lobes.cfg")).toStdString(), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    template <typename T>
    static T At(const std::string& bytes, std::size_t offset)
    {
        // An offset too close to the end yields zero instead of reading past the buffer, which
        // could look like a stored 0; FileLayout therefore asserts the size first. Copying with
        // memcpy matters because fields sit at odd offsets such as 9, 11 and 127.
        T v{};
        if (offset + sizeof(T) <= bytes.size())
            std::memcpy(&v, bytes.data() + offset, sizeof(T));
        return v;
    }
    template <typename T>
    static void Put(std::string& bytes, std::size_t offset, T v)
    {
        // Unlike At, this has no bounds check: offset + sizeof(T) must lie within bytes, so edits
        // come before any shortening of the string.
        std::memcpy(bytes.data() + offset, &v, sizeof(T));
    }
    // The file a window with the start values writes.
    std::string StartFile()
    {
        // A leftover file would be loaded by the constructor and its values saved again instead of
        // the start values.
        QFile::remove(PathOf(QStringLiteral("vl_lobes.cfg")));
        TForm_Plot form;
        form.SaveConfig();
        return Config();
    }
    std::unique_ptr<TForm_Plot> Started(const std::string& bytes = FarFieldFile{}.Bytes())
    {
        // The plot data must be in place before the window is constructed, since PlotLoaded is
        // expected to be 1 straight afterwards.
        WriteFile(QStringLiteral("Zavuz.tmp"), bytes);
        auto form = std::make_unique<TForm_Plot>();
        EXPECT_EQ(form->PlotLoaded, 1);
        return form;
    }
    // Runs the Preferences command; `act` works the dialog, which is
    // cancelled afterwards if it is still open.
    void Run(TForm_Plot& form, const std::function<void(TForm_Preferences&)>& act)
    {
        TForm_Preferences* f = form.Form_Preferences;
        // Queued before the trigger below because that call blocks in the dialog's own event loop;
        // the zero timer fires inside that loop, once the dialog is up.
        QTimer::singleShot(0, f, [f, act] {
            act(*f);
            // An OK that was refused, or an act that only reads fields, leaves the dialog open.
            // Without this click trigger() would never return and the test would hang.
            if (f->isVisible())
                f->Button_Cancel->click();
        });
        // Returns only after the dialog has closed, so callbacks may capture the caller's locals
        // by reference and the caller can check them on the next line.
        form.Edit_Preferences->trigger();
    }

    platform::ScriptedDialogResponder dialogs;
    // Built from dialogs, so it must be declared after it; members are destroyed in reverse order,
    // which ends the scope while the responder still exists.
    platform::ScopedDialogResponder scope{dialogs};

private:
    QTemporaryDir dir_;
    QString previous_;
};

// The dialog runs modally over the shown OpenGL window, which needs a
// display with OpenGL (xvfb-run); the offscreen platform has none.
class PreferencesDialog : public Settings {
protected:
    void SetUp() override
    {
        LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
        Settings::SetUp();
    }
};

TEST_F(Settings, NoFileGivesTheStartValues)
{
    TForm_Plot form;
    EXPECT_EQ(form.View.PlotView, 5);
    EXPECT_EQ(form.SceneBackground, (RGBf{0.8f, 0.8f, 0.8f}));
    EXPECT_EQ(form.UseSmallAxes, 1);
    EXPECT_EQ(form.ShowColorBar, 1);
    EXPECT_EQ(form.ShowWires, 1);
    EXPECT_EQ(form.View.DBDepth, 50.0);
    // Constructing a window only reads settings; it must not create the file.
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("vl_lobes.cfg"))));
}

TEST_F(Settings, FileLayout)
{
    TForm_Plot form;
    form.View.QuantityUnitIndex[0] = 3;
    // Entry 28 is the last of 29 units: it starts at 11 + 28 * 4 = 123 and ends at 127, where the
    // surface type begins.
    form.View.QuantityUnitIndex[28] = 1;
    form.SurfaceType = 2;
    form.MeshColor = {0.25f, 0.5f, 0.75f};
    form.ShowColorBar = 0;
    form.ShowWires = 1;
    form.UseSmallAxes = 0;
    form.SceneAxis3D.Color = {0.1f, 0.2f, 0.3f};
    form.SceneAxis3D.ShowXPlus = 0;
    form.SceneAxis3D.ShowZMinus = 1;
    form.SceneAxis3D.ShowTicks = 1;
    form.SceneAxis3D.TickCount = 9;
    form.View.DBDepth = 30.0;
    form.SceneBackground = {0.9f, 0.9f, 0.9f};
    form.View.FrequencyFraction = 0.5f;
    form.View.PlotView = 44;
    form.SaveConfig();
    const std::string b = Config();
    // The fields are packed without padding: 9 tag + 2 version + 116 units + 4 surface + 12 mesh
    // colour + 3 flags + 12 axes colour + 8 axes bytes + 8 depth + 12 background + 4 fraction + 4
    // view = 194. Adding or resizing a field moves all offsets after it.
    ASSERT_EQ(b.size(), 194u);
    EXPECT_EQ(b.substr(0, 9), "LobesPlot");
    EXPECT_EQ(At<std::uint16_t>(b, 9), 85);
    EXPECT_EQ(At<std::int32_t>(b, 11), 3);
    EXPECT_EQ(At<std::int32_t>(b, 11 + 28 * 4), 1);
    EXPECT_EQ(At<std::int32_t>(b, 127), 2);
    EXPECT_EQ(At<float>(b, 131), 0.25f);
    EXPECT_EQ(At<float>(b, 139), 0.75f);
    // The length is given explicitly because the literal holds zero bytes, at which a plain C
    // string would end. The bytes are the colour bar, wires and small axes flags.
    EXPECT_EQ(b.substr(143, 3), std::string("\x00\x01\x00", 3));
    EXPECT_EQ(At<float>(b, 146), 0.1f);
    EXPECT_EQ(At<float>(b, 154), 0.3f);
    // Axes flags take one byte each, and the tick count 9 is a single byte at the end. Flags this
    // test does not set appear with their start values.
    EXPECT_EQ(b.substr(158, 8), std::string("\x00\x01\x01\x00\x00\x01\x01\x09", 8));
    EXPECT_EQ(At<double>(b, 166), 30.0);
    EXPECT_EQ(At<float>(b, 174), 0.9f);
    EXPECT_EQ(At<float>(b, 182), 0.9f);
    EXPECT_EQ(At<float>(b, 186), 0.5f);
    EXPECT_EQ(At<std::int32_t>(b, 190), 44);

    // Read back by a new window.
    TForm_Plot again;
    EXPECT_EQ(again.View.QuantityUnitIndex[0], 3);
    EXPECT_EQ(again.SurfaceType, 2);
    EXPECT_EQ(again.MeshColor, form.MeshColor);
    EXPECT_EQ(again.UseSmallAxes, 0);
    EXPECT_EQ(again.SceneAxis3D.TickCount, 9);
    EXPECT_EQ(again.SceneAxis3D.ShowZMinus, 1);
    EXPECT_EQ(again.View.DBDepth, 30.0);
    EXPECT_EQ(again.View.FrequencyFraction, 0.5f);
    EXPECT_EQ(again.View.PlotView, 44);
}

TEST_F(Settings, ShortAndOutOfRangeFilesKeepTheStartValues)
{
    const std::string start = StartFile();
    ASSERT_EQ(start.size(), 194u);
    // Every case edits its own copy of the start file. Expected fallbacks are the start values:
    // surface 0, view 5, unit 2 for slot 0, fraction 0 and depth 50.
    struct {
        const char* name;
        std::function<void(std::string&)> edit;
        std::function<void(const TForm_Plot&)> check;
    } cases[] = {
        {"127 bytes: units only",
         [](std::string& b) {
             Put<std::int32_t>(b, 11, 1);
             Put<std::int32_t>(b, 127, 3);
             Put<float>(b, 174, 1.0f);
             // Cuts off the surface type and background just written, leaving a file that ends
             // exactly after the units. The unit is still taken, and the fields beyond the end
             // keep their start values.
             b.resize(127);
         },
         [](const TForm_Plot& f) {
             EXPECT_EQ(f.View.QuantityUnitIndex[0], 1);
             EXPECT_EQ(f.SurfaceType, 0);
             EXPECT_EQ(f.SceneBackground[0], 0.8f);
             EXPECT_EQ(f.View.PlotView, 5);
         }},
        {"surface 4, view 45, unit 9, fraction 1",
         [](std::string& b) {
             // Each value is just outside its range or well past it: surface 3 and view 44 are
             // accepted elsewhere in these tests, 4 and 45 are not, and the fraction must stay
             // below 1.
             Put<std::int32_t>(b, 127, 4);
             Put<std::int32_t>(b, 190, 45);
             Put<std::int32_t>(b, 11, 9);
             Put<float>(b, 186, 1.0f);
         },
         [](const TForm_Plot& f) {
             EXPECT_EQ(f.SurfaceType, 0);
             EXPECT_EQ(f.View.PlotView, 5);
             EXPECT_EQ(f.View.QuantityUnitIndex[0], 2);
             EXPECT_EQ(f.View.FrequencyFraction, 0.0f);
         }},
        {"negative entries and a negative depth",
         [](std::string& b) {
             Put<std::int32_t>(b, 127, -1);
             Put<std::int32_t>(b, 190, -1);
             Put<std::int32_t>(b, 11, -1);
             Put<float>(b, 186, -0.25f);
             // Fields are judged one by one: the negative indices and fraction are dropped, while
             // the depth is taken by its magnitude, so -30 becomes 30.
             Put<double>(b, 166, -30.0);
         },
         [](const TForm_Plot& f) {
             EXPECT_EQ(f.SurfaceType, 0);
             EXPECT_EQ(f.View.PlotView, 5);
             EXPECT_EQ(f.View.QuantityUnitIndex[0], 2);
             EXPECT_EQ(f.View.FrequencyFraction, 0.0f);
             EXPECT_EQ(f.View.DBDepth, 30.0);
         }},
        {"a depth past the deepest one", [](std::string& b) { Put<double>(b, 166, -1e308); },
         [](const TForm_Plot& f) { EXPECT_EQ(f.View.DBDepth, 50.0); }},
        {"the deepest depth", [](std::string& b) { Put<double>(b, 166, 1000.0); },
         [](const TForm_Plot& f) { EXPECT_EQ(f.View.DBDepth, 1000.0); }},
        {"another tag and version are read alike",
         [](std::string& b) {
             // Eleven characters replace the 9 tag bytes and 2 version bytes, so the length and
             // all later offsets stay the same.
             b.replace(0, 11, "XXXXXXXXXXX");
             Put<std::int32_t>(b, 127, 3);
         },
         [](const TForm_Plot& f) { EXPECT_EQ(f.SurfaceType, 3); }},
    };
    for (const auto& c : cases) {
        std::string bytes = start;
        c.edit(bytes);
        WriteFile(QStringLiteral("vl_lobes.cfg"), bytes);
        TForm_Plot form;
        SCOPED_TRACE(c.name);
        c.check(form);
    }
}

TEST_F(Settings, ExitAndCloseWriteTheFile)
{
    auto form = Started();
    form->File_Exit->trigger();
    const std::string first = Config();
    EXPECT_EQ(first.size(), 194u);
    // Removed so that the second window also begins with the start values and the file compared
    // below can only come from close().
    QFile::remove(PathOf(QStringLiteral("vl_lobes.cfg")));
    TForm_Plot other;
    other.close();
    EXPECT_EQ(Config(), first);
}

TEST_F(PreferencesDialog, DialogShowsTheQuantityInItsUnit)
{
    // Limits are stored in base units and shown converted with two significant digits: 0.01234
    // becomes "0.012", and 3.2 in units of x10 becomes "0.32". For dB the stored range 0 to 50 is
    // shown shifted down by the depth, giving -50 to 0.
    struct {
        const char* name;
        std::int32_t view;
        std::int32_t unit;
        float top, bottom;
        double depth;
        const char* max;
        const char* min;
        const char* unitText;
    } cases[] = {
        {"power density", 0, 2, 0.01234f, 0.0f, 50.0, "0.012", "0", "W/m\u00b2"},
        {"pattern dB", 6, 0, 50.0f, 0.0f, 50.0, "0", "-50", "dB"},
        {"directivity x10", 1, 1, 3.2f, 0.0f, 50.0, "0.32", "0", "x10"},
    };
    for (const auto& c : cases) {
        auto form = Started();
        form->View.PlotView = c.view;
        const int slot = QuantitySlotOf(c.view);
        form->View.QuantityUnitIndex[slot] = c.unit;
        form->View.DBDepth = c.depth;
        form->RecomputePlotValues();
        // Set after the recomputation, so these are the limits the dialog finds whatever that step
        // does to the table.
        form->View.ColorRangeTable[slot].ScaleMax = c.top;
        form->View.ColorRangeTable[slot].ScaleMin = c.bottom;
        QString max, min, unit, depth;
        Run(*form, [&](TForm_Preferences& f) {
            max = f.Edit_Max->text();
            min = f.Edit_Min->text();
            unit = f.ComboBox_Unit->currentText();
            depth = f.Edit_MindB->text();
        });
        EXPECT_EQ(max, c.max) << c.name;
        EXPECT_EQ(min, c.min) << c.name;
        EXPECT_EQ(unit, QString::fromUtf8(c.unitText)) << c.name;
        EXPECT_EQ(depth, "-50") << c.name;
    }
}

TEST_F(PreferencesDialog, DialogShowsThePhaseInDegreesAndAnOddBackgroundAsWhite)
{
    auto form = Started(CurrentFile{}.Bytes());
    form->View.PlotView = 16;
    form->View.QuantityUnitIndex[18] = 0;
    form->RecomputePlotValues();
    // Stored in radians: 3.14159 * 180 / pi is about 180, which two significant digits print as
    // "1.8e+02".
    form->View.ColorRangeTable[18].ScaleMax = 3.14159f;
    // Matches neither 0.8 nor 0.9, so the dialog falls back to item 2, and OK then really changes
    // the background to 1.0.
    form->SceneBackground = {0.85f, 0.85f, 0.85f};
    QString max;
    int background = -1;
    Run(*form, [&](TForm_Preferences& f) {
        max = f.Edit_Max->text();
        background = f.RadioGroup_BackgroundColor->ItemIndex();
        f.Button_OK->click();
    });
    EXPECT_EQ(max, "1.8e+02");
    EXPECT_EQ(background, 2);
    EXPECT_EQ(form->SceneBackground[0], 1.0f);
}

TEST_F(PreferencesDialog, OkKeepsTheExactLimitsUntilTheirTextsAreEdited)
{
    // The shown text "0.012" has fewer digits than the stored 0.01234, so parsing it back on every
    // OK would quietly round the limit. Only an edited text may replace its value, and editing the
    // maximum leaves the minimum alone.
    struct {
        const char* name;
        const char* typedMax;  // nullptr: left as shown
        float max;
        float min;
    } cases[] = {{"unchanged", nullptr, 0.01234f, 0.00056f}, {"edited", "0.5", 0.5f, 0.00056f}};
    for (const auto& c : cases) {
        auto form = Started();
        form->View.PlotView = 0;
        form->View.QuantityUnitIndex[0] = 2;
        form->RecomputePlotValues();
        form->View.ColorRangeTable[0].ScaleMax = 0.01234f;
        form->View.ColorRangeTable[0].ScaleMin = 0.00056f;
        Run(*form, [&](TForm_Preferences& f) {
            EXPECT_EQ(f.Edit_Max->text(), "0.012") << c.name;
            if (c.typedMax)
                f.Edit_Max->setText(QString::fromLatin1(c.typedMax));
            f.Button_OK->click();
        });
        EXPECT_FLOAT_EQ(form->View.ColorRangeTable[0].ScaleMax, c.max) << c.name;
        EXPECT_FLOAT_EQ(form->View.ColorRangeTable[0].ScaleMin, c.min) << c.name;
    }
}

TEST_F(PreferencesDialog, OkAppliesAndWritesTheDepthByItsMagnitude)
{
    // Both signs mean 30 dB below the peak; the window and the file hold the positive number.
    for (const char* typed : {"-30", "30"}) {
        auto form = Started();
        Run(*form, [&](TForm_Preferences& f) {
            f.Edit_MindB->setText(QString::fromLatin1(typed));
            f.Button_OK->click();
        });
        EXPECT_EQ(form->View.DBDepth, 30.0) << typed;
        EXPECT_EQ(At<double>(Config(), 166), 30.0) << typed;
    }
}

TEST_F(PreferencesDialog, LightGreyClearsAtOnceAndOkThenExitWritesTheSameFile)
{
    auto form = Started();
    Run(*form, [&](TForm_Preferences& f) {
        f.RadioGroup_BackgroundColor->SetItemIndex(1);
        f.Button_OK->click();
    });
    // glGetFloatv answers for the current context, so the widget's context must be current during
    // the query.
    form->PlotWidget->makeCurrent();
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    form->PlotWidget->doneCurrent();
    EXPECT_NEAR(clear[0], 0.9f, 1e-6);
    EXPECT_NEAR(clear[2], 0.9f, 1e-6);
    const std::string afterOk = Config();
    // The three background floats start at 174 and are 4 bytes apart.
    for (std::size_t o : {174u, 178u, 182u})
        EXPECT_EQ(At<float>(afterOk, o), 0.9f) << o;
    form->File_Exit->trigger();
    EXPECT_EQ(Config(), afterOk);
}

TEST_F(PreferencesDialog, TicksCheckAndBadNumbersApplyNothing)
{
    struct {
        const char* name;
        bool mainAxes;
        const char* ticks;
        const char* depth;
        const char* max;
        const char* message;  // nullptr: accepted
        int page;
        // Matches the "-40" typed in most accepted cases; a case that types another depth has to
        // state its own.
        double applied = 40.0;  // the depth an accepted OK applies
    } cases[] = {
        {"0 ticks", true, "0", "-40", "1", "Number of ticks must be greater than 1", 1},
        {"1 tick", true, "1", "-40", "1", nullptr, 0},
        {"small axes skip the check", false, "0", "-40", "1", nullptr, 0},
        {"bad depth", false, "4", "abc", "1", "'abc' is not a valid number for dB Depth.", 0},
        {"bad max", false, "4", "-40", "x", "'x' is not a valid number for Max.", 0},
        {"depth of -1e308", false, "4", "-1e308", "1", "dB Depth must lie between -1000 and 1000.",
         0},
        {"depth just past the bound", false, "4", "1000.001", "1",
         "dB Depth must lie between -1000 and 1000.", 0},
        {"the deepest depth", false, "4", "-1000", "1", nullptr, 0, 1000.0},
        {"max past single precision", false, "4", "-40", "1e300",
         "'1e300' is out of range for Max.", 0},
        {"bad ticks", true, "many", "-40", "1",
         "'many' is not a valid whole number for Number of ticks.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted earlier case has saved its settings. They would otherwise be loaded by the
        // next window and would also defeat the check that a refused OK writes no file.
        QFile::remove(PathOf(QStringLiteral("vl_lobes.cfg")));
        auto form = Started();
        // Leaves only this case's messages in the list, which is compared as a whole: a refused OK
        // must show exactly one.
        dialogs.shown.clear();
        bool openAfterOk = false;
        int page = -1;
        Run(*form, [&](TForm_Preferences& f) {
            f.RadioGroup_Type->SetItemIndex(c.mainAxes ? 1 : 0);
            f.CheckBox_Ticks->setChecked(true);
            f.Edit_Numbers->setText(QString::fromLatin1(c.ticks));
            f.Edit_MindB->setText(QString::fromLatin1(c.depth));
            f.Edit_Max->setText(QString::fromLatin1(c.max));
            // A valid change beside the bad one. If ShowColorBar still reads 1 after a refusal,
            // nothing was applied before the checks had finished.
            f.CheckBox_Info->setChecked(false);
            f.Button_OK->click();
            // Read here because Run cancels a dialog that is still open, after which it would look
            // closed in either case.
            openAfterOk = f.isVisible();
            page = f.PageControl_Preferences->currentIndex();
        });
        if (c.message) {
            EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_TRUE(openAfterOk);
            // A refusal turns to the page of the offending field: 1 for the ticks, 0 for the depth
            // and the limits.
            EXPECT_EQ(page, c.page);
            EXPECT_EQ(form->View.DBDepth, 50.0);
            EXPECT_EQ(form->ShowColorBar, 1);
            EXPECT_EQ(form->UseSmallAxes, 1);
            EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("vl_lobes.cfg"))));
        } else {
            EXPECT_TRUE(dialogs.Texts().isEmpty());
            EXPECT_FALSE(openAfterOk);
            EXPECT_EQ(form->View.DBDepth, c.applied);
            EXPECT_EQ(form->ShowColorBar, 0);
            EXPECT_EQ(form->UseSmallAxes, c.mainAxes ? 0 : 1);
            EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("vl_lobes.cfg"))));
        }
    }
}

TEST_F(PreferencesDialog, SurfaceTypeAndColourButtons)
{
    auto form = Started();
    Run(*form, [&](TForm_Preferences& f) {
        f.ComboBox_Type->setCurrentIndex(1);
        EXPECT_TRUE(f.Button_MeshColor->isEnabled());
        f.Button_Cancel->click();
    });
    EXPECT_EQ(form->Form_Preferences->Button_MeshColor->text(), "Filling Color");
    // The surface type takes effect as soon as it is picked and survives Cancel, but Cancel does
    // not write it to the file.
    EXPECT_EQ(form->SurfaceType, 1);
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("vl_lobes.cfg"))));

    struct {
        int type;
        bool enabled;
        const char* caption;
    } captions[] = {{0, false, "Color"}, {2, false, "Color"}, {3, true, "Mesh Color"}};
    // The closed dialog is driven directly, since its handlers run on index changes. The last
    // entry leaves type 3 selected, whose colour button is enabled; click() does nothing on a
    // disabled button.
    for (const auto& c : captions) {
        form->Form_Preferences->ComboBox_Type->setCurrentIndex(c.type);
        EXPECT_EQ(form->Form_Preferences->Button_MeshColor->isEnabled(), c.enabled) << c.type;
        EXPECT_EQ(form->Form_Preferences->Button_MeshColor->text(), c.caption) << c.type;
    }

    // A confirmed colour takes effect at OK; a cancelled one keeps the pick.
    dialogs.QueueColor(0x0000FF);  // red
    dialogs.QueueColorCancel();
    Run(*form, [&](TForm_Preferences& f) {
        f.Button_MeshColor->click();
        f.Button_MeshColor->click();
        f.Button_OK->click();
    });
    EXPECT_EQ(form->MeshColor, (RGBf{1.0f, 0.0f, 0.0f}));

    // The axes controls follow the axes type and the ticks box.
    TForm_Preferences& f = *form->Form_Preferences;
    f.RadioGroup_Type->SetItemIndex(1);
    EXPECT_TRUE(f.CheckBox_XPlus->isEnabled());
    EXPECT_TRUE(f.Edit_Numbers->isEnabled());
    // Toggles the box off; the tick count can be edited only with main axes chosen and ticks
    // switched on.
    f.CheckBox_Ticks->click();
    EXPECT_FALSE(f.Edit_Numbers->isEnabled());
    f.RadioGroup_Type->SetItemIndex(0);
    EXPECT_FALSE(f.CheckBox_XPlus->isEnabled());
    EXPECT_FALSE(f.Button_Color->isEnabled());
}

}  // namespace
