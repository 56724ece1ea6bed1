// The Setup page as a new session shows it: its panels and controls with
// their captions, items and start texts, the connection of its handlers, and
// the texts that follow the display units.
#include "setup/SetupPage.h"

#include "model/Helpers.h"
#include "settings/AppSettings.h"
#include "setup/SetupPresets.h"
#include "widgets/FormBuilders.h"
#include "widgets/NotesPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// One edit of a range group: its name, its text at start and the member
// that keeps it.
struct RangeEdit {
    // Becomes the object name of the edit. The calls below pass the spelling of the member itself,
    // such as "Edit_ThetaStart" for Edit_ThetaStart, so a renamed member needs its string changed
    // too.
    const char* name;
    // UTF-8 text, converted to a QString when the edit is made. It is a plain start text with no
    // unit conversion; WriteUnitTexts later replaces the near-field ones with values from the
    // settings.
    const char* text;
    // Address of the page's own pointer, not of an edit. AddRangeGroup stores the new edit through
    // it without a null check, so it must point to a live QLineEdit* member.
    QLineEdit** member;
};

// A group of " Start", " Step" and " Stop" labels over their three edits,
// appended to `layout` of `parent`. The labels are named `labelPrefix`
// followed by their word.
QGroupBox* AddRangeGroup(QWidget* parent, QVBoxLayout* layout, const char* name,
                         const char* caption, const char* labelPrefix, const RangeEdit (&edits)[3])
{
    // The three edits must come in the order start, step, stop: the labels are fixed in that order
    // and the edits are matched to them by position alone. The array reference of size 3 makes the
    // compiler reject a longer list.
    QGroupBox* g = MakeGroup(parent, name, QString::fromUtf8(caption));
    const QString prefix = QString::fromUtf8(labelPrefix);
    // Makes one label with a leading space in its caption but none in its object name: prefix
    // "Label_Theta" and word "Start" give the caption " Start" and the name "Label_ThetaStart". It
    // captures the prefix by reference, which is fine only because the lambda does not outlive
    // this call.
    const auto label = [g, &prefix](const char* word) {
        auto* l = new QLabel(QLatin1Char(' ') + QString::fromUtf8(word), g);
        l->setObjectName(prefix + QString::fromUtf8(word));
        return l;
    };
    QLabel* start = label("Start");
    QLabel* step = label("Step");
    QLabel* stop = label("Stop");
    // Fills the page's members. It has to run before the second AddRow below, which reads the new
    // edits back through the same pointers.
    for (const RangeEdit& e : edits)
        *e.member = MakeEdit(g, e.name, QString::fromUtf8(e.text));
    // Labels and edits go in as two rows of three, so each edit stands under the label at the same
    // position.
    AddRow(g, {start, step, stop});
    AddRow(g, {*edits[0].member, *edits[1].member, *edits[2].member});
    layout->addWidget(g);
    return g;
}

// Gives the panel's content widget a vertical layout with narrow margins and returns that widget.
// The blocks in Build cast its layout() back to QVBoxLayout, so the layout type made here and
// those casts must change together. Call it once per panel: a Qt widget holds one layout, and a
// second one would not be installed.
QWidget* GridContent(TCategoryPanel* panel)
{
    auto* layout = new QVBoxLayout(panel->Content());
    layout->setContentsMargins(4, 4, 4, 4);
    return panel->Content();
}

// Items of the soil and substrate preset lists, in the order of their
// tables.
QStringList SoilPresetItems()
{
    // One item is added for each table entry, with nothing skipped or sorted, so item i of the
    // combo box stands for entry i of SoilPresetTable. Filtering or sorting here would break that
    // match.
    QStringList items;
    for (const SoilPreset& soil : SoilPresetTable)
        items << Text(soil.name);
    return items;
}

QStringList SubstratePresetItems()
{
    // The same rule as for the soil items: the position in the list is the position in
    // SubstratePresetTable.
    QStringList items;
    for (const SubstratePreset& material : SubstratePresetTable)
        items << Text(material.name);
    return items;
}

// The Greek letters of the symbol labels.
const QString kEpsilon = QString::fromUtf8(" \u03B5");
// The letters are narrow literals decoded by fromUtf8, so the compiler's execution character set
// must be UTF-8; with another one the labels would show wrong characters. These are label texts
// only: the kEpsilon0 and kMu0 in WriteUnitTexts are numbers and have nothing to do with them.
const QString kMu = QString::fromUtf8(" \u03BC");
const QString kSigma = QString::fromUtf8(" \u03C3");
// No leading space, unlike the other three: this one stands after an edit as its unit, while the
// others stand before an edit as its symbol.
const QString kLambda = QString::fromUtf8("\u03BB");

// The holder of the panel groups: never shorter than its natural height, so
// that the scroll area scrolls over the panels instead of squeezing them.
class PanelsHolder : public QWidget {
public:
    using QWidget::QWidget;
    // A resizable scroll area shrinks its content down to the content's minimum size before it
    // starts to scroll. Reporting the natural height as the minimum stops that: with a natural
    // height of 900 and a viewport of 400 the holder stays 900 high and 500 remain to scroll. The
    // width keeps the ordinary minimum.
    QSize minimumSizeHint() const override
    {
        return {QWidget::minimumSizeHint().width(), sizeHint().height()};
    }
};

// A scroll area that scrolls its content vertically only: it is as wide as
// the content needs (with room for the scroll bar), and its height is the
// page's.
class PanelScrollArea : public QScrollArea {
public:
    // Resizable content lets the holder fill the viewport when there is spare room. The horizontal
    // bar can be switched off because minimumSizeHint asks for the full width of the content;
    // without that, controls at the right edge could be cut off with no way to reach them.
    explicit PanelScrollArea(QWidget* parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    // The width is the content's minimum plus the vertical bar plus both frame edges. A content of
    // 600 and a bar of 17 give 617, as NoFrame leaves the frame at 0. The bar is counted even
    // while it is hidden, so its appearance does not take width from the panels. The height is the
    // base class's small one, which lets the page be lower than its panels.
    QSize minimumSizeHint() const override
    {
        // Before setWidget is called there is no content, and the width then falls back to the bar
        // and the frame.
        const int content = widget() ? widget()->minimumSizeHint().width() : 0;
        const int bar = verticalScrollBar()->sizeHint().width();
        return {content + bar + 2 * frameWidth(), QScrollArea::minimumSizeHint().height()};
    }
    // Prefers the same width as the minimum, so the area asks for no more than it needs. The fixed
    // height of 100 keeps the tall panels from raising the preferred height of the page; the
    // layout stretches the area to the real height.
    QSize sizeHint() const override { return {minimumSizeHint().width(), 100}; }

protected:
    // A control shown or hidden changes the content's width: the page
    // follows it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // QScrollArea::setWidget installs the area as an event filter on its content, which is why
        // the holder's events arrive here. A LayoutRequest means the holder's layout was
        // invalidated, and updateGeometry makes the page layout ask for the size hints again.
        // Without it the area would keep its old width after a wider control appeared.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        // The event must go on to the base class, which uses the content's resize events to keep
        // the scroll bars right.
        return QScrollArea::eventFilter(watched, event);
    }
};

