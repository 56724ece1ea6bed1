// The deck-run fixture's own promise: the answers PlotFrequency sets up for
// the frequency and cut dialogs are gone when it returns, also where the
// step stopped before its dialog (no results: a box, or a disabled action),
// so that nothing of one case acts later on dialogs gone by then (it crashed
// the next test).
#include "deck_run_fixture.h"

#include "results/TForm_SelectFreq.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

TEST_F(DeckRunTest, PlotFrequencyLeavesNoAnswerBehindAStepThatStoppedEarly)
{
    Start();
    for (const char* action : {"Res_FarFieldRect", "Res_FarFieldPolar1", "Res_FarFieldPolar2"}) {
        SCOPED_TRACE(action);
        TForm_SelectFreq selectFreq(window.get());
        PlotFrequency(selectFreq, 2, QString::fromLatin1(action));
        EXPECT_FALSE(selectFreq.isVisible());
        // A list of three frequencies on its first: an answer left behind
        // would pick the third at the next turn of the event loop.
        selectFreq.ComboBox_ListFreq->clear();
        selectFreq.ComboBox_ListFreq->addItems(
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        selectFreq.ComboBox_ListFreq->setCurrentIndex(0);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(selectFreq.ComboBox_ListFreq->currentIndex(), 0);
    }
}

}  // namespace
