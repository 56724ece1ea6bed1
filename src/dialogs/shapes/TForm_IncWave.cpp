#include "dialogs/shapes/TForm_IncWave.h"

TForm_IncWave* Form_IncWave = nullptr;

TForm_IncWave::TForm_IncWave(QWidget* parent)
    : TFormShell(Form_IncWave, this, "Form_IncWave", QStringLiteral("Inc. Wave"), parent)
{}
