// The preferences dialog of the program: display units, workspace colours,
// source and load markers, confirmations and run options.
//
// One instance, Form_Preferences, is created at start and kept until the program
// ends, so its fields keep their values between openings. The dialog only moves
// values between its controls and the preference fields of AppSettings; the
// command that opens it applies them (units, wire colours, configuration file).
// Its constructor fills the controls from the settings loaded before; later
// only Cancel refills them.
#pragma once

#include "widgets/Widgets.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TForm_Preferences : public TFormShell<TForm_Preferences> {
    Q_OBJECT
public:
    explicit TForm_Preferences(QWidget* parent = nullptr);

    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
    QTabWidget* PageControl_Preferences = nullptr;
    // Source and load colours; the colour chosen stays here until OK stores
    // it or Cancel resets it.
    TColorDialog ColorDialog1;
    TColorDialog ColorDialog2;

    // " Units "
    QWidget* TabSheet_Units = nullptr;
    TRadioGroup* RadioGroup_FreqUnit = nullptr;
    TRadioGroup* RadioGroup_LengthUnit = nullptr;
    TRadioGroup* RadioGroup_RadiusUnit = nullptr;
    TRadioGroup* RadioGroup_InducUnit = nullptr;
    TRadioGroup* RadioGroup_CapacUnit = nullptr;

    // " Workspace "
    QWidget* TabSheet_WorkSpace = nullptr;
    TRadioGroup* RadioGroup_WorkSpaceColor = nullptr;
    TRadioGroup* RadioGroup_PenWidth = nullptr;
    QGroupBox* GroupBox_SourceLoad = nullptr;
    QLabel* Label_SourceSize = nullptr;
    QLineEdit* Edit_SourceSize = nullptr;
    TUpDown* UpDown_SourceSize = nullptr;
    QPushButton* Button_SourceColor = nullptr;
    QPushButton* Button_LoadColor = nullptr;
    QCheckBox* CheckBox_bShowSegments = nullptr;

    // " Options "
    QWidget* TabSheet_Options = nullptr;
    QGroupBox* GroupBox_Options = nullptr;
    QCheckBox* CheckBox_ShowMainToolbar = nullptr;
    QCheckBox* CheckBox_AskDelWires = nullptr;
    QCheckBox* CheckBox_AskAbort = nullptr;
    QCheckBox* CheckBox_bCalculateHfield = nullptr;
    QCheckBox* CheckBox_bCloseCharts = nullptr;
    QCheckBox* CheckBox_bCommaDecimal = nullptr;
    QLabel* Label_SignificantDigits = nullptr;
    QLineEdit* Edit_SignificantDigits = nullptr;
    TUpDown* UpDown_SignificantDigits = nullptr;
    // Hidden, but they still carry their preferences.
    QCheckBox* CheckBox_AskExitVELMOR = nullptr;
    QCheckBox* CheckBox_bPlotResults = nullptr;

    // Checks the source size (0 < size <= 100) and reads the significant
    // digits before anything is stored: a refused or unreadable field leaves
    // every setting as it was and the dialog open. Otherwise stores every
    // control and closes the dialog with OK.
    void Button_OKClick(QObject* Sender = nullptr);
    // Refills the controls from the settings and closes with Cancel.
    void Button_CancelClick(QObject* Sender = nullptr);
    void Button_SourceColorClick(QObject* Sender = nullptr);
    void Button_LoadColorClick(QObject* Sender = nullptr);

private:
    // Writes the settings into the controls; the constructor sets the
    // up-down positions, Cancel writes the stored numbers as they are.
    void FillFromSettings(bool fromConstructor);
    // Shows or hides the main window's standard tool bar.
    void ApplyMainToolbar(bool shown);
};

extern TForm_Preferences* Form_Preferences;
