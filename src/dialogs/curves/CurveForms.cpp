/*
 * Builds the controls of the curve and taper dialogs and carries texts between them and the
 * geometry code. Each constructor makes the geometry page first, then the shared pages, and sets
 * the unit captions last, when the labels exist. For OK or the preview, MakeDefinition or
 * MakeCurve copies the current texts and the length factor into a new object, so no numbers are
 * read here. FillFromWire goes the other way for the plain curves, from a wire to texts to edits.
 * Changing an option only relabels, shows or hides controls; hidden edits keep their texts and are
 * still collected.
 */
#include "dialogs/curves/CurveForms.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"
#include "settings/AppSettings.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Reads the setting at each call, so a definition made after a change of unit uses the new factor.
double LengthFactor() { return AppSettings.LengthUnitFactor; }

void SetShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

// Writes the texts in the order of the edits, advancing the pointer once per edit. `texts` must
// point to at least as many strings as there are edits, since nothing checks the count.
void WriteEdits(std::initializer_list<QLineEdit*> edits, const QString* texts)
{
    for (QLineEdit* e : edits)
        e->setText(*texts++);
}

}  // namespace

// ---------------------------------------------------------------------------
// Arc and quadratic curve
// ---------------------------------------------------------------------------

ThreePointForm::ThreePointForm(QDialog& form, bool arc) : CurveFrame(form), arc_(arc)
{
    // BuildPages comes first because the controls below need the grid it returns and the page in
    // TabSheet1.
    QGridLayout* grid = BuildPages(arc ? QStringLiteral("Arc") : QStringLiteral("Quadratic"));
    QWidget* page = TabSheet1;
    int row = 0;
    // Only the arc has a list of options. For the quadratic curve ComboBox_Options is not created,
    // which is why the other methods test `arc_` before they use it.
    if (arc) {
        Label_Options = MakeLabel(page, "Label_Options", QStringLiteral("Options:"));
        ComboBox_Options = new QComboBox(page);
        ComboBox_Options->setObjectName(QStringLiteral("ComboBox_Options"));
        ComboBox_Options->addItems(
            {QStringLiteral("3 Points"), QStringLiteral("Start - Center - End")});
        // Registered before the point rows are built, so the list comes ahead of their edits in
        // the tab order.
        tabOrder_.push_back(ComboBox_Options);
        grid->addWidget(Label_Options, 0, 0, 1, 2);
        grid->addWidget(ComboBox_Options, 0, 2, 1, 4);
        row = 1;
    }
    // The caption starts empty because it contains the length unit; UpdateUnitCaptions fills it at
    // the end of the constructor and can be run again when the unit changes.
    Label_Point1 = MakePasteButton(page, "Label_Point1", QString());
    row = AddFirstPointRows(grid, row, Label_Point1);
    Label_Point2 = MakeLabel(page, "Label_Point2", QString());
    // The addresses of the members are passed so that the helper can store the labels and edits it
    // makes. It returns the next free row, which lets the rows shift down by one when the arc's
    // option list is present.
    row = AddPointRows(grid, row, Label_Point2, {&Label_X2, &Label_Y2, &Label_Z2},
                       {"Label_X2", "Label_Y2", "Label_Z2"},
                       {QStringLiteral("X2"), QStringLiteral("Y2"), QStringLiteral("Z2")},
                       {&Edit_X2, &Edit_Y2, &Edit_Z2}, {"Edit_X2", "Edit_Y2", "Edit_Z2"});
    Label_Point3 = MakeLabel(page, "Label_Point3", QString());
    row = AddPointRows(grid, row, Label_Point3, {&Label_X3, &Label_Y3, &Label_Z3},
                       {"Label_X3", "Label_Y3", "Label_Z3"},
                       {QStringLiteral("X3"), QStringLiteral("Y3"), QStringLiteral("Z3")},
                       {&Edit_X3, &Edit_Y3, &Edit_Z3}, {"Edit_X3", "Edit_Y3", "Edit_Z3"});
    // The row below the last control takes the spare height, which keeps the rows above together
    // at the top.
    grid->setRowStretch(row, 1);
    BuildFramePages(false);
    FinishPages();
    UpdateUnitCaptions();
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
    // sets the item has to call the handler itself, as FillFromWire does. With the dialog as
    // context the connection ends when the dialog is destroyed.
    if (arc)
        QObject::connect(ComboBox_Options, &QComboBox::activated, &form_,
                         [this](int) { ComboBox_OptionsChange(ComboBox_Options); });
}

void ThreePointForm::UpdateUnitCaptions()
{
    Label_Point1->setText(LengthUnitCaption(QStringLiteral("Start Point [")));
    // `arc_` is tested first because the quadratic form has no list to ask. The center caption has
    // to agree with ComboBox_OptionsChange, or a change of unit would put back the wrong name.
    const bool centre = arc_ && ComboBox_Options->currentIndex() == 1;
    Label_Point2->setText(
        LengthUnitCaption(centre ? QStringLiteral("Center [") : QStringLiteral("Second Point [")));
    Label_Point3->setText(LengthUnitCaption(QStringLiteral("End Point [")));
    UpdateFrameCaptions();
}

// Renames the labels around the same nine edits and leaves their texts alone, so a second point
// typed under "3 Points" becomes the center after switching.
void ThreePointForm::ComboBox_OptionsChange(QObject*)
{
    if (!arc_)
        return;
    const int item = ComboBox_Options->currentIndex();
    if (item == 0) {
        Label_Point2->setText(LengthUnitCaption(QStringLiteral("Second Point [")));
        Label_X2->setText(QStringLiteral("X2"));
        Label_Y2->setText(QStringLiteral("Y2"));
        Label_Z2->setText(QStringLiteral("Z2"));
        Label_X3->setText(QStringLiteral("X3"));
        Label_Y3->setText(QStringLiteral("Y3"));
        Label_Z3->setText(QStringLiteral("Z3"));
    } else if (item == 1) {
        Label_Point2->setText(LengthUnitCaption(QStringLiteral("Center [")));
        Label_X2->setText(QStringLiteral("Cx"));
        Label_Y2->setText(QStringLiteral("Cy"));
        Label_Z2->setText(QStringLiteral("Cz"));
        // The third row is labelled X2, Y2, Z2 in this option, although its edits are still
        // Edit_X3, Edit_Y3 and Edit_Z3. GeometryTexts goes by the edits, so the labels have no
        // effect on the order of the points.
        Label_X3->setText(QStringLiteral("X2"));
        Label_Y3->setText(QStringLiteral("Y2"));
        Label_Z3->setText(QStringLiteral("Z2"));
    } else {
        // With no item selected the index is -1, and all captions stay as they are.
        return;
    }
    Label_Point3->setText(LengthUnitCaption(QStringLiteral("End Point [")));
}

