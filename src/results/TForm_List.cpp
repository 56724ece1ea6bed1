#include "results/TForm_List.h"

TForm_List* Form_List = nullptr;

TForm_List::TForm_List(QWidget* parent) : TDialogForm(parent)
{
    Form_List = this;
    setObjectName(QStringLiteral("Form_List"));
    setWindowTitle(QStringLiteral("List"));
}

TForm_List::~TForm_List()
{
    if (Form_List == this)
        Form_List = nullptr;
}
