// The window that summarises the project: one editable memo that Project
// Details fills line by line before it shows the window modally.
//
// One instance, Form_ProjectDetails, is created at start and kept until the
// program ends; it keeps only its size and position between showings.
#pragma once

#include "widgets/Widgets.h"

class QPlainTextEdit;

class TForm_ProjectDetails : public TFormShell<TForm_ProjectDetails> {
    Q_OBJECT
public:
    explicit TForm_ProjectDetails(QWidget* parent = nullptr);

    QPlainTextEdit* Memo_Details = nullptr;
};

extern TForm_ProjectDetails* Form_ProjectDetails;
