/*
 * Builds the tapered helix dialog as a TaperRoundForm, with TaperRound::Helix choosing the curve
 * kind.
 */
#include "dialogs/curves/TForm_TaperHelix.h"

TForm_TaperHelix* Form_TaperHelix = nullptr;

TForm_TaperHelix::TForm_TaperHelix(QWidget* parent)
    : TFormShell(Form_TaperHelix, this, "Form_TaperHelix", QStringLiteral("Draw"), parent),
      TaperRoundForm(static_cast<QDialog&>(*this), TaperRound::Helix)
{}
