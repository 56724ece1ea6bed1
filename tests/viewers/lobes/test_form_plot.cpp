// The plot window: start-up with the hand-over file, menus per kind, the
// frequency controls and the OpenGL state after a load.
#include "lobes_test_support.h"

#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "viewers/lobes/SceneDraw.h"
#include "viewers/lobes/SceneGL.h"
#include "viewers/lobes/TForm_Plot.h"
#include "widgets/ImageLists.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>

using namespace lobestest;

namespace {

// Compared as one whole string with the text of the dialog box, so the line break after the first
// sentence and all the spacing count.
const char* const kFailure =
    "Unable to open Zavuz.tmp file due to an error in the model.\n"
    "Navigate to the VELMOR main menu > Tools and check the wires. If there is a ground plane "
    "or substrate, ensure that the wires do not violate model restrictions.";

// A work folder as the current directory, with scripted dialogs.
class PlotWindow : public ::testing::Test {
protected:
    // The old directory is noted before the change, since TearDown goes back to it. The tests
    // write Zavuz.tmp here and a form built afterwards finds it through the current directory.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    // Runs before the members are destroyed, so the temporary folder is no longer the current
    // directory when QTemporaryDir removes it.
    void TearDown() override { QDir::setCurrent(previous_); }

    QString PathOf(const char* name) const { return QDir(dir_.path()).filePath(name); }
    // Binary mode keeps the bytes as given, and the stream's destructor flushes them before the
    // return, so a form built next reads the full file. An existing file is overwritten in place:
    // the name keeps referring to the same file, which is why the replacement case of the
    // hand-over test renames instead.
    void WriteFile(const char* name, const std::string& bytes) const
    {
        std::ofstream f(PathOf(name).toStdString(), std::ios::binary);
        f << bytes;
    }
    // Loads a plot from memory instead of from Zavuz.tmp, then sets the loaded flag and enables
    // the menus itself. The tests that use it draw at most into a RecordingScene, so they have no
    // scene display check. View settings that should influence the load must be set before this
    // call.
    void Load(TForm_Plot& form, const std::string& bytes)
    {
        std::istringstream s(bytes);
        platform::BinaryReader in(s);
        form.LoadPlotData(in);
        form.PlotLoaded = 1;
        form.SetPlotMenus(true);
    }
    // Keeps the order of PlotItems, so comparing the result with a list checks the order of the
    // items as well as the choice. The visibility is that of the item itself; no menu has to be
    // open.
    std::vector<QString> VisiblePlotItems(const TForm_Plot& form) const
    {
        std::vector<QString> shown;
        for (const auto& p : form.PlotItems)
            if (p.item->isVisible())
                shown.push_back(p.item->text());
        return shown;
    }

