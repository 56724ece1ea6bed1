// The dialog that draws or modifies a straight wire, from two points or from
// a start point, two direction angles and a length.
//
// One instance, Form_Line, is created at start and kept until the program
// ends, so its fields keep their values between openings.
#pragma once

#include "dialogs/curves/CurveDefinitions.h"
#include "dialogs/curves/CurveFrame.h"
#include "widgets/Widgets.h"

class TForm_Line : public TFormShell<TForm_Line>, public CurveFrame {
    Q_OBJECT
public:
    explicit TForm_Line(QWidget* parent = nullptr);

    QLabel* Label_Options = nullptr;
    QComboBox* ComboBox_Options = nullptr;
    QToolButton* Label_From = nullptr;
    QLabel* Label_To = nullptr;
    QLabel* Label_X2 = nullptr;
    QLabel* Label_Y2 = nullptr;
    QLabel* Label_Z2 = nullptr;
    QLineEdit* Edit_X2 = nullptr;
    QLineEdit* Edit_Y2 = nullptr;
    QLineEdit* Edit_Z2 = nullptr;
    QLabel* Label_Theta = nullptr;
    QLineEdit* Edit_Theta = nullptr;
    QLabel* Label_Phi = nullptr;
    QLineEdit* Edit_Phi = nullptr;
    QLabel* Label_Length = nullptr;
    QLineEdit* Edit_Length = nullptr;

    // Shows the entries of the chosen definition.
    void ComboBox_OptionsChange(QObject* sender = nullptr);
    // Pastes the picked point into the start point.
    void Label_FromClick(QObject* = nullptr) { PasteFirstPoint(); }
    // Modify: shows a Linear wire (other kinds are left alone).
    void FillFromWire(const Wire& wire);
    // Rewrites the captions that carry a unit.
    void UpdateUnitCaptions();

    LineTexts GeometryTexts() const;

protected:
    std::unique_ptr<CurveDefinition> MakeDefinition() const override;
};

extern TForm_Line* Form_Line;
