#include "dialogs/shapes/TForm_Sphere.h"

TForm_Sphere* Form_Sphere = nullptr;

TForm_Sphere::TForm_Sphere(QWidget* parent) : TDialogForm(parent)
{
    Form_Sphere = this;
    setObjectName(QStringLiteral("Form_Sphere"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Sphere::~TForm_Sphere()
{
    if (Form_Sphere == this)
        Form_Sphere = nullptr;
}
