#include "dialogs/shapes/TForm_Cylinder.h"

TForm_Cylinder* Form_Cylinder = nullptr;

TForm_Cylinder::TForm_Cylinder(QWidget* parent)
    : TFormShell(Form_Cylinder, this, "Form_Cylinder", QStringLiteral("Draw"), parent)
{}
