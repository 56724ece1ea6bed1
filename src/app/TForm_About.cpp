#include "app/TForm_About.h"

TForm_About* Form_About = nullptr;

TForm_About::TForm_About(QWidget* parent)
    : TFormShell(Form_About, this, "Form_About", QStringLiteral("About VELMOR"), parent)
{}
