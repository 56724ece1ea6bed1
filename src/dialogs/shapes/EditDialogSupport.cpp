#include "dialogs/shapes/EditDialogSupport.h"

#include "model/Helpers.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"
#include "widgets/NumberFields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace editdialogs {

double Number(const QLineEdit* edit) { return TextToFloat(edit->text()); }

bool AcceptNumbers(const QWidget* form, const std::map<const QLineEdit*, QString>& messages)
{
    const numberfields::Reader read = [](const QString& text) { return TextToFloat(text); };
    return numberfields::Accept(numberfields::FieldsOf(form, LargestStoredPerShown(), messages),
                                read);
}

QString GText(double value) { return QString::asprintf("%g", value); }

void ApplyAxisPreset(int item, QLineEdit* theta, QLineEdit* phi)
{
    static const char* const kTheta[] = {"90", "90", "0"};
    static const char* const kPhi[] = {"0", "90", "0"};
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
    if (kind == 0)
        return typed / AppSettings.InductanceUnitFactor;
    if (kind == 1)
        return typed / AppSettings.CapacitanceUnitFactor;
    return typed;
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
    button->setAutoDefault(false);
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
    layout->addStretch(1);
    ok->setParent(row);
    cancel->setParent(row);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    return row;
}

}  // namespace editdialogs
