// The plot window of the XY chart viewer: the chart, the File, Edit and Plot
// menus, start-up with the hand-over file, loading and saving plot files,
// export, print and copy, and the display settings file.
//
// Every menu item is a member (also its objectName) named as the window's
// code refers to it; the Plot menu's view entries are reached by name
// through PlotItem(). The file commands report failures in error boxes
// through the platform layer and never leave a half-loaded plot or a
// half-written file behind.
#pragma once

#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "viewers/graph/TChart.h"

#include <QHash>
#include <QMainWindow>

#include <cstdint>

class QAction;
class QMenu;
class QMenuBar;
class TImageList;

// Menu groups of the Plot menu, by the data shown.
namespace PlotMenuGroup {
inline constexpr std::uint32_t NoData = 0;
inline constexpr std::uint32_t ComplexCurve = 1;
inline constexpr std::uint32_t RealCurve = 2;
inline constexpr std::uint32_t RadiationCut = 3;
inline constexpr std::uint32_t ScatteringCut = 4;
inline constexpr std::uint32_t NearELine = 5;
inline constexpr std::uint32_t NearHLine = 6;
inline constexpr std::uint32_t FarFieldSweep = 7;
inline constexpr std::uint32_t NearESweep = 8;
inline constexpr std::uint32_t NearHSweep = 9;
}  // namespace PlotMenuGroup

class TForm_Plot : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window, reads the settings file of the current directory,
    // chooses the plot name and loads "Zavuz.tmp" when there is one.
    explicit TForm_Plot(QWidget* parent = nullptr);
    ~TForm_Plot() override;

    // ---- Controls ----
    TChart* Chart1 = nullptr;
    TLineSeries* Series1 = nullptr;
    TLineSeries* Series2 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* Plot1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Export1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Quit1 = nullptr;
    QAction* CopyPlot1 = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* ResetZoom1 = nullptr;
    // The menus' pictures (ViewerPicture indexes).
    TImageList* ImageList1 = nullptr;

    // The Plot menu's 44 switched entries by name ("Amplitude1", "Etheta1",
    // ...; a submenu's entry is its menu action) and their view sub-entries
    // ("Etheta1_Amplitude", ...). Null for an unknown name.
    QAction* PlotItem(const QString& name) const;

    // Common dialogs of the file commands.
    platform::FileDialogRequest SaveDialog1;
    platform::FileDialogRequest OpenDialog1;
    platform::FileDialogRequest SaveDialog2;

    // ---- Loading and drawing ----
    // Reads a whole plot file from its start; on any failure it throws and
    // leaves the loaded plot, its values and the menus as they were.
    void LoadPlotData(platform::BinaryReader& in);
    void SetPlotMenus(std::uint32_t group);
    // Builds the chart from the loaded plot.
    void DrawPlot();

    // ---- Point read-out ----
    // A click on point `valueIndex` of a series shows its x and y as the
    // chart's hint ("%g" each, on two lines); a press on the chart hides it.
    void Series1ClickPointer(int valueIndex);
    void Series2ClickPointer(int valueIndex);
    void Chart1MouseDown();

    // ---- Settings ----
    void LoadConfig();
    void SaveConfig();
    void ApplyChartSettings();

    // ---- Commands ----
    void Open1Click();
    // True when the plot was written.
    bool SaveAs1Click();
    void Export1Click();
    void Print1Click();
    void CopyPlot1Click();
    void Preferences1Click();
    // Undoes a zoom: the axes fit the plot again (also a double-click).
    void ResetZoom1Click();
    void Quit1Click();

    // The window's picture as drawn (the client area, without the menu bar).
    QImage ClientPicture();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildPlotMenu();
    void SelectView(std::int32_t view);
    void ShowCaption();
    void ShowPointHint(const TLineSeries& series, int valueIndex);
    void WritePlotBody(platform::BinaryWriter& out);
    // Export's text and file; a refused allocation leaves as std::bad_alloc.
    void ExportPoints(const QString& fileName);

    QHash<QString, QAction*> plotItems_;
};

// The one plot window of the program (created in main()).
extern TForm_Plot* Form_Plot;
