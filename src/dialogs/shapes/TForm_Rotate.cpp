#include "dialogs/shapes/TForm_Rotate.h"

TForm_Rotate* Form_Rotate = nullptr;

TForm_Rotate::TForm_Rotate(QWidget* parent) : TDialogForm(parent)
{
    Form_Rotate = this;
    setObjectName(QStringLiteral("Form_Rotate"));
    setWindowTitle(QStringLiteral("Rotate Wires"));
}

TForm_Rotate::~TForm_Rotate()
{
    if (Form_Rotate == this)
        Form_Rotate = nullptr;
}
