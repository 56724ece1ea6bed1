#include "results/TForm_FarFieldPoint.h"

TForm_FarFieldPoint* Form_FarFieldPoint = nullptr;

TForm_FarFieldPoint::TForm_FarFieldPoint(QWidget* parent)
    : TFormShell(Form_FarFieldPoint, this, "Form_FarFieldPoint",
                 QStringLiteral("Select Far-Field Point"), parent)
{}
