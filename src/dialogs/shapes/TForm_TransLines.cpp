#include "dialogs/shapes/TForm_TransLines.h"

#include <QHBoxLayout>

TForm_TransLines* Form_TransLines = nullptr;

TForm_TransLines::TForm_TransLines(QWidget* parent)
    : TFormShell(Form_TransLines, this, "Form_TransLines", QStringLiteral("Transmission Lines"),
                 parent)
{

    auto* layout = new QHBoxLayout(this);
    StringGridT = new TStringGrid(3, 3, 1, 2, this);
    StringGridT->setObjectName(QStringLiteral("StringGridT"));
    layout->addWidget(StringGridT);
}
