#include "dialogs/shapes/TForm_NearFieldCut.h"

TForm_NearFieldCut* Form_NearFieldCut = nullptr;

TForm_NearFieldCut::TForm_NearFieldCut(QWidget* parent)
    : TFormShell(Form_NearFieldCut, this, "Form_NearFieldCut", QStringLiteral("Near-Field Cut"),
                 parent)
{}
