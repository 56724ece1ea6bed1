/*
 * Collects attributes to impose on wires and closes with OK only once the chosen numbers pass. The
 * constructor builds three tabs of ticks with the fields they govern, and routes each governing
 * tick to a handler that enables or disables its fields. The section list drives the picture, the
 * captions of a and b and whether b shows; a material preset fills in the resistivity.
 * Button_OKClick first checks the ticked fields as numbers in one batch, then their ranges in
 * turn, stopping at the first failure. The widgets themselves carry the result, so no wire changes
 * here.
 */
#include "dialogs/shapes/TForm_Modify.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"
#include "widgets/FormBuilders.h"
#include "widgets/ImageLists.h"
#include "widgets/NumberFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace editdialogs;

TForm_Modify* Form_Modify = nullptr;

namespace {

// Highest segment count a wire can hold.
constexpr double kMaxSegments = 65535;

}  // namespace

// Builds the widgets first, then sets the starting state, and connects the signals last. Setting
// up texts, items and ticks therefore runs no handler of this class, apart from the two methods
// called directly near the end.
TForm_Modify::TForm_Modify(QWidget* parent)
    : TFormShell(Form_Modify, this, "Form_Modify", QStringLiteral("Modify Wires"), parent)
{
    // The picture list must be filled before ComboBox_SectionChange runs further down, because
    // that method takes its picture from here. The size 89 x 65 is repeated in the fixed size of
    // Image1, so change both together.
    SectionImages = new TImageList(89, 65, this);
    PaintSectionPictures(*SectionImages);

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // ---- Attributes ----
    TabSheet_Attributes = new QWidget;
    PageControl1->addTab(TabSheet_Attributes, QStringLiteral(" Attributes "));
    TabSheet_Attributes->setObjectName(QStringLiteral("TabSheet_Attributes"));
    auto* attributes = new QGridLayout(TabSheet_Attributes);
    QWidget* a = TabSheet_Attributes;
    CheckBox_SegsWire =
        MakeCheck(a, "CheckBox_SegsWire", QStringLiteral(" Segments per Wire"), false);
    Edit_SegsWire = MakeEdit(a, "Edit_SegsWire", QStringLiteral("0"));
    CheckBox_SegsWL =
        MakeCheck(a, "CheckBox_SegsWL", QStringLiteral(" Segments per Wavelength"), false);
    Edit_SegsWL = MakeEdit(a, "Edit_SegsWL", QStringLiteral("10"));
    CheckBox_Section = MakeCheck(a, "CheckBox_Section", QStringLiteral(" Cross Section"), false);
    // The order of these items is a contract: the index selects the picture and the caption
    // letters in ComboBox_SectionChange, and decides in Button_OKClick which dimensions must be
    // positive. Moving an item means changing all of these.
    ComboBox_Section =
        MakeList(a, "ComboBox_Section",
                 {"Circular", "Square", "Flat", "Elliptical", "Rectangular", "Triangular"});
    Panel1 = new QFrame(a);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Panel1 is declared as a plain QWidget, which has no frame shape. The cast is valid because
    // the object was created as a QFrame just above.
    static_cast<QFrame*>(Panel1)->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(2, 2, 2, 2);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(89, 65);
    panel->addWidget(Image1);
    // Left empty because the caption depends on the section and the unit; ComboBox_SectionChange
    // writes it before the constructor ends.
    Label_r1 = MakeLabel(a, "Label_r1", QString());
    Edit_r1 = MakeEdit(a, "Edit_r1", QStringLiteral("0"));
    Label_r2 = MakeLabel(a, "Label_r2", QStringLiteral("b  [m]"));
    Edit_r2 = MakeEdit(a, "Edit_r2", QStringLiteral("0"));
    attributes->addWidget(CheckBox_SegsWire, 0, 0, 1, 2);
    attributes->addWidget(Edit_SegsWire, 0, 2);
    attributes->addWidget(CheckBox_SegsWL, 1, 0, 1, 2);
    attributes->addWidget(Edit_SegsWL, 1, 2);
    attributes->addWidget(CheckBox_Section, 2, 0, 1, 2);
    attributes->addWidget(ComboBox_Section, 2, 2);
    // The picture spans rows 3 and 4, so that it stands beside both dimensions. When b is hidden,
    // a keeps its place in row 3.
    attributes->addWidget(Panel1, 3, 0, 2, 1);
    attributes->addWidget(Label_r1, 3, 1);
    attributes->addWidget(Edit_r1, 3, 2);
    attributes->addWidget(Label_r2, 4, 1);
    attributes->addWidget(Edit_r2, 4, 2);
    attributes->setRowStretch(5, 1);

    // ---- Materials ----
    TabSheet_Materials = new QWidget;
    PageControl1->addTab(TabSheet_Materials, QStringLiteral(" Materials "));
    TabSheet_Materials->setObjectName(QStringLiteral("TabSheet_Materials"));
    auto* materials = new QGridLayout(TabSheet_Materials);
    QWidget* m = TabSheet_Materials;
    CheckBox_res =
        MakeCheck(m, "CheckBox_res", QStringLiteral(" Wire Resistivity  [Ohm m]"), false);
    ComboBox_res = MakeList(m, "ComboBox_res", ConductorMaterialItems());
    ComboBox_res->setCurrentIndex(1);
    Edit_res = MakeEdit(m, "Edit_res", QStringLiteral("0"));
    GroupBox_Coating = new QGroupBox(QStringLiteral(" Wire Coating "), m);
    GroupBox_Coating->setObjectName(QStringLiteral("GroupBox_Coating"));
    auto* coating = new QGridLayout(GroupBox_Coating);
    QWidget* c = GroupBox_Coating;
    CheckBox_Permittivity =
        MakeCheck(c, "CheckBox_Permittivity", QStringLiteral(" Relative Permittivity"), false);
    Label_eps = MakeLabel(c, "Label_eps", QStringLiteral("\u03B5"));
    Edit_eps = MakeEdit(c, "Edit_eps", QStringLiteral("1"));
    CheckBox_Permeability =
        MakeCheck(c, "CheckBox_Permeability", QStringLiteral(" Relative Permeability"), false);
    Label_mu = MakeLabel(c, "Label_mu", QStringLiteral("\u03BC"));
    Edit_mu = MakeEdit(c, "Edit_mu", QStringLiteral("1"));
    // The caption carries the radius unit, so UpdateUnitCaptions supplies it.
    CheckBox_Thickness = MakeCheck(c, "CheckBox_Thickness", QString(), false);
    Edit_Thickness = MakeEdit(c, "Edit_Thickness", QStringLiteral("0"));
    coating->addWidget(CheckBox_Permittivity, 0, 0);
    coating->addWidget(Label_eps, 0, 1);
    coating->addWidget(Edit_eps, 0, 2);
    coating->addWidget(CheckBox_Permeability, 1, 0);
    coating->addWidget(Label_mu, 1, 1);
    coating->addWidget(Edit_mu, 1, 2);
    coating->addWidget(CheckBox_Thickness, 2, 0, 1, 2);
    coating->addWidget(Edit_Thickness, 2, 2);
    materials->addWidget(CheckBox_res, 0, 0, 1, 2);
    materials->addWidget(ComboBox_res, 1, 0);
    materials->addWidget(Edit_res, 1, 1);
    materials->addWidget(GroupBox_Coating, 2, 0, 1, 2);
    materials->setRowStretch(3, 1);

    // ---- Sources / Loads ----
    TabSheet_SourcesLoads = new QWidget;
    PageControl1->addTab(TabSheet_SourcesLoads, QStringLiteral(" Sources / Loads "));
    TabSheet_SourcesLoads->setObjectName(QStringLiteral("TabSheet_SourcesLoads"));
    auto* sourcesLoads = new QVBoxLayout(TabSheet_SourcesLoads);
    // These two ticks govern no field, so they get no handler below and Button_OKClick does not
    // look at them. They are plain answers to be read after the dialog closes.
    CheckBox_DeleteSources = MakeCheck(TabSheet_SourcesLoads, "CheckBox_DeleteSources",
                                       QStringLiteral(" Delete Sources"), false);
    CheckBox_DeleteLoads = MakeCheck(TabSheet_SourcesLoads, "CheckBox_DeleteLoads",
                                     QStringLiteral(" Delete Loads"), false);
    sourcesLoads->addWidget(CheckBox_DeleteSources);
    sourcesLoads->addWidget(CheckBox_DeleteLoads);
    sourcesLoads->addStretch(1);

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));

    // Every field starts disabled with its tick clear.
    for (QWidget* field : {static_cast<QWidget*>(Edit_SegsWire), static_cast<QWidget*>(Edit_SegsWL),
                           static_cast<QWidget*>(ComboBox_Section), static_cast<QWidget*>(Edit_r1),
                           static_cast<QWidget*>(Edit_r2), static_cast<QWidget*>(ComboBox_res),
                           static_cast<QWidget*>(Edit_res), static_cast<QWidget*>(Edit_eps),
                           static_cast<QWidget*>(Edit_mu), static_cast<QWidget*>(Edit_Thickness)})
        field->setEnabled(false);
    // Setting the index from code does not emit activated, and nothing is connected yet, so the
    // picture and captions have to be brought in line by a direct call.
    ComboBox_Section->setCurrentIndex(0);
    ComboBox_SectionChange(this);
    UpdateUnitCaptions();

    // Connects a tick to its handler through toggled, not clicked, because toggled also fires when
    // code changes the tick. Fields therefore follow their tick even when setChecked is called
    // from elsewhere. The box and the handler are captured by value, since the connection outlives
    // this constructor.
    const auto route = [this](QCheckBox* box, void (TForm_Modify::*handler)(QObject*)) {
        connect(box, &QCheckBox::toggled, this, [this, box, handler] {
            RunGuarded([this, box, handler] { (this->*handler)(box); });
        });
    };
    route(CheckBox_SegsWire, &TForm_Modify::CheckBox_SegsWireClick);
    route(CheckBox_SegsWL, &TForm_Modify::CheckBox_SegsWLClick);
    route(CheckBox_Section, &TForm_Modify::CheckBox_SectionClick);
    route(CheckBox_res, &TForm_Modify::CheckBox_resClick);
    route(CheckBox_Permittivity, &TForm_Modify::CheckBox_PermittivityClick);
    route(CheckBox_Permeability, &TForm_Modify::CheckBox_PermeabilityClick);
    route(CheckBox_Thickness, &TForm_Modify::CheckBox_ThicknessClick);
    // Only the user's choices run the change handlers; a program setting an
    // item runs them itself.
    connect(ComboBox_Section, &QComboBox::activated, this,
            [this] { RunGuarded([this] { ComboBox_SectionChange(ComboBox_Section); }); });
    connect(ComboBox_res, &QComboBox::activated, this,
            [this] { RunGuarded([this] { ComboBox_resChange(ComboBox_res); }); });
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(Button_OK); }); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Ticking this option while the other is on unticks the other, whose toggled signal then runs
// CheckBox_SegsWLClick inside this call. That nested call finds its box clear, takes its else
// branch and changes nothing here, so the two handlers cannot call each other endlessly. Both
// ticks may be clear at once.
void TForm_Modify::CheckBox_SegsWireClick(QObject*)
{
    if (CheckBox_SegsWire->isChecked()) {
        Edit_SegsWire->setEnabled(true);
        CheckBox_SegsWL->setChecked(false);
        Edit_SegsWL->setEnabled(false);
    } else {
        Edit_SegsWire->setEnabled(false);
    }
}

