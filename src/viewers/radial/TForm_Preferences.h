// The preferences dialog of the polar viewer: the chart title, the scale
// (type, maximum of the plotted quantity, dB depth), the line width, the
// display options and the slice rotations. Created once after the plot
// window; Edit "Preferences..." fills it (TForm_Plot::Preferences1Click), OK
// applies it and redraws, and the command then saves the settings file.
#pragma once

#include "widgets/Widgets.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm_Plot;

class TForm_Preferences : public TFormShell<TForm_Preferences> {
    Q_OBJECT
public:
    explicit TForm_Preferences(TForm_Plot* plot);

    QLabel* Label_Title = nullptr;
    QLineEdit* Edit_Title = nullptr;
    QGroupBox* GroupBox_Scale = nullptr;
    TRadioGroup* RadioGroup_ScaleType = nullptr;
    QLabel* Label_Max = nullptr;
    QLineEdit* Edit_Max = nullptr;
    QLabel* Label_Unit = nullptr;
    QLabel* Label_dBDepth = nullptr;
    QLineEdit* Edit_dBDepth = nullptr;
    TRadioGroup* RadioGroup_LineWidth = nullptr;
    QGroupBox* GroupBox_Options = nullptr;
    QCheckBox* CheckBox_BoldFonts = nullptr;
    QCheckBox* CheckBox_GrayBackground = nullptr;
    QCheckBox* CheckBox_ShowPoints = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_RotateSlice1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_RotateSlice2 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Checks the four numbers first: a bad one is shown in an error box
    // naming its field, the dialog stays open and nothing is applied.
    // Otherwise applies every entry, redraws and closes with OK.
    void Button_OKClick();
    void Button_CancelClick();

private:
    TForm_Plot* plot_;
};

extern TForm_Preferences* Form_Preferences;
