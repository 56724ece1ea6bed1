#include "dialogs/shapes/TForm_Stack.h"

TForm_Stack* Form_Stack = nullptr;

TForm_Stack::TForm_Stack(QWidget* parent)
    : TFormShell(Form_Stack, this, "Form_Stack", QStringLiteral("Stack Wires..."), parent)
{}
