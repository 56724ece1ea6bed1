// The main window: construction and the start of a new session.
#include "app/TForm_Main.h"

#include "app/MainDrawingHost.h"
#include "app/WorkspaceCommon.h"
#include "dialogs/curves/DrawingHost.h"
#include "files/ProjectFileSet.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/SceneObjects.h"
#include "results/ResultsPages.h"
#include "settings/AppSettings.h"
#include "settings/ConfigFile.h"
#include "setup/SetupPage.h"
#include "widgets/FormBuilders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <stdexcept>

TForm_Main* Form_Main = nullptr;

namespace {

// Design size of the window before it opens maximized; the view centre and
// height at start are taken from the paint box laid out at this size.
constexpr int kDesignWidth = 1280;
constexpr int kDesignHeight = 860;

// Leftover files of a previous session in the work folder, deleted at start.
const char* const kLeftoverFiles[] = {
    "current.tmp", "Ephi.tmp",   "Etheta.tmp", "Poynting.tmp", "Zavuz.tmp",
    "ngf.tmp",     "Efield.tmp", "Hfield.tmp", "Adata.tmp",    "Bdata.tmp",
    "Cdata.tmp",   "Ddata.tmp",  "Edata.tmp",  "Fdata.tmp",
};

// Copies a folder path into a fixed text field of the settings block; a path
// that does not fit is refused rather than cut, since a cut path names
// another folder.
template <std::size_t N>
void StoreFolder(char (&field)[N], const QString& folder)
{
    const QByteArray bytes = QFile::encodeName(QDir::toNativeSeparators(folder));
    if (static_cast<std::size_t>(bytes.size()) > N - 1) {
        throw std::runtime_error(
            QStringLiteral("The current folder \"%1\" has a path longer than %2 characters and "
                           "cannot be used as "
                           "the work folder. Start VELMOR from a folder with a shorter path.")
                .arg(folder)
                .arg(N - 1)
                .toStdString());
    }
    CopySettingText(field,
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

TForm_Main::TForm_Main(QWidget* parent) : QMainWindow(parent)
{
    Form_Main = this;
    setObjectName(QStringLiteral("Form_Main"));
    setWindowTitle(QStringLiteral("VELMOR Studio"));

    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildPages();
    BuildFileDialogs();
    AssignToolButtonPictures();
    InstallDrawingHost(*this);

    // Lay the window out at its design size, without showing it, so that the
    // paint box has its size when the view is set up below.
    resize(kDesignWidth, kDesignHeight);
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    setWindowState(windowState() | Qt::WindowMaximized);

    ConnectHandlers();
    InitialiseSession();
}

TForm_Main::~TForm_Main()
{
    if (CurrentDrawingHost() == DrawingDialogHost.get())
        SetDrawingHost(nullptr);
    if (AppSettings.ViewCanvas == PaintBox3D->Canvas())
        AppSettings.ViewCanvas = nullptr;
    if (Form_Main == this)
        Form_Main = nullptr;
}

// ---------------------------------------------------------------------------
// Event wiring
// ---------------------------------------------------------------------------

void TForm_Main::ConnectHandlers()
{
    // Pages: only the user's page changes run the handler.
    Route(PageControl_Main, &TPageControl::Change, &TForm_Main::PageControl_MainChange);

    // Workspace paint box and its pop-up menu.
    connect(PaintBox3D, &TPaintBox::Paint, this, [this] { PaintBox3DPaint(PaintBox3D); });
    connect(PaintBox3D, &TPaintBox::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                PaintBox3DMouseDown(PaintBox3D, b, s, x, y);
            });
    connect(PaintBox3D, &TPaintBox::MouseMove, this, [this](Qt::KeyboardModifiers s, int x, int y) {
        PaintBox3DMouseMove(PaintBox3D, s, x, y);
    });
    connect(PaintBox3D, &TPaintBox::MouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                PaintBox3DMouseUp(PaintBox3D, b, s, x, y);
            });
    connect(PaintBox3D, &TPaintBox::DblClick, this, [this] { PaintBox3DDblClick(PaintBox3D); });
    connect(PaintBox3D, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(PaintBox3D->mapToGlobal(pos)); });

