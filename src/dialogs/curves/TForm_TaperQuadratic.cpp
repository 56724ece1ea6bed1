#include "dialogs/curves/TForm_TaperQuadratic.h"

TForm_TaperQuadratic* Form_TaperQuadratic = nullptr;

TForm_TaperQuadratic::TForm_TaperQuadratic(QWidget* parent) : TDialogForm(parent)
{
    Form_TaperQuadratic = this;
    setObjectName(QStringLiteral("Form_TaperQuadratic"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_TaperQuadratic::~TForm_TaperQuadratic()
{
    if (Form_TaperQuadratic == this)
        Form_TaperQuadratic = nullptr;
}
