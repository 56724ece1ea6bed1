/*
 * Runs the plot window: it reads a plot, works out the shown values and draws them with OpenGL
 * while menus, tool bars, mouse and keys change the view. Loading fills plot_, and
 * ComputeColorRange and ComputePlotValues then turn it into the arrays in View that RenderScene
 * draws. Handlers change ModelView, View or the scene settings in memory and call FormPaint; the
 * later paintGL hands the matrix to OpenGL and draws. The settings file has to be read before a
 * plot is loaded, because loading starts from the quantity and frequency position held in View.
 * PlotLoaded decides whether a scene is drawn at all, and PlotSaved whether File Open first offers
 * to save.
 */
#include "viewers/lobes/TForm_Plot.h"

#include "viewers/common/ViewerWindow.h"
#include "viewers/lobes/SceneDraw.h"
#include "viewers/lobes/TForm_Preferences.h"

#include "files/PlotRecords.h"
#include "model/Helpers.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "platform/MemoryReserve.h"
#include "platform/Printing.h"
#include "widgets/ImageLists.h"
#include "widgets/Widgets.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QScreen>
#include <QSurfaceFormat>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <new>
#include <system_error>

namespace {

const char* const kCaption = "VL-3D Pattern";

// The Plot menu: item name, caption, quantity code and the kinds that show it.
struct PlotItemEntry {
    // Becomes the object name by which PlotItem finds the menu item again. Captions cannot serve
    // for that: "E-total" stands in four entries, told apart by the names Etotal1 to Etotal4.
    const char* name;
    const char* caption;
    // The value PlotItemClick stores in View.PlotView and the settings file keeps. The table is in
    // menu order, not code order: 12 to 14 stand before 5.
    std::int32_t code;
    std::uint16_t kinds;  // bit k: shown for plot kind k
};

// The mask for one plot kind, so K(0) | K(1) is 3 and marks an item for kinds 0 and 1. Kind 8
// gives 256, which is why the mask needs more than eight bits. An argument above 15 would be cut
// off to zero.
constexpr std::uint16_t K(int a) { return static_cast<std::uint16_t>(1u << a); }

// The codes for each kind have to agree with FirstPlotViewOf, which names the entry picked after
// File Open. A new quantity therefore needs an entry here, and a new kind a case there as well.
constexpr PlotItemEntry kPlotItems[] = {
    {"Poynting1", "Power Density", 0, K(0) | K(1)},
    {"Directivity1", "Directivity", 1, K(0)},
    {"DirectivitydBi1", "Directivity [dBi]", 2, K(0)},
    {"Gain1", "Gain", 3, K(0)},
    {"GaindBi1", "Gain [dBi]", 4, K(0)},
    {"RCS1", "RCS", 12, K(1)},
    {"RCSWL1", "RCS (square WL)", 13, K(1)},
    {"RCSdB1", "RCS [dBsw]", 14, K(1)},
    {"RadiationPattern1", "Radiation Pattern", 5, K(0) | K(1)},
    {"RadiationPatterndB1", "Radiation Pattern [dB]", 6, K(0) | K(1)},
    {"Etotal1", "E-total", 7, K(0) | K(1)},
    {"Etheta1", "E-theta", 8, K(0) | K(1)},
    {"Ephi1", "E-phi", 9, K(0) | K(1)},
    {"Eright1", "E-right", 10, K(0) | K(1)},
    {"Eleft1", "E-left", 11, K(0) | K(1)},
    {"AxialRatio1", "Axial Ratio", 43, K(0) | K(1)},
    {"AxialRatiodB1", "Axial Ratio [dB]", 44, K(0) | K(1)},
    {"Amplitude1", "Amplitude", 15, K(2)},
    {"Phase1", "Phase", 16, K(2)},
    {"RealPart1", "Real Part", 17, K(2)},
    {"ImagPart1", "Imag Part", 18, K(2)},
    {"Etotal2", "E-total", 19, K(3)},
    {"Ex2", "Ex", 20, K(3)},
    {"Ey2", "Ey", 21, K(3)},
    {"Ez2", "Ez", 22, K(3)},
    {"Etotal3", "E-total", 23, K(4)},
    {"Er3", "Er", 24, K(4)},
    {"Ephi3", "E-phi", 25, K(4)},
    {"Ez3", "Ez", 26, K(4)},
    {"Etotal4", "E-total", 27, K(5)},
    {"Er4", "Er", 28, K(5)},
    {"Etheta4", "E-theta", 29, K(5)},
    {"Ephi4", "E-phi", 30, K(5)},
    {"Htotal2", "H-total", 31, K(6)},
    {"Hx2", "Hx", 32, K(6)},
    {"Hy2", "Hy", 33, K(6)},
    {"Hz2", "Hz", 34, K(6)},
    {"Htotal3", "H-total", 35, K(7)},
    {"Hr3", "Hr", 36, K(7)},
    {"Hphi3", "H-phi", 37, K(7)},
    {"Hz3", "Hz", 38, K(7)},
    {"Htotal4", "H-total", 39, K(8)},
    {"Hr4", "Hr", 40, K(8)},
    {"Htheta4", "H-theta", 41, K(8)},
    {"Hphi4", "H-phi", 42, K(8)},
};

// Shown when the hand-over file is refused because of its wire section; kOpenFailure is the
// counterpart for a file chosen in File Open.
const char* const kLoadFailure =
    "Unable to open Zavuz.tmp file due to an error in the model.\n"
    "Navigate to the VELMOR main menu > Tools and check the wires. If there is a ground plane "
    "or substrate, ensure that the wires do not violate model restrictions.";

const char* const kOpenFailure = "Can't open file. There is an error in the model. Go to VELMOR "
                                 "main menu > Tools and check the wires.";
// The openings of those boxes, followed by the reason of any other refusal.
const char* const kLoadFailureOpening = "Unable to open Zavuz.tmp file.";
const char* const kOpenFailureOpening = "Can't open file.";

// The box of a refused plot: only a refused wire section points at the model
// (`modelText`); any other refusal says what is wrong with the file after
// `opening`.
QString RefusalText(const std::exception_ptr& failure, const char* modelText, const char* opening)
{
    // An exception_ptr cannot be asked for its type, so the exception is thrown again and sorted
    // by the catch clauses. With a null pointer nothing is thrown and the general text below is
    // used, the same as for any other exception type.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const PlotWireSectionError&) {
        return QString::fromLatin1(modelText);
    } catch (...) {}
    return WithReason(QString::fromLatin1(opening),
                      QString::fromStdString(PlotRefusalReason(failure)));
}
const char* const kSaveFailure =
    "Can't save file. Close VL-3D Pattern, go back to VELMOR and generate the plot again.";
// Written as caption and pattern pairs parted by bars; both file dialogs pass it through
// QtFileFilter before use.
const char* const kPlotFilter = "VL-3D Pattern Files (*.p3d)|*.p3d|All Files (*.*)|*.*";
const char* const kConfigName = "vl_lobes.cfg";
// Exactly nine characters, the length WriteConfig writes and LoadConfig steps over. A tag of
// another length would shift every field behind it.
const char* const kConfigTag = "LobesPlot";
constexpr std::uint16_t kConfigVersion = 85;

// The first quantity of a kind's group, shown after File Open.
std::int32_t FirstPlotViewOf(std::int32_t kind)
{
    // Kinds 0 and 1 share code 0, whose menu entry carries both bits. An unknown kind gives -1,
    // and File Open then leaves the quantity chosen by LoadPlotData.
    switch (kind) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 15;
    case 3:
        return 19;
    case 4:
        return 23;
    case 5:
        return 27;
    case 6:
        return 31;
    case 7:
        return 35;
    case 8:
        return 39;
    default:
        return -1;
    }
}

QToolButton* MakeButton(QToolBar* bar, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
}

// The button follows the action's enabled state and triggers it, but carries a shorter text than
// the menu item.
QToolButton* MakeActionButton(QToolBar* bar, const char* name, QAction* action, const QString& text)
{
    QToolButton* b = MakeButton(bar, name, text, action->toolTip());
    // setDefaultAction copies the action's text onto the button, so the short text has to be set
    // after it, even though MakeButton has already set it once.
    b->setDefaultAction(action);
    b->setText(text);
    return b;
}

}  // namespace

// ---- TUpDownButtons ----

