// The incident-wave preview of the Setup page's "3D View" button: the
// angles dialog over the workspace, which the main window repaints for each
// redraw and which hands its three texts back to the Setup page on closing.
#include "app/TForm_Main.h"

#include "dialogs/shapes/TForm_IncWave.h"
#include "setup/SetupPage.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

void TForm_Main::ShowIncidentWavePreview(const std::array<int, 3>& positions,
                                         const std::array<QString, 3>& texts)
{
    TForm_IncWave* form = Form_IncWave;
    if (form == nullptr)
        return;
    form->RepaintWorkspace = [this] { Resize1Click(this); };
    form->HandBack = [this](const QString& gamma, const QString& theta, const QString& phi) {
        SetupValues values = Setup->Values();
        values.Gamma = gamma;
        values.IncTheta = theta;
        values.IncPhi = phi;
        Setup->ShowValues(values);
        PageControl_Main->setCurrentWidget(TabSheet_Configure);
        Resize1Click(this);
    };
    form->UpDown1->SetPosition(positions[0]);
    form->UpDown2->SetPosition(positions[1]);
    form->UpDown3->SetPosition(positions[2]);
    form->Edit1->setText(texts[0]);
    form->Edit2->setText(texts[1]);
    form->Edit3->setText(texts[2]);
    form->RedrawPreview();

    // Beside the workspace: at the main window's upper right corner, kept on
    // its screen. Window systems that place windows themselves ignore this.
    form->adjustSize();
    const QRect main = frameGeometry();
    QPoint at(main.right() - form->frameGeometry().width() - 16, main.top() + 120);
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(),
                           std::max(area.left(), area.right() - form->frameGeometry().width())));
        at.setY(std::clamp(at.y(), area.top(),
                           std::max(area.top(), area.bottom() - form->frameGeometry().height())));
    }
    form->move(at);
    form->exec();
}
