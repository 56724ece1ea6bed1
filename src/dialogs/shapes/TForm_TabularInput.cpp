#include "dialogs/shapes/TForm_TabularInput.h"

TForm_TabularInput* Form_TabularInput = nullptr;

TForm_TabularInput::TForm_TabularInput(QWidget* parent)
    : TFormShell(Form_TabularInput, this, "Form_TabularInput", QStringLiteral("Tabular Input"),
                 parent)
{}