// Mirror of CheckBox_SegsWireClick. The else branch must leave the other option alone: if it
// ticked or unticked the other box, unticking one from the other's handler would disturb the
// choice just made.
void TForm_Modify::CheckBox_SegsWLClick(QObject*)
{
    if (CheckBox_SegsWL->isChecked()) {
        Edit_SegsWL->setEnabled(true);
        CheckBox_SegsWire->setChecked(false);
        Edit_SegsWire->setEnabled(false);
    } else {
        Edit_SegsWL->setEnabled(false);
    }
}

// Edit_r2 is switched together with Edit_r1 even while the section hides it, so it is already in
// the right state when an elliptical or rectangular section brings it into view.
void TForm_Modify::CheckBox_SectionClick(QObject*)
{
    const bool on = CheckBox_Section->isChecked();
    ComboBox_Section->setEnabled(on);
    Edit_r1->setEnabled(on);
    Edit_r2->setEnabled(on);
}

void TForm_Modify::CheckBox_resClick(QObject*)
{
    const bool on = CheckBox_res->isChecked();
    ComboBox_res->setEnabled(on);
    Edit_res->setEnabled(on);
}

void TForm_Modify::CheckBox_PermittivityClick(QObject*)
{
    Edit_eps->setEnabled(CheckBox_Permittivity->isChecked());
}

