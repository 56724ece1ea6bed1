// The plot window's commands: view actions, drags, keys, wheel and double
// click on the model-view matrix; Resize Wires; Open, Save As, Print, Copy
// Plot and Reset ColorBar.
#include "lobes_test_support.h"

#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "support/PdfPrinter.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace lobestest;

namespace {

const char* const kOpenFailure = "Can't open file. There is an error in the model. Go to VELMOR "
                                 "main menu > Tools and check the wires.";
const char* const kSaveFailure =
    "Can't save file. Close VL-3D Pattern, go back to VELMOR and generate the plot again.";

class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString PathOf(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void WriteFile(const QString& name, const std::string& bytes) const
    {
        std::ofstream f(PathOf(name).toStdString(), std::ios::binary);
        f << bytes;
    }
    std::string ReadFile(const QString& name) const
    {
        std::ifstream f(PathOf(name).toStdString(), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // A window started with a far-field hand-over file.
    std::unique_ptr<TForm_Plot> Started(const std::string& bytes = FarFieldFile{}.Bytes())
    {
        WriteFile(QStringLiteral("Zavuz.tmp"), bytes);
        auto form = std::make_unique<TForm_Plot>();
        EXPECT_EQ(form->PlotLoaded, 1);
        return form;
    }

    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder scope{dialogs};

private:
    QTemporaryDir dir_;
    QString previous_;
};

void Mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const QPointF p(x, y);
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Key(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void ExpectMatrix(const QMatrix4x4& got, const QMatrix4x4& want, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.constData()[i], want.constData()[i], 1e-4) << what << " element " << i;
}

QMatrix4x4 Initial()
{
    QMatrix4x4 m;
    m.rotate(-80.0f, 1, 0, 0);
    m.rotate(-105.0f, 0, 0, 1);
    return m;
}

TEST_F(Commands, ViewActionsSetTheMatrix)
{
    struct {
        const char* action;
        QMatrix4x4 want;
    } cases[] = {
        {"View_ZoomIn",
         [] {
             QMatrix4x4 m = Initial();
             m.scale(1.05f);
             return m;
         }()},
        {"View_ZoomOut",
         [] {
             QMatrix4x4 m = Initial();
             m.scale(0.95f);
             return m;
         }()},
        {"View_XYPlane", QMatrix4x4()},
        {"View_YZPlane",
         [] {
             QMatrix4x4 m;
             m.rotate(-90.0f, 1, 0, 0);
             m.rotate(-90.0f, 0, 0, 1);
             return m;
         }()},
        {"View_ZXPlane",
         [] {
             QMatrix4x4 m;
             m.rotate(-90.0f, 1, 0, 0);
             m.rotate(-180.0f, 0, 0, 1);
             return m;
         }()},
        {"View_Home", Initial()},
    };
    auto form = Started();
    for (const auto& c : cases) {
        form->View_Home->trigger();
        form->findChild<QAction*>(QString::fromLatin1(c.action))->trigger();
        ExpectMatrix(form->ModelView, c.want, c.action);
    }
    // A plane view discards an earlier zoom and pan.
    form->View_ZoomIn->trigger();
    form->FormDblClick();
    form->View_XYPlane->trigger();
    ExpectMatrix(form->ModelView, QMatrix4x4(), "after zoom");
}

TEST_F(Commands, ModeButtonsAreOneGroupThatMayBeAllUp)
{
    auto form = Started();
    EXPECT_TRUE(form->ToolButton_Move->isChecked());
    form->ToolButton_Zoom->click();
    EXPECT_TRUE(form->ToolButton_Zoom->isChecked());
    EXPECT_FALSE(form->ToolButton_Move->isChecked());
    form->ToolButton_Zoom->click();
    EXPECT_EQ(form->ModeButtons->checkedAction(), nullptr);
    // With no mode down a drag changes nothing.
    form->View_XYPlane->trigger();
    Mouse(form->PlotWidget, QEvent::MouseButtonPress, 100, 100);
    Mouse(form->PlotWidget, QEvent::MouseMove, 200, 150);
    Mouse(form->PlotWidget, QEvent::MouseButtonRelease, 200, 150);
    ExpectMatrix(form->ModelView, QMatrix4x4(), "no mode");
}

TEST_F(Commands, DragsInEveryMode)
{
    struct {
        const char* name;
        int x1, y1;  // the move after a press at (100, 100)
        QMatrix4x4 want;
    } cases[] = {
        // 60 x 100 / 565 along x in an 841 x 565 drawing area.
        {"ToolButton_Move", 200, 100,
         [] {
             QMatrix4x4 m;
             m.translate(60.0f * 100 / 565, 0, 0);
             return m;
         }()},
        {"ToolButton_Zoom", 150, 100,
         [] {
             QMatrix4x4 m;
             m.scale(0.9f);
             return m;
         }()},
        {"ToolButton_Zoom", 100, 90,
         [] {
             QMatrix4x4 m;
             m.scale(1.1f);
             return m;
         }()},
        {"ToolButton_RotateX", 100, 140,
         [] {
             QMatrix4x4 m;
             m.rotate(-5.0f, 1, 0, 0);
             return m;
         }()},
        {"ToolButton_RotateX", 90, 100,
         [] {
             QMatrix4x4 m;
             m.rotate(5.0f, 1, 0, 0);
             return m;
         }()},
        {"ToolButton_RotateY", 100, 90,
         [] {
             QMatrix4x4 m;
             m.rotate(-5.0f, 0, 1, 0);
             return m;
         }()},
        {"ToolButton_RotateZ", 110, 100,
         [] {
             QMatrix4x4 m;
             m.rotate(5.0f, 0, 0, 1);
             return m;
         }()},
        {"ToolButton_Rotate3D", 90, 101,
         [] {
             QMatrix4x4 m;
             m.rotate(-5.0f, 0, 0, 1);
             return m;
         }()},
        {"ToolButton_Rotate3D", 101, 120,
         [] {
             QMatrix4x4 m;
             m.rotate(5.0f, 1, 0, 0);
             return m;
         }()},
        {"ToolButton_Rotate3D", 110, 110, QMatrix4x4()},
    };
    auto form = Started();
    form->PlotWidget->setFixedSize(841, 565);
    for (const auto& c : cases) {
        form->findChild<QToolButton*>(QString::fromLatin1(c.name))
            ->defaultAction()
            ->setChecked(true);
        form->View_XYPlane->trigger();
        Mouse(form->PlotWidget, QEvent::MouseButtonPress, 100, 100);
        EXPECT_EQ(form->MouseDragging, 1);
        Mouse(form->PlotWidget, QEvent::MouseMove, c.x1, c.y1);
        Mouse(form->PlotWidget, QEvent::MouseButtonRelease, c.x1, c.y1);
        EXPECT_EQ(form->MouseDragging, 0);
        ExpectMatrix(form->ModelView, c.want, c.name);
    }
    EXPECT_NEAR(60.0f * 100 / 565, 10.62f, 0.005f);
}

TEST_F(Commands, MoveFollowsThePointerWhateverTheRotationAndZoom)
{
    auto form = Started();
    form->PlotWidget->setFixedSize(841, 565);
    form->ToolButton_Move->defaultAction()->setChecked(true);
    form->View_Home->trigger();
    form->View_ZoomIn->trigger();
    const float x0 = form->ModelView.constData()[12];
    const float y0 = form->ModelView.constData()[13];
    Mouse(form->PlotWidget, QEvent::MouseButtonPress, 100, 100);
    Mouse(form->PlotWidget, QEvent::MouseMove, 200, 150);
    Mouse(form->PlotWidget, QEvent::MouseButtonRelease, 200, 150);
    // Screen x moves right, screen y down by the same scale.
    EXPECT_NEAR(form->ModelView.constData()[12] - x0, 60.0f * 100 / 565, 1e-3);
    EXPECT_NEAR(form->ModelView.constData()[13] - y0, -60.0f * 50 / 565, 1e-3);

    // A double click brings the origin back, rotation and zoom kept.
    QMatrix4x4 before = form->ModelView;
    form->FormDblClick();
    EXPECT_NEAR(form->ModelView.constData()[12], 0.0f, 1e-4);
    EXPECT_NEAR(form->ModelView.constData()[13], 0.0f, 1e-4);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_NEAR(form->ModelView.constData()[i], before.constData()[i], 1e-5) << i;
}

TEST_F(Commands, KeysAndWheel)
{
    struct {
        int key;
        QMatrix4x4 want;
    } rotations[] = {
        {Qt::Key_F1,
         [] {
             QMatrix4x4 m;
             m.rotate(5.0f, 1, 0, 0);
             return m;
         }()},
        {Qt::Key_F2,
         [] {
             QMatrix4x4 m;
             m.rotate(-5.0f, 1, 0, 0);
             return m;
         }()},
        {Qt::Key_F3,
         [] {
             QMatrix4x4 m;
             m.rotate(5.0f, 0, 1, 0);
             return m;
         }()},
        {Qt::Key_F4,
         [] {
             QMatrix4x4 m;
             m.rotate(-5.0f, 0, 1, 0);
             return m;
         }()},
        {Qt::Key_F5,
         [] {
             QMatrix4x4 m;
             m.rotate(5.0f, 0, 0, 1);
             return m;
         }()},
        {Qt::Key_F6,
         [] {
             QMatrix4x4 m;
             m.rotate(-5.0f, 0, 0, 1);
             return m;
         }()},
        {Qt::Key_A, QMatrix4x4()},
    };
    auto form = Started();
    for (const auto& c : rotations) {
        form->View_XYPlane->trigger();
        Key(form->PlotWidget, c.key);
        ExpectMatrix(form->ModelView, c.want, "key");
    }
    // F8 cycles the surface type; anything out of range goes to 0.
    const std::pair<int, int> surfaces[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 0}, {-1, 0}};
    for (const auto& [from, to] : surfaces) {
        form->SurfaceType = from;
        Key(form.get(), Qt::Key_F8);
        EXPECT_EQ(form->SurfaceType, to) << from;
    }
    Key(form.get(), Qt::Key_F7);
    EXPECT_EQ(form->UseSmallAxes, 0);
    Key(form.get(), Qt::Key_F7);
    EXPECT_EQ(form->UseSmallAxes, 1);

    form->View_XYPlane->trigger();
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->PlotWidget, &up);
    EXPECT_NEAR(form->ModelView.constData()[0], 1.1f, 1e-6);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->PlotWidget, &down);
    EXPECT_NEAR(form->ModelView.constData()[0], 1.1f * 0.9f, 1e-6);
}

