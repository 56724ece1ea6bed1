#include "results/TForm_FarFieldPoint.h"

TForm_FarFieldPoint* Form_FarFieldPoint = nullptr;

TForm_FarFieldPoint::TForm_FarFieldPoint(QWidget* parent) : TDialogForm(parent)
{
    Form_FarFieldPoint = this;
    setObjectName(QStringLiteral("Form_FarFieldPoint"));
    setWindowTitle(QStringLiteral("Select Far-Field Point"));
}

TForm_FarFieldPoint::~TForm_FarFieldPoint()
{
    if (Form_FarFieldPoint == this)
        Form_FarFieldPoint = nullptr;
}
