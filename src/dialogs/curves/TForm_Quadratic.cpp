#include "dialogs/curves/TForm_Quadratic.h"

TForm_Quadratic* Form_Quadratic = nullptr;

TForm_Quadratic::TForm_Quadratic(QWidget* parent) : TDialogForm(parent)
{
    Form_Quadratic = this;
    setObjectName(QStringLiteral("Form_Quadratic"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Quadratic::~TForm_Quadratic()
{
    if (Form_Quadratic == this)
        Form_Quadratic = nullptr;
}
