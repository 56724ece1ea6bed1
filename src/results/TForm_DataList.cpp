#include "results/TForm_DataList.h"

TForm_DataList* Form_DataList = nullptr;

TForm_DataList::TForm_DataList(QWidget* parent)
    : TFormShell(Form_DataList, this, "Form_DataList", QStringLiteral("Data List"), parent)
{}
