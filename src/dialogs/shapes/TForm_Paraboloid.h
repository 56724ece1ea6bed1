// The dialog that draws a paraboloid as a wire grid.
//
// One instance, Form_Paraboloid, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/shapes/SurfaceFrame.h"
#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;

class TForm_Paraboloid : public TFormShell<TForm_Paraboloid> {
    Q_OBJECT
public:
    explicit TForm_Paraboloid(QWidget* parent = nullptr);

    // Tabs, attribute and material controls, OK and Cancel.
    SurfaceFrame Frame;
    QLabel* Label_Vertex = nullptr;
    QLineEdit* Edit_Vx = nullptr;
    QLineEdit* Edit_Vy = nullptr;
    QLineEdit* Edit_Vz = nullptr;
    QLabel* Label_Focus = nullptr;
    QLineEdit* Edit_Focus = nullptr;
    QLabel* Label_ApertureR = nullptr;
    QLineEdit* Edit_ApertureR = nullptr;
    QLineEdit* Edit_Nr = nullptr;    // rings
    QLineEdit* Edit_Nphi = nullptr;  // radial lines

    // Checks the fields, builds the grid and appends its wires (see the
    // frame); a refusal leaves the model untouched and the dialog open.
    void Button_OKClick();
    // Rewrites the captions that carry a unit.
    void UpdateUnitCaptions();
};

extern TForm_Paraboloid* Form_Paraboloid;
