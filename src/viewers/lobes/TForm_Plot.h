// The plot window of the 3D pattern viewer: menus, tool bars, the frequency
// controls and the OpenGL drawing area, and the viewer's state.
//
// At construction the window reads "Zavuz.tmp" from the current folder when
// it exists and shows it; the file is deleted once the first frame of that
// plot has been drawn (only the file read: platform/HandOverFile.h), so a
// viewer that ends before its window is up leaves it for the next start. A
// file that cannot be loaded stays in place and an error box says so. A load
// reads into a fresh PlotData that replaces the shown plot only once
// everything was read.
#pragma once

#include "viewers/common/ViewerWindow.h"
#include "viewers/lobes/PlotData.h"
#include "viewers/lobes/PlotValues.h"
#include "viewers/lobes/Scene3D.h"
#include "viewers/lobes/SceneGL.h"

#include <QMainWindow>
#include <QMatrix4x4>
#include <QOpenGLWidget>
#include <QString>

#include <memory>
#include <system_error>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QImage;
class QMenu;
class QToolBar;
class QToolButton;
class TImageList;
class TForm_Plot;
class TForm_Preferences;

// Two arrow buttons, the up one "next" and the down one "previous".
class TUpDownButtons : public QWidget {
    Q_OBJECT
public:
    explicit TUpDownButtons(QWidget* parent = nullptr);
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
signals:
    void Clicked(bool up);
};

// The drawing area: compatibility profile, double-buffered, 24-bit colour.
// Every frame loads the form's model-view matrix, so a recreated context
// shows the same view.
class TPlotGLWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TPlotGLWidget(TForm_Plot& form, QWidget* parent = nullptr);

protected:
    void initializeGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    TForm_Plot& form_;
};

