// A main window that imports decks and runs them as a user does: the
// progress window's OK is pressed, and its failure display's text kept and
// its Cancel pressed, while a run goes on; each case ends with the solver
// thread finished and the run's files closed.
#pragma once

#include "main_window_fixture.h"

#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/EventTicker.h"
#include "support/SettingsGuard.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

class DeckRunTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        ticker.reset();
        if (Thread_MatrixFilling* t = CurrentSolverThread())
            t->WaitFor();
        SolverResultFiles.CloseAll();
        MainWindowTest::TearDown();
    }

    // Gives `w` its progress window and watches it until StopWatching: a
    // failure display's text goes into `failure` and its Cancel is pressed,
    // as is every OK.
    void WatchProgress(TForm_Main& w, QString& failure)
    {
        auto* processing = new TForm_Processing(&w);
        AppSettings.AskAbort = 0;
        AppSettings.PlotResults = 0;
        ticker = std::make_unique<testsupport::EventTicker>([processing, &failure] {
            if (!processing->isVisible())
                return;
            if (processing->Button_Abort->text() == "Cancel") {
                failure = processing->Label_Progress->text();
                processing->Button_Abort->click();
            } else if (processing->Button_Abort->text() == "OK") {
                processing->Button_Abort->click();
            }
        });
    }

    void StopWatching() { ticker.reset(); }

    // Imports the deck at `path` as File > Import Wires > NEC does.
    void ImportDeck(TForm_Main& w, const QString& path)
    {
        dialogs.QueueFile(path, 2);
        w.File_ImportWiresNEC->trigger();
    }

    testsupport::SettingsGuard settings;
    std::unique_ptr<testsupport::EventTicker> ticker;
};
