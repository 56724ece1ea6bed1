#include "dialogs/shapes/TForm_TabularInput.h"

TForm_TabularInput* Form_TabularInput = nullptr;

TForm_TabularInput::TForm_TabularInput(QWidget* parent) : TDialogForm(parent)
{
    Form_TabularInput = this;
    setObjectName(QStringLiteral("Form_TabularInput"));
    setWindowTitle(QStringLiteral("Tabular Input"));
}

TForm_TabularInput::~TForm_TabularInput()
{
    if (Form_TabularInput == this)
        Form_TabularInput = nullptr;
}
