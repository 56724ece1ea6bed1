/*
 * Builds the tapered second-order curve dialog as a TaperThreePointForm given false, where
 * Form_TaperArc gives true.
 */
#include "dialogs/curves/TForm_TaperQuadratic.h"

TForm_TaperQuadratic* Form_TaperQuadratic = nullptr;

TForm_TaperQuadratic::TForm_TaperQuadratic(QWidget* parent)
    : TFormShell(Form_TaperQuadratic, this, "Form_TaperQuadratic", QStringLiteral("Draw"), parent),
      TaperThreePointForm(static_cast<QDialog&>(*this), false)
{}
