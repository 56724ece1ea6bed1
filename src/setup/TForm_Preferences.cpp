#include "setup/TForm_Preferences.h"

TForm_Preferences* Form_Preferences = nullptr;

TForm_Preferences::TForm_Preferences(QWidget* parent) : TDialogForm(parent)
{
    Form_Preferences = this;
    setObjectName(QStringLiteral("Form_Preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
}

TForm_Preferences::~TForm_Preferences()
{
    if (Form_Preferences == this)
        Form_Preferences = nullptr;
}
