/*
 * Builds the pages and buttons shared by the surface shape dialogs, checks what was typed and
 * turns it into wires of the model. The constructor makes the common fields, and the Add functions
 * then put the shape's own rows on the geometry page. Reading goes from the number check through
 * the single-value readers and CheckAndReadAttributes to Finish, which alone changes the model. A
 * refused value shows a message, brings up the page concerned and returns false, so the dialog
 * stays open. Fields that a kind of surface lacks are told by their null pointers.
 */
#include "dialogs/shapes/SurfaceFrame.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "widgets/ImageLists.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <numbers>

ShapeDialogsHostHooks ShapeDialogsHost;

// Calling an empty std::function throws, so a hook nobody has set is skipped here.
void CallHook(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

namespace {

// The six cross-section pictures, painted once.
const TImageList& SectionPictures()
{
    // The list is made on the first call, because pixmaps need a running application. It is never
    // deleted, so no pixmap is destroyed after the application has gone.
    static TImageList* list = [] {
        auto* l = new TImageList(89, 65);
        PaintSectionPictures(*l);
        return l;
    }();
    return *list;
}

QString RadiusUnit() { return QString::fromLatin1(AppSettings.RadiusUnitText); }

QLineEdit* MakeFrameEdit(QWidget* parent, const char* name, const QString& text, int width = 60)
{
    QLineEdit* e = MakeEdit(parent, name, text);
    e->setFixedWidth(width);
    return e;
}

}  // namespace

SurfaceFrame::SurfaceFrame(TDialogForm* form, Kind kind, const QString& shape,
                           const char* facet1Name, const QString& facet1Default,
                           const char* facet2Name, const QString& facet2Default)
    : Form(form), FrameKind(kind)
{
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* outer = new QVBoxLayout(form);
    PageControl1 = new TPageControl(form);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    // Geometry tab: the form adds its rows.
    TabSheet1 = new QWidget;
    PageControl1->addTab(TabSheet1, shape);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    GeometryGrid = new QGridLayout(TabSheet1);
    // This row takes grid row 0 before the form adds its own rows. Item 0 must remain the curved
    // choice, since Curved tests for that index.
    if (kind == Kind::Rotational) {
        GeometryGrid->addWidget(MakeLabel(TabSheet1, "Label_Options", QStringLiteral("Options:")),
                                0, 0);
        ComboBox_Options = new QComboBox(TabSheet1);
        ComboBox_Options->setObjectName(QStringLiteral("ComboBox_Options"));
        ComboBox_Options->addItems(
            {QStringLiteral("Curved segments"), QStringLiteral("Straight segments")});
        ComboBox_Options->setCurrentIndex(0);
        GeometryGrid->addWidget(ComboBox_Options, 0, 1, 1, 4);
    }

    // Attributes.
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet2, QStringLiteral("Attributes"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* attributes = new QGridLayout(TabSheet2);
    int row = 0;
    attributes->addWidget(MakeLabel(TabSheet2, "Label_Facets", QStringLiteral("Number of Facets")),
                          row, 0);
    auto* facets = new QHBoxLayout;
    attributes->addLayout(facets, row++, 1);
    FacetEdit1 = MakeFrameEdit(TabSheet2, facet1Name, facet1Default, 50);
    FacetEdit2 = MakeFrameEdit(TabSheet2, facet2Name, facet2Default, 50);
    facets->addWidget(FacetEdit1);
    facets->addWidget(MakeLabel(TabSheet2, nullptr, QStringLiteral("x")));
    facets->addWidget(FacetEdit2);
    facets->addStretch();
    // A patch has no segment field: Edit_Nseg is made only in the other branch, and
    // CheckAndReadAttributes then uses one segment per wire.
    if (kind == Kind::Patch) {
        Label3 = MakeLabel(TabSheet2, "Label3",
                           QStringLiteral("Set 0x0 to auto-calculate the number of facets"));
        attributes->addWidget(Label3, row++, 0, 1, 2);
    } else {
        attributes->addWidget(
            MakeLabel(TabSheet2, "Label_Segments", QStringLiteral("Segments per Wire")), row, 0);
        Edit_Nseg = MakeFrameEdit(TabSheet2, "Edit_Nseg", QStringLiteral("0"), 50);
        attributes->addWidget(Edit_Nseg, row++, 1);
    }
    attributes->addWidget(MakeLabel(TabSheet2, "Label_Section", QStringLiteral("Cross Section")),
                          row, 0);
    ComboBox_Section = new QComboBox(TabSheet2);
    ComboBox_Section->setObjectName(QStringLiteral("ComboBox_Section"));
    // The same index means different sections in the two lists: item 1 is Rectangular for a patch
    // but Flat otherwise. Section translates the index back, so a change of order here needs the
    // same change there.
    if (kind == Kind::Patch)
        ComboBox_Section->addItems({QStringLiteral("Flat"), QStringLiteral("Rectangular")});
    else
        ComboBox_Section->addItems(
            {QStringLiteral("Circular"), QStringLiteral("Flat"), QStringLiteral("Rectangular")});
    attributes->addWidget(ComboBox_Section, row++, 1);
    auto* panel = new QFrame(TabSheet2);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(89, 65);
    panelLayout->addWidget(Image1);
    // The picture spans three grid rows beside the size fields: radius in the first, thickness in
    // the second. The note on 'w' therefore goes to row + 3, below the picture.
    attributes->addWidget(panel, row, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    // A patch offers no circular section, so it gets no radius field. Label_r1 and Edit_r1 are
    // made together, and testing one of them is enough.
    if (kind != Kind::Patch) {
        Label_r1 = MakeLabel(TabSheet2, "Label_r1", QString());
        Edit_r1 = MakeFrameEdit(TabSheet2, "Edit_r1", QStringLiteral("0"));
        auto* r1 = new QHBoxLayout;
        attributes->addLayout(r1, row, 1);
        r1->addWidget(Label_r1);
        r1->addWidget(Edit_r1);
        r1->addStretch();
    }
    Label_r2 = MakeLabel(TabSheet2, "Label_r2", QString());
    Edit_r2 = MakeFrameEdit(TabSheet2, "Edit_r2", QStringLiteral("0"));
    auto* r2 = new QHBoxLayout;
    attributes->addLayout(r2, row + 1, 1);
    r2->addWidget(Label_r2);
    r2->addWidget(Edit_r2);
    r2->addStretch();
    Label_w = MakeLabel(TabSheet2, kind == Kind::Patch ? "Label1" : "Label_w",
                        QStringLiteral("Auto-calculated 'w' for solid surface"));
    attributes->addWidget(Label_w, row + 3, 0, 1, 2);
    attributes->setRowStretch(row + 4, 1);
    attributes->setColumnStretch(1, 1);

    // Materials.
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet3, QStringLiteral("Materials"));
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto* materials = new QVBoxLayout(TabSheet3);
    materials->addWidget(
        MakeLabel(TabSheet3, "Label_res", QStringLiteral(" Wire Resistivity  [Ohm m]")));
    auto* res = new QHBoxLayout;
    materials->addLayout(res);
    ComboBox_res = new QComboBox(TabSheet3);
    ComboBox_res->setObjectName(QStringLiteral("ComboBox_res"));
    ComboBox_res->addItems(ConductorMaterialItems());
    ComboBox_res->setCurrentIndex(1);
    Edit_res = MakeFrameEdit(TabSheet3, "Edit_res", QStringLiteral("0"), 90);
    res->addWidget(ComboBox_res);
    res->addWidget(Edit_res);
    res->addStretch();
    GroupBox_Coating = new QGroupBox(QStringLiteral(" Wire Coating "), TabSheet3);
    GroupBox_Coating->setObjectName(QStringLiteral("GroupBox_Coating"));
    auto* coating = new QGridLayout(GroupBox_Coating);
    coating->addWidget(
        MakeLabel(GroupBox_Coating, "Label_Permittivity", QStringLiteral("Relative Permittivity")),
        0, 0);
    coating->addWidget(MakeLabel(GroupBox_Coating, "Label_eps", QString::fromUtf8("\u03b5")), 0, 1);
    Edit_eps = MakeFrameEdit(GroupBox_Coating, "Edit_eps", QStringLiteral("1"));
    coating->addWidget(Edit_eps, 0, 2);
    coating->addWidget(
        MakeLabel(GroupBox_Coating, "Label_Permeability", QStringLiteral("Relative Permeability")),
        1, 0);
    coating->addWidget(MakeLabel(GroupBox_Coating, "Label_mu", QString::fromUtf8("\u03bc")), 1, 1);
    Edit_mu = MakeFrameEdit(GroupBox_Coating, "Edit_mu", QStringLiteral("1"));
    coating->addWidget(Edit_mu, 1, 2);
    Label_Thickness = MakeLabel(GroupBox_Coating, "Label_Thickness", QString());
    coating->addWidget(Label_Thickness, 2, 0, 1, 2);
    Edit_Thickness = MakeFrameEdit(GroupBox_Coating, "Edit_Thickness", QStringLiteral("0"));
    coating->addWidget(Edit_Thickness, 2, 2);
    materials->addWidget(GroupBox_Coating);
    materials->addStretch();

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch();
    Button_OK = new QPushButton(QStringLiteral("OK"), form);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), form);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex. Code
    // that sets an index must call the matching change function itself, as the end of this
    // constructor does for the section.
    QObject::connect(ComboBox_Section, QOverload<int>::of(&QComboBox::activated), form,
                     [this](int) { ComboBox_SectionChange(); });
    QObject::connect(ComboBox_res, QOverload<int>::of(&QComboBox::activated), form,
                     [this](int) { ComboBox_resChange(); });
    QObject::connect(Button_Cancel, &QPushButton::clicked, form, [this] { Button_CancelClick(); });

    ComboBox_Section->setCurrentIndex(0);
    // This has to run before UpdateUnitCaptions, which looks at whether the thickness label is
    // hidden.
    ComboBox_SectionChange();
    UpdateUnitCaptions();
}

