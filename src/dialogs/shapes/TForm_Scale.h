// The option dialog of the Scale command: one factor for every coordinate
// (optionally the cross-section and the coating thickness too), the length
// of straight and quadratic wires about one of their ends, or one factor per
// axis. The dialog changes no wire; the command reads its controls after OK.
//
// One instance, Form_Scale, is created at start and kept until the program
// ends, so its fields keep their values between openings.
//
// In the "Line Length" mode the factor carries the anchor in its sign: a
// positive factor keeps the start point P1 fixed, a negative one the end
// point P2. Choosing the other anchor negates the factor; OK writes the sign
// of the chosen anchor into the factor, so a number typed after the choice
// still scales about the chosen end.
#pragma once

#include "widgets/Widgets.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Scale : public TFormShell<TForm_Scale> {
    Q_OBJECT
public:
    explicit TForm_Scale(QWidget* parent = nullptr);

    TRadioGroup* RadioGroup_Scale = nullptr;  // 0 "Single Factor", 1 "Line Length", 2 "Advanced"
    QLabel* Label_ScaleFactor = nullptr;
    QLineEdit* Edit_ScaleFactor = nullptr;
    QCheckBox* CheckBox_CrossSection = nullptr;
    QCheckBox* CheckBox_CoatingThickness = nullptr;
    TRadioGroup* RadioGroup_Anchor = nullptr;  // 0 " Start Point P1", 1 " End Point P2"
    QLabel* Label_Applies = nullptr;
    QGroupBox* GroupBox_Scale = nullptr;
    QLabel* Label_Xscale = nullptr;
    QLineEdit* Edit_Xscale = nullptr;
    QLabel* Label_Yscale = nullptr;
    QLineEdit* Edit_Yscale = nullptr;
    QLabel* Label_Zscale = nullptr;
    QLineEdit* Edit_Zscale = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Shows the controls of the chosen mode and hides all others.
    void RadioGroup_ScaleClick(QObject* Sender = nullptr);
    // Checked: enables the coating box; unchecked: disables and unchecks it.
    void CheckBox_CrossSectionClick(QObject* Sender = nullptr);
    // Negates the number in the factor edit (ConversionError for no number).
    void RadioGroup_AnchorClick(QObject* Sender = nullptr);
    // Refuses a zero factor of the mode with an error box; otherwise closes
    // with OK (in "Line Length" after writing the anchor's sign).
    void Button_OKClick(QObject* Sender = nullptr);
};

extern TForm_Scale* Form_Scale;
