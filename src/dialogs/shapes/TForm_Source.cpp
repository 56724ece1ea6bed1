#include "dialogs/shapes/TForm_Source.h"

#include "settings/AppSettings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

TForm_Source* Form_Source = nullptr;

TForm_Source::TForm_Source(QWidget* parent)
    : TFormShell(Form_Source, this, "Form_Source", QStringLiteral("ADD"), parent)
{

    auto label = [](QWidget* parent, QLabel*& l, const char* name, const QString& text) {
        l = new QLabel(text, parent);
        l->setObjectName(QString::fromUtf8(name));
    };
    auto edit = [](QWidget* parent, QLineEdit*& e, const char* name, const QString& text) {
        e = new QLineEdit(text, parent);
        e->setObjectName(QString::fromUtf8(name));
    };

    auto* layout = new QGridLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 0, 0, 1, 2);

    // The source itself.
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Source"));
    auto* sourceLayout = new QGridLayout(TabSheet1);
    RadioGroup_Source = new TRadioGroup(
        QStringLiteral(" Type "),
        {QStringLiteral(" Voltage Source"), QStringLiteral(" Current Source")}, 2, TabSheet1);
    RadioGroup_Source->setObjectName(QStringLiteral("RadioGroup_Source"));
    RadioGroup_Source->SetItemIndex(0);
    GroupBox1 = new QGroupBox(QStringLiteral(" Voltage (Vs) "), TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* valueLayout = new QGridLayout(GroupBox1);
    label(GroupBox1, Label_Amplitude, "Label_Amplitude", QStringLiteral("Amplitude [V]"));
    edit(GroupBox1, Edit_Amplitude, "Edit_Amplitude", QStringLiteral("1"));
    label(GroupBox1, Label6, "Label6", QStringLiteral("Phase [deg]"));
    edit(GroupBox1, Edit_Phase, "Edit_Phase", QStringLiteral("0"));
    valueLayout->addWidget(Label_Amplitude, 0, 0);
    valueLayout->addWidget(Edit_Amplitude, 0, 1);
    valueLayout->addWidget(Label6, 1, 0);
    valueLayout->addWidget(Edit_Phase, 1, 1);
    sourceLayout->addWidget(RadioGroup_Source, 0, 0);
    sourceLayout->addWidget(GroupBox1, 1, 0);

    // Its internal impedance.
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Impedance Zs"));
    auto* zLayout = new QGridLayout(TabSheet2);
    RadioGroup_Load = new TRadioGroup(
        QStringLiteral(" Type "),
        {QStringLiteral(" RL"), QStringLiteral(" RC"), QStringLiteral(" R+jX")}, 3, TabSheet2);
    RadioGroup_Load->setObjectName(QStringLiteral("RadioGroup_Load"));
    RadioGroup_Load->SetItemIndex(0);
    label(TabSheet2, Label_Resistance, "Label_Resistance", QStringLiteral("Resistance"));
    edit(TabSheet2, Edit_R, "Edit_R", QStringLiteral("0"));
    label(TabSheet2, Label_Ohm, "Label_Ohm", QStringLiteral("Ohm"));
    label(TabSheet2, Label_LC, "Label_LC", QStringLiteral("Inductance"));
    edit(TabSheet2, Edit_LC, "Edit_LC", QStringLiteral("0"));
    label(TabSheet2, Label_LCUnit, "Label_LCUnit",
          QString::fromUtf8(AppSettings.InductanceUnitText));
    zLayout->addWidget(RadioGroup_Load, 0, 0, 1, 3);
    zLayout->addWidget(Label_Resistance, 1, 0);
    zLayout->addWidget(Edit_R, 1, 1);
    zLayout->addWidget(Label_Ohm, 1, 2);
    zLayout->addWidget(Label_LC, 2, 0);
    zLayout->addWidget(Edit_LC, 2, 1);
    zLayout->addWidget(Label_LCUnit, 2, 2);

    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    layout->addWidget(Button_OK, 1, 0);
    layout->addWidget(Button_Cancel, 1, 1);
}
