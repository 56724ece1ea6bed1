#include "dialogs/shapes/TForm_Plate.h"

TForm_Plate* Form_Plate = nullptr;

TForm_Plate::TForm_Plate(QWidget* parent) : TDialogForm(parent)
{
    Form_Plate = this;
    setObjectName(QStringLiteral("Form_Plate"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Plate::~TForm_Plate()
{
    if (Form_Plate == this)
        Form_Plate = nullptr;
}
