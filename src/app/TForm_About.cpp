#include "app/TForm_About.h"

TForm_About* Form_About = nullptr;

TForm_About::TForm_About(QWidget* parent) : TDialogForm(parent)
{
    Form_About = this;
    setObjectName(QStringLiteral("Form_About"));
    setWindowTitle(QStringLiteral("About VELMOR"));
}

TForm_About::~TForm_About()
{
    if (Form_About == this)
        Form_About = nullptr;
}