// Adds a label row and, below it, a row of captioned edits, and returns the label so that its text
// can be set later. The captions, defaults and edits lists are indexed by the position in names,
// so each needs at least as many entries. Every created edit is stored through the pointer given
// for it.
QLabel* SurfaceFrame::AddPointRow(const char* labelName, const QStringList& captions,
                                  const QStringList& names, const QStringList& defaults,
                                  std::vector<QLineEdit**> edits)
{
    // New rows go below what the grid already holds. With only the Options row present, rowCount
    // is 1, so the label lands in row 1 and the edits in row 2.
    const int row = GeometryGrid->rowCount();
    QLabel* label = MakeLabel(TabSheet1, labelName, QString());
    GeometryGrid->addWidget(label, row, 0, 1, 6);
    auto* line = new QHBoxLayout;
    GeometryGrid->addLayout(line, row + 1, 0, 1, 6);
    for (int k = 0; k < names.size(); ++k) {
        line->addWidget(MakeLabel(TabSheet1, nullptr, captions[k]));
        const QByteArray name = names[k].toLatin1();
        QLineEdit* e = MakeFrameEdit(TabSheet1, name.constData(), defaults[k]);
        line->addWidget(e);
        *edits[static_cast<std::size_t>(k)] = e;
    }
    line->addStretch();
    return label;
}

