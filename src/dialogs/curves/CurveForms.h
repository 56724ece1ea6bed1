// The geometry tabs that several curve forms share: the three-point tab of
// the arc and the quadratic curve, the orientation tab of the circle and the
// helix, the spiral tab of the two spirals, and the geometry tabs of the
// tapered members. Each TForm_<Name> derives from its TFormShell and one of
// these, which builds the tab and supplies the geometry to its frame.
#pragma once

#include "dialogs/curves/CurveDefinitions.h"
#include "dialogs/curves/CurveFrame.h"
#include "dialogs/curves/TaperCore.h"

class TRadioGroup;

// ---- Arc ("3 Points", "Start - Center - End") and quadratic curve ----
class ThreePointForm : public CurveFrame {
public:
    QLabel* Label_Options = nullptr;        // arc only
    QComboBox* ComboBox_Options = nullptr;  // arc only
    QToolButton* Label_Point1 = nullptr;
    QLabel* Label_Point2 = nullptr;
    QLabel* Label_X2 = nullptr;
    QLabel* Label_Y2 = nullptr;
    QLabel* Label_Z2 = nullptr;
    QLineEdit* Edit_X2 = nullptr;
    QLineEdit* Edit_Y2 = nullptr;
    QLineEdit* Edit_Z2 = nullptr;
    QLabel* Label_Point3 = nullptr;
    QLabel* Label_X3 = nullptr;
    QLabel* Label_Y3 = nullptr;
    QLabel* Label_Z3 = nullptr;
    QLineEdit* Edit_X3 = nullptr;
    QLineEdit* Edit_Y3 = nullptr;
    QLineEdit* Edit_Z3 = nullptr;

    // Arc: the captions of the second and third point rows.
    void ComboBox_OptionsChange(QObject* sender = nullptr);
    void Label_Point1Click(QObject* = nullptr) { PasteFirstPoint(); }
    // Modify: shows an ArcCurve (arc) or a Quadratic (quadratic curve).
    void FillFromWire(const Wire& wire);
    void UpdateUnitCaptions();
    ThreePointTexts GeometryTexts() const;

protected:
    ThreePointForm(QDialog& form, bool arc);
    std::unique_ptr<CurveDefinition> MakeDefinition() const override;

private:
    bool arc_;
};

// ---- The "Orientation" tab of the circle and the helix ----
struct OrientationTab {
    TRadioGroup* RadioGroup_Direction = nullptr;
    QLabel* Label_Theta = nullptr;
    QLineEdit* Edit_Theta = nullptr;
    QLabel* Label_Phi = nullptr;
    QLineEdit* Edit_Phi = nullptr;
    QLabel* Label_Nx = nullptr;
    QLineEdit* Edit_Nx = nullptr;
    QLabel* Label_Ny = nullptr;
    QLineEdit* Edit_Ny = nullptr;
    QLabel* Label_Nz = nullptr;
    QLineEdit* Edit_Nz = nullptr;
    QLabel* Label_RotAngle = nullptr;
    QLineEdit* Edit_RotAngle = nullptr;

    // "Angles" shows theta and phi, "Vector" the three components.
    void RadioGroup_DirectionClick(QObject* sender = nullptr);
};

// ---- Circle ----
class CircleForm : public CurveFrame, public OrientationTab {
public:
    QLabel* Label_Options = nullptr;
    QComboBox* ComboBox_Options = nullptr;
    QToolButton* Label_Point1 = nullptr;
    QLabel* Label_Radius = nullptr;
    QLineEdit* Edit_Radius = nullptr;
    QLabel* Label_Point2 = nullptr;
    QLabel* Label_X2 = nullptr;
    QLabel* Label_Y2 = nullptr;
    QLabel* Label_Z2 = nullptr;
    QLineEdit* Edit_X2 = nullptr;
    QLineEdit* Edit_Y2 = nullptr;
    QLineEdit* Edit_Z2 = nullptr;
    QLabel* Label_Point3 = nullptr;
    QLabel* Label_X3 = nullptr;
    QLabel* Label_Y3 = nullptr;
    QLabel* Label_Z3 = nullptr;
    QLineEdit* Edit_X3 = nullptr;
    QLineEdit* Edit_Y3 = nullptr;
    QLineEdit* Edit_Z3 = nullptr;

    void ComboBox_OptionsChange(QObject* sender = nullptr);
    void Label_Point1Click(QObject* = nullptr) { PasteFirstPoint(); }
    void FillFromWire(const Wire& wire);
    void UpdateUnitCaptions();
    CircleTexts GeometryTexts() const;

protected:
    explicit CircleForm(QDialog& form);
    std::unique_ptr<CurveDefinition> MakeDefinition() const override;
};

// ---- Helix ----
class HelixForm : public CurveFrame, public OrientationTab {
public:
    QLabel* Label_Options = nullptr;
    QComboBox* ComboBox_Options = nullptr;
    QToolButton* Label_Point1 = nullptr;
    QLabel* Label_Radius = nullptr;
    QLineEdit* Edit_Radius = nullptr;
    QLabel* Label_Pitch = nullptr;
    QLineEdit* Edit_Pitch = nullptr;
    QLabel* Label_Turns = nullptr;
    QLineEdit* Edit_Turns = nullptr;
    QLabel* Label_Point2 = nullptr;
    QLabel* Label_X2 = nullptr;
    QLabel* Label_Y2 = nullptr;
    QLabel* Label_Z2 = nullptr;
    QLineEdit* Edit_X2 = nullptr;
    QLineEdit* Edit_Y2 = nullptr;
    QLineEdit* Edit_Z2 = nullptr;
    QLabel* Label_Radius2 = nullptr;
    QLineEdit* Edit_Radius2 = nullptr;
    QLabel* Label_Turns2 = nullptr;
    QLineEdit* Edit_Turns2 = nullptr;
    QLabel* Label_RotAngle2 = nullptr;
    QLineEdit* Edit_RotAngle2 = nullptr;

