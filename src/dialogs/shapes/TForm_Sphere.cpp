#include "dialogs/shapes/TForm_Sphere.h"

TForm_Sphere* Form_Sphere = nullptr;

TForm_Sphere::TForm_Sphere(QWidget* parent)
    : TFormShell(Form_Sphere, this, "Form_Sphere", QStringLiteral("Draw"), parent)
{}
