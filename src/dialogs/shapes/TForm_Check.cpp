#include "dialogs/shapes/TForm_Check.h"

TForm_Check* Form_Check = nullptr;

TForm_Check::TForm_Check(QWidget* parent)
    : TFormShell(Form_Check, this, "Form_Check", QStringLiteral("Check Results"), parent)
{}
