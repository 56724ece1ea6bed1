/*
 * Builds the widgets shared by the curve dialogs and runs their OK, Cancel, paste and preview
 * handlers. BuildPages has to come first, because the later builders hang their widgets on its
 * page control and buttons; the geometry rows and BuildFramePages follow, and FinishPages closes
 * the sequence by chaining the tabOrder_ gathered on the way. On OK the numbers are checked first,
 * then the texts and the form's own geometry object go to RunCurveOk or RunTaperOk together with
 * the model's wire list. A failure shows its message and brings its tab to the front with the
 * dialog still open, while success stores what was appended and closes the form. Lengths and radii
 * are shown in the units of AppSettings.
 */
#include "dialogs/curves/CurveFrame.h"

#include "dialogs/curves/DrawingHost.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"
#include "widgets/FormBuilders.h"
#include "widgets/NumberFields.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

// Counts up to the first NUL but not past `size`, so a field filled to its last byte without a
// terminator is still read within its bounds. For example, the four bytes 'm', 'm', NUL, NUL give
// n = 2 and the text "mm".
QString UnitTextOf(const char* text, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && text[n] != '\0')
        ++n;
    return QString::fromUtf8(text, static_cast<qsizetype>(n));
}

// The prefix must bring the opening bracket, since only the closing one is added here: "Length  ["
// with the unit "mm" becomes "Length  [mm]".
QString LengthUnitCaption(const QString& prefix)
{
    return prefix + UnitTextOf(AppSettings.LengthUnitText, sizeof AppSettings.LengthUnitText) +
           QStringLiteral("]");
}

QString RadiusUnitCaption(const QString& prefix)
{
    return prefix + UnitTextOf(AppSettings.RadiusUnitText, sizeof AppSettings.RadiusUnitText) +
           QStringLiteral("]");
}

// ---------------------------------------------------------------------------
// CurveFormBase
// ---------------------------------------------------------------------------

QGridLayout* CurveFormBase::BuildPages(const QString& geometryCaption)
{
    form_.setFont(QFont(QStringLiteral("Tahoma"), 8));
    // CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back just
    // the title, so the bar offers no close button beside OK and Cancel.
    form_.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(&form_);
    PageControl1 = new TPageControl(&form_);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    // The geometry page is added first and so has index 0. PageIndexOf and the return to the first
    // tab after OK or Cancel rely on that.
    TabSheet1 = AddPage("TabSheet1", geometryCaption);
    auto* grid = new QGridLayout(TabSheet1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_OK = new QPushButton(QStringLiteral("OK"), &form_);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), &form_);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    return grid;
}

// Tabs stand in the order of these calls. The object name plays no part in finding a page later,
// because PageIndexOf looks pages up by pointer.
QWidget* CurveFormBase::AddPage(const char* name, const QString& caption)
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QString::fromLatin1(name));
    PageControl1->addTab(page, caption);
    return page;
}

