/*
 * Builds the arc dialog as a ThreePointForm given true, where Form_Quadratic gives false.
 */
#include "dialogs/curves/TForm_Arc.h"

TForm_Arc* Form_Arc = nullptr;

TForm_Arc::TForm_Arc(QWidget* parent)
    : TFormShell(Form_Arc, this, "Form_Arc", QStringLiteral("Draw"), parent),
      ThreePointForm(static_cast<QDialog&>(*this), true)
{}
