// Apply Configuration and the page rewrite under the main window's names
// (the page itself is setup/SetupPage), and the triggers that
// run Apply: the page changes, the menus opening, the tool-button
// presses and the shortcuts of those menus' commands (TForm_Main::eventFilter).
#include "app/TForm_Main.h"

#include "setup/SetupPage.h"

#include <QMenu>
#include <QTimer>

// ---------------------------------------------------------------------------
// The Setup page's operations
// ---------------------------------------------------------------------------

void TForm_Main::Action_ApplyExecute(QObject* Sender) { Setup->Action_ApplyExecute(Sender); }
bool TForm_Main::ApplyConfiguration(QObject* Sender, bool writeSnapshot)
{
    return Setup->ApplyConfiguration(Sender, writeSnapshot);
}
void TForm_Main::WriteSetupPageFromSettings() { Setup->WriteFromSettings(); }
QString TForm_Main::SetupPageRefusal() const { return Setup->Refusal(); }
void TForm_Main::Action_CalculateWavelengthExecute(QObject* Sender)
{
    Setup->Action_CalculateWavelengthExecute(Sender);
}

// ---------------------------------------------------------------------------
// Triggers of Apply
// ---------------------------------------------------------------------------

void TForm_Main::PageControl_MainChange(QObject* Sender)
{
    const int page = PageControl_Main->currentIndex();
    if (page >= 1 && page <= 3)
        ApplyConfiguration(Sender);
}

namespace {

// A menu whose Apply refused the page, or raised a conversion error, closes
// again before it is used.
void ApplyOnMenuOpening(TForm_Main& w, QMenu* menu, QObject* sender)
{
    const auto close = [menu] { QTimer::singleShot(0, menu, [menu] { menu->close(); }); };
    try {
        if (w.ApplyConfiguration(sender))
            return;
    } catch (...) {
        close();
        throw;
    }
    close();
}

}  // namespace

// A tool-button press whose Apply refused the page, or raised a conversion
// error, is swallowed.
void TForm_Main::ApplyOnPress(QObject* Sender)
{
    SetupPressRefused = true;
    SetupPressRefused = !ApplyConfiguration(Sender);
}

bool TForm_Main::ApplyBeforeCommand(QObject* Sender)
{
    bool stored = false;
    RunGuarded([this, Sender, &stored] { stored = ApplyConfiguration(Sender); });
    return stored;
}

void TForm_Main::File1Click(QObject* Sender) { ApplyOnMenuOpening(*this, File1, Sender); }
void TForm_Main::Edit1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Edit1, Sender); }
void TForm_Main::Draw1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Draw1, Sender); }
void TForm_Main::Tools1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Tools1, Sender); }
void TForm_Main::Simulate1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Simulate1, Sender); }
void TForm_Main::Results1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Results1, Sender); }

void TForm_Main::ToolButton_NewMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_OpenMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_SaveMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_PreferencesMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_RunALLMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_RunCurrentsFarFieldMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_RunCurrentsNearFieldMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_ZinMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_CurrentDistMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_FarField3DMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_FarFieldPolarMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_FarFieldPolar2MouseDown(QObject* Sender) { ApplyOnPress(Sender); }
void TForm_Main::ToolButton_FarFieldRectMouseDown(QObject* Sender) { ApplyOnPress(Sender); }
