#include "dialogs/curves/TForm_Archspiral.h"

TForm_Archspiral* Form_Archspiral = nullptr;

TForm_Archspiral::TForm_Archspiral(QWidget* parent) : TDialogForm(parent)
{
    Form_Archspiral = this;
    setObjectName(QStringLiteral("Form_Archspiral"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Archspiral::~TForm_Archspiral()
{
    if (Form_Archspiral == this)
        Form_Archspiral = nullptr;
}
