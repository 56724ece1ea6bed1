// The cut dialogs of the far-field plots open in front of the frequency
// dialog that runs their plot step. The frequency dialog stays on top of the
// other windows; the windows are stacked here as a window manager stacks
// them: the windows that stay on top above the others, and within each of
// the two layers the window shown last in front.
#include "main_window_fixture.h"

#include "dialogs/shapes/TForm_FieldCut.h"
#include "dialogs/shapes/TForm_FieldCut2.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "platform/Launcher.h"
#include "results/TForm_SelectFreq.h"
#include "support/SettingsGuard.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <numbers>
#include <vector>

namespace {

// The order in which top-level windows were shown.
class ShowOrder : public QObject {
public:
    ShowOrder() { qApp->installEventFilter(this); }
    ~ShowOrder() override { qApp->removeEventFilter(this); }

    // The visible window a window manager puts in front.
    QWidget* Front() const
    {
        QWidget* front = nullptr;
        auto rank = [this](QWidget* w) {
            const bool onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            return std::pair<bool, long>(onTop, static_cast<long>(IndexOf(w)));
        };
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (front == nullptr || rank(front) < rank(w)))
                front = w;
        return front;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            auto* w = static_cast<QWidget*>(watched);
            std::erase(shown_, w);
            shown_.push_back(w);
        }
        return false;
    }

private:
    std::ptrdiff_t IndexOf(QWidget* w) const
    {
        const auto it = std::find(shown_.begin(), shown_.end(), w);
        return it == shown_.end() ? -1 : it - shown_.begin();
    }
    std::vector<QWidget*> shown_;
};

// What the windows looked like while the cut dialog waited for its answer.
struct WhileCutShown {
    QString front;
    QString activeModal;
    bool frequencyDialogOpen = false;
};

QString TitleOf(const QWidget* w) { return w != nullptr ? w->windowTitle() : QString(); }

struct CutCommand {
    const char* name;
    const char* action;  // the command's action
    const char* frequencyCaption;
    const char* cutCaption;
    const char* viewer;
};

void PrintTo(const CutCommand& c, std::ostream* os) { *os << c.name; }

class CutDialogFront : public MainWindowTest, public ::testing::WithParamInterface<CutCommand> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        window->show();
        AppSettingsBlock& s = AppSettings;
        constexpr double deg = std::numbers::pi / 180;
        s.FrequencyMode = 1;
        s.Frequencies = {100e6, 200e6};
        s.FrequencyCount = 2;
        s.SelectedFrequencyIndex = 0;
        s.IncidentWave = 0;
        s.SetInputPowerOn = 0;
        s.FarFieldOption = 0;
        s.PhiStart = 0;
        s.PhiStep = 90 * deg;
        s.PhiStop = 90 * deg;
        s.ThetaStart = 0;
        s.ThetaStep = 45 * deg;
        s.ThetaStop = 90 * deg;
        for (const char* name : {"Ephi.tmp", "Etheta.tmp", "Poynting.tmp"}) {
            std::ofstream out(QDir(Folder()).filePath(name).toStdString(), std::ios::binary);
            platform::BinaryWriter w(out);
            for (double hz : s.Frequencies) {
                if (QString::fromLatin1(name) == "Poynting.tmp")
                    WritePowerRecord(w, PowerRecord{hz, 1.0, 0.5, 0, 0, 1, 0});
                else
                    WriteComplexRecord(w, FarFieldPhiCount(), FarFieldThetaCount(), hz,
                                       std::vector<complexd>(std::size_t{FarFieldPhiCount()} *
                                                                 FarFieldThetaCount(),
                                                             complexd(1.0, 0.5)));
            }
        }
        // The Setup page shows these settings, as the commands apply it.
        window->WriteSetupPageFromSettings();
    }

    void Trigger(const char* action)
    {
        auto* item = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        item->trigger();
    }

    testsupport::SettingsGuard settings;
    platform::RecordingLaunchResponder launches;
    platform::ScopedLaunchResponder launchGuard{launches};
};

TEST_P(CutDialogFront, CutDialogOpensInFrontOfTheFrequencyDialog)
{
    const CutCommand& c = GetParam();
    TForm_SelectFreq selectFreq(window.get());
    TForm_FieldCut cut(window.get());
    TForm_FieldCut2 cut2(window.get());
    const Qt::WindowFlags cutFlags = cut.windowFlags();
    const Qt::WindowFlags cut2Flags = cut2.windowFlags();
    ShowOrder order;

    QString frontOfFrequencyStep;
    WhileCutShown during;
    QTimer::singleShot(0, [&] {
        // The command's first step: the frequency dialog, in front.
        frontOfFrequencyStep = TitleOf(order.Front());
        selectFreq.ComboBox_ListFreq->setCurrentIndex(1);
        QTimer::singleShot(0, [&] {
            // The plot step's dialog, waiting for its answer.
            during.front = TitleOf(order.Front());
            during.activeModal = TitleOf(QApplication::activeModalWidget());
            during.frequencyDialogOpen = selectFreq.isVisible();
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
        });
        selectFreq.Button_OK->click();
    });
    Trigger(c.action);

    EXPECT_EQ(frontOfFrequencyStep, c.frequencyCaption);
    EXPECT_EQ(during.front, c.cutCaption);
    EXPECT_EQ(during.activeModal, c.cutCaption);
    EXPECT_TRUE(during.frequencyDialogOpen);
    // The plot of the second frequency was handed over.
    EXPECT_EQ(AppSettings.SelectedFrequencyIndex, 1);
    ASSERT_EQ(launches.started.size(), 1u);
    EXPECT_EQ(QFileInfo(launches.started[0].program).fileName(), c.viewer);
    EXPECT_TRUE(Exists("Zavuz.tmp"));
    // The dialogs keep their own flags for the next opening.
    EXPECT_EQ(cut.windowFlags(), cutFlags);
    EXPECT_EQ(cut2.windowFlags(), cut2Flags);
    EXPECT_FALSE(cut.isVisible());
    EXPECT_FALSE(cut2.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CutDialogFront,
    ::testing::Values(CutCommand{"Polar1", "Res_FarFieldPolar1", "Polar Plot 1 Slice",
                                 "Radiation Pattern Cut", "vl_radial"},
                      CutCommand{"Rectangular", "Res_FarFieldRect", "Far-Field: Rectangular Plot",
                                 "Radiation Pattern Cut", "vl_graph"},
                      CutCommand{"Polar2", "Res_FarFieldPolar2", "Polar Plot 2 Slices",
                                 "Radiation Pattern 2 Slices", "vl_radial"}),
    [](const auto& info) { return std::string(info.param.name); });

// Opened without the frequency dialog (a single frequency), the cut dialog
// keeps its own flags and comes in front of the main window.
TEST_F(CutDialogFront, SingleFrequencyCutDialogKeepsItsFlags)
{
    AppSettings.FrequencyMode = 0;
    TForm_FieldCut cut(window.get());
    const Qt::WindowFlags cutFlags = cut.windowFlags();
    ShowOrder order;
    QString front;
    Qt::WindowFlags shownFlags;
    QTimer::singleShot(0, [&] {
        front = TitleOf(order.Front());
        shownFlags = cut.windowFlags();
        cut.Button_OK->click();
    });
    // The command itself: the single frequency is set without the Setup
    // page, which the action would apply first.
    window->Res_FarFieldPolar1Execute();
    EXPECT_EQ(front, "Radiation Pattern Cut");
    EXPECT_EQ(shownFlags, cutFlags);
    EXPECT_EQ(launches.started.size(), 1u);
}

}  // namespace