TUpDownButtons::TUpDownButtons(QWidget* parent) : QWidget(parent)
{
    // Stacks two small arrow buttons and reports both through one signal, Clicked, with true for
    // up and false for down. The owner decides what a step means; the widget keeps no value or
    // range of its own.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setFixedSize(17, 11);
        // A click on an arrow leaves the keyboard focus where it is, so the function keys still
        // reach the plot afterwards.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { emit Clicked(true); });
    connect(DownButton, &QToolButton::clicked, this, [this] { emit Clicked(false); });
}

// ---- TPlotGLWidget ----

TPlotGLWidget::TPlotGLWidget(TForm_Plot& form, QWidget* parent) : QOpenGLWidget(parent), form_(form)
{
    // The deepest depth buffer every GL driver offers is 24 bits.
    QSurfaceFormat format;
    // The drawing code uses matrix stacks, lights and colour material, which exist only in the
    // fixed-function part of desktop OpenGL. A core profile or OpenGL ES context would not have
    // them. The format has to be set before the widget creates its context.
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    setFormat(format);
    // Every move over the drawing area repaints, dragging or not.
    setMouseTracking(true);
}

// Qt calls this whenever the widget gets a new context, which can happen before any plot is
// loaded. The state is built from the form's fields, so LoadPlotData applies it again once the
// kind of the new plot is known.
void TPlotGLWidget::initializeGL()
{
    // A new context: give it the state of the loaded plot.
    form_.ApplyInitialGLState();
}

// Positions are passed on in the widget's logical pixels, the same unit as the width and height
// FormMouseMove divides by.
void TPlotGLWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { form_.FormMouseDown(p.x(), p.y()); });
}

void TPlotGLWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunGuarded([&] { form_.FormMouseMove(p.x(), p.y()); });
}

void TPlotGLWidget::mouseReleaseEvent(QMouseEvent*)
{
    RunGuarded([&] { form_.FormMouseUp(); });
}

void TPlotGLWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click starts a drag like any press.
    const QPoint p = event->position().toPoint();
    // Qt sends a double click in place of the second press. Starting the drag here lets the
    // release that follows find MouseDragging set and restore the cursor.
    RunGuarded([&] {
        form_.FormMouseDown(p.x(), p.y());
        form_.FormDblClick();
    });
}

void TPlotGLWidget::wheelEvent(QWheelEvent* event)
{
    // Only the sign of the vertical turn counts: one event is one zoom step, however far the wheel
    // moved. A purely sideways scroll has a delta of zero and changes nothing.
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    RunGuarded([&] {
        if (delta > 0)
            form_.FormMouseWheelUp();
        else
            form_.FormMouseWheelDown();
    });
}

void TPlotGLWidget::resizeGL(int w, int h) { form_.FormResize(w, h); }

// Draws one frame from the form's present state. The projection is set anew each time because
// FormResize skips it while no plot is loaded; after a load without a resize, this call is the one
// that sets it.
void TPlotGLWidget::paintGL()
{
    // The frame buffer is measured in device pixels, the widget in logical ones. At a ratio of 1.5
    // a width of 841 gives 1261.5, rounded to 1262.
    const qreal ratio = devicePixelRatioF();
    form_.FormResize(static_cast<int>(std::lround(width() * ratio)),
                     static_cast<int>(std::lround(height() * ratio)));
    glMatrixMode(GL_MODELVIEW);
    // The view handlers change ModelView in memory only; here the current matrix reaches OpenGL.
    glLoadMatrixf(form_.ModelView.constData());
    if (!form_.PlotLoaded) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    OpenGLScene gl;
    form_.RenderScene(gl);
    // Comes after the scene has been rendered, so an exception while drawing leaves the hand-over
    // file in place.
    form_.PlotDrawn();
}

// ---- TForm_Plot ----

TForm_Plot::TForm_Plot(QWidget* parent) : QMainWindow(parent), plot_(std::make_unique<PlotData>())
{
    // 1. The window.
    BuildWindow();
    // 2, 3. Folders and start values.
    ViewerFolder = QDir::currentPath();
    // Both file dialogs start in LastFolder, which follows the user's choices. ViewerFolder stays
    // at the starting folder, where the settings and the hand-over file are looked for.
    LastFolder = ViewerFolder;
    // These values hold when there is no settings file or it ends early. LoadConfig overwrites the
    // colours it finds, so they have to be set before it runs.
    View.UnitText = QStringLiteral("W/m^2");
    MeshColor = {0.8f, 0.8f, 0.8f};
    SceneBackground = {0.8f, 0.8f, 0.8f};
    // 4. The settings file.
    LoadConfig();
    // 5. The first plot name without a saved plot in this folder.
    PlotName = FirstFreePlotName(QDir::currentPath(), QStringLiteral("p3d"));
    // 6, 7. The hand-over file.
    LoadHandOverFile();
    Form_Preferences = new TForm_Preferences(*this);
}

TForm_Plot::~TForm_Plot() = default;

