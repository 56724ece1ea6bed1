// The window of the field result lists: far-field and near-field spectra
// (one row per frequency) and patterns (one row per direction or point),
// with Plot (the spectrum to the XY chart viewer) and Export (CSV).
//
// One instance, Form_DataList, is created at start and kept until the
// program ends, so its fields keep their values between openings. Every list
// method builds its list completely before it touches the window; a list
// that cannot be read shows one error box and leaves the window as it was
// (the methods return false, and silent callers must not save the grid).
//
// Plot checks every file it opens and writes: a failure shows the box of its
// kind and starts no viewer, and an earlier "Zavuz.tmp" stays as it was.
#pragma once

#include "files/ResultTable.h"
#include "platform/Dialogs.h"
#include "widgets/ListGrid.h"
#include "widgets/Widgets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <system_error>

class QPushButton;

inline constexpr const char* kCantSaveDataListCsv = "Can't save DataList CSV file.";
inline constexpr const char* kCantOpenFarFieldFiles = "Can't open Far-Field temp files.";
inline constexpr const char* kCantOpenEFieldFiles = "Can't open E-field temp files.";
inline constexpr const char* kCantOpenHFieldFiles = "Can't open H-field temp files.";

class TForm_DataList : public TFormShell<TForm_DataList> {
    Q_OBJECT
public:
    explicit TForm_DataList(QWidget* parent = nullptr);

    TListGrid* StringGrid = nullptr;
    QPushButton* Button_Plot = nullptr;
    QPushButton* Button_Export = nullptr;
    TRadioGroup* RadioGroup_Export = nullptr;
    platform::FileDialogRequest SaveDialog1;
    // The spectrum that Plot hands over; also its PlotKind (6, 16 to 21).
    std::int32_t DataListKind = 0;

    // The grid indices of the point chosen in the near-field point dialog
    // (the main window connects it to that dialog).
    std::function<std::array<int, 3>()> NearFieldPoint;

    // ---- Lists (the window is not shown) ----
    bool ListFarFieldSpectrum();
    bool ListFarFieldPattern();
    bool ListNearESpectrum() { return ListNearSpectrum(false); }
    bool ListNearHSpectrum() { return ListNearSpectrum(true); }
    bool ListNearEPattern() { return ListNearPattern(false); }
    bool ListNearHPattern() { return ListNearPattern(true); }
    // Grids too large for the window: asks for a file and writes the rows
    // of the pattern list straight from the result file.
    void ExportNearEPatternCsv() { ExportNearPatternCsv(false); }
    void ExportNearHPatternCsv() { ExportNearPatternCsv(true); }

    void Button_PlotClick(QObject* Sender = nullptr);
    void Button_ExportClick(QObject* Sender = nullptr);
    // The whole grid as a CSV file without a dialog; on failure the box
    // "Can't save CSV file." and false, an existing file left as it was.
    bool WriteListCsv(const QString& path);
    // The " 2D Cut" export of column 4 over the one plane of the near-field
    // grid (the whole grid when no axis has one point).
    bool WriteCutCsv(const QString& path, std::error_code& error);

private:
    enum class Layout { Spectrum, FarFieldPattern, NearFieldPattern };
    void Arrange(Layout layout);
    void ShowTable(const QString& caption, ResultTable table);
    // The information box of a list's note (the frequencies it left out).
    static void ShowNote(const QString& note);
    bool ListNearSpectrum(bool magnetic);
    bool ListNearPattern(bool magnetic);
    void ExportNearPatternCsv(bool magnetic);
};

extern TForm_DataList* Form_DataList;
