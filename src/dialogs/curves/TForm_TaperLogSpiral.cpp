/*
 * Builds the tapered logarithmic spiral dialog as a TaperRoundForm, with TaperRound::LogSpiral
 * choosing the curve kind.
 */
#include "dialogs/curves/TForm_TaperLogSpiral.h"

TForm_TaperLogSpiral* Form_TaperLogSpiral = nullptr;

TForm_TaperLogSpiral::TForm_TaperLogSpiral(QWidget* parent)
    : TFormShell(Form_TaperLogSpiral, this, "Form_TaperLogSpiral", QStringLiteral("Draw"), parent),
      TaperRoundForm(static_cast<QDialog&>(*this), TaperRound::LogSpiral)
{}
