// The dialog that chooses the axes drawn in the workspace: the small triad or
// the main axes with their half-axes, ticks and colour.
//
// One instance, Form_Axes, is created at start and kept until the program
// ends, so its fields keep their values between openings; they are not
// loaded from the axes in use when it opens.
#pragma once

#include "platform/Canvas.h"
#include "widgets/Widgets.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// Up and down arrows attached to an edit holding a whole number: a click
// reads the edit, steps the number by one within the range and writes it
// back.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent = nullptr);

    int Position() const { return position_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    QLineEdit* Associate() const { return associate_; }
    // Steps the position by `delta` (kept within the range) and writes it
    // into the edit.
    void Step(int delta);

private:
    QLineEdit* associate_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int min_;
    int max_;
    int position_;
};

// The colour chooser of the dialog; its colour is the last one confirmed.

class TForm_Axes : public TFormShell<TForm_Axes> {
    Q_OBJECT
public:
    explicit TForm_Axes(QWidget* parent = nullptr);

    TRadioGroup* RadioGroup_Type = nullptr;
    QGroupBox* GroupBox_Show = nullptr;
    QCheckBox* CheckBox_XPlus = nullptr;
    QCheckBox* CheckBox_YPlus = nullptr;
    QCheckBox* CheckBox_ZPlus = nullptr;
    QCheckBox* CheckBox_X_ = nullptr;
    QCheckBox* CheckBox_Y_ = nullptr;
    QCheckBox* CheckBox_Z_ = nullptr;
    QPushButton* Button_Color = nullptr;
    QGroupBox* GroupBox_Ticks = nullptr;
    QCheckBox* CheckBox_Ticks = nullptr;
    QLineEdit* Edit_Numbers = nullptr;
    TUpDown* UpDown_Ticks = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
    TColorDialog ColorDialog1;

    // "Main Axes" enables the half-axis checks and "Show Ticks" (and the tick
    // count with it when ticks are shown); "Small Axes" disables them all.
    void RadioGroup_TypeClick(QObject* Sender = nullptr);
    // The tick count is enabled exactly while "Show Ticks" is checked.
    void CheckBox_TicksClick(QObject* Sender = nullptr);
    void Button_ColorClick(QObject* Sender = nullptr);

    // The whole number in Edit_Numbers; a text that is none raises
    // ConversionError.
    std::int32_t TickCountEntered() const;
};

extern TForm_Axes* Form_Axes;
