/*
 * Builds the circle dialog by handing the window of TFormShell to CircleForm.
 */
#include "dialogs/curves/TForm_Circle.h"

TForm_Circle* Form_Circle = nullptr;

TForm_Circle::TForm_Circle(QWidget* parent)
    : TFormShell(Form_Circle, this, "Form_Circle", QStringLiteral("Draw"), parent),
      CircleForm(static_cast<QDialog&>(*this))
{}
