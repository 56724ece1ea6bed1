// The dialog that draws a flat ring as a wire grid.
//
// One instance, Form_FlatRing, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/shapes/SurfaceFrame.h"
#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;

class TForm_FlatRing : public TFormShell<TForm_FlatRing> {
    Q_OBJECT
public:
    explicit TForm_FlatRing(QWidget* parent = nullptr);

    // Tabs, attribute and material controls, OK and Cancel.
    SurfaceFrame Frame;
    QLabel* Label_Center = nullptr;
    QLineEdit* Edit_Cx = nullptr;
    QLineEdit* Edit_Cy = nullptr;
    QLineEdit* Edit_Cz = nullptr;
    QLabel* Label_InnerR = nullptr;
    QLineEdit* Edit_InnerR = nullptr;
    QLabel* Label_OuterR = nullptr;
    QLineEdit* Edit_OuterR = nullptr;
    QLineEdit* Edit_Nr = nullptr;    // facets across the ring
    QLineEdit* Edit_Nphi = nullptr;  // radial lines

    // Checks the fields, builds the grid and appends its wires (see the
    // frame); a refusal leaves the model untouched and the dialog open.
    void Button_OKClick();
    // Rewrites the captions that carry a unit.
    void UpdateUnitCaptions();
};

extern TForm_FlatRing* Form_FlatRing;
