#include "dialogs/shapes/TForm_FlatRing.h"

TForm_FlatRing* Form_FlatRing = nullptr;

TForm_FlatRing::TForm_FlatRing(QWidget* parent) : TDialogForm(parent)
{
    Form_FlatRing = this;
    setObjectName(QStringLiteral("Form_FlatRing"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_FlatRing::~TForm_FlatRing()
{
    if (Form_FlatRing == this)
        Form_FlatRing = nullptr;
}
