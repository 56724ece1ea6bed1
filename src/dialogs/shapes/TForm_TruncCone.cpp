#include "dialogs/shapes/TForm_TruncCone.h"

TForm_TruncCone* Form_TruncCone = nullptr;

TForm_TruncCone::TForm_TruncCone(QWidget* parent)
    : TFormShell(Form_TruncCone, this, "Form_TruncCone", QStringLiteral("Draw"), parent)
{}