ThreePointTexts ThreePointForm::GeometryTexts() const
{
    ThreePointTexts t;
    // The list index is used directly as the option of ArcDefinition, so the order of the items
    // added in the constructor must stay in step with it. The quadratic curve has a single
    // definition and passes 0.
    t.option = arc_ ? ComboBox_Options->currentIndex() : 0;
    // The order X1 to Z3 is fixed: ArcDefinition and QuadraticDefinition take texts 0 to 2, 3 to 5
    // and 6 to 8 as their three points.
    t.points = {Edit_X1->text(), Edit_Y1->text(), Edit_Z1->text(), Edit_X2->text(), Edit_Y2->text(),
                Edit_Z2->text(), Edit_X3->text(), Edit_Y3->text(), Edit_Z3->text()};
    return t;
}

// The definition gets its own copy of the texts and the factor, so typing in the edits afterwards
// does not change it; a new one is needed to see new input.
std::unique_ptr<CurveDefinition> ThreePointForm::MakeDefinition() const
{
    if (arc_)
        return std::make_unique<ArcDefinition>(GeometryTexts(), LengthFactor());
    return std::make_unique<QuadraticDefinition>(GeometryTexts(), LengthFactor());
}

// Checks the class of the wire before it writes anything, so a wire of another class leaves the
// form untouched. The current texts serve as the base, and those the wire does not define are
// written back unchanged.
void ThreePointForm::FillFromWire(const Wire& wire)
{
    ThreePointTexts t;
    if (arc_) {
        const auto* arc = dynamic_cast<const ArcCurve*>(&wire);
        if (!arc)
            return;
        t = ArcTextsFromWire(*arc, LengthFactor(), GeometryTexts());
    } else {
        const auto* curve = dynamic_cast<const Quadratic*>(&wire);
        if (!curve)
            return;
        t = QuadraticTextsFromWire(*curve, LengthFactor(), GeometryTexts());
    }
    FillFrameFromWire(wire);
    if (arc_) {
        // Setting the index does not run the connected handler, so it is called by hand to bring
        // the labels in line with the option before the points are written.
        ComboBox_Options->setCurrentIndex(t.option);
        ComboBox_OptionsChange();
    }
    WriteEdits({Edit_X1, Edit_Y1, Edit_Z1, Edit_X2, Edit_Y2, Edit_Z2, Edit_X3, Edit_Y3, Edit_Z3},
               t.points.data());
}

// ---------------------------------------------------------------------------
// Orientation tab
// ---------------------------------------------------------------------------

void OrientationTab::RadioGroup_DirectionClick(QObject*)
{
    // Switches between the two angles and the three vector components. The rotation angle is in
    // neither list because both directions use it. An index other than 0 or 1 changes nothing.
    const int item = RadioGroup_Direction->ItemIndex();
    if (item != 0 && item != 1)
        return;
    const bool vector = item == 1;
    SetShown({Label_Phi, Edit_Phi, Label_Theta, Edit_Theta}, !vector);
    SetShown({Label_Nx, Edit_Nx, Label_Ny, Edit_Ny, Label_Nz, Edit_Nz}, vector);
}