// A row of one control across every column of the box's grid: a wide
// control (a radio group, a combo box of long items) then does not widen
// the labels' column and squeeze the edits of the rows below to a part of
// their value ("005" for 0.005).
void AddWideRow(QWidget* box, QWidget* control)
{
    // The cast is unchecked: the box must already carry a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(box->layout());
    // rowCount() is the index of the next free row. Qt counts one row even in an empty grid, so a
    // first control lands in row 1 and row 0 stays empty. The column span of -1 reaches to the
    // last column of the finished grid, so a control added before the four-column rows still spans
    // them.
    grid->addWidget(control, grid->rowCount(), 0, 1, -1);
}

}  // namespace

// The page is a QObject child of the sheet and is deleted with it. Build has to come first, since
// ConnectHandlers connects the controls it creates; in this order the start texts and the hiding
// in Build also run no handler. WriteStartTexts and WriteUnitTexts are not part of construction,
// so when they run the handlers are already connected.
SetupPage::SetupPage(QWidget* sheet, SetupPageHost host, platform::FileDialogRequest& openList,
                     platform::FileDialogRequest& saveList)
    : QObject(sheet), host_(std::move(host)), openList_(openList), saveList_(saveList)
{
    setObjectName(QStringLiteral("SetupPage"));
    Build(sheet);
    ConnectHandlers();
}

