#include "app/TForm_WireProp.h"

TForm_WireProp* Form_WireProp = nullptr;

TForm_WireProp::TForm_WireProp(QWidget* parent)
    : TFormShell(Form_WireProp, this, "Form_WireProp", QStringLiteral("Wire Properties"), parent)
{}