namespace {

// The orientation page's controls, made with the frame's builders.
void BuildOrientation(CurveFrame& frame, OrientationTab& tab, QWidget* page, QDialog& form)
{
    // Fills the page for the circle and helix forms, which pass themselves both as the frame that
    // makes the controls and as the tab that holds the pointers to them.
    auto* layout = new QVBoxLayout(page);
    tab.RadioGroup_Direction = new TRadioGroup(
        QStringLiteral(" Options "), {QStringLiteral("Angles"), QStringLiteral("Vector")}, 2, page);
    tab.RadioGroup_Direction->setObjectName(QStringLiteral("RadioGroup_Direction"));
    // Selected before the click handler is connected further down, so the handler does not run for
    // it; the vector controls are therefore hidden explicitly at the end.
    tab.RadioGroup_Direction->SetItemIndex(0);
    layout->addWidget(tab.RadioGroup_Direction);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    tab.Label_Theta = frame.MakeLabel(page, "Label_Theta", QStringLiteral("Theta [deg]"));
    tab.Edit_Theta = frame.MakeEdit(page, "Edit_Theta", QStringLiteral("0"));
    tab.Label_Phi = frame.MakeLabel(page, "Label_Phi", QStringLiteral("Phi [deg]"));
    tab.Edit_Phi = frame.MakeEdit(page, "Edit_Phi", QStringLiteral("0"));
    tab.Label_Nx = frame.MakeLabel(page, "Label_Nx", QStringLiteral("Nx"));
    tab.Edit_Nx = frame.MakeEdit(page, "Edit_Nx", QStringLiteral("0"));
    tab.Label_Ny = frame.MakeLabel(page, "Label_Ny", QStringLiteral("Ny"));
    tab.Edit_Ny = frame.MakeEdit(page, "Edit_Ny", QStringLiteral("0"));
    tab.Label_Nz = frame.MakeLabel(page, "Label_Nz", QStringLiteral("Nz"));
    // Nz starts at 1 while Nx and Ny start at 0, so choosing the vector without typing gives the
    // direction (0, 0, 1) instead of being refused as a null vector.
    tab.Edit_Nz = frame.MakeEdit(page, "Edit_Nz", QStringLiteral("1"));
    tab.Label_RotAngle =
        frame.MakeLabel(page, "Label_RotAngle", QStringLiteral("Rotation Angle [deg]"));
    tab.Edit_RotAngle = frame.MakeEdit(page, "Edit_RotAngle", QStringLiteral("0"));
    // Angles and vector have rows of their own, 0 and 1 against 2, and the rotation is in row 3.
    // Only one of the two groups is visible at a time, and the layout closes the rows of the
    // hidden one.
    grid->addWidget(tab.Label_Theta, 0, 0, 1, 2);
    grid->addWidget(tab.Edit_Theta, 1, 0, 1, 2);
    grid->addWidget(tab.Label_Phi, 0, 2, 1, 2);
    grid->addWidget(tab.Edit_Phi, 1, 2, 1, 2);
    grid->addWidget(tab.Label_Nx, 2, 0);
    grid->addWidget(tab.Edit_Nx, 2, 1);
    grid->addWidget(tab.Label_Ny, 2, 2);
    grid->addWidget(tab.Edit_Ny, 2, 3);
    grid->addWidget(tab.Label_Nz, 2, 4);
    grid->addWidget(tab.Edit_Nz, 2, 5);
    grid->addWidget(tab.Label_RotAngle, 3, 0, 1, 4);
    grid->addWidget(tab.Edit_RotAngle, 3, 4, 1, 2);
    layout->addStretch(1);
    // Matches the initial choice of angles; without it both groups would show until the first
    // click.
    SetShown({tab.Label_Nx, tab.Edit_Nx, tab.Label_Ny, tab.Edit_Ny, tab.Label_Nz, tab.Edit_Nz},
             false);
    // The lambda keeps a reference to the tab, not a copy, so the form object has to exist for as
    // long as the dialog can send clicks.
    QObject::connect(tab.RadioGroup_Direction, &TRadioGroup::Click, &form,
                     [&tab] { tab.RadioGroup_DirectionClick(tab.RadioGroup_Direction); });
}

}  // namespace

// ---------------------------------------------------------------------------
// Circle
// ---------------------------------------------------------------------------

CircleForm::CircleForm(QDialog& form) : CurveFrame(form)
{
    QGridLayout* grid = BuildPages(QStringLiteral("Circle"));
    QWidget* page = TabSheet1;
    Label_Options = MakeLabel(page, "Label_Options", QStringLiteral("Options:"));
    ComboBox_Options = new QComboBox(page);
    ComboBox_Options->setObjectName(QStringLiteral("ComboBox_Options"));
    // The index of each item is the option that CircleDefinition tests: 0 for the center and
    // radius, 1 for three points.
    ComboBox_Options->addItems(
        {QStringLiteral("Center - Radius - Orientation"), QStringLiteral("3 Points")});
    tabOrder_.push_back(ComboBox_Options);
    grid->addWidget(Label_Options, 0, 0, 1, 2);
    grid->addWidget(ComboBox_Options, 0, 2, 1, 4);
    Label_Point1 = MakePasteButton(page, "Label_Point1", QString());
    int row = AddFirstPointRows(grid, 1, Label_Point1);
    // The form opens with the center option, so the first point's labels are renamed at once;
    // ComboBox_OptionsChange switches them between Cx and X1 later.
    Label_X1->setText(QStringLiteral("Cx"));
    Label_Y1->setText(QStringLiteral("Cy"));
    Label_Z1->setText(QStringLiteral("Cz"));
    Label_Radius = MakeLabel(page, "Label_Radius", QString());
    Edit_Radius = MakeEdit(page, "Edit_Radius", QStringLiteral("0"));
    // The row is passed first and then advanced, so the next group starts below the radius.
    AddValueRow(grid, row++, Label_Radius, Edit_Radius);
    Label_Point2 = MakeLabel(page, "Label_Point2", QString());
    row = AddPointRows(grid, row, Label_Point2, {&Label_X2, &Label_Y2, &Label_Z2},
                       {"Label_X2", "Label_Y2", "Label_Z2"},
                       {QStringLiteral("X2"), QStringLiteral("Y2"), QStringLiteral("Z2")},
                       {&Edit_X2, &Edit_Y2, &Edit_Z2}, {"Edit_X2", "Edit_Y2", "Edit_Z2"});
    Label_Point3 = MakeLabel(page, "Label_Point3", QString());
    row = AddPointRows(grid, row, Label_Point3, {&Label_X3, &Label_Y3, &Label_Z3},
                       {"Label_X3", "Label_Y3", "Label_Z3"},
                       {QStringLiteral("X3"), QStringLiteral("Y3"), QStringLiteral("Z3")},
                       {&Edit_X3, &Edit_Y3, &Edit_Z3}, {"Edit_X3", "Edit_Y3", "Edit_Z3"});
    grid->setRowStretch(row, 1);
    // Puts the page in the state of option 0, since the option handler does not run during
    // construction. A control added for the three points belongs in this list and in the one in
    // ComboBox_OptionsChange.
    SetShown({Label_Point2, Label_X2, Label_Y2, Label_Z2, Edit_X2, Edit_Y2, Edit_Z2, Label_Point3,
              Label_X3, Label_Y3, Label_Z3, Edit_X3, Edit_Y3, Edit_Z3},
             false);
    // BuildFramePages runs first, as an argument, and with true it returns the empty orientation
    // page that BuildOrientation then fills. FinishPages comes after that, when the controls of
    // all pages exist.
    BuildOrientation(*this, *this, BuildFramePages(true), form_);
    FinishPages();
    UpdateUnitCaptions();
    QObject::connect(ComboBox_Options, &QComboBox::activated, &form_,
                     [this](int) { ComboBox_OptionsChange(ComboBox_Options); });
}