class TForm_Plot : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm_Plot(QWidget* parent = nullptr);
    ~TForm_Plot() override;

    // ---- Viewer state ----
    PlotData& Plot() { return *plot_; }
    const PlotData& Plot() const { return *plot_; }
    LobesView View;
    std::int32_t PlotKind = 0;
    std::uint8_t PlotLoaded = 0;
    std::uint8_t PlotSaved = 1;
    QString PlotName;
    QString ViewerFolder;
    QString LastFolder;
    double WaveImpedance = 0.0;
    double SphereArea = 0.0;
    std::int32_t SurfaceType = 0;
    std::uint8_t ShowColorBar = 1, ShowWires = 1, UseSmallAxes = 1;
    RGBf MeshColor{0.8f, 0.8f, 0.8f};
    RGBf SceneBackground{0.8f, 0.8f, 0.8f};
    Axis3D SceneAxis3D;
    SmallAxis3D SceneSmallAxis3D;
    GroundScreen SceneGroundScreen;
    Substrate SceneSubstrate;
    // The model-view matrix: the only record of the view, loaded every frame.
    // Every view command multiplies onto it from the right, as OpenGL's
    // glRotatef, glScalef and glTranslatef do.
    QMatrix4x4 ModelView;
    std::uint8_t MouseDragging = 0;
    int MouseLastX = 0, MouseLastY = 0;

    // ---- Operations ----
    // Loads one plot (header and section) from `in`. Throws on a failed load,
    // leaving the shown plot as it was.
    void LoadPlotData(platform::BinaryReader& in);
    void SetPlotMenus(bool loaded);
    void FillFrequencyList();
    void ReleaseData();
    void LoadConfig();
    void SaveConfig();
    // The settings file itself; `error` says why it was not written.
    void WriteConfig(std::error_code& error);
    // The initial OpenGL state of the loaded kind, on the current context.
    void ApplyInitialGLState();
    // One picture of the loaded plot through `gl`.
    void RenderScene(SceneGL& gl);
    // A frame of the loaded plot was drawn completely: the hand-over file it
    // came from, if any, is deleted now (once).
    void PlotDrawn();
    // Viewport and projection of a w x h drawing area, and the triad's size.
    void FormResize(int w, int h);
    // Redraws the plot window.
    void FormPaint();
    // The scene clears with SceneBackground from now on.
    void ApplyBackground();
    // The plotted values of the selected quantity, from the loaded plot.
    void RecomputePlotValues();

    // ---- Controls ----
    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* View1 = nullptr;
    QMenu* Plot1 = nullptr;
    QAction* SaveAs1 = nullptr;  // menu items of Save As and Print
    QAction* Print1 = nullptr;
    QToolBar* ToolBar_Main = nullptr;
    QToolBar* ToolBar_Extension = nullptr;
    QToolButton* ToolButton_Preferences = nullptr;
    QToolButton* ToolButton_RotateX = nullptr;
    QToolButton* ToolButton_RotateY = nullptr;
    QToolButton* ToolButton_RotateZ = nullptr;
    QToolButton* ToolButton_Rotate3D = nullptr;
    QToolButton* ToolButton_Move = nullptr;
    QToolButton* ToolButton_Zoom = nullptr;
    // The six drag modes: at most one down, all may be up.
    QActionGroup* ModeButtons = nullptr;
    // The pictures of the menus and tool bar (ViewerPicture indexes).
    TImageList* ImageList1 = nullptr;
    TUpDownButtons* UpDown_ResizeWires = nullptr;
    QComboBox* ComboBox_Freq = nullptr;
    TUpDownButtons* UpDown_Freq = nullptr;
    TPlotGLWidget* PlotWidget = nullptr;
    TForm_Preferences* Form_Preferences = nullptr;

    QAction* File_Open = nullptr;
    QAction* File_SaveAs = nullptr;
    QAction* File_Print = nullptr;
    QAction* File_Exit = nullptr;
    QAction* Edit_CopyPlot = nullptr;
    QAction* Edit_ResetColorBar = nullptr;
    QAction* Edit_Preferences = nullptr;
    QAction* View_ZoomIn = nullptr;
    QAction* View_ZoomOut = nullptr;
    QAction* View_XYPlane = nullptr;
    QAction* View_YZPlane = nullptr;
    QAction* View_ZXPlane = nullptr;
    QAction* View_Home = nullptr;

    // The 45 quantity items of the Plot menu, in menu order.
    struct PlotItem {
        QAction* item;
        std::int32_t code;
    };
    std::vector<PlotItem> PlotItems;
    // The item of the Plot menu by its name ("Poynting1", "Hphi3", ...).
    QAction* PlotItem(const QString& name) const;

    // ---- Handlers ----
    void File_OpenExecute();
    // True when the plot was written.
    bool File_SaveAsExecute();
    void File_PrintExecute();
    void File_ExitExecute();
    void Edit_CopyPlotExecute();
    void Edit_ResetColorBarExecute();
    void Edit_PreferencesExecute();
    void View_ZoomInExecute();
    void View_ZoomOutExecute();
    void View_XYPlaneExecute();
    void View_YZPlaneExecute();
    void View_ZXPlaneExecute();
    void View_HomeExecute();
    void ComboBox_FreqChange();
    void UpDown_FreqClick(bool up);
    void UpDown_ResizeWiresClick(bool up);
    void PlotItemClick(std::int32_t code);
    void FormKeyDown(int key);
    // Pointer positions are in pixels of the drawing area.
    void FormMouseDown(int x, int y);
    void FormMouseMove(int x, int y);
    void FormMouseUp();
    void FormDblClick();
    void FormMouseWheelUp();
    void FormMouseWheelDown();

    // The picture of the window as the screen shows it, drawing area included.
    QImage WindowPicture();
    QString ConfigPath() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    void BuildActions();
    void BuildMenus();
    void BuildToolBars();
    void LoadHandOverFile();
    void BindContext();

    std::unique_ptr<PlotData> plot_;
    // The hand-over file read at the start, until its plot was drawn.
    PlotHandOverRead handOver_;
};
