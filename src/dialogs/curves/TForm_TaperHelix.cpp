#include "dialogs/curves/TForm_TaperHelix.h"

TForm_TaperHelix* Form_TaperHelix = nullptr;

TForm_TaperHelix::TForm_TaperHelix(QWidget* parent) : TDialogForm(parent)
{
    Form_TaperHelix = this;
    setObjectName(QStringLiteral("Form_TaperHelix"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_TaperHelix::~TForm_TaperHelix()
{
    if (Form_TaperHelix == this)
        Form_TaperHelix = nullptr;
}