void CircleForm::UpdateUnitCaptions()
{
    // The first caption depends on the option, so the current item is looked up again here; a
    // fixed text would be wrong for one of the two options after a change of unit.
    const bool points = ComboBox_Options->currentIndex() == 1;
    Label_Point1->setText(
        LengthUnitCaption(points ? QStringLiteral("First Point [") : QStringLiteral("Center [")));
    Label_Radius->setText(LengthUnitCaption(QStringLiteral("Radius [")));
    Label_Point2->setText(LengthUnitCaption(QStringLiteral("Second Point [")));
    Label_Point3->setText(LengthUnitCaption(QStringLiteral("Third Point [")));
    UpdateFrameCaptions();
}

void CircleForm::ComboBox_OptionsChange(QObject*)
{
    const int item = ComboBox_Options->currentIndex();
    if (item != 0 && item != 1)
        return;
    const bool points = item == 1;
    // Three points already fix the plane of the circle, so the orientation tab is hidden. Its
    // edits keep their texts and reappear with them when the center option is chosen again.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetOrientation), !points);
    Label_Point1->setText(
        LengthUnitCaption(points ? QStringLiteral("First Point [") : QStringLiteral("Center [")));
    Label_X1->setText(points ? QStringLiteral("X1") : QStringLiteral("Cx"));
    Label_Y1->setText(points ? QStringLiteral("Y1") : QStringLiteral("Cy"));
    Label_Z1->setText(points ? QStringLiteral("Z1") : QStringLiteral("Cz"));
    SetShown({Label_Radius, Edit_Radius}, !points);
    SetShown({Label_Point2, Label_X2, Label_Y2, Label_Z2, Edit_X2, Edit_Y2, Edit_Z2, Label_Point3,
              Label_X3, Label_Y3, Label_Z3, Edit_X3, Edit_Y3, Edit_Z3},
             points);
}

// Collects every edit, visible or not, and leaves the choice to CircleDefinition. Since its check
// reads all nine point texts, a text that is no number in a hidden row still throws
// ConversionError with the center option.
CircleTexts CircleForm::GeometryTexts() const
{
    CircleTexts t;
    t.option = ComboBox_Options->currentIndex();
    t.direction = RadioGroup_Direction->ItemIndex();
    t.points = {Edit_X1->text(), Edit_Y1->text(), Edit_Z1->text(), Edit_X2->text(), Edit_Y2->text(),
                Edit_Z2->text(), Edit_X3->text(), Edit_Y3->text(), Edit_Z3->text()};
    t.radius = Edit_Radius->text();
    t.theta = Edit_Theta->text();
    t.phi = Edit_Phi->text();
    t.normal = {Edit_Nx->text(), Edit_Ny->text(), Edit_Nz->text()};
    t.rotation = Edit_RotAngle->text();
    return t;
}

std::unique_ptr<CurveDefinition> CircleForm::MakeDefinition() const
{
    return std::make_unique<CircleDefinition>(GeometryTexts(), LengthFactor());
}

// A wire that is not a Circle is ignored before any control changes. Otherwise the shared pages
// are filled, then the geometry texts are worked out from the wire and the current edits, and last
// the controls are set.
void CircleForm::FillFromWire(const Wire& wire)
{
    const auto* circle = dynamic_cast<const Circle*>(&wire);
    if (!circle)
        return;
    FillFrameFromWire(wire);
    const CircleTexts t = CircleTextsFromWire(*circle, LengthFactor(), GeometryTexts());
    ComboBox_Options->setCurrentIndex(t.option);
    RadioGroup_Direction->SetItemIndex(t.direction);
    // Both handlers are called directly after the indices are set, so the visible controls fit the
    // wire without relying on signals. Leaving these calls out could show the edits of the
    // previous option.
    ComboBox_OptionsChange();
    RadioGroup_DirectionClick();
    WriteEdits({Edit_X1, Edit_Y1, Edit_Z1, Edit_X2, Edit_Y2, Edit_Z2, Edit_X3, Edit_Y3, Edit_Z3},
               t.points.data());
    Edit_Radius->setText(t.radius);
    Edit_Phi->setText(t.phi);
    Edit_Theta->setText(t.theta);
    WriteEdits({Edit_Nx, Edit_Ny, Edit_Nz}, t.normal.data());
    Edit_RotAngle->setText(t.rotation);
}

// ---------------------------------------------------------------------------
// Helix
// ---------------------------------------------------------------------------

