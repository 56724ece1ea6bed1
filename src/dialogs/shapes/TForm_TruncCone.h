// The dialog that draws a truncated cone as a wire grid.
//
// One instance, Form_TruncCone, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/shapes/SurfaceFrame.h"
#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;

class TForm_TruncCone : public TFormShell<TForm_TruncCone> {
    Q_OBJECT
public:
    explicit TForm_TruncCone(QWidget* parent = nullptr);

    // Tabs, attribute and material controls, OK and Cancel.
    SurfaceFrame Frame;
    QLabel* Label_BasePoint = nullptr;
    QLineEdit* Edit_Px = nullptr;
    QLineEdit* Edit_Py = nullptr;
    QLineEdit* Edit_Pz = nullptr;
    QLabel* Label_BaseR = nullptr;
    QLineEdit* Edit_BaseR = nullptr;
    QLabel* Label_TopR = nullptr;
    QLineEdit* Edit_TopR = nullptr;
    QLabel* Label_Angle = nullptr;
    QLineEdit* Edit_Angle = nullptr;
    QLineEdit* Edit_Nr = nullptr;    // bands
    QLineEdit* Edit_Nphi = nullptr;  // surface lines

    // Checks the fields, builds the grid and appends its wires (see the
    // frame); a refusal leaves the model untouched and the dialog open.
    void Button_OKClick();
    // Rewrites the captions that carry a unit.
    void UpdateUnitCaptions();
};

extern TForm_TruncCone* Form_TruncCone;