// Call this once all pages are built, because widgets added to tabOrder_ afterwards would not be
// linked. With three entries a, b, c the links are a-b, b-c, c-OK and OK-Cancel.
void CurveFormBase::FinishPages()
{
    for (std::size_t i = 1; i < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
    if (!tabOrder_.empty()) {
        QWidget::setTabOrder(tabOrder_.back(), Button_OK);
        QWidget::setTabOrder(Button_OK, Button_Cancel);
    }
    // The form follows the size hint of its layout, so the user cannot resize it, and it adapts
    // when a section change shows or hides the second dimension.
    form_.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* CurveFormBase::MakeEdit(QWidget* parent, const char* name, const QString& text)
{
    // The leading :: selects the free builder. Without it this member, which has the same
    // parameters, would call itself without end.
    QLineEdit* edit = ::MakeEdit(parent, name, text);
    edit->setMinimumWidth(50);
    edit->setMaximumWidth(90);
    // Creation order becomes keyboard order, so moving a MakeEdit call in a builder also moves the
    // field in the tab sequence.
    tabOrder_.push_back(edit);
    return edit;
}

QLabel* CurveFormBase::MakeLabel(QWidget* parent, const char* name, const QString& caption)
{
    return ::MakeLabel(parent, name, caption);
}

// Fits the six-column geometry grid: the label spans columns 0 to 3 and the edit columns 4 and 5,
// under the last label-edit pair of the point rows.
void CurveFormBase::AddValueRow(QGridLayout* grid, int row, QLabel* label, QLineEdit* edit)
{
    grid->addWidget(label, row, 0, 1, 4, Qt::AlignLeft);
    grid->addWidget(edit, row, 4, 1, 2);
}

QToolButton* CurveFormBase::MakePasteButton(QWidget* parent, const char* name,
                                            const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(QStringLiteral("Paste Point"));
    button->setAutoRaise(true);
    // Without focus the button stays out of the keyboard sequence, and a click on it leaves the
    // focus in the current field.
    button->setFocusPolicy(Qt::NoFocus);
    // Remembered so that BuildFramePages can connect the click. The button must therefore exist
    // before that call, and a second button made here would take the place of the first.
    pasteButton_ = button;
    return button;
}

// The labels and edits come as addresses of the form's pointer members, which are filled in here.
// The three arrays of each kind run in parallel, one index per coordinate.
int CurveFormBase::AddPointRows(QGridLayout* grid, int row, QWidget* caption,
                                std::array<QLabel**, 3> labels,
                                std::array<const char*, 3> labelNames,
                                std::array<QString, 3> labelTexts, std::array<QLineEdit**, 3> edits,
                                std::array<const char*, 3> editNames)
{
    // The grid must already be installed on its page, since the new labels and edits take that
    // page as their parent.
    QWidget* page = grid->parentWidget();
    if (caption)
        grid->addWidget(caption, row, 0, 1, 6, Qt::AlignLeft);
    for (std::size_t i = 0; i < 3; ++i) {
        *labels[i] = MakeLabel(page, labelNames[i], labelTexts[i]);
        *edits[i] = MakeEdit(page, editNames[i], QStringLiteral("0"));
        // Index 0 uses columns 0 and 1, index 1 columns 2 and 3, index 2 columns 4 and 5, which
        // fills the six-column grid.
        const int column = 2 * static_cast<int>(i);
        grid->addWidget(*labels[i], row + 1, column, Qt::AlignRight);
        grid->addWidget(*edits[i], row + 1, column + 1);
    }
    // Two rows are counted even when the caption is null; the caption row then just stays empty.
    // Starting at row 3, the pairs stand in row 4 and the result is 5.
    return row + 2;
}

int CurveFormBase::AddFirstPointRows(QGridLayout* grid, int row, QToolButton* caption)
{
    return AddPointRows(grid, row, caption, {&Label_X1, &Label_Y1, &Label_Z1},
                        {"Label_X1", "Label_Y1", "Label_Z1"},
                        {QStringLiteral("X1"), QStringLiteral("Y1"), QStringLiteral("Z1")},
                        {&Edit_X1, &Edit_Y1, &Edit_Z1}, {"Edit_X1", "Edit_Y1", "Edit_Z1"});
}

QGridLayout* CurveFormBase::BuildMaterials(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    Label_res = MakeLabel(page, "Label_res", QStringLiteral(" Wire Resistivity  [Ohm m]"));
    ComboBox_res = new QComboBox(page);
    ComboBox_res->setObjectName(QStringLiteral("ComboBox_res"));
    ComboBox_res->addItems(ConductorMaterialItems());
    ComboBox_res->setCurrentIndex(1);
    // The combo box is not made by MakeEdit, so it joins the tab order by hand, here, to come
    // before Edit_res.
    tabOrder_.push_back(ComboBox_res);
    Edit_res = MakeEdit(page, "Edit_res", QStringLiteral("0"));
    layout->addWidget(Label_res);
    auto* resRow = new QHBoxLayout;
    layout->addLayout(resRow);
    resRow->addWidget(ComboBox_res, 1);
    resRow->addWidget(Edit_res, 1);

    GroupBox_Coating = new QGroupBox(QStringLiteral(" Wire Coating "), page);
    GroupBox_Coating->setObjectName(QStringLiteral("GroupBox_Coating"));
    auto* grid = new QGridLayout(GroupBox_Coating);
    Label_Permittivity =
        MakeLabel(GroupBox_Coating, "Label_Permittivity", QStringLiteral("Relative Permittivity"));
    Label_eps = MakeLabel(GroupBox_Coating, "Label_eps", QString(QChar(0x03B5)));
    Edit_eps = MakeEdit(GroupBox_Coating, "Edit_eps", QStringLiteral("1"));
    Label_Permeability =
        MakeLabel(GroupBox_Coating, "Label_Permeability", QStringLiteral("Relative Permeability"));
    Label_mu = MakeLabel(GroupBox_Coating, "Label_mu", QString(QChar(0x03BC)));
    Edit_mu = MakeEdit(GroupBox_Coating, "Edit_mu", QStringLiteral("1"));
    // Rows 0 and 1 are taken here. The frames put their thickness rows into the returned grid from
    // row 2 on.
    grid->addWidget(Label_Permittivity, 0, 0);
    grid->addWidget(Label_eps, 0, 1);
    grid->addWidget(Edit_eps, 0, 2);
    grid->addWidget(Label_Permeability, 1, 0);
    grid->addWidget(Label_mu, 1, 1);
    grid->addWidget(Edit_mu, 1, 2);
    layout->addWidget(GroupBox_Coating);
    layout->addStretch(1);

    // QComboBox emits activated for a choice by the user, not for setCurrentIndex.
    // FillFrameFromWire can thus select a preset without its value overwriting the wire's own
    // resistivity text.
    QObject::connect(ComboBox_res, &QComboBox::activated, &form_,
                     [this](int) { ComboBox_resChange(ComboBox_res); });
    return grid;
}

void CurveFormBase::ComboBox_resChange(QObject*)
{
    const int k = ComboBox_res->currentIndex();
    // Index 0 and the -1 of an empty selection leave the text alone. The upper bound keeps the
    // index within the presets before it is narrowed to eight bits.
    if (k <= 0 || k > ConductorMaterialCount)
        return;
    QString name;
    Edit_res->setText(FloatToText(MaterialResistivity(static_cast<std::uint8_t>(k), name)));
}

// `section` counts as the entries of ComboBox_Section do, from 0 for the circular one. The tapered
// dialogs have no such list and pass 0.
void CurveFormBase::ShowSectionPicture(int section)
{
    Image1->clear();
    Image1->setPixmap(HostSectionPicture(section));
}

// The tab index comes from the derived frame's PageIndexOf, as each frame has its own pages.
void CurveFormBase::ShowFailure(const CheckFailure& failure)
{
    platform::ShowError(failure.message);
    PageControl1->SetActivePageIndex(PageIndexOf(failure.tab));
}

// The host's point is in stored units and only the shown texts are scaled. With a factor of 1000,
// a coordinate of 0.0125 is shown as 12.5 while 0.0125 is returned, so a caller can keep the value
// free of the rounding of a text.
Wire::Point3 CurveFormBase::WritePickedPoint()
{
    const std::array<double, 3> p = HostPickedPoint();
    const double f = AppSettings.LengthUnitFactor;
    Edit_X1->setText(FloatToText(p[0] * f));
    Edit_Y1->setText(FloatToText(p[1] * f));
    Edit_Z1->setText(FloatToText(p[2] * f));
    return {p[0], p[1], p[2]};
}

std::array<QString, 3> CurveFormBase::FirstPointTexts() const
{
    return {Edit_X1->text(), Edit_Y1->text(), Edit_Z1->text()};
}

// ---------------------------------------------------------------------------
// CurveFrame
// ---------------------------------------------------------------------------

namespace {

// The order is binding: the index of an entry selects the row of captions in
// ComboBox_SectionChange and the picture, and is compared with the SectionKind values on OK.
const QStringList kSectionItems{QStringLiteral("Circular"),    QStringLiteral("Square"),
                                QStringLiteral("Flat"),        QStringLiteral("Elliptical"),
                                QStringLiteral("Rectangular"), QStringLiteral("Triangular")};

// Hands the panel and the image back through the reference parameters, which the frames bind to
// their Panel1 and Image1 members.
QLabel* MakePicture(QWidget* page, QFrame*& panel, QLabel*& image)
{
    panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(1, 1, 1, 1);
    image = new QLabel(panel);
    image->setObjectName(QStringLiteral("Image1"));
    // A fixed size keeps the layout still when a section change swaps the pixmap.
    image->setFixedSize(89, 65);
    box->addWidget(image);
    return image;
}

}  // namespace

QWidget* CurveFrame::BuildFramePages(bool orientation)
{
    int next = 2;
    // Hands out page names in sequence, starting after the geometry page's TabSheet1. With an
    // orientation page the three calls give TabSheet2, TabSheet3 and TabSheet4; without it
    // "Attributes" is TabSheet2 and "Materials" is TabSheet3.
    const auto name = [&next]() {
        static const char* names[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
        return names[next++ - 1];
    };
    if (orientation)
        TabSheetOrientation = AddPage(name(), QStringLiteral("Orientation"));
    TabSheetAttributes = AddPage(name(), QStringLiteral("Attributes"));
    TabSheetMaterials = AddPage(name(), QStringLiteral("Materials"));

    // "Attributes".
    QWidget* page = TabSheetAttributes;
    auto* grid = new QGridLayout(page);
    Label_Segments = MakeLabel(page, "Label_Segments", QStringLiteral("Number of Segments"));
    Edit_seg = MakeEdit(page, "Edit_seg", QStringLiteral("0"));
    Label_Section = MakeLabel(page, "Label_Section", QStringLiteral("Cross Section"));
    ComboBox_Section = new QComboBox(page);
    ComboBox_Section->setObjectName(QStringLiteral("ComboBox_Section"));
    ComboBox_Section->addItems(kSectionItems);
    tabOrder_.push_back(ComboBox_Section);
    MakePicture(page, Panel1, Image1);
    Label_r1 = MakeLabel(page, "Label_r1", QString());
    Edit_r1 = MakeEdit(page, "Edit_r1", QStringLiteral("0"));
    Label_r2 = MakeLabel(page, "Label_r2", QString());
    Edit_r2 = MakeEdit(page, "Edit_r2", QStringLiteral("0"));
    grid->addWidget(Label_Segments, 0, 0);
    grid->addWidget(Edit_seg, 0, 1);
    grid->addWidget(Label_Section, 1, 0);
    grid->addWidget(ComboBox_Section, 1, 1);
    grid->addWidget(Panel1, 2, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(Label_r1, 2, 1);
    grid->addWidget(Edit_r1, 3, 1);
    grid->addWidget(Label_r2, 4, 1);
    grid->addWidget(Edit_r2, 5, 1);
    grid->setRowStretch(6, 1);
    Label_r2->hide();
    Edit_r2->hide();
    ComboBox_Section->setCurrentIndex(0);
    ShowSectionPicture(0);

    // "Materials".
    QGridLayout* coating = BuildMaterials(TabSheetMaterials);
    // BuildMaterials has to run before this, because it creates GroupBox_Coating, the parent of
    // these two widgets.
    Label_Thickness = MakeLabel(GroupBox_Coating, "Label_Thickness", QString());
    Edit_Thickness = MakeEdit(GroupBox_Coating, "Edit_Thickness", QStringLiteral("0"));
    coating->addWidget(Label_Thickness, 2, 0, 1, 2);
    coating->addWidget(Edit_Thickness, 2, 2);
    // The labels for a, b and the thickness were made with empty texts and get their captions
    // here, once all of them exist.
    UpdateFrameCaptions();

    QObject::connect(Button_OK, &QPushButton::clicked, &form_, [this] { Button_OKClick(); });
    QObject::connect(Button_Cancel, &QPushButton::clicked, &form_,
                     [this] { Button_CancelClick(); });
    QObject::connect(PageControl1, &TPageControl::Change, &form_,
                     [this] { PageControl1Change(PageControl1); });
    QObject::connect(ComboBox_Section, &QComboBox::activated, &form_,
                     [this](int) { ComboBox_SectionChange(ComboBox_Section); });
    // The pointer is null when the geometry tab was built without a paste button.
    if (pasteButton_)
        QObject::connect(pasteButton_, &QToolButton::clicked, &form_,
                         [this] { PasteFirstPoint(); });
    // Null when no orientation page was asked for, so a caller must not build on the result in
    // that case.
    return TabSheetOrientation;
}

void CurveFrame::UpdateFrameCaptions()
{
    // The captions of a and b follow the present section.
    ComboBox_SectionChange();
    Label_Thickness->setText(RadiusUnitCaption(QStringLiteral("Thickness  [")));
}

// Maps the tab named by a failed check to its present position. "Attributes" is page 2 behind an
// orientation page and page 1 without one, hence the lookup instead of constants. An orientation
// failure in a form without that page falls back to the geometry tab.
int CurveFrame::PageIndexOf(CurveTab tab) const
{
    switch (tab) {
    case CurveTab::Geometry:
        return 0;
    case CurveTab::Orientation:
        return TabSheetOrientation ? PageControl1->indexOf(TabSheetOrientation) : 0;
    case CurveTab::Attributes:
        return PageControl1->indexOf(TabSheetAttributes);
    case CurveTab::Materials:
        return PageControl1->indexOf(TabSheetMaterials);
    }
    return 0;
}

// Also called directly after the index is set in code or the units are to be renewed, because
// activated does not fire then.
void CurveFrame::ComboBox_SectionChange(QObject*)
{
    struct Row {
        const char* r1;
        const char* r2;  // null: b hidden
    };
    // One row for each entry of kSectionItems, in the same order. Entry 3, elliptical, shows "a"
    // and "b"; entry 2, flat, shows "w" alone and hides the second edit.
    static const Row rows[] = {{"a  [", nullptr}, {"w  [", nullptr}, {"w  [", nullptr},
                               {"a  [", "b  ["},  {"w  [", "t  ["},  {"w  [", nullptr}};
    // The index is -1 when nothing is selected; leaving here keeps it from reaching the table.
    const int item = ComboBox_Section->currentIndex();
    if (item < 0 || item > 5)
        return;
    ShowSectionPicture(item);
    Label_r1->setText(RadiusUnitCaption(QString::fromLatin1(rows[item].r1)));
    const bool withB = rows[item].r2 != nullptr;
    if (withB)
        Label_r2->setText(RadiusUnitCaption(QString::fromLatin1(rows[item].r2)));
    Label_r2->setVisible(withB);
    Edit_r2->setVisible(withB);
}

// Takes the raw texts without checking them, so AcceptNumbers goes first on OK. The text of r2 is
// included even while its edit is hidden.
CurveFrameTexts CurveFrame::FrameTexts() const
{
    CurveFrameTexts t;
    t.seg = Edit_seg->text();
    t.section = ComboBox_Section->currentIndex();
    t.r1 = Edit_r1->text();
    t.r2 = Edit_r2->text();
    t.res = Edit_res->text();
    t.eps = Edit_eps->text();
    t.mu = Edit_mu->text();
    t.thickness = Edit_Thickness->text();
    return t;
}

void CurveFrame::FillFrameFromWire(const Wire& wire)
{
    const CurveFrameTexts t = FrameTextsFromWire(wire, AppSettings.RadiusUnitFactor);
    Edit_seg->setText(t.seg);
    Edit_r1->setText(t.r1);
    Edit_r2->setText(t.r2);
    Edit_res->setText(t.res);
    ComboBox_res->setCurrentIndex(MaterialItemOf(wire.Resistivity));
    Edit_eps->setText(t.eps);
    Edit_mu->setText(t.mu);
    Edit_Thickness->setText(t.thickness);
    ComboBox_Section->setCurrentIndex(t.section);
    // Setting the index in code does not run the handler, so the picture, the captions and the
    // visibility of b are brought in line with the wire's section here.
    ComboBox_SectionChange();
}

void CurveFrame::PasteFirstPoint()
{
    pastedPoint_ = WritePickedPoint();
    // Read back from the edits after the write, so that the comparison on OK is between texts of
    // the same fields. Reading before the write would keep the old texts beside the new point.
    pastedTexts_ = FirstPointTexts();
}

bool CurveFormBase::AcceptNumbers(const std::map<const QLineEdit*, QString>& messages) const
{
    const numberfields::Reader read = [](const QString& text) { return TextToFloat(text); };
    std::map<const QLineEdit*, QString> own = messages;
    // try_emplace adds the resistivity message only if the caller gave none for that field, so a
    // dialog's own wording wins.
    own.try_emplace(Edit_res, QStringLiteral("Invalid Wire Resistivity."));
    return numberfields::Accept(numberfields::FieldsOf(&form_, LargestStoredPerShown(), own), read);
}

void CurveFrame::Button_OKClick(QObject*)
{
    RunGuarded([this] {
        // Cleared before any check, so an OK that is refused or throws does not leave the wire of
        // an earlier one behind.
        appended_ = nullptr;
        const int section = ComboBox_Section->currentIndex();
        // The first dimension is a radius, one of two dimensions or a width depending on the
        // section, and the message follows: a flat section, for instance, reports an invalid
        // width.
        const QString r1 =
            section == SectionKind::Circular ? QStringLiteral("Invalid cross section radius")
            : section == SectionKind::Elliptical || section == SectionKind::Rectangular
                ? QStringLiteral("Invalid cross section dimensions")
                : QStringLiteral("Invalid cross section width");
        if (!AcceptNumbers({{Edit_seg, CurveMessage::InvalidSegments},
                            {Edit_r1, r1},
                            {Edit_r2, QStringLiteral("Invalid cross section dimensions")},
                            {Edit_Thickness, QStringLiteral("Invalid coating thickness")}}))
            return;
        CurveFrameTexts texts = FrameTexts();
        // The exact pasted point stands while its texts are unchanged.
        const bool pasteHolds = pastedTexts_ && *pastedTexts_ == FirstPointTexts();
        // Stays empty when a coordinate was typed or changed after the paste. If X1 was pasted as
        // 12.5 and now reads 12.6, the exact point no longer applies and none is passed on.
        std::optional<Wire::Point3> first;
        if (pasteHolds)
            first = pastedPoint_;
        const std::unique_ptr<CurveDefinition> definition = MakeDefinition();
        CurveOkOutcome outcome;
        try {
            outcome =
                RunCurveOk(*definition, texts, first, CurveUnits::FromSettings(), *ModelWireList);
        } catch (...) {
            // The count held in `texts` goes back to its edit on this path too, before the
            // exception travels on to RunGuarded, so the field shows the same count whether or not
            // the run threw.
            Edit_seg->setText(texts.seg);
            throw;
        }
        Edit_seg->setText(texts.seg);
        if (outcome.failure) {
            ShowFailure(*outcome.failure);
            return;
        }
        // A paste that no longer matched is forgotten after a successful OK. Typing the same texts
        // later then does not bring the old point back. A refused OK returns earlier and keeps the
        // paste.
        if (!pasteHolds)
            pastedTexts_.reset();
        // Set before done, because done emits the dialog's finished signals at once and code run
        // by them may ask for AppendedWire.
        appended_ = outcome.appended;
        form_.done(mrOk);
        PageControl1->SetActivePageIndex(0);
        // The dialog object can be shown again. A count of 0 makes the next visit to "Attributes"
        // compute a fresh preview.
        Edit_seg->setText(QStringLiteral("0"));
        // Comes last, since the wire is already appended and the form closed: this warns about the
        // result and does not hold it back.
        if (outcome.highResistivity)
            platform::ShowWarning(CurveMessage::HighResistivity);
    });
}

void CurveFrame::Button_CancelClick(QObject*)
{
    form_.done(mrCancel);
    // Only the front tab and the count are reset; the other fields keep their texts.
    PageControl1->SetActivePageIndex(0);
    Edit_seg->setText(QStringLiteral("0"));
}

void CurveFrame::PageControl1Change(QObject*)
{
    RunGuarded([this] {
        // Switching to another page does nothing. This includes the switches made in code, such as
        // the return to the first tab or the one in ShowFailure.
        if (PageControl1->currentWidget() != TabSheetAttributes)
            return;
        // Only a count of 0 asks for the preview; a count that is no number
        // waits for OK, which names it.
        const QString seg = Edit_seg->text();
        // The order of the two conditions matters: the text is converted for the comparison with 0
        // only after it has passed as a number. The count has no unit, hence the factor 1.0.
        if (!numberfields::Storable(seg, 1.0,
                                    [](const QString& text) { return TextToFloat(text); }) ||
            TextToFloat(seg) != 0.0)
            return;
        // The preview reads the geometry: a field there that is no number is
        // named with its tab in front.
        std::vector<numberfields::Field> geometry;
        // Only fields on the geometry and orientation pages are gathered, so an unfinished radius
        // or material entry does not block the preview.
        for (const numberfields::Field& field :
             numberfields::FieldsOf(&form_, LargestStoredPerShown()))
            if (TabSheet1->isAncestorOf(field.edit) ||
                (TabSheetOrientation != nullptr && TabSheetOrientation->isAncestorOf(field.edit)))
                geometry.push_back(field);
        if (!numberfields::Accept(geometry, [](const QString& text) { return TextToFloat(text); }))
            return;
        const std::unique_ptr<CurveDefinition> definition = MakeDefinition();
        const CurvePreviewOutcome outcome =
            RunCurvePreview(*definition, CurveUnits::FromSettings());
        // With neither a failure nor a count the edit keeps its 0, and the next visit to the tab
        // tries again.
        if (outcome.failure)
            ShowFailure(*outcome.failure);
        else if (outcome.count)
            Edit_seg->setText(*outcome.count);
    });
}

// ---------------------------------------------------------------------------
// TaperFrame
// ---------------------------------------------------------------------------

void TaperFrame::BuildFramePages()
{
    // These two pages follow the geometry page in fixed order and with fixed names, as the tapered
    // dialogs have no orientation page.
    TabSheet2 = AddPage("TabSheet2", QStringLiteral("Attributes"));
    TabSheet3 = AddPage("TabSheet3", QStringLiteral("Materials"));

    QWidget* page = TabSheet2;
    auto* grid = new QGridLayout(page);
    Label_Nwires = MakeLabel(page, "Label_Nwires", QStringLiteral("Number of Wires"));
    Edit_Nwires = MakeEdit(page, "Edit_Nwires", QStringLiteral("0"));
    Label_Segments = MakeLabel(page, "Label_Segments", QStringLiteral("Segments per Wire"));
    Edit_seg = MakeEdit(page, "Edit_seg", QStringLiteral("0"));
    Label_Section = MakeLabel(page, "Label_Section", QStringLiteral("Cross Section"));
    MakePicture(page, Panel1, Image1);
    Label_StartRadius = MakeLabel(page, "Label_StartRadius", QString());
    Edit_StartRadius = MakeEdit(page, "Edit_StartRadius", QStringLiteral("0"));
    Label_EndRadius = MakeLabel(page, "Label_EndRadius", QString());
    Edit_EndRadius = MakeEdit(page, "Edit_EndRadius", QStringLiteral("0"));
    grid->addWidget(Label_Nwires, 0, 0);
    grid->addWidget(Edit_Nwires, 0, 1);
    grid->addWidget(Label_Segments, 1, 0);
    grid->addWidget(Edit_seg, 1, 1);
    grid->addWidget(Label_Section, 2, 0);
    grid->addWidget(Panel1, 3, 0, 4, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(Label_StartRadius, 3, 1);
    grid->addWidget(Edit_StartRadius, 4, 1);
    grid->addWidget(Label_EndRadius, 5, 1);
    grid->addWidget(Edit_EndRadius, 6, 1);
    grid->setRowStretch(7, 1);
    // There is no section list here, so the circular picture is set once and stays.
    ShowSectionPicture(0);

    QGridLayout* coating = BuildMaterials(TabSheet3);
    Label_StartThick = MakeLabel(GroupBox_Coating, "Label_StartThick", QString());
    Edit_StartThick = MakeEdit(GroupBox_Coating, "Edit_StartThick", QStringLiteral("0"));
    Label_EndThick = MakeLabel(GroupBox_Coating, "Label_EndThick", QString());
    Edit_EndThick = MakeEdit(GroupBox_Coating, "Edit_EndThick", QStringLiteral("0"));
    // Continues the grid of BuildMaterials at rows 2 and 3, with the edits in column 2 under those
    // for permittivity and permeability.
    coating->addWidget(Label_StartThick, 2, 0, 1, 2);
    coating->addWidget(Edit_StartThick, 2, 2);
    coating->addWidget(Label_EndThick, 3, 0, 1, 2);
    coating->addWidget(Edit_EndThick, 3, 2);
    UpdateFrameCaptions();

    QObject::connect(Button_OK, &QPushButton::clicked, &form_, [this] { Button_OKClick(); });
    QObject::connect(Button_Cancel, &QPushButton::clicked, &form_,
                     [this] { Button_CancelClick(); });
    if (pasteButton_)
        QObject::connect(pasteButton_, &QToolButton::clicked, &form_,
                         [this] { PasteFirstPoint(); });
}

// Writes to labels made by BuildFramePages, so it may run only after that call. It can be repeated
// to show changed unit texts.
void TaperFrame::UpdateFrameCaptions()
{
    Label_StartRadius->setText(RadiusUnitCaption(QStringLiteral("Start Radius  [")));
    Label_EndRadius->setText(RadiusUnitCaption(QStringLiteral("End Radius  [")));
    Label_StartThick->setText(RadiusUnitCaption(QStringLiteral("Start Thickness  [")));
    Label_EndThick->setText(RadiusUnitCaption(QStringLiteral("End Thickness  [")));
}

int TaperFrame::PageIndexOf(CurveTab tab) const
{
    switch (tab) {
    case CurveTab::Attributes:
        return PageControl1->indexOf(TabSheet2);
    case CurveTab::Materials:
        return PageControl1->indexOf(TabSheet3);
    // Geometry and orientation both lead to page 0.
    default:
        return 0;
    }
}

TaperFrameTexts TaperFrame::FrameTexts() const
{
    TaperFrameTexts t;
    t.wires = Edit_Nwires->text();
    t.seg = Edit_seg->text();
    t.startRadius = Edit_StartRadius->text();
    t.endRadius = Edit_EndRadius->text();
    t.res = Edit_res->text();
    t.eps = Edit_eps->text();
    t.mu = Edit_mu->text();
    t.startThick = Edit_StartThick->text();
    t.endThick = Edit_EndThick->text();
    return t;
}

// The exact point returned is dropped, so the geometry here rests on the shown texts, unlike in
// CurveFrame.
void TaperFrame::PasteFirstPoint() { WritePickedPoint(); }

void TaperFrame::Button_OKClick(QObject*)
{
    RunGuarded([this] {
        // Emptied first, so that a refused OK leaves no pieces of an earlier run in
        // AppendedPieces.
        appended_.clear();
        if (!AcceptNumbers(
                {{Edit_Nwires, TaperMessage::InvalidWires},
                 {Edit_seg, TaperMessage::InvalidSegments},
                 {Edit_StartRadius, QStringLiteral("Invalid cross section start radius")},
                 {Edit_EndRadius, QStringLiteral("Invalid cross section end radius")},
                 {Edit_StartThick, QStringLiteral("Invalid coating start thickness")},
                 {Edit_EndThick, QStringLiteral("Invalid coating end thickness")}}))
            return;
        const std::unique_ptr<TaperCurve> curve = MakeCurve();
        // The texts go in as a temporary, so unlike in CurveFrame no count is written back to the
        // edits after the run.
        const TaperOkOutcome outcome =
            RunTaperOk(*curve, FrameTexts(), CurveUnits::FromSettings(), *ModelWireList);
        if (outcome.failure) {
            ShowFailure(*outcome.failure);
            return;
        }
        // Stored before done for the same reason as in CurveFrame: the finished signals may lead
        // straight to a reader of the pieces.
        appended_ = outcome.appended;
        form_.done(mrOk);
        PageControl1->SetActivePageIndex(0);
    });
}

void TaperFrame::Button_CancelClick(QObject*)
{
    form_.done(mrCancel);
    PageControl1->SetActivePageIndex(0);
    Edit_seg->setText(QStringLiteral("0"));
}