HelixForm::HelixForm(QDialog& form) : CurveFrame(form)
{
    QGridLayout* grid = BuildPages(QStringLiteral("Helix"));
    QWidget* page = TabSheet1;
    Label_Options = MakeLabel(page, "Label_Options", QStringLiteral("Options:"));
    ComboBox_Options = new QComboBox(page);
    ComboBox_Options->setObjectName(QStringLiteral("ComboBox_Options"));
    // Item 0 uses the edits for radius, pitch and turns together with the orientation tab; item 1
    // uses a second point with a radius, turns and rotation of its own.
    ComboBox_Options->addItems({QStringLiteral("Start - Radius - Pitch - Turns"),
                                QStringLiteral("Start - End - Radius - Turns")});
    tabOrder_.push_back(ComboBox_Options);
    grid->addWidget(Label_Options, 0, 0, 1, 2);
    grid->addWidget(ComboBox_Options, 0, 2, 1, 4);
    Label_Point1 = MakePasteButton(page, "Label_Point1", QString());
    int row = AddFirstPointRows(grid, 1, Label_Point1);
    Label_Radius = MakeLabel(page, "Label_Radius", QString());
    Edit_Radius = MakeEdit(page, "Edit_Radius", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Radius, Edit_Radius);
    Label_Pitch = MakeLabel(page, "Label_Pitch", QString());
    Edit_Pitch = MakeEdit(page, "Edit_Pitch", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Pitch, Edit_Pitch);
    Label_Turns = MakeLabel(page, "Label_Turns", QStringLiteral("Number of Turns"));
    Edit_Turns = MakeEdit(page, "Edit_Turns", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Turns, Edit_Turns);
    Label_Point2 = MakeLabel(page, "Label_Point2", QString());
    row = AddPointRows(grid, row, Label_Point2, {&Label_X2, &Label_Y2, &Label_Z2},
                       {"Label_X2", "Label_Y2", "Label_Z2"},
                       {QStringLiteral("X2"), QStringLiteral("Y2"), QStringLiteral("Z2")},
                       {&Edit_X2, &Edit_Y2, &Edit_Z2}, {"Edit_X2", "Edit_Y2", "Edit_Z2"});
    // The second option has separate edits for values the first one has too. Each option so keeps
    // its own input: a radius typed for one does not appear in the other, and GeometryTexts passes
    // both on as `radius` and `radius2`.
    Label_Radius2 = MakeLabel(page, "Label_Radius2", QString());
    Edit_Radius2 = MakeEdit(page, "Edit_Radius2", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Radius2, Edit_Radius2);
    Label_Turns2 = MakeLabel(page, "Label_Turns2", QStringLiteral("Number of Turns"));
    Edit_Turns2 = MakeEdit(page, "Edit_Turns2", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Turns2, Edit_Turns2);
    // The rotation of the second option sits on the geometry page because the orientation tab is
    // hidden while that option is chosen.
    Label_RotAngle2 = MakeLabel(page, "Label_RotAngle2", QStringLiteral("Rotation Angle [deg]"));
    Edit_RotAngle2 = MakeEdit(page, "Edit_RotAngle2", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_RotAngle2, Edit_RotAngle2);
    grid->setRowStretch(row, 1);
    // Hides the group of the second option to match the initial item 0. It is the same list that
    // ComboBox_OptionsChange shows or hides, and the two have to stay equal.
    SetShown({Label_Point2, Label_X2, Label_Y2, Label_Z2, Edit_X2, Edit_Y2, Edit_Z2, Label_Radius2,
              Edit_Radius2, Label_Turns2, Edit_Turns2, Label_RotAngle2, Edit_RotAngle2},
             false);
    BuildOrientation(*this, *this, BuildFramePages(true), form_);
    FinishPages();
    UpdateUnitCaptions();
    QObject::connect(ComboBox_Options, &QComboBox::activated, &form_,
                     [this](int) { ComboBox_OptionsChange(ComboBox_Options); });
}

// Both radius labels are set although one is hidden, so a later change of option needs no new
// captions. The labels for turns and rotation carry no length unit and are left out.
void HelixForm::UpdateUnitCaptions()
{
    Label_Point1->setText(LengthUnitCaption(QStringLiteral("Start Point [")));
    Label_Radius->setText(LengthUnitCaption(QStringLiteral("Radius [")));
    Label_Pitch->setText(LengthUnitCaption(QStringLiteral("Pitch [")));
    Label_Point2->setText(LengthUnitCaption(QStringLiteral("End Point [")));
    Label_Radius2->setText(LengthUnitCaption(QStringLiteral("Radius [")));
    UpdateFrameCaptions();
}

void HelixForm::ComboBox_OptionsChange(QObject*)
{
    const int item = ComboBox_Options->currentIndex();
    if (item != 0 && item != 1)
        return;
    // The axis follows from the two end points in this option, so the orientation tab goes away.
    // The first point stays visible because both options begin with it.
    const bool ends = item == 1;
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetOrientation), !ends);
    SetShown({Label_Radius, Edit_Radius, Label_Pitch, Edit_Pitch, Label_Turns, Edit_Turns}, !ends);
    SetShown({Label_Point2, Label_X2, Label_Y2, Label_Z2, Edit_X2, Edit_Y2, Edit_Z2, Label_Radius2,
              Edit_Radius2, Label_Turns2, Edit_Turns2, Label_RotAngle2, Edit_RotAngle2},
             ends);
}

HelixTexts HelixForm::GeometryTexts() const
{
    HelixTexts t;
    t.option = ComboBox_Options->currentIndex();
    // The index of the radio group goes straight into the direction: 0 selects the angles and 1
    // the axis vector in HelixDefinition.
    t.direction = RadioGroup_Direction->ItemIndex();
    t.p1 = FirstPointTexts();
    t.radius = Edit_Radius->text();
    t.pitch = Edit_Pitch->text();
    t.turns = Edit_Turns->text();
    t.p2 = {Edit_X2->text(), Edit_Y2->text(), Edit_Z2->text()};
    t.radius2 = Edit_Radius2->text();
    t.turns2 = Edit_Turns2->text();
    t.rotation2 = Edit_RotAngle2->text();
    t.theta = Edit_Theta->text();
    t.phi = Edit_Phi->text();
    t.axis = {Edit_Nx->text(), Edit_Ny->text(), Edit_Nz->text()};
    t.rotation = Edit_RotAngle->text();
    return t;
}

std::unique_ptr<CurveDefinition> HelixForm::MakeDefinition() const
{
    return std::make_unique<HelixDefinition>(GeometryTexts(), LengthFactor());
}

// The wire fills the texts of its own option, while those of the other option come from the
// current edits and are written back unchanged. Anything typed there survives showing a wire for
// Modify.
void HelixForm::FillFromWire(const Wire& wire)
{
    const auto* helix = dynamic_cast<const Helix*>(&wire);
    if (!helix)
        return;
    FillFrameFromWire(wire);
    const HelixTexts t = HelixTextsFromWire(*helix, LengthFactor(), GeometryTexts());
    ComboBox_Options->setCurrentIndex(t.option);
    RadioGroup_Direction->SetItemIndex(t.direction);
    // Run after the indices are set, so the tab and both groups of edits are shown for the wire's
    // mode and not for the one chosen before.
    ComboBox_OptionsChange();
    RadioGroup_DirectionClick();
    WriteEdits({Edit_X1, Edit_Y1, Edit_Z1}, t.p1.data());
    Edit_Radius->setText(t.radius);
    Edit_Pitch->setText(t.pitch);
    Edit_Turns->setText(t.turns);
    WriteEdits({Edit_X2, Edit_Y2, Edit_Z2}, t.p2.data());
    Edit_Radius2->setText(t.radius2);
    Edit_Turns2->setText(t.turns2);
    Edit_RotAngle2->setText(t.rotation2);
    Edit_Phi->setText(t.phi);
    Edit_Theta->setText(t.theta);
    WriteEdits({Edit_Nx, Edit_Ny, Edit_Nz}, t.axis.data());
    Edit_RotAngle->setText(t.rotation);
}

