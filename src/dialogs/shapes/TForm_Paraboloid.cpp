#include "dialogs/shapes/TForm_Paraboloid.h"

TForm_Paraboloid* Form_Paraboloid = nullptr;

TForm_Paraboloid::TForm_Paraboloid(QWidget* parent)
    : TFormShell(Form_Paraboloid, this, "Form_Paraboloid", QStringLiteral("Draw"), parent)
{}
