// The dialog that draws a patch as a wire grid.
//
// One instance, Form_Patch, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/shapes/SurfaceFrame.h"
#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;

class TForm_Patch : public TFormShell<TForm_Patch> {
    Q_OBJECT
public:
    explicit TForm_Patch(QWidget* parent = nullptr);

    // Tabs, attribute and material controls, OK and Cancel.
    SurfaceFrame Frame;
    QLabel* Label_Point1 = nullptr;
    QLineEdit* Edit_X1 = nullptr;
    QLineEdit* Edit_Y1 = nullptr;
    QLineEdit* Edit_Z1 = nullptr;
    QLabel* Label_Point2 = nullptr;
    QLineEdit* Edit_X2 = nullptr;
    QLineEdit* Edit_Y2 = nullptr;
    QLineEdit* Edit_Z2 = nullptr;  // disabled, mirrors Edit_Z1
    QLineEdit* Edit_Np = nullptr;  // facets along x
    QLineEdit* Edit_Ns = nullptr;  // facets along y

    // Checks the fields, builds the grid and appends its wires (see the
    // frame); a refusal leaves the model untouched and the dialog open.
    void Button_OKClick();
    // Rewrites the captions that carry a unit.
    void UpdateUnitCaptions();
    void Edit_Z1Change();
};

extern TForm_Patch* Form_Patch;
