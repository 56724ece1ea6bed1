#include "app/TForm_ProjectDetails.h"

TForm_ProjectDetails* Form_ProjectDetails = nullptr;

TForm_ProjectDetails::TForm_ProjectDetails(QWidget* parent)
    : TFormShell(Form_ProjectDetails, this, "Form_ProjectDetails",
                 QStringLiteral("Project Details"), parent)
{}
