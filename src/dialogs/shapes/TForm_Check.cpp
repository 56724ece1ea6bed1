#include "dialogs/shapes/TForm_Check.h"

TForm_Check* Form_Check = nullptr;

TForm_Check::TForm_Check(QWidget* parent) : TDialogForm(parent)
{
    Form_Check = this;
    setObjectName(QStringLiteral("Form_Check"));
    setWindowTitle(QStringLiteral("Check Results"));
}

TForm_Check::~TForm_Check()
{
    if (Form_Check == this)
        Form_Check = nullptr;
}
