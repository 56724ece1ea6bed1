#include "dialogs/shapes/TForm_Move.h"

TForm_Move* Form_Move = nullptr;

TForm_Move::TForm_Move(QWidget* parent)
    : TFormShell(Form_Move, this, "Form_Move", QStringLiteral("Move Wires"), parent)
{}
