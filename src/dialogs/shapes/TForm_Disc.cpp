#include "dialogs/shapes/TForm_Disc.h"

TForm_Disc* Form_Disc = nullptr;

TForm_Disc::TForm_Disc(QWidget* parent)
    : TFormShell(Form_Disc, this, "Form_Disc", QStringLiteral("Draw"), parent)
{}
