#include "dialogs/curves/TForm_TaperLogSpiral.h"

TForm_TaperLogSpiral* Form_TaperLogSpiral = nullptr;

TForm_TaperLogSpiral::TForm_TaperLogSpiral(QWidget* parent) : TDialogForm(parent)
{
    Form_TaperLogSpiral = this;
    setObjectName(QStringLiteral("Form_TaperLogSpiral"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_TaperLogSpiral::~TForm_TaperLogSpiral()
{
    if (Form_TaperLogSpiral == this)
        Form_TaperLogSpiral = nullptr;
}