    // Declared before the scope that refers to it, and so destroyed after it. Both outlive the
    // forms, which are locals of the test bodies.
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder scope{dialogs};

private:
    // Owns the work folder: its destructor deletes the folder with whatever the test and the form
    // left there.
    QTemporaryDir dir_;
    QString previous_;
};

// When the hand-over file goes: only after a frame of its plot was drawn,
// and only while its name still refers to the file read.
struct HandOverTiming {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
    // no spaces.
    const char* name;
    bool drawn;              // a frame is drawn after the load
    bool replacedMeanwhile;  // a newer hand-over is renamed into place first
    // Whether a Zavuz.tmp exists after the optional first frame; keptBytes is compared only if
    // this is true.
    bool kept;
    std::string keptBytes;  // what the name then holds
};

// Found by GoogleTest through the argument's type. Without it a failing case would be printed as a
// dump of the struct's raw bytes.
void PrintTo(const HandOverTiming& c, std::ostream* os) { *os << c.name; }

// Takes the parameter from WithParamInterface, not TestWithParam, because PlotWindow already
// derives from Test and a second Test base would be ambiguous.
class PlotWindowHandOver : public PlotWindow, public ::testing::WithParamInterface<HandOverTiming> {
protected:
    // The display check stands here and not in a helper function because a skip returns just from
    // the function it is written in. Coming first, it also spares the work folder when the test
    // can't run.
    void SetUp() override
    {
        LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
        PlotWindow::SetUp();
    }
};

// A currents plot, where the first hand-over is a far field: the bytes found under the name tell
// which of the two files survived.
const std::string kNewerHandOver = CurrentFile{}.Bytes();

// Follows one hand-over through load, optional replacement, optional first frame and a final
// frame. The file may disappear at a frame and not at the load, so its existence is checked before
// any drawing and again after both later steps.
TEST_P(PlotWindowHandOver, GoodHandOverIsShownAndDeletedOnceDrawn)
{
    const HandOverTiming& c = GetParam();
    // Two names already taken make the new plot Plot3. A single byte is no plot, so what counts
    // for the numbering is the names and not the contents.
    WriteFile("Plot1.p3d", "x");
    WriteFile("Plot2.p3d", "x");
    WriteFile("Zavuz.tmp", FarFieldFile{}.Bytes());
    // The constructor itself reads Zavuz.tmp, so the files above have to be in place by now.
    TForm_Plot form;
    EXPECT_EQ(form.windowTitle(), "VL-3D Pattern - Plot3");
    EXPECT_EQ(form.PlotName, "Plot3");
    EXPECT_EQ(form.PlotLoaded, 1);
    EXPECT_EQ(form.PlotSaved, 0);
    EXPECT_TRUE(form.Plot1->menuAction()->isEnabled());
    EXPECT_TRUE(form.SaveAs1->isEnabled());
    EXPECT_TRUE(form.ToolButton_Preferences->isEnabled());
    EXPECT_TRUE(form.ComboBox_Freq->isEnabled());
    EXPECT_TRUE(dialogs.shown.empty());
    // Read and shown, but not drawn yet: the file is still there.
    EXPECT_TRUE(QFile::exists(PathOf("Zavuz.tmp")));
    if (c.replacedMeanwhile) {
        // Written under another name and then renamed, so that Zavuz.tmp comes to mean a different
        // file from the one the form has read. Writing to Zavuz.tmp directly would change the
        // contents but not the file.
        WriteFile("Zavuz.new", kNewerHandOver);
        ASSERT_EQ(std::rename(PathOf("Zavuz.new").toStdString().c_str(),
                              PathOf("Zavuz.tmp").toStdString().c_str()),
                  0);
    }
    if (c.drawn)
        form.PlotWidget->grabFramebuffer();
    EXPECT_EQ(QFile::exists(PathOf("Zavuz.tmp")), c.kept);
    if (c.kept) {
        std::ifstream f(PathOf("Zavuz.tmp").toStdString(), std::ios::binary);
        std::ostringstream bytes;
        bytes << f.rdbuf();
        EXPECT_EQ(bytes.str(), c.keptBytes);
    }
    // A later frame deletes nothing more.
    form.PlotWidget->grabFramebuffer();
    // In the NotDrawnYet case the frame just grabbed is the first one, and the file goes now; in
    // the Drawn case it went before. The replaced file is not the one that was read and stays
    // through both frames, so the expected value is replacedMeanwhile.
    EXPECT_EQ(QFile::exists(PathOf("Zavuz.tmp")), c.replacedMeanwhile);
}

INSTANTIATE_TEST_SUITE_P(
    Timings, PlotWindowHandOver,
    ::testing::Values(HandOverTiming{"NotDrawnYet", false, false, true, FarFieldFile{}.Bytes()},
                      HandOverTiming{"Drawn", true, false, false, {}},
                      HandOverTiming{"ReplacedBeforeDrawn", true, true, true, kNewerHandOver}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a refused wire section points at the model and its wires.
TEST_F(PlotWindow, HandOverWithBrokenWiresPointsAtTheModel)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    std::string bytes = FarFieldFile{}.Bytes();
    // Fixes the offset the next two lines rely on: the word fills bytes 191 to 196, and the
    // version follows in bytes 197 and 198, low byte first, so 0x1C and 0 give 28 + 0 * 256 = 28.
    // If the layout before the wires changes, the test stops here instead of damaging some other
    // field.
    ASSERT_EQ(bytes.substr(191, 6), "VELMOR") << "the wire section's product word";
    bytes[197] = '\x1C';  // wire file version 28, which no reader knows
    bytes[198] = '\0';
    WriteFile("Zavuz.tmp", bytes);
    TForm_Plot form;
    // The comparison of the whole list also proves that exactly one box was shown.
    EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromLatin1(kFailure)});
    EXPECT_EQ(form.PlotLoaded, 0);
    EXPECT_TRUE(QFile::exists(PathOf("Zavuz.tmp")));
}

TEST_F(PlotWindow, TruncatedHandOverStaysWithTheErrorBox)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    std::string bytes = FarFieldFile{}.Bytes();
    // Cuts the tail and leaves the counts at the front as they were, so they promise ten bytes
    // more than the file holds.
    bytes.resize(bytes.size() - 10);
    WriteFile("Zavuz.tmp", bytes);
    TForm_Plot form;
    EXPECT_EQ(form.windowTitle(), "VL-3D Pattern");
    EXPECT_TRUE(QFile::exists(PathOf("Zavuz.tmp")));
    // Stops the test if there is no box, since the checks below index the first one.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The box names the file's fault, not the model's.
    EXPECT_EQ(dialogs.shown[0].text,
              "Unable to open Zavuz.tmp file. The plot file is shorter than its counts say.");
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(form.PlotLoaded, 0);
    EXPECT_FALSE(form.Plot1->menuAction()->isEnabled());
    EXPECT_FALSE(form.Edit1->menuAction()->isEnabled());
    EXPECT_FALSE(form.ComboBox_Freq->isEnabled());
    // Nothing of the partial read is left for a paint.
    EXPECT_EQ(form.Plot().Wires->Head(), nullptr);
    EXPECT_TRUE(form.Plot().EphiGrids.empty());
}

