#include "dialogs/shapes/TForm_Cone.h"

TForm_Cone* Form_Cone = nullptr;

TForm_Cone::TForm_Cone(QWidget* parent) : TDialogForm(parent)
{
    Form_Cone = this;
    setObjectName(QStringLiteral("Form_Cone"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Cone::~TForm_Cone()
{
    if (Form_Cone == this)
        Form_Cone = nullptr;
}
