// The preferences dialog of the XY chart viewer: chart title and axis
// captions, the unit of each axis, scales, dB depth and the display
// settings. Created once after the plot window; Edit "Preferences..." fills
// it (TForm_Plot::Preferences1Click), OK applies it to the chart and the
// settings and redraws, and the command then saves the settings file.
#pragma once

#include "widgets/Widgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm_Plot;

class TForm_Preferences : public TDialogForm {
    Q_OBJECT
public:
    explicit TForm_Preferences(TForm_Plot* plot);
    ~TForm_Preferences() override;

    QGroupBox* GroupBox_Titles = nullptr;
    QLabel* Label_PlotTitle = nullptr;
    QLineEdit* Edit_PlotTitle = nullptr;
    QLabel* Label_Xlabel = nullptr;
    QLineEdit* Edit_Xlabel = nullptr;
    QLabel* Label_Ylabel = nullptr;
    QLineEdit* Edit_Ylabel = nullptr;
    QPushButton* Button_Font = nullptr;

    QGroupBox* GroupBox_Axes = nullptr;
    QLabel* Label_Scales = nullptr;
    QComboBox* ComboBox_Scales = nullptr;
    QLabel* Label_Units = nullptr;
    QLabel* Label_XUnit = nullptr;
    QComboBox* ComboBox_XUnit = nullptr;
    QLabel* Label_YUnit = nullptr;
    QComboBox* ComboBox_YUnit = nullptr;
    QLabel* Label_dBDepth = nullptr;
    QLineEdit* Edit_MindB = nullptr;
    QCheckBox* CheckBox_EqualScales = nullptr;

    QGroupBox* GroupBox_Show = nullptr;
    QCheckBox* CheckBox_Background = nullptr;
    QCheckBox* CheckBox_ThickLine = nullptr;
    QCheckBox* CheckBox_Points = nullptr;
    QCheckBox* CheckBox_Marks = nullptr;
    QLabel* Label_DrawEvery = nullptr;
    QLineEdit* Edit_DrawEvery = nullptr;
    TUpDown* UpDown_DrawEvery = nullptr;
    QCheckBox* CheckBox_GridX = nullptr;
    QCheckBox* CheckBox_GridY = nullptr;
    QCheckBox* CheckBox_Plot2 = nullptr;

    // Beside the buttons: which axis the chosen scales draw linear because
    // the plot has values a logarithmic scale cannot show (hidden otherwise).
    QLabel* Label_ScaleNote = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Fills both unit boxes with the lists of the loaded data and view and
    // selects the units in use (a code beyond the list selects nothing).
    // Writes no caption.
    void FillUnitLists();

    // Word the axis caption for the unit the user picked or typed in the X
    // or Y box (the word alone for no item); data without a rule leave the
    // caption as it is.
    void ComboBox_XUnitChange();
    void ComboBox_YUnitChange();
    // Shows or hides Label_ScaleNote for the scales selected and the plot
    // shown.
    void UpdateScaleNote();

    void Button_FontClick();
    // Checks the dB depth and the marks spacing first: a bad entry is shown
    // in an error box naming the field, the dialog stays open and nothing is
    // applied. Otherwise applies everything, redraws and closes with OK.
    void Button_OKClick();
    void Button_CancelClick();

private:
    TForm_Plot* plot_;
};

// The one preferences dialog of the program (created in main()).
extern TForm_Preferences* Form_Preferences;