// The plot name is ready before there is a plot: it is Plot1 in an empty folder, while the title
// stays without it. Opening a file remains possible; what needs a loaded plot is disabled.
TEST_F(PlotWindow, StartWithoutHandOverIsEmpty)
{
    TForm_Plot form;
    EXPECT_EQ(form.windowTitle(), "VL-3D Pattern");
    EXPECT_EQ(form.PlotName, "Plot1");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(form.View1->menuAction()->isEnabled());
    EXPECT_FALSE(form.SaveAs1->isEnabled());
    EXPECT_FALSE(form.ToolButton_Preferences->isEnabled());
    EXPECT_TRUE(form.File_Open->isEnabled());
}

// The quantity chosen before the load survives if the loaded kind offers it and falls back to 5 if
// not: for kind 0, 14 becomes 5 but 44 stays; for kind 1, 7 becomes 5. A new form per row keeps
// one row's choice out of the next.
TEST_F(PlotWindow, StartQuantityFollowsTheKind)
{
    struct {
        std::int32_t kind;
        std::int32_t before;
        std::int32_t after;
    } cases[] = {{0, 14, 5}, {0, 44, 44}, {1, 7, 5}};
    for (const auto& c : cases) {
        TForm_Plot form;
        form.View.PlotView = c.before;
        FarFieldFile f;
        f.kind = c.kind;
        Load(form, f.Bytes());
        EXPECT_EQ(form.View.PlotView, c.after) << c.kind << " " << c.before;
    }
}

// Items are looked up by object name but compared by caption, so "Hphi3" is the item that reads
// "H-phi". The far-field form is the counterpart: a different kind of file makes a different set
// of items visible.
TEST_F(PlotWindow, NearMagneticCylindricalShowsItsFourItems)
{
    TForm_Plot form;
    NearFieldFile f;
    f.kind = 7;
    Load(form, f.Bytes());
    EXPECT_EQ(form.View.PlotView, 35);
    EXPECT_EQ(VisiblePlotItems(form), (std::vector<QString>{"H-total", "Hr", "H-phi", "Hz"}));
    EXPECT_EQ(form.PlotItem("Hphi3")->text(), "H-phi");
    EXPECT_EQ(form.View.PlotTitle, "Total H-Field at 300 MHz");

    TForm_Plot far;
    Load(far, FarFieldFile{}.Bytes());
    EXPECT_EQ(VisiblePlotItems(far).size(), 14u);
    EXPECT_TRUE(far.PlotItem("GaindBi1")->isVisible());
    EXPECT_FALSE(far.PlotItem("RCS1")->isVisible());
}

// The fraction is set before the load, which turns it into an index of the new file's frequencies.
// With five of them 0.5 gives index 2, and 1.0 gives the last, 4, instead of running past the end.
// The box shows MHz without a unit: 3e6 Hz reads "3".
TEST_F(PlotWindow, FrequencyFractionSelectsTheFrequency)
{
    struct {
        float fraction;
        int index;
        const char* text;
    } cases[] = {{0.5f, 2, "3"}, {1.0f, 4, "5"}, {0.0f, 0, "1"}};
    for (const auto& c : cases) {
        TForm_Plot form;
        form.View.FrequencyFraction = c.fraction;
        FarFieldFile f;
        f.frequencies = {1e6, 2e6, 3e6, 4e6, 5e6};
        Load(form, f.Bytes());
        EXPECT_EQ(form.View.FrequencyIndex, c.index) << c.fraction;
        EXPECT_EQ(form.ComboBox_Freq->currentIndex(), c.index) << c.fraction;
        EXPECT_EQ(form.ComboBox_Freq->currentText(), c.text) << c.fraction;
        EXPECT_EQ(form.ComboBox_Freq->count(), 5);
    }
}