    // Segment tool bar.
    Route(WTrackBar, &QSlider::valueChanged, &TForm_Main::WTrackBarChange);
    Route(ToolButton_0, &QToolButton::clicked, &TForm_Main::ToolButton_0Click);
    Route(ToolButton_1, &QToolButton::clicked, &TForm_Main::ToolButton_1Click);
    Route(ToolButton_2, &QToolButton::clicked, &TForm_Main::ToolButton_2Click);
    Route(ToolButton_TL, &QToolButton::clicked, &TForm_Main::ToolButton_TLClick);
    Route(ToolButton_3, &QToolButton::clicked, &TForm_Main::ToolButton_3Click);
    Route(ToolButton_4, &QToolButton::clicked, &TForm_Main::ToolButton_4Click);
    Route(ToolButton_Exit, &QToolButton::clicked, &TForm_Main::ToolButton_ExitClick);

    // The calculator pages and the Setup page connect their own controls
    // (CalculatorPages, SetupPage).
}

void TForm_Main::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    RunGuarded([this, &canClose] { FormCloseQuery(this, canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TForm_Main::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    const QPoint pos = event->position().toPoint();
    const int delta = event->angleDelta().y();
    if (delta < 0)
        RunGuarded([&] { FormMouseWheelDown(this, event->modifiers(), pos, handled); });
    else if (delta > 0)
        RunGuarded([&] { FormMouseWheelUp(this, event->modifiers(), pos, handled); });
    if (handled)
        event->accept();
    else
        QMainWindow::wheelEvent(event);
}

// ---------------------------------------------------------------------------
// Start of a new session
// ---------------------------------------------------------------------------

void TForm_Main::InitialiseSession()
{
    // Preference and project defaults; the numbers of the pages are written
    // with the system locale's decimal symbol by FloatToText, so the process
    // locale is left alone.
    SetDefaultSettings(AppSettings);

    LinkModelContainers();
    SetViewAtStart();
    PlaceSmallAxisTriad(60, AppSettings.ViewHeight - 62);

    // Setup texts that the configuration file cannot change.
    Setup->WriteStartTexts();

    WriteResultsHeaders();
    AppSettings.PickedPoint = {0.0, 0.0, 0.0};

    const QString folder = QDir::currentPath();
    StoreFolder(AppSettings.WorkFolder, folder);
    StoreFolder(AppSettings.ProjectFolder, folder);
    NameNewProject();
    setWindowTitle(QStringLiteral("VELMOR - ") + QString::fromLocal8Bit(AppSettings.ProjectName));

    LoadConfiguration();
    LoadRecentFiles();

    WriteSetupTexts();
    RefreshCalculatorPages();
    WriteNotesBanner();
    DeleteLeftoverFiles();

    UpdateResultsState(0);
    AppSettings.NgfReady = 0;
    UpdateSelectionMenus(0);
    // Nothing can run before the first wire is drawn or imported.
    SetRunGroupEnabled(false);
    MarkProjectSaved();
}

void TForm_Main::LinkModelContainers()
{
    // Appended wires are joined through the model's junction list.
    ::LinkModelContainers();
}

void TForm_Main::SetViewAtStart()
{
    AppSettingsBlock& s = AppSettings;
    s.ViewCanvas = PaintBox3D->Canvas();
    s.ViewHeight = PaintBox3D->height();
    s.SmallAxes = 1;
    s.ViewCenterX =
        static_cast<std::int32_t>((PaintBox3D->width() + 2.0 * Category_Draw->width()) * 0.5);
    s.ViewCenterY = static_cast<std::int32_t>(PaintBox3D->height() * 0.5);
    s.ViewExtentNegative = -0.0f;
    s.ViewExtent = 0.0f;
    s.ViewZoom = 0.8f;
    SetInitialViewVectors();
    startCentreFollowed_ = true;
    startCentre_ = QPoint(s.ViewCenterX, s.ViewCenterY);
}

void TForm_Main::PlaceSmallAxisTriad(int x, int y)
{
    if (ViewAxis)
        ViewAxis->SetPosition(x, y);
}

void TForm_Main::WriteResultsHeaders() { Results->WriteHeaders(); }

void TForm_Main::NameNewProject()
{
    // The first "ProjectN" without a project settings file in the current
    // folder names the new project.
    unsigned long long n = 1;
    while (QFileInfo::exists(QStringLiteral("Project%1.emm").arg(n)))
        ++n;
    CopySettingText(AppSettings.ProjectName, QStringLiteral("Project%1").arg(n).toStdString());
}

void TForm_Main::LoadConfiguration() { ::LoadConfiguration(AppSettings); }

void TForm_Main::WriteSetupTexts()
{
    const AppSettingsBlock& s = AppSettings;
    const QString freqUnit = Text(s.FrequencyUnitText);
    const QString lengthUnit = Text(s.LengthUnitText);
    const double ff = s.FrequencyUnitFactor;
    const double lf = s.LengthUnitFactor;
    const double firstFrequency = s.Frequencies.empty() ? 0.0 : s.Frequencies.front();

    Setup->WriteUnitTexts();

    // Feeder page.
    for (QLabel* l : {Label_Line_m1, Label_Line_m2, Label_Line_m3, Label_Line_m4})
        l->setText(lengthUnit);
    for (QLabel* l : {Label_LineFreq1Unit, Label_LineFreq2Unit, Label_LineFreqUnit})
        l->setText(freqUnit);
    ComboBox_CableType->setCurrentIndex(s.CableType);
    Edit_Att1->setText(FloatToText(s.Att1 / lf));
    Edit_Att2->setText(FloatToText(s.Att2 / lf));
    Edit_AttFreq1->setText(FloatToText(s.AttFreq1 * ff));
    Edit_AttFreq2->setText(FloatToText(s.AttFreq2 * ff));
    Edit_LineK0->setText(FloatToText(s.LineK0));
    Edit_LineK1->setText(FloatToText(s.LineK1));
    Edit_LineK2->setText(FloatToText(s.LineK2));
    if (ComboBox_LineFreq->count() == 0)
        ComboBox_LineFreq->addItem(QString());
    ComboBox_LineFreq->setItemText(0, FloatToText(firstFrequency * ff));
    ComboBox_LineFreq->setCurrentIndex(0);
    Edit_LineLength->setText(FloatToText(s.LineLength * lf));
    // Electrical length of the default 1 m line at 300 MHz.
    Edit_TrueLengthWL->setText(FloatToText(1.00069));
    Edit_TrueLengthDeg->setText(FloatToText(360.249));

    // Tuner page; the read-outs start with the components for 50 and -100
    // ohms at 300 MHz.
    Label_CstrayUnit->setText(Text(s.CapacitanceUnitText));
    Label_Lp2Unit->setText(Text(s.CapacitanceUnitText));
    Label_TunerFreqUnit->setText(freqUnit);
    Label_LsUnit->setText(Text(s.InductanceUnitText));
    Edit_Cstray->setText(FloatToText(s.Cstray * s.CapacitanceUnitFactor));
    Edit_Ls->setText(FloatToText(2.65258e-08 * s.InductanceUnitFactor));
    Edit_Xs->setText(FloatToText(50.0));
    Edit_Lp2->setText(FloatToText(5.30516e-12 * s.CapacitanceUnitFactor));
    Edit_Xp2->setText(FloatToText(-100.0));
    if (ComboBox_TunerFreq->count() == 0)
        ComboBox_TunerFreq->addItem(QString());
    ComboBox_TunerFreq->setItemText(0, FloatToText(firstFrequency * ff));
    ComboBox_TunerFreq->setCurrentIndex(0);

    // The frequency unit may have come from the configuration file.
    StringGrid_Results->SetCells(1, 1, QStringLiteral("          ") + freqUnit);
    Label_ChartFreq->setText(freqUnit);
}

void TForm_Main::DeleteLeftoverFiles()
{
    const QDir work(QFile::decodeName(AppSettings.WorkFolder));
    // A save or undo snapshot that a crash interrupted is completed (or its
    // staged files removed) before anything else reads the folder.
    // Each project brought back is named in a box once the program has
    // started (the undo snapshot is not one).
    const std::filesystem::path workFolder(AppSettings.WorkFolder);
    for (const GroupRecovery& g : RecoverFileSetsInFolder(workFolder))
        if (g.baseName != "velmorundo")
            NoteStartRecovery(workFolder / (g.baseName + ".emm"), g.result);
    RecoverRecentProjects();
    for (const char* name : kLeftoverFiles) {
        const QString path = work.filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(path))
            QFile::remove(path);  // a file that cannot be deleted stays
    }
}
