#include "dialogs/shapes/TForm_Copy.h"

TForm_Copy* Form_Copy = nullptr;

TForm_Copy::TForm_Copy(QWidget* parent)
    : TFormShell(Form_Copy, this, "Form_Copy", QStringLiteral("Copy Wires"), parent)
{}
