#include "dialogs/shapes/TForm_FieldCut2.h"

TForm_FieldCut2* Form_FieldCut2 = nullptr;

TForm_FieldCut2::TForm_FieldCut2(QWidget* parent)
    : TFormShell(Form_FieldCut2, this, "Form_FieldCut2",
                 QStringLiteral("Radiation Pattern 2 Slices"), parent)
{}
