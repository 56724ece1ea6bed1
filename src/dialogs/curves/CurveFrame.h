// The frame of the curve dialogs: what the seven single-curve dialogs and
// the seven tapered dialogs share (CurveFormBase: the page control with OK
// and Cancel, the "Materials" presets, the coating group, the first point
// with its paste button), the "Attributes" tab and handlers of the
// single-curve dialogs (CurveFrame), and those of the tapered dialogs
// (TaperFrame).
//
// A form derives from its TFormShell and from one frame, builds its geometry
// tab between the frame's BuildPages and FinishPages, and supplies its
// geometry (MakeDefinition or MakeCurve). Handlers report a text that is no
// number in an error box and leave the dialog open.
#pragma once

#include "dialogs/curves/CurveCore.h"
#include "dialogs/curves/TaperCore.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QDialog;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QToolButton;
class QWidget;
class TPageControl;
class Wire;

// The unit text of a settings field (at most three characters).
QString UnitTextOf(const char* text, std::size_t size);
QString LengthUnitCaption(const QString& prefix);
QString RadiusUnitCaption(const QString& prefix);

class CurveFormBase {
public:
    virtual ~CurveFormBase() = default;
    CurveFormBase(const CurveFormBase&) = delete;
    CurveFormBase& operator=(const CurveFormBase&) = delete;

    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // The first point's row on the geometry tab.
    QLabel* Label_X1 = nullptr;
    QLabel* Label_Y1 = nullptr;
    QLabel* Label_Z1 = nullptr;
    QLineEdit* Edit_X1 = nullptr;
    QLineEdit* Edit_Y1 = nullptr;
    QLineEdit* Edit_Z1 = nullptr;

    // "Attributes": the section picture.
    QLabel* Label_Section = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;

    // "Materials".
    QLabel* Label_res = nullptr;
    QComboBox* ComboBox_res = nullptr;
    QLineEdit* Edit_res = nullptr;
    QGroupBox* GroupBox_Coating = nullptr;
    QLabel* Label_Permittivity = nullptr;
    QLabel* Label_eps = nullptr;
    QLineEdit* Edit_eps = nullptr;
    QLabel* Label_Permeability = nullptr;
    QLabel* Label_mu = nullptr;
    QLineEdit* Edit_mu = nullptr;

    // Writes the resistivity of the chosen preset into Edit_res; "Custom"
    // leaves the text.
    void ComboBox_resChange(QObject* sender = nullptr);

    // The paste button of the first point (Label_From, Label_Point1 or
    // Label_StartPoint by form).
    QToolButton* PasteButton() const { return pasteButton_; }

    // Builders of the forms' tabs: an edit (joining the tab order in the
    // order made) and a label, both named.
    QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text);
    QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption);
    // A label and its edit in one row of a geometry grid.
    void AddValueRow(QGridLayout* grid, int row, QLabel* label, QLineEdit* edit);

protected:
    explicit CurveFormBase(QDialog& form) : form_(form) {}

    // Creates the page control with the geometry page (TabSheet1, caption
    // `geometryCaption`) and the OK and Cancel buttons; returns the
    // geometry page's grid (six columns: three label-edit pairs).
    QGridLayout* BuildPages(const QString& geometryCaption);
    QWidget* AddPage(const char* name, const QString& caption);
    // Fixes the form's size to its contents and sets the tab order of the
    // pages' edits as added.
    void FinishPages();

    // The flat paste button of the first point, with its caption.
    QToolButton* MakePasteButton(QWidget* parent, const char* name, const QString& caption);
    // A caption in row `row` across the grid, the three label-edit pairs in
    // the row below. Returns the next free row.
    int AddPointRows(QGridLayout* grid, int row, QWidget* caption, std::array<QLabel**, 3> labels,
                     std::array<const char*, 3> labelNames, std::array<QString, 3> labelTexts,
                     std::array<QLineEdit**, 3> edits, std::array<const char*, 3> editNames);
    // The first point's rows with the paste button; the labels read "X1",
    // "Y1", "Z1".
    int AddFirstPointRows(QGridLayout* grid, int row, QToolButton* caption);

    // The preset list, the resistivity and the coating group with ε and μ;
    // returns the coating group's grid, whose next free row is 2.
    QGridLayout* BuildMaterials(QWidget* page);
    // The cross-section picture of `section` in Image1.
    void ShowSectionPicture(int section);

    // The error box of a failed check, then its tab in front.
    void ShowFailure(const CheckFailure& failure);
    // Run before anything is read: true when every edit in use holds a
    // number that stays finite in stored units; otherwise the first one
    // that does not is refused (error box with its message of `messages`,
    // else "Invalid <label caption>.", its tab in front, the edit focused).
    bool AcceptNumbers(const std::map<const QLineEdit*, QString>& messages) const;
    virtual int PageIndexOf(CurveTab tab) const = 0;

    // Writes AppSettings' picked point (through the host) into the first
    // point's edits in the length unit; returns the exact point.
    Wire::Point3 WritePickedPoint();
    std::array<QString, 3> FirstPointTexts() const;

    QDialog& form_;
    QToolButton* pasteButton_ = nullptr;
    std::vector<QWidget*> tabOrder_;
};

