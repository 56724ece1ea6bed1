#include "dialogs/shapes/TForm_FieldCut.h"

TForm_FieldCut* Form_FieldCut = nullptr;

TForm_FieldCut::TForm_FieldCut(QWidget* parent) : TDialogForm(parent)
{
    Form_FieldCut = this;
    setObjectName(QStringLiteral("Form_FieldCut"));
    setWindowTitle(QStringLiteral("Radiation Pattern Cut"));
}

TForm_FieldCut::~TForm_FieldCut()
{
    if (Form_FieldCut == this)
        Form_FieldCut = nullptr;
}
