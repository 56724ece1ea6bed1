// Run Currents again after a change that keeps the stored factors, as a
// user does it: a deck imported, run, its line's length changed in Draw >
// Transmission Lines and run again gives what a run from scratch of the
// same model gives, in double and in single precision; a factor file that
// cannot be read is dropped, the run completes from scratch and the notes
// say so.
#include "deck_run_fixture.h"
#include "modal_helpers.h"

#include "dialogs/shapes/EditableGrid.h"
#include "dialogs/shapes/TForm_TransLines.h"
#include "engine/InputImpedance.h"
#include "files/ResultFiles.h"
#include "model/Connections.h"
#include "model/TransLine.h"
#include "platform/BinaryIO.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/EventTicker.h"
#include "support/SettingsGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <complex>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace stored_factor_window {

using testsupport::WhenModal;

// What one Run Currents gave: the failure display's text and the boxes
// (none when it completed), and the first source's input impedance.
struct RunOutcome {
    QString failure;
    QStringList boxes;
    bool kept = false;
    complexd z;
};

class StoredFactorWindow : public DeckRunTest {
protected:
    void TearDown() override
    {
        lines.reset();
        DeckRunTest::TearDown();
    }

    // The window with its progress window watched (DeckRunTest) and its
    // Transmission Lines dialog, the deck `name` of the test data imported.
    TForm_Main& StartWithDeck(const char* name)
    {
        TForm_Main& w = Start();
        WatchProgress(w, failure);
        lines = std::make_unique<TForm_TransLines>(&w);
        const QString deck = QDir(Folder()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/") + QLatin1String(name), deck));
        ImportDeck(w, deck);
        return w;
    }

    RunOutcome RunCurrents()
    {
        RunOutcome out;
        failure.clear();
        const std::size_t boxes = dialogs.shown.size();
        window->Simulate_RunCurrentsExecute(nullptr);
        for (std::size_t k = boxes; k < dialogs.shown.size(); ++k)
            out.boxes << dialogs.shown[k].text;
        out.failure = failure;
        out.kept = failure.isEmpty() && AppSettings.CurrentsDone != 0;
        if (!out.kept)
            return out;
        const auto n = static_cast<std::uint16_t>(
            ModelWireList->Total() + ModelConnectList->Count() + ModelGNDConnectList->Count());
        const auto rows = static_cast<std::uint16_t>(n + ModelTransLineList->PortUnknowns);
        std::ifstream in(QDir(Folder()).filePath("current.tmp").toStdString(), std::ios::binary);
        platform::BinaryReader reader(in);
        std::vector<complexd> currents(rows);
        EXPECT_TRUE(ReadComplexRecord(reader, 0, rows, 1, currents));
        std::vector<complexd> z(ModelWireList->WireCount() + 1);
        InputImpedances(*ModelWireList, n, currents.data(), AppSettings.Frequencies[0], z.data());
        out.z = z[0];
        return out;
    }

    QString Notes() const { return window->MemoSide->toPlainText(); }

    std::unique_ptr<TForm_TransLines> lines;
    QString failure;
};

class LineLengthChange : public StoredFactorWindow,
                         public ::testing::WithParamInterface<const char*> {};

// The full-wave dipole at 14 MHz through a 450-ohm line of 9.957392355 m,
// run; the line set to 10.7068735 m in the dialog, run again; then the same
// model with its factors dropped run from scratch: the same verdict, and
// where kept the same impedance. The Setup's size threshold chooses the
// precision.
TEST_P(LineLengthChange, RunAgainGivesWhatAFreshRunGives)
{
    TForm_Main& w = StartWithDeck("line-fed-full-wave.nec");
    const QString threshold = QString::fromLatin1(GetParam());
    ChangeSetup(w, [&threshold](SetupValues& v) { v.SizeThreshold = threshold; });
    const RunOutcome first = RunCurrents();
    ASSERT_TRUE(first.kept) << first.failure.toStdString();
    ASSERT_EQ(AppSettings.NgfReady, 1);

    WhenModal([](QDialog& d) {
        TEditableGrid& g = *Form_TransLines->StringGridT;
        ASSERT_NEAR(g.Cells(6, 2).trimmed().toDouble(), 9.957392355, 1e-3);
        g.SetCells(6, 2, QStringLiteral("10.7068735"));
        d.close();
    });
    w.Draw_TransLines->trigger();
    ASSERT_EQ(ModelTransLineList->Count(), 1);
    EXPECT_EQ(ModelTransLineList->Head()->Length, 10.7068735);
    EXPECT_EQ(AppSettings.NgfReady, 1) << "a length change keeps the factors";
    const RunOutcome again = RunCurrents();

    AppSettings.NgfReady = 0;
    const RunOutcome fresh = RunCurrents();

    std::printf("size threshold %s: again %s %.7g %+.7g j, fresh %s %.7g %+.7g j\n", GetParam(),
                again.kept ? "kept" : again.failure.toStdString().c_str(), again.z.real(),
                again.z.imag(), fresh.kept ? "kept" : fresh.failure.toStdString().c_str(),
                fresh.z.real(), fresh.z.imag());
    EXPECT_EQ(again.kept, fresh.kept);
    EXPECT_EQ(again.failure, fresh.failure);
    EXPECT_EQ(again.boxes, fresh.boxes);
    if (again.kept && fresh.kept) {
        EXPECT_LE(std::abs(again.z - fresh.z), 1e-9 * std::abs(fresh.z))
            << again.z << " against " << fresh.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Precisions, LineLengthChange, ::testing::Values("4000", "1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Double") : std::string("Single");
                         });

// A dipole's factors stored, then the file replaced by one of an older
// build (a record of another unknown count): Run Currents completes from
// scratch with the first run's answer, says so in the notes and clears the
// mark; the next Run stores factors again.
TEST_F(StoredFactorWindow, UnreadableFactorFileIsDroppedAndTheNotesSaySo)
{
    TForm_Main& w = StartWithDeck("dipole.nec");
    ChangeSetup(w, [](SetupValues& v) { v.NGF = true; });
    const RunOutcome first = RunCurrents();
    ASSERT_TRUE(first.kept) << first.failure.toStdString();
    ASSERT_EQ(AppSettings.NgfReady, 1);

    {
        QFile ngf(QDir(Folder()).filePath("ngf.tmp"));
        ASSERT_TRUE(ngf.open(QIODevice::ReadWrite));
        ngf.write(QByteArray("\x15\x01", 2));
    }
    const RunOutcome again = RunCurrents();
    EXPECT_TRUE(again.kept) << again.failure.toStdString();
    EXPECT_EQ(again.boxes, QStringList());
    EXPECT_LE(std::abs(again.z - first.z), 1e-12 * std::abs(first.z)) << again.z << first.z;
    const QString note = QStringLiteral("The stored matrix factors could not be read, so the run "
                                        "dropped them and solved the model from scratch.");
    EXPECT_EQ(Notes().split(u'\n').count(note), 1) << Notes().toStdString();
    EXPECT_EQ(AppSettings.NgfReady, 0);

    const RunOutcome next = RunCurrents();
    EXPECT_TRUE(next.kept);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(Notes().split(u'\n').count(note), 1) << Notes().toStdString();
    EXPECT_EQ(QFileInfo(QDir(Folder()).filePath("ngf.tmp")).size(),
              static_cast<qint64>(GreenRecordSize(21, false)));
}

}  // namespace stored_factor_window
