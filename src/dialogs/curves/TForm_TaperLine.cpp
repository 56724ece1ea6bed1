/*
 * Builds the tapered line dialog by handing the window of TFormShell to TaperLineForm.
 */
#include "dialogs/curves/TForm_TaperLine.h"

TForm_TaperLine* Form_TaperLine = nullptr;

TForm_TaperLine::TForm_TaperLine(QWidget* parent)
    : TFormShell(Form_TaperLine, this, "Form_TaperLine", QStringLiteral("Draw"), parent),
      TaperLineForm(static_cast<QDialog&>(*this))
{}
