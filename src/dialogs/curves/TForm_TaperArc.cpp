/*
 * Builds the tapered arc dialog as a TaperThreePointForm given true, where Form_TaperQuadratic
 * gives false.
 */
#include "dialogs/curves/TForm_TaperArc.h"

TForm_TaperArc* Form_TaperArc = nullptr;

TForm_TaperArc::TForm_TaperArc(QWidget* parent)
    : TFormShell(Form_TaperArc, this, "Form_TaperArc", QStringLiteral("Draw"), parent),
      TaperThreePointForm(static_cast<QDialog&>(*this), true)
{}