// Creates the controls in two stages: first the frame of scroll area, three groups, notes and six
// panels, then the content of each panel in its own block. The values written here are fixed start
// texts in MHz, metres and millimetres; the settings are not read until the Write methods run.
void SetupPage::Build(QWidget* sheet)
{
    // The three panel groups scroll together inside the page, so the page
    // sets no height on the main window; the notes take the rest.
    auto* pageLayout = new QHBoxLayout(sheet);
    ScrollBox_Panels = new PanelScrollArea(sheet);
    ScrollBox_Panels->setObjectName(QStringLiteral("ScrollBox_Panels"));
    auto* panels = new PanelsHolder(ScrollBox_Panels);
    // The holder needs its layout before setWidget below: Qt does not show a scroll area's content
    // whose layout is added later. The groups may follow afterwards because they join this
    // existing layout.
    auto* panelsLayout = new QHBoxLayout(panels);
    panelsLayout->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes ownership of the holder and reparents it into its viewport.
    ScrollBox_Panels->setWidget(panels);
    // Added without a stretch factor, while the notes get 1, so the notes take the spare width of
    // the page.
    pageLayout->addWidget(ScrollBox_Panels);
    // Takes the member by reference to its pointer, so the new group is stored in the page.
    // AlignTop keeps each group at its own height; without it the shorter groups would be
    // stretched to the height of the tallest one.
    auto group = [panels, panelsLayout](TCategoryPanelGroup*& g, const char* name) {
        g = new TCategoryPanelGroup(panels);
        g->setObjectName(QString::fromUtf8(name));
        panelsLayout->addWidget(g, 0, Qt::AlignTop);
    };
    group(CategoryPanelGroup1, "CategoryPanelGroup1");
    group(CategoryPanelGroup2, "CategoryPanelGroup2");
    group(CategoryPanelGroup3, "CategoryPanelGroup3");
    MemoSide = new notespanel::NotesEdit(sheet);
    MemoSide->setObjectName(QStringLiteral("MemoSide"));
    pageLayout->addWidget(MemoSide, 1);

    // All six panels exist before any of them is filled. Each block below then works on the
    // content widget of its own panel.
    Panel_Frequency = CategoryPanelGroup1->AddPanel(QStringLiteral("Panel_Frequency"),
                                                    QStringLiteral(" Frequency"));
    Panel_Environment = CategoryPanelGroup1->AddPanel(QStringLiteral("Panel_Environment"),
                                                      QStringLiteral(" Environment"));
    Panel_FarField = CategoryPanelGroup2->AddPanel(QStringLiteral("Panel_FarField"),
                                                   QStringLiteral(" Far-Field"));
    Panel_NearField = CategoryPanelGroup2->AddPanel(QStringLiteral("Panel_NearField"),
                                                    QStringLiteral(" Near-Field"));
    Panel_Excitation = CategoryPanelGroup3->AddPanel(QStringLiteral("Panel_Excitation"),
                                                     QStringLiteral(" Excitation"));
    Panel_Settings = CategoryPanelGroup3->AddPanel(QStringLiteral("Panel_Settings"),
                                                   QStringLiteral(" Settings"));

    // ---- Frequency ----
    {
        QWidget* p = GridContent(Panel_Frequency);
        // Safe to cast because GridContent has just installed a QVBoxLayout. The order of the
        // addWidget calls on it is the order of the boxes from top to bottom.
        auto* layout = static_cast<QVBoxLayout*>(p->layout());
        // The order of the items is the numbering of AppSettings.FrequencyMode, which
        // WriteUnitTexts passes straight to SetItemIndex: 0 is Single, 1 List and 2 Sweep.
        // Reordering them would make a stored mode select another item.
        RadioGroup_FreqMode = MakeRadio(
            p, "RadioGroup_FreqMode", QStringLiteral(" Options "),
            {QStringLiteral(" Single"), QStringLiteral(" List"), QStringLiteral(" Sweep")}, 3, 0);
        layout->addWidget(RadioGroup_FreqMode);

        GroupBox_Single = MakeGroup(p, "GroupBox_Single", QStringLiteral(" Single Frequency "));
        Edit_FreqSingle = MakeEdit(GroupBox_Single, "Edit_FreqSingle", QStringLiteral("300"));
        Label_SingleFreq = MakeLabel(GroupBox_Single, "Label_SingleFreq", QStringLiteral(" MHz"));
        // The start text matches the start frequency and medium: 299.792458 / 300 MHz gives
        // 0.999308 m with both relative constants at 1. Change the 300 above and this text must
        // change too, since no handler is connected yet to recompute it.
        Label_Wavelength =
            MakeLabel(GroupBox_Single, "Label_Wavelength", QStringLiteral("0.999308"));
        Label_Wavelength->setToolTip(QStringLiteral("Wavelength"));
        Label_WLUnit = MakeLabel(GroupBox_Single, "Label_WLUnit", QStringLiteral(" m"));
        AddRow(GroupBox_Single, {Edit_FreqSingle, Label_SingleFreq});
        AddRow(GroupBox_Single, {Label_Wavelength, Label_WLUnit});
        layout->addWidget(GroupBox_Single);

        // The unit in this title is only the start text; WriteUnitTexts builds the title again
        // with the current frequency unit.
        GroupBox_List = MakeGroup(p, "GroupBox_List", QStringLiteral(" Frequency List [MHz] "));
        Memo_FreqList = new QPlainTextEdit(GroupBox_List);
        Memo_FreqList->setObjectName(QStringLiteral("Memo_FreqList"));
        // A bar that is always there keeps the text area at one width as the list grows.
        Memo_FreqList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Button_Open = MakeButton(GroupBox_List, "Button_Open", QStringLiteral("Open"));
        Button_Save = MakeButton(GroupBox_List, "Button_Save", QStringLiteral("Save"));
        AddRow(GroupBox_List, {Memo_FreqList});
        AddRow(GroupBox_List, {Button_Open, Button_Save});
        // The page starts in Single mode, so this box and the sweep box are built but hidden.
        // Hiding them explicitly is needed: Qt shows child widgets together with their parent
        // unless they were hidden by name.
        GroupBox_List->setVisible(false);
        layout->addWidget(GroupBox_List);

        GroupBox_Sweep = MakeGroup(p, "GroupBox_Sweep", QStringLiteral(" Frequency Sweep "));
        Label_FreqStart = MakeLabel(GroupBox_Sweep, "Label_FreqStart", QStringLiteral("Start"));
        Edit_FreqStart = MakeEdit(GroupBox_Sweep, "Edit_FreqStart", QStringLiteral("100"));
        Label_UnitFreqStart =
            MakeLabel(GroupBox_Sweep, "Label_UnitFreqStart", QStringLiteral("MHz"));
        Label_FreqStep = MakeLabel(GroupBox_Sweep, "Label_FreqStep", QStringLiteral("Step"));
        Edit_FreqStep = MakeEdit(GroupBox_Sweep, "Edit_FreqStep", QStringLiteral("100"));
        // This is the unit label of the step edit, and WriteUnitTexts updates it together with the
        // start and stop units.
        Label_xFreq = MakeLabel(GroupBox_Sweep, "Label_xFreq", QStringLiteral("MHz"));
        Label_FreqStop = MakeLabel(GroupBox_Sweep, "Label_FreqStop", QStringLiteral("Stop"));
        Edit_FreqStop = MakeEdit(GroupBox_Sweep, "Edit_FreqStop", QStringLiteral("500"));
        Label_UnitFreqStop = MakeLabel(GroupBox_Sweep, "Label_UnitFreqStop", QStringLiteral("MHz"));
        RadioGroup_LinLog = MakeRadio(GroupBox_Sweep, "RadioGroup_LinLog", QString(),
                                      {QStringLiteral("Lin"), QStringLiteral("Log")}, 2, 0);
        AddRow(GroupBox_Sweep, {Label_FreqStart, Edit_FreqStart, Label_UnitFreqStart});
        AddRow(GroupBox_Sweep, {Label_FreqStep, Edit_FreqStep, Label_xFreq});
        AddRow(GroupBox_Sweep, {Label_FreqStop, Edit_FreqStop, Label_UnitFreqStop});
        // The Lin/Log choice spans the three columns and the edits take the
        // box's spare width: in the captions' column the choice made that
        // column wide, and a start of 0.001 MHz showed as "001" in the
        // narrow edit.
        auto* sweepGrid = static_cast<QGridLayout*>(GroupBox_Sweep->layout());
        // The span of 3 matches the three-item rows added just above. A row with a fourth column
        // would need a wider span here.
        sweepGrid->addWidget(RadioGroup_LinLog, sweepGrid->rowCount(), 0, 1, 3);
        sweepGrid->setColumnStretch(1, 1);
        // Hidden for the same reason as the list box; Lin/Log needs no hiding of its own because
        // it is a child of this box.
        GroupBox_Sweep->setVisible(false);
        layout->addWidget(GroupBox_Sweep);
    }

    // ---- Environment ----
    {
        QWidget* p = GridContent(Panel_Environment);
        auto* layout = static_cast<QVBoxLayout*>(p->layout());

        GroupBox_Medium = MakeGroup(p, "GroupBox_Medium", QStringLiteral(" Medium "));
        Label_FieldDielr =
            MakeLabel(GroupBox_Medium, "Label_FieldDielr", QStringLiteral(" Permittivity"));
        // The symbol and its "r" are two labels side by side, which fills columns two and three
        // and leaves the edit in the fourth. The permeability row is built the same way, so the
        // two edits line up.
        Label_FieldEpsilon = MakeLabel(GroupBox_Medium, "Label_FieldEpsilon", kEpsilon);
        Label1 = MakeLabel(GroupBox_Medium, "Label1", QStringLiteral("r"));
        Edit_FieldDielr = MakeEdit(GroupBox_Medium, "Edit_FieldDielr", QStringLiteral("1"));
        Label_FieldMagr =
            MakeLabel(GroupBox_Medium, "Label_FieldMagr", QStringLiteral(" Permeability"));
        Label_FieldMu = MakeLabel(GroupBox_Medium, "Label_FieldMu", kMu);
        Label2 = MakeLabel(GroupBox_Medium, "Label2", QStringLiteral("r"));
        Edit_FieldMagr = MakeEdit(GroupBox_Medium, "Edit_FieldMagr", QStringLiteral("1"));
        AddRow(GroupBox_Medium, {Label_FieldDielr, Label_FieldEpsilon, Label1, Edit_FieldDielr});
        AddRow(GroupBox_Medium, {Label_FieldMagr, Label_FieldMu, Label2, Edit_FieldMagr});
        layout->addWidget(GroupBox_Medium);

        // The member and the short name g point to the same box. Ground and substrate controls
        // share this one box and its grid, and which of them are visible depends on the chosen
        // type.
        QGroupBox* g = GroupBox_GroundPlane =
            MakeGroup(p, "GroupBox_GroundPlane", QStringLiteral(" Ground Plane "));
        // The item order is the numbering of AppSettings.EnvironmentKind: 0 None, 1 Perfect, 2
        // Real, 3 Substrate. WriteUnitTexts selects the item by that number.
        RadioGroup_GND = MakeRadio(g, "RadioGroup_GND", QStringLiteral(" Type "),
                                   {QStringLiteral(" None"), QStringLiteral(" Perfect"),
                                    QStringLiteral(" Real"), QStringLiteral(" Substrate")},
                                   2, 0);
        AddWideRow(g, RadioGroup_GND);

        Label_GHeight = MakeLabel(g, "Label_GHeight", QStringLiteral(" Position [m]"));
        Label_ZPosition = MakeLabel(g, "Label_ZPosition", QStringLiteral(" Z"));
        Edit_GHeight = MakeEdit(g, "Edit_GHeight", QStringLiteral("0"));
        AddWideRow(g, Label_GHeight);
        AddRow(g, {Label_ZPosition, Edit_GHeight});

        Label_RealGroundOptions =
            MakeLabel(g, "Label_RealGroundOptions", QStringLiteral(" Real Ground Options"));
        // The first two items are method names and the third a radial wire screen, whose own three
        // edits are made further down in the same grid. The handler of this box runs only when the
        // user picks an item.
        ComboBox_RealGroundOptions = MakeCombo(g, "ComboBox_RealGroundOptions",
                                               {QStringLiteral("Sommerfeld-Wait/Asymptotic"),
                                                QStringLiteral("Reflection Coeff./Asymptotic"),
                                                QStringLiteral("Radial wire ground screen")});
        ComboBox_RealGroundType = MakeCombo(g, "ComboBox_RealGroundType", SoilPresetItems());
        CheckBox_ZeroOhmGNDs = MakeCheck(g, "CheckBox_ZeroOhmGNDs",
                                         QStringLiteral(" Zero-Ohm connections to gnd"), false);
        AddWideRow(g, Label_RealGroundOptions);
        AddWideRow(g, ComboBox_RealGroundOptions);
        AddWideRow(g, ComboBox_RealGroundType);
        AddWideRow(g, CheckBox_ZeroOhmGNDs);

        Label_GDielr = MakeLabel(g, "Label_GDielr", QStringLiteral(" Permittivity"));
        Label_GEpsilon = MakeLabel(g, "Label_GEpsilon", kEpsilon);
        Label_GDielrSub = MakeLabel(g, "Label_GDielrSub", QStringLiteral("r"));
        Edit_GDielr = MakeEdit(g, "Edit_GDielr", QStringLiteral("13"));
        AddRow(g, {Label_GDielr, Label_GEpsilon, Label_GDielrSub, Edit_GDielr});
        Label_GMagr = MakeLabel(g, "Label_GMagr", QStringLiteral(" Relative Permeability"));
        Label_GMu = MakeLabel(g, "Label_GMu", QStringLiteral(" mu"));
        Edit_GMagr = MakeEdit(g, "Edit_GMagr", QStringLiteral("1"));
        // The nullptr stands where the row above has its "r" label, so the edit remains the fourth
        // entry and lines up with the other edits. The rows below use nullptr in the same way.
        AddRow(g, {Label_GMagr, Label_GMu, nullptr, Edit_GMagr});
        Label_GConduct = MakeLabel(g, "Label_GConduct", QStringLiteral(" Conductivity [S/m]"));
        Label_GSigma = MakeLabel(g, "Label_GSigma", kSigma);
        // WriteStartTexts writes this number again as 0.005, so a new default has to be changed in
        // both places.
        Edit_GConduct = MakeEdit(g, "Edit_GConduct", QStringLiteral("0.005"));
        AddRow(g, {Label_GConduct, Label_GSigma, nullptr, Edit_GConduct});

        Label_RadialsNumber =
            MakeLabel(g, "Label_RadialsNumber", QStringLiteral(" Nr. of Radials"));
        Edit_RadialsNumber = MakeEdit(g, "Edit_RadialsNumber", QStringLiteral("120"));
        Label_RadialsLength = MakeLabel(g, "Label_RadialsLength", QStringLiteral(" Length [m]"));
        Edit_RadialsLength = MakeEdit(g, "Edit_RadialsLength", QStringLiteral("0.25"));
        // The radius has a unit of its own. WriteUnitTexts labels it with the radius unit and
        // scales it by RadiusUnitFactor, while the radials' length next to it follows the length
        // unit.
        Label_RadialsRadius =
            MakeLabel(g, "Label_RadialsRadius", QStringLiteral(" Wire Radius [mm]"));
        Edit_RadialsRadius = MakeEdit(g, "Edit_RadialsRadius", QStringLiteral("1"));
        AddRow(g, {Label_RadialsNumber, nullptr, nullptr, Edit_RadialsNumber});
        AddRow(g, {Label_RadialsLength, nullptr, nullptr, Edit_RadialsLength});
        AddRow(g, {Label_RadialsRadius, nullptr, nullptr, Edit_RadialsRadius});

        // The substrate has its own permittivity and permeability edits, separate from those of
        // the real ground above, so a value entered for one does not overwrite the other.
        Label_SDielr = MakeLabel(g, "Label_SDielr", QStringLiteral(" Permittivity"));
        Label_SEpsilon = MakeLabel(g, "Label_SEpsilon", kEpsilon);
        Label_SEpsilon_r = MakeLabel(g, "Label_SEpsilon_r", QStringLiteral("r"));
        Edit_SDielr = MakeEdit(g, "Edit_SDielr", QStringLiteral("1"));
        AddRow(g, {Label_SDielr, Label_SEpsilon, Label_SEpsilon_r, Edit_SDielr});
        Label_SMagr = MakeLabel(g, "Label_SMagr", QStringLiteral(" Relative Permeability"));
        Label_SMu = MakeLabel(g, "Label_SMu", kMu);
        Edit_SMagr = MakeEdit(g, "Edit_SMagr", QStringLiteral("1"));
        // The slab's permeability starts at 1 and cannot be edited.
        Edit_SMagr->setEnabled(false);
        AddRow(g, {Label_SMagr, Label_SMu, nullptr, Edit_SMagr});
        Label_SlabThickness = MakeLabel(g, "Label_SlabThickness", QStringLiteral(" Thickness [m]"));
        Label_H = MakeLabel(g, "Label_H", QStringLiteral(" h"));
        Edit_SlabThickness = MakeEdit(g, "Edit_SlabThickness", QStringLiteral("0.01"));
        AddRow(g, {Label_SlabThickness, Label_H, nullptr, Edit_SlabThickness});
        Label_SlabType = MakeLabel(g, "Label_SlabType", QStringLiteral(" Substrate Slab Options"));
        ComboBox_SlabType = MakeCombo(g, "ComboBox_SlabType",
                                      {QStringLiteral("PEC Grounded infinite slab"),
                                       QStringLiteral("PEC Grounded finite slab")});
        AddWideRow(g, Label_SlabType);
        AddWideRow(g, ComboBox_SlabType);
        // The two widths follow the length unit, like the thickness: WriteUnitTexts rewrites both
        // their captions and their values.
        Label_SlabLx = MakeLabel(g, "Label_SlabLx", QStringLiteral(" X-width [m]"));
        Edit_SlabLx = MakeEdit(g, "Edit_SlabLx", QStringLiteral("2"));
        Label_SlabLy = MakeLabel(g, "Label_SlabLy", QStringLiteral(" Y-width [m]"));
        Edit_SlabLy = MakeEdit(g, "Edit_SlabLy", QStringLiteral("2"));
        AddRow(g, {Label_SlabLx, nullptr, nullptr, Edit_SlabLx});
        AddRow(g, {Label_SlabLy, nullptr, nullptr, Edit_SlabLy});
        ComboBox_SlabMaterial = MakeCombo(g, "ComboBox_SlabMaterial", SubstratePresetItems());
        AddWideRow(g, ComboBox_SlabMaterial);
        // A ground or substrate control added above must also go into the list below, or it would
        // show in free space. The one control of this box left out of that list is RadioGroup_GND,
        // as the user needs it to choose a ground at all.
        layout->addWidget(g);

        // Free space at start: every ground and substrate field is hidden.
        SetShown({Label_GHeight,
                  Label_ZPosition,
                  Edit_GHeight,
                  Label_RealGroundOptions,
                  ComboBox_RealGroundOptions,
                  ComboBox_RealGroundType,
                  CheckBox_ZeroOhmGNDs,
                  Label_GDielr,
                  Label_GEpsilon,
                  Label_GDielrSub,
                  Edit_GDielr,
                  Label_GMagr,
                  Label_GMu,
                  Edit_GMagr,
                  Label_GConduct,
                  Label_GSigma,
                  Edit_GConduct,
                  Label_RadialsNumber,
                  Edit_RadialsNumber,
                  Label_RadialsLength,
                  Edit_RadialsLength,
                  Label_RadialsRadius,
                  Edit_RadialsRadius,
                  Label_SDielr,
                  Label_SEpsilon,
                  Label_SEpsilon_r,
                  Edit_SDielr,
                  Label_SMagr,
                  Label_SMu,
                  Edit_SMagr,
                  Label_SlabThickness,
                  Label_H,
                  Edit_SlabThickness,
                  Label_SlabType,
                  ComboBox_SlabType,
                  Label_SlabLx,
                  Edit_SlabLx,
                  Label_SlabLy,
                  Edit_SlabLy,
                  ComboBox_SlabMaterial},
                 false);
    }

    // ---- Far field ----
    {
        QWidget* p = GridContent(Panel_FarField);
        auto* layout = static_cast<QVBoxLayout*>(p->layout());
        auto* box = new QWidget(p);
        // The layout installs itself on the box through its parent argument, so the pointer need
        // not be kept. It has to exist before the AddRow calls fill the box.
        new QGridLayout(box);
        Label_FarFieldOrigin =
            MakeLabel(box, "Label_FarFieldOrigin", QStringLiteral(" Origin [m]"));
        Label_X0 = MakeLabel(box, "Label_X0", QStringLiteral(" X0"));
        Label_Y0 = MakeLabel(box, "Label_Y0", QStringLiteral(" Y0"));
        Label_Z0 = MakeLabel(box, "Label_Z0", QStringLiteral(" Z0"));
        Edit_X0 = MakeEdit(box, "Edit_X0", QStringLiteral("0"));
        Edit_Y0 = MakeEdit(box, "Edit_Y0", QStringLiteral("0"));
        Edit_Z0 = MakeEdit(box, "Edit_Z0", QStringLiteral("0"));
        Label_Distance = MakeLabel(box, "Label_Distance", QStringLiteral(" Distance [m]"));
        Edit_Distance = MakeEdit(box, "Edit_Distance", QStringLiteral("1"));
        AddRow(box, {Label_FarFieldOrigin, Label_X0, Label_Y0, Label_Z0});
        // The empty first entry leaves the space under the caption free, so each edit stands under
        // its X0, Y0 or Z0 label.
        AddRow(box, {nullptr, Edit_X0, Edit_Y0, Edit_Z0});
        AddRow(box, {Label_Distance, Edit_Distance});
        layout->addWidget(box);

        // The item order is the numbering of AppSettings.FarFieldOption, with 0 for the full 3D
        // pattern.
        RadioGroup_FarField = MakeRadio(p, "RadioGroup_FarField", QStringLiteral(" Options "),
                                        {QStringLiteral("Full 3D"), QStringLiteral("Vertical"),
                                         QStringLiteral("Horizontal"), QStringLiteral("Custom")},
                                        4, 0);
        layout->addWidget(RadioGroup_FarField);

        // AddRangeGroup both fills the three edit members and appends the group to the layout, so
        // no addWidget follows. The start range of 0 to 180 in steps of 5 is 37 angles with both
        // ends counted.
        GroupBox_Theta = AddRangeGroup(p, layout, "GroupBox_Theta", " Theta [deg] ", "Label_Theta",
                                       {{"Edit_ThetaStart", "0", &Edit_ThetaStart},
                                        {"Edit_ThetaStep", "5", &Edit_ThetaStep},
                                        {"Edit_ThetaStop", "180", &Edit_ThetaStop}});
        // With 0 to 360 in steps of 5 this is 73 angles with both ends counted, and together with
        // the 37 of theta a grid of 2701 directions.
        GroupBox_Phi = AddRangeGroup(p, layout, "GroupBox_Phi", " Phi [deg] ", "Label_Phi",
                                     {{"Edit_PhiStart", "0", &Edit_PhiStart},
                                      {"Edit_PhiStep", "5", &Edit_PhiStep},
                                      {"Edit_PhiStop", "360", &Edit_PhiStop}});
    }

    // ---- Near field ----
    {
        QWidget* p = GridContent(Panel_NearField);
        auto* layout = static_cast<QVBoxLayout*>(p->layout());
        auto* box = new QWidget(p);
        new QGridLayout(box);
        Label_NearFieldOrigin =
            MakeLabel(box, "Label_NearFieldOrigin", QStringLiteral(" Origin [m]"));
        // The captions repeat those of the far-field origin, but these are separate members backed
        // by a separate setting, NearFieldOrigin.
        Label_Xf = MakeLabel(box, "Label_Xf", QStringLiteral(" X0"));
        Label_Yf = MakeLabel(box, "Label_Yf", QStringLiteral(" Y0"));
        Label_Zf = MakeLabel(box, "Label_Zf", QStringLiteral(" Z0"));
        Edit_Xf = MakeEdit(box, "Edit_Xf", QStringLiteral("0"));
        Edit_Yf = MakeEdit(box, "Edit_Yf", QStringLiteral("0"));
        Edit_Zf = MakeEdit(box, "Edit_Zf", QStringLiteral("0"));
        AddRow(box, {Label_NearFieldOrigin, Label_Xf, Label_Yf, Label_Zf});
        AddRow(box, {nullptr, Edit_Xf, Edit_Yf, Edit_Zf});
        layout->addWidget(box);

        RadioGroup_NearField =
            MakeRadio(p, "RadioGroup_NearField", QStringLiteral(" Options "),
                      {QStringLiteral("Cartesian"), QStringLiteral("Cylindrical"),
                       QStringLiteral("Spherical")},
                      3, 0);
        layout->addWidget(RadioGroup_NearField);

        // Start and stop are equal here and in the two groups below, so the start texts describe
        // the single point (1, 1, 1). The step is kept at 1 rather than 0 even though the range
        // has no length.
        GroupBox_X = AddRangeGroup(p, layout, "GroupBox_X", " X [m] ", "Label_X",
                                   {{"Edit_Xstart", "1", &Edit_Xstart},
                                    {"Edit_Xstep", "1", &Edit_Xstep},
                                    {"Edit_Xstop", "1", &Edit_Xstop}});
        GroupBox_Y = AddRangeGroup(p, layout, "GroupBox_Y", " Y [m] ", "Label_Y",
                                   {{"Edit_Ystart", "1", &Edit_Ystart},
                                    {"Edit_Ystep", "1", &Edit_Ystep},
                                    {"Edit_Ystop", "1", &Edit_Ystop}});
        GroupBox_Z = AddRangeGroup(p, layout, "GroupBox_Z", " Z [m] ", "Label_Z",
                                   {{"Edit_Zstart", "1", &Edit_Zstart},
                                    {"Edit_Zstep", "1", &Edit_Zstep},
                                    {"Edit_Zstop", "1", &Edit_Zstop}});
    }

    // ---- Excitation ----
    {
        QWidget* p = GridContent(Panel_Excitation);
        auto* layout = static_cast<QVBoxLayout*>(p->layout());
        RadioGroup_Excitation = MakeRadio(
            p, "RadioGroup_Excitation", QStringLiteral(" Type "),
            {QStringLiteral(" Discrete Sources"), QStringLiteral(" Incident Field")}, 2, 0);
        layout->addWidget(RadioGroup_Excitation);

        auto* box = new QWidget(p);
        new QGridLayout(box);
        CheckBox_SetInputPower =
            MakeCheck(box, "CheckBox_SetInputPower", QStringLiteral(" Set Input Power"), false);
        Edit_SetInputPower = MakeEdit(box, "Edit_SetInputPower", QStringLiteral("1000"));
        // Agrees with the check box, which starts unchecked. The state is set by hand because the
        // toggled handler is not connected until Build has finished.
        Edit_SetInputPower->setEnabled(false);
        Label_SetInputPowerW = MakeLabel(box, "Label_SetInputPowerW", QStringLiteral(" W"));
        AddRow(box, {CheckBox_SetInputPower, Edit_SetInputPower, Label_SetInputPowerW});
        // The input-power row and the incident-field rows share one box. That is why the
        // incident-field controls are hidden one by one at the end of this block: hiding the box
        // would take the input power away as well.
        Label_Emajor = MakeLabel(box, "Label_Emajor", QStringLiteral(" E-Field Major Axis"));
        Edit_Emajor = MakeEdit(box, "Edit_Emajor", QStringLiteral("1"));
        Label_ExcVm = MakeLabel(box, "Label_ExcVm", QStringLiteral(" V/m"));
        AddRow(box, {Label_Emajor, Edit_Emajor, Label_ExcVm});
        Label_AxialRatio = MakeLabel(box, "Label_AxialRatio", QStringLiteral(" Axial Ratio"));
        Edit_AxialRatio = MakeEdit(box, "Edit_AxialRatio", QStringLiteral("0"));
        AddRow(box, {Label_AxialRatio, Edit_AxialRatio});
        Label_DeltaRef = MakeLabel(box, "Label_DeltaRef", QStringLiteral(" Phase Reference"));
        Edit_DeltaRef = MakeEdit(box, "Edit_DeltaRef", QStringLiteral("0"));
        Label_Excdeg = MakeLabel(box, "Label_Excdeg", QStringLiteral(" deg"));
        AddRow(box, {Label_DeltaRef, Edit_DeltaRef, Label_Excdeg});
        layout->addWidget(box);

        // The angles have a box to themselves, so hiding the box is enough to hide its labels,
        // edits and button; none of them needs an entry in the list below.
        GroupBox_IncWave = MakeGroup(p, "GroupBox_IncWave", QStringLiteral(" Angles [deg] "));
        Label_Phi = MakeLabel(GroupBox_IncWave, "Label_Phi", QStringLiteral(" Phi"));
        Edit_IncPhi = MakeEdit(GroupBox_IncWave, "Edit_IncPhi", QStringLiteral("0"));
        Label_IncTheta = MakeLabel(GroupBox_IncWave, "Label_IncTheta", QStringLiteral(" Theta"));
        Edit_IncTheta = MakeEdit(GroupBox_IncWave, "Edit_IncTheta", QStringLiteral("90"));
        Label_Gamma = MakeLabel(GroupBox_IncWave, "Label_Gamma", QStringLiteral(" Gamma"));
        Edit_Gamma = MakeEdit(GroupBox_IncWave, "Edit_Gamma", QStringLiteral("0"));
        Button_3DView = MakeButton(GroupBox_IncWave, "Button_3DView", QStringLiteral("3D View"));
        AddRow(GroupBox_IncWave, {Label_Phi, Edit_IncPhi});
        AddRow(GroupBox_IncWave, {Label_IncTheta, Edit_IncTheta});
        AddRow(GroupBox_IncWave, {Label_Gamma, Edit_Gamma});
        AddRow(GroupBox_IncWave, {Button_3DView});
        layout->addWidget(GroupBox_IncWave);

        // Discrete sources at start: the incident-field fields are hidden.
        SetShown({Label_Emajor, Edit_Emajor, Label_ExcVm, Label_AxialRatio, Edit_AxialRatio,
                  Label_DeltaRef, Edit_DeltaRef, Label_Excdeg, GroupBox_IncWave},
                 false);
    }

    // ---- Settings ----
    {
        QWidget* p = GridContent(Panel_Settings);
        auto* layout = static_cast<QVBoxLayout*>(p->layout());
        GroupBox_Options = MakeGroup(p, "GroupBox_Options", QStringLiteral(" Options "));
        // Loads, wire resistivity and coating start switched on and NGF switched off. These boxes
        // have no handler in ConnectHandlers, so toggling them changes nothing else on the page by
        // itself.
        CheckBox_TakeLoads = MakeCheck(GroupBox_Options, "CheckBox_TakeLoads",
                                       QStringLiteral(" Load Impedances"), true);
        CheckBox_Resistivity = MakeCheck(GroupBox_Options, "CheckBox_Resistivity",
                                         QStringLiteral(" Wire Resistivity"), true);
        CheckBox_NGF = MakeCheck(GroupBox_Options, "CheckBox_NGF", QStringLiteral(" NGF"), false);
        CheckBox_Coating =
            MakeCheck(GroupBox_Options, "CheckBox_Coating", QStringLiteral(" Wire Coating"), true);
        AddRow(GroupBox_Options, {CheckBox_TakeLoads, CheckBox_Resistivity});
        AddRow(GroupBox_Options, {CheckBox_NGF, CheckBox_Coating});
        layout->addWidget(GroupBox_Options);

        GroupBox_Zref = MakeGroup(p, "GroupBox_Zref", QStringLiteral(" VSWR Ref. Impedance "));
        Edit_RefImpedance = MakeEdit(GroupBox_Zref, "Edit_RefImpedance", QStringLiteral("50"));
        Label_Ohm = MakeLabel(GroupBox_Zref, "Label_Ohm", QStringLiteral("Ohm"));
        AddRow(GroupBox_Zref, {Edit_RefImpedance, Label_Ohm});
        layout->addWidget(GroupBox_Zref);

        GroupBox_Accuracy = MakeGroup(p, "GroupBox_Accuracy", QStringLiteral(" Accuracy "));
        Label_QuadTol =
            MakeLabel(GroupBox_Accuracy, "Label_QuadTol", QStringLiteral(" Quadrature Tolerance"));
        // The edit shows a percentage while the setting is a plain fraction: 0.1 here stands for a
        // QuadTolerance of 0.001, and WriteStartTexts multiplies by 100 for that reason.
        Edit_QuadTol = MakeEdit(GroupBox_Accuracy, "Edit_QuadTol", QStringLiteral("0.1"));
        Label_Tol = MakeLabel(GroupBox_Accuracy, "Label_Tol", QStringLiteral("%"));
        Label_InteractDist = MakeLabel(GroupBox_Accuracy, "Label_InteractDist",
                                       QStringLiteral(" Interaction Distance"));
        // Given in wavelengths, as the label after it says, so neither Write method converts it
        // when the length unit changes.
        Edit_InteractDist = MakeEdit(GroupBox_Accuracy, "Edit_InteractDist", QStringLiteral("1"));
        Label_Lambda = MakeLabel(GroupBox_Accuracy, "Label_Lambda", kLambda);
        Label_SizeThreshold = MakeLabel(GroupBox_Accuracy, "Label_SizeThreshold",
                                        QStringLiteral(" Matrix Size Threshold"));
        Edit_SizeThreshold =
            MakeEdit(GroupBox_Accuracy, "Edit_SizeThreshold", QStringLiteral("4000"));
        CheckBox_ExactKernel = MakeCheck(GroupBox_Accuracy, "CheckBox_ExactKernel",
                                         QStringLiteral(" Exact Kernel"), true);
        AddRow(GroupBox_Accuracy, {Label_QuadTol, Edit_QuadTol, Label_Tol});
        AddRow(GroupBox_Accuracy, {Label_InteractDist, Edit_InteractDist, Label_Lambda});
        AddRow(GroupBox_Accuracy, {Label_SizeThreshold, Edit_SizeThreshold});
        AddRow(GroupBox_Accuracy, {CheckBox_ExactKernel});
        layout->addWidget(GroupBox_Accuracy);
    }
}

