/*
 * Builds a dialog with two drop-down lists, one for theta and one for phi, and fills them on
 * request from the angle grid in the settings. The constructor leaves both lists empty, so
 * FillAngleLists has to run before a choice can be made. OK and Cancel both end the dialog through
 * done, with mrOk or mrCancel, and neither changes the lists.
 */
#include "results/TForm_FarFieldPoint.h"

#include "files/PlotBodies.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"
#include "widgets/WindowCaption.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <numbers>

TForm_FarFieldPoint* Form_FarFieldPoint = nullptr;

namespace {

void FillAngles(QComboBox* list, double start, double step, std::uint16_t count)
{
    list->clear();
    QStringList items;
    items.reserve(count);
    // Each angle is computed from the start, not by adding steps up, so rounding errors do not
    // build up. Start and step are in radians: start 0, step pi/36 and count 3 give the items 0, 5
    // and 10.
    for (std::uint16_t i = 0; i < count; ++i)
        items << QString::asprintf("%g", (start + i * step) * kDegreesPerRadian);
    list->addItems(items);
    // With a count of 0 the index is -1, which is no grid index.
    list->setCurrentIndex(count > 0 ? 0 : -1);
}

}  // namespace

TForm_FarFieldPoint::TForm_FarFieldPoint(QWidget* parent)
    : TFormShell(Form_FarFieldPoint, this, "Form_FarFieldPoint",
                 QStringLiteral("Select Far-Field Point"), parent)
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(40);
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromUtf8(name));
        return l;
    };
    const auto list = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromUtf8(name));
        c->setEditable(false);
        c->setMinimumWidth(80);
        return c;
    };
    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setFixedSize(75, 25);
        return b;
    };
    Label_Theta = label("Label_Theta", "Theta [deg]");
    Label_Phi = label("Label_Phi", "Phi [deg]");
    ComboBox_Theta = list("ComboBox_Theta");
    ComboBox_Phi = list("ComboBox_Phi");
    Button_OK = button("Button_OK", "OK");
    Button_Cancel = button("Button_Cancel", "Cancel");
    grid->addWidget(Label_Theta, 0, 0);
    grid->addWidget(Label_Phi, 0, 1);
    grid->addWidget(ComboBox_Theta, 1, 0);
    grid->addWidget(ComboBox_Phi, 1, 1);
    grid->setRowMinimumHeight(2, 12);
    grid->addWidget(Button_OK, 3, 0);
    grid->addWidget(Button_Cancel, 3, 1);
    setTabOrder(ComboBox_Theta, ComboBox_Phi);
    setTabOrder(ComboBox_Phi, Button_OK);
    setTabOrder(Button_OK, Button_Cancel);
    connect(Button_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FitCaption(*this);
}

// A refill drops the earlier choice, so the chosen indices have to be read before the next call.
void TForm_FarFieldPoint::FillAngleLists()
{
    const AppSettingsBlock& s = AppSettings;
    FillAngles(ComboBox_Theta, s.ThetaStart, s.ThetaStep, FarFieldThetaCount());
    FillAngles(ComboBox_Phi, s.PhiStart, s.PhiStep, FarFieldPhiCount());
}
