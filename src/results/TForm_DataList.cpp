#include "results/TForm_DataList.h"

TForm_DataList* Form_DataList = nullptr;

TForm_DataList::TForm_DataList(QWidget* parent) : TDialogForm(parent)
{
    Form_DataList = this;
    setObjectName(QStringLiteral("Form_DataList"));
    setWindowTitle(QStringLiteral("Data List"));
}

TForm_DataList::~TForm_DataList()
{
    if (Form_DataList == this)
        Form_DataList = nullptr;
}
