#include "dialogs/curves/TForm_Circle.h"

TForm_Circle* Form_Circle = nullptr;

TForm_Circle::TForm_Circle(QWidget* parent) : TDialogForm(parent)
{
    Form_Circle = this;
    setObjectName(QStringLiteral("Form_Circle"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Circle::~TForm_Circle()
{
    if (Form_Circle == this)
        Form_Circle = nullptr;
}
