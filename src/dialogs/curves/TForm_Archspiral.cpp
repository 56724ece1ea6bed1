/*
 * Builds the Archimedean spiral dialog as a SpiralForm given false, where Form_Logspiral gives
 * true.
 */
#include "dialogs/curves/TForm_Archspiral.h"

TForm_Archspiral* Form_Archspiral = nullptr;

TForm_Archspiral::TForm_Archspiral(QWidget* parent)
    : TFormShell(Form_Archspiral, this, "Form_Archspiral", QStringLiteral("Draw"), parent),
      SpiralForm(static_cast<QDialog&>(*this), false)
{}
