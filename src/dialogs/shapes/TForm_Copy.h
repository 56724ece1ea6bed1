// The option dialog of the Copy command: the offset of the copies from the
// selected wires, in the length unit. OK refuses an offset of zero, which
// would lay every copy onto its original.
//
// One instance, Form_Copy, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Copy : public TFormShell<TForm_Copy> {
    Q_OBJECT
public:
    explicit TForm_Copy(QWidget* parent = nullptr);

    QLabel* Label_MoveX = nullptr;
    QLineEdit* Edit_MoveX = nullptr;
    QLabel* Label_MoveXunit = nullptr;
    QLabel* Label_MoveY = nullptr;
    QLineEdit* Edit_MoveY = nullptr;
    QLabel* Label_MoveYunit = nullptr;
    QLabel* Label_MoveZ = nullptr;
    QLineEdit* Edit_MoveZ = nullptr;
    QLabel* Label_MoveZunit = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Writes the length unit text into the three unit labels (at creation and
    // after a change of units).
    void UpdateUnitCaptions();
    // Refuses an offset of zero in all three directions with an error box;
    // otherwise closes with OK. A text that is no number raises
    // ConversionError and the dialog stays open.
    void Button_OKClick(QObject* Sender = nullptr);
};

extern TForm_Copy* Form_Copy;
