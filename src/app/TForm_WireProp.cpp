/*
 * Builds the wire property dialog in code: a Geometry, an Attributes and a Materials tab made of
 * read-only boxes, with an OK button below. The constructor only creates and places the widgets
 * and stores their pointers in members; the boxes start empty and are filled from outside. The two
 * point buttons are the one way data leaves the dialog: they copy an end of CurrentWire into
 * AppSettings.PickedPoint and reset PointPasted. CurrentWire therefore has to be set before they
 * have any effect.
 */
#include "app/TForm_WireProp.h"

#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "settings/AppSettings.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TForm_WireProp* Form_WireProp = nullptr;

namespace {

// Makes a caption owned by its parent. The object name is optional: captions that nothing needs to
// look up later are left unnamed.
QLabel* Caption(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name != nullptr)
        label->setObjectName(QString::fromUtf8(name));
    return label;
}

// A read-only value box: sunken, white, its text selectable for copying.
QLabel* Value(QWidget* parent, const char* name)
{
    auto* box = new QLabel(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A label does not paint its own background by default, so without this the white set below
    // would not show.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    // Both colours are set together, because a desktop theme with light text would otherwise give
    // white on white.
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(palette);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps an empty box visible and the value columns from collapsing before any text is set.
    box->setMinimumWidth(90);
    return box;
}

// A place for a 16 x 16 status mark.
QLabel* Mark(QWidget* parent, const char* name)
{
    auto* mark = new QLabel(parent);
    mark->setObjectName(QString::fromUtf8(name));
    // The fixed size reserves the place even while no picture is set, so the row does not shift
    // when a mark appears or goes.
    mark->setFixedSize(16, 16);
    return mark;
}

// The Greek letters stand beside their captions.
const QString kLambda = QString(QChar(0x03BB));
// Built from code points, so the letters do not depend on the encoding of the source file.
const QString kEpsilon = QString(QChar(0x03B5));
const QString kMu = QString(QChar(0x03BC));

}  // namespace

