/*
 * Builds the logarithmic spiral dialog on the SpiralForm it shares with Form_Archspiral, here
 * given true.
 */
#include "dialogs/curves/TForm_Logspiral.h"

TForm_Logspiral* Form_Logspiral = nullptr;

TForm_Logspiral::TForm_Logspiral(QWidget* parent)
    : TFormShell(Form_Logspiral, this, "Form_Logspiral", QStringLiteral("Draw"), parent),
      SpiralForm(static_cast<QDialog&>(*this), true)
{}