TEST_F(Commands, FrequencyArrowsStopAtTheEnds)
{
    FarFieldFile f;
    f.frequencies = {1e6, 2e6, 3e6};
    auto form = Started(f.Bytes());
    form->UpDown_Freq->DownButton->click();  // already the first
    EXPECT_EQ(form->View.FrequencyIndex, 0);
    // A changed limit shows that nothing was recomputed.
    const int slot = QuantitySlotOf(form->View.PlotView);
    form->View.ColorRangeTable[slot].ScaleMax = 123.0f;
    form->UpDown_Freq->DownButton->click();
    EXPECT_EQ(form->View.ColorRangeTable[slot].ScaleMax, 123.0f);
    form->UpDown_Freq->UpButton->click();
    form->UpDown_Freq->UpButton->click();
    EXPECT_EQ(form->View.FrequencyIndex, 2);
    EXPECT_FLOAT_EQ(form->View.FrequencyFraction, 2.0f / 3.0f);
    form->View.ColorRangeTable[slot].ScaleMax = 123.0f;
    form->UpDown_Freq->UpButton->click();  // the last
    EXPECT_EQ(form->View.FrequencyIndex, 2);
    EXPECT_EQ(form->View.ColorRangeTable[slot].ScaleMax, 123.0f);
    // Another quantity keeps the colour range; Reset ColorBar recomputes it.
    form->PlotItem("Poynting1")->trigger();
    EXPECT_EQ(form->View.ColorRangeTable[slot].ScaleMax, 123.0f);
    form->Edit_ResetColorBar->trigger();
    EXPECT_EQ(form->View.ColorRangeTable[slot].ScaleMax, form->View.ColorRangeTable[slot].DataMax);
}