// Unlike a point row this takes a single grid row: the label covers columns 0 to 2 and the edit
// starts at column 3. The label is returned without text, for the caller to fill in.
QLabel* SurfaceFrame::AddValueRow(const char* labelName, const char* editName, const QString& deflt,
                                  QLineEdit** edit)
{
    const int row = GeometryGrid->rowCount();
    QLabel* label = MakeLabel(TabSheet1, labelName, QString());
    GeometryGrid->addWidget(label, row, 0, 1, 3);
    *edit = MakeFrameEdit(TabSheet1, editName, deflt);
    GeometryGrid->addWidget(*edit, row, 3, 1, 2, Qt::AlignLeft);
    return label;
}

// Creates the two edits that Orientation reads, so a form must call this before it uses that
// function.
void SurfaceFrame::AddOrientationRow()
{
    const int row = GeometryGrid->rowCount();
    GeometryGrid->addWidget(
        MakeLabel(TabSheet1, "Label_Orientation", QStringLiteral("Orientation Angles [deg]")), row,
        0, 1, 6);
    auto* line = new QHBoxLayout;
    GeometryGrid->addLayout(line, row + 1, 0, 1, 6);
    line->addWidget(MakeLabel(TabSheet1, nullptr, QStringLiteral("Theta")));
    Edit_Theta = MakeFrameEdit(TabSheet1, "Edit_Theta", QStringLiteral("0"));
    line->addWidget(Edit_Theta);
    line->addWidget(MakeLabel(TabSheet1, nullptr, QStringLiteral("Phi")));
    Edit_Phi = MakeFrameEdit(TabSheet1, "Edit_Phi", QStringLiteral("0"));
    line->addWidget(Edit_Phi);
    line->addStretch();
    // The stretch row takes up the spare height and counts as a grid row from now on. Rows added
    // later would land beneath the gap, so this row belongs last.
    GeometryGrid->setRowStretch(row + 2, 1);
}

