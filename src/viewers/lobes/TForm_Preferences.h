// The preferences dialog of the 3D pattern viewer: title, surface type and
// colours, the unit and colour limits of the plotted quantity, what the
// scene shows, the dB depth, the axes and the background. Created once with
// the plot window; Edit "Preferences..." fills it
// (TForm_Plot::Edit_PreferencesExecute), OK checks every entry, applies
// them, recomputes and repaints, and the command then saves the settings.
#pragma once

#include "platform/Canvas.h"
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
    explicit TForm_Preferences(TForm_Plot& plot);

    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
    TPageControl* PageControl_Preferences = nullptr;
    QWidget* TabSheet_Options = nullptr;
    QWidget* TabSheet_Axes = nullptr;

    QLabel* Label_PlotTitle = nullptr;
    QLineEdit* Edit_PlotTitle = nullptr;
    QGroupBox* GroupBox_SurfaceOptions = nullptr;
    QComboBox* ComboBox_Type = nullptr;
    QPushButton* Button_MeshColor = nullptr;
    QGroupBox* GroupBox_ColorScale = nullptr;
    QLabel* Label_Unit = nullptr;
    QComboBox* ComboBox_Unit = nullptr;
    QLabel* Label_Max = nullptr;
    QLineEdit* Edit_Max = nullptr;
    QLabel* Label_Min = nullptr;
    QLineEdit* Edit_Min = nullptr;
    QGroupBox* GroupBox_Show = nullptr;
    QCheckBox* CheckBox_Info = nullptr;
    QCheckBox* CheckBox_ShowWires = nullptr;
    QLabel* Label_MindB = nullptr;
    QLineEdit* Edit_MindB = nullptr;

    TRadioGroup* RadioGroup_Type = nullptr;
    QGroupBox* GroupBox_ShowAxes = nullptr;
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
    TUpDown* UpDown1 = nullptr;
    TRadioGroup* RadioGroup_BackgroundColor = nullptr;
    // Shared by both colour buttons; it opens on the colour it last returned.
    TColorDialog ColorDialog1;

    // The colours chosen for the mesh and for the main axes, taken at OK.
    platform::Color PickedMeshColor = 0;
    platform::Color PickedAxesColor = 0;
    // The colour limits as the Preferences command wrote them into Edit_Max
    // and Edit_Min: exact values and their rounded texts. OK takes the exact
    // value of a field whose text was not edited, so the rounding of the
    // shown text never clips the scale.
    double ShownMax = 0.0;
    double ShownMin = 0.0;
    QString ShownMaxText;
    QString ShownMinText;

    void Button_OKClick();
    void Button_CancelClick();
    void Button_MeshColorClick();
    void Button_ColorClick();
    void ComboBox_TypeChange();
    void RadioGroup_TypeClick();
    void CheckBox_TicksClick();

private:
    TForm_Plot& plot_;
};