// ---------------------------------------------------------------------------
// Spirals
// ---------------------------------------------------------------------------

SpiralForm::SpiralForm(QDialog& form, bool logarithmic) : CurveFrame(form), log_(logarithmic)
{
    // The spirals have a single definition, so there is no option list and the first point starts
    // in row 0. Apart from the title, both kinds get the same controls.
    QGridLayout* grid = BuildPages(logarithmic ? QStringLiteral("Logarithmic Spiral")
                                               : QStringLiteral("Archimedean Spiral"));
    QWidget* page = TabSheet1;
    Label_StartPoint = MakePasteButton(page, "Label_StartPoint", QString());
    int row = AddFirstPointRows(grid, 0, Label_StartPoint);
    Label_Radius = MakeLabel(page, "Label_Radius", QString());
    Edit_Radius = MakeEdit(page, "Edit_Radius", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Radius, Edit_Radius);
    Label_Pitch = MakeLabel(page, "Label_Pitch", QString());
    Edit_Pitch = MakeEdit(page, "Edit_Pitch", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Pitch, Edit_Pitch);
    Label_Turns = MakeLabel(page, "Label_Turns", QStringLiteral("Number of Turns"));
    Edit_Turns = MakeEdit(page, "Edit_Turns", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Turns, Edit_Turns);
    Label_Orientation =
        MakeLabel(page, "Label_Orientation", QStringLiteral("Orientation Angles [deg]"));
    grid->addWidget(Label_Orientation, row++, 0, 1, 6);
    Label_Theta = MakeLabel(page, "Label_Theta", QStringLiteral("Theta"));
    Edit_Theta = MakeEdit(page, "Edit_Theta", QStringLiteral("0"));
    Label_Phi = MakeLabel(page, "Label_Phi", QStringLiteral("Phi"));
    Edit_Phi = MakeEdit(page, "Edit_Phi", QStringLiteral("0"));
    // Theta and phi share one row in four columns; only the last call advances `row`, so adding a
    // widget after it would put it on the next line.
    grid->addWidget(Label_Theta, row, 0, Qt::AlignRight);
    grid->addWidget(Edit_Theta, row, 1);
    grid->addWidget(Label_Phi, row, 2, Qt::AlignRight);
    grid->addWidget(Edit_Phi, row++, 3);
    Label_RotAngle = MakeLabel(page, "Label_RotAngle", QStringLiteral("Rotation Angle [deg]"));
    Edit_RotAngle = MakeEdit(page, "Edit_RotAngle", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_RotAngle, Edit_RotAngle);
    grid->setRowStretch(row, 1);
    // With false no orientation page is requested, because the angles are already on the geometry
    // page.
    BuildFramePages(false);
    FinishPages();
    UpdateUnitCaptions();
}

void SpiralForm::UpdateUnitCaptions()
{
    Label_StartPoint->setText(LengthUnitCaption(QStringLiteral("Start Point [")));
    Label_Radius->setText(LengthUnitCaption(QStringLiteral("Start Radius [")));
    // The logarithmic spiral calls its pitch a start pitch, in line with the wording of the
    // messages in SpiralDefinition.
    Label_Pitch->setText(
        LengthUnitCaption(log_ ? QStringLiteral("Start Pitch [") : QStringLiteral("Pitch [")));
    UpdateFrameCaptions();
}

SpiralTexts SpiralForm::GeometryTexts() const
{
    SpiralTexts t;
    t.p1 = FirstPointTexts();
    t.radius = Edit_Radius->text();
    t.pitch = Edit_Pitch->text();
    t.turns = Edit_Turns->text();
    t.theta = Edit_Theta->text();
    t.phi = Edit_Phi->text();
    t.rotation = Edit_RotAngle->text();
    return t;
}

std::unique_ptr<CurveDefinition> SpiralForm::MakeDefinition() const
{
    // `log_` is passed on so that the definition applies the right checks and makes the right
    // class of wire; the texts are the same for both kinds.
    return std::make_unique<SpiralDefinition>(log_, GeometryTexts(), LengthFactor());
}

void SpiralForm::FillFromWire(const Wire& wire)
{
    const auto* spiral = dynamic_cast<const SpiralCurve*>(&wire);
    // Both spirals derive from SpiralCurve, so the cast alone would let a logarithmic wire into
    // the Archimedean form. The kind is compared as well, and a wire of the other kind leaves the
    // form unchanged.
    const std::int32_t kind = log_ ? WireKind::Logspiral : WireKind::Archspiral;
    if (!spiral || wire.Kind != kind)
        return;
    FillFrameFromWire(wire);
    // Every text of SpiralTexts is replaced from the wire, so nothing of the current edits remains
    // on the geometry page.
    const SpiralTexts t = SpiralTextsFromWire(*spiral, LengthFactor(), GeometryTexts());
    WriteEdits({Edit_X1, Edit_Y1, Edit_Z1}, t.p1.data());
    Edit_Radius->setText(t.radius);
    Edit_Pitch->setText(t.pitch);
    Edit_Turns->setText(t.turns);
    Edit_Phi->setText(t.phi);
    Edit_Theta->setText(t.theta);
    Edit_RotAngle->setText(t.rotation);
}

// ---------------------------------------------------------------------------
// Tapered line
// ---------------------------------------------------------------------------

