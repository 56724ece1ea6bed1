// The controls of the Tuner and Feeder pages as the window starts: captions,
// items, initial texts, visibility and enabled states, and their wiring.
#include "calculators/CalculatorPages.h"
#include "calculators/SchematicPicture.h"

#include "model/CableTypes.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Width in pixels shared by the entries, the plain outputs and the two frequency lists, so that
// they line up in their columns. The outputs for a complex impedance take twice this, 192, because
// they hold a real and an imaginary part in one text.
constexpr int kEditWidth = 96;

// The parent owns the label, so callers may drop the returned pointer. A name is passed for the
// labels that are also kept in a member; the fixed captions pass none and keep an empty object
// name.
QLabel* Label(QWidget* parent, const QString& caption, const char* name = nullptr)
{
    auto* w = new QLabel(caption, parent);
    if (name)
        w->setObjectName(QString::fromUtf8(name));
    return w;
}

// The note of a page: what the page leaves out and why, in lines as wide as
// the group above it; hidden while empty.
QLabel* Note(QWidget* parent, const char* name, const QWidget* above)
{
    // Created with an empty text and the object name only; the words come later through ShowNote,
    // which also decides on the visibility.
    QLabel* note = Label(parent, QString(), name);
    note->setWordWrap(true);
    // The width is read once, here, from the size hint of the group above. That group must
    // therefore have its rows already: called earlier, this would cap the note at the width of an
    // empty box. Without the cap a long note could widen the whole column instead of wrapping.
    note->setMaximumWidth(above->sizeHint().width());
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An explicit hide before the page is first shown holds when the parent appears; without it
    // the empty label would be shown together with its siblings.
    note->hide();
    return note;
}

// An input edit with its starting text. The text goes in through the constructor, before
// ConnectControls has run, so it starts no calculation. The starting texts stand until
// RestoreFromSettings writes the stored settings over them.
QLineEdit* Entry(QWidget* parent, const char* name, const char* text)
{
    auto* w = new QLineEdit(QString::fromUtf8(text), parent);
    w->setObjectName(QString::fromUtf8(name));
    w->setFixedWidth(kEditWidth);
    return w;
}

// An output edit: read-only, empty until the first calculation.
QLineEdit* Output(QWidget* parent, const char* name, int width = kEditWidth)
{
    auto* w = new QLineEdit(parent);
    w->setObjectName(QString::fromUtf8(name));
    // Read-only stops typing but not setText, and a text written by the program still emits
    // textChanged. ConnectControls relies on that for the two power-at-load outputs.
    w->setReadOnly(true);
    w->setFixedWidth(width);
    return w;
}

// Makes a group box with a grid already installed. GridOf and Row depend on that grid, so a box
// that is to receive rows has to come from here.
QGroupBox* Group(QWidget* parent, const char* name, const char* caption)
{
    auto* w = new QGroupBox(QString::fromUtf8(caption), parent);
    w->setObjectName(QString::fromUtf8(name));
    auto* grid = new QGridLayout(w);
    grid->setVerticalSpacing(3);
    return w;
}

// The cast is unchecked: it holds for boxes made by Group, whose layout is a QGridLayout. A box
// with another layout, or with none, must not be passed.
QGridLayout* GridOf(QWidget* box) { return static_cast<QGridLayout*>(box->layout()); }

// Appends a row of widgets (null leaves a cell empty) to the group's grid.
void Row(QWidget* box, std::initializer_list<QWidget*> widgets)
{
    QGridLayout* grid = GridOf(box);
    // The next free row. A fresh QGridLayout already counts one row, so the first call fills row 1
    // and the count becomes 2; the next call fills row 2. Code that places a widget beside the row
    // just added therefore uses rowCount() - 1, and code that starts a new row uses rowCount().
    const int row = grid->rowCount();
    int col = 0;
    for (QWidget* w : widgets) {
        if (w)
            grid->addWidget(w, row, col);
        // Advances for a null entry too, which is how a cell is left empty while the widgets after
        // it keep their columns.
        ++col;
    }
}

// The kind is fixed when the picture is made. The pages change what is drawn by showing one of
// several pictures and hiding the others, not by changing a picture.
SchematicPicture* Picture(QWidget* parent, const char* name, SchematicPicture::Kind kind)
{
    auto* w = new SchematicPicture(kind, parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

TRadioGroup* Radio(QWidget* parent, const char* name, const char* caption, const QStringList& items)
{
    auto* w = new TRadioGroup(QString::fromUtf8(caption), items, 1, parent);
    w->setObjectName(QString::fromUtf8(name));
    // Selects the first item before any signal is connected, so the choice starts no handler. On
    // both pages item 0 is the antenna's impedance.
    w->SetItemIndex(0);
    return w;
}

}  // namespace

// Builds both pages first and wires them last. ConnectControls dereferences the control members,
// so each of them must exist by then, and the starting texts, selections and check marks must be
// in place so that setting them runs no handler. No calculation runs here: the outputs stay empty
// until an entry point or a change by the user starts one. The controls belong to the two sheets,
// not to this object, which keeps plain pointers to them.
CalculatorPages::CalculatorPages(QWidget* tunerSheet, QWidget* feederSheet, QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("CalculatorPages"));
    BuildTunerPage(tunerSheet);
    BuildFeederPage(feederSheet);
    ConnectControls();
}

