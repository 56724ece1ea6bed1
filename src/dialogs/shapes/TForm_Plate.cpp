#include "dialogs/shapes/TForm_Plate.h"

TForm_Plate* Form_Plate = nullptr;

TForm_Plate::TForm_Plate(QWidget* parent)
    : TFormShell(Form_Plate, this, "Form_Plate", QStringLiteral("Draw"), parent)
{}
