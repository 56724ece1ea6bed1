// The option dialog of the Move command: the offset by which the selected
// wires move, in the length unit. OK closes without a check; the command
// reads the numbers.
//
// One instance, Form_Move, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "widgets/Widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Move : public TFormShell<TForm_Move> {
    Q_OBJECT
public:
    explicit TForm_Move(QWidget* parent = nullptr);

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
};

extern TForm_Move* Form_Move;
