// The tables in which straight wires, sources and loads are typed.
//
// One instance, Form_TabularInput, is created at start and kept until the
// program ends, so its fields keep their values between openings. Showing it
// lists every straight wire of the model with its sources and loads; closing
// it checks every row of the three grids first and, when the rows would
// change the model, calls the host's undo hook, deletes the straight wires
// and builds them again from the rows, after all other wires.
//
// Each row keeps the record it was shown from: an unchanged cell gives back
// the exact stored value, and what has no column (the section and b while
// the radius is unchanged, the coating permeability, the colour, a source's
// internal impedance while its type is unchanged, a port marker) is kept.
// New rows take the defaults: circular section, permeability 1, the default
// colour, a source impedance of 0 (voltage) or 1e6 ohm (current).
//
// A source or load row bound to a built wire whose numbers cannot be read
// keeps the dialog open with the model untouched; wire rows with errors and
// source or load rows with a position outside the wire are dropped and
// reported.
#pragma once

#include "dialogs/shapes/EditableGrid.h"
#include "widgets/Widgets.h"

class TForm_TabularInput : public TFormShell<TForm_TabularInput> {
    Q_OBJECT
public:
    explicit TForm_TabularInput(QWidget* parent = nullptr);

    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheetW = nullptr;
    QWidget* TabSheetS = nullptr;
    QWidget* TabSheetL = nullptr;
    TEditableGrid* StringGridW = nullptr;
    TEditableGrid* StringGridS = nullptr;
    TEditableGrid* StringGridL = nullptr;

    // Whether the last close changed the model.
    bool Changed() const { return changed_; }

    // Handlers.
    void FormShow();
    // Returns false when the window must stay open (nothing was changed).
    bool FormClose();
    void StringGridWFixedCellClick(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool closing_ = false;
    bool changed_ = false;
};

extern TForm_TabularInput* Form_TabularInput;
