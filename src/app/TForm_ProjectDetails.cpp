#include "app/TForm_ProjectDetails.h"

TForm_ProjectDetails* Form_ProjectDetails = nullptr;

TForm_ProjectDetails::TForm_ProjectDetails(QWidget* parent) : TDialogForm(parent)
{
    Form_ProjectDetails = this;
    setObjectName(QStringLiteral("Form_ProjectDetails"));
    setWindowTitle(QStringLiteral("Project Details"));
}

TForm_ProjectDetails::~TForm_ProjectDetails()
{
    if (Form_ProjectDetails == this)
        Form_ProjectDetails = nullptr;
}
