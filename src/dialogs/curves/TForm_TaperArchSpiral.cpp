/*
 * Builds the tapered Archimedean spiral dialog on the TaperRoundForm it shares with the circle,
 * helix and logarithmic spiral.
 */
#include "dialogs/curves/TForm_TaperArchSpiral.h"

TForm_TaperArchSpiral* Form_TaperArchSpiral = nullptr;

TForm_TaperArchSpiral::TForm_TaperArchSpiral(QWidget* parent)
    : TFormShell(Form_TaperArchSpiral, this, "Form_TaperArchSpiral", QStringLiteral("Draw"),
                 parent),
      TaperRoundForm(static_cast<QDialog&>(*this), TaperRound::ArchSpiral)
{}
