#include "dialogs/curves/TForm_Logspiral.h"

TForm_Logspiral* Form_Logspiral = nullptr;

TForm_Logspiral::TForm_Logspiral(QWidget* parent) : TDialogForm(parent)
{
    Form_Logspiral = this;
    setObjectName(QStringLiteral("Form_Logspiral"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Logspiral::~TForm_Logspiral()
{
    if (Form_Logspiral == this)
        Form_Logspiral = nullptr;
}
