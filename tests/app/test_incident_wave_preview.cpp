// The Setup page's "3D View": the incident-wave window filled from the
// page, shown over the workspace, its texts handed back on closing.
#include "setup_page_fixture.h"

#include "dialogs/shapes/TForm_IncWave.h"

#include <QTimer>

#include <functional>

namespace {

class IncidentWavePreview : public SetupPageTest {
protected:
    // Runs `during` once the next modal dialog is up, then closes it.
    static void WhenModal(std::function<void()> during)
    {
        QTimer::singleShot(0, [during] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            during();
            dialog->close();
        });
    }

    TForm_IncWave incWave;
};

TEST_F(IncidentWavePreview, OpensOnTheSetupAnglesAndHandsThemBack)
{
    TForm_Main& w = Start();
    AddWire();
    w.PageControl_Main->setCurrentWidget(w.TabSheet_Configure);
    ChangeSetup(w, [](SetupValues& v) {
        v.Gamma = "10";
        v.IncTheta = "89.9";
        v.IncPhi = "-20";
    });
    bool opened = false;
    WhenModal([&] {
        opened = true;
        EXPECT_EQ(w.PageControl_Main->currentWidget(), w.TabSheet_WorkSpace);
        EXPECT_EQ(incWave.UpDown1->Position(), 10);
        EXPECT_EQ(incWave.UpDown2->Position(), 89);
        EXPECT_EQ(incWave.UpDown3->Position(), -20);
        EXPECT_EQ(incWave.Edit2->text(), "89.9");
        EXPECT_EQ(incWave.Edit3->text(), "-20");
        incWave.Edit2->setText("90");
        incWave.UpDown1->UpButton()->click();
    });
    w.Setup->ControlsForTests().Button_3DView->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(w.Setup->Values().Gamma, "15");
    EXPECT_EQ(w.Setup->Values().IncTheta, "90");
    EXPECT_EQ(w.Setup->Values().IncPhi, "-20");
    EXPECT_EQ(w.PageControl_Main->currentWidget(), w.TabSheet_Configure);
    EXPECT_TRUE(ErrorTexts().isEmpty());
}

}  // namespace
