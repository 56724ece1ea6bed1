#include "dialogs/shapes/TForm_Patch.h"

TForm_Patch* Form_Patch = nullptr;

TForm_Patch::TForm_Patch(QWidget* parent) : TDialogForm(parent)
{
    Form_Patch = this;
    setObjectName(QStringLiteral("Form_Patch"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Patch::~TForm_Patch()
{
    if (Form_Patch == this)
        Form_Patch = nullptr;
}
