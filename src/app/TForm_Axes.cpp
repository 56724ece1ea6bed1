#include "app/TForm_Axes.h"

TForm_Axes* Form_Axes = nullptr;

TForm_Axes::TForm_Axes(QWidget* parent) : TDialogForm(parent)
{
    Form_Axes = this;
    setObjectName(QStringLiteral("Form_Axes"));
    setWindowTitle(QStringLiteral("Axes"));
}

TForm_Axes::~TForm_Axes()
{
    if (Form_Axes == this)
        Form_Axes = nullptr;
}