// The order matters: menus and tool bars are made from the actions, the window height needs the
// finished menu bar, and SetPlotMenus reaches into all of them. The window starts with the plot
// commands switched off.
void TForm_Plot::BuildWindow()
{
    setObjectName(QStringLiteral("Form_Plot"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(100, 100);
    BuildActions();
    BuildMenus();
    BuildToolBars();
    PlotWidget = new TPlotGLWidget(*this, this);
    PlotWidget->setFocusPolicy(Qt::StrongFocus);
    PlotWidget->setObjectName(QStringLiteral("PlotWidget"));
    setCentralWidget(PlotWidget);
    // Client area 841 x 595 below the menu, centred on the screen.
    resize(841, 595 + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SetPlotMenus(false);
}

void TForm_Plot::BuildActions()
{
    // Makes one action, owned by the window, and ties it to a member function. A null handler
    // leaves the triggered signal for the caller to connect.
    auto make = [this](const char* name, const char* caption, const char* hint,
                       const QKeySequence& shortcut, void (TForm_Plot::*handler)()) {
        auto* a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(hint));
        a->setStatusTip(QString::fromLatin1(hint));
        a->setShortcut(shortcut);
        // An action's shortcut works only while the action belongs to some widget. Adding it to
        // the window keeps the key alive whether or not a menu holds the action.
        addAction(a);
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
        return a;
    };
    File_Open = make("File_Open", "Open...", "Open", QKeySequence(Qt::CTRL | Qt::Key_O),
                     &TForm_Plot::File_OpenExecute);
    // Connected by hand because File_SaveAsExecute returns bool, while make takes handlers that
    // return void. The result matters to File Open, not to the menu command.
    File_SaveAs =
        make("File_SaveAs", "Save as...", "Save as", QKeySequence(Qt::CTRL | Qt::Key_S), nullptr);
    connect(File_SaveAs, &QAction::triggered, this,
            [this] { RunGuarded([&] { File_SaveAsExecute(); }); });
    File_Print = make("File_Print", "Print...", "Print", QKeySequence(Qt::CTRL | Qt::Key_P),
                      &TForm_Plot::File_PrintExecute);
    File_Exit = make("File_Exit", "Exit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q),
                     &TForm_Plot::File_ExitExecute);
    Edit_CopyPlot = make("Edit_CopyPlot", "Copy Plot", "Copy Plot",
                         QKeySequence(Qt::CTRL | Qt::Key_C), &TForm_Plot::Edit_CopyPlotExecute);
    Edit_ResetColorBar = make("Edit_ResetColorBar", "Reset ColorBar", "Reset ColorBar",
                              QKeySequence(), &TForm_Plot::Edit_ResetColorBarExecute);
    Edit_Preferences = make("Edit_Preferences", "Preferences...", "Preferences", QKeySequence(),
                            &TForm_Plot::Edit_PreferencesExecute);
    View_ZoomIn = make("View_ZoomIn", "Zoom In", "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_I),
                       &TForm_Plot::View_ZoomInExecute);
    View_ZoomOut = make("View_ZoomOut", "Zoom Out", "Zoom Out", QKeySequence(Qt::CTRL | Qt::Key_K),
                        &TForm_Plot::View_ZoomOutExecute);
    View_XYPlane = make("View_XYPlane", "X-Y Plane", "X-Y Plane", QKeySequence(),
                        &TForm_Plot::View_XYPlaneExecute);
    View_YZPlane = make("View_YZPlane", "Y-Z Plane", "Y-Z Plane", QKeySequence(),
                        &TForm_Plot::View_YZPlaneExecute);
    View_ZXPlane = make("View_ZXPlane", "Z-X Plane", "Z-X Plane", QKeySequence(),
                        &TForm_Plot::View_ZXPlaneExecute);
    View_Home = make("View_Home", "Initial View", "Initial View", QKeySequence(Qt::Key_Home),
                     &TForm_Plot::View_HomeExecute);
}

void TForm_Plot::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    File1 = bar->addMenu(QStringLiteral(" &File "));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addAction(File_Open);
    // Save As and Print have menu items of their own, enabled with a plot.
    SaveAs1 = File1->addAction(File_SaveAs->text());
    SaveAs1->setObjectName(QStringLiteral("SaveAs1"));
    SaveAs1->setShortcut(File_SaveAs->shortcut());
    // File_SaveAs already owns this key for the whole window. With a second window-wide shortcut
    // on the same key Qt would call it ambiguous and trigger neither, so the menu item keeps the
    // key for show and leaves the work to the action. Print1 is treated likewise.
    SaveAs1->setShortcutContext(Qt::WidgetShortcut);
    connect(SaveAs1, &QAction::triggered, File_SaveAs, &QAction::trigger);
    File1->addSeparator();
    Print1 = File1->addAction(File_Print->text());
    Print1->setObjectName(QStringLiteral("Print1"));
    Print1->setShortcut(File_Print->shortcut());
    Print1->setShortcutContext(Qt::WidgetShortcut);
    connect(Print1, &QAction::triggered, File_Print, &QAction::trigger);
    File1->addSeparator();
    File1->addAction(File_Exit);

    Edit1 = bar->addMenu(QStringLiteral(" &Edit "));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->addAction(Edit_CopyPlot);
    Edit1->addAction(Edit_ResetColorBar);
    Edit1->addSeparator();
    Edit1->addAction(Edit_Preferences);

    View1 = bar->addMenu(QStringLiteral(" &View "));
    View1->setObjectName(QStringLiteral("View1"));
    View1->addAction(View_ZoomIn);
    View1->addAction(View_ZoomOut);
    View1->addSeparator();
    View1->addAction(View_XYPlane);
    View1->addAction(View_YZPlane);
    View1->addAction(View_ZXPlane);
    View1->addSeparator();
    View1->addAction(View_Home);

    Plot1 = bar->addMenu(QStringLiteral(" &Plot "));
    Plot1->setObjectName(QStringLiteral("Plot1"));
    for (const PlotItemEntry& entry : kPlotItems) {
        QAction* item = Plot1->addAction(QString::fromLatin1(entry.caption));
        item->setObjectName(QString::fromLatin1(entry.name));
        // The lambda runs long after the loop, so the code is copied into it rather than read
        // through the loop's reference.
        const std::int32_t code = entry.code;
        connect(item, &QAction::triggered, this,
                [this, code] { RunGuarded([&] { PlotItemClick(code); }); });
        // PlotItems keeps each item with its code in table order; PlotItem searches it by object
        // name.
        PlotItems.push_back({item, code});
    }
}

void TForm_Plot::BuildToolBars()
{
    ToolBar_Main = addToolBar(QStringLiteral("Main"));
    ToolBar_Main->setObjectName(QStringLiteral("ToolBar_Main"));
    ToolBar_Main->setMovable(false);
    MakeActionButton(ToolBar_Main, "ToolButton_Open", File_Open, QStringLiteral("Open"));
    MakeActionButton(ToolBar_Main, "ToolButton_SaveAs", File_SaveAs, QStringLiteral("Save"));
    MakeActionButton(ToolBar_Main, "ToolButton_Print", File_Print, QStringLiteral("Print"));
    MakeActionButton(ToolBar_Main, "ToolButton_CopyPlot", Edit_CopyPlot, QStringLiteral("Copy"));
    // Its own button: it is enabled with a plot, the action stays as it is.
    ToolButton_Preferences = MakeButton(ToolBar_Main, "ToolButton_Preferences",
                                        QStringLiteral("Prefs"), Edit_Preferences->toolTip());
    connect(ToolButton_Preferences, &QToolButton::clicked, Edit_Preferences, &QAction::trigger);
    ToolBar_Main->addSeparator();

    ModeButtons = new QActionGroup(this);
    ModeButtons->setObjectName(QStringLiteral("ModeButtons"));
    // At most one mode is on, and clicking the active button switches it off. FormMouseMove then
    // finds no checked action, and a drag moves nothing.
    ModeButtons->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    auto mode = [&](const char* name, const char* text, const char* hint) {
        auto* a = new QAction(QString::fromLatin1(text), ModeButtons);
        a->setCheckable(true);
        a->setToolTip(QString::fromLatin1(hint));
        QToolButton* b =
            MakeButton(ToolBar_Main, name, QString::fromLatin1(text), QString::fromLatin1(hint));
        b->setDefaultAction(a);
        return b;
    };
    ToolButton_RotateX = mode("ToolButton_RotateX", "Rot X", "Rotate around X-axis");
    ToolButton_RotateY = mode("ToolButton_RotateY", "Rot Y", "Rotate around Y-axis");
    ToolButton_RotateZ = mode("ToolButton_RotateZ", "Rot Z", "Rotate around Z-axis");
    ToolButton_Rotate3D = mode("ToolButton_Rotate3D", "3D", "3D Rotation");
    ToolButton_Move = mode("ToolButton_Move", "Move", "Move");
    ToolButton_Zoom = mode("ToolButton_Zoom", "Zoom", "Zoom");
    // Dragging moves the plot until another mode is picked.
    ToolButton_Move->setChecked(true);
    ToolBar_Main->addSeparator();
    MakeActionButton(ToolBar_Main, "ToolButton_XYPlane", View_XYPlane, QStringLiteral("X-Y"));
    MakeActionButton(ToolBar_Main, "ToolButton_YZPlane", View_YZPlane, QStringLiteral("Y-Z"));
    MakeActionButton(ToolBar_Main, "ToolButton_ZXPlane", View_ZXPlane, QStringLiteral("Z-X"));
    ToolBar_Main->addSeparator();
    MakeActionButton(ToolBar_Main, "ToolButton_Home", View_Home, QStringLiteral("Home"));
    ToolBar_Main->addSeparator();
    UpDown_ResizeWires = new TUpDownButtons(ToolBar_Main);
    UpDown_ResizeWires->setObjectName(QStringLiteral("UpDown_ResizeWires"));
    UpDown_ResizeWires->setToolTip(QStringLiteral("Resize Wires"));
    ToolBar_Main->addWidget(UpDown_ResizeWires);
    connect(UpDown_ResizeWires, &TUpDownButtons::Clicked, this,
            [this](bool up) { RunGuarded([&] { UpDown_ResizeWiresClick(up); }); });

    ToolBar_Extension = addToolBar(QStringLiteral("Extension"));
    ToolBar_Extension->setObjectName(QStringLiteral("ToolBar_Extension"));
    ToolBar_Extension->setMovable(false);
    // The last bar of the row takes what is left of it: a spacer first keeps
    // the frequency controls at the right edge.
    auto* spacer = new QWidget(ToolBar_Extension);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar_Extension->addWidget(spacer);
    ComboBox_Freq = new QComboBox(ToolBar_Extension);
    ComboBox_Freq->setObjectName(QStringLiteral("ComboBox_Freq"));
    ComboBox_Freq->setToolTip(QStringLiteral("Frequency"));
    ComboBox_Freq->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    ComboBox_Freq->setMinimumContentsLength(10);
    ToolBar_Extension->addWidget(ComboBox_Freq);
    UpDown_Freq = new TUpDownButtons(ToolBar_Extension);
    UpDown_Freq->setObjectName(QStringLiteral("UpDown_Freq"));
    ToolBar_Extension->addWidget(UpDown_Freq);
    // The one place where a new frequency takes effect: UpDown_FreqClick only moves the list's
    // index and relies on this signal. FillFrequencyList blocks it while it rebuilds the list.
    connect(ComboBox_Freq, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([&] { ComboBox_FreqChange(); }); });
    connect(UpDown_Freq, &TUpDownButtons::Clicked, this,
            [this](bool up) { RunGuarded([&] { UpDown_FreqClick(up); }); });

    // Pictures for the actions (menu items and tool buttons alike), the menu
    // items of Save As and Print and the tool bar's own buttons.
    ImageList1 = new TImageList(16, 16, this);
    PaintViewerPictures(*ImageList1);
    namespace V = ViewerPicture;
    ShowPictures(*ImageList1, {{File_Open, V::Open},
                               {File_SaveAs, V::Save},
                               {SaveAs1, V::Save},
                               {File_Print, V::Print},
                               {Print1, V::Print},
                               {File_Exit, V::Exit},
                               {Edit_CopyPlot, V::Copy},
                               {Edit_ResetColorBar, V::ResetColorBar},
                               {Edit_Preferences, V::Preferences},
                               {View_ZoomIn, V::ZoomIn},
                               {View_ZoomOut, V::ZoomOut},
                               {View_XYPlane, V::XYPlane},
                               {View_YZPlane, V::YZPlane},
                               {View_ZXPlane, V::ZXPlane},
                               {View_Home, V::Home},
                               {ToolButton_RotateX->defaultAction(), V::RotateX},
                               {ToolButton_RotateY->defaultAction(), V::RotateY},
                               {ToolButton_RotateZ->defaultAction(), V::RotateZ},
                               {ToolButton_Rotate3D->defaultAction(), V::Rotate3D},
                               {ToolButton_Move->defaultAction(), V::Move},
                               {ToolButton_Zoom->defaultAction(), V::Zoom}});
    // This button has no default action to take a picture from, unlike the others, so its icon is
    // set directly.
    ToolButton_Preferences->setIcon(ImageList1->Icon(V::Preferences));
}

