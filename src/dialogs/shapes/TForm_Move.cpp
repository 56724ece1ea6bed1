#include "dialogs/shapes/TForm_Move.h"

TForm_Move* Form_Move = nullptr;

TForm_Move::TForm_Move(QWidget* parent) : TDialogForm(parent)
{
    Form_Move = this;
    setObjectName(QStringLiteral("Form_Move"));
    setWindowTitle(QStringLiteral("Move Wires"));
}

TForm_Move::~TForm_Move()
{
    if (Form_Move == this)
        Form_Move = nullptr;
}
