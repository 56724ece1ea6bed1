#include "dialogs/shapes/TForm_Cylinder.h"

TForm_Cylinder* Form_Cylinder = nullptr;

TForm_Cylinder::TForm_Cylinder(QWidget* parent) : TDialogForm(parent)
{
    Form_Cylinder = this;
    setObjectName(QStringLiteral("Form_Cylinder"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Cylinder::~TForm_Cylinder()
{
    if (Form_Cylinder == this)
        Form_Cylinder = nullptr;
}
