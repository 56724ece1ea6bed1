#include "dialogs/shapes/TForm_Modify.h"

TForm_Modify* Form_Modify = nullptr;

TForm_Modify::TForm_Modify(QWidget* parent) : TDialogForm(parent)
{
    Form_Modify = this;
    setObjectName(QStringLiteral("Form_Modify"));
    setWindowTitle(QStringLiteral("Modify Wires"));
}

TForm_Modify::~TForm_Modify()
{
    if (Form_Modify == this)
        Form_Modify = nullptr;
}