// The text must bring its own opening bracket, as only the closing one is added: "Height [" with
// the unit text "m" becomes "Height [m]".
QString SurfaceFrame::WithLengthUnit(const char* text)
{
    return QString::fromLatin1(text) + QString::fromLatin1(AppSettings.LengthUnitText) +
           QStringLiteral("]");
}

void SurfaceFrame::UpdateUnitCaptions()
{
    if (Label_r1)
        Label_r1->setText(QStringLiteral("a  [") + RadiusUnit() + QStringLiteral("]"));
    // isHidden asks about the label itself and not whether its page or form is on screen, so
    // captions can be set before the dialog is shown. A hidden label is passed over here and gets
    // its caption when the rectangular section is chosen.
    if (!Label_r2->isHidden() || FrameKind == Kind::Patch)
        Label_r2->setText(QStringLiteral("t  [") + RadiusUnit() + QStringLiteral("]"));
    Label_Thickness->setText(QStringLiteral("Thickness  [") + RadiusUnit() + QStringLiteral("]"));
}

// Translates the list index into a section kind. With no item selected the index is -1, which
// gives Flat for a patch and Circular for the other kinds.
std::int32_t SurfaceFrame::Section() const
{
    const int item = ComboBox_Section->currentIndex();
    if (FrameKind == Kind::Patch)
        return item == 1 ? SectionKind::Rectangular : SectionKind::Flat;
    if (item == 1)
        return SectionKind::Flat;
    if (item == 2)
        return SectionKind::Rectangular;
    return SectionKind::Circular;
}

void SurfaceFrame::ComboBox_SectionChange()
{
    const std::int32_t section = Section();
    // The section kind itself serves as the picture index, so the picture order must follow the
    // SectionKind values.
    Image1->setPixmap(SectionPictures().Picture(section));
    const bool rectangular = section == SectionKind::Rectangular;
    // Radius and the note on 'w' exclude each other: a circular section shows the first, the
    // others the second. A patch skips this block, so its note stays visible for both sections.
    if (Label_r1) {
        Label_r1->setVisible(section == SectionKind::Circular);
        Edit_r1->setVisible(section == SectionKind::Circular);
        Label_w->setVisible(section != SectionKind::Circular);
    }
    // The caption is written again because the radius unit may have changed while the label was
    // hidden.
    if (rectangular)
        Label_r2->setText(QStringLiteral("t  [") + RadiusUnit() + QStringLiteral("]"));
    Label_r2->setVisible(rectangular);
    Edit_r2->setVisible(rectangular);
}

void SurfaceFrame::ComboBox_resChange()
{
    const int k = ComboBox_res->currentIndex();
    // Item 0 and items past the known materials leave the typed resistivity as it is. The other
    // items use their index as the material number.
    if (k <= 0 || k > ConductorMaterialCount)
        return;
    QString name;
    Edit_res->setText(FloatToText(MaterialResistivity(static_cast<std::uint8_t>(k), name)));
}

void SurfaceFrame::Button_CancelClick()
{
    // Goes back to the first page, so that a form shown again does not open on the page it was
    // left on.
    PageControl1->SetActivePageIndex(0);
    Form->done(mrCancel);
}

