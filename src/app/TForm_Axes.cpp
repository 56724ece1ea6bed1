/*
 * Builds the axes dialog and keeps the enabled state of its controls in step with the choices
 * made. The constructor creates the controls in the state that belongs to "Small Axes", with the
 * half-axis checks, the tick check and the tick count disabled, and connects the handlers last.
 * From then on the axes type governs the checks, and type and tick check together govern the
 * count. OK and Cancel just end the dialog with their result; the tick text becomes a number when
 * TickCountEntered is called.
 */
#include "app/TForm_Axes.h"

#include "model/Helpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TForm_Axes* Form_Axes = nullptr;

// ---------------------------------------------------------------------------
// TForm_Axes
// ---------------------------------------------------------------------------

TForm_Axes::TForm_Axes(QWidget* parent)
    : TFormShell(Form_Axes, this, "Form_Axes", QStringLiteral("Axes"), parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);

    RadioGroup_Type =
        new TRadioGroup(QStringLiteral(" Type "),
                        {QStringLiteral("Small Axes"), QStringLiteral("Main Axes")}, 2, this);
    RadioGroup_Type->setObjectName(QStringLiteral("RadioGroup_Type"));
    layout->addWidget(RadioGroup_Type);

    auto* middle = new QHBoxLayout();
    layout->addLayout(middle);

    GroupBox_Show = new QGroupBox(QStringLiteral(" Show "), this);
    GroupBox_Show->setObjectName(QStringLiteral("GroupBox_Show"));
    auto* show = new QGridLayout(GroupBox_Show);
    // Takes the member pointer by reference, so each call below fills in the field it names. The
    // boxes start disabled whatever their check, which fits the "Small Axes" choice made further
    // down.
    const auto check = [this](QCheckBox*& box, const char* name, const char* caption,
                              bool checked) {
        box = new QCheckBox(QString::fromUtf8(caption), GroupBox_Show);
        box->setObjectName(QString::fromUtf8(name));
        box->setChecked(checked);
        box->setEnabled(false);
    };
    check(CheckBox_XPlus, "CheckBox_XPlus", "X+", true);
    check(CheckBox_YPlus, "CheckBox_YPlus", "Y+", true);
    check(CheckBox_ZPlus, "CheckBox_ZPlus", "Z+", true);
    check(CheckBox_X_, "CheckBox_X_", "X-", false);
    check(CheckBox_Y_, "CheckBox_Y_", "Y-", false);
    check(CheckBox_Z_, "CheckBox_Z_", "Z-", false);
    // The positive half-axes fill the left column and the negative ones the right, with one row
    // for each of X, Y and Z.
    show->addWidget(CheckBox_XPlus, 0, 0);
    show->addWidget(CheckBox_YPlus, 1, 0);
    show->addWidget(CheckBox_ZPlus, 2, 0);
    show->addWidget(CheckBox_X_, 0, 1);
    show->addWidget(CheckBox_Y_, 1, 1);
    show->addWidget(CheckBox_Z_, 2, 1);
    Button_Color = new QPushButton(QStringLiteral("Color"), GroupBox_Show);
    Button_Color->setObjectName(QStringLiteral("Button_Color"));
    show->addWidget(Button_Color, 3, 0, 1, 2);
    middle->addWidget(GroupBox_Show);

    GroupBox_Ticks = new QGroupBox(QStringLiteral(" Ticks "), this);
    GroupBox_Ticks->setObjectName(QStringLiteral("GroupBox_Ticks"));
    auto* ticks = new QGridLayout(GroupBox_Ticks);
    CheckBox_Ticks = new QCheckBox(QStringLiteral("Show Ticks"), GroupBox_Ticks);
    CheckBox_Ticks->setObjectName(QStringLiteral("CheckBox_Ticks"));
    CheckBox_Ticks->setChecked(true);
    CheckBox_Ticks->setEnabled(false);
    Edit_Numbers = new QLineEdit(GroupBox_Ticks);
    Edit_Numbers->setObjectName(QStringLiteral("Edit_Numbers"));
    Edit_Numbers->setToolTip(QStringLiteral("Number of Ticks"));
    Edit_Numbers->setEnabled(false);
    // The arrows work on Edit_Numbers, which must therefore exist first; their range is 0 to 255
    // and they start at 4.
    UpDown_Ticks = new TUpDown(Edit_Numbers, 0, 255, 4, GroupBox_Ticks);
    UpDown_Ticks->setObjectName(QStringLiteral("UpDown_Ticks"));
    UpDown_Ticks->setToolTip(QStringLiteral("Number of Ticks"));
    UpDown_Ticks->setEnabled(false);
    ticks->addWidget(CheckBox_Ticks, 0, 0, 1, 2);
    ticks->addWidget(Edit_Numbers, 1, 0);
    ticks->addWidget(UpDown_Ticks, 1, 1);
    middle->addWidget(GroupBox_Ticks);

    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);

    // Chosen before the handlers are connected, so RadioGroup_TypeClick does not run for it. The
    // enabled states set by hand above must therefore match "Small Axes".
    RadioGroup_Type->SetItemIndex(0);

    connect(RadioGroup_Type, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_TypeClick(RadioGroup_Type); }); });
    connect(CheckBox_Ticks, &QCheckBox::toggled, this,
            [this] { RunGuarded([this] { CheckBox_TicksClick(CheckBox_Ticks); }); });
    connect(Button_Color, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_ColorClick(Button_Color); }); });
    // OK does not look at the tick text, so a text that is no number still closes the dialog; the
    // error comes from TickCountEntered.
    connect(Button_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TForm_Axes::RadioGroup_TypeClick(QObject*)
{
    const bool main = RadioGroup_Type->ItemIndex() == 1;
    // Only the enabled state changes: the checks keep their values, so going to "Small Axes" and
    // back brings the earlier choice up again. Button_Color is not in the list and stays usable
    // for both types.
    for (QCheckBox* box : {CheckBox_XPlus, CheckBox_YPlus, CheckBox_ZPlus, CheckBox_X_, CheckBox_Y_,
                           CheckBox_Z_, CheckBox_Ticks})
        box->setEnabled(main);
    // The count needs both conditions: with "Main Axes" chosen and "Show Ticks" unchecked, the
    // tick check can be used but the edit and its arrows cannot.
    const bool count = main && CheckBox_Ticks->isChecked();
    Edit_Numbers->setEnabled(count);
    UpDown_Ticks->setEnabled(count);
}

void TForm_Axes::CheckBox_TicksClick(QObject*)
{
    // The axes type is not tested here, because the user can reach this box only while "Main Axes"
    // has it enabled.
    const bool count = CheckBox_Ticks->isChecked();
    Edit_Numbers->setEnabled(count);
    UpDown_Ticks->setEnabled(count);
}

void TForm_Axes::Button_ColorClick(QObject*) { ColorDialog1.Execute(); }

// Reads the edit's text, not the position of UpDown_Ticks, so a typed number counts without a
// click on the arrows. No range is applied here; a caller that relies on 0 to 255 must check it.
std::int32_t TForm_Axes::TickCountEntered() const
{
    const QString text = Edit_Numbers->text();
    bool ok = false;
    // Base 10 is fixed, so " 12 " gives 12, while an empty text, "0x10" and "2.5" fail. A number
    // too large for an int, such as 3000000000, fails the same way.
    const int value = text.trimmed().toInt(&ok, 10);
    // The message quotes the text as typed, before trimming, so the user recognises the entry.
    if (!ok)
        throw ConversionError(
            QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}
