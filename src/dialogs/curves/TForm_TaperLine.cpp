#include "dialogs/curves/TForm_TaperLine.h"

TForm_TaperLine* Form_TaperLine = nullptr;

TForm_TaperLine::TForm_TaperLine(QWidget* parent) : TDialogForm(parent)
{
    Form_TaperLine = this;
    setObjectName(QStringLiteral("Form_TaperLine"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_TaperLine::~TForm_TaperLine()
{
    if (Form_TaperLine == this)
        Form_TaperLine = nullptr;
}
