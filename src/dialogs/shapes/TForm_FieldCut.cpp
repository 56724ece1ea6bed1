#include "dialogs/shapes/TForm_FieldCut.h"

TForm_FieldCut* Form_FieldCut = nullptr;

TForm_FieldCut::TForm_FieldCut(QWidget* parent)
    : TFormShell(Form_FieldCut, this, "Form_FieldCut", QStringLiteral("Radiation Pattern Cut"),
                 parent)
{}
