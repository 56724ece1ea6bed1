/*
 * Builds the helix dialog by handing the window of TFormShell to HelixForm.
 */
#include "dialogs/curves/TForm_Helix.h"

TForm_Helix* Form_Helix = nullptr;

TForm_Helix::TForm_Helix(QWidget* parent)
    : TFormShell(Form_Helix, this, "Form_Helix", QStringLiteral("Draw"), parent),
      HelixForm(static_cast<QDialog&>(*this))
{}
