/*
 * Lays out the straight-wire dialog and moves its values between the fields, a struct of texts and
 * a wire. Both ways of giving the line have their fields on one page, and the combo box decides
 * which set and which captions are shown. For drawing, MakeDefinition packs the current texts of
 * both sets, with the option index, into a LineDefinition. For modifying, FillFromWire goes the
 * other way, from a Linear to the combo box and the fields.
 */
#include "dialogs/curves/TForm_Line.h"

#include "model/Linear.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TForm_Line* Form_Line = nullptr;

// TFormShell is the first base, so its QDialog is already built when CurveFrame takes a reference
// to it.
TForm_Line::TForm_Line(QWidget* parent)
    : TFormShell(Form_Line, this, "Form_Line", QStringLiteral("Draw"), parent),
      CurveFrame(static_cast<QDialog&>(*this))
{
    QGridLayout* grid = BuildPages(QStringLiteral("Line"));
    QWidget* page = TabSheet1;
    Label_Options = MakeLabel(page, "Label_Options", QStringLiteral("Options:"));
    ComboBox_Options = new QComboBox(page);
    ComboBox_Options->setObjectName(QStringLiteral("ComboBox_Options"));
    ComboBox_Options->addItems(
        {QStringLiteral("2 Points"), QStringLiteral("Start - Direction - Length")});
    tabOrder_.push_back(ComboBox_Options);
    grid->addWidget(Label_Options, 0, 0, 1, 2);
    grid->addWidget(ComboBox_Options, 0, 2, 1, 4);

    // This caption and that of Label_To start empty; UpdateUnitCaptions fills them at the end,
    // when the combo box has its entry.
    Label_From = MakePasteButton(page, "Label_From", QString());
    int row = AddFirstPointRows(grid, 1, Label_From);
    Label_To = MakeLabel(page, "Label_To", QString());
    AddPointRows(grid, row, Label_To, {&Label_X2, &Label_Y2, &Label_Z2},
                 {"Label_X2", "Label_Y2", "Label_Z2"},
                 {QStringLiteral("X2"), QStringLiteral("Y2"), QStringLiteral("Z2")},
                 {&Edit_X2, &Edit_Y2, &Edit_Z2}, {"Edit_X2", "Edit_Y2", "Edit_Z2"});
    // The direction angles share the row of the end point; one pair is shown.
    Label_Theta = MakeLabel(page, "Label_Theta", QStringLiteral("Theta"));
    Edit_Theta = MakeEdit(page, "Edit_Theta", QStringLiteral("0"));
    Label_Phi = MakeLabel(page, "Label_Phi", QStringLiteral("Phi"));
    Edit_Phi = MakeEdit(page, "Edit_Phi", QStringLiteral("0"));
    Label_Length = MakeLabel(page, "Label_Length", QString());
    Edit_Length = MakeEdit(page, "Edit_Length", QStringLiteral("0"));
    grid->addWidget(Label_Theta, row + 1, 0, Qt::AlignRight);
    grid->addWidget(Edit_Theta, row + 1, 1);
    grid->addWidget(Label_Phi, row + 1, 2, Qt::AlignRight);
    grid->addWidget(Edit_Phi, row + 1, 3);
    grid->addWidget(Label_Length, row + 2, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(Edit_Length, row + 2, 3);
    grid->setRowStretch(row + 3, 1);
    // The dialog starts with entry 0, two points, so the fields that belong to entry 1 begin
    // hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{Label_Theta, Edit_Theta, Label_Phi, Edit_Phi,
                                                      Label_Length, Edit_Length})
        w->hide();

    BuildFramePages(false);
    FinishPages();
    ComboBox_Options->setCurrentIndex(0);
    UpdateUnitCaptions();
    // activated fires for a choice made by the user, not for setCurrentIndex. Code that sets the
    // entry must therefore call ComboBox_OptionsChange itself, as FillFromWire does.
    QObject::connect(ComboBox_Options, &QComboBox::activated, this,
                     [this](int) { ComboBox_OptionsChange(ComboBox_Options); });
}

void TForm_Line::UpdateUnitCaptions()
{
    const bool direction = ComboBox_Options->currentIndex() == 1;
    Label_From->setText(LengthUnitCaption(direction ? QStringLiteral("Start Point [")
                                                    : QStringLiteral("From Point [")));
    // Angles are in degrees whatever the length unit, so this caption takes the unit only when it
    // heads the end point.
    Label_To->setText(direction ? QStringLiteral("Direction Angles [deg]")
                                : LengthUnitCaption(QStringLiteral("To Point [")));
    Label_Length->setText(LengthUnitCaption(QStringLiteral("Length [")));
    UpdateFrameCaptions();
}

void TForm_Line::ComboBox_OptionsChange(QObject*)
{
    const int item = ComboBox_Options->currentIndex();
    // With no entry selected the index is -1, and the page stays as it is.
    if (item != 0 && item != 1)
        return;
    const bool direction = item == 1;
    Label_From->setText(LengthUnitCaption(direction ? QStringLiteral("Start Point [")
                                                    : QStringLiteral("From Point [")));
    Label_To->setText(direction ? QStringLiteral("Direction Angles [deg]")
                                : LengthUnitCaption(QStringLiteral("To Point [")));
    // Hiding a field keeps its text, so switching to the other definition and back loses nothing
    // typed.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label_X2, Label_Y2, Label_Z2, Edit_X2, Edit_Y2, Edit_Z2})
        w->setVisible(!direction);
    for (QWidget* w : std::initializer_list<QWidget*>{Label_Phi, Label_Theta, Edit_Phi, Edit_Theta,
                                                      Label_Length, Edit_Length})
        w->setVisible(direction);
}

// Reads the hidden fields as well; option tells the receiver which set the user has chosen.
LineTexts TForm_Line::GeometryTexts() const
{
    LineTexts t;
    t.option = ComboBox_Options->currentIndex();
    t.p1 = FirstPointTexts();
    t.p2 = {Edit_X2->text(), Edit_Y2->text(), Edit_Z2->text()};
    t.theta = Edit_Theta->text();
    t.phi = Edit_Phi->text();
    t.length = Edit_Length->text();
    return t;
}

std::unique_ptr<CurveDefinition> TForm_Line::MakeDefinition() const
{
    return std::make_unique<LineDefinition>(GeometryTexts(), AppSettings.LengthUnitFactor);
}

void TForm_Line::FillFromWire(const Wire& wire)
{
    // The cast comes before any field is written, so a wire of another kind leaves the whole
    // dialog unchanged.
    const auto* line = dynamic_cast<const Linear*>(&wire);
    if (!line)
        return;
    FillFrameFromWire(wire);
    // The texts now in the dialog go in together with the wire, so this must run before the fields
    // below are overwritten.
    const LineTexts t = LineTextsFromWire(*line, AppSettings.LengthUnitFactor, GeometryTexts());
    ComboBox_Options->setCurrentIndex(t.option);
    ComboBox_OptionsChange();
    Edit_X1->setText(t.p1[0]);
    Edit_Y1->setText(t.p1[1]);
    Edit_Z1->setText(t.p1[2]);
    Edit_X2->setText(t.p2[0]);
    Edit_Y2->setText(t.p2[1]);
    Edit_Z2->setText(t.p2[2]);
    Edit_Phi->setText(t.phi);
    Edit_Theta->setText(t.theta);
    Edit_Length->setText(t.length);
}