void TForm_Modify::CheckBox_PermeabilityClick(QObject*)
{
    Edit_mu->setEnabled(CheckBox_Permeability->isChecked());
}

void TForm_Modify::CheckBox_ThicknessClick(QObject*)
{
    Edit_Thickness->setEnabled(CheckBox_Thickness->isChecked());
}

// Brings everything that depends on the section in line with the list. It also serves as the
// refresh after a change of units, so it must stay harmless when run again for the same section.
void TForm_Modify::ComboBox_SectionChange(QObject*)
{
    const int section = ComboBox_Section->currentIndex();
    // An empty selection gives -1, which would index outside the tables below; the picture and
    // captions then stay as they were.
    if (section < 0 || section > 5)
        return;
    // Caption letters of a and b; b only for the elliptical and rectangular
    // sections.
    static const char* const kFirst[] = {"a", "w", "w", "a", "w", "w"};
    static const char* const kSecond[] = {"", "", "", "b", "t", ""};
    // The closing bracket is already part of this text, and the captions add the opening one. If
    // UnitText gives mm, section 4 shows "w  [mm]" for a and "t  [mm]" for b.
    const QString unit = UnitText(AppSettings.RadiusUnitText) + QStringLiteral("]");
    Image1->clear();
    Image1->setPixmap(SectionImages->Picture(section));
    imageIndex_ = section;
    Label_r1->setText(QString::fromLatin1(kFirst[section]) + QStringLiteral("  [") + unit);
    // Must agree with the sections for which Button_OKClick demands a positive b. For the others
    // the label keeps its former text, unseen, and Edit_r2 keeps its number, which is still read
    // on OK.
    const bool second = section == 3 || section == 4;
    if (second)
        Label_r2->setText(QString::fromLatin1(kSecond[section]) + QStringLiteral("  [") + unit);
    Label_r2->setVisible(second);
    Edit_r2->setVisible(second);
}