TEST_F(Commands, ResizeWires)
{
    struct {
        float extent;
        std::int32_t unit;
        bool up;
        float extentAfter;
        float axisAfter;
    } cases[] = {
        {0.0f, 3, true, 0.0f, 0.0f},     {2.0f, 3, true, 1.9f, 1.9f},
        {2.0f, 1, false, 2.1f, 2100.0f}, {1.0f, 4, true, 0.95f, 0.95f * 39.37007874015748f},
        {1.0f, 9, true, 0.95f, -7.0f},  // unknown unit: the axis length stays
    };
    for (const auto& c : cases) {
        FarFieldFile f;
        auto form = Started(f.Bytes());
        form->Plot().PlotViewExtent = c.extent;
        form->Plot().PlotLengthUnit = c.unit;
        form->SceneAxis3D.AxisLength = -7.0f;
        (c.up ? form->UpDown_ResizeWires->UpButton : form->UpDown_ResizeWires->DownButton)->click();
        EXPECT_NEAR(form->Plot().PlotViewExtent, c.extentAfter, 1e-5) << c.extent;
        EXPECT_NEAR(form->SceneAxis3D.AxisLength, c.axisAfter, 1e-2) << c.extent;
    }
}

// ---- File commands ----

TEST_F(Commands, OpenAfterHandOverAsksAndCancelKeepsThePlot)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    auto form = Started();
    const QString caption = form->windowTitle();
    dialogs.QueueAnswer(platform::MessageResult::Cancel);
    form->File_Open->trigger();
    ASSERT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Plot1 has not been saved. Save it?")});
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(form->PlotLoaded, 1);

    // Yes with a cancelled Save As stops the Open: the plot is not lost.
    dialogs.QueueAnswer(platform::MessageResult::Yes);
    dialogs.QueueFileCancel();
    form->File_Open->trigger();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
    EXPECT_EQ(form->PlotSaved, 0);
}

