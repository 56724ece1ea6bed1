#include "dialogs/curves/TForm_TaperArchSpiral.h"

TForm_TaperArchSpiral* Form_TaperArchSpiral = nullptr;

TForm_TaperArchSpiral::TForm_TaperArchSpiral(QWidget* parent) : TDialogForm(parent)
{
    Form_TaperArchSpiral = this;
    setObjectName(QStringLiteral("Form_TaperArchSpiral"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_TaperArchSpiral::~TForm_TaperArchSpiral()
{
    if (Form_TaperArchSpiral == this)
        Form_TaperArchSpiral = nullptr;
}
