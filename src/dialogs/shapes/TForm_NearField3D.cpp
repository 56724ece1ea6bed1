#include "dialogs/shapes/TForm_NearField3D.h"

TForm_NearField3D* Form_NearField3D = nullptr;

TForm_NearField3D::TForm_NearField3D(QWidget* parent)
    : TFormShell(Form_NearField3D, this, "Form_NearField3D", QStringLiteral("Near Field 3D"),
                 parent)
{}