// Linear search by object name; null when no item has that name, which callers have to check.
QAction* TForm_Plot::PlotItem(const QString& name) const
{
    for (const auto& p : PlotItems)
        if (p.item->objectName() == name)
            return p.item;
    return nullptr;
}

// Loads the plot left in the viewer's folder, if there is one. It runs from the constructor after
// the window is built, the settings are read and PlotName is chosen, since it uses all three.
void TForm_Plot::LoadHandOverFile()
{
    std::exception_ptr failure;
    switch (LoadPlotHandOver(
        ViewerFolder, [this](platform::BinaryReader& in) { LoadPlotData(in); }, &handOver_,
        &failure)) {
    case HandOverLoad::None:
        setWindowTitle(QString::fromLatin1(kCaption));
        return;
    case HandOverLoad::Loaded:
        setWindowTitle(PlotCaption(kCaption, PlotName));
        PlotLoaded = 1;
        // The plot has no saved file of its own yet, so File Open will ask before replacing it.
        PlotSaved = 0;
        SetPlotMenus(true);
        return;
    case HandOverLoad::Refused:
        setWindowTitle(QString::fromLatin1(kCaption));
        ShowErrorBox(RefusalText(failure, kLoadFailure, kLoadFailureOpening));
        return;
    }
}

void TForm_Plot::PlotDrawn() { RemovePlotHandOver(handOver_); }

// Makes the drawing area's context current, creating it first if needed. A failure is reported but
// does not stop the load: the steps that follow in LoadPlotData check the context themselves
// before touching OpenGL.
void TForm_Plot::BindContext()
{
    // The drawing area gets its context when the window is first shown.
    if (!PlotWidget->isValid()) {
        // isValid is true only once the widget has initialised its OpenGL resources.
        // grabFramebuffer forces that, and with it initializeGL, instead of waiting for the event
        // loop, which is not running yet when the constructor loads a plot.
        show();
        PlotWidget->grabFramebuffer();
    }
    QOpenGLContext* context = PlotWidget->context();
    if (!context || !context->isValid()) {
        platform::ShowMessage(QStringLiteral("hrc == NULL"));
        return;
    }
    PlotWidget->makeCurrent();
    if (QOpenGLContext::currentContext() != context)
        platform::ShowMessage(QStringLiteral("Error in OpenGL: wglMakeCurrent"));
}

// Replaces the current plot with the one in the stream and prepares everything needed to draw it.
// Errors leave as exceptions for the caller, which also sets PlotLoaded, the name and the menus.
void TForm_Plot::LoadPlotData(platform::BinaryReader& in)
{
    // 1. OpenGL for the window.
    BindContext();
    // 2 to 4. Header and section, into a fresh plot.
    std::unique_ptr<PlotData> fresh = ReadPlotFile(in);
    // ReadPlotFile has finished by now, so an exception from it leaves the old plot in place. The
    // swap itself cannot fail; the reset then frees the old plot before the value arrays for the
    // new one are computed.
    plot_.swap(fresh);
    fresh.reset();
    PlotKind = plot_->PlotKind;
    // The new plot's view starts from the initial view.
    ModelView.setToIdentity();
    // The same two turns as View_HomeExecute, so keep both in step. The z-axis points up, tipped
    // ten degrees towards the viewer, and the x-axis points mostly at the viewer.
    ModelView.rotate(-80.0f, 1.0f, 0.0f, 0.0f);
    ModelView.rotate(-105.0f, 0.0f, 0.0f, 1.0f);
    if (PlotWidget->isValid() && PlotWidget->context()) {
        PlotWidget->makeCurrent();
        // Lighting depends on the plot kind, so a change from a far-field plot to another kind, or
        // back, needs the state set again in the existing context.
        ApplyInitialGLState();
        PlotWidget->doneCurrent();
    }
    // The wanted quantity may belong to another kind of plot, so it goes through StartPlotView
    // together with the new kind. File Open overrides the result with the first quantity of the
    // kind.
    View.PlotView = StartPlotView(PlotKind, View.PlotView);
    if (LobesKind::IsFarField(PlotKind)) {
        // Used by the overlay text. For other kinds both keep their former values.
        WaveImpedance = WaveImpedanceOf(*plot_);
        SphereArea = SphereAreaOf(*plot_);
    }
    // 5, 6. Frequency, list, ranges and values.
    View.FrequencyIndex = FrequencyIndexFor(plot_->PlotFrequencyCount, View.FrequencyFraction);
    FillFrequencyList();
    // The range comes before the values here, as it does after a frequency change and in
    // Edit_ResetColorBarExecute.
    ComputeColorRange(*plot_, View);
    ComputePlotValues(*plot_, View, SceneAxis3D);
}

// Sets the state that stays the same from frame to frame. It needs a current context: Qt provides
// it in initializeGL, and LoadPlotData makes it current first. Far-field plots are lit; the others
// show their colours unshaded.
void TForm_Plot::ApplyInitialGLState()
{
    if (LobesKind::IsFarField(PlotKind)) {
        const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
        const GLfloat diffuse[] = {0.5f, 0.5f, 0.5f, 1.0f};
        const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
        const GLfloat position[] = {1.0f, 0.5f, 1.0f, 0.0f};
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
        // A directional light, given in eye coordinates.
        glMatrixMode(GL_MODELVIEW);
        // OpenGL transforms a light position by the model-view matrix in force when it is set.
        // With the identity the light stays fixed to the viewer, and turning the plot turns it
        // under the light.
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, position);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
    }
    // Front faces take their ambient and diffuse material from the current colour, so the value
    // colours survive lighting. The mode is chosen before the feature is enabled, because enabling
    // it at once copies the current colour into the material.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glClearColor(SceneBackground[0], SceneBackground[1], SceneBackground[2], 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    // Zooming scales the model-view matrix and with it the normals. Without normalising, lit
    // surfaces would change brightness with the zoom.
    glEnable(GL_NORMALIZE);
    // Sets the amount only; it acts where polygon offset is enabled. Positive values push polygons
    // back, so lines drawn on them are not lost in the depth test.
    glPolygonOffset(1.0f, 2.0f);
    glMatrixMode(GL_MODELVIEW);
    // Puts the view back after the identity that was loaded for the light.
    glLoadMatrixf(ModelView.constData());
}

// Switches the commands that need a plot and shows the quantities that fit its kind. For a loaded
// plot, PlotKind has to be set before the call.
void TForm_Plot::SetPlotMenus(bool loaded)
{
    // Save As with its tool button and key too: there is nothing to save
    // without a plot.
    for (QAction* a : {File_SaveAs, SaveAs1, Print1, Edit1->menuAction(), View1->menuAction(),
                       Plot1->menuAction()})
        a->setEnabled(loaded);
    ToolButton_Preferences->setEnabled(loaded);
    ComboBox_Freq->setEnabled(loaded);
    UpDown_Freq->setEnabled(loaded);
    // Besides having nothing to show, an unknown kind must not reach K, where it would be used as
    // a shift count. The items then keep the visibility they had.
    if (!loaded || PlotKind < 0 || PlotKind > LobesKind::Last)
        return;
    for (const PlotItemEntry& entry : kPlotItems)
        if (QAction* item = PlotItem(QString::fromLatin1(entry.name)))
            item->setVisible((entry.kinds & K(PlotKind)) != 0);
}