void TForm_Modify::ComboBox_resChange(QObject*)
{
    const int k = ComboBox_res->currentIndex();
    // Item 0 is the custom entry and -1 means no selection; both leave a resistivity the user
    // typed untouched.
    if (k <= 0)
        return;
    // MaterialResistivity also takes a name argument, which is not used here; only the returned
    // resistivity goes into the field.
    QString name;
    Edit_res->setText(FloatToText(MaterialResistivity(static_cast<std::uint8_t>(k), name)));
}

// Call this after the radius unit changes. The thickness and the dimensions a and b share that
// unit, so the section captions are rewritten too. Only captions change: numbers already in the
// fields are not converted.
void TForm_Modify::UpdateUnitCaptions()
{
    CheckBox_Thickness->setText(QStringLiteral(" Thickness  [") +
                                UnitText(AppSettings.RadiusUnitText) + QStringLiteral("]"));
    ComboBox_SectionChange(this);
}

// Each early return leaves the dialog open with the user's entries intact; only the last line
// closes it. Unticked options are skipped in both passes, so unusable text in a disabled field
// cannot block OK.
void TForm_Modify::Button_OKClick(QObject*)
{
    // Every ticked field must hold a number the command can store before any
    // is checked for its range (b is read with the section, also hidden).
    {
        std::vector<numberfields::Field> fields;
        const double toStored = LargestStoredPerShown();
        // Gathers the ticked fields in the order they are added, each with its own message and the
        // same storage factor.
        const auto add = [&fields, toStored](bool ticked, QLineEdit* edit, const char* message) {
            if (ticked)
                fields.push_back({edit, toStored, QString::fromLatin1(message)});
        };
        add(CheckBox_SegsWire->isChecked(), Edit_SegsWire, "Invalid number of segments per wire.");
        add(CheckBox_SegsWL->isChecked(), Edit_SegsWL,
            "Invalid number of segments per wavelength.");
        // The wording follows what a means for the section: a radius for circular, a width for
        // square, flat and triangular, and one of two dimensions for the rest. The range checks
        // further down use the same grouping.
        const int section = ComboBox_Section->currentIndex();
        add(CheckBox_Section->isChecked(), Edit_r1,
            section == 0                                     ? "Invalid cross section radius."
            : (section == 1 || section == 2 || section == 5) ? "Invalid cross section width."
                                                             : "Invalid cross section dimensions.");
        add(CheckBox_Section->isChecked(), Edit_r2, "Invalid cross section dimensions.");
        add(CheckBox_res->isChecked(), Edit_res, "Invalid resistivity.");
        add(CheckBox_Permittivity->isChecked(), Edit_eps, "Invalid permittivity.");
        add(CheckBox_Permeability->isChecked(), Edit_mu, "Invalid permeability.");
        add(CheckBox_Thickness->isChecked(), Edit_Thickness, "Invalid coating thickness.");
        if (!numberfields::Accept(fields, [](const QString& text) { return TextToFloat(text); }))
            return;
    }
    // A field that is no number raises ConversionError with its tab in front.
    const auto read = [this](const QLineEdit* edit, QWidget* tab) {
        try {
            return Number(edit);
        } catch (const ConversionError&) {
            PageControl1->setCurrentWidget(tab);
            throw;
        }
    };
    // Returns nothing, which lets the checks below write "return refuse(...)" to report and leave
    // in one statement. The tab comes forward first, so the field is in view while the message is
    // open.
    const auto refuse = [this](const char* message, QWidget* tab) {
        PageControl1->setCurrentWidget(tab);
        platform::ShowError(QString::fromLatin1(message));
    };

    if (CheckBox_SegsWire->isChecked()) {
        // Zero is accepted, negative numbers are not. The upper test is against 65536, so 65535.5
        // still passes and 65536 is refused.
        const double segments = read(Edit_SegsWire, TabSheet_Attributes);
        // A count beyond 65535 cannot be held by a wire.
        if (segments < 0 || segments >= kMaxSegments + 1)
            return refuse("Invalid number of segments per wire.", TabSheet_Attributes);
    }
    // Declared outside the check because the warning at the end needs it again, once no other
    // field can refuse. Unlike the count per wire, zero is refused here.
    double perWavelength = 0;
    if (CheckBox_SegsWL->isChecked()) {
        perWavelength = read(Edit_SegsWL, TabSheet_Attributes);
        if (perWavelength <= 0)
            return refuse("Invalid number of segments per wavelength.", TabSheet_Attributes);
    }
    if (CheckBox_Section->isChecked()) {
        const int section = ComboBox_Section->currentIndex();
        // Both numbers are read before any range test, so b must be a number for every section,
        // but its sign matters only for sections 3 and 4. A square with a = 0.01 and b = -1
        // passes; a rectangle with the same numbers is refused.
        const double a = read(Edit_r1, TabSheet_Attributes);
        // The command passes b for every section, also where it is hidden.
        const double b = read(Edit_r2, TabSheet_Attributes);
        if (section == 0 && a <= 0)
            return refuse("Invalid cross section radius.", TabSheet_Attributes);
        if ((section == 1 || section == 2 || section == 5) && a <= 0)
            return refuse("Invalid cross section width.", TabSheet_Attributes);
        if ((section == 3 || section == 4) && (a <= 0 || b <= 0))
            return refuse("Invalid cross section dimensions.", TabSheet_Attributes);
    }
    // The resistivity and the coating constants take any number, but they
    // must be numbers before the command starts changing wires.
    if (CheckBox_res->isChecked())
        read(Edit_res, TabSheet_Materials);
    // The value is dropped: the call is made for its exception alone, as with the resistivity
    // before it and the permeability after it.
    if (CheckBox_Permittivity->isChecked())
        read(Edit_eps, TabSheet_Materials);
    if (CheckBox_Permeability->isChecked())
        read(Edit_mu, TabSheet_Materials);
    // The tick is tested first, so the field is not read while unticked. A thickness of 0 is
    // accepted.
    if (CheckBox_Thickness->isChecked() && read(Edit_Thickness, TabSheet_Materials) < 0)
        return refuse("Invalid coating thickness.", TabSheet_Materials);

    // Comes after every refusal, so the user sees it only when the dialog is about to close. It
    // offers no way back: 200 passes silently, 201 shows the message and then closes with OK all
    // the same.
    if (CheckBox_SegsWL->isChecked() && perWavelength > 200)
        platform::MessageDlg(
            QStringLiteral("We recommend a maximum of 100 segments per wavelength.\n \nUsing more "
                           "than 200 segments per wavelength may lead to an excessively large "
                           "system matrix that could exceed your computer's available memory."),
            platform::MessageKind::Warning, platform::MessageButtons::Ok);
    done(mrOk);
}
