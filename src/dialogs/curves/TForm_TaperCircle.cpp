/*
 * Builds the tapered circle dialog as a TaperRoundForm, with TaperRound::Circle choosing the curve
 * kind.
 */
#include "dialogs/curves/TForm_TaperCircle.h"

TForm_TaperCircle* Form_TaperCircle = nullptr;

TForm_TaperCircle::TForm_TaperCircle(QWidget* parent)
    : TFormShell(Form_TaperCircle, this, "Form_TaperCircle", QStringLiteral("Draw"), parent),
      TaperRoundForm(static_cast<QDialog&>(*this), TaperRound::Circle)
{}
