#include "solver/TForm_Processing.h"

TForm_Processing* Form_Processing = nullptr;

TForm_Processing::TForm_Processing(QWidget* parent) : TDialogForm(parent)
{
    Form_Processing = this;
    setObjectName(QStringLiteral("Form_Processing"));
    setWindowTitle(QStringLiteral("Processing..."));
}

TForm_Processing::~TForm_Processing()
{
    if (Form_Processing == this)
        Form_Processing = nullptr;
}
