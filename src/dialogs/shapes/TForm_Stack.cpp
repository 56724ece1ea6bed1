#include "dialogs/shapes/TForm_Stack.h"

TForm_Stack* Form_Stack = nullptr;

TForm_Stack::TForm_Stack(QWidget* parent) : TDialogForm(parent)
{
    Form_Stack = this;
    setObjectName(QStringLiteral("Form_Stack"));
    setWindowTitle(QStringLiteral("Stack Wires..."));
}

TForm_Stack::~TForm_Stack()
{
    if (Form_Stack == this)
        Form_Stack = nullptr;
}