TEST_F(PlotWindow, MenuAndFrequencyControlsChangeTheValues)
{
    TForm_Plot form;
    FarFieldFile f;
    f.frequencies = {1e6, 2.5e6};
    Load(form, f.Bytes());
    EXPECT_EQ(form.View.PlotTitle, "Radiation Pattern at 1 MHz");

    // Changing the quantity keeps the frequency, and the frequency steps below keep the quantity;
    // the title is rebuilt from both each time.
    form.PlotItem("RadiationPatterndB1")->trigger();
    EXPECT_EQ(form.View.PlotView, 6);
    EXPECT_EQ(form.View.PlotTitle, "Radiation Pattern [dB] at 1 MHz");

    form.UpDown_Freq->UpButton->click();
    EXPECT_EQ(form.View.FrequencyIndex, 1);
    // The fraction is the index over the count, 1 / 2, and not over the last index, which would
    // give 1.
    EXPECT_FLOAT_EQ(form.View.FrequencyFraction, 0.5f);
    EXPECT_EQ(form.View.PlotTitle, "Radiation Pattern [dB] at 2.5 MHz");
    // A click at the end of the list neither wraps round to the first frequency nor leaves the
    // range.
    form.UpDown_Freq->UpButton->click();  // already the last
    EXPECT_EQ(form.View.FrequencyIndex, 1);

    // QComboBox signals a change only if the index differs from its current one. The index going
    // back to 0 therefore also proves that the box had followed the up button to 1.
    form.ComboBox_Freq->setCurrentIndex(0);
    EXPECT_EQ(form.View.FrequencyIndex, 0);
    EXPECT_EQ(form.View.PlotTitle, "Radiation Pattern [dB] at 1 MHz");
}

