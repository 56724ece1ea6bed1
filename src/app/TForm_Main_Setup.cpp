// Apply Configuration and the page rewrite under the main window's names
// (the page itself is setup/SetupPage), and the triggers that run Apply:
// the page changes, the menus opening and the start of each command that
// reads or writes the settings (TForm_Main::RunCommand).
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

bool TForm_Main::ApplyForCommand(QObject* Sender)
{
    // The command that runs this one has applied the page at its start.
    return settingsCommandsRunning_ > 0 || ApplyConfiguration(Sender);
}

void TForm_Main::File1Click(QObject* Sender) { ApplyOnMenuOpening(*this, File1, Sender); }
void TForm_Main::Edit1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Edit1, Sender); }
void TForm_Main::Draw1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Draw1, Sender); }
void TForm_Main::Tools1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Tools1, Sender); }
void TForm_Main::Simulate1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Simulate1, Sender); }
void TForm_Main::Results1Click(QObject* Sender) { ApplyOnMenuOpening(*this, Results1, Sender); }
