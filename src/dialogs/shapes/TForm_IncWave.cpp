#include "dialogs/shapes/TForm_IncWave.h"

TForm_IncWave* Form_IncWave = nullptr;

TForm_IncWave::TForm_IncWave(QWidget* parent) : TDialogForm(parent)
{
    Form_IncWave = this;
    setObjectName(QStringLiteral("Form_IncWave"));
    setWindowTitle(QStringLiteral("Inc. Wave"));
}

TForm_IncWave::~TForm_IncWave()
{
    if (Form_IncWave == this)
        Form_IncWave = nullptr;
}