// Lays the page out in three columns: the inputs, the pictures with the network's components, and
// the results. The sheet must have no layout yet, since a widget takes only one. Inputs are
// created from top to bottom because Qt's default Tab order follows the order of creation; moving
// a creation line also moves the control in that order.
void CalculatorPages::BuildTunerPage(QWidget* sheet)
{
    const QString ohm = QStringLiteral("Ohm");
    const QString watt = QStringLiteral("W");
    auto* page = new QHBoxLayout(sheet);

    // Inputs.
    GroupBox_Tuner =
        Group(sheet, "GroupBox_Tuner", " Tuner = Matching Network + Cstray + Transformer  ");
    QWidget* g = GroupBox_Tuner;
    ComboBox_TunerType = new QComboBox(g);
    ComboBox_TunerType->setObjectName(QStringLiteral("ComboBox_TunerType"));
    // The position of an item is its index: 0 is no network, then each family has its low-pass
    // form at the odd index and its high-pass form at the next even one (L 1 and 2, PI 3 and 4, T
    // 5 and 6). Inserting or sorting items shifts the indices.
    ComboBox_TunerType->addItems({QStringLiteral("No Network"), QStringLiteral("L - Low-pass"),
                                  QStringLiteral("L - High-pass"), QStringLiteral("PI - Low-pass"),
                                  QStringLiteral("PI - High-pass"), QStringLiteral("T - Low-pass"),
                                  QStringLiteral("T - High-pass")});
    ComboBox_TunerType->setCurrentIndex(1);
    // Opens the tuner's gate from the start. "Tag" is a dynamic property that QComboBox does not
    // have by itself; unset it would read as 0 and the page would not calculate.
    ComboBox_TunerType->setProperty("Tag", 1);
    Edit_MinimumQ = Entry(g, "Edit_MinimumQ", "0");
    Edit_InductorQ = Entry(g, "Edit_InductorQ", "250");
    Edit_CapacitorQ = Entry(g, "Edit_CapacitorQ", "1000");
    Row(g, {Label(g, QStringLiteral(" Network"))});
    // Puts the list beside the caption added one line above: that row is now the last, hence
    // rowCount() - 1. It spans two columns because the item texts are wider than an entry.
    GridOf(g)->addWidget(ComboBox_TunerType, GridOf(g)->rowCount() - 1, 1, 1, 2);
    Row(g, {Label(g, QStringLiteral(" Minimum Q")), Edit_MinimumQ});
    Row(g, {Label(g, QStringLiteral(" Inductor Q")), Edit_InductorQ});
    Row(g, {Label(g, QStringLiteral(" Capacitor Q")), Edit_CapacitorQ});

    // The transformer's group is a child of the tuner group but has a grid of its own, so its rows
    // do not disturb the columns around it. It goes into the outer grid as one cell three columns
    // wide.
    GroupBox_TunerBalun = Group(g, "GroupBox_TunerBalun", " Tuner Transformer ");
    QWidget* b = GroupBox_TunerBalun;
    Edit_TunerBalunFactor = Entry(b, "Edit_TunerBalunFactor", "1");
    Edit_TunerBalunZ0 = Entry(b, "Edit_TunerBalunZ0", "50");
    Edit_TunerBalunIL = Entry(b, "Edit_TunerBalunIL", "0");
    Row(b, {Label(b, QStringLiteral(" Impedance Factor   1 : ")), Edit_TunerBalunFactor});
    Row(b, {Label(b, QStringLiteral(" Nominal Impedance")), Edit_TunerBalunZ0, Label(b, ohm)});
    Row(b, {Label(b, QStringLiteral(" Insertion Loss")), Edit_TunerBalunIL,
            Label(b, QStringLiteral("dB"))});
    GridOf(g)->addWidget(b, GridOf(g)->rowCount(), 0, 1, 3);

    Edit_Cstray = Entry(g, "Edit_Cstray", "0");
    // A unit that follows the chosen units gets a label kept in a member, so that RedisplayUnits
    // can rewrite it. Fixed units such as Ohm and W are plain labels that nobody keeps.
    Label_CstrayUnit = Label(g, QStringLiteral("pF"), "Label_CstrayUnit");
    Row(g, {Label(g, QStringLiteral(" Stray Capacitance")), Edit_Cstray, Label_CstrayUnit});
    ComboBox_TunerFreq = new QComboBox(g);
    ComboBox_TunerFreq->setObjectName(QStringLiteral("ComboBox_TunerFreq"));
    // A single starting item, so that the list has a selection before the project's frequencies
    // are filled in. The feeder page starts its own list with the same value.
    ComboBox_TunerFreq->addItem(QStringLiteral("300"));
    ComboBox_TunerFreq->setCurrentIndex(0);
    ComboBox_TunerFreq->setFixedWidth(kEditWidth);
    Label_TunerFreqUnit = Label(g, QStringLiteral("MHz"), "Label_TunerFreqUnit");
    Row(g, {Label(g, QStringLiteral(" Frequency")), ComboBox_TunerFreq, Label_TunerFreqUnit});
    Edit_TunerInputPower = Entry(g, "Edit_TunerInputPower", "1000");
    Row(g, {Label(g, QStringLiteral(" Input Power")), Edit_TunerInputPower, Label(g, watt)});

    Row(g, {Label(g, QStringLiteral(" Source Impedance"))});
    CheckBox_Rs = new QCheckBox(QStringLiteral(" Rs"), g);
    CheckBox_Rs->setObjectName(QStringLiteral("CheckBox_Rs"));
    CheckBox_Rs->setToolTip(QStringLiteral("Set as the VSWR Ref. Impedance"));
    // Checked before ConnectControls, so CheckBox_RsClick does not run for it. It could not do its
    // work yet either: the links to the Setup page can be set only after the constructor has
    // returned.
    CheckBox_Rs->setChecked(true);
    Edit_TunerRs = Entry(g, "Edit_TunerRs", "50");
    Edit_TunerXs = Entry(g, "Edit_TunerXs", "0");
    Row(g, {CheckBox_Rs, Edit_TunerRs, Label(g, ohm)});
    Row(g, {Label(g, QStringLiteral(" Xs")), Edit_TunerXs, Label(g, ohm)});

    // The item order gives the load type its index: 0 antenna, 1 feeder with antenna, 2 custom
    // load. The feeder page's group has no middle item, so a custom load is index 2 here but index
    // 1 there; code must not share the number between the pages.
    RadioGroup_TunerLoadType =
        Radio(g, "RadioGroup_TunerLoadType", " Load Impedance ",
              {QStringLiteral(" Antenna Impedance"), QStringLiteral(" Feeder + Antenna"),
               QStringLiteral(" Custom Load")});
    GridOf(g)->addWidget(RadioGroup_TunerLoadType, GridOf(g)->rowCount(), 0, 1, 3);
    Edit_TunerRL = Entry(g, "Edit_TunerRL", "100");
    Edit_TunerXL = Entry(g, "Edit_TunerXL", "0");
    Row(g, {Label(g, QStringLiteral(" RL")), Edit_TunerRL, Label(g, ohm)});
    Row(g, {Label(g, QStringLiteral(" XL")), Edit_TunerXL, Label(g, ohm)});
    // Gives the spare height to an empty row below the entries, which keeps them together at the
    // top. It has to stay the last step on this grid: setting a stretch on a row past the end
    // creates that row, so a Row call after it would land below the gap.
    GridOf(g)->setRowStretch(GridOf(g)->rowCount(), 1);
    page->addWidget(GroupBox_Tuner);

    // Pictures and the network's components.
    auto* middle = new QVBoxLayout();
    page->addLayout(middle);
    // Three pictures for the three load types, stacked in one column. The antenna picture stays
    // visible because load type 0 is selected at the start; hidden widgets take no room in the
    // layout, so the visible one moves to the top.
    Image_TunerAnt = Picture(sheet, "Image_TunerAnt", SchematicPicture::Kind::TunerAntenna);
    Image_TunerFeedAnt =
        Picture(sheet, "Image_TunerFeedAnt", SchematicPicture::Kind::TunerFeedAntenna);
    Image_TunerLoad = Picture(sheet, "Image_TunerLoad", SchematicPicture::Kind::TunerLoad);
    for (QWidget* w : {Image_TunerAnt, Image_TunerFeedAnt, Image_TunerLoad})
        middle->addWidget(w);
    Image_TunerFeedAnt->setVisible(false);
    Image_TunerLoad->setVisible(false);
    // One picture for each of the five layout codes; ShowTunerNetworkControls picks the visible
    // one. For the two L forms the kind tells where the shunt part sits: at the load for
    // Image_L_left, at the input for Image_L_right.
    Image_No_Network = Picture(sheet, "Image_No_Network", SchematicPicture::Kind::NoNetwork);
    Image_L_left = Picture(sheet, "Image_L_left", SchematicPicture::Kind::LLoadShunt);
    Image_L_right = Picture(sheet, "Image_L_right", SchematicPicture::Kind::LInputShunt);
    Image_PI = Picture(sheet, "Image_PI", SchematicPicture::Kind::Pi);
    Image_T = Picture(sheet, "Image_T", SchematicPicture::Kind::T);
    for (QWidget* w : {Image_No_Network, Image_L_left, Image_L_right, Image_PI, Image_T})
        middle->addWidget(w);

    auto* network = Group(sheet, "GroupBox_Network", " Matching Network ");
    Edit_NetworkQ = Output(network, "Edit_NetworkQ");
    Row(network, {Label(network, QStringLiteral(" Network Q")), Edit_NetworkQ});
    // One component's five controls as addresses of the member pointers, so that a single loop can
    // create the controls and store them in the members. The names stand in the order of the
    // pointers: 0 value, 1 unit, 2 reactance, 3 the "j" label, 4 the Ohm label.
    struct Set {
        QLineEdit** value;
        QLabel** unit;
        QLineEdit** reactance;
        QLabel** j;
        QLabel** ohm;
        const char* names[5];
    };
    // Input side first, as the pictures read from left to right.
    const Set sets[] = {
        {&Edit_Lp1,
         &Label_Lp1Unit,
         &Edit_Xp1,
         &Label_jXp1,
         &Label_Xp1Ohm,
         {"Edit_Lp1", "Label_Lp1Unit", "Edit_Xp1", "Label_jXp1", "Label_Xp1Ohm"}},
        {&Edit_Ls1,
         &Label_Ls1Unit,
         &Edit_Xs1,
         &Label_jXs1,
         &Label_Xs1Ohm,
         {"Edit_Ls1", "Label_Ls1Unit", "Edit_Xs1", "Label_jXs1", "Label_Xs1Ohm"}},
        {&Edit_Ls,
         &Label_LsUnit,
         &Edit_Xs,
         &Label_jXs,
         &Label_XsOhm,
         {"Edit_Ls", "Label_LsUnit", "Edit_Xs", "Label_jXs", "Label_XsOhm"}},
        {&Edit_Lp,
         &Label_LpUnit,
         &Edit_Xp,
         &Label_jXp,
         &Label_XpOhm,
         {"Edit_Lp", "Label_LpUnit", "Edit_Xp", "Label_jXp", "Label_XpOhm"}},
        {&Edit_Ls2,
         &Label_Ls2Unit,
         &Edit_Xs2,
         &Label_jXs2,
         &Label_Xs2Ohm,
         {"Edit_Ls2", "Label_Ls2Unit", "Edit_Xs2", "Label_jXs2", "Label_Xs2Ohm"}},
        {&Edit_Lp2,
         &Label_Lp2Unit,
         &Edit_Xp2,
         &Label_jXp2,
         &Label_Xp2Ohm,
         {"Edit_Lp2", "Label_Lp2Unit", "Edit_Xp2", "Label_jXp2", "Label_Xp2Ohm"}},
    };
    // Fills thirty members, five for each of the six components. All five controls of a component
    // are kept, captions included, because a component the current layout does not use must
    // disappear as a whole. The text "uH" is only a start: ShowSeries and ShowShunt receive the
    // unit label along with the value.
    for (const Set& s : sets) {
        *s.value = Output(network, s.names[0]);
        *s.unit = Label(network, QStringLiteral("uH"), s.names[1]);
        (*s.unit)->setMinimumWidth(24);
        *s.j = Label(network, QStringLiteral(" j"), s.names[3]);
        *s.reactance = Output(network, s.names[2]);
        *s.ohm = Label(network, ohm, s.names[4]);
        // The "j" label stands before the reactance on the page although the name table lists it
        // after, so a row reads value, unit, j, reactance, Ohm.
        Row(network, {*s.value, *s.unit, *s.j, *s.reactance, *s.ohm});
    }
    GridOf(network)->setRowStretch(GridOf(network)->rowCount(), 1);
    middle->addWidget(network);
    // The note under the network, where the page has room for it.
    Label_TunerNote = Note(sheet, "Label_TunerNote", network);
    middle->addWidget(Label_TunerNote);
    middle->addStretch(1);

    // Results.
    auto* right = new QVBoxLayout();
    page->addLayout(right);
    // Builds one block of impedance and match figures and adds it to the right column. The edits
    // come in as references to the member pointers, so the members are set by the call. The
    // arguments are long runs of the same types: a swapped pair would compile and show a figure
    // under the wrong caption. Here rl is the return loss, not the load resistance that
    // Edit_TunerRL holds.
    auto matchGroup = [&](const char* name, const char* caption, const char* impedanceCaption,
                          QLineEdit*& z, const char* zName, QLineEdit*& abs, const char* absName,
                          QLineEdit*& phase, const char* phaseName, QLineEdit*& rho,
                          const char* rhoName, QLineEdit*& vswr, const char* vswrName,
                          QLineEdit*& rl, const char* rlName) {
        QGroupBox* m = Group(sheet, name, caption);
        z = Output(m, zName, 2 * kEditWidth);
        abs = Output(m, absName);
        phase = Output(m, phaseName);
        rho = Output(m, rhoName);
        vswr = Output(m, vswrName);
        rl = Output(m, rlName);
        Row(m, {Label(m, QString::fromUtf8(impedanceCaption))});
        // Takes a new row below the caption, as rowCount() is read after Row has added it, and
        // spans two columns for the double width.
        GridOf(m)->addWidget(z, GridOf(m)->rowCount(), 0, 1, 2);
        Row(m,
            {abs, Label(m, QStringLiteral(" Ohm   at")), phase, Label(m, QStringLiteral(" deg"))});
        Row(m, {Label(m, QStringLiteral(" Rho")), rho});
        Row(m, {Label(m, QStringLiteral(" VSWR")), vswr});
        Row(m, {Label(m, QStringLiteral(" Return Loss")), rl, Label(m, QStringLiteral(" dB"))});
        right->addWidget(m);
    };
    // Edit_TunerRLLoad, the last edit of this block, is the return loss at the load; it differs by
    // little from the name of the input Edit_TunerRL.
    matchGroup("GroupBox_TunerLoad", " At Tuner Load ", " Load Impedance", Edit_TunerZL,
               "Edit_TunerZL", Edit_TunerZLAbs, "Edit_TunerZLAbs", Edit_TunerZLPhase,
               "Edit_TunerZLPhase", Edit_TunerRhoLoad, "Edit_TunerRhoLoad", Edit_TunerVSWRLoad,
               "Edit_TunerVSWRLoad", Edit_TunerRLLoad, "Edit_TunerRLLoad");
    matchGroup("GroupBox_TunerInput", " At Tuner Input ", " Input Impedance", Edit_TunerZin,
               "Edit_TunerZin", Edit_TunerZinAbs, "Edit_TunerZinAbs", Edit_TunerZinPhase,
               "Edit_TunerZinPhase", Edit_TunerRhoInput, "Edit_TunerRhoInput", Edit_TunerVSWRInput,
               "Edit_TunerVSWRInput", Edit_TunerRLInput, "Edit_TunerRLInput");

    QGroupBox* powers = Group(sheet, "GroupBox_TunerPowers", " Powers ");
    // The caption is a widget rather than a text so that a check box can stand in its place, as it
    // does for the power at the load. The edit is created first because Row reads the pointer.
    auto power = [&](QWidget* caption, QLineEdit*& edit, const char* name) {
        edit = Output(powers, name);
        Row(powers, {caption, edit, Label(powers, watt)});
    };
    power(Label(powers, QStringLiteral(" Power Lost in Network")), Edit_TunerNetworkLoss,
          "Edit_TunerNetworkLoss");
    power(Label(powers, QStringLiteral(" Power Lost in Tuner Trafo")), Edit_TunerBalunLoss,
          "Edit_TunerBalunLoss");
    power(Label(powers, QStringLiteral(" Total Tuner Loss")), Edit_TotalTunerLoss,
          "Edit_TotalTunerLoss");
    CheckBox_TunerPowerAtLoad = new QCheckBox(QStringLiteral(" Power at Load"), powers);
    CheckBox_TunerPowerAtLoad->setObjectName(QStringLiteral("CheckBox_TunerPowerAtLoad"));
    CheckBox_TunerPowerAtLoad->setToolTip(QStringLiteral("Set as the Antenna Input Power"));
    power(CheckBox_TunerPowerAtLoad, Edit_TunerPowerAtLoad, "Edit_TunerPowerAtLoad");
    power(Label(powers, QStringLiteral(" Radiated Power")), Edit_TunerRadiatedPower,
          "Edit_TunerRadiatedPower");
    power(Label(powers, QStringLiteral(" Antenna Loss")), Edit_TunerAntennaLoss,
          "Edit_TunerAntennaLoss");
    power(Label(powers, QStringLiteral(" Total Feeder Loss")), Edit_TunerFeederLoss,
          "Edit_TunerFeederLoss");
    power(Label(powers, QStringLiteral(" Total System Loss")), Edit_TunerSystemLoss,
          "Edit_TunerSystemLoss");
    right->addWidget(powers);
    right->addStretch(1);
    page->addStretch(1);

    // Comes last because it shows and hides the pictures and component controls, which must all
    // exist. The 1 is a layout code (0 to 4), not an index of the network list (0 to 6); that the
    // list also starts at 1 does not make the two interchangeable.
    ShowTunerNetworkControls(1);
}

