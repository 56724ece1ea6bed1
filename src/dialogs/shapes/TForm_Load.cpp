#include "dialogs/shapes/TForm_Load.h"

#include "settings/AppSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm_Load* Form_Load = nullptr;

TForm_Load::TForm_Load(QWidget* parent)
    : TFormShell(Form_Load, this, "Form_Load", QStringLiteral("Load Impedance"), parent)
{

    auto* grid = new QGridLayout(this);
    auto label = [this](QLabel*& l, const char* name, const QString& text) {
        l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf8(name));
    };
    auto edit = [this](QLineEdit*& e, const char* name, const QString& text) {
        e = new QLineEdit(text, this);
        e->setObjectName(QString::fromUtf8(name));
    };
    RadioGroup_Type = new TRadioGroup(
        QStringLiteral(" Type "),
        {QStringLiteral(" RL"), QStringLiteral(" RC"), QStringLiteral(" R+jX")}, 3, this);
    RadioGroup_Type->setObjectName(QStringLiteral("RadioGroup_Type"));
    RadioGroup_Type->SetItemIndex(0);
    label(Label_Resistance, "Label_Resistance", QStringLiteral("Resistance"));
    edit(Edit_R, "Edit_R", QStringLiteral("0"));
    label(Label_Ohm, "Label_Ohm", QStringLiteral("Ohm"));
    label(Label_LC, "Label_LC", QStringLiteral("Inductance"));
    edit(Edit_LC, "Edit_LC", QStringLiteral("0"));
    label(Label_LCUnit, "Label_LCUnit", QString::fromUtf8(AppSettings.InductanceUnitText));
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    grid->addWidget(RadioGroup_Type, 0, 0, 1, 3);
    grid->addWidget(Label_Resistance, 1, 0);
    grid->addWidget(Edit_R, 1, 1);
    grid->addWidget(Label_Ohm, 1, 2);
    grid->addWidget(Label_LC, 2, 0);
    grid->addWidget(Edit_LC, 2, 1);
    grid->addWidget(Label_LCUnit, 2, 2);
    grid->addWidget(Button_OK, 3, 0);
    grid->addWidget(Button_Cancel, 3, 2);
}
