/*
 * Turns three angle fields into a preview of the incident wave over the workspace. Enter in a
 * field, caught by the event filter, and a click on an up-down both end in RedrawPreview, which
 * repaints, checks the numbers and then draws. RepaintWorkspace and HandBack are supplied from
 * outside and are tested before use, so the window also works while they are unset. The angles
 * leave as texts through HandBack when the dialog is done.
 */
#include "dialogs/shapes/TForm_IncWave.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "model/WireDrawing.h"
#include "widgets/WindowCaption.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

using namespace editdialogs;

TForm_IncWave* Form_IncWave = nullptr;

namespace {

// The one key code the KeyDown handlers act on; the event filter translates Qt's two enter keys to
// it.
constexpr int kEnterKey = 13;
// Degrees to radians as the preview converts them.
constexpr double kDegree = 0.017453292;

}  // namespace

TForm_IncWave::TForm_IncWave(QWidget* parent)
    : TFormShell(Form_IncWave, this, "Form_IncWave", QStringLiteral("Inc. Wave"), parent)
{
    // Only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Builds one row and sets the three members through its reference parameters, so they are
    // valid when the connections below use them.
    const auto row = [this, grid](int r, const char* labelName, const QString& caption,
                                  const char* editName, const char* upDownName, QLabel*& label,
                                  QLineEdit*& edit, TUpDown*& upDown) {
        label = MakeLabel(this, labelName, caption);
        edit = MakeEdit(this, editName, QStringLiteral("5"));
        edit->setFixedWidth(60);
        upDown = new TUpDown(edit, -360, 360, 5, this);
        upDown->setObjectName(QString::fromUtf8(upDownName));
        upDown->SetIncrement(5);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(upDown, r, 2);
        // Lets this window see the edit's key presses before the edit does.
        edit->installEventFilter(this);
    };
    row(0, "Label1", QStringLiteral("Gamma"), "Edit1", "UpDown1", Label1, Edit1, UpDown1);
    row(1, "Label2", QStringLiteral("Theta"), "Edit2", "UpDown2", Label2, Edit2, UpDown2);
    row(2, "Label3", QStringLiteral("Phi"), "Edit3", "UpDown3", Label3, Edit3, UpDown3);
    FitCaption(*this);

    connect(UpDown1, &TUpDown::Click, this,
            [this] { RunGuarded([this] { UpDown1Click(UpDown1); }); });
    connect(UpDown2, &TUpDown::Click, this,
            [this] { RunGuarded([this] { UpDown2Click(UpDown2); }); });
    connect(UpDown3, &TUpDown::Click, this,
            [this] { RunGuarded([this] { UpDown3Click(UpDown3); }); });
}

bool TForm_IncWave::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const int code = enter ? kEnterKey : key->key();
        if (watched == Edit1 || watched == Edit2 || watched == Edit3) {
            RunGuarded([this, watched, code] {
                if (watched == Edit1)
                    Edit1KeyDown(Edit1, code);
                else if (watched == Edit2)
                    Edit2KeyDown(Edit2, code);
                else
                    Edit3KeyDown(Edit3, code);
            });
            // Enter stops here, even when the preview refused a text. Passed on, it could reach
            // the dialog, where Qt uses it to press a default button. Other keys go on to the
            // edit, or typing would not work.
            if (enter)
                return true;
        }
    }
    return TFormShell::eventFilter(watched, event);
}

void TForm_IncWave::Edit1KeyDown(QObject*, int key)
{
    if (key == kEnterKey)
        RedrawPreview();
}

void TForm_IncWave::Edit2KeyDown(QObject*, int key)
{
    if (key == kEnterKey)
        RedrawPreview();
}

void TForm_IncWave::Edit3KeyDown(QObject*, int key)
{
    if (key == kEnterKey)
        RedrawPreview();
}

void TForm_IncWave::UpDown1Click(QObject*) { RedrawPreview(); }
void TForm_IncWave::UpDown2Click(QObject*) { RedrawPreview(); }
void TForm_IncWave::UpDown3Click(QObject*) { RedrawPreview(); }

void TForm_IncWave::RedrawPreview()
{
    // Comes before the drawing because it sets the canvas for the arrows, and a full repaint
    // afterwards would paint over them.
    if (RepaintWorkspace)
        RepaintWorkspace();
    // An angle that is no finite number is named, with its edit focused.
    if (!AcceptNumbers(this))
        return;
    // Beyond a million degrees whole turns are dropped first: single
    // precision would lose such an angle or overflow on it.
    const auto radians = [](const QLineEdit* edit) {
        const double degrees = Number(edit);
        // The product is formed in double and narrowed last. 725 stays as it is and gives about
        // 12.65 radians; 1000090 is first cut to 10, since 2778 turns make 1000080. The remainder
        // keeps the sign, so -1000090 becomes -10.
        return static_cast<float>((std::fabs(degrees) < 1e6 ? degrees : std::fmod(degrees, 360.0)) *
                                  kDegree);
    };
    const float gamma = radians(Edit1);
    const float theta = radians(Edit2);
    const float phi = radians(Edit3);
    // The order is phi, theta, gamma, the reverse of the fields. All three are floats, so the
    // compiler would not notice a swap.
    DrawIncidentWave(phi, theta, gamma);
}

void TForm_IncWave::FormClose()
{
    // No number check runs here: a text that RedrawPreview would refuse is handed over too.
    if (HandBack)
        HandBack(Edit1->text(), Edit2->text(), Edit3->text());
}

void TForm_IncWave::done(int result)
{
    // Accepting, rejecting and the close box of a QDialog all arrive at done, so the hand-back
    // needs no other place.
    RunGuarded([this] { FormClose(); });
    TFormShell::done(result);
}
