#include "dialogs/shapes/TForm_Copy.h"

TForm_Copy* Form_Copy = nullptr;

TForm_Copy::TForm_Copy(QWidget* parent) : TDialogForm(parent)
{
    Form_Copy = this;
    setObjectName(QStringLiteral("Form_Copy"));
    setWindowTitle(QStringLiteral("Copy Wires"));
}

TForm_Copy::~TForm_Copy()
{
    if (Form_Copy == this)
        Form_Copy = nullptr;
}
