// A main window that imports decks and runs them as a user does: the
// progress window's OK is pressed, and its failure display's text kept and
// its Cancel pressed, while a run goes on; each case ends with the solver
// thread finished and the run's files closed.
#pragma once

#include "main_window_fixture.h"

#include "results/ResultsPages.h"
#include "results/TForm_SelectFreq.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/EventTicker.h"
#include "support/SettingsGuard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A results grid's cell as a number; none where it is blank.
inline std::optional<double> GridNumber(const QString& cell)
{
    bool number = false;
    const double value = cell.toDouble(&number);
    if (!number)
        return std::nullopt;
    return value;
}

// A field of the hand-over's bytes at `offset`; 0 past their end.
template <typename T>
T HandOverField(const std::string& bytes, std::size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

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

    // Copies the deck `name` of the test data into the work folder; its path
    // there.
    QString CopyDeck(const char* name)
    {
        const QString deck = QDir(Folder()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/") + QLatin1String(name), deck));
        return deck;
    }

    // The window with its progress window watched and the deck `name` of
    // the test data imported.
    TForm_Main& StartWithDeck(const char* name, QString& failure)
    {
        TForm_Main& w = Start();
        WatchProgress(w, failure);
        ImportDeck(w, CopyDeck(name));
        return w;
    }

    // The window started again on empty model containers (the deck of a
    // case before gone), its progress window watched.
    TForm_Main& StartAfresh(QString& failure)
    {
        window.reset();
        ReleaseModelContainers();
        CreateModelContainers();
        TForm_Main& w = Start();
        WatchProgress(w, failure);
        return w;
    }

    // Writes `text` as deck.nec in the work folder and imports it.
    void ImportDeckText(TForm_Main& w, const std::string& text)
    {
        const QString path = QDir(Folder()).filePath(QStringLiteral("deck.nec"));
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.c_str());
        }
        ImportDeck(w, path);
    }

    // The window started afresh with the deck `text` imported and Run ALL
    // done on it, as a user runs it: the progress window's failure text goes
    // into `failure`, and the boxes the run showed into `boxes`.
    TForm_Main& RunAllOnDeckText(const std::string& text, QString& failure, QStringList& boxes)
    {
        TForm_Main& w = StartAfresh(failure);
        ImportDeckText(w, text);
        const std::size_t from = dialogs.shown.size();
        w.Simulate_RunALLExecute(nullptr);
        StopWatching();
        boxes = BoxesFrom(from);
        return w;
    }

    // Triggers the window's results action `action` for frequency `f`:
    // `selectFreq` (the window's frequency dialog) picks it, and the cut
    // dialog that follows, where the step gets that far, is taken as it
    // stands. The answers belong to this call: where the step stopped before
    // a dialog they wait for (a box, a disabled action, a failed assertion),
    // they go with it and never act later on dialogs gone by then.
    void PlotFrequency(TForm_SelectFreq& selectFreq, int f, const QString& action)
    {
        QObject answers;
        QTimer::singleShot(0, &answers, [&] {
            selectFreq.ComboBox_ListFreq->setCurrentIndex(f);
            QTimer::singleShot(0, &answers, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr || dialog == &selectFreq)
                    return;
                if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Button_OK")))
                    ok->click();
            });
            selectFreq.Button_OK->click();
        });
        QAction* command = window->findChild<QAction*>(action);
        ASSERT_NE(command, nullptr) << action.toStdString();
        command->trigger();
    }

    // The texts of the boxes shown from `from` on.
    QStringList BoxesFrom(std::size_t from) const
    {
        QStringList texts;
        for (std::size_t k = from; k < dialogs.shown.size(); ++k)
            texts << dialogs.shown[k].text;
        return texts;
    }

    // The hand-over file of the work folder, empty when there is none.
    std::string HandOver() const
    {
        std::ifstream in(QDir(Folder()).filePath("Zavuz.tmp").toStdString(), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // The value rows of the results grid of `w` (those below its two title
    // rows), each cell trimmed.
    static std::vector<QStringList> GridRows(const TForm_Main& w)
    {
        std::vector<QStringList> rows;
        const TStringGrid& grid = *w.Results->StringGrid_Results;
        for (int r = 2; r < grid.RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid.ColCount(); ++c)
                row << grid.Cells(c, r).trimmed();
            rows.push_back(row);
        }
        return rows;
    }

    testsupport::SettingsGuard settings;
    std::unique_ptr<testsupport::EventTicker> ticker;
};