// Lays out the feeder page like the tuner page: inputs on the left, the line's own figures in the
// middle, input match and powers on the right. The load's match block goes into the middle column,
// below the line figures. The sheet must have no layout yet.
void CalculatorPages::BuildFeederPage(QWidget* sheet)
{
    const QString ohm = QStringLiteral("Ohm");
    const QString watt = QStringLiteral("W");
    auto* page = new QHBoxLayout(sheet);

    GroupBox_Feeder = Group(sheet, "GroupBox_Feeder", " Feeder = Feed Line + Transformer ");
    QGroupBox* params = Group(GroupBox_Feeder, "GroupBox_FeedLine", " Feed Line Parameters ");
    GridOf(GroupBox_Feeder)->addWidget(params, 0, 0);
    // Unlike on the tuner page, g is the inner parameter group and not the page's outer group, so
    // the rows below go into the inner grid. The outer grid holds this one cell.
    QWidget* g = params;

    QStringList cables;
    // Adds one item for each table entry in table order, so an item's index equals its row in
    // CableTypeTable. Sorting or filtering the list here would break that match.
    for (const CableType& cable : CableTypeTable)
        cables << QString::fromUtf8(cable.name);
    ComboBox_CableType = new QComboBox(g);
    ComboBox_CableType->setObjectName(QStringLiteral("ComboBox_CableType"));
    ComboBox_CableType->addItems(cables);
    ComboBox_CableType->setCurrentIndex(0);
    ComboBox_CableType->setMaxVisibleItems(24);
    // Opens the feeder's gate, as ComboBox_TunerType does for the tuner. The two gates are
    // independent of each other.
    ComboBox_CableType->setProperty("Tag", 1);
    Row(g, {Label(g, QStringLiteral(" Cable Type"))});
    GridOf(g)->addWidget(ComboBox_CableType, GridOf(g)->rowCount(), 0, 1, 4);
    Edit_NominalZ0 = Entry(g, "Edit_NominalZ0", "50");
    Edit_VelocityFactor = Entry(g, "Edit_VelocityFactor", "1");
    Row(g, {Label(g, QStringLiteral(" Nominal Z0")), Edit_NominalZ0, Label(g, ohm)});
    Row(g, {Label(g, QStringLiteral(" Velocity Factor")), Edit_VelocityFactor});

    // The two loss-curve columns and the K set share one area of the group.
    GroupBox_MatchedLoss = Group(g, "GroupBox_MatchedLoss", " Matched Loss Curve ");
    QWidget* m = GroupBox_MatchedLoss;
    // The controls are created point by point, first loss, its frequency, then the second pair, so
    // Tab goes from a loss to its own frequency before it reaches the other point, although the
    // grid shows the points side by side.
    Edit_Att1 = Entry(m, "Edit_Att1", "0");
    Label_dB100_1 = Label(m, QStringLiteral(" dB/100"), "Label_dB100_1");
    // The length unit is a label of its own next to the fixed "dB/100", so a change of units
    // touches only this short text.
    Label_Line_m1 = Label(m, QStringLiteral("m"), "Label_Line_m1");
    Label_at1 = Label(m, QStringLiteral(" at"), "Label_at1");
    Edit_AttFreq1 = Entry(m, "Edit_AttFreq1", "1");
    Label_LineFreq1Unit = Label(m, QStringLiteral("MHz"), "Label_LineFreq1Unit");
    Edit_Att2 = Entry(m, "Edit_Att2", "0");
    Label_dB100_2 = Label(m, QStringLiteral(" dB/100"), "Label_dB100_2");
    Label_Line_m2 = Label(m, QStringLiteral("m"), "Label_Line_m2");
    Label_at2 = Label(m, QStringLiteral(" at"), "Label_at2");
    Edit_AttFreq2 = Entry(m, "Edit_AttFreq2", "100");
    Label_LineFreq2Unit = Label(m, QStringLiteral("MHz"), "Label_LineFreq2Unit");
    QGridLayout* mg = GridOf(m);
    // Cells are given by number instead of through Row because two sets of controls are laid over
    // each other. The loss points take columns 0 to 2 and 3 to 5 of rows 0 to 2: loss, the word
    // "at", frequency.
    mg->addWidget(Edit_Att1, 0, 0);
    mg->addWidget(Label_dB100_1, 0, 1);
    mg->addWidget(Label_Line_m1, 0, 2);
    mg->addWidget(Edit_Att2, 0, 3);
    mg->addWidget(Label_dB100_2, 0, 4);
    mg->addWidget(Label_Line_m2, 0, 5);
    mg->addWidget(Label_at1, 1, 0);
    mg->addWidget(Label_at2, 1, 3);
    mg->addWidget(Edit_AttFreq1, 2, 0);
    mg->addWidget(Label_LineFreq1Unit, 2, 1, 1, 2);
    mg->addWidget(Edit_AttFreq2, 2, 3);
    mg->addWidget(Label_LineFreq2Unit, 2, 4, 1, 2);
    Label_LineK0 = Label(m, QStringLiteral(" K0"), "Label_LineK0");
    Label_LineK1 = Label(m, QStringLiteral(" K1"), "Label_LineK1");
    Label_LineK2 = Label(m, QStringLiteral(" K2"), "Label_LineK2");
    Edit_LineK0 = Entry(m, "Edit_LineK0", "0");
    Edit_LineK1 = Entry(m, "Edit_LineK1", "0");
    Edit_LineK2 = Entry(m, "Edit_LineK2", "0");
    // The K set takes the same rows 0 to 2, in columns 0 to 2. QGridLayout lets widgets share
    // cells and would draw them over each other, so one of the two sets has to be hidden at any
    // time.
    mg->addWidget(Label_LineK0, 0, 0);
    mg->addWidget(Edit_LineK0, 0, 1, 1, 2);
    mg->addWidget(Label_LineK1, 1, 0);
    mg->addWidget(Edit_LineK1, 1, 1, 1, 2);
    mg->addWidget(Label_LineK2, 2, 0);
    mg->addWidget(Edit_LineK2, 2, 1, 1, 2);
    // The start state goes with item 0 of the cable list: loss points visible but locked, K set
    // hidden and locked. A disabled edit still emits textChanged when the program writes to it, so
    // filling in cable values reaches the calculation unless the gate is closed.
    for (QWidget* w : {Edit_Att1, Edit_Att2, Edit_AttFreq1, Edit_AttFreq2})
        w->setEnabled(false);
    for (QWidget* w : {Label_LineK0, Label_LineK1, Label_LineK2})
        w->setVisible(false);
    for (QLineEdit* e : {Edit_LineK0, Edit_LineK1, Edit_LineK2}) {
        e->setEnabled(false);
        e->setVisible(false);
    }
    GridOf(g)->addWidget(m, GridOf(g)->rowCount(), 0, 1, 4);

    // The feeder has a frequency list of its own, with a selection separate from the tuner's, so
    // the two pages can stand at different frequencies.
    ComboBox_LineFreq = new QComboBox(g);
    ComboBox_LineFreq->setObjectName(QStringLiteral("ComboBox_LineFreq"));
    ComboBox_LineFreq->addItem(QStringLiteral("300"));
    ComboBox_LineFreq->setCurrentIndex(0);
    ComboBox_LineFreq->setFixedWidth(kEditWidth);
    Label_LineFreqUnit = Label(g, QStringLiteral("MHz"), "Label_LineFreqUnit");
    Row(g, {Label(g, QStringLiteral(" Frequency")), ComboBox_LineFreq, Label_LineFreqUnit});
    Edit_LineInputPower = Entry(g, "Edit_LineInputPower", "1000");
    Row(g, {Label(g, QStringLiteral(" Input Power")), Edit_LineInputPower, Label(g, watt)});
    Edit_LineLength = Entry(g, "Edit_LineLength", "1");
    Label_Line_m3 = Label(g, QStringLiteral("m"), "Label_Line_m3");
    Row(g, {Label(g, QStringLiteral(" Length")), Edit_LineLength, Label_Line_m3});

    // Only two load types here: 0 antenna, 1 custom load.
    RadioGroup_LineLoadType =
        Radio(g, "RadioGroup_LineLoadType", " Load Impedance ",
              {QStringLiteral(" Antenna Impedance"), QStringLiteral(" Custom Load")});
    GridOf(g)->addWidget(RadioGroup_LineLoadType, GridOf(g)->rowCount(), 0, 1, 4);
    Edit_LineRL = Entry(g, "Edit_LineRL", "50");
    Edit_LineXL = Entry(g, "Edit_LineXL", "0");
    Row(g, {Label(g, QStringLiteral(" RL")), Edit_LineRL, Label(g, ohm)});
    Row(g, {Label(g, QStringLiteral(" XL")), Edit_LineXL, Label(g, ohm)});

    // The transformer's group lies inside the parameter group and spans its four columns.
    GroupBox_LineBalun = Group(g, "GroupBox_LineBalun", " Feeder Transformer ");
    QWidget* b = GroupBox_LineBalun;
    Edit_LineBalunFactor = Entry(b, "Edit_LineBalunFactor", "1");
    Edit_LineBalunZ0 = Entry(b, "Edit_LineBalunZ0", "50");
    Edit_LineBalunIL = Entry(b, "Edit_LineBalunIL", "0");
    Row(b, {Label(b, QStringLiteral(" Impedance Factor   1 : ")), Edit_LineBalunFactor});
    Row(b, {Label(b, QStringLiteral(" Nominal Impedance")), Edit_LineBalunZ0, Label(b, ohm)});
    Row(b, {Label(b, QStringLiteral(" Insertion Loss")), Edit_LineBalunIL,
            Label(b, QStringLiteral("dB"))});
    GridOf(g)->addWidget(b, GridOf(g)->rowCount(), 0, 1, 4);
    GridOf(g)->setRowStretch(GridOf(g)->rowCount(), 1);
    page->addWidget(GroupBox_Feeder);

    // Line figures and pictures.
    auto* middle = new QVBoxLayout();
    page->addLayout(middle);
    // The two pictures answer to the two load types; the antenna's is visible first because type 0
    // is selected.
    Image_FeedLineAnt =
        Picture(sheet, "Image_FeedLineAnt", SchematicPicture::Kind::FeedLineAntenna);
    Image_FeedLineZL = Picture(sheet, "Image_FeedLineZL", SchematicPicture::Kind::FeedLineLoad);
    Image_FeedLineZL->setVisible(false);
    middle->addWidget(Image_FeedLineAnt);
    middle->addWidget(Image_FeedLineZL);
    QGroupBox* line = Group(sheet, "GroupBox_LineFigures", " Feed Line ");
    Edit_CharacteristicZ0 = Output(line, "Edit_CharacteristicZ0", 2 * kEditWidth);
    Row(line, {Label(line, QStringLiteral(" Characteristic Z0"))});
    GridOf(line)->addWidget(Edit_CharacteristicZ0, GridOf(line)->rowCount(), 0, 1, 2);
    // The unit goes beside the edit placed one line above. In numbers: the caption took row 1 and
    // the count became 2, the edit took row 2 and the count became 3, so rowCount() - 1 is row 2
    // again.
    GridOf(line)->addWidget(Label(line, QStringLiteral(" Ohm")), GridOf(line)->rowCount() - 1, 2);
    Edit_Att = Output(line, "Edit_Att");
    Label_Line_m4 = Label(line, QStringLiteral("m"), "Label_Line_m4");
    Row(line, {Label(line, QStringLiteral(" Matched Loss")), Edit_Att,
               Label(line, QStringLiteral(" dB/100")), Label_Line_m4});
    Edit_TotalAtt = Output(line, "Edit_TotalAtt");
    Row(line, {Label(line, QStringLiteral(" Total Matched Loss")), Edit_TotalAtt,
               Label(line, QStringLiteral(" dB"))});
    Edit_TrueVF = Output(line, "Edit_TrueVF");
    Row(line, {Label(line, QStringLiteral(" True Velocity Factor")), Edit_TrueVF});
    Edit_TrueLengthWL = Output(line, "Edit_TrueLengthWL");
    Edit_TrueLengthDeg = Output(line, "Edit_TrueLengthDeg");
    // The escape keeps the source file plain ASCII. It is decoded as UTF-8, so the compiler has to
    // encode narrow strings that way for the lambda sign to appear.
    Row(line, {Label(line, QStringLiteral(" Electrical Length")), Edit_TrueLengthWL,
               Label(line, QString::fromUtf8(" \u03BB"))});
    // The null first cell leaves the caption column empty, so the degrees stand directly below the
    // wavelengths as a second form of the same length.
    Row(line, {nullptr, Edit_TrueLengthDeg, Label(line, QStringLiteral(" deg"))});
    middle->addWidget(line);

    // Same block as on the tuner page, but it returns the group instead of placing it, because the
    // two blocks go into different columns: the input's to the right, the load's to the middle. As
    // there, the edits are references to the members and rl is the return loss.
    auto matchGroup = [&](const char* name, const char* caption, const char* impedanceCaption,
                          QLineEdit*& z, const char* zName, QLineEdit*& abs, const char* absName,
                          QLineEdit*& phase, const char* phaseName, QLineEdit*& rho,
                          const char* rhoName, QLineEdit*& vswr, const char* vswrName,
                          QLineEdit*& rl, const char* rlName) {
        QGroupBox* mg2 = Group(sheet, name, caption);
        z = Output(mg2, zName, 2 * kEditWidth);
        abs = Output(mg2, absName);
        phase = Output(mg2, phaseName);
        rho = Output(mg2, rhoName);
        vswr = Output(mg2, vswrName);
        rl = Output(mg2, rlName);
        Row(mg2, {Label(mg2, QString::fromUtf8(impedanceCaption))});
        GridOf(mg2)->addWidget(z, GridOf(mg2)->rowCount(), 0, 1, 2);
        Row(mg2, {abs, Label(mg2, QStringLiteral(" Ohm   at")), phase,
                  Label(mg2, QStringLiteral(" deg"))});
        Row(mg2, {Label(mg2, QStringLiteral(" Rho")), rho});
        Row(mg2, {Label(mg2, QStringLiteral(" VSWR")), vswr});
        Row(mg2,
            {Label(mg2, QStringLiteral(" Return Loss")), rl, Label(mg2, QStringLiteral(" dB"))});
        return mg2;
    };
    auto* right = new QVBoxLayout();
    page->addLayout(right);
    right->addWidget(matchGroup(
        "GroupBox_LineInput", " At Feeder Input ", " Input Impedance", Edit_LineZin, "Edit_LineZin",
        Edit_LineAbsZin, "Edit_LineAbsZin", Edit_LinePhaseZin, "Edit_LinePhaseZin", Edit_LineRHOin,
        "Edit_LineRHOin", Edit_LineVSWRin, "Edit_LineVSWRin", Edit_LineRLin, "Edit_LineRLin"));
    middle->addWidget(matchGroup("GroupBox_LineLoad", " At Feeder Load ", " Load Impedance",
                                 Edit_LineZload, "Edit_LineZload", Edit_LineAbsZload,
                                 "Edit_LineAbsZload", Edit_LinePhaseZload, "Edit_LinePhaseZload",
                                 Edit_LineRHOload, "Edit_LineRHOload", Edit_LineVSWRload,
                                 "Edit_LineVSWRload", Edit_LineRLload, "Edit_LineRLload"));
    middle->addStretch(1);

    QGroupBox* powers = Group(sheet, "GroupBox_LinePowers", " Powers ");
    // As on the tuner page, with the unit label as an extra argument: null gives a plain "W". The
    // antenna rows pass labels kept in members, so that caption, edit and unit of such a row can
    // be reached together from outside this function.
    auto power = [&](QWidget* caption, QLineEdit*& edit, const char* name, QLabel* unit) {
        edit = Output(powers, name);
        Row(powers, {caption, edit, unit ? unit : Label(powers, watt)});
    };
    power(Label(powers, QStringLiteral(" Power Lost in Feed Line")), Edit_LineLoss, "Edit_LineLoss",
          Label(powers, QStringLiteral(" W")));
    power(Label(powers, QStringLiteral(" Power Lost in Trafo")), Edit_LineBalunLoss,
          "Edit_LineBalunLoss", nullptr);
    power(Label(powers, QStringLiteral(" Total Feeder Loss")), Edit_TotalFeederLoss,
          "Edit_TotalFeederLoss", nullptr);
    CheckBox_LinePowerAtLoad = new QCheckBox(QStringLiteral(" Power at Load"), powers);
    CheckBox_LinePowerAtLoad->setObjectName(QStringLiteral("CheckBox_LinePowerAtLoad"));
    CheckBox_LinePowerAtLoad->setToolTip(QStringLiteral("Set as the Antenna Input Power"));
    power(CheckBox_LinePowerAtLoad, Edit_LinePowerAtLoad, "Edit_LinePowerAtLoad", nullptr);
    Label_AntennaEff = Label(powers, QStringLiteral(" Antenna Efficiency"), "Label_AntennaEff");
    Label_AntEff = Label(powers, QStringLiteral(" %"), "Label_AntEff");
    power(Label_AntennaEff, Edit_LineAntennaEff, "Edit_LineAntennaEff", Label_AntEff);
    Label_RadiatedPower = Label(powers, QStringLiteral(" Radiated Power"), "Label_RadiatedPower");
    Label_W4 = Label(powers, watt, "Label_W4");
    power(Label_RadiatedPower, Edit_LineRadiatedPower, "Edit_LineRadiatedPower", Label_W4);
    Label_AntennaLoss = Label(powers, QStringLiteral(" Antenna Loss"), "Label_AntennaLoss");
    Label_W5 = Label(powers, watt, "Label_W5");
    power(Label_AntennaLoss, Edit_LineAntennaLoss, "Edit_LineAntennaLoss", Label_W5);
    Label_LineSystemLoss =
        Label(powers, QStringLiteral(" Feeder + Antenna Loss"), "Label_LineSystemLoss");
    Label_LineSystemLossW = Label(powers, watt, "Label_LineSystemLossW");
    power(Label_LineSystemLoss, Edit_LineSystemLoss, "Edit_LineSystemLoss", Label_LineSystemLossW);
    GridOf(powers)->setRowStretch(GridOf(powers)->rowCount(), 1);
    right->addWidget(powers);
    // Made after the rows of the powers group, whose width it takes as its limit.
    Label_LineNote = Note(sheet, "Label_LineNote", powers);
    right->addWidget(Label_LineNote);
    right->addStretch(1);
    page->addStretch(1);
}

