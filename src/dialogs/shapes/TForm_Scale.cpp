#include "dialogs/shapes/TForm_Scale.h"

TForm_Scale* Form_Scale = nullptr;

TForm_Scale::TForm_Scale(QWidget* parent)
    : TFormShell(Form_Scale, this, "Form_Scale", QStringLiteral("Scale Wires"), parent)
{}
