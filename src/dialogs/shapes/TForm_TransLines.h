// The table of the model's transmission lines.
//
// One instance, Form_TransLines, is created at start and kept until the
// program ends. Its opener sets the fixed rows and columns of StringGridT,
// which tell the table's two modes apart, before it shows the window.
#pragma once

#include "widgets/Widgets.h"

class TForm_TransLines : public TFormShell<TForm_TransLines> {
    Q_OBJECT
public:
    explicit TForm_TransLines(QWidget* parent = nullptr);

    TStringGrid* StringGridT = nullptr;
};

extern TForm_TransLines* Form_TransLines;
