// The source dialog of the segment tool bar: a voltage or current source
// with its internal impedance Zs, put on segment CurrentSegment of
// CurrentWire. OK checks the entries, builds a fresh source record in SI
// units and attaches it, replacing a source already on that segment; Cancel
// changes nothing.
//
// One instance, Form_Source, is created at start and kept until the program
// ends; its fields, choices, caption and active tab stay between openings.
// The opener sets the caption ("Add Source" or "Modify") and, for Modify,
// fills the fields from the record on the segment.
//
// A change of the impedance type converts the second value to the new type
// with the same reactance at the model's first frequency, or empties it
// where the new type cannot hold that reactance; Label_Converted says which
// (as in the load dialog, TForm_Load.h).
#pragma once

#include "widgets/Widgets.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TImageList;

class TForm_Source : public TFormShell<TForm_Source> {
    Q_OBJECT
public:
    explicit TForm_Source(QWidget* parent = nullptr);

    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;              // "Source"
    QWidget* TabSheet2 = nullptr;              // "Impedance Zs"
    TRadioGroup* RadioGroup_Source = nullptr;  // 0 " Voltage Source", 1 " Current Source"
    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label_Amplitude = nullptr;
    QLineEdit* Edit_Amplitude = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit_Phase = nullptr;         // degrees
    TRadioGroup* RadioGroup_Load = nullptr;  // 0 " RL", 1 " RC", 2 " R+jX"
    QLabel* Label_Resistance = nullptr;
    QLineEdit* Edit_R = nullptr;
    QLabel* Label_Ohm = nullptr;
    QLabel* Label_LC = nullptr;
    QLineEdit* Edit_LC = nullptr;
    QLabel* Label_LCUnit = nullptr;
    QLabel* Label_Converted = nullptr;  // what the last change of type did to
    // the second value, shown until that field is edited or the dialog opens
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // The two circuit pictures, 96 x 73: 0 voltage source, 1 current source.
    TImageList* ImageList1 = nullptr;
    // The picture Image1 shows.
    int ImageIndex() const { return imageIndex_; }

    // Runs once every check has passed, just before the record is attached:
    // an opener that keeps an undo snapshot writes it here. Not run on Cancel
    // or a refusal.
    std::function<void()> BeforeAttach;

    // Voltage: " Voltage (Vs) ", "Amplitude [V]", picture 0; current:
    // " Current (Is) ", "Amplitude [A]", picture 1.
    void RadioGroup_SourceClick(QObject* Sender = nullptr);
    // Caption and unit of the second impedance value by the impedance kind,
    // and the value converted to it.
    void RadioGroup_LoadClick(QObject* Sender = nullptr);
    // Checks in order (an RC impedance needs a capacitance, a current source
    // a non-zero impedance, the amplitude must not be 0), each refusal with
    // its error box and tab; then builds and attaches the source and closes
    // with OK, the "Source" tab in front. A text that is no number raises
    // ConversionError and nothing is attached.
    void Button_OKClick(QObject* Sender = nullptr);
    // Closes with Cancel, the "Source" tab in front.
    void Button_CancelClick(QObject* Sender = nullptr);
    // Rewrites the unit of the second value after a change of units.
    void UpdateLCUnitLabels();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowNote(const QString& note);

    int imageIndex_ = 0;
    // The impedance kind whose unit the text of Edit_LC is in.
    int fieldKind_ = 0;
    // The text of Edit_LC that Label_Converted speaks of.
    QString noteText_;
};

extern TForm_Source* Form_Source;
