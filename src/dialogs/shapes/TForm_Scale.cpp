#include "dialogs/shapes/TForm_Scale.h"

TForm_Scale* Form_Scale = nullptr;

TForm_Scale::TForm_Scale(QWidget* parent) : TDialogForm(parent)
{
    Form_Scale = this;
    setObjectName(QStringLiteral("Form_Scale"));
    setWindowTitle(QStringLiteral("Scale Wires"));
}

TForm_Scale::~TForm_Scale()
{
    if (Form_Scale == this)
        Form_Scale = nullptr;
}