// Ties the input signals to the handlers. Which signal is used decides whether writes by the
// program also run a handler: they do for edits, radio groups and check boxes, but not for combo
// boxes. Code that selects a list item itself must therefore run the matching handler or fetch
// itself.
void CalculatorPages::ConnectControls()
{
    // Every change of an input edit's text recalculates its page.
    auto onText = [this](QLineEdit* edit, void (CalculatorPages::*handler)()) {
        // textChanged also fires on setText, unlike textEdited. With the gate open, writing three
        // entries would thus calculate three times, the first two from a mix of old and new
        // values; this is why callers close the gate around a batch. RunGuarded keeps an exception
        // from passing through Qt's signal delivery, which does not support it. With this object
        // as the context, the connection ends when it is destroyed, even if the edit lives on.
        connect(edit, &QLineEdit::textChanged, this,
                [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    for (QLineEdit* e : {Edit_MinimumQ, Edit_InductorQ, Edit_CapacitorQ, Edit_TunerInputPower,
                         Edit_TunerXs, Edit_TunerRL, Edit_TunerXL, Edit_TunerBalunFactor,
                         Edit_TunerBalunZ0, Edit_TunerBalunIL, Edit_Cstray})
        onText(e, &CalculatorPages::Action_TunerCalculateExecute);
    // Kept out of the list above because the source resistance has a second use: while CheckBox_Rs
    // is checked it can also serve as the reference impedance, so its change goes to a handler of
    // its own.
    onText(Edit_TunerRs, &CalculatorPages::Edit_TunerRsChange);
    // This edit is an output, so its text changes only when the program writes it. The connection
    // turns each new result into a call of the handler, without the calculation calling it by
    // name. Emptying a filled edit is a change too, so the handler also meets an empty text.
    onText(Edit_TunerPowerAtLoad, &CalculatorPages::Edit_TunerPowerAtLoadChange);
    for (QLineEdit* e :
         {Edit_NominalZ0, Edit_VelocityFactor, Edit_Att1, Edit_Att2, Edit_AttFreq1, Edit_AttFreq2,
          Edit_LineK0, Edit_LineK1, Edit_LineK2, Edit_LineInputPower, Edit_LineLength, Edit_LineRL,
          Edit_LineXL, Edit_LineBalunFactor, Edit_LineBalunZ0, Edit_LineBalunIL})
        onText(e, &CalculatorPages::Action_LineCalculateExecute);
    onText(Edit_LinePowerAtLoad, &CalculatorPages::Edit_LinePowerAtLoadChange);

    // The general form of onText for any sender and signal; arguments of the signal are dropped.
    // The signal's type is deduced, so an overloaded signal would not compile here without a cast.
    auto route = [this](auto* sender, auto signal, void (CalculatorPages::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    // activated fires on the user's choice, also when the same item is picked again, and not on
    // setCurrentIndex. The network type goes straight to the calculation, while the frequency and
    // cable lists have handlers of their own.
    route(ComboBox_TunerType, &QComboBox::activated,
          &CalculatorPages::Action_TunerCalculateExecute);
    route(ComboBox_TunerFreq, &QComboBox::activated, &CalculatorPages::ComboBox_TunerFreqChange);
    route(ComboBox_LineFreq, &QComboBox::activated, &CalculatorPages::ComboBox_LineFreqChange);
    route(ComboBox_CableType, &QComboBox::activated, &CalculatorPages::ComboBox_CableTypeChange);
    route(RadioGroup_TunerLoadType, &TRadioGroup::Click,
          &CalculatorPages::RadioGroup_TunerLoadTypeClick);
    route(RadioGroup_LineLoadType, &TRadioGroup::Click,
          &CalculatorPages::RadioGroup_LineLoadTypeClick);
    // toggled follows the state, so a setChecked that changes it runs the handler as well; clicked
    // would miss those. Setting the state it already has emits nothing.
    route(CheckBox_Rs, &QCheckBox::toggled, &CalculatorPages::CheckBox_RsClick);
    route(CheckBox_TunerPowerAtLoad, &QCheckBox::toggled,
          &CalculatorPages::CheckBox_TunerPowerAtLoadClick);
    route(CheckBox_LinePowerAtLoad, &QCheckBox::toggled,
          &CalculatorPages::CheckBox_LinePowerAtLoadClick);
    // Entering the load-type group from outside refreshes the load.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        // Tests the group itself and its buttons separately, as isAncestorOf is false for the
        // widget itself. The null check is needed because focusChanged passes null when focus
        // comes from, or goes to, no widget of the application.
        const auto inside = [this](const QWidget* w) {
            return w &&
                   (w == RadioGroup_TunerLoadType || RadioGroup_TunerLoadType->isAncestorOf(w));
        };
        // Reacts only to the step from outside to inside: moving between the group's buttons does
        // nothing. Coming back from another application with the focus on a button counts as
        // entering, since the old widget is then null.
        if (inside(to) && !inside(from))
            RunGuarded([this] { RadioGroup_TunerLoadTypeEnter(); });
    });
}
