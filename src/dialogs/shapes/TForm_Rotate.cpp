#include "dialogs/shapes/TForm_Rotate.h"

TForm_Rotate* Form_Rotate = nullptr;

TForm_Rotate::TForm_Rotate(QWidget* parent)
    : TFormShell(Form_Rotate, this, "Form_Rotate", QStringLiteral("Rotate Wires"), parent)
{}