TaperLineForm::TaperLineForm(QDialog& form) : TaperFrame(form)
{
    // Follows the same order as the plain curve forms, but on the taper frame, whose
    // BuildFramePages takes no argument for an orientation page.
    QGridLayout* grid = BuildPages(QStringLiteral("Tapered Line"));
    QWidget* page = TabSheet1;
    Label_From = MakePasteButton(page, "Label_From", QString());
    int row = AddFirstPointRows(grid, 0, Label_From);
    Label_To = MakeLabel(page, "Label_To", QString());
    row = AddPointRows(grid, row, Label_To, {&Label_X2, &Label_Y2, &Label_Z2},
                       {"Label_X2", "Label_Y2", "Label_Z2"},
                       {QStringLiteral("X2"), QStringLiteral("Y2"), QStringLiteral("Z2")},
                       {&Edit_X2, &Edit_Y2, &Edit_Z2}, {"Edit_X2", "Edit_Y2", "Edit_Z2"});
    grid->setRowStretch(row, 1);
    BuildFramePages();
    FinishPages();
    UpdateUnitCaptions();
}

void TaperLineForm::UpdateUnitCaptions()
{
    Label_From->setText(LengthUnitCaption(QStringLiteral("From Point [")));
    Label_To->setText(LengthUnitCaption(QStringLiteral("To Point [")));
    UpdateFrameCaptions();
}

// Hands over a TaperCurve where the plain forms hand over a CurveDefinition. The texts are copied
// unread and MakeTaperLine gets the length factor with them.
std::unique_ptr<TaperCurve> TaperLineForm::MakeCurve() const
{
    TaperLineTexts t;
    t.p1 = FirstPointTexts();
    t.p2 = {Edit_X2->text(), Edit_Y2->text(), Edit_Z2->text()};
    return MakeTaperLine(t, LengthFactor());
}

// ---------------------------------------------------------------------------
// Tapered quadratic and arc
// ---------------------------------------------------------------------------

TaperThreePointForm::TaperThreePointForm(QDialog& form, bool arc) : TaperFrame(form), arc_(arc)
{
    // Arc and quadratic differ only in the title here and in the curve made by MakeCurve. There is
    // no choice of definition, so the point rows begin at 0 and their captions do not change with
    // an option.
    QGridLayout* grid =
        BuildPages(arc ? QStringLiteral("Tapered Arc") : QStringLiteral("Tapered Quadratic"));
    QWidget* page = TabSheet1;
    Label_Point1 = MakePasteButton(page, "Label_Point1", QString());
    int row = AddFirstPointRows(grid, 0, Label_Point1);
    Label_Point2 = MakeLabel(page, "Label_Point2", QString());
    row = AddPointRows(grid, row, Label_Point2, {&Label_X2, &Label_Y2, &Label_Z2},
                       {"Label_X2", "Label_Y2", "Label_Z2"},
                       {QStringLiteral("X2"), QStringLiteral("Y2"), QStringLiteral("Z2")},
                       {&Edit_X2, &Edit_Y2, &Edit_Z2}, {"Edit_X2", "Edit_Y2", "Edit_Z2"});
    Label_Point3 = MakeLabel(page, "Label_Point3", QString());
    row = AddPointRows(grid, row, Label_Point3, {&Label_X3, &Label_Y3, &Label_Z3},
                       {"Label_X3", "Label_Y3", "Label_Z3"},
                       {QStringLiteral("X3"), QStringLiteral("Y3"), QStringLiteral("Z3")},
                       {&Edit_X3, &Edit_Y3, &Edit_Z3}, {"Edit_X3", "Edit_Y3", "Edit_Z3"});
    grid->setRowStretch(row, 1);
    BuildFramePages();
    FinishPages();
    UpdateUnitCaptions();
}

void TaperThreePointForm::UpdateUnitCaptions()
{
    Label_Point1->setText(LengthUnitCaption(QStringLiteral("Start Point [")));
    Label_Point2->setText(LengthUnitCaption(QStringLiteral("Second Point [")));
    Label_Point3->setText(LengthUnitCaption(QStringLiteral("End Point [")));
    UpdateFrameCaptions();
}

std::unique_ptr<TaperCurve> TaperThreePointForm::MakeCurve() const
{
    TaperThreePointTexts t;
    // The same order as in ThreePointForm, X1 to Z3, three texts to a point.
    t.points = {Edit_X1->text(), Edit_Y1->text(), Edit_Z1->text(), Edit_X2->text(), Edit_Y2->text(),
                Edit_Z2->text(), Edit_X3->text(), Edit_Y3->text(), Edit_Z3->text()};
    // Both kinds take identical texts, so `arc_` decides only which function builds the curve.
    return arc_ ? MakeTaperArc(t, LengthFactor()) : MakeTaperQuadratic(t, LengthFactor());
}

// ---------------------------------------------------------------------------
// Tapered circle, helix and spirals
// ---------------------------------------------------------------------------

namespace {

// The switch has no default, which lets a compiler warn when a new kind is added without a title.
// The empty string after it covers a value outside the enumeration.
QString RoundCaption(TaperRound kind)
{
    switch (kind) {
    case TaperRound::Circle:
        return QStringLiteral("Tapered Circle");
    case TaperRound::Helix:
        return QStringLiteral("Tapered Helix");
    case TaperRound::ArchSpiral:
        return QStringLiteral("Tapered Arch. Spiral");
    case TaperRound::LogSpiral:
        return QStringLiteral("Tapered Log. Spiral");
    }
    return QString();
}

}  // namespace

