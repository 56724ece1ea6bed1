// The load dialog of the segment tool bar: a lumped load (R with L, R with
// C, or R + jX) put on segment CurrentSegment of CurrentWire. OK builds a
// fresh load record in SI units and attaches it, replacing a load already on
// that segment; Cancel changes nothing.
//
// One instance, Form_Load, is created at start and kept until the program
// ends; its fields, choice and caption stay between openings. The opener
// sets the caption ("Add Load" or "Modify") and, for Modify, fills the
// fields from the load on the segment.
//
// A load of R, L and C on one segment (in series or in parallel, read from
// NEC decks) has no type here: opened on one with no type chosen, the dialog
// shows its values in Label_Held and OK refuses until the user picks a type
// to replace it; Cancel keeps it as it is. Its second value shows the
// inductance, or the capacitance once RC is picked.
//
// A number shown by ShowLoad stands for the stored value it was written
// from: OK on a field whose text (and unit) the user left as shown stores
// that value itself, not the 15 digits of its text, so an unchanged load
// is stored again bit for bit.
//
// A change of type converts the second value to the new type with the same
// reactance at the model's first frequency (10 pF at 6 MHz becomes
// -2652.58 Ohm), and Label_Converted says from what and at which frequency.
// Where the new type cannot hold that reactance (an inductance for a
// capacitive one, a capacitance for an inductive one or for 0 Ohm), or
// there is no frequency, the field is emptied and the note asks for a
// value. Switching back before the field is edited shows the value the
// conversions started from, unchanged.
#pragma once

#include "widgets/Widgets.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
struct WireLoad;

class TForm_Load : public TFormShell<TForm_Load> {
    Q_OBJECT
public:
    explicit TForm_Load(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    TRadioGroup* RadioGroup_Type = nullptr;  // 0 " RL", 1 " RC", 2 " R+jX"
    QLabel* Label_Resistance = nullptr;
    QLineEdit* Edit_R = nullptr;
    QLabel* Label_Ohm = nullptr;
    QLabel* Label_LC = nullptr;
    QLineEdit* Edit_LC = nullptr;
    QLabel* Label_LCUnit = nullptr;
    QLabel* Label_Held = nullptr;  // an R-L-C load of the segment, shown only
    // while no type is chosen
    QLabel* Label_Converted = nullptr;  // what the last change of type did to
    // the second value, shown until that field is edited
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Runs once the check has passed, just before the record is attached:
    // an opener that keeps an undo snapshot writes it here. Not run on Cancel
    // or a refusal.
    std::function<void()> BeforeAttach;

    // Caption and unit of the second value by the load type, and the value
    // converted to it (see above).
    void RadioGroup_TypeClick(QObject* Sender = nullptr);
    // Refuses OK without a type, numbers that cannot be stored (naming the
    // field) and an RC load without capacitance; otherwise builds and
    // attaches the load and closes with OK. A refusal attaches nothing.
    void Button_OKClick(QObject* Sender = nullptr);
    void Button_CancelClick(QObject* Sender = nullptr);
    // Rewrites the unit of the second value after a change of units.
    void UpdateLCUnitLabels();
    // Shows the R-L-C load on the current segment in Label_Held while no
    // type is chosen; hides the label otherwise. Run when the dialog shows.
    void ShowHeldLoad();
    // The opener's preset for Modify: the load's kind as the type (none for
    // an R-L-C load), its resistance in Edit_R and its second value in
    // Edit_LC in the unit its caption shows.
    void ShowLoad(const WireLoad& load);

    // The refusal of OK without a type while the segment holds an R-L-C load.
    static const QString kRlcNotEditable;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A stored value as ShowLoad wrote it into a field: `unitKind` is the
    // impedance kind whose unit the text is in (0 inductance, 1
    // capacitance, 2 ohms), `factor` that unit's factor at the time.
    // A value written by a change of type also keeps the value and kind
    // the conversions started from.
    struct ShownValue {
        QString text;
        double value = 0.0;
        int unitKind = 2;
        double factor = 1.0;
        bool converted = false;
        int originKind = 0;
        double originValue = 0.0;
    };
    void ShowSecondValue(int unitKind, double value);
    // The second value carried from fieldKind_ to `kind`.
    void ConvertSecondValue(int kind);
    // The second value of an R-L-C load of the segment as `kind`.
    void ShowHeldSecondValue(const WireLoad& held, int kind);
    // Empties the second value; `note` says why (none: no note).
    void ClearSecondValue(const QString& note);
    void ShowNote(const QString& note);
    // The value of a field: the shown value while its text and unit are
    // unchanged, else the typed number in stored units.
    double ResistanceValue() const;
    double SecondValue(int kind) const;

    std::optional<ShownValue> shownR_;
    std::optional<ShownValue> shownLC_;
    // The impedance kind whose unit the text of Edit_LC is in.
    int fieldKind_ = 0;
    // The text of Edit_LC that Label_Converted speaks of.
    QString noteText_;
};

extern TForm_Load* Form_Load;
