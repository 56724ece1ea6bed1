#include "dialogs/curves/TForm_Line.h"

TForm_Line* Form_Line = nullptr;

TForm_Line::TForm_Line(QWidget* parent)
    : TFormShell(Form_Line, this, "Form_Line", QStringLiteral("Draw"), parent)
{}
