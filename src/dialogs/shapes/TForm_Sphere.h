// The dialog that draws a sphere as a wire grid.
//
// One instance, Form_Sphere, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/shapes/SurfaceFrame.h"
#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;

class TForm_Sphere : public TFormShell<TForm_Sphere> {
    Q_OBJECT
public:
    explicit TForm_Sphere(QWidget* parent = nullptr);

    // Tabs, attribute and material controls, OK and Cancel.
    SurfaceFrame Frame;
    QLabel* Label_Center = nullptr;
    QLineEdit* Edit_Cx = nullptr;
    QLineEdit* Edit_Cy = nullptr;
    QLineEdit* Edit_Cz = nullptr;
    QLabel* Label_Radius = nullptr;
    QLineEdit* Edit_Radius = nullptr;
    QLineEdit* Edit_Ntheta = nullptr;  // divisions of a meridian
    QLineEdit* Edit_Nphi = nullptr;    // meridians

    // Checks the fields, builds the grid and appends its wires (see the
    // frame); a refusal leaves the model untouched and the dialog open.
    void Button_OKClick();
    // Rewrites the captions that carry a unit.
    void UpdateUnitCaptions();
};

extern TForm_Sphere* Form_Sphere;
