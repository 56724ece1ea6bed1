#include "setup/TForm_Preferences.h"

TForm_Preferences* Form_Preferences = nullptr;

TForm_Preferences::TForm_Preferences(QWidget* parent)
    : TFormShell(Form_Preferences, this, "Form_Preferences", QStringLiteral("Preferences"), parent)
{}