void TForm_Plot::FillFrequencyList()
{
    // Multipliers for units 0 to 3: a stored 3e8 is listed as 300 with unit 2. Any other unit
    // leaves the number as stored.
    static constexpr double kFactors[] = {1, 0.001, 1e-6, 1e-9};
    const std::int32_t unit = plot_->PlotFrequencyUnit;
    const double factor = unit >= 0 && unit <= 3 ? kFactors[unit] : 1.0;
    // Clearing the list, adding its first entry and setting the index would each emit
    // currentIndexChanged and recompute the plot. The blocker lasts to the end of the method, so
    // it covers the last call as well.
    const QSignalBlocker quiet(ComboBox_Freq);
    ComboBox_Freq->clear();
    for (std::size_t i = 0; i < plot_->FrequencyValues.size(); ++i)
        ComboBox_Freq->addItem(FloatToText(plot_->FrequencyValues[i] * factor));
    // The same call with the same arguments as in LoadPlotData, so the list and
    // View.FrequencyIndex point at the same frequency.
    ComboBox_Freq->setCurrentIndex(
        FrequencyIndexFor(plot_->PlotFrequencyCount, View.FrequencyFraction));
}

// Empties the plot and the drawing arrays but keeps the PlotData object itself, so plot_ stays
// valid. None of the fields written by WriteConfig are touched. Running it again on an emptied
// plot does no harm.
void TForm_Plot::ReleaseData()
{
    PlotData& p = *plot_;
    p.Wires->Clear();
    p.FirstCurrentIndex.clear();
    for (std::vector<double>* v :
         {&p.FrequencyValues, &p.PeakDensityValues, &p.AverageDensityValues, &p.PhiOfMaxValues,
          &p.ThetaOfMaxValues, &p.InputPowerValues, &p.StructureLossValues})
        std::vector<double>().swap(*v);
    for (std::vector<complexd>* v : {&p.EphiGrids, &p.EthetaGrids, &p.CurrentValues, &p.NearField1,
                                     &p.NearField2, &p.NearField3})
        std::vector<complexd>().swap(*v);
    // The grid sizes go to zero together with the arrays, since RenderScene passes them on as the
    // bounds of the data.
    p.PhiCount = p.ThetaCount = 0;
    p.CurrentCount = 0;
    p.FieldCount1 = p.FieldCount2 = 0;
    for (std::vector<float>* v : {&View.PlotX, &View.PlotY, &View.PlotZ, &View.PlotValue})
        std::vector<float>().swap(*v);
}

QString TForm_Plot::ConfigPath() const
{
    return QDir(ViewerFolder).filePath(QString::fromLatin1(kConfigName));
}

// Reads the settings field by field; a short file sets the fields it holds.
// A value outside its range (a surface type, quantity or unit that does not
// exist, a frequency fraction outside [0, 1), a depth that is no number or
// deeper than kLargestDbDepth) keeps the value in force. A negative depth is
// taken by its magnitude.
void TForm_Plot::LoadConfig()
{
    const QString path = ConfigPath();
    if (!QFile::exists(path))
        return;
    std::ifstream file(path.toStdString(), std::ios::binary);
    if (!file)
        return;
    platform::BinaryReader in(file);
    try {
        // Tag and version are stepped over, not compared. The fields are found by position alone,
        // so the order and width of each read has to match WriteConfig.
        in.Skip(9);  // tag
        in.U16();    // version
        for (int slot = 0; slot < kQuantitySlotCount; ++slot) {
            // The number is read even when it is then rejected; otherwise the following fields
            // would be read from the wrong place. The number of valid units differs from slot to
            // slot.
            const std::int32_t unit = in.I32();
            if (unit >= 0 && unit < PreferenceUnitCount(slot))
                View.QuantityUnitIndex[slot] = unit;
        }
        const std::int32_t surface = in.I32();
        if (surface >= 0 && surface <= 3)
            SurfaceType = surface;
        for (float& c : MeshColor)
            c = in.F32();
        ShowColorBar = in.U8();
        ShowWires = in.U8();
        UseSmallAxes = in.U8();
        for (float& c : SceneAxis3D.Color)
            c = in.F32();
        SceneAxis3D.ShowXPlus = in.U8();
        SceneAxis3D.ShowYPlus = in.U8();
        SceneAxis3D.ShowZPlus = in.U8();
        SceneAxis3D.ShowXMinus = in.U8();
        SceneAxis3D.ShowYMinus = in.U8();
        SceneAxis3D.ShowZMinus = in.U8();
        SceneAxis3D.ShowTicks = in.U8();
        SceneAxis3D.TickCount = in.U8();
        const double depth = in.F64();
        // A depth that is not a number fails the comparison and is dropped. A stored -40 becomes
        // 40, the positive form in which the viewer keeps the depth.
        if (std::fabs(depth) <= kLargestDbDepth)
            View.DBDepth = std::fabs(depth);
        for (float& c : SceneBackground)
            c = in.F32();
        const float fraction = in.F32();
        // Below 1 because the fraction is an index divided by the number of frequencies. The
        // comparison also turns away a value that is not a number.
        if (fraction >= 0.0f && fraction < 1.0f)
            View.FrequencyFraction = fraction;
        const std::int32_t view = in.I32();
        if (view >= 0 && view <= kLastPlotView)
            View.PlotView = view;
    } catch (const platform::BinaryReadError&) {
        // The end of a shorter file: the rest keeps its values.
    }
}