bool SurfaceFrame::Curved() const
{
    // A form without the Options list counts as curved, which also gives it the stricter size
    // check in ReadSize.
    return ComboBox_Options == nullptr || ComboBox_Options->currentIndex() == 0;
}

// The result is always false, so a failed check can report, switch the page and leave its function
// in one return statement.
bool SurfaceFrame::Refuse(const QString& message, QWidget* tab) const
{
    platform::ShowError(message);
    PageControl1->setCurrentWidget(tab);
    return false;
}

double SurfaceFrame::Value(const QLineEdit* edit) { return TextToFloat(edit->text()); }

// Pairs fields with the message for text that is no number. Fields this kind lacks are left out,
// and the thickness is listed only while the rectangular section shows it. The call at the end
// needs its namespace, because this member function hides the free function of the same name.
bool SurfaceFrame::AcceptNumbers() const
{
    const QString facets = QStringLiteral("Invalid number of facets.");
    std::map<const QLineEdit*, QString> messages{
        {FacetEdit1, facets},
        {FacetEdit2, facets},
        {Edit_res, QStringLiteral("Invalid Wire Resistivity.")},
        {Edit_Thickness, QStringLiteral("Invalid coating thickness.")}};
    if (Edit_Nseg)
        messages[Edit_Nseg] = QStringLiteral("Invalid number of segments per wire.");
    if (Edit_r1)
        messages[Edit_r1] = QStringLiteral("Invalid cross section radius.");
    if (Edit_r2 && Section() == SectionKind::Rectangular)
        messages[Edit_r2] = QStringLiteral("Invalid surface thickness.");
    return editdialogs::AcceptNumbers(Form, messages);
}

bool SurfaceFrame::ReadFacets(const QLineEdit* edit, std::uint32_t& count) const
{
    // Fractions round up, so 0.2 gives 1 and 12.1 gives 13. The limit is tested on the rounded
    // value: 65535 passes, but 65534.5 also becomes 65535 while 65535.5 is refused. Zero is
    // refused too, and a refusal leaves count untouched.
    const double v = Value(edit);
    if (v <= 0 || std::ceil(v) > 65535)
        return Refuse(QStringLiteral("Invalid number of facets."), TabSheet2);
    count = static_cast<std::uint32_t>(std::ceil(v));
    return true;
}

bool SurfaceFrame::ReadAroundFacets(const QLineEdit* edit, std::uint32_t& count) const
{
    if (!ReadFacets(edit, count))
        return false;
    // A closed outline needs at least three straight sides, since two would lie on each other,
    // whereas two arcs can already close a circle. So 1 is refused in both modes and 2 only for
    // straight segments.
    if (count == 1 || (!Curved() && count == 2))
        return Refuse(QStringLiteral("Invalid number of facets."), TabSheet2);
    return true;
}

bool SurfaceFrame::ReadSize(const QLineEdit* edit, const QString& message, double& typed) const
{
    typed = Value(edit);
    // Curved shapes need a size above zero, while straight ones refuse only zero: -2 passes there.
    // The value is handed back in the unit typed, so the caller still has to convert it.
    if (Curved() ? typed <= 0 : typed == 0)
        return Refuse(message, TabSheet1);
    return true;
}

SurfacePoint SurfaceFrame::ReadPoint(const QLineEdit* x, const QLineEdit* y, const QLineEdit* z)
{
    // The factor is display units per model unit, so reading divides by it: with a factor of 1000,
    // a typed 250 becomes 0.25.
    const double f = AppSettings.LengthUnitFactor;
    const double px = Value(x) / f;
    const double py = Value(y) / f;
    const double pz = Value(z) / f;
    return {px, py, pz};
}

