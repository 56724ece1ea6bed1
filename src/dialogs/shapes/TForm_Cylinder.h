// The dialog that draws a cylinder as a wire grid.
//
// One instance, Form_Cylinder, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/shapes/SurfaceFrame.h"
#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;

class TForm_Cylinder : public TFormShell<TForm_Cylinder> {
    Q_OBJECT
public:
    explicit TForm_Cylinder(QWidget* parent = nullptr);

    // Tabs, attribute and material controls, OK and Cancel.
    SurfaceFrame Frame;
    QLabel* Label_BasePoint = nullptr;
    QLineEdit* Edit_Px = nullptr;
    QLineEdit* Edit_Py = nullptr;
    QLineEdit* Edit_Pz = nullptr;
    QLabel* Label_Length = nullptr;
    QLineEdit* Edit_Length = nullptr;
    QLabel* Label_Radius = nullptr;
    QLineEdit* Edit_Radius = nullptr;
    QLineEdit* Edit_Nr = nullptr;    // bands along the axis
    QLineEdit* Edit_Nphi = nullptr;  // lines along the cylinder

    // Checks the fields, builds the grid and appends its wires (see the
    // frame); a refusal leaves the model untouched and the dialog open.
    void Button_OKClick();
    // Rewrites the captions that carry a unit.
    void UpdateUnitCaptions();
};

extern TForm_Cylinder* Form_Cylinder;
