#include "dialogs/shapes/TForm_NearFieldPoint.h"

TForm_NearFieldPoint* Form_NearFieldPoint = nullptr;

TForm_NearFieldPoint::TForm_NearFieldPoint(QWidget* parent) : TDialogForm(parent)
{
    Form_NearFieldPoint = this;
    setObjectName(QStringLiteral("Form_NearFieldPoint"));
    setWindowTitle(QStringLiteral("Select Near-Field Point"));
}

TForm_NearFieldPoint::~TForm_NearFieldPoint()
{
    if (Form_NearFieldPoint == this)
        Form_NearFieldPoint = nullptr;
}