// The single-curve dialogs: "Attributes" with the count and the cross
// section, "Materials" with the coating thickness; OK, preview, Cancel and
// the pasted point.
class CurveFrame : public CurveFormBase {
public:
    QWidget* TabSheetAttributes = nullptr;   // named TabSheet2 or TabSheet3 by form
    QWidget* TabSheetMaterials = nullptr;    // TabSheet3 or TabSheet4
    QWidget* TabSheetOrientation = nullptr;  // TabSheet2 of the circle and the helix

    QLabel* Label_Segments = nullptr;
    QLineEdit* Edit_seg = nullptr;
    QComboBox* ComboBox_Section = nullptr;
    QLabel* Label_r1 = nullptr;
    QLineEdit* Edit_r1 = nullptr;
    QLabel* Label_r2 = nullptr;
    QLineEdit* Edit_r2 = nullptr;
    QLabel* Label_Thickness = nullptr;
    QLineEdit* Edit_Thickness = nullptr;

    void Button_OKClick(QObject* sender = nullptr);
    void Button_CancelClick(QObject* sender = nullptr);
    // The automatic count when the user opens "Attributes" with a count of 0.
    void PageControl1Change(QObject* sender = nullptr);
    // The section picture and the captions and visibility of a and b.
    void ComboBox_SectionChange(QObject* sender = nullptr);

    // The wire the last successful OK appended (null before, and after a
    // failed OK): Modify hands it the old wire's sources and loads.
    Wire* AppendedWire() const { return appended_; }

    // Texts of the two shared tabs.
    CurveFrameTexts FrameTexts() const;
    // Modify: the count, the section (with its handler), the materials and
    // the coating of the wire.
    void FillFrameFromWire(const Wire& wire);

protected:
    explicit CurveFrame(QDialog& form) : CurveFormBase(form) {}

    // The pages after the geometry tab: an "Orientation" page (returned,
    // named TabSheet2) when `orientation`, then "Attributes" and
    // "Materials". Connects the shared handlers.
    QWidget* BuildFramePages(bool orientation);
    // The paste button's handler: writes the picked point and keeps the
    // texts it wrote with the exact point.
    void PasteFirstPoint();
    // The unit captions of the shared tabs.
    void UpdateFrameCaptions();

    int PageIndexOf(CurveTab tab) const override;
    virtual std::unique_ptr<CurveDefinition> MakeDefinition() const = 0;

private:
    std::optional<std::array<QString, 3>> pastedTexts_;
    Wire::Point3 pastedPoint_{};
    Wire* appended_ = nullptr;
};

// The tapered dialogs: "Attributes" with the number of wires, the segments
// per wire and the start and end radius; "Materials" with the start and end
// thickness. The paste button only writes the three texts.
class TaperFrame : public CurveFormBase {
public:
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;

    QLabel* Label_Nwires = nullptr;
    QLineEdit* Edit_Nwires = nullptr;
    QLabel* Label_Segments = nullptr;
    QLineEdit* Edit_seg = nullptr;
    QLabel* Label_StartRadius = nullptr;
    QLineEdit* Edit_StartRadius = nullptr;
    QLabel* Label_EndRadius = nullptr;
    QLineEdit* Edit_EndRadius = nullptr;
    QLabel* Label_StartThick = nullptr;
    QLineEdit* Edit_StartThick = nullptr;
    QLabel* Label_EndThick = nullptr;
    QLineEdit* Edit_EndThick = nullptr;

    void Button_OKClick(QObject* sender = nullptr);
    void Button_CancelClick(QObject* sender = nullptr);

    // The pieces the last successful OK appended, in curve order.
    const std::vector<Wire*>& AppendedPieces() const { return appended_; }
    TaperFrameTexts FrameTexts() const;
    // The unit captions of the shared tabs.
    void UpdateFrameCaptions();

protected:
    explicit TaperFrame(QDialog& form) : CurveFormBase(form) {}

    // "Attributes" and "Materials"; connects the shared handlers.
    void BuildFramePages();
    void PasteFirstPoint();
    int PageIndexOf(CurveTab tab) const override;
    virtual std::unique_ptr<TaperCurve> MakeCurve() const = 0;

private:
    std::vector<Wire*> appended_;
};