// Writes the 194 bytes through a temporary file, so a failed write keeps the
// previous file. A failure goes unreported: the settings in memory stay;
// only a refused allocation is said, as everywhere.
void TForm_Plot::SaveConfig()
{
    // Failures come by two roads, an error code from the file writer or a bad_alloc while
    // preparing the data. Both are brought to one code, so a single test decides whether to tell
    // the user.
    std::error_code error;
    try {
        WriteConfig(error);
    } catch (const std::bad_alloc&) {
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (platform::IsMemoryRefusal(error))
        SettingsRefused();
}

// Writes the settings in exactly the order LoadConfig reads them. A new field belongs at the end:
// the reader keeps its present value for whatever an older, shorter file does not hold.
void TForm_Plot::WriteConfig(std::error_code& error)
{
    platform::WriteFileAtomically(
        ConfigPath().toStdString(),
        [&](platform::BinaryWriter& out) {
            out.Chars(kConfigTag, 9);
            out.U16(kConfigVersion);
            for (std::int32_t unit : View.QuantityUnitIndex)
                out.I32(unit);
            out.I32(SurfaceType);
            for (float c : MeshColor)
                out.F32(c);
            out.U8(ShowColorBar);
            out.U8(ShowWires);
            out.U8(UseSmallAxes);
            for (float c : SceneAxis3D.Color)
                out.F32(c);
            out.U8(SceneAxis3D.ShowXPlus);
            out.U8(SceneAxis3D.ShowYPlus);
            out.U8(SceneAxis3D.ShowZPlus);
            out.U8(SceneAxis3D.ShowXMinus);
            out.U8(SceneAxis3D.ShowYMinus);
            out.U8(SceneAxis3D.ShowZMinus);
            out.U8(SceneAxis3D.ShowTicks);
            out.U8(SceneAxis3D.TickCount);
            out.F64(View.DBDepth);
            for (float c : SceneBackground)
                out.F32(c);
            out.F32(View.FrequencyFraction);
            out.I32(View.PlotView);
        },
        error);
}

void TForm_Plot::File_ExitExecute()
{
    SaveConfig();
    ReleaseData();
    // close() leads to closeEvent, which saves and releases once more. The second pass writes the
    // same settings and finds the plot already empty.
    close();
}

void TForm_Plot::closeEvent(QCloseEvent* event)
{
    SaveConfig();
    ReleaseData();
    event->accept();
}

void TForm_Plot::ComboBox_FreqChange()
{
    const int index = ComboBox_Freq->currentIndex();
    // The index is -1 while the list is empty, and it must stay below the frequency count, since
    // it selects the data to compute from and the fraction below has to stay under 1.
    if (index < 0 || PlotLoaded == 0 || index >= plot_->PlotFrequencyCount)
        return;
    View.FrequencyIndex = static_cast<std::uint16_t>(index);
    // Keeps the place in the list as a share of its length, so that it can be carried over to a
    // plot with another number of frequencies. Index 3 of 12 gives 0.25.
    View.FrequencyFraction =
        static_cast<float>(static_cast<double>(index) / plot_->PlotFrequencyCount);
    ComputeColorRange(*plot_, View);
    ComputePlotValues(*plot_, View, SceneAxis3D);
    FormPaint();
}

void TForm_Plot::UpDown_FreqClick(bool up)
{
    const int index = ComboBox_Freq->currentIndex();
    // With no frequencies last is -1 and the index is -1 too, so both directions stop here.
    // Otherwise the steps stop at the ends and do not wrap round.
    const int last = std::min<int>(plot_->PlotFrequencyCount, ComboBox_Freq->count()) - 1;
    if (up ? index >= last : index <= 0)
        return;
    // Changing the index emits the signal that runs ComboBox_FreqChange, which does the computing
    // and repainting.
    ComboBox_Freq->setCurrentIndex(up ? index + 1 : index - 1);
}

void TForm_Plot::UpDown_ResizeWiresClick(bool up)
{
    PlotData& p = *plot_;
    // Each click changes the extent by five percent of its present value, so an up and a down
    // click leave 0.95 x 1.05 = 0.9975 of it. RenderScene derives its drawing scale from this
    // extent.
    if (p.PlotViewExtent != 0.0f)
        p.PlotViewExtent *= up ? 0.95f : 1.05f;
    const std::int32_t unit = p.PlotLengthUnit;
    // The axis length follows the extent, converted by the plot's length unit. A unit outside 0 to
    // 5 has no factor here, and the axis keeps its length.
    if (unit >= 0 && unit <= 5)
        SceneAxis3D.AxisLength = static_cast<float>(p.PlotViewExtent * LengthFactor(unit));
    FormPaint();
}

// ---- View ----

void TForm_Plot::View_ZoomInExecute()
{
    // Scales about the model's origin and adds to the present view. Zooming in and then out gives
    // 1.05 x 0.95 = 0.9975, close to the former size but not equal to it.
    ModelView.scale(1.05f, 1.05f, 1.05f);
    FormPaint();
}

void TForm_Plot::View_ZoomOutExecute()
{
    ModelView.scale(0.95f, 0.95f, 0.95f);
    FormPaint();
}

void TForm_Plot::View_XYPlaneExecute()
{
    // The identity looks straight down the z-axis, with x to the right and y up. Like the other
    // fixed views it also drops any zoom and shift.
    ModelView.setToIdentity();
    FormPaint();
}

void TForm_Plot::View_YZPlaneExecute()
{
    ModelView.setToIdentity();
    // The call written last acts first on the model. Together the turns put y to the right, z up
    // and x towards the viewer.
    ModelView.rotate(-90.0f, 1.0f, 0.0f, 0.0f);
    ModelView.rotate(-90.0f, 0.0f, 0.0f, 1.0f);
    FormPaint();
}

void TForm_Plot::View_ZXPlaneExecute()
{
    ModelView.setToIdentity();
    ModelView.rotate(-90.0f, 1.0f, 0.0f, 0.0f);
    // Half a turn about z before tipping the model puts z up, x to the left and y towards the
    // viewer.
    ModelView.rotate(-180.0f, 0.0f, 0.0f, 1.0f);
    FormPaint();
}

void TForm_Plot::View_HomeExecute()
{
    ModelView.setToIdentity();
    ModelView.rotate(-80.0f, 1.0f, 0.0f, 0.0f);
    ModelView.rotate(-105.0f, 0.0f, 0.0f, 1.0f);
    FormPaint();
}

namespace {

// The squared zoom of a model-view matrix, 1 for a degenerate one.
float SquaredZoom(const float* m)
{
    // The matrix is stored by columns, so these three are its first column. The view is built from
    // turns, shifts and equal scaling only, and the column's length is then the zoom factor: after
    // scaling by 2 the result is 4. The callers divide by it, hence the 1 in place of zero.
    const float c = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    return c == 0.0f ? 1.0f : c;
}

}  // namespace

void TForm_Plot::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F1:
        // The turn is applied before the present view, so it goes about the model's own axis, not
        // the screen's.
        ModelView.rotate(5.0f, 1.0f, 0.0f, 0.0f);
        break;
    case Qt::Key_F2:
        ModelView.rotate(-5.0f, 1.0f, 0.0f, 0.0f);
        break;
    case Qt::Key_F3:
        ModelView.rotate(5.0f, 0.0f, 1.0f, 0.0f);
        break;
    case Qt::Key_F4:
        ModelView.rotate(-5.0f, 0.0f, 1.0f, 0.0f);
        break;
    case Qt::Key_F5:
        ModelView.rotate(5.0f, 0.0f, 0.0f, 1.0f);
        break;
    case Qt::Key_F6:
        ModelView.rotate(-5.0f, 0.0f, 0.0f, 1.0f);
        break;
    case Qt::Key_F7:
        UseSmallAxes = UseSmallAxes == 1 ? 0 : 1;
        break;
    case Qt::Key_F8:
        // Steps through the types 0, 1, 2, 3 and back to 0; a value outside that range also
        // returns to 0.
        SurfaceType = SurfaceType >= 0 && SurfaceType < 3 ? SurfaceType + 1 : 0;
        break;
    default:
        break;
    }
    FormPaint();
}

void TForm_Plot::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([&] { FormKeyDown(event->key()); });
}

void TForm_Plot::FormMouseDown(int x, int y)
{
    // Override cursors form a stack, and FormMouseUp takes off only one. Pressing a second button
    // during a drag must therefore not push another.
    if (MouseDragging == 0)
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    MouseDragging = 1;
    MouseLastX = x;
    MouseLastY = y;
}

void TForm_Plot::FormMouseUp()
{
    // Releasing any button ends the drag. A release without a drag must not restore a cursor,
    // since nothing was pushed for it.
    if (MouseDragging == 1) {
        MouseDragging = 0;
        QGuiApplication::restoreOverrideCursor();
    }
}

// Applies one step of a drag according to the checked mode. The distances run from the previous
// mouse event, not from the press, because the last position moves along at the end.
void TForm_Plot::FormMouseMove(int x, int y)
{
    QAction* mode = ModeButtons->checkedAction();
    if (MouseDragging == 1 && mode) {
        const int dx = x - MouseLastX;
        const int dy = y - MouseLastY;
        const float* m = ModelView.constData();
        if (mode == ToolButton_Move->defaultAction()) {
            // The drawing area alone: the tool bars are not part of it.
            const int side = std::min(PlotWidget->width(), PlotWidget->height());
            if (side > 0) {
                const float c = SquaredZoom(m);
                // Dividing by the squared zoom makes the shift on screen independent of the zoom,
                // because the matrix brings that factor back in. With a side of 600 and 60 pixels
                // to the right the plot moves 6 units; at zoom 2, f is 1.5 and the matrix
                // multiplies it by 4.
                const float f = 60.0f / c * static_cast<float>(dx) / static_cast<float>(side);
                const float g = 60.0f / c * static_cast<float>(dy) / static_cast<float>(side);
                // The translation is given in model coordinates. m[0], m[4], m[8] is the matrix
                // row for the screen's x direction and m[1], m[5], m[9] the one for y, so the plot
                // follows the mouse however it is turned. The minus sign is there because mouse y
                // grows downwards.
                ModelView.translate(f * m[0] - g * m[1], f * m[4] - g * m[5], f * m[8] - g * m[9]);
            }
        } else if (mode == ToolButton_Zoom->defaultAction()) {
            // The step does not depend on the distance moved: each event scales once, by 1.1 when
            // the mouse went up and by 0.9 otherwise.
            const float k = y < MouseLastY ? 1.1f : 0.9f;
            ModelView.scale(k, k, k);
        } else if (mode == ToolButton_RotateX->defaultAction()) {
            ModelView.rotate(x < MouseLastX ? 5.0f : -5.0f, 1.0f, 0.0f, 0.0f);
        } else if (mode == ToolButton_RotateY->defaultAction()) {
            ModelView.rotate(y < MouseLastY ? -5.0f : 5.0f, 0.0f, 1.0f, 0.0f);
        } else if (mode == ToolButton_RotateZ->defaultAction()) {
            ModelView.rotate(x < MouseLastX ? -5.0f : 5.0f, 0.0f, 0.0f, 1.0f);
        } else if (mode == ToolButton_Rotate3D->defaultAction()) {
            // A turn is made only when one direction is more than twice the other, so at most one
            // of the two tests holds. A step of 5 by 2 turns about z; a step of 3 by 2 turns
            // nothing.
            if (std::abs(dx) > 2 * std::abs(dy))
                ModelView.rotate(x < MouseLastX ? -5.0f : 5.0f, 0.0f, 0.0f, 1.0f);
            if (std::abs(dy) > 2 * std::abs(dx)) {
                const float* r = ModelView.constData();
                // The first matrix row is the screen's horizontal axis in model coordinates, so
                // the plot tips towards or away from the viewer whatever its present turn. Its
                // length does not matter, since rotate normalises the axis.
                ModelView.rotate(y < MouseLastY ? -5.0f : 5.0f, r[0], r[4], r[8]);
            }
        }
        MouseLastX = x;
        MouseLastY = y;
    }
    FormPaint();
}

