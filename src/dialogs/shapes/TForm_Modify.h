// The Modify Wires dialog: attributes imposed on every wire inside the
// selection box. Each attribute has a tick that enables its fields; the
// attributes left unticked keep every wire's own values, and their fields
// are never read. OK checks and converts the ticked fields and closes with
// OK; the command then applies them wire by wire.
//
// One instance, Form_Modify, is created at start and kept until the program
// ends; ticks, texts, section, preset and the active tab stay as the user
// left them.
#pragma once

#include "widgets/Widgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TImageList;

class TForm_Modify : public TFormShell<TForm_Modify> {
    Q_OBJECT
public:
    explicit TForm_Modify(QWidget* parent = nullptr);

    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet_Attributes = nullptr;
    QWidget* TabSheet_Materials = nullptr;
    QWidget* TabSheet_SourcesLoads = nullptr;

    QCheckBox* CheckBox_SegsWire = nullptr;
    QLineEdit* Edit_SegsWire = nullptr;
    QCheckBox* CheckBox_SegsWL = nullptr;
    QLineEdit* Edit_SegsWL = nullptr;
    QCheckBox* CheckBox_Section = nullptr;
    QComboBox* ComboBox_Section = nullptr;  // item index = SectionKind
    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label_r1 = nullptr;
    QLineEdit* Edit_r1 = nullptr;
    QLabel* Label_r2 = nullptr;
    QLineEdit* Edit_r2 = nullptr;

    QCheckBox* CheckBox_res = nullptr;
    QComboBox* ComboBox_res = nullptr;  // "Custom" and the 23 conductor presets
    QLineEdit* Edit_res = nullptr;
    QGroupBox* GroupBox_Coating = nullptr;
    QCheckBox* CheckBox_Permittivity = nullptr;
    QLabel* Label_eps = nullptr;
    QLineEdit* Edit_eps = nullptr;
    QCheckBox* CheckBox_Permeability = nullptr;
    QLabel* Label_mu = nullptr;
    QLineEdit* Edit_mu = nullptr;
    QCheckBox* CheckBox_Thickness = nullptr;
    QLineEdit* Edit_Thickness = nullptr;

    QCheckBox* CheckBox_DeleteSources = nullptr;
    QCheckBox* CheckBox_DeleteLoads = nullptr;

    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // The six cross-section pictures, 89 x 65, in the order of the sections.
    TImageList* SectionImages = nullptr;
    // The section picture Image1 shows (-1: none).
    int ImageIndex() const { return imageIndex_; }

    // The two segment options exclude each other: ticking one unticks the
    // other and disables its edit.
    void CheckBox_SegsWireClick(QObject* Sender = nullptr);
    void CheckBox_SegsWLClick(QObject* Sender = nullptr);
    // Each tick enables or disables the fields of its attribute.
    void CheckBox_SectionClick(QObject* Sender = nullptr);
    void CheckBox_resClick(QObject* Sender = nullptr);
    void CheckBox_PermittivityClick(QObject* Sender = nullptr);
    void CheckBox_PermeabilityClick(QObject* Sender = nullptr);
    void CheckBox_ThicknessClick(QObject* Sender = nullptr);
    // Picture, captions of a and b and whether b shows, by the section.
    void ComboBox_SectionChange(QObject* Sender = nullptr);
    // A preset (item 1 to 23) writes its resistivity into Edit_res; "Custom"
    // leaves the text.
    void ComboBox_resChange(QObject* Sender = nullptr);
    // Checks the ticked fields in order; the first failure shows its error
    // box with its tab in front and keeps the dialog open. Every ticked field
    // is converted, so a text that is no number raises ConversionError with
    // its tab in front before the dialog closes. More than 200 segments per
    // wavelength shows a warning and then closes with OK.
    void Button_OKClick(QObject* Sender = nullptr);
    // Rewrites the captions that carry the cross-section unit.
    void UpdateUnitCaptions();

private:
    int imageIndex_ = -1;
};

extern TForm_Modify* Form_Modify;
