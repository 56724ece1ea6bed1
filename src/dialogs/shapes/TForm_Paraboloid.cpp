#include "dialogs/shapes/TForm_Paraboloid.h"

TForm_Paraboloid* Form_Paraboloid = nullptr;

TForm_Paraboloid::TForm_Paraboloid(QWidget* parent) : TDialogForm(parent)
{
    Form_Paraboloid = this;
    setObjectName(QStringLiteral("Form_Paraboloid"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Paraboloid::~TForm_Paraboloid()
{
    if (Form_Paraboloid == this)
        Form_Paraboloid = nullptr;
}
