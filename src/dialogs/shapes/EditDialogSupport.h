// Small pieces shared by the edit and input dialogs: reading numbers from
// edits, the unit texts of the settings, the axis presets of the rotate and
// stack dialogs, the "%g" texts of grid lists and the layout helpers that
// name each control after its field.
#pragma once

#include "widgets/FormBuilders.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstring>
#include <map>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace editdialogs {

// The number in the edit; a text that is no number raises ConversionError.
double Number(const QLineEdit* edit);

// Run by OK before anything is read: true when every numeric edit the user
// can reach in `form` holds a number that stays finite in stored units.
// Otherwise the first one that does not is refused (error box naming the field, its
// tab in front, the edit focused) and false is returned. `messages` gives
// fields their own texts; the others read "Invalid <label caption>.".
bool AcceptNumbers(const QWidget* form, const std::map<const QLineEdit*, QString>& messages = {});

// A unit text of the settings block (UTF-8, at most N bytes, terminated
// early when shorter).
template <std::size_t N>
QString UnitText(const char (&text)[N])
{
    std::size_t length = 0;
    while (length < N && text[length] != '\0')
        ++length;
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

// The text the C format "%g" gives for the value (six significant digits,
// always with a point).
QString GText(double value);

// Axis presets of the rotate and stack dialogs by the axis item (0 "X",
// 1 "Y", 2 "Z", 3 "Custom"): X, Y and Z write theta and phi of the axis
// direction and disable both edits; Custom keeps the texts and enables them.
void ApplyAxisPreset(int item, QLineEdit* theta, QLineEdit* phi);

// Captions of the second impedance value by the impedance kind (0 RL,
// 1 RC, 2 R+jX): "Inductance" with the inductance unit, "Capacitance" with
// the capacitance unit, "Reactance" with "Ohm".
void ShowImpedanceKind(int kind, QLabel* labelLC, QLabel* labelUnit);
// The second value typed in display units as stored: henries for kind 0,
// farads for kind 1, ohms for kind 2 (as typed).
double SecondValueInSI(int kind, double typed);
// The second value of impedance kind `from` (stored units) as the value of
// kind `to` with the same reactance X at `frequency` (Hz): henries X / w,
// farads -1 / (w X), ohms X. Nothing where no such value exists: an
// inductance for a negative reactance, a capacitance for a reactance that
// is not negative, a zero capacitance, a frequency that is not above 0.
std::optional<double> SecondValueAs(int from, int to, double value, double frequency);
// The frequency a change of impedance kind converts at: the model's first
// frequency (Hz), 0 when there is none.
double ConversionFrequency();
// "<frequency> <unit>" of a frequency in Hz in the unit shown.
QString FrequencyText(double frequency);
// A second value (stored units) carried from kind `from` to kind `to` at
// ConversionFrequency(): the value of the new kind, none where there is no
// such value (the field is then emptied), and the note for the user that
// says from what and at which frequency, or why there is no value.
struct KindChange {
    std::optional<double> value;
    QString note;
};
KindChange ChangeKind(int from, int to, double value);
// The text a second value of the kind is shown with (display units).
QString SecondValueShown(int kind, double value);
// The unit label of the second value after a change of units: the
// inductance unit for kind 0, the capacitance unit for kind 1, unchanged
// for kind 2.
void UpdateLCUnitLabel(int kind, QLabel* labelUnit);

// Controls named after their fields (objectName), so that callers and tests
// can find them by the names the program uses.
using ::MakeEdit;
using ::MakeLabel;
// A push button of the dialog's button row. Return presses the one named
// "Button_OK" (TDialogForm), or the button that has the focus.
QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QString& caption);
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items = {});

// The OK and Cancel buttons side by side on the right of a new row widget.
QWidget* ButtonRow(QWidget* parent, QPushButton* ok, QPushButton* cancel);

}  // namespace editdialogs