TEST_F(Commands, SaveAsWritesP3dAndOpenNoLongerAsks)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    FarFieldFile f;
    f.frequencies = {1e6, 2e6};
    auto form = Started(f.Bytes());
    dialogs.QueueFile(PathOf(QStringLiteral("x.dat")));
    form->File_SaveAs->trigger();
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("x.p3d"))));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("x.dat"))));
    EXPECT_EQ(form->PlotSaved, 1);
    EXPECT_EQ(form->PlotName, "x");
    EXPECT_EQ(form->windowTitle(), "VL-3D Pattern - x");
    EXPECT_EQ(dialogs.fileDialogs[0].request.fileName, "Plot1");
    EXPECT_EQ(dialogs.fileDialogs[0].request.title, "Save File");
    EXPECT_TRUE(dialogs.shown.empty());

    // Opened again: no question, starts on Power Density, same data.
    form->PlotItem("RadiationPatterndB1")->trigger();
    dialogs.QueueFile(PathOf(QStringLiteral("x.p3d")));
    form->File_Open->trigger();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(form->View.PlotView, 0);
    EXPECT_EQ(form->ComboBox_Freq->count(), 2);
    EXPECT_EQ(form->windowTitle(), "VL-3D Pattern - x");
    EXPECT_EQ(dialogs.fileDialogs[1].request.title, "Open File");
}

