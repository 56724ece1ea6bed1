#include "dialogs/shapes/TForm_NearFieldPoint.h"

TForm_NearFieldPoint* Form_NearFieldPoint = nullptr;

TForm_NearFieldPoint::TForm_NearFieldPoint(QWidget* parent)
    : TFormShell(Form_NearFieldPoint, this, "Form_NearFieldPoint",
                 QStringLiteral("Select Near-Field Point"), parent)
{}
