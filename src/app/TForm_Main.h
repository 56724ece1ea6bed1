// The main window of the program: its pages, menus, tool bars and actions,
// the start-up of a new session, and the enabling of its commands by the
// result state and the selection.
//
// Every control, menu item, tool button and action is a member named as the
// window's code refers to it (also its objectName). Menu items and tool
// buttons are enabled and shown one by one; each runs its command by
// triggering the command's action, which sits on the window and keeps its
// keyboard shortcut live whatever the state of its menu items.
#pragma once

#include "platform/Dialogs.h"
#include "widgets/Widgets.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CalculatorPages;
class DrawingHost;
class ResultsPages;
class SetupPage;
class QAction;
class QCheckBox;
class QChartView;
class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolBar;
class QToolButton;
class TImageList;
class Wire;
class WorkspaceSurface;
class StagedFileSet;
struct RecoveryResult;
struct ModifyWireOptions;
struct StackOptions;

class TForm_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm_Main(QWidget* parent = nullptr);
    ~TForm_Main() override;

    // ---- Result state and command enabling ----
    // Code 0: the model or the settings changed; 1 to 4: the currents, far
    // field, near electric or near magnetic field step finished. Any other
    // code does nothing. Callable from the solver thread: the call is then
    // queued to the window's thread.
    void UpdateResultsState(std::uint32_t code);
    // After the model was replaced (New, Open, an import): the results grid,
    // its charts and the Tuner and Feeder pages show what the current result
    // state gives, so nothing of an earlier model stays on screen.
    void ClearResultViews();
    // Refills the results grid from the result files: with far-field
    // results, once without them (the impedance columns) and once with them.
    void ListResultsAgain();
    // 1: a wire or a selection box is selected; 0: nothing is selected.
    void UpdateSelectionMenus(std::uint8_t selected);

    // ---- Files of the work folder read at start ----
    void LoadConfiguration();
    // Reads the recent-projects list "recentfiles.txt" of the work folder.
    void LoadRecentFiles();
    // Brings back the interrupted saves of the recent list's projects, each
    // under its group's lock (NoteStartRecovery for each).
    void RecoverRecentProjects();
    // Keeps the line of what the start's recovery did to a project (one per
    // project, the last one), for ShowStartRecoveries.
    void NoteStartRecovery(const std::filesystem::path& settingsFile, const RecoveryResult& result);
    // One box naming each project the start recovered and what was done
    // (a warning when something was left undone); nothing when none was.
    // Called once the forms are there.
    void ShowStartRecoveries();

    // ---- Frame ----
    QToolBar* ToolBar_Standard = nullptr;
    TPageControl* PageControl_Main = nullptr;
    QWidget* TabSheet_Configure = nullptr;
    QWidget* TabSheet_WorkSpace = nullptr;
    QWidget* TabSheet_Results = nullptr;
    TStatusBar* StatusBar = nullptr;

    // Common file dialogs (shown through the platform's dialogs).
    platform::FileDialogRequest ImportDialog1;
    platform::FileDialogRequest OpenDialog2;
    platform::FileDialogRequest SaveDialog2;

    // ---- Actions ----
    QAction* File_Open = nullptr;
    QAction* File_ImportWiresVELMOR = nullptr;
    QAction* File_ImportWiresNEC = nullptr;
    QAction* File_ImportWiresDXF = nullptr;
    QAction* File_ImportWiresMM = nullptr;
    QAction* File_ImportWiresEZ = nullptr;
    QAction* File_ExportWires = nullptr;
    QAction* File_CopyWorkspace = nullptr;
    QAction* File_Print = nullptr;
    QAction* Edit_Undo = nullptr;
    QAction* Edit_SourceLoad = nullptr;
    QAction* Edit_Modify = nullptr;
    QAction* Edit_WireColor = nullptr;
    QAction* Edit_Delete = nullptr;
    QAction* Edit_CopyStart = nullptr;
    QAction* Edit_CopyEnd = nullptr;
    QAction* Edit_StartToGND = nullptr;
    QAction* Edit_EndToGND = nullptr;
    QAction* Edit_Copy = nullptr;
    QAction* Edit_Move = nullptr;
    QAction* Edit_Rotate = nullptr;
    QAction* Edit_Scale = nullptr;
    QAction* Edit_Stack = nullptr;
    QAction* Draw_Line = nullptr;
    QAction* Draw_Arc = nullptr;
    QAction* Draw_Plate = nullptr;
    QAction* Draw_TaperArchSpiral = nullptr;
    QAction* Draw_TabularInput = nullptr;
    QAction* Draw_TransLines = nullptr;
    QAction* View_WireProperties = nullptr;
    QAction* View_ProjectDetails = nullptr;
    QAction* View_Axes = nullptr;
    QAction* View_Unselect = nullptr;
    QAction* Tools_Chart3d = nullptr;
    QAction* Tools_PolarChart = nullptr;
    QAction* Tools_RectangularChart = nullptr;
    QAction* Tools_SmithChart = nullptr;
    QAction* Tools_Calculator = nullptr;
    QAction* Tools_Preferences = nullptr;
    QAction* Simulate_RunALL = nullptr;
    QAction* Simulate_RunCurrentsFarField = nullptr;
    QAction* Simulate_RunCurrentsNearField = nullptr;
    QAction* Simulate_RunCurrents = nullptr;
    QAction* Simulate_RunFarField = nullptr;
    QAction* Simulate_RunEField = nullptr;
    QAction* Simulate_RunHField = nullptr;
    QAction* Simulate_RunBulk = nullptr;
    QAction* Res_CurrentDistribution = nullptr;
    QAction* Res_PlotCurrents = nullptr;
    QAction* Res_ListCurrents = nullptr;
    QAction* Res_ListZin = nullptr;
    QAction* Res_FarField3D = nullptr;
    QAction* Res_FarFieldRect = nullptr;
    QAction* Res_PlotE3D = nullptr;
    QAction* Res_PlotH3D = nullptr;
    QAction* Res_ExportResults = nullptr;
    QAction* Res_ListResults = nullptr;
    QAction* Help_UsersGuide = nullptr;
    QAction* Help_URL = nullptr;
    QAction* Help_KB = nullptr;
    QAction* Help_Email = nullptr;
    QAction* Help_CheckUpdates = nullptr;
    QAction* Help_About = nullptr;
    QAction* Action_TunerCalculate = nullptr;

    // ---- Menus and menu items ----
    QMenu* File1 = nullptr;
    QAction* File_Recently0 = nullptr;
    QAction* File_Recently1 = nullptr;
    QAction* File_Recently2 = nullptr;
    QAction* File_Recently9 = nullptr;
    QAction* File_EmptyRecentFiles = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* SourceLoad1 = nullptr;
    QAction* Modify1 = nullptr;
    QAction* StartToGND1 = nullptr;
    QMenu* Draw1 = nullptr;
    QMenu* WireGridSurface1 = nullptr;
    QAction* TabularInput1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* WireProperties1 = nullptr;
    QAction* DrawingPanel1 = nullptr;
    QMenu* Tools1 = nullptr;
    QMenu* Simulate1 = nullptr;
    QAction* RunCurrents1 = nullptr;
    QAction* RunBulkSimulation1 = nullptr;
    QMenu* Results1 = nullptr;
    QAction* FarField2DRect1 = nullptr;
    QAction* EndToGND2 = nullptr;
    QAction* PlotCurrents2 = nullptr;

    // ---- Tool buttons of ToolBar_Standard ----
    QToolButton* ToolButton_Open = nullptr;
    QToolButton* ToolButton_Undo = nullptr;
    QToolButton* ToolButton_Select = nullptr;
    QToolButton* ToolButton_SelectionBox = nullptr;
    QToolButton* ToolButton_DrawLine = nullptr;
    QToolButton* ToolButton_RotateX = nullptr;
    QToolButton* ToolButton_RotateY = nullptr;
    QToolButton* ToolButton_RotateZ = nullptr;
    QToolButton* ToolButton_Rotate3D = nullptr;
    QToolButton* ToolButton_Move = nullptr;
    QToolButton* ToolButton_Zoom = nullptr;
    QToolButton* ToolButton_Center = nullptr;
    QToolButton* ToolButton_RunALL = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton_Help = nullptr;

    // ---- Setup page ----
    // The page's controls, handlers, values and Apply Configuration
    // (setup/SetupPage.h); the program reaches its fields through its values.
    SetupPage* Setup = nullptr;
    // The project notes beside the Setup page's panels.
    QPlainTextEdit* MemoSide = nullptr;

    // ---- Workspace page ----
    TPaintBox* PaintBox3D = nullptr;
    TCategoryPanelGroup* Category_Draw = nullptr;
    // Segment tool bar
    QGroupBox* GroupBox_WToolBar = nullptr;
    QSlider* WTrackBar = nullptr;
    QToolButton* ToolButton_0 = nullptr;
    QToolButton* ToolButton_1 = nullptr;
    QToolButton* ToolButton_2 = nullptr;
    QFrame* ToolButtonSep3 = nullptr;
    QToolButton* ToolButton_TL = nullptr;
    QToolButton* ToolButton_3 = nullptr;
    QToolButton* ToolButton_4 = nullptr;
    QToolButton* ToolButton_Exit = nullptr;
    QLabel* Panel_Segments = nullptr;

    // ---- Tuner page ----
    QComboBox* ComboBox_TunerFreq = nullptr;
    QLabel* Label_CstrayUnit = nullptr;
    QLineEdit* Edit_Ls = nullptr;
    QLineEdit* Edit_Lp2 = nullptr;
    QLineEdit* Edit_Xp2 = nullptr;

    // ---- Feeder page ----
    QComboBox* ComboBox_CableType = nullptr;
    QLineEdit* Edit_Att1 = nullptr;
    QLineEdit* Edit_AttFreq2 = nullptr;
    QComboBox* ComboBox_LineFreq = nullptr;
    QLabel* Label_LineFreqUnit = nullptr;
    QLineEdit* Edit_TrueLengthWL = nullptr;
    QLineEdit* Edit_TrueLengthDeg = nullptr;

    // ---- Results and Plots pages ----
    TStringGrid* StringGrid_Results = nullptr;
    QLabel* Label_ChartFreq = nullptr;
    // The grid, the charts and their options (results/ResultsPages.h); the
    // members above point into it.
    ResultsPages* Results = nullptr;

    // ---- Event handlers ----
    // Actions
    void File_NewExecute(QObject* Sender = nullptr);
    void File_OpenExecute(QObject* Sender = nullptr);
    void File_SaveExecute(QObject* Sender = nullptr);
    void File_SaveAsExecute(QObject* Sender = nullptr);
    void File_ImportWiresVELMORExecute(QObject* Sender = nullptr);
    void File_ImportWiresNECExecute(QObject* Sender = nullptr);
    void File_ImportWiresDXFExecute(QObject* Sender = nullptr);
    void File_ImportWiresMMExecute(QObject* Sender = nullptr);
    void File_ImportWiresEZExecute(QObject* Sender = nullptr);
    void File_ExportWiresExecute(QObject* Sender = nullptr);
    void File_CopyWorkspaceExecute(QObject* Sender = nullptr);
    void File_PrintExecute(QObject* Sender = nullptr);
    void File_ExitExecute(QObject* Sender = nullptr);
    void Edit_UndoExecute(QObject* Sender = nullptr);
    void Edit_SourceLoadExecute(QObject* Sender = nullptr);
    void Edit_ModifyExecute(QObject* Sender = nullptr);
    void Edit_WireColorExecute(QObject* Sender = nullptr);
    void Edit_DeleteExecute(QObject* Sender = nullptr);
    void Edit_CopyStartExecute(QObject* Sender = nullptr);
    void Edit_CopyEndExecute(QObject* Sender = nullptr);
    void Edit_StartToGNDExecute(QObject* Sender = nullptr);
    void Edit_EndToGNDExecute(QObject* Sender = nullptr);
    void Edit_CopyExecute(QObject* Sender = nullptr);
    void Edit_MoveExecute(QObject* Sender = nullptr);
    void Edit_RotateExecute(QObject* Sender = nullptr);
    void Edit_ScaleExecute(QObject* Sender = nullptr);
    void Edit_StackExecute(QObject* Sender = nullptr);
    void Draw_LineExecute(QObject* Sender = nullptr);
    void Draw_ArcExecute(QObject* Sender = nullptr);
    void Draw_CircleExecute(QObject* Sender = nullptr);
    void Draw_HelixExecute(QObject* Sender = nullptr);
    void Draw_QuadraticExecute(QObject* Sender = nullptr);
    void Draw_ArchspiralExecute(QObject* Sender = nullptr);
    void Draw_LogspiralExecute(QObject* Sender = nullptr);
    void Draw_PatchExecute(QObject* Sender = nullptr);
    void Draw_PlateExecute(QObject* Sender = nullptr);
    void Draw_DiscExecute(QObject* Sender = nullptr);
    void Draw_FlatRingExecute(QObject* Sender = nullptr);
    void Draw_ConeExecute(QObject* Sender = nullptr);
    void Draw_TruncConeExecute(QObject* Sender = nullptr);
    void Draw_CylinderExecute(QObject* Sender = nullptr);
    void Draw_SphereExecute(QObject* Sender = nullptr);
    void Draw_ParaboloidExecute(QObject* Sender = nullptr);
    void Draw_TaperLineExecute(QObject* Sender = nullptr);
    void Draw_TaperArcExecute(QObject* Sender = nullptr);
    void Draw_TaperCircleExecute(QObject* Sender = nullptr);
    void Draw_TaperHelixExecute(QObject* Sender = nullptr);
    void Draw_TaperQuadraticExecute(QObject* Sender = nullptr);
    void Draw_TaperArchSpiralExecute(QObject* Sender = nullptr);
    void Draw_TaperLogSpiralExecute(QObject* Sender = nullptr);
    void Draw_TabularInputExecute(QObject* Sender = nullptr);
    void Draw_TransLinesExecute(QObject* Sender = nullptr);
    void View_WirePropertiesExecute(QObject* Sender = nullptr);
    void View_ProjectDetailsExecute(QObject* Sender = nullptr);
    void View_ZoomInExecute(QObject* Sender = nullptr);
    void View_ZoomOutExecute(QObject* Sender = nullptr);
    void View_ResetZoomScaleExecute(QObject* Sender = nullptr);
    void View_AxesExecute(QObject* Sender = nullptr);
    void View_XYPlaneExecute(QObject* Sender = nullptr);
    void View_YZPlaneExecute(QObject* Sender = nullptr);
    void View_ZXPlaneExecute(QObject* Sender = nullptr);
    void View_CenterExecute(QObject* Sender = nullptr);
    void View_HomeExecute(QObject* Sender = nullptr);
    void View_DrawPanelExecute(QObject* Sender = nullptr);
    void View_RotateXplusExecute(QObject* Sender = nullptr);
    void View_RotateXminusExecute(QObject* Sender = nullptr);
    void View_RotateYplusExecute(QObject* Sender = nullptr);
    void View_RotateYminusExecute(QObject* Sender = nullptr);
    void View_RotateZplusExecute(QObject* Sender = nullptr);
    void View_RotateZminusExecute(QObject* Sender = nullptr);
    void View_SwitchAxesExecute(QObject* Sender = nullptr);
    void View_SelectRightExecute(QObject* Sender = nullptr);
    void View_SelectLeftExecute(QObject* Sender = nullptr);
    void View_UnselectExecute(QObject* Sender = nullptr);
    void Tools_Chart3dExecute(QObject* Sender = nullptr);
    void Tools_PolarChartExecute(QObject* Sender = nullptr);
    void Tools_RectangularChartExecute(QObject* Sender = nullptr);
    void Tools_SmithChartExecute(QObject* Sender = nullptr);
    void Tools_CheckIndividualWiresExecute(QObject* Sender = nullptr);
    void Tools_CheckWireSpacingExecute(QObject* Sender = nullptr);
    void Tools_DeleteDuplicateWiresExecute(QObject* Sender = nullptr);
    void Tools_CalculatorExecute(QObject* Sender = nullptr);
    void Tools_PreferencesExecute(QObject* Sender = nullptr);
    void Simulate_RunALLExecute(QObject* Sender = nullptr);
    void Simulate_RunCurrentsFarFieldExecute(QObject* Sender = nullptr);
    void Simulate_RunCurrentsNearFieldExecute(QObject* Sender = nullptr);
    void Simulate_RunCurrentsExecute(QObject* Sender = nullptr);
    void Simulate_RunFarFieldExecute(QObject* Sender = nullptr);
    void Simulate_RunEFieldExecute(QObject* Sender = nullptr);
    void Simulate_RunHFieldExecute(QObject* Sender = nullptr);
    void Simulate_RunBulkExecute(QObject* Sender = nullptr);
    void Res_CurrentDistributionExecute(QObject* Sender = nullptr);
    void Res_PlotCurrentsExecute(QObject* Sender = nullptr);
    void Res_ListCurrentsExecute(QObject* Sender = nullptr);
    void Res_ListZinExecute(QObject* Sender = nullptr);
    void Res_FarField3DExecute(QObject* Sender = nullptr);
    void Res_FarFieldPolar1Execute(QObject* Sender = nullptr);
    void Res_FarFieldPolar2Execute(QObject* Sender = nullptr);
    void Res_FarFieldRectExecute(QObject* Sender = nullptr);
    void Res_PlotFarFieldSpectrumExecute(QObject* Sender = nullptr);
    void Res_ListFarFieldPatternExecute(QObject* Sender = nullptr);
    void Res_ListFarFieldSpectrumExecute(QObject* Sender = nullptr);
    void Res_ListPowersExecute(QObject* Sender = nullptr);
    void Res_PlotE3DExecute(QObject* Sender = nullptr);
    void Res_PlotE2DExecute(QObject* Sender = nullptr);
    void Res_PlotESpectrumExecute(QObject* Sender = nullptr);
    void Res_ListEPatternExecute(QObject* Sender = nullptr);
    void Res_ListESpectrumExecute(QObject* Sender = nullptr);
    void Res_PlotH3DExecute(QObject* Sender = nullptr);
    void Res_PlotH2DExecute(QObject* Sender = nullptr);
    void Res_PlotHSpectrumExecute(QObject* Sender = nullptr);
    void Res_ListHPatternExecute(QObject* Sender = nullptr);
    void Res_ListHSpectrumExecute(QObject* Sender = nullptr);
    void Res_ExportResultsExecute(QObject* Sender = nullptr);
    void Res_ListResultsExecute(QObject* Sender = nullptr);
    void Help_UsersGuideExecute(QObject* Sender = nullptr);
    void Help_URLExecute(QObject* Sender = nullptr);
    void Help_KBExecute(QObject* Sender = nullptr);
    void Help_EmailExecute(QObject* Sender = nullptr);
    void Help_CheckUpdatesExecute(QObject* Sender = nullptr);
    void Help_AboutExecute(QObject* Sender = nullptr);
    void Action_ApplyExecute(QObject* Sender = nullptr);
    void Action_CalculateWavelengthExecute(QObject* Sender = nullptr);
    void Action_TunerCalculateExecute(QObject* Sender = nullptr);
    void Action_LineCalculateExecute(QObject* Sender = nullptr);
    // Menu items without an action
    void File_Recently0Click(QObject* Sender = nullptr);
    void File_Recently1Click(QObject* Sender = nullptr);
    void File_Recently2Click(QObject* Sender = nullptr);
    void File_Recently3Click(QObject* Sender = nullptr);
    void File_Recently4Click(QObject* Sender = nullptr);
    void File_Recently5Click(QObject* Sender = nullptr);
    void File_Recently6Click(QObject* Sender = nullptr);
    void File_Recently7Click(QObject* Sender = nullptr);
    void File_Recently8Click(QObject* Sender = nullptr);
    void File_Recently9Click(QObject* Sender = nullptr);
    void File_EmptyRecentFilesClick(QObject* Sender = nullptr);
    // Menus opening
    void File1Click(QObject* Sender = nullptr);
    void Edit1Click(QObject* Sender = nullptr);
    void Draw1Click(QObject* Sender = nullptr);
    void Tools1Click(QObject* Sender = nullptr);
    void Simulate1Click(QObject* Sender = nullptr);
    void Results1Click(QObject* Sender = nullptr);
    // Pages and window
    void PageControl_MainChange(QObject* Sender = nullptr);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void FormMouseWheelDown(QObject* Sender, Qt::KeyboardModifiers Shift, QPoint MousePos,
                            bool& Handled);
    void FormMouseWheelUp(QObject* Sender, Qt::KeyboardModifiers Shift, QPoint MousePos,
                          bool& Handled);
    // Workspace
    void PaintBox3DPaint(QObject* Sender = nullptr);
    void PaintBox3DMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                             int X, int Y);
    void PaintBox3DMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void PaintBox3DMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                           int X, int Y);
    void PaintBox3DDblClick(QObject* Sender = nullptr);
    // ---- Workspace painting, rubber bands and picture ----
    // The workspace's one repaint: redraws the whole picture from the model
    // and the view state and refreshes status panels 0 and 1. Anything drawn
    // on the view canvas before (rubber bands, highlights) is wiped.
    void Resize1Click(QObject* Sender = nullptr);
    // The same repaint once the event loop runs again (several requests
    // meanwhile give one repaint; a repaint before serves them). A step
    // command asks for it, so that a chain's next step is not held up.
    void RepaintWorkspaceSoon();
    // The drawing of the repaint onto `canvas` of the given size, which
    // becomes the view canvas.
    void PaintWorkspace(platform::Canvas& canvas, int width, int height);
    void DrawSelectionRect(int x1, int y1, int x2, int y2);
    void DrawRubberLine(int x1, int y1, int x2, int y2);
    // The workspace picture as it is on the screen now (a repaint asked for
    // is done first).
    QImage WorkspacePicture();
    // Puts the picture behind the paint box and sets the mouse tools up;
    // done once, when the window is first polished.
    void SetUpWorkspace();
    // Segment tool bar
    void WTrackBarChange(QObject* Sender = nullptr);
    void ToolButton_0Click(QObject* Sender = nullptr);
    void ToolButton_1Click(QObject* Sender = nullptr);
    void ToolButton_2Click(QObject* Sender = nullptr);
    void ToolButton_TLClick(QObject* Sender = nullptr);
    void ToolButton_3Click(QObject* Sender = nullptr);
    void ToolButton_4Click(QObject* Sender = nullptr);
    void ToolButton_ExitClick(QObject* Sender = nullptr);
    // Tuner and Feeder pages
    void ComboBox_CableTypeChange(QObject* Sender = nullptr);
    void ComboBox_LineFreqChange(QObject* Sender = nullptr);
    void ComboBox_TunerFreqChange(QObject* Sender = nullptr);

    // ---- Tuner and Feeder pages ----
    // Both pages' controls and calculations (calculators/CalculatorPages.h);
    // the members of the Tuner and Feeder page sections above point into it.
    CalculatorPages* Calculators = nullptr;
    // File Open, after reading a project, and the start of a session: writes
    // the stored tuner and feeder settings into both pages with their gates
    // closed, refills the frequency lists, fetches the loads and runs each
    // calculation once.
    void RefreshCalculatorPages();
    // Apply Configuration, after storing changed frequencies: refills both
    // frequency lists from AppSettings.Frequencies, selects item 0 and runs
    // ComboBox_TunerFreqChange and ComboBox_LineFreqChange.
    void RefillCalculatorFrequencies();
    // The unit redisplay: the pages' unit labels, the unit-dependent entries,
    // both lists keeping their items, and one calculation of each page.
    void RedisplayCalculatorUnits();
    // Run Currents and Run Far Field, once their step has ended: both fetches
    // (each recalculates its page).
    void CalculatorsAfterRun();
    // The results grid's refresh, run after CheckBox_Rs changed RefImpedance
    // (twice when far-field results exist, as Apply does). The results pages
    // set it to ListResultsAgain, which lists the impedance columns even
    // while the far field is marked done.
    std::function<void()> ResultsGridRefresh;
    void RadioGroup_TunerLoadTypeClick(QObject* Sender = nullptr);
    void RadioGroup_TunerLoadTypeEnter(QObject* Sender = nullptr);
    void RadioGroup_LineLoadTypeClick(QObject* Sender = nullptr);
    void CheckBox_RsClick(QObject* Sender = nullptr);
    void Edit_TunerRsChange(QObject* Sender = nullptr);
    void CheckBox_TunerPowerAtLoadClick(QObject* Sender = nullptr);
    void Edit_TunerPowerAtLoadChange(QObject* Sender = nullptr);
    void CheckBox_LinePowerAtLoadClick(QObject* Sender = nullptr);
    void Edit_LinePowerAtLoadChange(QObject* Sender = nullptr);
    // Shows the network picture and component controls of layout code 0 to 4.
    void ShowTunerNetworkControls(int code);
    // ---- Wire modification and stacking ----
    // Modify of CurrentWire through the curve dialog of its kind, titled
    // "Modify" and filled from the wire. On OK the dialog has written the
    // undo snapshot and appended the new wire; the old wire's sources and
    // loads go over to it (segment s to floor(N' (s + 1) / (N + 1))), the old
    // wire is deleted and the model-change steps follow. Cancel changes
    // nothing and keeps the earlier snapshot. Does nothing without a wire.
    void ModifyWireByKind(QObject* Sender = nullptr);
    // Applies the Modify Wires options to CurrentWire: segment count (the
    // sources and loads renumbered with it), cross section, materials and
    // the deletion of sources and loads, the list total kept equal to the
    // sum of the counts; warns of a resistivity above 1e-5 ohm metre. The
    // caller has checked the new count with ModifiedSegmentCount and the
    // total beforehand.
    void ApplyModifyToWire(const ModifyWireOptions& options);
    // Appends the copies that make CurrentWire one element of an evenly
    // spaced stack (an even centred stack moves CurrentWire by half a step
    // first). The caller has checked that the copies fit the list's total.
    void StackWires(const StackOptions& options);
    // ---- Project commands and undo snapshot ----
    // The save question asked before a modified project is discarded. True
    // when the asking command may go on: the project was not modified, the
    // answer was No, or Yes and the project was saved. False, with the model
    // and ProjectModified as they were, for Cancel, for Yes whose Save As
    // dialog was cancelled, and for Yes whose save failed (its error box,
    // naming the file, is shown here).
    // `note`, where given, is a line under the question (what the asking
    // command does with the project's files).
    bool AskSaveChanges(const QString& note = QString());
    // File Save and File Save As without the command's selection handling.
    // A failure raises ProjectFileError naming the file and leaves the old
    // file set whole and ProjectModified set. Both return false when the
    // Save As dialog was cancelled (nothing changed then).
    // Either asks before it replaces a read-only file of the set (No: false,
    // nothing saved), and a replaced read-only file stays read-only.
    bool SaveProject();
    bool SaveProjectAs();
    // While set (a bulk run's save question), why a save may not write the
    // set folder/name (files the run will replace), or nothing when it may:
    // Save then goes to Save As, and Save As refuses that name.
    std::function<QString(const QString& folder, const QString& name)> SaveRefusal;
    // Puts `path` at the top of the recent-projects menu and rewrites
    // "recentfiles.txt" in the work folder.
    void AddRecentFile(const QString& path);
    // The notes panel's start text: the product line and 51 hyphens.
    void WriteNotesBanner();
    // The notes panel. Every change of its text marks the project modified
    // (typing, Delete, Backspace, cut, paste, drop, Undo, Redo), except the
    // text the program writes itself: the banner, the notes an Open shows,
    // the lines of an import, a check or a run (each comes with a change
    // that marks the project on its own, or is no change of the user's).
    // Such a write is made while a ProgramNotesWrite is held.
    class ProgramNotesWrite {
    public:
        explicit ProgramNotesWrite(TForm_Main& w) : w_(w) { ++w_.programNotesWrites_; }
        ~ProgramNotesWrite() { --w_.programNotesWrites_; }
        ProgramNotesWrite(const ProgramNotesWrite&) = delete;
        ProgramNotesWrite& operator=(const ProgramNotesWrite&) = delete;

    private:
        TForm_Main& w_;
    };
    // Appends `text` to the notes as a line of the program's own.
    void AppendNotes(const QString& text);
    // The mark of a project whose only change is its notes' text: taken
    // away again when the notes come back to the saved text (by Undo, or
    // typed so). Any other change marks the project with 1, which only a
    // save, New or Open takes away.
    static constexpr std::uint8_t kNotesOnlyMark = 2;
    // Leaves the project unmarked, its notes as they stand now the saved
    // text the notes' mark follows (Save, Save As, New, Open, a bulk run's
    // deck written).
    void MarkProjectSaved();
    // Deletes the work folder's result files, hand-over file and undo
    // snapshot (File New and the exit).
    void DeleteWorkFolderFiles();
    // The undo snapshot. A command that changes the wires, the lines or the
    // frequency, medium or ground settings calls WriteUndoSnapshot right
    // before its change and EnableUndo once it made the change. A dialog
    // command writes the pending form before showing its dialog and commits
    // it on OK (then EnableUndo) or discards it on Cancel, which keeps the
    // earlier snapshot. A snapshot that could not be written completely
    // leaves the earlier files in place but disables Undo, and EnableUndo
    // does not enable it until a later snapshot succeeds. Each returns true
    // when the snapshot was written (committed); the pending form's failure
    // is held for its commit, and UndoSnapshotFailure then says why.
    // Discarding never throws.
    bool WriteUndoSnapshot();
    bool WriteUndoSnapshotPending();
    bool CommitUndoSnapshot();
    void DiscardUndoSnapshot() noexcept;
    const QString& UndoSnapshotFailure() const { return undoFailure_; }
    void EnableUndo();
    void DisableUndo();
    // A snapshot was written since the last New, Open or Undo.
    bool UndoSnapshotReady() const { return undoSnapshotReady_; }
    // The notes line Undo appends when it takes back the change the
    // snapshot now written was made for (a NEC import's lines stay in the
    // notes, which Undo does not touch: the line says that they no longer
    // describe the model). Set by the command once its snapshot is
    // written; every later snapshot drops it. Never throws.
    void SetUndoNote(QString line) noexcept { undoNote_ = std::move(line); }
    // Reads the snapshot back into the model, the settings and the result
    // files. Nothing changes when its settings or wires cannot be read
    // (an error box says so, the result is false); a result group whose
    // copies do not come back is left undone.
    bool RestoreUndoSnapshot();
    // Rewrites the Setup page from AppSettings, as File Open and Edit Undo
    // do (handlers of the selectors run, the wavelength follows the texts).
    void WriteSetupPageFromSettings();
    // Set by a recent-projects entry for the one File Open it runs.
    std::uint8_t RecentOpenPending = 0;
    // The paths behind the ten recent-projects entries (captions show them
    // with "&" doubled).
    QStringList RecentPaths;
    // Steps of the commands above.
    void ShowRecentEntries();
    void OpenRecentEntry(int index);
    void StartNewProject();
    void LoadProject(const QString& path);
    void WriteProjectFileSet(const QString& folder, const QString& name);
    bool ShutDown();
    void StageUndoSnapshot(StagedFileSet& set);
    // ---- Run commands and Abort ----
    // What follows an Abort. With the recovery program installed, a box says
    // that the program ends and the recovery program starts, Save As offers to save the model first
    // (Cancel ends without saving; a failed save keeps the program open with the model), and
    // StartRecovery follows. Without it nothing is offered: the program stays open with the model
    // as it was.
    void EndAfterAbort();
    // The end of an aborted run: makes the work folder current, starts the
    // recovery program there (hidden, no arguments, not waited for) and asks
    // the program to end, unless the system lacked the resources to start it.
    void StartRecovery();
    // Set once StartRecovery has asked the program to end: no Run command
    // starts a further step.
    bool EndRequested = false;
    // Set when a step of the Run command under way was aborted and the
    // program stays open: the command starts no further step and its notes
    // line names the steps not done. Cleared as each Run command starts.
    bool RunAborted = false;
    // Set while Run Bulk Simulation works through its files: the result
    // lists are then built without being shown, and a step's end is quiet.
    bool BulkRunInProgress = false;
    // During a bulk run, the notice of a step that ended on a system it could
    // not solve (outside one it is shown in a box): the bulk run reports it
    // as the deck's reason for being skipped.
    QString BulkStepFailure;
    // The error box's text of a step of the Run command under way whose
    // result files could not be made or opened (the file and the system's
    // reason), or whose system could not be solved (the step's notice);
    // empty otherwise. Cleared as each Run command starts; a chained command
    // starts no further step once it is set.
    QString RunFailure;
    // The steps of the Run command under way that ran to their end, by
    // the notes' names, in order: the command's notes line names them.
    // Cleared as each Run command starts.
    QStringList RunStepsComputed;
    // Set by a chained command while it runs a step that is not its last:
    // that step's progress window closes by itself when the step ends.
    bool RunStepFollows = false;
    // After a run: the results grid and charts from the result files (the
    // tuner and feeder pages take the new input impedance through
    // CalculatorsAfterRun).
    void RefreshResultsGrid();
    // A click on a fixed cell of StringGrid_Results: the title of a column
    // plots its quantity against frequency through the result list window.
    void StringGrid_ResultsFixedCellClick(QObject* Sender, int ACol, int ARow);
    // "List Near E-Field Pattern..." and "List Near H-Field Pattern...": the
    // list of the chosen frequency, or the direct CSV export of a grid too
    // large for the list window.
    void ListNearFieldPattern(bool magnetic);

    // ---- Viewer hand-over and result lists ----
    // "List Input Impedances" (Res_ListZinExecute): puts the input-impedance
    // list into Form_List and shows it modally unless BulkRunInProgress is
    // set. Returns false when nothing was filled (no source, an incident
    // wave, no currents, results that cannot be read): Form_List then still
    // holds its earlier list, which a silent caller must not plot or save.
    bool ListInputImpedances();
    // "Power Budget/RCS..." (Res_ListPowersExecute): the power budget, or the
    // radar cross section under an incident wave, in the same way.
    bool ListPowers();
    // ---- Setup page and Apply Configuration ----
    // Apply Configuration: validates the Setup page in its fixed order and,
    // when every field passes, converts every field it stores (a text that is
    // no number raises ConversionError with nothing stored), then stores the
    // page into AppSettings, drops the results the changes make invalid and
    // marks the project as modified. A refused field shows its error box,
    // brings the Setup page to the front and gives false with nothing stored.
    // `writeSnapshot` false (NEC import, bulk run) changes the settings
    // without writing the undo snapshot.
    bool ApplyConfiguration(QObject* Sender, bool writeSnapshot = true);
    // Apply Configuration at the start of a command that reads or writes the
    // settings: the page is applied once per command, so inside a command
    // that has applied it already (one command run by another, Exit's
    // shutdown) this gives true at once.
    bool ApplyForCommand(QObject* Sender);
    // The message Apply Configuration would refuse the page with, or an
    // empty text; shows nothing (the bulk run reports it in its summary).
    QString SetupPageRefusal() const;
    // Shows the incident-wave preview modally for the angles gamma, theta
    // and phi: up-down positions in whole degrees and the edit texts.
    void ShowIncidentWavePreview(const std::array<int, 3>& positions,
                                 const std::array<QString, 3>& texts);
    // ---- Preferences, units and captions ----
    // Rewrites every unit-dependent value of the Setup, Feeder and Tuner
    // pages, the results grid with its charts and the frequency chooser from
    // the stored SI values, after the unit setters have run. `Sender` goes on
    // to the two calculations it runs once each.
    void RedisplayUnitValues(QObject* Sender = nullptr);
    // Rewrites the captions that carry the length or cross-section unit on
    // the main window and the edit, curve and surface dialogs.
    void UpdateUnitCaptions();
    // The inductance or capacitance unit labels of the load and source
    // dialogs (by their kind) and of the tuner's stray capacitance.
    void UpdateLCUnitLabels();
    // ---- Wire properties and project details ----
    // The lines of the project summary as Project Details writes them.
    QStringList ProjectDetailsLines() const;
    // Fills Form_WireProp for `wire` (nothing is shown).
    void FillWireProperties(const Wire& wire);
    // ---- Segment tool bar ----
    // Shows the transmission-line table, for the segment CurrentSegment of
    // CurrentWire (`segmentMode`) or for the whole list, and runs the steps
    // after a change of lines: Undo enabled, then the results dropped when
    // the active lines changed, or only the project marked as modified.
    void ShowTransLinesTable(bool segmentMode, QObject* Sender);
    // Puts the bar's buttons into the edit mode (false) or results mode
    // (true): hints, pictures, the line button and its separator.
    void SetSegmentBarMode(bool results);
    // The bar's status text for segment `s` of `wire`.
    static QString SegmentStatusText(const Wire& wire, int s);
    // Pictures of the tool bars, marks and check headings (ImageList1) and of
    // the six wire cross sections, 89 x 65 pixels (ImageList2).
    TImageList* ImageList1 = nullptr;
    TImageList* ImageList2 = nullptr;
    // Gives the main and segment tool buttons their pictures.
    void AssignToolButtonPictures();
    // What the drawing dialogs take from this window (Run Currents, the
    // section pictures, the picked point, the undo snapshot on their OK);
    // installed for the dialogs while the window lives.
    std::unique_ptr<DrawingHost> DrawingDialogHost;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    using Handler = void (TForm_Main::*)(QObject*);

    // Construction of the frame.
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildPages();
    void BuildSetupPage();
    void BuildWorkspacePage();
    void BuildTunerPage();
    void BuildFeederPage();
    void BuildResultsPages();
    void BuildFileDialogs();
    void ConnectHandlers();

    QAction* MakeAction(const char* name, const char* caption, const char* hint,
                        const char* shortcut, Handler handler);
    QMenu* MakeMenu(QMenuBar* bar, const char* name, const char* caption);
    QMenu* MakeSubMenu(QMenu* parent, const char* name, const char* caption);
    QAction* MakeMenuItem(QMenu* menu, const char* name, QAction* action,
                          const char* ownCaption = nullptr);
    QAction* MakePlainItem(QMenu* menu, const char* name, const char* caption, Handler handler);
    QToolButton* MakeActionButton(QToolBar* bar, const char* name, QAction* action,
                                  const char* text);
    QToolButton* MakeModeButton(QToolBar* bar, const char* name, const char* hint,
                                const char* text);
    // Runs `handler` with `sender` each time `sender` emits `signal`; an
    // exception escaping the handler is shown in an error box.
    template <typename Sender, typename Signal>
    void Route(Sender* sender, Signal signal, Handler handler)
    {
        connect(sender, signal, this, [this, sender, handler] {
            RunGuarded([this, sender, handler] { (this->*handler)(sender); });
        });
    }

    // Start-up steps of a new session.
    void InitialiseSession();
    void SetViewAtStart();
    void PlaceSmallAxisTriad(int x, int y);
    void LinkModelContainers();
    void WriteSetupTexts();
    void WriteResultsHeaders();
    void NameNewProject();
    void DeleteLeftoverFiles();

    // Enabling helpers.
    void SetRunGroupEnabled(bool on);
    void SetFieldStepGroupEnabled(bool on);
    void SetFarFieldResultsEnabled(bool on);
    void SetNearEResultsEnabled(bool on);
    void SetNearHResultsEnabled(bool on);
    void SetWireEditGroupEnabled(bool on);
    void SetPointGroundGroupEnabled(bool on);
    void SetTransformGroupEnabled(bool on);
    void SetPropertiesGroupEnabled(bool on);
    void SetWireCurrentsEnabled(bool on);
    bool SegmentBarInResultsMode() const;
    // The wire of a segment-bar button: null when the bar is down or its
    // wire is gone (the bar then closes); otherwise CurrentSegment is set
    // from the track bar.
    Wire* SegmentBarTarget(QObject* Sender);
    // Shows a curve, tapered or surface dialog for drawing and runs the steps
    // after its OK (OfferedWireRadius).
    void RunDrawDialog(QDialog* dialog, QObject* Sender, bool repaintBox = true);

    // The action behind each menu item (MakeMenuItem). These tables are
    // filled while the window is made, where any request may find the
    // memory spent: the standard containers leave a table as it was when an
    // insertion throws (Qt's hash tables insert without room to throw: a
    // failed request there ends the program).
    std::unordered_map<QAction*, QAction*> menuItemActions_;
    // The menu items and tool buttons of each action (the actions themselves
    // stay enabled; their doors are switched by the result state and the
    // selection).
    std::unordered_multimap<QAction*, QObject*> actionDoors_;
    // True when one of the command's menu items or tool buttons is enabled.
    bool CommandOffered(QAction* action) const;
    // The commands that read or write the settings: the actions of the menus
    // whose opening applies the Setup page, the recent-project entries and
    // Export Results. Each applies the page itself before it runs
    // (RunCommand), whatever starts it: its menu item by mouse or keys, its
    // shortcut, a tool button by mouse or key, the workspace's pop-up menu,
    // a button of a panel or dialog, or code that triggers the action.
    std::unordered_set<QAction*> setupReaders_;
    void CollectSetupReaders(QMenu* menu);
    // Runs the command `handler` of `action` (its sender): a command that
    // reads or writes the settings first applies the page, and runs only when
    // the page was stored and the command is still enabled (an Apply that
    // dropped the results disables the result commands). A refused page has
    // shown its field's box. An exception is shown in an error box.
    void RunCommand(QAction* action, Handler handler);
    // Settings-reading commands running now, each with the page applied at
    // its start (ApplyForCommand applies nothing while one runs).
    int settingsCommandsRunning_ = 0;

    // The window's own controls, actions and state: only its member
    // functions use them.
    // ---- Frame ----
    QWidget* TabSheet_Tuner = nullptr;
    QWidget* TabSheet_FeedLine = nullptr;
    QWidget* TabSheet_Plots = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // Common file dialogs (shown through the platform's dialogs).
    platform::FileDialogRequest SaveDialog1;
    platform::FileDialogRequest OpenDialog1;
    // The colour chooser of Wire Color; it opens with the colour chosen
    // last (silver at start).
    TColorDialog ColorDialog1;

    // ---- Actions ----
    QAction* File_New = nullptr;
    QAction* File_Save = nullptr;
    QAction* File_SaveAs = nullptr;
    QAction* File_Exit = nullptr;
    QAction* Draw_Circle = nullptr;
    QAction* Draw_Helix = nullptr;
    QAction* Draw_Quadratic = nullptr;
    QAction* Draw_Archspiral = nullptr;
    QAction* Draw_Logspiral = nullptr;
    QAction* Draw_Patch = nullptr;
    QAction* Draw_Disc = nullptr;
    QAction* Draw_FlatRing = nullptr;
    QAction* Draw_Cone = nullptr;
    QAction* Draw_TruncCone = nullptr;
    QAction* Draw_Cylinder = nullptr;
    QAction* Draw_Sphere = nullptr;
    QAction* Draw_Paraboloid = nullptr;
    QAction* Draw_TaperLine = nullptr;
    QAction* Draw_TaperArc = nullptr;
    QAction* Draw_TaperCircle = nullptr;
    QAction* Draw_TaperHelix = nullptr;
    QAction* Draw_TaperQuadratic = nullptr;
    QAction* Draw_TaperLogSpiral = nullptr;
    QAction* View_ZoomIn = nullptr;
    QAction* View_ZoomOut = nullptr;
    QAction* View_ResetZoomScale = nullptr;
    QAction* View_XYPlane = nullptr;
    QAction* View_YZPlane = nullptr;
    QAction* View_ZXPlane = nullptr;
    QAction* View_Center = nullptr;
    QAction* View_Home = nullptr;
    QAction* View_DrawPanel = nullptr;
    QAction* View_RotateXplus = nullptr;
    QAction* View_RotateXminus = nullptr;
    QAction* View_RotateYplus = nullptr;
    QAction* View_RotateYminus = nullptr;
    QAction* View_RotateZplus = nullptr;
    QAction* View_RotateZminus = nullptr;
    QAction* View_SwitchAxes = nullptr;
    QAction* View_SelectRight = nullptr;
    QAction* View_SelectLeft = nullptr;
    QAction* Tools_CheckIndividualWires = nullptr;
    QAction* Tools_CheckWireSpacing = nullptr;
    QAction* Tools_DeleteDuplicateWires = nullptr;
    QAction* Res_FarFieldPolar1 = nullptr;
    QAction* Res_FarFieldPolar2 = nullptr;
    QAction* Res_PlotFarFieldSpectrum = nullptr;
    QAction* Res_ListFarFieldPattern = nullptr;
    QAction* Res_ListFarFieldSpectrum = nullptr;
    QAction* Res_ListPowers = nullptr;
    QAction* Res_PlotE2D = nullptr;
    QAction* Res_PlotESpectrum = nullptr;
    QAction* Res_ListEPattern = nullptr;
    QAction* Res_ListESpectrum = nullptr;
    QAction* Res_PlotH2D = nullptr;
    QAction* Res_PlotHSpectrum = nullptr;
    QAction* Res_ListHPattern = nullptr;
    QAction* Res_ListHSpectrum = nullptr;
    QAction* Action_Apply = nullptr;
    QAction* Action_CalculateWavelength = nullptr;
    QAction* Action_LineCalculate = nullptr;

    // ---- Menus and menu items ----
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QMenu* ImportWires1 = nullptr;
    QAction* ImportWiresVELMOR1 = nullptr;
    QAction* ImportWiresNEC1 = nullptr;
    QAction* ImportWiresDXF1 = nullptr;
    QAction* ImportWiresMM1 = nullptr;
    QAction* ImportWiresEZ1 = nullptr;
    QAction* ExportWires1 = nullptr;
    QAction* CopyWorkspace1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* File_Recently3 = nullptr;
    QAction* File_Recently4 = nullptr;
    QAction* File_Recently5 = nullptr;
    QAction* File_Recently6 = nullptr;
    QAction* File_Recently7 = nullptr;
    QAction* File_Recently8 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* WireColor1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* CopyStart1 = nullptr;
    QAction* CopyEnd1 = nullptr;
    QAction* EndToGND1 = nullptr;
    QAction* CopyWires1 = nullptr;
    QAction* MoveWires1 = nullptr;
    QAction* RotateWires1 = nullptr;
    QAction* ScaleWires1 = nullptr;
    QAction* StackWires1 = nullptr;
    QAction* Line1 = nullptr;
    QAction* Arc1 = nullptr;
    QAction* Circle1 = nullptr;
    QAction* Helix1 = nullptr;
    QAction* Quadratic1 = nullptr;
    QAction* Archspiral1 = nullptr;
    QAction* Logspiral1 = nullptr;
    QAction* Patch1 = nullptr;
    QAction* Plate1 = nullptr;
    QAction* Disc1 = nullptr;
    QAction* FlatRing1 = nullptr;
    QAction* Cone1 = nullptr;
    QAction* TruncCone1 = nullptr;
    QAction* Cylinder1 = nullptr;
    QAction* Sphere1 = nullptr;
    QAction* Paraboloid1 = nullptr;
    QMenu* TaperedWire1 = nullptr;
    QAction* TaperLine1 = nullptr;
    QAction* TaperArc1 = nullptr;
    QAction* TaperCircle1 = nullptr;
    QAction* TaperHelix1 = nullptr;
    QAction* TaperQuadratic1 = nullptr;
    QAction* TaperArchSpiral1 = nullptr;
    QAction* TaperLogSpiral1 = nullptr;
    QAction* TransLines1 = nullptr;
    QAction* ProjectDetails1 = nullptr;
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* ResetZoomScale1 = nullptr;
    QAction* Axes1 = nullptr;
    QAction* XYPlane1 = nullptr;
    QAction* YZPlane1 = nullptr;
    QAction* ZXPlane1 = nullptr;
    QAction* Center1 = nullptr;
    QAction* InitialView1 = nullptr;
    QAction* Chart3D1 = nullptr;
    QAction* PolarChart1 = nullptr;
    QAction* RectangularChart1 = nullptr;
    QAction* SmithChart1 = nullptr;
    QAction* CheckIndividualWires1 = nullptr;
    QAction* CheckWireSpacing1 = nullptr;
    QAction* DeleteDuplicateWires1 = nullptr;
    QAction* Calculator1 = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* RunALL1 = nullptr;
    QAction* RunCurrentsFarField1 = nullptr;
    QAction* RunCurrentsNearField1 = nullptr;
    QAction* RunFarField1 = nullptr;
    QAction* RunEField1 = nullptr;
    QAction* RunHField1 = nullptr;
    QAction* CurrentDistribution1 = nullptr;
    QAction* PlotCurrents1 = nullptr;
    QAction* ListCurrents1 = nullptr;
    QAction* ListInputImpedances1 = nullptr;
    QMenu* PlotFarFieldPattern1 = nullptr;
    QAction* FarField3DPlot1 = nullptr;
    QAction* FarField2DPolar1 = nullptr;
    QAction* DuzadUded2Slices1 = nullptr;
    QAction* PlotFarFieldSpectrum1 = nullptr;
    QAction* ListFarFieldPattern1 = nullptr;
    QAction* ListFarFieldSpectrum1 = nullptr;
    QAction* ListPowers1 = nullptr;
    QMenu* PlotEPattern1 = nullptr;
    QAction* N3DPlot1 = nullptr;
    QAction* N2DPlot1 = nullptr;
    QAction* PlotESpectrum1 = nullptr;
    QAction* ListEPattern1 = nullptr;
    QAction* ListESpectrum1 = nullptr;
    QMenu* PlotHPattern1 = nullptr;
    QAction* N3DPlot2 = nullptr;
    QAction* N2DPlot2 = nullptr;
    QAction* PlotHSpectrum1 = nullptr;
    QAction* ListHPattern1 = nullptr;
    QAction* ListHSpectrum1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* UserGuide1 = nullptr;
    QAction* HomePage1 = nullptr;
    QAction* KnowledgeBase1 = nullptr;
    QAction* EmailToTechSupport1 = nullptr;
    QAction* CheckForUpdates1 = nullptr;
    QAction* AboutVELMOR1 = nullptr;
    QAction* SourceLoad2 = nullptr;
    QAction* Modify2 = nullptr;
    QAction* WireColor2 = nullptr;
    QAction* Delete2 = nullptr;
    QAction* CopyStart2 = nullptr;
    QAction* CopyEnd2 = nullptr;
    QAction* StartToGND2 = nullptr;
    QAction* ListCurrents2 = nullptr;
    QAction* WireProperties2 = nullptr;
    QAction* Draw3 = nullptr;
    QMenu* Draw2 = nullptr;
    QAction* Line2 = nullptr;
    QAction* Arc2 = nullptr;
    QAction* Circle2 = nullptr;
    QAction* Helix2 = nullptr;
    QAction* Quadratic2 = nullptr;
    QAction* Archspiral2 = nullptr;
    QAction* Logspiral2 = nullptr;
    QAction* Line3 = nullptr;
    QAction* Arc3 = nullptr;
    QAction* Circle3 = nullptr;
    QAction* Helix3 = nullptr;
    QAction* Quadratic3 = nullptr;
    QAction* Archspiral3 = nullptr;
    QAction* Logspiral3 = nullptr;

    // ---- Tool buttons of ToolBar_Standard ----
    QToolButton* ToolButton_New = nullptr;
    QToolButton* ToolButton_Save = nullptr;
    QToolButton* ToolButton_SourceLoad = nullptr;
    QToolButton* ToolButton_Modify = nullptr;
    QToolButton* ToolButton_WireColor = nullptr;
    QToolButton* ToolButton_Delete = nullptr;
    QToolButton* ToolButton_Preferences = nullptr;
    QToolButton* ToolButton_WireProperties = nullptr;
    QToolButton* ToolButton_ProjectDetails = nullptr;
    QToolButton* ToolButton_XYPlane = nullptr;
    QToolButton* ToolButton_YZPlane = nullptr;
    QToolButton* ToolButton_ZXPlane = nullptr;
    QToolButton* ToolButton_Home = nullptr;
    QToolButton* ToolButton_RunCurrentsFarField = nullptr;
    QToolButton* ToolButton_RunCurrentsNearField = nullptr;
    QToolButton* ToolButton_Zin = nullptr;
    QToolButton* ToolButton_CurrentDist = nullptr;
    QToolButton* ToolButton_FarField3D = nullptr;
    QToolButton* ToolButton_FarFieldPolar = nullptr;
    QToolButton* ToolButton_FarFieldPolar2 = nullptr;
    QToolButton* ToolButton_FarFieldRect = nullptr;

    // ---- Workspace page ----
    // The picture behind PaintBox3D and the mouse buttons held on it.
    WorkspaceSurface* Workspace = nullptr;
    // Segment tool bar
    QWidget* WToolBar = nullptr;
    QFrame* Panel1 = nullptr;

    // ---- Tuner page ----
    QLabel* Label_TunerFreqUnit = nullptr;
    QLineEdit* Edit_Cstray = nullptr;
    QLabel* Label_LsUnit = nullptr;
    QLineEdit* Edit_Xs = nullptr;
    QLabel* Label_Lp2Unit = nullptr;

    // ---- Feeder page ----
    QLabel* Label_Line_m1 = nullptr;
    QLineEdit* Edit_AttFreq1 = nullptr;
    QLabel* Label_LineFreq1Unit = nullptr;
    QLineEdit* Edit_Att2 = nullptr;
    QLabel* Label_Line_m2 = nullptr;
    QLabel* Label_LineFreq2Unit = nullptr;
    QLineEdit* Edit_LineK0 = nullptr;
    QLineEdit* Edit_LineK1 = nullptr;
    QLineEdit* Edit_LineK2 = nullptr;
    QLineEdit* Edit_LineLength = nullptr;
    QLabel* Label_Line_m3 = nullptr;
    QLabel* Label_Line_m4 = nullptr;

    // ---- Results and Plots pages ----
    QGroupBox* GroupBox_Charts = nullptr;
    // The four result charts of Results.
    QChartView* Chart1 = nullptr;
    QChartView* Chart2 = nullptr;
    QChartView* Chart3 = nullptr;
    QChartView* Chart4 = nullptr;

    // ---- Project commands and undo snapshot ----
    bool undoSnapshotReady_ = false;
    std::shared_ptr<StagedFileSet> pendingUndo_;
    bool pendingUndoFailed_ = false;  // the pending snapshot could not be staged
    QString undoFailure_;             // why the last pending snapshot failed
    QString undoNote_;                // SetUndoNote
    bool exitConfirmed_ = false;
    int programNotesWrites_ = 0;      // ProgramNotesWrite objects held
    QStringList savedNotes_;          // the notes' lines as saved (MarkProjectSaved)
    qsizetype savedNotesLength_ = 0;  // their characters, line ends counted
    struct RecoveredProject {
        std::filesystem::path file;
        QString note;
        bool whole = true;
    };
    std::vector<RecoveredProject> startRecoveries_;

    // ---- Draw commands ----
    // The wire radius (metres) the shape dialogs offer in a radius edit at 0:
    // the last circular radius confirmed in one of them, 1 mm at the start.
    double OfferedWireRadius = 0.001;

    // A workspace repaint asked for and not done yet.
    bool workspaceRepaintDue_ = false;

    // The model origin's pixel as the start-up view (or New) put it, while
    // the view still holds it: the paint box is laid out after the window's
    // constructor set it, so it follows the box's middle until a wire is
    // there or the view is moved (FollowStartViewCentre).
    bool startCentreFollowed_ = false;
    QPoint startCentre_;
    void FollowStartViewCentre(int width, int height);
};

// The one main window of the program (created first, kept until exit).
extern TForm_Main* Form_Main;