// Brings the model's origin back to the middle of the view while keeping turn and zoom. m[12] and
// m[13] are the shifts to the right and up; the same row formula as in the Move mode takes exactly
// those amounts away. The depth shift m[14] stays.
void TForm_Plot::FormDblClick()
{
    const float* m = ModelView.constData();
    const float c = SquaredZoom(m);
    const float d = -m[12] / c;
    const float e = m[13] / c;
    ModelView.translate(d * m[0] - e * m[1], d * m[4] - e * m[5], d * m[8] - e * m[9]);
    FormPaint();
}

void TForm_Plot::FormMouseWheelUp()
{
    // A coarser step than the menu's Zoom In. One step up and one down give 1.1 x 0.9 = 0.99.
    ModelView.scale(1.1f, 1.1f, 1.1f);
    FormPaint();
}

void TForm_Plot::FormMouseWheelDown()
{
    ModelView.scale(0.9f, 0.9f, 0.9f);
    FormPaint();
}

// ---- File ----

void TForm_Plot::File_OpenExecute()
{
    // Asked before the file dialog appears. Cancel gives up the whole command, No goes on and lets
    // the plot be replaced, and Yes goes on only if the save was carried out.
    if (PlotLoaded == 1 && PlotSaved == 0) {
        const platform::MessageResult answer = platform::MessageDlg(
            PlotName + QStringLiteral(" has not been saved. Save it?"),
            platform::MessageKind::Confirmation, platform::MessageButtons::YesNoCancel);
        if (answer == platform::MessageResult::Cancel)
            return;
        // A plot that could not be saved is not given up.
        if (answer == platform::MessageResult::Yes && !File_SaveAsExecute())
            return;
    }
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Open File");
    request.filter = QtFileFilter(QString::fromLatin1(kPlotFilter));
    request.initialDir = LastFolder;
    request.defaultExt = QStringLiteral("p3d");
    const std::optional<platform::FileDialogAnswer> chosen = platform::PromptOpenFile(request);
    if (!chosen)
        return;
    // The shown plot is replaced only once the new one has been read, so a
    // failed open keeps it with its name, caption and menus.
    try {
        std::ifstream file(chosen->fileName.toStdString(), std::ios::binary);
        // Thrown into the handler below so that a file that cannot be opened and one that cannot
        // be read are reported the same way.
        if (!file)
            throw PlotSectionError("The plot file cannot be opened.");
        platform::BinaryReader in(file);
        LoadPlotData(in);
    } catch (const std::exception&) {
        // Without an earlier plot the window goes back to its empty state; with one, its caption
        // and menus are left alone.
        if (PlotLoaded == 0) {
            SetPlotMenus(false);
            setWindowTitle(QString::fromLatin1(kCaption));
        }
        ShowErrorBox(RefusalText(std::current_exception(), kOpenFailure, kOpenFailureOpening));
        platform::RenewMemoryReserve();  // after a refusal: the next one finds a reserve
        return;
    }
    const QFileInfo info(chosen->fileName);
    // Cuts off only the last extension, so "a.b.p3d" gives "a.b".
    PlotName = info.completeBaseName();
    LastFolder = info.absolutePath();
    setWindowTitle(PlotCaption(kCaption, PlotName));
    PlotLoaded = 1;
    // After PlotLoaded and after LoadPlotData has set PlotKind, which decides the items shown in
    // the Plot menu.
    SetPlotMenus(true);
    const std::int32_t first = FirstPlotViewOf(PlotKind);
    if (first >= 0)
        PlotItemClick(first);
    FormPaint();
}

// Returns true only when the plot has been written. File Open relies on that: after a cancelled or
// failed save it must not replace the plot.
bool TForm_Plot::File_SaveAsExecute()
{
    if (!PlotLoaded)
        return false;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save File");
    request.filter = QtFileFilter(QString::fromLatin1(kPlotFilter));
    request.initialDir = LastFolder;
    request.fileName = PlotName;
    request.defaultExt = QStringLiteral("p3d");
    request.overwritePrompt = true;
    // Whatever extension was typed, the plot is written as <name>.p3d.
    const PlotSaveAs saved = SavePlotAs(
        request, "p3d", [this](platform::BinaryWriter& out) { WritePlotFile(out, *plot_); });
    if (saved.outcome == PlotSaveAs::Outcome::Cancelled)
        return false;
    // Taken over even when the write failed, so the next dialog starts with the name and folder
    // just chosen. The caption changes only after a successful write.
    PlotName = saved.stem;
    LastFolder = saved.folder;
    if (saved.outcome != PlotSaveAs::Outcome::Written) {
        // Marks the plot as unsaved even if an earlier save succeeded, so File Open will ask
        // again.
        PlotSaved = 0;
        if (saved.outcome == PlotSaveAs::Outcome::Refused)
            SaveRefused();
        else
            ShowErrorBox(QString::fromLatin1(kSaveFailure));
        return false;
    }
    setWindowTitle(PlotCaption(kCaption, PlotName));
    PlotSaved = 1;
    return true;
}

QImage TForm_Plot::WindowPicture()
{
    QImage picture = grab().toImage();
    // The drawing area comes from its frame buffer, as the screen shows it.
    if (PlotWidget->isVisible()) {
        QPainter painter(&picture);
        const qreal ratio = picture.devicePixelRatio();
        // The picture carries its own pixel ratio, so the painter works in logical units and the
        // target can be given by the widget's position and size. The frame buffer image is fitted
        // into that rectangle.
        painter.drawImage(
            QRectF(QPointF(PlotWidget->mapTo(this, QPoint(0, 0))), QSizeF(PlotWidget->size())),
            PlotWidget->grabFramebuffer());
        Q_UNUSED(ratio);
    }
    return picture;
}

void TForm_Plot::File_PrintExecute()
{
    // The window with the scene's frame buffer, its title drawn in the scene.
    platform::PrintWindowPicture(WindowPicture());
}

void TForm_Plot::Edit_CopyPlotExecute() { QGuiApplication::clipboard()->setImage(WindowPicture()); }

void TForm_Plot::Edit_ResetColorBarExecute()
{
    // Works the colour range out afresh from the plot and then the values that depend on it, in
    // the same order as a load.
    ComputeColorRange(*plot_, View);
    ComputePlotValues(*plot_, View, SceneAxis3D);
    FormPaint();
}

// Changes the shown quantity. Only the values are computed; ComputeColorRange is left to loading,
// a frequency change and the reset command.
void TForm_Plot::PlotItemClick(std::int32_t code)
{
    View.PlotView = code;
    if (PlotLoaded)
        ComputePlotValues(*plot_, View, SceneAxis3D);
    FormPaint();
}

// Only asks for a repaint. Qt draws later from the event loop and merges requests, so several
// changes in a row cost one frame.
void TForm_Plot::FormPaint() { PlotWidget->update(); }

// Puts a changed background into the context without repainting. If there is no context yet
// nothing is lost: ApplyInitialGLState reads SceneBackground when one is created.
void TForm_Plot::ApplyBackground()
{
    if (!PlotWidget->isValid() || !PlotWidget->context())
        return;
    PlotWidget->makeCurrent();
    glClearColor(SceneBackground[0], SceneBackground[1], SceneBackground[2], 1.0f);
    glClearDepth(1.0);
    PlotWidget->doneCurrent();
}

// Leaves the repaint to the caller, unlike PlotItemClick.
void TForm_Plot::RecomputePlotValues()
{
    if (PlotLoaded)
        ComputePlotValues(*plot_, View, SceneAxis3D);
}

