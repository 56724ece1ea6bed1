#include "dialogs/shapes/TForm_TruncCone.h"

TForm_TruncCone* Form_TruncCone = nullptr;

TForm_TruncCone::TForm_TruncCone(QWidget* parent) : TDialogForm(parent)
{
    Form_TruncCone = this;
    setObjectName(QStringLiteral("Form_TruncCone"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_TruncCone::~TForm_TruncCone()
{
    if (Form_TruncCone == this)
        Form_TruncCone = nullptr;
}
