/*
 * Builds the second-order curve dialog as a ThreePointForm given false, where Form_Arc gives true.
 */
#include "dialogs/curves/TForm_Quadratic.h"

TForm_Quadratic* Form_Quadratic = nullptr;

TForm_Quadratic::TForm_Quadratic(QWidget* parent)
    : TFormShell(Form_Quadratic, this, "Form_Quadratic", QStringLiteral("Draw"), parent),
      ThreePointForm(static_cast<QDialog&>(*this), false)
{}
