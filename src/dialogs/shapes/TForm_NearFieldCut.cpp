#include "dialogs/shapes/TForm_NearFieldCut.h"

TForm_NearFieldCut* Form_NearFieldCut = nullptr;

TForm_NearFieldCut::TForm_NearFieldCut(QWidget* parent) : TDialogForm(parent)
{
    Form_NearFieldCut = this;
    setObjectName(QStringLiteral("Form_NearFieldCut"));
    setWindowTitle(QStringLiteral("Near-Field Cut"));
}

TForm_NearFieldCut::~TForm_NearFieldCut()
{
    if (Form_NearFieldCut == this)
        Form_NearFieldCut = nullptr;
}
