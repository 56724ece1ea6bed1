// The dialog that chooses one point of the near-field grid for the plots
// and lists of the near fields against frequency: one value on each of the
// three axes. The callers read the three list indices after OK.
//
// One instance, Form_NearFieldPoint, is created at start and kept until the
// program ends. It has no event of its own: every opener runs
// FillPointLists just before showing it. OK is disabled while a list is
// empty.
#pragma once

#include "widgets/Widgets.h"

class QComboBox;
class QLabel;
class QPushButton;

class TForm_NearFieldPoint : public TFormShell<TForm_NearFieldPoint> {
    Q_OBJECT
public:
    explicit TForm_NearFieldPoint(QWidget* parent = nullptr);

    QLabel* Label_x = nullptr;
    QComboBox* ComboBox_x = nullptr;  // first axis
    QLabel* Label_y = nullptr;
    QComboBox* ComboBox_y = nullptr;  // second axis
    QLabel* Label_z = nullptr;
    QComboBox* ComboBox_z = nullptr;  // third axis
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Labels by the coordinate system, each list filled with its axis's
    // values (origin included) at its first value.
    void FillPointLists();
};

extern TForm_NearFieldPoint* Form_NearFieldPoint;