// Fills the dialog from the present state before showing it, and writes the settings file only
// when it is closed with OK.
void TForm_Plot::Edit_PreferencesExecute()
{
    TForm_Preferences* f = Form_Preferences;
    if (!f)
        return;
    f->Edit_PlotTitle->setText(View.PlotTitle);
    f->PickedMeshColor = RGBfToTColor(MeshColor);
    f->PickedAxesColor = RGBfToTColor(SceneAxis3D.Color);
    const float r = SceneBackground[0];
    // The background is recognised by its red part alone: near 0.8 is the first choice, near 0.9
    // the second, anything else the third. The tolerance allows for floats that are not exactly
    // these decimals.
    f->RadioGroup_BackgroundColor->SetItemIndex(std::fabs(r - 0.8f) <= 0.01f   ? 0
                                                : std::fabs(r - 0.9f) <= 0.01f ? 1
                                                                               : 2);
    f->ComboBox_Unit->clear();
    // The depth is kept as a positive number and shown as the lowest level, so 40 appears as -40.
    f->Edit_MindB->setText(FloatToText(-View.DBDepth));
    const int slot = QuantitySlotOf(View.PlotView);
    // A quantity without a slot has no units and no range to offer; the unit list then stays
    // empty.
    if (slot >= 0) {
        for (const PreferenceUnit& u : PreferenceUnitsOf(slot))
            f->ComboBox_Unit->addItem(QString::fromUtf8(u.text));
        f->ComboBox_Unit->setCurrentIndex(View.QuantityUnitIndex[slot]);
        const ColorRange& range = View.ColorRangeTable[slot];
        // The range of a decibel quantity is stored raised by the depth. With a depth of 40 and a
        // factor of 1, stored limits of 50 and 0 are shown as 10 and -40.
        const double shift = IsDbSlot(slot) ? View.DBDepth : 0.0;
        const double factor = View.ValueUnitFactor;
        f->ShownMax = (range.ScaleMax - shift) * factor;
        f->ShownMin = (range.ScaleMin - shift) * factor;
        // The text has two significant digits, so 0.01234 shows as 0.012. The full number stays
        // beside it in ShownMax, and ShownMin works the same way.
        f->ShownMaxText = QString::asprintf("%1.2g", f->ShownMax);
        f->ShownMinText = QString::asprintf("%1.2g", f->ShownMin);
        f->Edit_Max->setText(f->ShownMaxText);
        f->Edit_Min->setText(f->ShownMinText);
    }
    if (f->exec() == mrOk)
        SaveConfig();
}

// Needs a current context, which Qt provides in both callers, resizeGL and paintGL. Without a plot
// only the viewport is set.
void TForm_Plot::FormResize(int w, int h)
{
    glViewport(0, 0, w, h);
    if (!PlotLoaded)
        return;
    const ViewProjection p = ProjectionOf(w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A parallel projection: depth does not change the drawn size. Parts more than 1500 units in
    // front of or behind the eye plane are cut off, which zooming can bring about.
    glOrtho(p.left, p.right, p.bottom, p.top, -1500.0, 1500.0);
    // Leaves the model-view matrix selected, so that later matrix calls do not change the
    // projection by mistake.
    glMatrixMode(GL_MODELVIEW);
    SceneSmallAxis3D.Size = p.triadSize;
}

// Draws one frame in a fixed order: surface, wires with ground parts, axes, then the overlay. It
// reads the prepared arrays in View and computes no plot values itself, so they have to match
// plot_ before a repaint.
void TForm_Plot::RenderScene(SceneGL& gl)
{
    const PlotData& p = *plot_;
    gl.Clear();
    // One scale serves the wires, the ground screen and the substrate, so that these parts fit
    // together.
    const float s = SceneScale(p.PlotViewExtent);
    WireDrawArgs args;
    args.scale = s;
    args.groundKind = p.PlotGroundKind;
    args.sourceSize = p.PlotSourceSize;
    args.groundZ = p.PlotGroundZ;
    args.penWidth = p.PlotPenWidth;

    // Describes the plot as a grid of n1 by n2 points and draws it. Far-field grids run over phi
    // and theta, near-field grids over their own two counts. The input points to the arrays in
    // View, so they must not change before DrawSurface returns.
    auto surface = [&](bool far) {
        SurfaceInput in;
        in.farField = far;
        in.n1 = far ? p.PhiCount : p.FieldCount1;
        in.n2 = far ? p.ThetaCount : p.FieldCount2;
        in.x = &View.PlotX;
        in.y = &View.PlotY;
        in.z = &View.PlotZ;
        in.values = &View.PlotValue;
        in.range = View.ActiveColorRange;
        in.origin = p.PlotOrigin;
        in.viewExtent = p.PlotViewExtent;
        in.surfaceType = SurfaceType;
        in.meshColor = MeshColor;
        // Directions are worked out only when a floor shift is in force, sparing two sines and
        // cosines a point on most kinds of plot.
        if (far && View.FloorShift > 0.0f) {
            in.floorShift = View.FloorShift;
            in.directions.resize(in.n1 * in.n2);
            for (std::size_t m = 0; m < in.n1; ++m) {
                const double phi = p.PlotPhiStart + static_cast<double>(m) * p.PlotPhiStep;
                for (std::size_t n = 0; n < in.n2; ++n) {
                    const double theta =
                        p.PlotThetaStart + static_cast<double>(n) * p.PlotThetaStep;
                    // Theta runs fastest: with 19 theta values, m = 2 and n = 3 land at index 41.
                    // Each entry is a vector of length one, theta being measured from the z-axis;
                    // the angles have to be in radians.
                    in.directions[m * in.n2 + n] = {
                        static_cast<float>(std::sin(theta) * std::cos(phi)),
                        static_cast<float>(std::sin(theta) * std::sin(phi)),
                        static_cast<float>(std::cos(theta))};
                }
            }
        }
        DrawSurface(gl, in);
    };

    bool wires = ShowWires == 1;
    if (LobesKind::IsFarField(PlotKind)) {
        surface(true);
    } else if (PlotKind == LobesKind::Currents) {
        wires = true;  // the wires are the plot
        // The values computed for this kind belong to the wires, so they go to DrawWires here
        // instead of to a surface.
        args.values = &View.PlotValue;
    } else {
        surface(false);
    }
    gl.LineWidth(static_cast<float>(p.PlotPenWidth));
    if (wires) {
        DrawWires(gl, p, args);
        // The ground screen and the finite slab are drawn together with the wires and disappear
        // with them when wires are switched off.
        if (p.PlotGroundKind == 2 && p.PlotRealGroundModel == 2) {
            SceneGroundScreen.Radials = RadialsOf(p.PlotRadialCount);
            SceneGroundScreen.Length = static_cast<float>(p.PlotRadialLength);
            SceneGroundScreen.Scale = s;
            DrawGroundScreen(gl, SceneGroundScreen);
        }
        if (p.PlotGroundKind == 3 && p.PlotFiniteSlab == 1) {
            SceneSubstrate.Lx = static_cast<float>(p.PlotSlabLx);
            SceneSubstrate.Ly = static_cast<float>(p.PlotSlabLy);
            SceneSubstrate.Thickness = static_cast<float>(p.PlotGroundZ);
            SceneSubstrate.Scale = s;
            DrawSubstrate(gl, SceneSubstrate);
        }
    }
    if (UseSmallAxes == 1) {
        gl.Color3f(0.5f, 0.5f, 0.5f);
        DrawSmallAxes(gl, SceneSmallAxis3D);
    } else {
        DrawMainAxes(gl, SceneAxis3D);
    }
    // Undoes the plot's pen width so that it does not carry over into the overlay.
    gl.LineWidth(1.0f);
    if (ShowColorBar == 1) {
        OverlayInput o;
        // The overlay gets the logical size of the drawing area, not the device pixels used for
        // the viewport.
        o.width = PlotWidget->width();
        o.height = PlotWidget->height();
        o.windowHeight = frameGeometry().height();
        o.plotKind = PlotKind;
        o.plotView = View.PlotView;
        o.unitText = View.UnitText;
        o.valueUnitFactor = View.ValueUnitFactor;
        o.plotTitle = View.PlotTitle;
        o.dbDepth = View.DBDepth;
        o.range = View.ActiveColorRange;
        o.shownScaleMax = SceneAxis3D.ShownScaleMax;
        o.shownScaleMin = SceneAxis3D.ShownScaleMin;
        o.plot = &p;
        o.waveImpedance = WaveImpedance;
        o.leftOut = View.LeftOut;
        DrawOverlay(gl, o);
    }
    gl.Flush();
}
