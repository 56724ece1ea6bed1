#include "dialogs/shapes/TForm_FieldCut2.h"

TForm_FieldCut2* Form_FieldCut2 = nullptr;

TForm_FieldCut2::TForm_FieldCut2(QWidget* parent) : TDialogForm(parent)
{
    Form_FieldCut2 = this;
    setObjectName(QStringLiteral("Form_FieldCut2"));
    setWindowTitle(QStringLiteral("Radiation Pattern 2 Slices"));
}

TForm_FieldCut2::~TForm_FieldCut2()
{
    if (Form_FieldCut2 == this)
        Form_FieldCut2 = nullptr;
}
