// The plot window of the polar viewer: the title label, the paint box with
// the polar chart, the File, Edit and Plot menus; start-up with the hand-over
// file, loading and saving ".plr" plots, the exports, print and copy, the
// pointer read-out and the settings file.
//
// Every menu item is a member (also its objectName) named as the window's
// code refers to it; the Plot menu's 17 quantity items are reached by code
// through QuantityItem(). Commands report failures in error boxes through the
// platform layer and never leave a half-loaded plot or a half-written file.
#pragma once

#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <string>

class PlotPicture;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class TImageList;
class TPaintBox;

class TForm_Plot : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window, reads the settings file of the current directory,
    // chooses the plot name and loads "Zavuz.tmp" when there is one.
    explicit TForm_Plot(QWidget* parent = nullptr);
    ~TForm_Plot() override;

    // ---- Controls ----
    QLabel* Label_PolarTitle = nullptr;
    // The title label's Tag: 1 while the title is the one typed in the
    // preferences, 0 while each repaint writes the quantity's own.
    int PolarTitleTag = 0;
    TPaintBox* PaintBox1 = nullptr;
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
    QAction* ResetTitles1 = nullptr;
    QAction* ResetScale1 = nullptr;
    QAction* ShowBeam1 = nullptr;
    QAction* Preferences1 = nullptr;
    // The menus' pictures (ViewerPicture indexes).
    TImageList* ImageList1 = nullptr;
    // The Plot menu item of quantity `code` (0 to 16); null outside.
    QAction* QuantityItem(int code) const;

    // Common dialogs of the file commands.
    platform::FileDialogRequest SaveDialog1;
    platform::FileDialogRequest OpenDialog1;
    platform::FileDialogRequest SaveDialog2;

    // The hint of the paint box: the last read-out, shown while ShowHint.
    QString PaintBoxHint;
    bool PaintBoxShowHint = false;

    // ---- Loading and drawing ----
    // Reads a whole plot file from its start. Throws on any failure, leaving
    // the loaded slices, the chart and the plotted quantity as they were.
    void LoadPlotData(platform::BinaryReader& in);
    void SetPlotMenus(std::uint8_t flag);
    // The full repaint: values, grid, traces, beam lines and info text.
    void PaintBox1Paint();
    void ComputePlotValues();
    void DrawInfoText();

    // ---- Pointer ----
    void PaintBox1MouseDown(Qt::MouseButton button, int x, int y);
    void PaintBox1MouseMove();

    // ---- Settings ----
    void LoadConfig();
    void SaveConfig();

    // ---- Commands ----
    void Open1Click();
    // True when the plot was written.
    bool SaveAs1Click();
    void Export1Click();
    void Print1Click();
    void CopyPlot1Click();
    void ResetTitles1Click();
    void ResetScale1Click();
    void ShowBeam1Click();
    void Preferences1Click();
    void Quit1Click();
    void SelectQuantity(std::int32_t code);

    // The chart as drawn (the paint box's picture).
    QImage PlotImage();
    // The client area: title label and chart.
    QImage ClientPicture();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void ShowCaption();
    void ShowHint();
    void ExportCsv(const QString& path);
    void ExportAnt(const QString& path);
    void ExportMsi(const QString& path);

    PlotPicture* picture_ = nullptr;
    std::array<QAction*, 17> quantityItems_{};
};

// The one plot window of the program (created in main()).
extern TForm_Plot* Form_Plot;
