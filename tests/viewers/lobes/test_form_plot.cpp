// The plot window: start-up with the hand-over file, menus per kind, the
// frequency controls and the OpenGL state after a load.
#include "lobes_test_support.h"

#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QToolButton>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace lobestest;

namespace {

const char* const kFailure =
    "Unable to open Zavuz.tmp file due to an error in the model.\n"
    "Navigate to the VELMOR main menu > Tools and check the wires. If there is a ground plane "
    "or substrate, ensure that the wires do not violate model restrictions.";

// A work folder as the current directory, with scripted dialogs.
class PlotWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString PathOf(const char* name) const { return QDir(dir_.path()).filePath(name); }
    void WriteFile(const char* name, const std::string& bytes) const
    {
        std::ofstream f(PathOf(name).toStdString(), std::ios::binary);
        f << bytes;
    }
    void Load(TForm_Plot& form, const std::string& bytes)
    {
        std::istringstream s(bytes);
        platform::BinaryReader in(s);
        form.LoadPlotData(in);
        form.PlotLoaded = 1;
        form.SetPlotMenus(true);
    }
    std::vector<QString> VisiblePlotItems(const TForm_Plot& form) const
    {
        std::vector<QString> shown;
        for (const auto& p : form.PlotItems)
            if (p.item->isVisible())
                shown.push_back(p.item->text());
        return shown;
    }

    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder scope{dialogs};

private:
    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(PlotWindow, GoodHandOverIsShownAndDeleted)
{
    WriteFile("Plot1.p3d", "x");
    WriteFile("Plot2.p3d", "x");
    WriteFile("Zavuz.tmp", FarFieldFile{}.Bytes());
    TForm_Plot form;
    EXPECT_EQ(form.windowTitle(), "VL-3D Pattern - Plot3");
    EXPECT_EQ(form.PlotName, "Plot3");
    EXPECT_FALSE(QFile::exists(PathOf("Zavuz.tmp")));
    EXPECT_EQ(form.PlotLoaded, 1);
    EXPECT_EQ(form.PlotSaved, 0);
    EXPECT_TRUE(form.Plot1->menuAction()->isEnabled());
    EXPECT_TRUE(form.SaveAs1->isEnabled());
    EXPECT_TRUE(form.ToolButton_Preferences->isEnabled());
    EXPECT_TRUE(form.ComboBox_Freq->isEnabled());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PlotWindow, TruncatedHandOverStaysWithTheErrorBox)
{
    std::string bytes = FarFieldFile{}.Bytes();
    bytes.resize(bytes.size() - 10);
    WriteFile("Zavuz.tmp", bytes);
    TForm_Plot form;
    EXPECT_EQ(form.windowTitle(), "VL-3D Pattern");
    EXPECT_TRUE(QFile::exists(PathOf("Zavuz.tmp")));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kFailure);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(form.PlotLoaded, 0);
    EXPECT_FALSE(form.Plot1->menuAction()->isEnabled());
    EXPECT_FALSE(form.Edit1->menuAction()->isEnabled());
    EXPECT_FALSE(form.ComboBox_Freq->isEnabled());
    // Nothing of the partial read is left for a paint.
    EXPECT_EQ(form.Plot().Wires->Head(), nullptr);
    EXPECT_TRUE(form.Plot().EphiGrids.empty());
}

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

    form.PlotItem("RadiationPatterndB1")->trigger();
    EXPECT_EQ(form.View.PlotView, 6);
    EXPECT_EQ(form.View.PlotTitle, "Radiation Pattern [dB] at 1 MHz");

    form.UpDown_Freq->UpButton->click();
    EXPECT_EQ(form.View.FrequencyIndex, 1);
    EXPECT_FLOAT_EQ(form.View.FrequencyFraction, 0.5f);
    EXPECT_EQ(form.View.PlotTitle, "Radiation Pattern [dB] at 2.5 MHz");
    form.UpDown_Freq->UpButton->click();  // already the last
    EXPECT_EQ(form.View.FrequencyIndex, 1);

    form.ComboBox_Freq->setCurrentIndex(0);
    EXPECT_EQ(form.View.FrequencyIndex, 0);
    EXPECT_EQ(form.View.PlotTitle, "Radiation Pattern [dB] at 1 MHz");
}

TEST_F(PlotWindow, ExitReleasesThePlot)
{
    WriteFile("Zavuz.tmp", CurrentFile{}.Bytes());
    TForm_Plot form;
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

// The OpenGL state read back from the window's context after a load.
struct GLStateCase {
    const char* name;
    std::string bytes;
    bool lighting;
    friend void PrintTo(const GLStateCase& c, std::ostream* os) { *os << c.name; }
};

class PlotWindowGL : public PlotWindow, public ::testing::WithParamInterface<GLStateCase> {};

TEST_P(PlotWindowGL, InitialStateAfterLoad)
{
    const GLStateCase& c = GetParam();
    WriteFile("Zavuz.tmp", c.bytes);
    TForm_Plot form;
    ASSERT_EQ(form.PlotLoaded, 1);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join(" | ").toStdString();
    form.PlotWidget->grabFramebuffer();  // one frame: loads the model-view matrix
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
    if (c.lighting) {
        GLfloat ambient[4] = {}, specular[4] = {}, position[4] = {};
        glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        EXPECT_FLOAT_EQ(ambient[0], 0.5f);
        EXPECT_FLOAT_EQ(specular[1], 1.0f);
        EXPECT_FLOAT_EQ(position[1], 0.5f);
        EXPECT_FLOAT_EQ(position[3], 0.0f);
    }
    // The initial view: -80 degrees about x, then -105 degrees about z.
    GLfloat m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    QMatrix4x4 expected;
    expected.rotate(-80.0f, 1.0f, 0.0f, 0.0f);
    expected.rotate(-105.0f, 0.0f, 0.0f, 1.0f);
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
