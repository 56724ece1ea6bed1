#include "dialogs/shapes/TForm_NearField3D.h"

TForm_NearField3D* Form_NearField3D = nullptr;

TForm_NearField3D::TForm_NearField3D(QWidget* parent) : TDialogForm(parent)
{
    Form_NearField3D = this;
    setObjectName(QStringLiteral("Form_NearField3D"));
    setWindowTitle(QStringLiteral("Near Field 3D"));
}

TForm_NearField3D::~TForm_NearField3D()
{
    if (Form_NearField3D == this)
        Form_NearField3D = nullptr;
}