// Fills the attributes in step with the checks, so after a false return they may be partly written
// and must not be used. Radius and thickness are set only where the section or kind calls for
// them; otherwise they keep what the caller put there.
bool SurfaceFrame::CheckAndReadAttributes(SurfaceAttributes& a) const
{
    QWidget* attributesTab = TabSheet2;
    a.section = Section();
    if (Edit_Nseg) {
        // Zero is accepted here and fractions round up, so 2.5 gives 3. Capping large input at
        // 65536 keeps the conversion to an integer in range while the count still exceeds the
        // limit.
        const double nseg = Value(Edit_Nseg);
        if (nseg < 0)
            return Refuse(QStringLiteral("Invalid number of segments per wire."), attributesTab);
        // A count past 65535 is refused with the size checks of Finish.
        a.segmentsPerWire = nseg > 65536.0 ? 65536u : static_cast<std::uint32_t>(std::ceil(nseg));
    } else {
        a.segmentsPerWire = 1;
    }
    // Edit_r1 is certain to exist here, because Section never returns Circular for a patch, the
    // one kind without that field.
    if (a.section == SectionKind::Circular) {
        const double r1 = Value(Edit_r1);
        if (r1 <= 0)
            return Refuse(QStringLiteral("Invalid cross section radius."), attributesTab);
        a.radius = r1 / AppSettings.RadiusUnitFactor;
    }
    // The patch converts its thickness whatever the section.
    if (a.section == SectionKind::Rectangular || FrameKind == Kind::Patch) {
        const double r2 = Value(Edit_r2);
        if (a.section == SectionKind::Rectangular && r2 <= 0)
            return Refuse(QStringLiteral("Invalid surface thickness."), attributesTab);
        a.thickness = r2 / AppSettings.RadiusUnitFactor;
    }
    const double thickness = Value(Edit_Thickness);
    // A thickness of zero is allowed, unlike the radius and the surface thickness, which must be
    // above zero.
    if (thickness < 0)
        return Refuse(QStringLiteral("Invalid coating thickness."), TabSheet3);
    a.coatingThickness = thickness / AppSettings.RadiusUnitFactor;
    a.resistivity = Value(Edit_res);
    a.coatingEpsR = Value(Edit_eps);
    a.coatingMuR = Value(Edit_mu);
    a.maxWaveNumber = AppSettings.MaxWaveNumber;
    return true;
}

AngleFrame SurfaceFrame::Orientation() const
{
    constexpr double kDegree = std::numbers::pi / 180;
    const double theta = Value(Edit_Theta) * kDegree;
    const double phi = Value(Edit_Phi) * kDegree;
    // The azimuth goes first in this call. Both arguments are plain doubles, so a swap would
    // compile and turn the shape the wrong way.
    return FrameFromAngles(phi, theta);
}

// The count is 64 bits wide because it can come from a product of facet numbers: 65535 times 65535
// just fits into 32 bits, but twice that does not. The caller must multiply in 64 bits as well.
bool SurfaceFrame::CheckWireCount(std::uint64_t wires) const
{
    if (wires > kMaxSurfaceWires)
        return Refuse(QStringLiteral("Invalid number of facets."), TabSheet2);
    return true;
}

// Builds the wires into a separate list first, so a refusal returns with the model unchanged and
// the dialog still open. ModelWireList must exist, whereas a missing connection list simply counts
// as no junctions.
bool SurfaceFrame::Finish(const SurfaceWires& wires, const SurfaceAttributes& attributes)
{
    std::vector<std::unique_ptr<Wire>> made;
    const std::uint32_t junctions = ModelConnectList ? ModelConnectList->Count() : 0;
    switch (MakeSurfaceWires(wires, attributes, ModelWireList->Total(), junctions, made)) {
    case SurfaceRefusal::InvalidPoints:
        return Refuse(QStringLiteral("Invalid points."), TabSheet1);
    case SurfaceRefusal::TooManySegments:
        return Refuse(QStringLiteral("Invalid number of facets."), TabSheet2);
    case SurfaceRefusal::None:
        break;
    }
    // The snapshot has to come before the wires are appended, or undo would bring back a model
    // that already contains them. It also comes after the checks, so a refused shape leaves no
    // undo step.
    CallHook(ShapeDialogsHost.WriteUndoSnapshot);
    AppendSurfaceWires(*ModelWireList, made);
    CallHook(ShapeDialogsHost.EnableRunCurrents);
    // The page is reset here as on Cancel, and mrOk is set only once the wires are in the model.
    PageControl1->SetActivePageIndex(0);
    Form->done(mrOk);
    return true;
}