// Requires every routed control to exist, so it follows Build. Run it once per page: a second run
// could connect the same handlers again. Controls that are not listed here, such as the radials'
// and slab's edits, trigger nothing when their text changes.
void SetupPage::ConnectHandlers()
{
    // Edits run their change handler on every change of their text, radio
    // groups and check boxes on every change of their state (the program's
    // own writes included); combo boxes only on the user's choice.
    Route(Edit_FreqSingle, &QLineEdit::textChanged, &SetupPage::Action_CalculateWavelengthExecute);
    // Permittivity shares the wavelength handler with the single frequency because both enter the
    // same formula. Permeability enters it too but goes through a handler of its own.
    Route(Edit_FieldDielr, &QLineEdit::textChanged, &SetupPage::Action_CalculateWavelengthExecute);
    Route(Edit_FieldMagr, &QLineEdit::textChanged, &SetupPage::Edit_FieldMagrChange);
    Route(Edit_ThetaStart, &QLineEdit::textChanged, &SetupPage::Edit_ThetaStartChange);
    Route(Edit_PhiStart, &QLineEdit::textChanged, &SetupPage::Edit_PhiStartChange);
    // These handlers also run when SetItemIndex in WriteUnitTexts changes the selection, so they
    // must cope with being called while that method has rewritten only part of the page.
    Route(RadioGroup_FreqMode, &TRadioGroup::Click, &SetupPage::RadioGroup_FreqModeClick);
    Route(RadioGroup_LinLog, &TRadioGroup::Click, &SetupPage::RadioGroup_LinLogClick);
    Route(RadioGroup_GND, &TRadioGroup::Click, &SetupPage::RadioGroup_GNDClick);
    Route(RadioGroup_FarField, &TRadioGroup::Click, &SetupPage::RadioGroup_FarFieldClick);
    Route(RadioGroup_NearField, &TRadioGroup::Click, &SetupPage::RadioGroup_NearFieldClick);
    Route(RadioGroup_Excitation, &TRadioGroup::Click, &SetupPage::RadioGroup_ExcitationClick);
    Route(CheckBox_SetInputPower, &QCheckBox::toggled, &SetupPage::CheckBox_SetInputPowerClick);
    // Since activated is not sent when code sets the index, code that changes one of these four
    // boxes must bring the dependent controls up to date itself.
    Route(ComboBox_RealGroundOptions, &QComboBox::activated,
          &SetupPage::ComboBox_RealGroundOptionsChange);
    Route(ComboBox_RealGroundType, &QComboBox::activated,
          &SetupPage::ComboBox_RealGroundTypeChange);
    Route(ComboBox_SlabType, &QComboBox::activated, &SetupPage::ComboBox_SlabTypeChange);
    Route(ComboBox_SlabMaterial, &QComboBox::activated, &SetupPage::ComboBox_SlabMaterialChange);
    Route(Button_Open, &QPushButton::clicked, &SetupPage::Button_OpenClick);
    Route(Button_Save, &QPushButton::clicked, &SetupPage::Button_SaveClick);
    Route(Button_3DView, &QPushButton::clicked, &SetupPage::Button_3DViewClick);
}

