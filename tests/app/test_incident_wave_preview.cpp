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
    Type(w.Setup->ControlsForTests().Edit_Gamma, "10");
    Type(w.Setup->ControlsForTests().Edit_IncTheta, "89.9");
    Type(w.Setup->ControlsForTests().Edit_IncPhi, "-20");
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
    EXPECT_EQ(w.Setup->ControlsForTests().Edit_Gamma->text(), "15");
    EXPECT_EQ(w.Setup->ControlsForTests().Edit_IncTheta->text(), "90");
    EXPECT_EQ(w.Setup->ControlsForTests().Edit_IncPhi->text(), "-20");
    EXPECT_EQ(w.PageControl_Main->currentWidget(), w.TabSheet_Configure);
    EXPECT_TRUE(ErrorTexts().isEmpty());
}

}  // namespace