    void ComboBox_OptionsChange(QObject* sender = nullptr);
    void Label_Point1Click(QObject* = nullptr) { PasteFirstPoint(); }
    void FillFromWire(const Wire& wire);
    void UpdateUnitCaptions();
    HelixTexts GeometryTexts() const;

protected:
    explicit HelixForm(QDialog& form);
    std::unique_ptr<CurveDefinition> MakeDefinition() const override;
};

// ---- Archimedean and logarithmic spirals ----
class SpiralForm : public CurveFrame {
public:
    QToolButton* Label_StartPoint = nullptr;
    QLabel* Label_Radius = nullptr;
    QLineEdit* Edit_Radius = nullptr;
    QLabel* Label_Pitch = nullptr;
    QLineEdit* Edit_Pitch = nullptr;
    QLabel* Label_Turns = nullptr;
    QLineEdit* Edit_Turns = nullptr;
    QLabel* Label_Orientation = nullptr;
    QLabel* Label_Theta = nullptr;
    QLineEdit* Edit_Theta = nullptr;
    QLabel* Label_Phi = nullptr;
    QLineEdit* Edit_Phi = nullptr;
    QLabel* Label_RotAngle = nullptr;
    QLineEdit* Edit_RotAngle = nullptr;

    void Label_StartPointClick(QObject* = nullptr) { PasteFirstPoint(); }
    // Modify: shows a spiral of the form's kind.
    void FillFromWire(const Wire& wire);
    void UpdateUnitCaptions();
    SpiralTexts GeometryTexts() const;

protected:
    SpiralForm(QDialog& form, bool logarithmic);
    std::unique_ptr<CurveDefinition> MakeDefinition() const override;

private:
    bool log_;
};

// ---- Tapered line ----
class TaperLineForm : public TaperFrame {
public:
    QToolButton* Label_From = nullptr;
    QLabel* Label_To = nullptr;
    QLabel* Label_X2 = nullptr;
    QLabel* Label_Y2 = nullptr;
    QLabel* Label_Z2 = nullptr;
    QLineEdit* Edit_X2 = nullptr;
    QLineEdit* Edit_Y2 = nullptr;
    QLineEdit* Edit_Z2 = nullptr;

    void Label_FromClick(QObject* = nullptr) { PasteFirstPoint(); }
    void UpdateUnitCaptions();

protected:
    explicit TaperLineForm(QDialog& form);
    std::unique_ptr<TaperCurve> MakeCurve() const override;
};

// ---- Tapered quadratic and tapered arc ----
class TaperThreePointForm : public TaperFrame {
public:
    QToolButton* Label_Point1 = nullptr;
    QLabel* Label_Point2 = nullptr;
    QLabel* Label_X2 = nullptr;
    QLabel* Label_Y2 = nullptr;
    QLabel* Label_Z2 = nullptr;
    QLineEdit* Edit_X2 = nullptr;
    QLineEdit* Edit_Y2 = nullptr;
    QLineEdit* Edit_Z2 = nullptr;
    QLabel* Label_Point3 = nullptr;
    QLabel* Label_X3 = nullptr;
    QLabel* Label_Y3 = nullptr;
    QLabel* Label_Z3 = nullptr;
    QLineEdit* Edit_X3 = nullptr;
    QLineEdit* Edit_Y3 = nullptr;
    QLineEdit* Edit_Z3 = nullptr;

    void Label_Point1Click(QObject* = nullptr) { PasteFirstPoint(); }
    void UpdateUnitCaptions();

protected:
    TaperThreePointForm(QDialog& form, bool arc);
    std::unique_ptr<TaperCurve> MakeCurve() const override;

private:
    bool arc_;
};

// ---- Tapered circle, helix and spirals ----
class TaperRoundForm : public TaperFrame {
public:
    QToolButton* Label_Point1 = nullptr;      // circle and helix
    QToolButton* Label_StartPoint = nullptr;  // spirals
    QLabel* Label_Radius = nullptr;
    QLineEdit* Edit_Radius = nullptr;
    QLabel* Label_Pitch = nullptr;  // not on the circle
    QLineEdit* Edit_Pitch = nullptr;
    QLabel* Label_Turns = nullptr;  // not on the circle
    QLineEdit* Edit_Turns = nullptr;
    QLabel* Label_Orientation = nullptr;  // circle and spirals
    QLabel* Label_Theta = nullptr;
    QLineEdit* Edit_Theta = nullptr;
    QLabel* Label_Phi = nullptr;
    QLineEdit* Edit_Phi = nullptr;
    QLabel* Label_RotAngle = nullptr;
    QLineEdit* Edit_RotAngle = nullptr;

    void Label_Point1Click(QObject* = nullptr) { PasteFirstPoint(); }
    void Label_StartPointClick(QObject* = nullptr) { PasteFirstPoint(); }
    void UpdateUnitCaptions();

protected:
    TaperRoundForm(QDialog& form, TaperRound kind);
    std::unique_ptr<TaperCurve> MakeCurve() const override;

private:
    TaperRound kind_;
};
