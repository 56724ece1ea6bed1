/*
 * Turns the texts of dialog edits into stored numbers and back, and carries the second value of an
 * impedance from one kind to another. A unit factor counts shown units per stored unit, so reading
 * a typed value divides by it and showing a stored one multiplies. ChangeKind ties the conversion
 * together: it takes the frequency from ConversionFrequency and the new value from SecondValueAs,
 * then words a note from the old value and that frequency. Units are looked up in AppSettings on
 * each call, so a change of units shows at the next one.
 */
#include "dialogs/shapes/EditDialogSupport.h"

#include "engine/LossTerms.h"
#include "model/Helpers.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"
#include "widgets/NumberFields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <numbers>

namespace editdialogs {

double Number(const QLineEdit* edit) { return TextToFloat(edit->text()); }

bool AcceptNumbers(const QWidget* form, const std::map<const QLineEdit*, QString>& messages)
{
    // Parses with the same function as Number, so the check and the later reading agree on what
    // counts as a number.
    const numberfields::Reader read = [](const QString& text) { return TextToFloat(text); };
    return numberfields::Accept(numberfields::FieldsOf(form, LargestStoredPerShown(), messages),
                                read);
}

QString GText(double value) { return QString::asprintf("%g", value); }

void ApplyAxisPreset(int item, QLineEdit* theta, QLineEdit* phi)
{
    static const char* const kTheta[] = {"90", "90", "0"};
    static const char* const kPhi[] = {"0", "90", "0"};
    // An item outside 0 to 3, such as the -1 of a list without a selection, leaves texts and
    // enabled states as they are.
    if (item >= 0 && item < 3) {
        theta->setText(QString::fromLatin1(kTheta[item]));
        phi->setText(QString::fromLatin1(kPhi[item]));
        theta->setEnabled(false);
        phi->setEnabled(false);
    } else if (item == 3) {
        theta->setEnabled(true);
        phi->setEnabled(true);
    }
}

void ShowImpedanceKind(int kind, QLabel* labelLC, QLabel* labelUnit)
{
    switch (kind) {
    case 0:
        labelLC->setText(QStringLiteral("Inductance"));
        labelUnit->setText(UnitText(AppSettings.InductanceUnitText));
        break;
    case 1:
        labelLC->setText(QStringLiteral("Capacitance"));
        labelUnit->setText(UnitText(AppSettings.CapacitanceUnitText));
        break;
    case 2:
        labelLC->setText(QStringLiteral("Reactance"));
        labelUnit->setText(QStringLiteral("Ohm"));
        break;
    default:
        break;
    }
}

double SecondValueInSI(int kind, double typed)
{
    // With a factor of 1e6 a typed 2 is stored as 2e-6.
    if (kind == 0)
        return typed / AppSettings.InductanceUnitFactor;
    if (kind == 1)
        return typed / AppSettings.CapacitanceUnitFactor;
    return typed;
}

std::optional<double> SecondValueAs(int from, int to, double value, double frequency)
{
    // The same kind needs no frequency, so this comes before the frequency is checked.
    if (from == to)
        return value;
    // The negated comparison also refuses NaN, which a plain "frequency <= 0" would let through.
    if (!(frequency > 0.0) || !std::isfinite(frequency) || from < 0 || from > 2 || to < 0 || to > 2)
        return std::nullopt;
    // The reactance as the engine takes it from the load.
    const double x = LoadImpedance(from, 0.0, value, frequency).imag();
    if (!std::isfinite(x))
        return std::nullopt;
    // Both reactive kinds go through X and w. For w = 1000 rad/s, X = 50 gives 0.05 H, and X = -50
    // gives -1 / (1000 * -50) = 2e-5 F.
    const double w = 2.0 * std::numbers::pi * frequency;
    double converted = x;
    if (to == 0) {
        if (x < 0.0)
            return std::nullopt;
        converted = x / w;
    } else if (to == 1) {
        // Zero is refused here but not for the inductance: X = 0 is 0 H, while a capacitance would
        // divide by zero.
        if (x >= 0.0)
            return std::nullopt;
        converted = -1.0 / (w * x);
    }
    // A very small w can push the quotient beyond the range of double.
    if (!std::isfinite(converted))
        return std::nullopt;
    return converted;
}

double ConversionFrequency()
{
    const AppSettingsBlock& s = AppSettings;
    // The list is tested besides the count because front() on an empty vector is undefined.
    if (s.FrequencyCount == 0 || s.Frequencies.empty())
        return 0.0;
    return s.Frequencies.front();
}

QString SecondValueShown(int kind, double value)
{
    if (kind == 0)
        return FloatToText(value * AppSettings.InductanceUnitFactor);
    if (kind == 1)
        return FloatToText(value * AppSettings.CapacitanceUnitFactor);
    return FloatToText(value);
}

QString FrequencyText(double frequency)
{
    return FloatToText(frequency * AppSettings.FrequencyUnitFactor) + u' ' +
           UnitText(AppSettings.FrequencyUnitText);
}

namespace {

QString SecondValueText(int kind, double value)
{
    const QString unit = kind == 0   ? UnitText(AppSettings.InductanceUnitText)
                         : kind == 1 ? UnitText(AppSettings.CapacitanceUnitText)
                                     : QStringLiteral("Ohm");
    return SecondValueShown(kind, value) + u' ' + unit;
}

QString SecondValueName(int kind)
{
    return kind == 0   ? QStringLiteral("inductance")
           : kind == 1 ? QStringLiteral("capacitance")
                       : QStringLiteral("reactance");
}

}  // namespace

KindChange ChangeKind(int from, int to, double value)
{
    // Built first because the note quotes the old value whether or not the conversion succeeds.
    const QString fromText = SecondValueText(from, value);
    const double f = ConversionFrequency();
    // Tested apart from SecondValueAs, whose empty result does not tell a missing frequency from a
    // value without an equivalent.
    if (!(f > 0.0) || !std::isfinite(f))
        return {std::nullopt,
                QStringLiteral("Without a frequency %1 cannot be converted: enter a value.")
                    .arg(fromText)};
    const std::optional<double> converted = SecondValueAs(from, to, value, f);
    // The arg overload with several texts fills the places in one pass, so a percent sign inside a
    // unit text is not taken for a place.
    if (!converted)
        return {std::nullopt, QStringLiteral("%1 has no %2 equivalent at %3: enter a value.")
                                  .arg(fromText, SecondValueName(to), FrequencyText(f))};
    return {converted, QStringLiteral("Converted from %1 at %2.").arg(fromText, FrequencyText(f))};
}

void UpdateLCUnitLabel(int kind, QLabel* labelUnit)
{
    if (kind == 0)
        labelUnit->setText(UnitText(AppSettings.InductanceUnitText));
    else if (kind == 1)
        labelUnit->setText(UnitText(AppSettings.CapacitanceUnitText));
}

QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setEditable(false);
    list->addItems(items);
    return list;
}

QWidget* ButtonRow(QWidget* parent, QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and so pushes both buttons to the right.
    layout->addStretch(1);
    // The row becomes the parent of both buttons, whatever parent they were made with, and deletes
    // them with itself.
    ok->setParent(row);
    cancel->setParent(row);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    return row;
}

}  // namespace editdialogs
