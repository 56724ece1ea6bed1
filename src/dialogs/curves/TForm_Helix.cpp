#include "dialogs/curves/TForm_Helix.h"

TForm_Helix* Form_Helix = nullptr;

TForm_Helix::TForm_Helix(QWidget* parent) : TDialogForm(parent)
{
    Form_Helix = this;
    setObjectName(QStringLiteral("Form_Helix"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Helix::~TForm_Helix()
{
    if (Form_Helix == this)
        Form_Helix = nullptr;
}
