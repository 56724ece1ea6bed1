#include "dialogs/shapes/TForm_Modify.h"

TForm_Modify* Form_Modify = nullptr;

TForm_Modify::TForm_Modify(QWidget* parent)
    : TFormShell(Form_Modify, this, "Form_Modify", QStringLiteral("Modify Wires"), parent)
{}
