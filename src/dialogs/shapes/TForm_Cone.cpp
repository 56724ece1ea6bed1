#include "dialogs/shapes/TForm_Cone.h"

TForm_Cone* Form_Cone = nullptr;

TForm_Cone::TForm_Cone(QWidget* parent)
    : TFormShell(Form_Cone, this, "Form_Cone", QStringLiteral("Draw"), parent)
{}