// Writes four start values, three of them from the settings and one fixed, so the settings must be
// loaded before the call. None of the four edits is routed to a handler, so the writes have no
// side effects on the page.
void SetupPage::WriteStartTexts()
{
    // Converts the stored fraction to the percentage shown: 0.001 becomes 0.1.
    Edit_QuadTol->setText(FloatToText(AppSettings.QuadTolerance * 100.0));
    // Settings hold lengths in metres and the factor turns them into the display unit: 0.25 with a
    // factor of 100 for centimetres shows 25. WriteUnitTexts writes this edit and the slab
    // thickness with the same product, so the two methods must stay in step.
    Edit_RadialsLength->setText(
        FloatToText(AppSettings.RadialLength * AppSettings.LengthUnitFactor));
    Edit_GConduct->setText(FloatToText(0.005));
    Edit_SlabThickness->setText(
        FloatToText(AppSettings.SlabThickness * AppSettings.LengthUnitFactor));
}

// Brings captions and values to the current display units by multiplying each stored value by its
// unit's factor. It reads only the settings, apart from the wavelength, so text typed into these
// edits but not yet stored is replaced. The stored values must therefore be up to date before the
// call. Writing to routed controls can run their handlers in the middle of this method.
void SetupPage::WriteUnitTexts()
{
    // A reference to the live settings, not a copy: a change made by a handler during the writes
    // below would be seen by the later reads.
    const AppSettingsBlock& s = AppSettings;
    const QString freqUnit = Text(s.FrequencyUnitText);
    const QString lengthUnit = Text(s.LengthUnitText);
    const QString radiusUnit = Text(s.RadiusUnitText);
    const double ff = s.FrequencyUnitFactor;
    const double lf = s.LengthUnitFactor;
    // Calling front() on an empty vector is undefined, so an empty frequency list is shown as 0.
    const double firstFrequency = s.Frequencies.empty() ? 0.0 : s.Frequencies.front();

    // Frequency panel.
    Label_SingleFreq->setText(freqUnit);
    Label_UnitFreqStart->setText(freqUnit);
    Label_UnitFreqStop->setText(freqUnit);
    Label_xFreq->setText(freqUnit);
    GroupBox_List->setTitle(QStringLiteral(" Frequency List [") + freqUnit + QStringLiteral("] "));
    // The sweep returns to Lin on every call; unlike the other radio groups on this page, this one
    // is not restored from a setting.
    RadioGroup_LinLog->SetItemIndex(0);
    // Stored frequencies are in hertz: 300000000 with a factor of 0.000001 for MHz shows 300. If
    // the text changes, the wavelength handler runs at this point, before the wavelength is
    // written below.
    Edit_FreqSingle->setText(FloatToText(firstFrequency * ff));
    RadioGroup_FreqMode->SetItemIndex(s.FrequencyMode);
    Edit_FreqStart->setText(FloatToText(s.FreqStart * ff));
    Edit_FreqStep->setText(FloatToText(s.FreqStep * ff));
    Edit_FreqStop->setText(FloatToText(s.FreqStop * ff));
    {
        // Wavelength in the medium at the single frequency, in the length unit.
        const double f = TextToFloat(Edit_FreqSingle->text());
        // Read from the page and not from the settings, because this method does not rewrite the
        // two medium edits. The result therefore fits the medium that is shown.
        const double eps = TextToFloat(Edit_FieldDielr->text());
        const double mu = TextToFloat(Edit_FieldMagr->text());
        // f / ff is the frequency in hertz and 1 / sqrt(eps * mu) with the vacuum constants is the
        // speed in the medium, so the quotient is metres and lf converts it. At 300 MHz in free
        // space this gives 0.999308 m; a relative permittivity of 4 halves it to 0.499654 m.
        const double wavelength = lf * ff / (f * std::sqrt(eps * kEpsilon0 * mu * kMu0));
        // Written here even though the frequency edit has a handler for it: QLineEdit sends no
        // textChanged when the new text equals the old one. A switch of the length unit alone
        // leaves "300" as it is, and the wavelength would keep its old unit.
        Label_Wavelength->setText(FormatNumber(wavelength));
    }
    Label_WLUnit->setText(lengthUnit);

    // Far-field panel ("Full 3D": only the steps are editable).
    RadioGroup_FarField->SetItemIndex(s.FarFieldOption);
    // These six calls come after SetItemIndex, whose handler may run first, so they decide which
    // angle edits are enabled when the method returns.
    Edit_ThetaStart->setEnabled(false);
    Edit_ThetaStop->setEnabled(false);
    Edit_PhiStart->setEnabled(false);
    Edit_PhiStop->setEnabled(false);
    Edit_ThetaStep->setEnabled(true);
    Edit_PhiStep->setEnabled(true);
    Label_FarFieldOrigin->setText(QStringLiteral("Origin [") + lengthUnit + QStringLiteral("]"));
    Label_Distance->setText(QStringLiteral("Distance [") + lengthUnit + QStringLiteral("]"));
    // The origin and the distance are lengths and take the length factor. The theta and phi edits
    // are in degrees and are left out.
    Edit_X0->setText(FloatToText(s.FarFieldOrigin[0] * lf));
    Edit_Y0->setText(FloatToText(s.FarFieldOrigin[1] * lf));
    Edit_Z0->setText(FloatToText(s.FarFieldOrigin[2] * lf));
    Edit_Distance->setText(FloatToText(s.FarFieldDistance * lf));

    // Near-field panel.
    Label_NearFieldOrigin->setText(QStringLiteral("Origin [") + lengthUnit + QStringLiteral("]"));
    RadioGroup_NearField->SetItemIndex(s.NearFieldCoords);
    GroupBox_X->setTitle(QStringLiteral(" X [") + lengthUnit + QStringLiteral("] "));
    GroupBox_Y->setTitle(QStringLiteral(" Y [") + lengthUnit + QStringLiteral("] "));
    GroupBox_Z->setTitle(QStringLiteral(" Z [") + lengthUnit + QStringLiteral("] "));
    // The near-field origin is scaled from its own three settings; changing the far-field origin
    // does not move it.
    Edit_Xf->setText(FloatToText(s.NearFieldOrigin[0] * lf));
    Edit_Yf->setText(FloatToText(s.NearFieldOrigin[1] * lf));
    Edit_Zf->setText(FloatToText(s.NearFieldOrigin[2] * lf));
    Edit_Xstart->setText(FloatToText(s.NearXStart * lf));
    Edit_Xstep->setText(FloatToText(s.NearXStep * lf));
    Edit_Xstop->setText(FloatToText(s.NearXStop * lf));
    Edit_Ystart->setText(FloatToText(s.NearYStart * lf));
    Edit_Ystep->setText(FloatToText(s.NearYStep * lf));
    Edit_Ystop->setText(FloatToText(s.NearYStop * lf));
    Edit_Zstart->setText(FloatToText(s.NearZStart * lf));
    Edit_Zstep->setText(FloatToText(s.NearZStep * lf));
    Edit_Zstop->setText(FloatToText(s.NearZStop * lf));

    // Ground panel.
    Label_GHeight->setText(QStringLiteral(" Position [") + lengthUnit + QStringLiteral("]"));
    // Only captions with a length or radius unit are rebuilt. Permittivity, permeability,
    // conductivity and the number of radials do not depend on the display units, so neither their
    // labels nor their edits are touched here.
    Label_RadialsLength->setText(QStringLiteral(" Length [") + lengthUnit + QStringLiteral("]"));
    Label_RadialsRadius->setText(QStringLiteral(" Wire Radius [") + radiusUnit +
                                 QStringLiteral("]"));
    Label_SlabThickness->setText(QStringLiteral(" Thickness [") + lengthUnit + QStringLiteral("]"));
    Label_SlabLx->setText(QStringLiteral(" X-width [") + lengthUnit + QStringLiteral("]"));
    Label_SlabLy->setText(QStringLiteral(" Y-width [") + lengthUnit + QStringLiteral("]"));
    // Selects the ground type by its stored number. If the selection changes, the handler of the
    // group runs now, before the height, radial and slab values below are written.
    RadioGroup_GND->SetItemIndex(s.EnvironmentKind);
    Edit_GHeight->setText(FloatToText(s.GroundHeight * lf));
    Edit_RadialsLength->setText(FloatToText(s.RadialLength * lf));
    Edit_SlabThickness->setText(FloatToText(s.SlabThickness * lf));
    Edit_SlabLx->setText(FloatToText(s.SlabLx * lf));
    Edit_SlabLy->setText(FloatToText(s.SlabLy * lf));
    // The only value scaled by the radius factor instead of the length factor: a stored radius of
    // 0.001 m with a factor of 1000 for millimetres shows 1. Using lf here would show a number
    // that does not fit the unit in its label.
    Edit_RadialsRadius->setText(FloatToText(s.RadialRadius * s.RadiusUnitFactor));
}
