#include "dialogs/curves/TForm_TaperArc.h"

TForm_TaperArc* Form_TaperArc = nullptr;

TForm_TaperArc::TForm_TaperArc(QWidget* parent) : TDialogForm(parent)
{
    Form_TaperArc = this;
    setObjectName(QStringLiteral("Form_TaperArc"));
    setWindowTitle(QStringLiteral("Draw"));
}

TForm_TaperArc::~TForm_TaperArc()
{
    if (Form_TaperArc == this)
        Form_TaperArc = nullptr;
}
