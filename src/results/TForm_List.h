// The window of the result lists: one circuit or power list at a time, one
// row per frequency, with Plot (to the XY chart viewer), Smith (the input
// impedances to the Smith chart viewer) and Export (CSV).
//
// One instance, Form_List, is created at start and kept until the program
// ends. Each opener puts its list in with ShowList, which replaces the
// caption, ListKind, the plot choices, the Smith button's visibility and
// every cell, so nothing of an earlier list stays. The openers show the
// window modally; the bulk run and the results grid fill it without showing
// it and then call WriteListCsv or ListBox_PlotDblClick.
//
// The value cells can be edited. Plot and Smith read the input impedance
// (columns 2 and 3), the input current (columns 6 and 7) and the power-budget
// columns back from the grid as it shows them; a cell that is no number
// ("INF", "NN", a typed text) stops the command with an error box naming the
// text, and no viewer is started. Every other failure (a result file that
// cannot be opened, "Zavuz.tmp" that cannot be written, a result record that
// does not match the model) likewise shows an error box and starts no
// viewer; the earlier "Zavuz.tmp" is left as it was.
#pragma once

#include "files/ResultTable.h"
#include "platform/Dialogs.h"
#include "widgets/Widgets.h"

#include <QStringList>

#include <cstdint>

class QListWidget;
class QPushButton;

// TForm_List::ListKind: which list the window holds.
namespace ResultListKind {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t SegmentCurrent = 1;
inline constexpr std::int32_t Input = 2;  // input list, or the input-impedance list
inline constexpr std::int32_t Source = 3;
inline constexpr std::int32_t Load = 4;
inline constexpr std::int32_t PowerBudget = 5;
inline constexpr std::int32_t RadarCrossSection = 7;
}  // namespace ResultListKind

// The layout the result list windows (this one and the data list) share: the
// grid's number column, value columns and rows, in pixels.
inline constexpr int kListNumberWidth = 45;
inline constexpr int kListColumnWidth = 130;
inline constexpr int kListRowHeight = 24;

// A 75 x 25 side button of a list window. It is never the window's default
// button, so Enter typed in the list's grid presses no button.
QPushButton* MakeListButton(QWidget* parent, const char* name, const char* caption);

// The file request of a list window's Export: "Export File", "Untitled.csv",
// a CSV, text or any file, with a prompt before an existing file is replaced.
platform::FileDialogRequest ListExportRequest();

// The box of a CSV file that cannot be written.
inline constexpr const char* kCantSaveCsv = "Can't save CSV file.";

class TForm_List : public TFormShell<TForm_List> {
    Q_OBJECT
public:
    explicit TForm_List(QWidget* parent = nullptr);

    TStringGrid* StringGrid1 = nullptr;
    QListWidget* ListBox_Plot = nullptr;
    QPushButton* Button_Plot = nullptr;
    QPushButton* Button_Export = nullptr;
    QPushButton* Button_Smith = nullptr;
    // The Export dialog; the main window's Export Results uses it too, so
    // both offer the name chosen last in either.
    platform::FileDialogRequest SaveDialog1;

    // Which list the grid holds (ResultListKind); 0 until an opener sets it.
    std::int32_t ListKind = ResultListKind::None;

    // What every opener sets: the caption, the list kind, the plot choices
    // (none: the choice list is hidden; otherwise shown with item 0
    // selected), the Smith button, and the grid: the table's size and every
    // cell, two fixed rows and the first column fixed.
    void ShowList(const QString& caption, std::int32_t listKind, const QStringList& plotChoices,
                  bool smithShown, const ResultTable& table);
    // The grid's cells as they show now, edits included.
    ResultTable Table() const;
    // The same as the plots take them: the input-impedance list's Real and
    // Imag (Zin) that the user left as shown with every digit Number shows.
    ResultTable PlotTable() const;

    // Plot: writes "Zavuz.tmp" for the list and the chosen quantity and
    // starts vl_graph. A ListKind that names no list writes nothing and
    // starts the viewer as the Tools command does.
    void Button_PlotClick(QObject* Sender = nullptr);
    // The same as Button_PlotClick (the results grid calls it directly).
    void ListBox_PlotDblClick(QObject* Sender = nullptr);
    // Smith: with ListKind 2, writes the input impedances for vl_impchart and
    // starts it; with any other kind only starts it.
    void Button_SmithClick(QObject* Sender = nullptr);
    // Export: asks for a file name with SaveDialog1 and writes WriteListCsv.
    void Button_ExportClick(QObject* Sender = nullptr);
    // Writes the grid as a CSV file (GridCsvFile.h) to `path` without a
    // dialog; on failure the box "Can't save CSV file." and false, an
    // existing file left as it was.
    bool WriteListCsv(const QString& path);
};

extern TForm_List* Form_List;
