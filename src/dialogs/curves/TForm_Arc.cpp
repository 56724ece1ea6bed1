#include "dialogs/curves/TForm_Arc.h"

TForm_Arc* Form_Arc = nullptr;

TForm_Arc::TForm_Arc(QWidget* parent) : TDialogForm(parent)
{
    Form_Arc = this;
    setObjectName(QStringLiteral("Form_Arc"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_Arc::~TForm_Arc()
{
    if (Form_Arc == this)
        Form_Arc = nullptr;
}
