#include "dialogs/curves/TForm_TaperCircle.h"

TForm_TaperCircle* Form_TaperCircle = nullptr;

TForm_TaperCircle::TForm_TaperCircle(QWidget* parent) : TDialogForm(parent)
{
    Form_TaperCircle = this;
    setObjectName(QStringLiteral("Form_TaperCircle"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_TaperCircle::~TForm_TaperCircle()
{
    if (Form_TaperCircle == this)
        Form_TaperCircle = nullptr;
}
