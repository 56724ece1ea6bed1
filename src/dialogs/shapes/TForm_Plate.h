// The dialog that draws a plate as a wire grid.
//
// One instance, Form_Plate, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/shapes/SurfaceFrame.h"
#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;

class TForm_Plate : public TFormShell<TForm_Plate> {
    Q_OBJECT
public:
    explicit TForm_Plate(QWidget* parent = nullptr);

    // Tabs, attribute and material controls, OK and Cancel.
    SurfaceFrame Frame;
    QLabel* Label_Point1 = nullptr;
    QLineEdit* Edit_X1 = nullptr;
    QLineEdit* Edit_Y1 = nullptr;
    QLineEdit* Edit_Z1 = nullptr;
    QLabel* Label_Point2 = nullptr;
    QLineEdit* Edit_X2 = nullptr;
    QLineEdit* Edit_Y2 = nullptr;
    QLineEdit* Edit_Z2 = nullptr;
    QLabel* Label_Point3 = nullptr;
    QLineEdit* Edit_X3 = nullptr;
    QLineEdit* Edit_Y3 = nullptr;
    QLineEdit* Edit_Z3 = nullptr;
    QLabel* Label_Point4 = nullptr;
    QLineEdit* Edit_X4 = nullptr;
    QLineEdit* Edit_Y4 = nullptr;
    QLineEdit* Edit_Z4 = nullptr;
    QLineEdit* Edit_Ns = nullptr;  // facets from point 1 towards point 2
    QLineEdit* Edit_Np = nullptr;  // facets from point 1 towards point 4

    // Checks the fields, builds the grid and appends its wires (see the
    // frame); a refusal leaves the model untouched and the dialog open.
    void Button_OKClick();
    // Rewrites the captions that carry a unit.
    void UpdateUnitCaptions();
};

extern TForm_Plate* Form_Plate;
