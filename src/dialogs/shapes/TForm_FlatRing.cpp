#include "dialogs/shapes/TForm_FlatRing.h"

TForm_FlatRing* Form_FlatRing = nullptr;

TForm_FlatRing::TForm_FlatRing(QWidget* parent)
    : TFormShell(Form_FlatRing, this, "Form_FlatRing", QStringLiteral("Draw"), parent)
{}
