#include "results/TForm_SelectFreq.h"

#include "settings/AppSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TForm_SelectFreq* Form_SelectFreq = nullptr;

TForm_SelectFreq::TForm_SelectFreq(QWidget* parent)
    : TFormShell(Form_SelectFreq, this, "Form_SelectFreq", QStringLiteral("Plot Current"), parent)
{

    auto* grid = new QGridLayout(this);
    Label_SelectFreq =
        new QLabel(QStringLiteral("Select Frequency [") +
                       QString::fromUtf8(AppSettings.FrequencyUnitText) + QStringLiteral("]"),
                   this);
    Label_SelectFreq->setObjectName(QStringLiteral("Label_SelectFreq"));
    ComboBox_ListFreq = new QComboBox(this);
    ComboBox_ListFreq->setObjectName(QStringLiteral("ComboBox_ListFreq"));
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    grid->addWidget(Label_SelectFreq, 0, 0);
    grid->addWidget(ComboBox_ListFreq, 0, 1);
    grid->addWidget(Button_OK, 1, 0);
    grid->addWidget(Button_Cancel, 1, 1);
}