TEST_F(Commands, SaveAsOverAnUnconfirmedP3dAsksFirst)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    auto form = Started();
    WriteFile(QStringLiteral("y.p3d"), "old");
    dialogs.QueueFile(PathOf(QStringLiteral("y.txt")));
    dialogs.QueueAnswer(platform::MessageResult::No);
    form->File_SaveAs->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("already exists")));
    EXPECT_EQ(ReadFile(QStringLiteral("y.p3d")), "old");
    EXPECT_EQ(form->PlotSaved, 0);
    // Refused, it is a cancelled Save As: the plot keeps its name.
    EXPECT_EQ(form->PlotName, "Plot1");
    // A name the dialog confirmed is replaced without a second question.
    dialogs.QueueFile(PathOf(QStringLiteral("y.p3d")));
    form->File_SaveAs->trigger();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, dialogs.shown[0].text);
    EXPECT_NE(ReadFile(QStringLiteral("y.p3d")), "old");
    EXPECT_EQ(form->PlotSaved, 1);
}

TEST_F(Commands, FailedSaveAsReportsAndKeepsAsking)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    auto form = Started();
    dialogs.QueueFile(PathOf(QStringLiteral("missing/folder/z.p3d")));
    form->File_SaveAs->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromLatin1(kSaveFailure)});
    EXPECT_EQ(form->PlotSaved, 0);
    // Open still asks about the plot.
    dialogs.QueueAnswer(platform::MessageResult::Cancel);
    form->File_Open->trigger();
    EXPECT_EQ(dialogs.Texts().last(), QStringLiteral("z has not been saved. Save it?"));
}

TEST_F(Commands, FailedOpenKeepsThePreviousPlot)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    auto form = Started();
    form->PlotSaved = 1;
    WriteFile(QStringLiteral("bad.p3d"), FarFieldFile{}.Bytes().substr(0, 40));
    const std::size_t points = form->View.PlotX.size();
    WriteFile(QStringLiteral("empty.p3d"), "");
    WriteFile(QStringLiteral("kind.p3d"),
              FarFieldFile{}.Bytes().substr(0, 8) + std::string("\x63\0\0\0", 4));
    // The message says what is wrong with the file, not with the model.
    struct {
        const char* name;
        const char* message;
    } cases[] = {{"bad.p3d", "Can't open file. The plot file is shorter than its counts say."},
                 {"nothing-here.p3d", "Can't open file. The plot file cannot be opened."},
                 {"empty.p3d", "Can't open file. The plot file has no header."},
                 {"kind.p3d", "Can't open file. The plot file holds an unknown plot kind."}};
    for (const auto& c : cases) {
        dialogs.shown.clear();
        dialogs.QueueFile(PathOf(QString::fromLatin1(c.name)));
        form->File_Open->trigger();
        EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_EQ(form->windowTitle(), "VL-3D Pattern - Plot1") << c.name;
        EXPECT_EQ(form->PlotName, "Plot1");
        EXPECT_TRUE(form->Plot1->menuAction()->isEnabled());
        EXPECT_EQ(form->View.PlotX.size(), points);
    }
    // In an empty viewer a failed Open leaves the menus off.
    QFile::remove(PathOf(QStringLiteral("Zavuz.tmp")));
    TForm_Plot empty;
    dialogs.QueueFile(PathOf(QStringLiteral("bad.p3d")));
    empty.File_Open->trigger();
    EXPECT_EQ(empty.windowTitle(), "VL-3D Pattern");
    EXPECT_FALSE(empty.Plot1->menuAction()->isEnabled());
    EXPECT_EQ(empty.PlotLoaded, 0);
}

