#include "app/TForm_WireProp.h"

TForm_WireProp* Form_WireProp = nullptr;

TForm_WireProp::TForm_WireProp(QWidget* parent) : TDialogForm(parent)
{
    Form_WireProp = this;
    setObjectName(QStringLiteral("Form_WireProp"));
    setWindowTitle(QStringLiteral("Wire Properties"));
}

TForm_WireProp::~TForm_WireProp()
{
    if (Form_WireProp == this)
        Form_WireProp = nullptr;
}