TEST_F(PlotWindow, ExitReleasesThePlot)
{
    WriteFile("Zavuz.tmp", CurrentFile{}.Bytes());
    TForm_Plot form;
    // Needed for the checks below to mean something: they expect an empty plot after the exit, so
    // there must be wires before it.
    ASSERT_NE(form.Plot().Wires->Head(), nullptr);
    form.File_Exit->trigger();
    EXPECT_EQ(form.Plot().Wires->Head(), nullptr);
    EXPECT_EQ(form.Plot().CurrentCount, 0);
    EXPECT_TRUE(form.Plot().CurrentValues.empty());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PlotWindow, ActionsCarryCaptionsHintsAndShortcuts)
{
    TForm_Plot form;
    // An empty QKeySequence states that the action has no shortcut; it is compared like the
    // others.
    struct {
        QAction* action;
        const char* caption;
        const char* hint;
        QKeySequence shortcut;
    } cases[] = {
        {form.File_Open, "Open...", "Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {form.File_SaveAs, "Save as...", "Save as", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {form.File_Exit, "Exit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {form.Edit_CopyPlot, "Copy Plot", "Copy Plot", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {form.Edit_ResetColorBar, "Reset ColorBar", "Reset ColorBar", QKeySequence()},
        {form.View_ZoomOut, "Zoom Out", "Zoom Out", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {form.View_Home, "Initial View", "Initial View", QKeySequence(Qt::Key_Home)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action->text(), c.caption);
        EXPECT_EQ(c.action->toolTip(), c.hint);
        EXPECT_EQ(c.action->shortcut(), c.shortcut) << c.caption;
    }
    EXPECT_TRUE(form.ToolButton_Move->isChecked());
    EXPECT_EQ(form.ToolButton_Rotate3D->toolTip(), "3D Rotation");
    EXPECT_EQ(form.ComboBox_Freq->toolTip(), "Frequency");
}

TEST_F(PlotWindow, ActionsAndToolButtonsShowTheirPictures)
{
    TForm_Plot form;
    namespace V = ViewerPicture;
    // Plain actions and the default actions of tool buttons go through the same check. Menu twins
    // such as File_SaveAs and SaveAs1 must show the same picture.
    const struct {
        QAction* item;
        int picture;
    } actions[] = {{form.File_Open, V::Open},
                   {form.File_SaveAs, V::Save},
                   {form.SaveAs1, V::Save},
                   {form.File_Print, V::Print},
                   {form.Print1, V::Print},
                   {form.File_Exit, V::Exit},
                   {form.Edit_CopyPlot, V::Copy},
                   {form.Edit_ResetColorBar, V::ResetColorBar},
                   {form.Edit_Preferences, V::Preferences},
                   {form.View_ZoomIn, V::ZoomIn},
                   {form.View_ZoomOut, V::ZoomOut},
                   {form.View_XYPlane, V::XYPlane},
                   {form.View_YZPlane, V::YZPlane},
                   {form.View_ZXPlane, V::ZXPlane},
                   {form.View_Home, V::Home},
                   {form.ToolButton_RotateX->defaultAction(), V::RotateX},
                   {form.ToolButton_RotateY->defaultAction(), V::RotateY},
                   {form.ToolButton_RotateZ->defaultAction(), V::RotateZ},
                   {form.ToolButton_Rotate3D->defaultAction(), V::Rotate3D},
                   {form.ToolButton_Move->defaultAction(), V::Move},
                   {form.ToolButton_Zoom->defaultAction(), V::Zoom}};
    // A fatal check, as the loop below dereferences the list for each action.
    ASSERT_NE(form.ImageList1, nullptr);
    for (const auto& c : actions) {
        SCOPED_TRACE(c.item->text().toStdString());
        ASSERT_FALSE(c.item->icon().isNull());
        // 16 by 16 at a device ratio of 2 asks for 32 by 32 pixels. QImage equality covers the
        // size as well as the pixels, so a picture scaled on the way to the action would fail.
        EXPECT_EQ(c.item->icon().pixmap(QSize(16, 16), 2.0).toImage(),
                  form.ImageList1->Picture(c.picture).toImage());
    }
    // Every button of the main tool bar shows a picture, not its text.
    for (QToolButton* b : form.ToolBar_Main->findChildren<QToolButton*>()) {
        // The search also finds buttons that QToolBar makes for itself, such as the one for items
        // that don't fit; the name prefix leaves those out.
        if (b->objectName().startsWith(QLatin1String("ToolButton_"))) {
            EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }
    // This button is not in the table above, so its picture is compared here.
    EXPECT_EQ(form.ToolButton_Preferences->icon().pixmap(QSize(16, 16), 2.0).toImage(),
              form.ImageList1->Picture(V::Preferences).toImage());
}

// ---- The scene of a loaded plot, recorded ----

std::size_t Strips(const RecordingScene& rec, unsigned mode)
{
    // Counts the groups opened with the given primitive. The recorder keeps arguments as floats,
    // hence the cast back before comparing with the GL constant.
    std::size_t n = 0;
    for (const auto& c : rec.calls)
        n += c.op == "Begin" && static_cast<unsigned>(c.args[0]) == mode;
    return n;
}

// Counts the texts whose first argument, the point size, is 12, the size of the colour bar's
// labels.
std::size_t Texts12(const RecordingScene& rec)
{
    std::size_t n = 0;
    for (const auto& c : rec.calls)
        n += c.op == "BitmapText" && c.args[0] == 12.0f;
    return n;
}

// A field that varies over theta, so the colour bar has every label.
void VaryingField(std::size_t, std::size_t, std::size_t theta, complexd& ephi, complexd& etheta)
{
    // E-theta is 1, 2, 3 and so on with the theta index and E-phi is zero, so the level differs
    // from one theta row to the next but not over phi or frequency.
    ephi = {0.0, 0.0};
    etheta = {1.0 + static_cast<double>(theta), 0.0};
}

TEST_F(PlotWindow, WiresAndColourBarFollowTheirSettings)
{
    // The currents row has its three wire strips although showWires is 0: for a currents plot the
    // wires carry the data. In the two far-field rows the same switch takes away one strip and one
    // group of lines.
    struct {
        const char* name;
        std::string bytes;
        std::uint8_t showWires;
        std::size_t wireStrips;  // line strips of the wires
        std::size_t lineGroups;  // GL_LINES groups: triad, radials, ground symbols
    } cases[] = {
        // The first wire lies on the perfect ground: two ground symbols.
        {"CurrentsWithoutShowWires", CurrentFile{}.Bytes(), 0, 3, 3},
        {"FarFieldWithWires",
         [] {
             FarFieldFile f;
             f.ground = 2;
             f.env.realGroundModel = 2;
             f.grid = VaryingField;
             return f.Bytes();
         }(),
         1, 1, 2},
        {"FarFieldWithoutWires",
         [] {
             FarFieldFile f;
             f.ground = 2;
             f.env.realGroundModel = 2;
             f.grid = VaryingField;
             return f.Bytes();
         }(),
         0, 0, 1},
    };
    for (const auto& c : cases) {
        TForm_Plot form;
        Load(form, c.bytes);
        form.ShowWires = c.showWires;
        form.UseSmallAxes = 1;
        // The scene is recorded twice from one form, first with the colour bar and then without,
        // so the differences between the two recordings come from the bar.
        RecordingScene rec;
        form.RenderScene(rec);
        EXPECT_EQ(Strips(rec, GL_LINE_STRIP), c.wireStrips) << c.name;
        form.ShowColorBar = 0;
        RecordingScene bare;
        form.RenderScene(bare);
        // The bar's labels (two at least) go with it.
        EXPECT_GE(Texts12(rec), Texts12(bare) + 2u) << c.name;
        // Counted in the recording without the bar, so that nothing drawn for the bar can enter
        // the number.
        EXPECT_EQ(Strips(bare, GL_LINES), c.lineGroups) << c.name;
        EXPECT_EQ(Texts12(bare), 0u) << c.name;
        // The overlay projection serves the bar, so without the bar it is not even set up.
        EXPECT_EQ(bare.Count("PushOverlayProjection"), 0u) << c.name;
    }
}

TEST_F(PlotWindow, CurrentsColourTheWires)
{
    TForm_Plot form;
    Load(form, CurrentFile{}.Bytes());
    form.ShowWires = 0;
    RecordingScene rec;
    form.RenderScene(rec);
    // Currents 1 to 21: the first segment blue, the last red.
    std::vector<RGBf> colours;
    // The order matters: the first colour recorded must be that of the first wire segment, which
    // carries the smallest current, 1. Anything coloured before the wires would break the check of
    // the front element.
    for (const auto& c : rec.calls)
        if (c.op == "Color3f")
            colours.push_back({c.args[0], c.args[1], c.args[2]});
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.front(), (RGBf{0, 0, 1}));
    EXPECT_NE(std::find(colours.begin(), colours.end(), RGBf{1, 0, 0}), colours.end());
}

// The bar labels drawn, bottom up: the 12-point texts of the rightmost
// column, right of the product name.
std::vector<std::string> BarTexts(const RecordingScene& rec)
{
    // A text is drawn at the raster position set last, so x is remembered from RasterPos2f and
    // attached to the texts that follow. With texts at x = 20, 600 and 600, the column ends as 600
    // and the last two are returned. The exact comparison is sound because the column is a copy of
    // one of the recorded values.
    std::vector<std::pair<float, std::string>> placed;
    float x = 0.0f;
    float column = -1e9f;
    for (const auto& c : rec.calls) {
        if (c.op == "RasterPos2f") {
            x = c.args[0];
        } else if (c.op == "BitmapText" && c.args[0] == 12.0f) {
            placed.emplace_back(x, c.text);
            column = std::max(column, x);
        }
    }
    std::vector<std::string> texts;
    for (const auto& [at, text] : placed)
        if (at == column)
            texts.push_back(text);
    return texts;
}

// A linear field whose E-phi is rounding noise: its axial ratio is -100 dB
// everywhere, a flat quantity with one bar label; a field that varies has
// two at least.
TEST_F(PlotWindow, FlatQuantityHasOneBarLabel)
{
    struct Case {
        const char* name;
        const char* item;
        std::vector<std::string> labels;  // empty: two labels at least
    } cases[] = {{"AxialRatioDbOfNoisyLinear", "AxialRatiodB1", {"-100"}},
                 {"PatternOfTheSameField", "RadiationPatterndB1", {}}};
    for (const Case& k : cases) {
        FarFieldFile f;
        f.phiCount = 4;
        f.thetaCount = 5;
        f.grid = [](std::size_t, std::size_t, std::size_t n, complexd& ephi, complexd& etheta) {
            etheta = {1.0 + static_cast<double>(n), 0.0};
            // E-phi is a quarter cycle out of phase and 1e-17 of E-theta at every theta, since the
            // factor 1 + n cancels. That ratio is -340 dB, far below the single label of -100 the
            // bar is expected to show. The pattern itself still varies with n, which gives the
            // second case its labels.
            ephi = {0.0, 1e-17 * (1.0 + static_cast<double>(n))};
        };
        TForm_Plot form;
        Load(form, f.Bytes());
        form.PlotItem(k.item)->trigger();
        RecordingScene rec;
        form.RenderScene(rec);
        const std::vector<std::string> labels = BarTexts(rec);
        if (k.labels.empty())
            EXPECT_GE(labels.size(), 2u) << k.name;
        else
            EXPECT_EQ(labels, k.labels) << k.name;
    }
}

// Checks a dB plot whose values are all negative. The radius must be counted from the plot's
// floor: used directly, a negative level would put its vertex on the far side of the centre.
TEST_F(PlotWindow, NegativeGainFloorStaysAtTheCentre)
{
    // A gain peak of -10 dBi: Pin = 10 A Sp, the peak density Sp the
    // largest sample's, at theta 80 degrees.
    FarFieldFile f;
    // Nine phi samples 45 degrees apart close the circle, and ten theta samples 20 degrees apart
    // run from pole to pole. No sample falls on 90 degrees, so the largest ones are at 80 and 100.
    f.phiCount = 9;
    f.thetaCount = 10;
    f.phiStep = std::numbers::pi / 4;
    f.thetaStep = std::numbers::pi / 9;
    f.distance = 1.0;
    const double eta = std::sqrt(kMu0 / kEps0);
    const double densityAt80 = std::pow(std::sin(4 * std::numbers::pi / 9), 2) / eta;
    // At distance 1 the gain is 4 pi S / Pin, and this power makes it 1 / 10, which is -10 dBi. In
    // numbers: sin(80)^2 = 0.970 over 376.7 ohms is about 0.00257 W/m2, times 125.7 about 0.32 W.
    f.inputPower = 10.0 * 4.0 * std::numbers::pi * densityAt80;
    f.grid = [](std::size_t, std::size_t, std::size_t n, complexd& ephi, complexd& etheta) {
        ephi = {};
        etheta = {std::sin(n * std::numbers::pi / 9), 0.0};  // nulls at the poles
    };
    TForm_Plot form;
    Load(form, f.Bytes());
    form.PlotItem("GaindBi1")->trigger();
    ASSERT_EQ(form.View.PlotView, 4);
    // The peak of -10 dBi is held as 40, a positive height that can serve as a radius.
    EXPECT_NEAR(form.View.ActiveColorRange.DataMax, 40.0, 1e-3);
    EXPECT_NEAR(form.View.FloorShift, 10.0f, 1e-4);
    RecordingScene rec;
    form.RenderScene(rec);
    // The pattern's centre: the phase reference point at the wires' scale.
    const PlotData& p = form.Plot();
    // Scales the plot's extent to 25 units, the same length the largest radius must reach below.
    const float s = 25.0f / p.PlotViewExtent;
    const Vec3f centre{static_cast<float>(p.PlotOrigin[0] * s),
                       static_cast<float>(p.PlotOrigin[1] * s),
                       static_cast<float>(p.PlotOrigin[2] * s)};
    float largest = 0.0f, smallest = 1e9f;
    bool inside = false;
    std::size_t strip = 0, index = 0;
    // Follows the recorded calls one by one: Begin decides whether the vertices that come next
    // belong to a quad strip, and End counts the strip if they did. Vertices of other primitives
    // are passed over.
    for (const auto& c : rec.calls) {
        if (c.op == "Begin") {
            inside = static_cast<unsigned>(c.args[0]) == GL_QUAD_STRIP;
            index = 0;
        } else if (c.op == "End") {
            strip += inside;
            inside = false;
        } else if (inside && c.op == "Vertex3f") {
            // Vertex (strip + index % 2, index / 2) of the grid.
            const double phi = (strip + index % 2) * std::numbers::pi / 4;
            // Vertices alternate between two neighbouring phi columns and move on one theta row
            // every second vertex. Strip 2, index 7 is thus phi column 3 and theta row 3: 135 and
            // 60 degrees.
            const double theta = (index / 2) * std::numbers::pi / 9;
            const Vec3f d{static_cast<float>(std::sin(theta) * std::cos(phi)),
                          static_cast<float>(std::sin(theta) * std::sin(phi)),
                          static_cast<float>(std::cos(theta))};
            const Vec3f v{c.args[0] - centre[0], c.args[1] - centre[1], c.args[2] - centre[2]};
            const float along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
            // The vertex is projected on its own direction from the centre, so a negative result
            // means it lies on the opposite side. The small allowance is for float rounding.
            EXPECT_GE(along, -1e-4f) << strip << " " << index;
            largest = std::max(largest, along);
            // The plain distance is used here, which tends to zero only if the vertex really is at
            // the centre; a projection could be zero for a point off to the side.
            smallest = std::min(smallest, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
            ++index;
        }
    }
    // Nine phi columns make eight strips. This also shows that the loop did meet the pattern, as
    // the checks inside it would pass unnoticed with no strip at all.
    EXPECT_EQ(strip, 8u);
    EXPECT_NEAR(largest, 25.0f, 1e-3);
    EXPECT_NEAR(smallest, 0.0f, 1e-4);  // the poles lie below the floor
}

// The bar runs from red to blue over a pattern of different levels; a
// pattern of one level (equal limits) is painted in its one colour, red, and
// so is the whole bar.
TEST_F(PlotWindow, FramebufferShowsBackgroundAndColourBar)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    struct Case {
        const char* name;
        bool flat;
    };
    for (const Case& c : {Case{"levels", false}, Case{"one level", true}}) {
        SCOPED_TRACE(c.name);
        FarFieldFile file;
        if (!c.flat)
            file.grid = [](std::size_t, std::size_t, std::size_t theta, complexd& ephi,
                           complexd& etheta) {
                ephi = {0.0, 0.0};
                etheta = {0.5 + 0.25 * static_cast<double>(theta), 0.0};
            };
        // Written anew for both cases, because the frame drawn in the first one deletes the
        // hand-over file.
        WriteFile("Zavuz.tmp", file.Bytes());
        TForm_Plot form;
        ASSERT_EQ(form.PlotLoaded, 1);
        // Sized before the grab, as the fixed pixel rows read below depend on where the bar lies
        // in a window of this size.
        form.resize(700, 560);
        const QImage image = form.PlotWidget->grabFramebuffer();
        ASSERT_FALSE(image.isNull());
        const int w = image.width();
        // Allows a difference of 2 in 255 per channel, for rounding on the way from float colours
        // to pixels.
        auto near = [](QRgb c, int r, int g, int b) {
            return std::abs(qRed(c) - r) <= 2 && std::abs(qGreen(c) - g) <= 2 &&
                   std::abs(qBlue(c) - b) <= 2;
        };
        // Read near the bottom edge at half the width, clear of the pattern and the bar. The grey
        // of 204 is the clear colour 0.8 times 255.
        const QRgb background = image.pixel(w / 2, image.height() - 5);
        // The column is counted from the right edge, and the two rows lie near the top and bottom
        // ends of the bar, where the highest and lowest levels are painted.
        const QRgb top = image.pixel(w - 85, 21);
        const QRgb bottom = image.pixel(w - 85, 378);
        EXPECT_TRUE(near(background, 204, 204, 204)) << std::hex << background;
        EXPECT_TRUE(near(top, 255, 0, 0)) << std::hex << top;
        if (c.flat) {
            EXPECT_TRUE(near(bottom, 255, 0, 0)) << std::hex << bottom;
        } else {
            EXPECT_TRUE(near(bottom, 0, 0, 255)) << std::hex << bottom;
        }
    }
}

// The OpenGL state read back from the window's context after a load.
struct GLStateCase {
    const char* name;
    std::string bytes;
    // Whether the kind is drawn with lighting: true for the far field, false for currents and near
    // field, whose colours then reach the screen unshaded.
    bool lighting;
    friend void PrintTo(const GLStateCase& c, std::ostream* os) { *os << c.name; }
};

class PlotWindowGL : public PlotWindow, public ::testing::WithParamInterface<GLStateCase> {
protected:
    void SetUp() override
    {
        LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
        PlotWindow::SetUp();
    }
};

TEST_P(PlotWindowGL, InitialStateAfterLoad)
{
    const GLStateCase& c = GetParam();
    WriteFile("Zavuz.tmp", c.bytes);
    TForm_Plot form;
    ASSERT_EQ(form.PlotLoaded, 1);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join(" | ").toStdString();
    form.PlotWidget->grabFramebuffer();  // one frame: loads the model-view matrix
    // The glGet calls below read whichever context is current, so the widget's own is made current
    // explicitly after the grab.
    form.PlotWidget->makeCurrent();
    ASSERT_NE(QOpenGLContext::currentContext(), nullptr);

    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.lighting);
    EXPECT_EQ(glIsEnabled(GL_LIGHT0) == GL_TRUE, c.lighting);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.8f);
    EXPECT_FLOAT_EQ(clear[2], 0.8f);
    EXPECT_FLOAT_EQ(clear[3], 1.0f);
    GLfloat factor = 0, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_FLOAT_EQ(factor, 1.0f);
    EXPECT_FLOAT_EQ(units, 2.0f);
    GLint face = 0, mode = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &mode);
    EXPECT_EQ(face, GL_FRONT);
    EXPECT_EQ(mode, GL_AMBIENT_AND_DIFFUSE);
    // The light's parameters are compared only for the kind that uses the light.
    if (c.lighting) {
        GLfloat ambient[4] = {}, specular[4] = {}, position[4] = {};
        glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        EXPECT_FLOAT_EQ(ambient[0], 0.5f);
        EXPECT_FLOAT_EQ(specular[1], 1.0f);
        EXPECT_FLOAT_EQ(position[1], 0.5f);
        // A fourth component of 0 makes this a directional light: the first three give a
        // direction, not a place.
        EXPECT_FLOAT_EQ(position[3], 0.0f);
    }
    // The initial view: -80 degrees about x, then -105 degrees about z.
    GLfloat m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // QMatrix4x4 stores its elements by column, as glGetFloatv returns them, so the two arrays
    // compare index by index. Each rotate multiplies from the right, so a model point is turned
    // about z first and about x second, although the calls stand the other way round.
    QMatrix4x4 expected;
    expected.rotate(-80.0f, 1.0f, 0.0f, 0.0f);
    expected.rotate(-105.0f, 0.0f, 0.0f, 1.0f);
    // Besides the comparison with Qt's matrix, one element is checked against plain trigonometry:
    // cos(80) is 0.1736 and sin(-105) is -0.9659, which gives about -0.1677. An agreed mistake in
    // the order or sign of the rotations would show there.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected.constData()[i], 1e-6) << i;
    // Element 1: the screen y of model x, cos(80) sin(-105).
    EXPECT_NEAR(m[1], std::cos(80.0 * M_PI / 180) * std::sin(-105.0 * M_PI / 180), 1e-6);
    form.PlotWidget->doneCurrent();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlotWindowGL,
                         ::testing::Values(GLStateCase{"FarField", FarFieldFile{}.Bytes(), true},
                                           GLStateCase{"Currents", CurrentFile{}.Bytes(), false},
                                           GLStateCase{"NearField", NearFieldFile{}.Bytes(),
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
