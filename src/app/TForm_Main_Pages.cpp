// The six pages of the main window and their controls as the window starts:
// captions, items, default texts, visibility and enabled states.
#include "app/TForm_Main.h"

#include "calculators/CalculatorPages.h"
#include "results/ResultsPages.h"
#include "settings/AppSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

#include <algorithm>
#include <initializer_list>

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* w = new QLabel(caption, parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* w = new QLineEdit(text, parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int index = 0)
{
    auto* w = new QComboBox(parent);
    w->setObjectName(QString::fromUtf8(name));
    w->addItems(items);
    w->setCurrentIndex(items.isEmpty() ? -1 : index);
    return w;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* w = new QCheckBox(caption, parent);
    w->setObjectName(QString::fromUtf8(name));
    w->setChecked(checked);
    return w;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption)
{
    auto* w = new QGroupBox(caption, parent);
    w->setObjectName(QString::fromUtf8(name));
    new QGridLayout(w);
    return w;
}

TRadioGroup* MakeRadio(QWidget* parent, const char* name, const QString& caption,
                       const QStringList& items, int columns, int index)
{
    auto* w = new TRadioGroup(caption, items, columns, parent);
    w->setObjectName(QString::fromUtf8(name));
    w->SetItemIndex(index);
    return w;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* w = new QPushButton(caption, parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// Appends a row of widgets (null entries leave a cell empty) to the grid
// layout of `box`.
void AddRow(QWidget* box, std::initializer_list<QWidget*> widgets)
{
    auto* grid = static_cast<QGridLayout*>(box->layout());
    const int row = grid->rowCount();
    int col = 0;
    for (QWidget* w : widgets) {
        if (w)
            grid->addWidget(w, row, col);
        ++col;
    }
}

void SetShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

// One edit of a range group: its name, its text at start and the member
// that keeps it.
struct RangeEdit {
    const char* name;
    const char* text;
    QLineEdit** member;
};

// A group of " Start", " Step" and " Stop" labels over their three edits,
// appended to `layout` of `parent`. The labels are named `labelPrefix`
// followed by their word.
QGroupBox* AddRangeGroup(QWidget* parent, QVBoxLayout* layout, const char* name,
                         const char* caption, const char* labelPrefix, const RangeEdit (&edits)[3])
{
    QGroupBox* g = MakeGroup(parent, name, QString::fromUtf8(caption));
    const QString prefix = QString::fromUtf8(labelPrefix);
    const auto label = [g, &prefix](const char* word) {
        auto* l = new QLabel(QLatin1Char(' ') + QString::fromUtf8(word), g);
        l->setObjectName(prefix + QString::fromUtf8(word));
        return l;
    };
    QLabel* start = label("Start");
    QLabel* step = label("Step");
    QLabel* stop = label("Stop");
    for (const RangeEdit& e : edits)
        *e.member = MakeEdit(g, e.name, QString::fromUtf8(e.text));
    AddRow(g, {start, step, stop});
    AddRow(g, {*edits[0].member, *edits[1].member, *edits[2].member});
    layout->addWidget(g);
    return g;
}

QWidget* GridContent(TCategoryPanel* panel)
{
    auto* layout = new QVBoxLayout(panel->Content());
    layout->setContentsMargins(4, 4, 4, 4);
    return panel->Content();
}

// Items of the soil preset list of the real ground.
const QStringList kGroundTypeItems = {
    QStringLiteral("Custom"),
    QStringLiteral("Good"),
    QStringLiteral("Average North America"),
    QStringLiteral("Average South America"),
    QStringLiteral("Moderate"),
    QStringLiteral("Poor"),
    QStringLiteral("Cities industrial average"),
    QStringLiteral("Cities industrial moderate"),
    QStringLiteral("Cities industrial poor"),
    QStringLiteral("Pastoral hills, rich soil"),
    QStringLiteral("Medium hills and forest"),
    QStringLiteral("Mountainous hills < 1000 m"),
    QStringLiteral("Rocky, steep hills"),
    QStringLiteral("Dry, sandy, coastal"),
    QStringLiteral("Rich agric. land, low hills"),
    QStringLiteral("Marshy land, density wooded"),
    QStringLiteral("Marshy, forested, flat"),
    QStringLiteral("Highly moist ground"),
    QStringLiteral("Fertile land"),
    QStringLiteral("Fresh water"),
    QString::fromUtf8("Fresh water 10\u00B0/100 MHz"),
    QString::fromUtf8("Fresh water 20\u00B0/100 MHz"),
    QStringLiteral("Sea water"),
    QString::fromUtf8("Sea water 10\u00B0 up to 1 GHz"),
    QString::fromUtf8("Sea water 20\u00B0 up to 1 GHz"),
    QStringLiteral("Sea ice"),
    QStringLiteral("Polar ice"),
    QStringLiteral("Polar ice cap"),
    QStringLiteral("Artic land"),
};

// Items of the substrate preset list.
const QStringList kSlabMaterialItems = {
    QStringLiteral("Custom"),
    QStringLiteral("Air"),
    QStringLiteral("Alumina"),
    QStringLiteral("Bakelite"),
    QStringLiteral("Cotton/Polyester"),
    QStringLiteral("Cordura"),
    QStringLiteral("DiClad 870 (Arlon)"),
    QStringLiteral("Felt"),
    QStringLiteral("Fleece Fabric"),
    QStringLiteral("FR4"),
    QStringLiteral("Fused Quartz"),
    QStringLiteral("HK 04J (DuPont)"),
    QStringLiteral("IS 410 (Isola)"),
    QStringLiteral("Kodak Photo paper"),
    QStringLiteral("NH 9320 (Neltec)"),
    QStringLiteral("Nylon"),
    QStringLiteral("PEN"),
    QStringLiteral("PET"),
    QStringLiteral("Polyguide (Polyflon)"),
    QStringLiteral("Polyimide"),
    QStringLiteral("RF-60A (Taconic)"),
    QStringLiteral("RO3003 (Rogers)"),
    QStringLiteral("RO3006 (Rogers)"),
    QStringLiteral("RO3010 (Rogers)"),
    QStringLiteral("RO3035 (Rogers)"),
    QStringLiteral("RO4003C (Rogers)"),
    QStringLiteral("RO4350 (Rogers)"),
    QStringLiteral("RO4350B (Rogers)"),
    QStringLiteral("RT/duroid 5880 (Rogers)"),
    QStringLiteral("RT/duroid 6006 (Rogers)"),
    QStringLiteral("RT/duroid 6010 (Rogers)"),
    QStringLiteral("Woolen felt"),
};

// The Greek letters of the symbol labels.
const QString kEpsilon = QString::fromUtf8(" \u03B5");
const QString kMu = QString::fromUtf8(" \u03BC");
const QString kSigma = QString::fromUtf8(" \u03C3");
const QString kLambda = QString::fromUtf8("\u03BB");

}  // namespace

void TForm_Main::BuildPages()
{
    PageControl_Main = new TPageControl(this);
    PageControl_Main->setObjectName(QStringLiteral("PageControl_Main"));
    setCentralWidget(PageControl_Main);

    auto page = [this](QWidget*& sheet, const char* name, const char* caption) {
        sheet = new QWidget(PageControl_Main);
        sheet->setObjectName(QString::fromUtf8(name));
        PageControl_Main->addTab(sheet, QString::fromUtf8(caption));
    };
    page(TabSheet_Configure, "TabSheet_Configure", " Setup ");
    page(TabSheet_WorkSpace, "TabSheet_WorkSpace", " Workspace ");
    page(TabSheet_Tuner, "TabSheet_Tuner", " Tuner ");
    page(TabSheet_FeedLine, "TabSheet_FeedLine", " Feeder ");
    page(TabSheet_Results, "TabSheet_Results", " Results ");
    page(TabSheet_Plots, "TabSheet_Plots", " Plots ");

    BuildSetupPage();
    BuildWorkspacePage();
    BuildTunerPage();
    BuildFeederPage();
    BuildResultsPages();

    PageControl_Main->setCurrentWidget(TabSheet_WorkSpace);

    StatusBar = new TStatusBar({350, 350, 250, 250}, this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
}

void TForm_Main::BuildSetupPage()
{
    auto* pageLayout = new QHBoxLayout(TabSheet_Configure);
    auto group = [this, pageLayout](TCategoryPanelGroup*& g, const char* name) {
        g = new TCategoryPanelGroup(TabSheet_Configure);
        g->setObjectName(QString::fromUtf8(name));
        pageLayout->addWidget(g);
    };
    group(CategoryPanelGroup1, "CategoryPanelGroup1");
    group(CategoryPanelGroup2, "CategoryPanelGroup2");
    group(CategoryPanelGroup3, "CategoryPanelGroup3");
    MemoSide = new QPlainTextEdit(TabSheet_Configure);
    MemoSide->setObjectName(QStringLiteral("MemoSide"));
    pageLayout->addWidget(MemoSide, 1);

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
        auto* layout = static_cast<QVBoxLayout*>(p->layout());
        RadioGroup_FreqMode = MakeRadio(
            p, "RadioGroup_FreqMode", QStringLiteral(" Options "),
            {QStringLiteral(" Single"), QStringLiteral(" List"), QStringLiteral(" Sweep")}, 3, 0);
        layout->addWidget(RadioGroup_FreqMode);

        GroupBox_Single = MakeGroup(p, "GroupBox_Single", QStringLiteral(" Single Frequency "));
        Edit_FreqSingle = MakeEdit(GroupBox_Single, "Edit_FreqSingle", QStringLiteral("300"));
        Label_SingleFreq = MakeLabel(GroupBox_Single, "Label_SingleFreq", QStringLiteral(" MHz"));
        Label_Wavelength =
            MakeLabel(GroupBox_Single, "Label_Wavelength", QStringLiteral("0.999308"));
        Label_Wavelength->setToolTip(QStringLiteral("Wavelength"));
        Label_WLUnit = MakeLabel(GroupBox_Single, "Label_WLUnit", QStringLiteral(" m"));
        AddRow(GroupBox_Single, {Edit_FreqSingle, Label_SingleFreq});
        AddRow(GroupBox_Single, {Label_Wavelength, Label_WLUnit});
        layout->addWidget(GroupBox_Single);

        GroupBox_List = MakeGroup(p, "GroupBox_List", QStringLiteral(" Frequency List [MHz] "));
        Memo_FreqList = new QPlainTextEdit(GroupBox_List);
        Memo_FreqList->setObjectName(QStringLiteral("Memo_FreqList"));
        Memo_FreqList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Button_Open = MakeButton(GroupBox_List, "Button_Open", QStringLiteral("Open"));
        Button_Save = MakeButton(GroupBox_List, "Button_Save", QStringLiteral("Save"));
        AddRow(GroupBox_List, {Memo_FreqList});
        AddRow(GroupBox_List, {Button_Open, Button_Save});
        GroupBox_List->setVisible(false);
        layout->addWidget(GroupBox_List);

        GroupBox_Sweep = MakeGroup(p, "GroupBox_Sweep", QStringLiteral(" Frequency Sweep "));
        Label_FreqStart = MakeLabel(GroupBox_Sweep, "Label_FreqStart", QStringLiteral("Start"));
        Edit_FreqStart = MakeEdit(GroupBox_Sweep, "Edit_FreqStart", QStringLiteral("100"));
        Label_UnitFreqStart =
            MakeLabel(GroupBox_Sweep, "Label_UnitFreqStart", QStringLiteral("MHz"));
        Label_FreqStep = MakeLabel(GroupBox_Sweep, "Label_FreqStep", QStringLiteral("Step"));
        Edit_FreqStep = MakeEdit(GroupBox_Sweep, "Edit_FreqStep", QStringLiteral("100"));
        Label_xFreq = MakeLabel(GroupBox_Sweep, "Label_xFreq", QStringLiteral("MHz"));
        Label_FreqStop = MakeLabel(GroupBox_Sweep, "Label_FreqStop", QStringLiteral("Stop"));
        Edit_FreqStop = MakeEdit(GroupBox_Sweep, "Edit_FreqStop", QStringLiteral("500"));
        Label_UnitFreqStop = MakeLabel(GroupBox_Sweep, "Label_UnitFreqStop", QStringLiteral("MHz"));
        RadioGroup_LinLog = MakeRadio(GroupBox_Sweep, "RadioGroup_LinLog", QString(),
                                      {QStringLiteral("Lin"), QStringLiteral("Log")}, 2, 0);
        AddRow(GroupBox_Sweep, {Label_FreqStart, Edit_FreqStart, Label_UnitFreqStart});
        AddRow(GroupBox_Sweep, {Label_FreqStep, Edit_FreqStep, Label_xFreq});
        AddRow(GroupBox_Sweep, {Label_FreqStop, Edit_FreqStop, Label_UnitFreqStop});
        AddRow(GroupBox_Sweep, {RadioGroup_LinLog});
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

        QGroupBox* g = GroupBox_GroundPlane =
            MakeGroup(p, "GroupBox_GroundPlane", QStringLiteral(" Ground Plane "));
        RadioGroup_GND = MakeRadio(g, "RadioGroup_GND", QStringLiteral(" Type "),
                                   {QStringLiteral(" None"), QStringLiteral(" Perfect"),
                                    QStringLiteral(" Real"), QStringLiteral(" Substrate")},
                                   2, 0);
        AddRow(g, {RadioGroup_GND});

        Label_GHeight = MakeLabel(g, "Label_GHeight", QStringLiteral(" Position [m]"));
        Label_ZPosition = MakeLabel(g, "Label_ZPosition", QStringLiteral(" Z"));
        Edit_GHeight = MakeEdit(g, "Edit_GHeight", QStringLiteral("0"));
        AddRow(g, {Label_GHeight});
        AddRow(g, {Label_ZPosition, Edit_GHeight});

        Label_RealGroundOptions =
            MakeLabel(g, "Label_RealGroundOptions", QStringLiteral(" Real Ground Options"));
        ComboBox_RealGroundOptions = MakeCombo(g, "ComboBox_RealGroundOptions",
                                               {QStringLiteral("Sommerfeld-Wait/Asymptotic"),
                                                QStringLiteral("Reflection Coeff./Asymptotic"),
                                                QStringLiteral("Radial wire ground screen")});
        ComboBox_RealGroundType = MakeCombo(g, "ComboBox_RealGroundType", kGroundTypeItems);
        CheckBox_ZeroOhmGNDs = MakeCheck(g, "CheckBox_ZeroOhmGNDs",
                                         QStringLiteral(" Zero-Ohm connections to gnd"), false);
        AddRow(g, {Label_RealGroundOptions});
        AddRow(g, {ComboBox_RealGroundOptions});
        AddRow(g, {ComboBox_RealGroundType});
        AddRow(g, {CheckBox_ZeroOhmGNDs});

        Label_GDielr = MakeLabel(g, "Label_GDielr", QStringLiteral(" Permittivity"));
        Label_GEpsilon = MakeLabel(g, "Label_GEpsilon", kEpsilon);
        Label_GDielrSub = MakeLabel(g, "Label_GDielrSub", QStringLiteral("r"));
        Edit_GDielr = MakeEdit(g, "Edit_GDielr", QStringLiteral("13"));
        AddRow(g, {Label_GDielr, Label_GEpsilon, Label_GDielrSub, Edit_GDielr});
        Label_GMagr = MakeLabel(g, "Label_GMagr", QStringLiteral(" Relative Permeability"));
        Label_GMu = MakeLabel(g, "Label_GMu", QStringLiteral(" mu"));
        Edit_GMagr = MakeEdit(g, "Edit_GMagr", QStringLiteral("1"));
        AddRow(g, {Label_GMagr, Label_GMu, nullptr, Edit_GMagr});
        Label_GConduct = MakeLabel(g, "Label_GConduct", QStringLiteral(" Conductivity [S/m]"));
        Label_GSigma = MakeLabel(g, "Label_GSigma", kSigma);
        Edit_GConduct = MakeEdit(g, "Edit_GConduct", QStringLiteral("0.005"));
        AddRow(g, {Label_GConduct, Label_GSigma, nullptr, Edit_GConduct});

        Label_RadialsNumber =
            MakeLabel(g, "Label_RadialsNumber", QStringLiteral(" Nr. of Radials"));
        Edit_RadialsNumber = MakeEdit(g, "Edit_RadialsNumber", QStringLiteral("120"));
        Label_RadialsLength = MakeLabel(g, "Label_RadialsLength", QStringLiteral(" Length [m]"));
        Edit_RadialsLength = MakeEdit(g, "Edit_RadialsLength", QStringLiteral("0.25"));
        Label_RadialsRadius =
            MakeLabel(g, "Label_RadialsRadius", QStringLiteral(" Wire Radius [mm]"));
        Edit_RadialsRadius = MakeEdit(g, "Edit_RadialsRadius", QStringLiteral("1"));
        AddRow(g, {Label_RadialsNumber, nullptr, nullptr, Edit_RadialsNumber});
        AddRow(g, {Label_RadialsLength, nullptr, nullptr, Edit_RadialsLength});
        AddRow(g, {Label_RadialsRadius, nullptr, nullptr, Edit_RadialsRadius});

        Label_SDielr = MakeLabel(g, "Label_SDielr", QStringLiteral(" Permittivity"));
        Label_SEpsilon = MakeLabel(g, "Label_SEpsilon", kEpsilon);
        Label_SEpsilon_r = MakeLabel(g, "Label_SEpsilon_r", QStringLiteral("r"));
        Edit_SDielr = MakeEdit(g, "Edit_SDielr", QStringLiteral("1"));
        AddRow(g, {Label_SDielr, Label_SEpsilon, Label_SEpsilon_r, Edit_SDielr});
        Label_SMagr = MakeLabel(g, "Label_SMagr", QStringLiteral(" Relative Permeability"));
        Label_SMu = MakeLabel(g, "Label_SMu", kMu);
        Edit_SMagr = MakeEdit(g, "Edit_SMagr", QStringLiteral("1"));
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
        AddRow(g, {Label_SlabType});
        AddRow(g, {ComboBox_SlabType});
        Label_SlabLx = MakeLabel(g, "Label_SlabLx", QStringLiteral(" X-width [m]"));
        Edit_SlabLx = MakeEdit(g, "Edit_SlabLx", QStringLiteral("2"));
        Label_SlabLy = MakeLabel(g, "Label_SlabLy", QStringLiteral(" Y-width [m]"));
        Edit_SlabLy = MakeEdit(g, "Edit_SlabLy", QStringLiteral("2"));
        AddRow(g, {Label_SlabLx, nullptr, nullptr, Edit_SlabLx});
        AddRow(g, {Label_SlabLy, nullptr, nullptr, Edit_SlabLy});
        ComboBox_SlabMaterial = MakeCombo(g, "ComboBox_SlabMaterial", kSlabMaterialItems);
        AddRow(g, {ComboBox_SlabMaterial});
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
        AddRow(box, {nullptr, Edit_X0, Edit_Y0, Edit_Z0});
        AddRow(box, {Label_Distance, Edit_Distance});
        layout->addWidget(box);

        RadioGroup_FarField = MakeRadio(p, "RadioGroup_FarField", QStringLiteral(" Options "),
                                        {QStringLiteral("Full 3D"), QStringLiteral("Vertical"),
                                         QStringLiteral("Horizontal"), QStringLiteral("Custom")},
                                        4, 0);
        layout->addWidget(RadioGroup_FarField);

        GroupBox_Theta = AddRangeGroup(p, layout, "GroupBox_Theta", " Theta [deg] ", "Label_Theta",
                                       {{"Edit_ThetaStart", "0", &Edit_ThetaStart},
                                        {"Edit_ThetaStep", "5", &Edit_ThetaStep},
                                        {"Edit_ThetaStop", "180", &Edit_ThetaStop}});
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
        Edit_SetInputPower->setEnabled(false);
        Label_SetInputPowerW = MakeLabel(box, "Label_SetInputPowerW", QStringLiteral(" W"));
        AddRow(box, {CheckBox_SetInputPower, Edit_SetInputPower, Label_SetInputPowerW});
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
        Edit_QuadTol = MakeEdit(GroupBox_Accuracy, "Edit_QuadTol", QStringLiteral("0.1"));
        Label_Tol = MakeLabel(GroupBox_Accuracy, "Label_Tol", QStringLiteral("%"));
        Label_InteractDist = MakeLabel(GroupBox_Accuracy, "Label_InteractDist",
                                       QStringLiteral(" Interaction Distance"));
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

void TForm_Main::BuildWorkspacePage()
{
    auto* pageLayout = new QHBoxLayout(TabSheet_WorkSpace);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    // The drawing panel, hidden until the View menu shows it.
    // The panel scrolls when its buttons are taller than the page.
    Category_Draw = new TCategoryPanelGroup(TabSheet_WorkSpace, true);
    Category_Draw->setObjectName(QStringLiteral("Category_Draw"));
    auto category = [this](const char* name, const char* caption,
                           std::initializer_list<QAction*> actions, bool collapsed) {
        TCategoryPanel* panel =
            Category_Draw->AddPanel(QString::fromUtf8(name), QString::fromUtf8(caption));
        auto* layout = new QVBoxLayout(panel->Content());
        layout->setContentsMargins(2, 2, 2, 2);
        for (QAction* action : actions) {
            auto* button = new QPushButton(action->text(), panel->Content());
            button->setObjectName(QStringLiteral("Category_") + action->objectName());
            button->setToolTip(action->toolTip());
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            layout->addWidget(button);
            connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
        }
        panel->SetCollapsed(collapsed);
    };
    category("CategoryPanel_Draw", "Draw", {}, true);
    category("CategoryPanel_Wire", "Wire",
             {Draw_Line, Draw_Arc, Draw_Circle, Draw_Helix, Draw_Quadratic, Draw_Archspiral,
              Draw_Logspiral},
             false);
    category("CategoryPanel_Surface", "Wire Grid | Solid Surface",
             {Draw_Patch, Draw_Plate, Draw_Disc, Draw_FlatRing, Draw_Cone, Draw_TruncCone,
              Draw_Cylinder, Draw_Sphere, Draw_Paraboloid},
             false);
    category("CategoryPanel_Tapered", "Tapered Wire",
             {Draw_TaperLine, Draw_TaperArc, Draw_TaperCircle, Draw_TaperHelix, Draw_TaperQuadratic,
              Draw_TaperArchSpiral, Draw_TaperLogSpiral},
             false);
    // Wide enough for the longest caption beside the scroll bar.
    int panelWidth = 150;
    for (int i = 0; i < Category_Draw->PanelCount(); ++i)
        panelWidth = std::max(panelWidth, Category_Draw->Panel(i)->sizeHint().width() +
                                              style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    Category_Draw->setFixedWidth(panelWidth);
    Category_Draw->setVisible(false);
    pageLayout->addWidget(Category_Draw);

    auto* right = new QVBoxLayout();
    pageLayout->addLayout(right, 1);

    PaintBox3D = new TPaintBox(TabSheet_WorkSpace);
    PaintBox3D->setObjectName(QStringLiteral("PaintBox3D"));
    PaintBox3D->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(PaintBox3D, 1);

    // The segment tool bar of the selected wire.
    GroupBox_WToolBar = new QGroupBox(TabSheet_WorkSpace);
    GroupBox_WToolBar->setObjectName(QStringLiteral("GroupBox_WToolBar"));
    auto* barLayout = new QHBoxLayout(GroupBox_WToolBar);
    WTrackBar = new QSlider(Qt::Horizontal, GroupBox_WToolBar);
    WTrackBar->setObjectName(QStringLiteral("WTrackBar"));
    WTrackBar->setRange(0, 0);
    barLayout->addWidget(WTrackBar, 1);

    WToolBar = new QWidget(GroupBox_WToolBar);
    WToolBar->setObjectName(QStringLiteral("WToolBar"));
    auto* tools = new QHBoxLayout(WToolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    auto separator = [this, tools](const char* name) {
        auto* line = new QFrame(WToolBar);
        line->setObjectName(QString::fromUtf8(name));
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        tools->addWidget(line);
        return line;
    };
    auto button = [this, tools](const char* name, const char* hint, const char* text) {
        auto* b = new QToolButton(WToolBar);
        b->setObjectName(QString::fromUtf8(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(text));
        b->setAutoRaise(true);
        tools->addWidget(b);
        return b;
    };
    ToolButton_0 = button("ToolButton_0", "50%", "50%");
    separator("ToolButtonSep0");
    ToolButton_1 = button("ToolButton_1", "Add Source", "Source");
    separator("ToolButtonSep1");
    ToolButton_2 = button("ToolButton_2", "Add Load", "Load");
    ToolButtonSep3 = separator("ToolButtonSep3");
    ToolButton_TL = button("ToolButton_TL", "Transmission Lines", "TL");
    separator("ToolButtonSep4");
    ToolButton_3 = button("ToolButton_3", "Delete", "Delete");
    separator("ToolButtonSep5");
    ToolButton_4 = button("ToolButton_4", "Modify", "Modify");
    separator("ToolButtonSep6");
    ToolButton_Exit = button("ToolButton_Exit", "Exit", "Exit");
    barLayout->addWidget(WToolBar);

    Panel1 = new QFrame(GroupBox_WToolBar);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(2, 2, 2, 2);
    Panel_Segments = MakeLabel(Panel1, "Panel_Segments",
                               QStringLiteral("Segment: 1000 of 1000     Position: 99.99%"));
    statusLayout->addWidget(Panel_Segments);
    barLayout->addWidget(Panel1);

    GroupBox_WToolBar->setVisible(false);
    right->addWidget(GroupBox_WToolBar);
}

void TForm_Main::BuildTunerPage()
{
    // The calculators build both pages; the window's members point into them.
    Calculators = new CalculatorPages(TabSheet_Tuner, TabSheet_FeedLine, this);
    CalculatorPages& c = *Calculators;
    c.SetSetupLinks({Edit_RefImpedance, CheckBox_SetInputPower, Edit_SetInputPower, [this] {
                         if (!ResultsGridRefresh)
                             return;
                         ResultsGridRefresh();
                         if (AppSettings.FarFieldDone != 0)
                             ResultsGridRefresh();
                     }});
    ComboBox_TunerFreq = c.ComboBox_TunerFreq;
    Label_TunerFreqUnit = c.Label_TunerFreqUnit;
    Edit_Cstray = c.Edit_Cstray;
    Label_CstrayUnit = c.Label_CstrayUnit;
    Edit_Ls = c.Edit_Ls;
    Label_LsUnit = c.Label_LsUnit;
    Edit_Xs = c.Edit_Xs;
    Edit_Lp2 = c.Edit_Lp2;
    Label_Lp2Unit = c.Label_Lp2Unit;
    Edit_Xp2 = c.Edit_Xp2;
}

void TForm_Main::BuildFeederPage()
{
    CalculatorPages& c = *Calculators;
    ComboBox_CableType = c.ComboBox_CableType;
    Edit_Att1 = c.Edit_Att1;
    Label_Line_m1 = c.Label_Line_m1;
    Edit_AttFreq1 = c.Edit_AttFreq1;
    Label_LineFreq1Unit = c.Label_LineFreq1Unit;
    Edit_Att2 = c.Edit_Att2;
    Label_Line_m2 = c.Label_Line_m2;
    Edit_AttFreq2 = c.Edit_AttFreq2;
    Label_LineFreq2Unit = c.Label_LineFreq2Unit;
    Edit_LineK0 = c.Edit_LineK0;
    Edit_LineK1 = c.Edit_LineK1;
    Edit_LineK2 = c.Edit_LineK2;
    ComboBox_LineFreq = c.ComboBox_LineFreq;
    Label_LineFreqUnit = c.Label_LineFreqUnit;
    Edit_LineLength = c.Edit_LineLength;
    Label_Line_m3 = c.Label_Line_m3;
    Label_Line_m4 = c.Label_Line_m4;
    Edit_TrueLengthWL = c.Edit_TrueLengthWL;
    Edit_TrueLengthDeg = c.Edit_TrueLengthDeg;
}

void TForm_Main::BuildResultsPages()
{
    // The results pages build the grid and the charts; the window's members
    // point into them.
    Results = new ResultsPages(TabSheet_Results, TabSheet_Plots);
    StringGrid_Results = Results->StringGrid_Results;
    GroupBox_Charts = Results->GroupBox_Charts;
    Label_ChartFreq = Results->Label_ChartFreq;
    Chart1 = Results->Chart1;
    Chart2 = Results->Chart2;
    Chart3 = Results->Chart3;
    Chart4 = Results->Chart4;
    connect(StringGrid_Results, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (row < StringGrid_Results->FixedRows() || column < StringGrid_Results->FixedCols())
            RunGuarded(
                [this, row, column] { StringGrid_ResultsFixedCellClick(this, column, row); });
    });
    ResultsGridRefresh = [this] { RelistResultsGrid(); };
}

void TForm_Main::BuildFileDialogs()
{
    const QString project =
        QtFileFilter(QStringLiteral("VELMOR File (*.emm)|*.emm|All Files (*.*)|*.*"));
    SaveDialog1.filter = project;
    SaveDialog1.defaultExt = QStringLiteral("emm");
    OpenDialog1.filter = project;
    OpenDialog1.defaultExt = QStringLiteral("emm");
    ImportDialog1.filter =
        QtFileFilter(QStringLiteral("VELMOR File (*.wre)|*.wre|NEC File (*.nec)|*.nec|Text File "
                                    "(*.txt)|*.txt|Data File (*.dat)|*.dat|"
                                    "DXF File (*.dxf)|*.dxf|All Files (*.*)|*.*"));
    ImportDialog1.defaultExt = QStringLiteral("txt");
    OpenDialog2.filter = QtFileFilter(QStringLiteral("Text (*.txt)|*.txt|All (*.*)|*.*"));
    OpenDialog2.title = QStringLiteral("Open");
    SaveDialog2.filter = QtFileFilter(QStringLiteral(
        "Text (*.txt)|*.txt|NEC (*.nec)|*.nec|DXF (*.dxf)|*.dxf|SCE (*.sce)|*.sce|All (*.*)|*.*"));
    SaveDialog2.title = QStringLiteral("Save");
    SaveDialog2.fileName = QStringLiteral("Untitled.nec");
    SaveDialog2.filterIndex = 2;  // "NEC (*.nec)"
}
