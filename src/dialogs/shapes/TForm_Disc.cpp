#include "dialogs/shapes/TForm_Disc.h"

TForm_Disc* Form_Disc = nullptr;

TForm_Disc::TForm_Disc(QWidget* parent) : TDialogForm(parent)
{
    Form_Disc = this;
    setObjectName(QStringLiteral("Form_Disc"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Disc::~TForm_Disc()
{
    if (Form_Disc == this)
        Form_Disc = nullptr;
}
