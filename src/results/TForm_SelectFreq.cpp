/*
 * Lets the user pick one frequency of a run and passes the pick to the command that opened the
 * dialog. Open refills the combo box from AppSettings, then blocks in exec until the form is
 * closed. OK writes the index back to AppSettings and compares the window title with the known
 * captions to decide whether to close at once or run PlotStep first. Indices handed out pass
 * through Clamped, so they fit the frequencies held at that moment.
 */
#include "results/TForm_SelectFreq.h"

#include "model/Helpers.h"
#include "settings/AppSettings.h"
#include "widgets/WindowCaption.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

TForm_SelectFreq* Form_SelectFreq = nullptr;

namespace {

// Takes the smaller of the stored count and the vector's size, so an index below it is valid for
// both: FrequencyCount 5 with 3 stored values gives 3.
int ListedFrequencyCount()
{
    const AppSettingsBlock& s = AppSettings;
    return static_cast<int>(std::min<std::size_t>(s.FrequencyCount, s.Frequencies.size()));
}

int Clamped(int index)
{
    const int count = ListedFrequencyCount();
    // std::clamp is undefined when its upper bound, here -1, lies below the lower one. The 0
    // returned instead does not promise that a frequency exists.
    if (count == 0)
        return 0;
    return std::clamp(index, 0, count - 1);
}

}  // namespace

TForm_SelectFreq::TForm_SelectFreq(QWidget* parent)
    : TFormShell(Form_SelectFreq, this, "Form_SelectFreq", QStringLiteral("Plot Current"), parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 14, 10, 10);
    grid->setVerticalSpacing(20);
    Label_SelectFreq = new QLabel(this);
    Label_SelectFreq->setObjectName(QStringLiteral("Label_SelectFreq"));
    // Writes into the label, so it must come after the label is created.
    RedisplayUnit();
    ComboBox_ListFreq = new QComboBox(this);
    ComboBox_ListFreq->setObjectName(QStringLiteral("ComboBox_ListFreq"));
    ComboBox_ListFreq->setEditable(false);
    ComboBox_ListFreq->setMinimumWidth(97);
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setFixedSize(75, 25);
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setFixedSize(75, 25);
    grid->addWidget(Label_SelectFreq, 0, 0);
    grid->addWidget(ComboBox_ListFreq, 0, 1);
    grid->addWidget(Button_OK, 1, 0, Qt::AlignCenter);
    grid->addWidget(Button_Cancel, 1, 1, Qt::AlignCenter);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(Button_OK); }); });
    connect(Button_Cancel, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_CancelClick(Button_Cancel); }); });
}

void TForm_SelectFreq::RedisplayUnit()
{
    Label_SelectFreq->setText(QStringLiteral("Select Frequency [") +
                              QString::fromLatin1(AppSettings.FrequencyUnitText) +
                              QStringLiteral("]"));
}

void TForm_SelectFreq::FillFrequencies()
{
    const AppSettingsBlock& s = AppSettings;
    ComboBox_ListFreq->clear();
    QStringList items;
    for (int i = 0; i < ListedFrequencyCount(); ++i)
        items << FloatToText(s.Frequencies[static_cast<std::size_t>(i)] * s.FrequencyUnitFactor);
    ComboBox_ListFreq->addItems(items);
    // An empty list needs -1, since Clamped would give 0, an item that is not there.
    ComboBox_ListFreq->setCurrentIndex(items.isEmpty() ? -1 : Clamped(s.SelectedFrequencyIndex));
}

int TForm_SelectFreq::Open(const QString& caption)
{
    setWindowTitle(caption);
    FitCaption(*this);
    FillFrequencies();
    return exec();
}

int TForm_SelectFreq::ChosenIndex() const { return Clamped(ComboBox_ListFreq->currentIndex()); }

void TForm_SelectFreq::Button_OKClick(QObject*)
{
    if (ComboBox_ListFreq->count() == 0 || ComboBox_ListFreq->currentIndex() < 0)
        return;  // nothing to choose: OK has no effect
    // Stored before the caption is examined, so the choice remains even when the plot step fails.
    AppSettings.SelectedFrequencyIndex = ChosenIndex();
    const QString caption = windowTitle();
    const auto is = [&caption](const char* text) { return caption == QString::fromUtf8(text); };
    using namespace SelectFreqCaption;
    if (is(ListNearE) || is(ListNearH) || is(ListFarField)) {
        done(mrOk);
        return;
    }
    if (is(PlotCurrent) || is(Polar1) || is(Polar2) || is(Rectangular) || is(NearE2D) ||
        is(NearH2D)) {
        // An empty PlotStep tests false and is not called, which closes the dialog with mrCancel.
        const bool written = PlotStep && PlotStep(ChosenIndex());
        done(written ? mrOk : mrCancel);
    }
    // Any other caption: the dialog stays open.
}

void TForm_SelectFreq::Button_CancelClick(QObject*) { done(mrCancel); }

int SelectedFrequencyOfCommand()
{
    // The combo box keeps its item after the dialog closes, so the choice can still be read here.
    if (AppSettings.FrequencyMode == 0 || Form_SelectFreq == nullptr)
        return 0;
    return Clamped(Form_SelectFreq->ChosenIndex());
}