// One constructor lays out four kinds of curve. Controls that a kind does not use are not created
// at all, rather than hidden, so the other methods must go by `kind_` or test the pointer before
// using them. The circle has neither pitch nor turns; the helix and the spirals have both.
TaperRoundForm::TaperRoundForm(QDialog& form, TaperRound kind) : TaperFrame(form), kind_(kind)
{
    QGridLayout* grid = BuildPages(RoundCaption(kind));
    QWidget* page = TabSheet1;
    const bool spiral = kind == TaperRound::ArchSpiral || kind == TaperRound::LogSpiral;
    // The same button gets a different object name and member for the spirals, and only that one
    // of the two members is assigned. UpdateUnitCaptions has to pick the matching one by kind.
    QToolButton* paste = MakePasteButton(page, spiral ? "Label_StartPoint" : "Label_Point1", {});
    (spiral ? Label_StartPoint : Label_Point1) = paste;
    int row = AddFirstPointRows(grid, 0, paste);
    if (kind == TaperRound::Circle) {
        Label_X1->setText(QStringLiteral("Cx"));
        Label_Y1->setText(QStringLiteral("Cy"));
        Label_Z1->setText(QStringLiteral("Cz"));
    }
    Label_Radius = MakeLabel(page, "Label_Radius", QString());
    Edit_Radius = MakeEdit(page, "Edit_Radius", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_Radius, Edit_Radius);
    if (kind != TaperRound::Circle) {
        Label_Pitch = MakeLabel(page, "Label_Pitch", QString());
        Edit_Pitch = MakeEdit(page, "Edit_Pitch", QStringLiteral("0"));
        AddValueRow(grid, row++, Label_Pitch, Edit_Pitch);
    }
    // The helix has its turns directly below the pitch, while the spirals get theirs below the
    // angles further down. The two branches exclude each other, so Edit_Turns is made at most
    // once.
    if (kind == TaperRound::Helix) {
        Label_Turns = MakeLabel(page, "Label_Turns", QStringLiteral("Number of Turns"));
        Edit_Turns = MakeEdit(page, "Edit_Turns", QStringLiteral("0"));
        AddValueRow(grid, row++, Label_Turns, Edit_Turns);
    }
    // The heading stands above the angles for the circle and the spirals. For the spirals it
    // already names the unit, so their theta and phi labels leave out "[deg]".
    if (kind != TaperRound::Helix) {
        Label_Orientation = MakeLabel(page, "Label_Orientation",
                                      spiral ? QStringLiteral("Orientation Angles [deg]")
                                             : QStringLiteral("Orientation:"));
        grid->addWidget(Label_Orientation, row++, 0, 1, 6);
    }
    Label_Theta = MakeLabel(page, "Label_Theta",
                            spiral ? QStringLiteral("Theta") : QStringLiteral("Theta [deg]"));
    Edit_Theta = MakeEdit(page, "Edit_Theta", QStringLiteral("0"));
    Label_Phi =
        MakeLabel(page, "Label_Phi", spiral ? QStringLiteral("Phi") : QStringLiteral("Phi [deg]"));
    Edit_Phi = MakeEdit(page, "Edit_Phi", QStringLiteral("0"));
    // The spirals put both angles side by side in one row and advance `row` with the last widget;
    // the circle and the helix give each angle a row of its own.
    if (spiral) {
        grid->addWidget(Label_Theta, row, 0, Qt::AlignRight);
        grid->addWidget(Edit_Theta, row, 1);
        grid->addWidget(Label_Phi, row, 2, Qt::AlignRight);
        grid->addWidget(Edit_Phi, row++, 3);
        Label_Turns = MakeLabel(page, "Label_Turns", QStringLiteral("Number of Turns"));
        Edit_Turns = MakeEdit(page, "Edit_Turns", QStringLiteral("0"));
        AddValueRow(grid, row++, Label_Turns, Edit_Turns);
    } else {
        AddValueRow(grid, row++, Label_Theta, Edit_Theta);
        AddValueRow(grid, row++, Label_Phi, Edit_Phi);
    }
    Label_RotAngle = MakeLabel(page, "Label_RotAngle", QStringLiteral("Rotation Angle [deg]"));
    Edit_RotAngle = MakeEdit(page, "Edit_RotAngle", QStringLiteral("0"));
    AddValueRow(grid, row++, Label_RotAngle, Edit_RotAngle);
    grid->setRowStretch(row, 1);
    BuildFramePages();
    FinishPages();
    // Comes last because it writes to the labels made above, which differ with the kind.
    UpdateUnitCaptions();
}

void TaperRoundForm::UpdateUnitCaptions()
{
    // Each case touches only the labels the constructor made for that kind. The circle has no
    // pitch label, and the spirals use Label_StartPoint in place of Label_Point1, so moving a line
    // out of its case could reach a label that was not created.
    switch (kind_) {
    case TaperRound::Circle:
        Label_Point1->setText(LengthUnitCaption(QStringLiteral("Center [")));
        Label_Radius->setText(LengthUnitCaption(QStringLiteral("Radius [")));
        break;
    case TaperRound::Helix:
        Label_Point1->setText(LengthUnitCaption(QStringLiteral("Start Point [")));
        Label_Radius->setText(LengthUnitCaption(QStringLiteral("Radius [")));
        Label_Pitch->setText(LengthUnitCaption(QStringLiteral("Pitch [")));
        break;
    case TaperRound::ArchSpiral:
    case TaperRound::LogSpiral:
        Label_StartPoint->setText(LengthUnitCaption(QStringLiteral("Start Point [")));
        Label_Radius->setText(LengthUnitCaption(QStringLiteral("Start Radius [")));
        Label_Pitch->setText(LengthUnitCaption(kind_ == TaperRound::LogSpiral
                                                   ? QStringLiteral("Start Pitch [")
                                                   : QStringLiteral("Pitch [")));
        break;
    }
    UpdateFrameCaptions();
}

std::unique_ptr<TaperCurve> TaperRoundForm::MakeCurve() const
{
    TaperRoundTexts t;
    t.p1 = FirstPointTexts();
    t.radius = Edit_Radius->text();
    // The edits for pitch and turns exist only for some kinds, so the pointers are tested first.
    // For a circle both fields keep the default text of TaperRoundTexts.
    if (Edit_Pitch)
        t.pitch = Edit_Pitch->text();
    if (Edit_Turns)
        t.turns = Edit_Turns->text();
    t.theta = Edit_Theta->text();
    t.phi = Edit_Phi->text();
    t.rotation = Edit_RotAngle->text();
    // The kind goes along with the texts, since the texts alone do not tell which of the four
    // curves they describe.
    return MakeTaperRound(kind_, t, LengthFactor());
}