TEST_F(Commands, OpenStartsOnTheFirstQuantityOfTheKind)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    struct {
        const char* name;
        std::string bytes;
        std::int32_t view;
    } cases[] = {
        {"far", FarFieldFile{}.Bytes(), 0},
        {"currents", CurrentFile{}.Bytes(), 15},
        {"nearE", NearFieldFile{}.Bytes(), 19},
    };
    QFile::remove(PathOf(QStringLiteral("Zavuz.tmp")));
    TForm_Plot form;
    for (const auto& c : cases) {
        WriteFile(QStringLiteral("k.p3d"), c.bytes);
        dialogs.QueueFile(PathOf(QStringLiteral("k.p3d")));
        form.File_Open->trigger();
        EXPECT_EQ(form.View.PlotView, c.view) << c.name;
        EXPECT_EQ(form.PlotLoaded, 1) << c.name;
        EXPECT_TRUE(form.Plot1->menuAction()->isEnabled()) << c.name;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Commands, PrintOnA4LiesInsideThePrintableAreaWithTheSceneAndItsTitle)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    auto form = Started();
    form->resize(800, 600);
    form->show();
    EXPECT_EQ(form->View.PlotTitle.toStdString(), "Radiation Pattern at 100 MHz");
    // 800 x 600 pixels are 10000 x 7500 dots at 1200 dpi: they fit a
    // landscape page and shrink to the 8885 dots of a portrait page's room,
    // 7500 x 8885 / 10000 = 6663.75 high.
    const struct {
        QPageLayout::Orientation orientation;
        QRect target;
    } cases[] = {{QPageLayout::Portrait, QRect(516, 516, 8885, 6663)},
                 {QPageLayout::Landscape, QRect(516, 516, 10000, 7500)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        testsupport::PdfPrinter pdf(QDir::current().filePath(QStringLiteral("print.pdf")),
                                    c.orientation);
        platform::ScopedPrintResponder scope{pdf};
        form->File_Print->trigger();
        ASSERT_EQ(pdf.targets.size(), 1u);
        EXPECT_EQ(pdf.targets[0], c.target);
        EXPECT_TRUE(pdf.choice.printable.contains(pdf.targets[0]));
        EXPECT_TRUE(pdf.Written());
        // The scene comes from its frame buffer: the background grey (0.8)
        // with the title in black 8 to 22 pixels below the scene's top,
        // centred.
        const QImage& page = pdf.images[0];
        ASSERT_EQ(page.size(), QSize(800, 600));
        const QPoint scene = form->PlotWidget->mapTo(form.get(), QPoint(0, 0));
        const int half = static_cast<int>(3.25 * form->View.PlotTitle.size());
        int grey = 0;
        int black = 0;
        for (int y = scene.y() + 8; y < scene.y() + 22; ++y) {
            for (int x = 400 - half; x < 400 + half; ++x) {
                const QRgb p = page.pixel(x, y);
                grey += std::abs(qGray(p) - 204) <= 2 ? 1 : 0;
                black += qGray(p) < 60 ? 1 : 0;
            }
        }
        EXPECT_GT(grey, 0);
        EXPECT_GT(black, 100);
    }
    form->hide();
}

TEST_F(Commands, PrintAndCopyThePicture)
{
    auto form = Started();
    form->resize(800, 600);
    form->show();
    platform::ScriptedPrintResponder printer;
    platform::ScopedPrintResponder printScope{printer};
    printer.QueueCancel();
    form->File_Print->trigger();
    EXPECT_TRUE(printer.printed.empty());
    printer.QueuePrinter(600, 600);
    form->File_Print->trigger();
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(printer.printed[0].target, QRect(108, 108, 5000, 3750));
    EXPECT_EQ(printer.printed[0].image.width(), 800);

    form->Edit_CopyPlot->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.width(), 800);
    EXPECT_EQ(copied.height(), 600);
}

}  // namespace
