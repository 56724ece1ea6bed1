#include "dialogs/shapes/TForm_Patch.h"

TForm_Patch* Form_Patch = nullptr;

TForm_Patch::TForm_Patch(QWidget* parent)
    : TFormShell(Form_Patch, this, "Form_Patch", QStringLiteral("Draw"), parent)
{}
