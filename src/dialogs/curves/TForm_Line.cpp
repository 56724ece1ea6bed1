#include "dialogs/curves/TForm_Line.h"

TForm_Line* Form_Line = nullptr;

TForm_Line::TForm_Line(QWidget* parent) : TDialogForm(parent)
{
    Form_Line = this;
    setObjectName(QStringLiteral("Form_Line"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Line::~TForm_Line()
{
    if (Form_Line == this)
        Form_Line = nullptr;
}
