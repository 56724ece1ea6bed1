// The small window that edits the three angles of the incident plane wave
// (gamma, theta and phi, in degrees) while the workspace shows the wave's
// arrows over the model. Enter in an edit or a click on an up-down arrow
// repaints the workspace and draws the arrows for the angles shown; typing
// alone draws nothing. Closing the window in any way hands the three texts
// back to the Setup page as they are shown.
//
// One instance, Form_IncWave, is created at start and kept until the program
// ends. The main window supplies the repaint and the hand-back (this library
// cannot reach the main window itself).
#pragma once

#include "widgets/Widgets.h"

#include <functional>

class QLabel;
class QLineEdit;

class TForm_IncWave : public TFormShell<TForm_IncWave> {
    Q_OBJECT
public:
    explicit TForm_IncWave(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // gamma
    TUpDown* UpDown1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;  // theta
    TUpDown* UpDown2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;  // phi
    TUpDown* UpDown3 = nullptr;

    // The main window's full repaint of the workspace, which also sets the
    // view canvas the arrows are drawn onto.
    std::function<void()> RepaintWorkspace;
    // Receives the texts of Edit1, Edit2 and Edit3 when the window closes.
    std::function<void(const QString& gamma, const QString& theta, const QString& phi)> HandBack;

    // Enter (key code 13) redraws the preview; other keys do nothing here.
    void Edit1KeyDown(QObject* Sender, int key);
    void Edit2KeyDown(QObject* Sender, int key);
    void Edit3KeyDown(QObject* Sender, int key);
    // The up-down has already stepped its edit by 5: redraw the preview.
    void UpDown1Click(QObject* Sender = nullptr);
    void UpDown2Click(QObject* Sender = nullptr);
    void UpDown3Click(QObject* Sender = nullptr);
    // Repaints the workspace, then draws the wave for the three edits
    // (degrees, converted to single-precision radians; whole turns dropped
    // beyond a million degrees).
    // A text that is no finite number is refused after the repaint, in a box
    // naming its field ("Invalid Gamma.") with the edit focused.
    void RedrawPreview();
    // Hands the three texts back as typed.
    void FormClose();

    // Every way of closing runs FormClose first.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm_IncWave* Form_IncWave;
