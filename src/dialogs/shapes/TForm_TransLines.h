// The table of the model's transmission lines.
//
// One instance, Form_TransLines, is created at start and kept until the
// program ends. The opener chooses the mode before it shows the window
// (SetSegmentMode): list mode shows every line with the port columns fixed;
// segment mode (from the segment tool bar, with CurrentWire and
// CurrentSegment selected) lets the user type "X" into a port column to
// attach that end of the row's line to the selected segment.
//
// Closing the window rebuilds the line list from the rows, drops the rows
// with errors (one information box) and removes the port markers no line end
// uses. When the rebuild would change nothing (lines, their order and values,
// the port markers) the model is left alone; otherwise the host's undo hook
// runs first. Changed() tells the opener which it was.
#pragma once

#include "dialogs/shapes/EditableGrid.h"
#include "widgets/Widgets.h"

#include <array>

class QListWidget;

class TForm_TransLines : public TFormShell<TForm_TransLines> {
    Q_OBJECT
public:
    explicit TForm_TransLines(QWidget* parent = nullptr);

    TEditableGrid* StringGridT = nullptr;
    QListWidget* ListBox_Type = nullptr;

    // Segment mode (true) or list mode; sets the fixed columns to 1 or 3.
    void SetSegmentMode(bool segment);
    bool SegmentMode() const { return segmentMode_; }
    // Whether the last close changed the line list or the port markers.
    bool Changed() const { return changed_; }

    // Handlers.
    void FormShow();
    void FormClose();
    void UpdatePortsClick();
    void ListBox_TypeDblClick();
    void StringGridTFixedCellClick(int row);

    // Sized to its columns (FitWidth) before it shows.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    // Captions and unit rows of the loss columns for the two-point layout or
    // the coefficient layout.
    void WriteLossCaptions(bool twoPoint);
    void WriteHeaders();
    // Each shown column as wide as its widest text (FitColumns), then the
    // window as wide as the columns and the cable list, within the room.
    void FitColumns();
    // Narrows the columns of figures by up to `over` pixels in all, none
    // below its figures at four significant digits; returns the pixels
    // given up.
    int ShrinkFigureColumns(int over);
    void FitWidth();
    bool closing_ = false;
    bool segmentMode_ = false;
    bool changed_ = false;
};

extern TForm_TransLines* Form_TransLines;