TForm_WireProp::TForm_WireProp(QWidget* parent)
    : TFormShell(Form_WireProp, this, "Form_WireProp", QStringLiteral("Wire Properties"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Tahoma"));
    // Set in pixels, so the text height does not follow the screen's point scaling. The child
    // widgets inherit this font.
    font.setPixelSize(11);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // ---- Geometry ----
    auto* geometry = new QWidget(PageControl1);
    geometry->setObjectName(QStringLiteral("TabSheet_Geometry"));
    // Tab indexes follow the order of the addTab calls: Geometry is 0, Attributes 1 and Materials
    // 2.
    PageControl1->addTab(geometry, QStringLiteral("Geometry"));
    auto* g = new QGridLayout(geometry);
    // Takes the member pointer by reference and fills it, so one call both creates the button and
    // stores it.
    const auto copyButton = [geometry](QToolButton*& button, const char* name,
                                       const QString& caption) {
        button = new QToolButton(geometry);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(caption);
        button->setToolTip(QStringLiteral("Copy Point"));
    };
    // Both buttons must be created before the calls to point below, which receive the pointer by
    // value and would otherwise put an unset button into the grid.
    copyButton(Button_CopyP1, "Button_CopyP1", QStringLiteral("Start Point [m]"));
    copyButton(Button_CopyP2, "Button_CopyP2", QStringLiteral("End Point [m]"));
    // Lays out one end of the wire in three grid rows: the button across all three columns, the X,
    // Y and Z captions, then their boxes. The suffix numbers the captions, so "1" gives X1, Y1 and
    // Z1. The box pointers are references, which is how the members get set.
    const auto point = [&](int row, QToolButton* button, const char* suffix, QLabel*& x, QLabel*& y,
                           QLabel*& z, const char* xn, const char* yn, const char* zn) {
        g->addWidget(button, row, 0, 1, 3);
        const QString s = QString::fromUtf8(suffix);
        g->addWidget(Caption(geometry, QStringLiteral("X") + s), row + 1, 0);
        g->addWidget(Caption(geometry, QStringLiteral("Y") + s), row + 1, 1);
        g->addWidget(Caption(geometry, QStringLiteral("Z") + s), row + 1, 2);
        x = Value(geometry, xn);
        y = Value(geometry, yn);
        z = Value(geometry, zn);
        g->addWidget(x, row + 2, 0);
        g->addWidget(y, row + 2, 1);
        g->addWidget(z, row + 2, 2);
    };
    point(0, Button_CopyP1, "1", StaticText_X1, StaticText_Y1, StaticText_Z1, "StaticText_X1",
          "StaticText_Y1", "StaticText_Z1");
    point(3, Button_CopyP2, "2", StaticText_X2, StaticText_Y2, StaticText_Z2, "StaticText_X2",
          "StaticText_Y2", "StaticText_Z2");
    // The first free row: the start point fills rows 0 to 2 and the end point rows 3 to 5. The
    // helpers below capture this counter by reference and advance it, so the order of the calls is
    // the order on screen.
    int row = 6;
    // Adds one row with the caption over columns 0 and 1, the value in column 2 and an optional
    // mark in column 3, then moves the counter on.
    const auto line = [&](QLabel* caption, QLabel*& value, const char* name,
                          QLabel* mark = nullptr) {
        g->addWidget(caption, row, 0, 1, 2);
        value = Value(geometry, name);
        g->addWidget(value, row, 2);
        if (mark != nullptr)
            g->addWidget(mark, row, 3);
        ++row;
    };
    Label_Length = Caption(geometry, QStringLiteral("Length [m]"), "Label_Length");
    line(Label_Length, StaticText_Length, "StaticText_Length");
    Label_MaxSeg = Caption(geometry, QStringLiteral("Longest Segment [m]"), "Label_MaxSeg");
    line(Label_MaxSeg, StaticText_MaxSeg, "StaticText_MaxSeg");
    Label_MinSeg = Caption(geometry, QStringLiteral("Shortest Segment [m]"), "Label_MinSeg");
    line(Label_MinSeg, StaticText_MinSeg, "StaticText_MinSeg");
    Label_Lambda = Caption(geometry, QStringLiteral("Shortest Wavelength [m]"), "Label_Lambda");
    // This caption is two labels, text and symbol, so they share a small row widget that fills the
    // two caption columns. Adding Label_Lambda to its layout moves the label from the tab page to
    // that widget.
    auto* lambdaRow = new QWidget(geometry);
    auto* lambdaLayout = new QHBoxLayout(lambdaRow);
    lambdaLayout->setContentsMargins(0, 0, 0, 0);
    lambdaLayout->addWidget(Label_Lambda);
    lambdaLayout->addWidget(Caption(lambdaRow, kLambda, "Label_LambdaSymbol"));
    lambdaLayout->addStretch(1);
    g->addWidget(lambdaRow, row, 0, 1, 2);
    StaticText_Lambda = Value(geometry, "StaticText_Lambda");
    // This row bypasses the line helper and has to advance the counter itself. The caption above
    // used row 9, the value goes into the same row, and the next line starts at 10.
    g->addWidget(StaticText_Lambda, row++, 2);
    line(Caption(geometry, QStringLiteral("Length / ") + kLambda), StaticText_LengthLambda,
         "StaticText_LengthLambda");
    // The mark is passed by value, so it must exist before the call that places it.
    Image_LongSeg = Mark(geometry, "Image_LongSeg");
    line(Caption(geometry, QStringLiteral("Longest Segment / ") + kLambda), StaticText_MaxSegLambda,
         "StaticText_MaxSegLambda", Image_LongSeg);
    line(Caption(geometry, QStringLiteral("Shortest Segment / ") + kLambda),
         StaticText_MinSegLambda, "StaticText_MinSegLambda");
    // The counter now stands at 13, one past the last used row. Giving that empty row the stretch
    // pushes the spare height below the values instead of spreading them apart.
    g->setRowStretch(row, 1);

    // ---- Attributes ----
    auto* attributes = new QWidget(PageControl1);
    attributes->setObjectName(QStringLiteral("TabSheet_Attributes"));
    PageControl1->addTab(attributes, QStringLiteral("Attributes"));
    auto* a = new QGridLayout(attributes);
    // The counter is reused for the second grid and must restart at 0, or the rows would continue
    // from the Geometry tab.
    row = 0;
    // Works like the line helper, but this grid has one caption column, so values go into column 1
    // and marks into column 2.
    const auto attribute = [&](QLabel* caption, QLabel*& value, const char* name,
                               QLabel* mark = nullptr) {
        a->addWidget(caption, row, 0);
        value = Value(attributes, name);
        a->addWidget(value, row, 1);
        if (mark != nullptr)
            a->addWidget(mark, row, 2);
        ++row;
    };
    attribute(Caption(attributes, QStringLiteral("Number of segments")), StaticText_Segments,
              "StaticText_Segments");
    attribute(Caption(attributes, QStringLiteral("Number of Sources ")), StaticText_Sources,
              "StaticText_Sources");
    attribute(Caption(attributes, QStringLiteral("Number of Loads ")), StaticText_Loads,
              "StaticText_Loads");
    attribute(Caption(attributes, QStringLiteral("Cross Section")), StaticText_CrossSec,
              "StaticText_CrossSec");
    Image1 = new QLabel(attributes);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The frame lies inside this size, so the room for a picture is slightly smaller than 91 x 67.
    Image1->setFixedSize(91, 67);
    // Placed directly rather than through the helper because it spans two columns. It takes row 4,
    // after the four attributes above, and leaves 5 for the next one.
    a->addWidget(Image1, row++, 0, 1, 2, Qt::AlignHCenter);
    Label_r1 = Caption(attributes, QStringLiteral("a [m]"), "Label_r1");
    attribute(Label_r1, StaticText_r1, "StaticText_r1");
    Label_r2 = Caption(attributes, QStringLiteral("b [m]"), "Label_r2");
    attribute(Label_r2, StaticText_r2, "StaticText_r2");
    Label_EquivRadius =
        Caption(attributes, QStringLiteral("Equivalent Radius [m]"), "Label_EquivRadius");
    attribute(Label_EquivRadius, StaticText_EquivRadius, "StaticText_EquivRadius");
    Image_RadiusWL = Mark(attributes, "Image_RadiusWL");
    attribute(Caption(attributes, QStringLiteral("Equivalent Radius / ") + kLambda),
              StaticText_RadiusWL, "StaticText_RadiusWL", Image_RadiusWL);
    Image_ThinWire = Mark(attributes, "Image_ThinWire");
    attribute(Caption(attributes, QStringLiteral("Thin-Wire Ratio")), StaticText_ThinRatio,
              "StaticText_ThinRatio", Image_ThinWire);
    a->setRowStretch(row, 1);

    // ---- Materials ----
    auto* materials = new QWidget(PageControl1);
    materials->setObjectName(QStringLiteral("TabSheet_Materials"));
    PageControl1->addTab(materials, QStringLiteral("Materials"));
    auto* m = new QVBoxLayout(materials);
    auto* resistivity = new QGroupBox(QStringLiteral(" Wire Resistivity  [Ohm m]"), materials);
    resistivity->setObjectName(QStringLiteral("GroupBox_Resistivity"));
    auto* r = new QHBoxLayout(resistivity);
    StaticText_Metal = Value(resistivity, "StaticText_Metal");
    StaticText_Res = Value(resistivity, "StaticText_Res");
    r->addWidget(StaticText_Metal);
    r->addWidget(StaticText_Res);
    m->addWidget(resistivity);
    auto* coating = new QGroupBox(QStringLiteral(" Wire Coating "), materials);
    coating->setObjectName(QStringLiteral("GroupBox_Coating"));
    auto* c = new QGridLayout(coating);
    c->addWidget(Caption(coating, QStringLiteral("Relative Permittivity ") + kEpsilon), 0, 0);
    StaticText_eps = Value(coating, "StaticText_eps");
    c->addWidget(StaticText_eps, 0, 1);
    c->addWidget(Caption(coating, QStringLiteral("Relative Permeability ") + kMu), 1, 0);
    StaticText_mu = Value(coating, "StaticText_mu");
    c->addWidget(StaticText_mu, 1, 1);
    Label_CoatingThickness =
        Caption(coating, QStringLiteral("Thickness  [m]"), "Label_CoatingThickness");
    c->addWidget(Label_CoatingThickness, 2, 0);
    StaticText_CoatingThickness = Value(coating, "StaticText_CoatingThickness");
    c->addWidget(StaticText_CoatingThickness, 2, 1);
    m->addWidget(coating);
    // Keeps both groups at the top of the page at their natural height.
    m->addStretch(1);

    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    // Created without a parent; addLayout hands it to the dialog's main layout, which then owns
    // it. The stretches on both sides centre the button.
    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addStretch(1);
    connect(Button_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    // The button hands itself over as the sender, which the handlers ignore; each one has its own
    // end of the wire fixed in its code.
    connect(Button_CopyP1, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { Button_CopyP1Click(Button_CopyP1); }); });
    connect(Button_CopyP2, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { Button_CopyP2Click(Button_CopyP2); }); });
}

void TForm_WireProp::Button_CopyP1Click(QObject*)
{
    // With no current wire the click does nothing, and the point picked earlier and PointPasted
    // keep their values.
    if (CurrentWire == nullptr)
        return;
    AppSettings.PickedPoint = CurrentWire->Start;
    // Reset on each successful copy, even when the same point is copied again.
    PointPasted = 0;
}

// The counterpart for the wire's end. Both handlers write the same PickedPoint, so the later click
// replaces the earlier point.
void TForm_WireProp::Button_CopyP2Click(QObject*)
{
    if (CurrentWire == nullptr)
        return;
    AppSettings.PickedPoint = CurrentWire->End;
    PointPasted = 0;
}
