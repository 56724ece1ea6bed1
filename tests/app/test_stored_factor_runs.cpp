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
#include "platform/FileOps.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/EventTicker.h"
#include "support/FaultyFileOps.h"
#include "support/SettingsGuard.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fcntl.h>
#include <sys/resource.h>

#include <complex>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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
        ImportDeck(w, CopyDeck(name));
        return w;
    }

    // Runs `command` of the window: its failure display's text and boxes,
    // and whether it kept currents (the impedance left to the caller).
    RunOutcome Run(void (TForm_Main::*command)(QObject*))
    {
        RunOutcome out;
        failure.clear();
        const std::size_t boxes = dialogs.shown.size();
        (window.get()->*command)(nullptr);
        out.boxes = BoxesFrom(boxes);
        out.failure = failure;
        out.kept = failure.isEmpty() && AppSettings.CurrentsDone != 0;
        return out;
    }

    RunOutcome RunCurrents()
    {
        RunOutcome out = Run(&TForm_Main::Simulate_RunCurrentsExecute);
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

    // Run ALL, as the menu runs it, and what its currents step gave.
    RunOutcome RunAll()
    {
        RunOutcome out = Run(&TForm_Main::Simulate_RunALLExecute);
        if (out.kept)
            out.z = FirstImpedance();
        return out;
    }

    complexd FirstImpedance() const { return Impedances()[0]; }

    // Every source's input impedance at the first frequency, in the
    // model's order.
    std::vector<complexd> Impedances() const
    {
        const auto n = static_cast<std::uint16_t>(
            ModelWireList->Total() + ModelConnectList->Count() + ModelGNDConnectList->Count());
        const auto rows = static_cast<std::uint16_t>(n + ModelTransLineList->PortUnknowns);
        std::ifstream in(QDir(Folder()).filePath("current.tmp").toStdString(), std::ios::binary);
        platform::BinaryReader reader(in);
        std::vector<complexd> currents(rows);
        EXPECT_TRUE(ReadComplexRecord(reader, 0, rows, 1, currents));
        std::vector<complexd> z(ModelWireList->WireCount() + 1);
        InputImpedances(*ModelWireList, n, currents.data(), AppSettings.Frequencies[0], z.data());
        return z;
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

// Two 4.8 m dipoles 2.5 m apart at 30 MHz driven on their middle segments
// (1 V and `second` V), tied by a `z0` line of 0.3 wavelength; Setup's size
// threshold 0 (single precision), Run ALL; the line set to `length` in Draw
// > Transmission Lines, Run ALL again; then the same model with its factors
// dropped run from scratch. Near the line's half waves the sources'
// single-precision rounding leaves its current to rounding, and a run from
// scratch solves the frequency again in double precision: the rerun gives
// its answer or its stop.
struct TiedLengthCase {
    const char* name;
    const char* z0;
    const char* second;
    const char* length;
};

void PrintTo(const TiedLengthCase& c, std::ostream* os) { *os << c.name; }

class SingleTiedRerun : public StoredFactorWindow,
                        public ::testing::WithParamInterface<TiedLengthCase> {};

TEST_P(SingleTiedRerun, GivesWhatAFreshRunGives)
{
    const TiedLengthCase& c = GetParam();
    TForm_Main& w = Start();
    WatchProgress(w, failure);
    lines = std::make_unique<TForm_TransLines>(&w);
    ImportDeckText(w, std::string("CM two dipoles tied by a line\nCE\n"
                                  "GW 1 21 0 0 -2.4 0 0 2.4 0.001\n"
                                  "GW 2 21 2.5 0 -2.4 2.5 0 2.4 0.001\nGE 0\nTL 1 11 2 11 ") +
                          c.z0 + " 2.99792458 0 0 0 0\nEX 0 1 11 0 1 0\nEX 0 2 11 0 " + c.second +
                          " 0\nFR 0 1 0 0 30 0\nEN\n");
    ChangeSetup(w, [](SetupValues& v) {
        v.SizeThreshold = QStringLiteral("0");
        v.NGF = true;
    });
    const RunOutcome first = RunAll();
    ASSERT_TRUE(first.kept) << first.failure.toStdString();
    ASSERT_EQ(AppSettings.NgfReady, 1);

    const QString length = QString::fromLatin1(c.length);
    WhenModal([&length](QDialog& d) {
        TEditableGrid& g = *Form_TransLines->StringGridT;
        ASSERT_NEAR(g.Cells(6, 2).trimmed().toDouble(), 2.99792458, 1e-6);
        g.SetCells(6, 2, length);
        d.close();
    });
    w.Draw_TransLines->trigger();
    ASSERT_EQ(ModelTransLineList->Count(), 1);
    EXPECT_EQ(ModelTransLineList->Head()->Length, length.toDouble());
    ASSERT_EQ(AppSettings.NgfReady, 1) << "a length change keeps the factors";
    const RunOutcome again = RunAll();
    const std::vector<complexd> againZ = again.kept ? Impedances() : std::vector<complexd>();

    AppSettings.NgfReady = 0;
    window->UpdateResultsState(0);
    const RunOutcome fresh = RunAll();
    const std::vector<complexd> freshZ = fresh.kept ? Impedances() : std::vector<complexd>();

    std::printf("%s: again %s %.6g %+.6g j, fresh %s %.6g %+.6g j\n", c.name,
                again.kept ? "kept" : again.failure.toStdString().c_str(), again.z.real(),
                again.z.imag(), fresh.kept ? "kept" : fresh.failure.toStdString().c_str(),
                fresh.z.real(), fresh.z.imag());
    EXPECT_EQ(again.kept, fresh.kept);
    EXPECT_EQ(again.failure, fresh.failure);
    EXPECT_EQ(again.boxes, fresh.boxes);
    if (again.kept && fresh.kept) {
        ASSERT_EQ(againZ.size(), freshZ.size());
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_LE(std::abs(againZ[k] - freshZ[k]), 1e-6 * std::abs(freshZ[k]))
                << "source " << k + 1 << ": " << againZ[k] << " against " << freshZ[k];
    }
}

// A half wave of the lines is 4.99654097 m (c / 2f to 9 digits); 1e-6
// wavelength is 1e-5 m.
INSTANTIATE_TEST_SUITE_P(
    Lengths, SingleTiedRerun,
    ::testing::Values(TiedLengthCase{"OneMillionthPast", "50", "-1.00001", "4.99655096"},
                      TiedLengthCase{"OneMillionthShort", "50", "-1.00001", "4.99653097"},
                      TiedLengthCase{"AtTheHalfWave", "50", "-1.00001", "4.99654097"},
                      TiedLengthCase{"EqualSourcesAtTheHalfWave", "50", "-1", "4.99654097"},
                      TiedLengthCase{"Z0300OneMillionthPast", "300", "-1.00001", "4.99655096"},
                      TiedLengthCase{"Z0600WholeWaveOneMillionthPast", "600", "1.00001",
                                     "9.99309193"},
                      TiedLengthCase{"ATenthPast", "50", "-1.00001", "5.99584916"}),
    [](const ::testing::TestParamInfo<TiedLengthCase>& info) {
        return std::string(info.param.name);
    });

// The two dipoles of the same unknown count: A, and B longer.
constexpr const char* kDipoleA = "CM dipole A\nCE\nGW 1 21 0 0 -0.24 0 0 0.24 0.001\nGE 0\n"
                                 "EX 0 1 11 0 1.0 0.0\nFR 0 1 0 0 300 0\nEN\n";
constexpr const char* kDipoleB = "CM dipole B\nCE\nGW 1 21 0 0 -0.30 0 0 0.30 0.001\nGE 0\n"
                                 "EX 0 1 11 0 1.0 0.0\nFR 0 1 0 0 300 0\nEN\n";

// Dipole A with a load on its feed segment, and the same of another value
// only.
constexpr const char* kLoadedA = "CM dipole A loaded\nCE\nGW 1 21 0 0 -0.24 0 0 0.24 0.001\nGE 0\n"
                                 "LD 4 1 11 11 50 0\nEX 0 1 11 0 1.0 0.0\nFR 0 1 0 0 300 0\nEN\n";
constexpr const char* kLoadedB = "CM dipole A loaded\nCE\nGW 1 21 0 0 -0.24 0 0 0.24 0.001\nGE 0\n"
                                 "LD 4 1 11 11 80 0\nEX 0 1 11 0 1.0 0.0\nFR 0 1 0 0 300 0\nEN\n";

// Opening "ngf.tmp" for reading refused, as for a file the user may not read
// (the tests run as root, for whom a file's mode refuses nothing).
class NgfUnreadable : public platform::FileOps {
public:
    std::error_code OpenFile(const std::filesystem::path& path, int flags, int& fd) override
    {
        if (path.filename() == "ngf.tmp" && (flags & O_ACCMODE) == O_RDONLY) {
            fd = -1;
            return std::make_error_code(std::errc::permission_denied);
        }
        return FileOps::OpenFile(path, flags, fd);
    }
};

// What is done to dipole A's stored factors (the work folder's "ngf.tmp", or
// the project's "pa.ngf") before they are used again. `b` is B's file of the
// same kind.
struct FactorFileCase {
    const char* name;
    std::function<void(const QString& file, const QString& b)> apply;
    // The notes line the rerun adds (a part of it).
    const char* note;
    // Through a project's Open: the copy is refused there (its box).
    bool refusedAtOpen;
    // Where the run cannot open or make the work folder's file.
    bool unreadable = false;
    // The decks of A and B.
    const char* a = kDipoleA;
    const char* b = kDipoleB;
};

void PrintTo(const FactorFileCase& c, std::ostream* os) { *os << c.name; }

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class FactorFileDamage : public StoredFactorWindow,
                         public ::testing::WithParamInterface<FactorFileCase> {
protected:
    // Imports the deck `text` as `name`, ticks NGF and runs Run ALL: kept,
    // with its factors stored.
    RunOutcome ImportAndRun(const char* name, const char* text)
    {
        const QString deck = QDir(Folder()).filePath(QString::fromLatin1(name));
        {
            QFile f(deck);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        // A fresh project takes the deck (an import adds to the model).
        AppSettings.ProjectModified = 0;
        window->findChild<QAction*>(QStringLiteral("New1"))->trigger();
        ImportDeck(*window, deck);
        ChangeSetup(*window, [](SetupValues& v) { v.NGF = true; });
        const RunOutcome out = RunAll();
        EXPECT_TRUE(out.kept) << name << ": " << out.failure.toStdString();
        EXPECT_EQ(AppSettings.NgfReady, 1) << name;
        return out;
    }

    // The rerun after an edit that keeps the factors (the results dropped,
    // as Edit > Source drops them): A's answer, no box, no stop, the case's
    // note once.
    void RerunGivesAsAnswer(const FactorFileCase& c, complexd a)
    {
        window->UpdateResultsState(0);
        std::optional<platform::ScopedFileOps> layer;
        NgfUnreadable unreadable;
        if (c.unreadable)
            layer.emplace(unreadable);
        const RunOutcome again = RunAll();
        layer.reset();
        EXPECT_TRUE(again.kept) << again.failure.toStdString();
        EXPECT_EQ(again.boxes, QStringList());
        EXPECT_LE(std::abs(again.z - a), 1e-9 * std::abs(a)) << again.z << " against " << a;
        const QString notes = Notes();
        EXPECT_EQ(notes.count(QString::fromLatin1(c.note)), 1) << notes.toStdString();
        EXPECT_FALSE(notes.contains(QStringLiteral("Can't open")));
    }
};

// Through the window: B run and its factors kept aside, A run, A's factor
// file changed, Run ALL again.
TEST_P(FactorFileDamage, ThroughTheWindowNeverServesOrStops)
{
    const FactorFileCase& c = GetParam();
    Start();
    WatchProgress(*window, failure);
    const QString ngf = QDir(Folder()).filePath(QStringLiteral("ngf.tmp"));
    const QString b = QDir(Folder()).filePath(QStringLiteral("b.ngf"));
    const RunOutcome runB = ImportAndRun("b.nec", c.b);
    ASSERT_TRUE(QFile::copy(ngf, b));
    const RunOutcome runA = ImportAndRun("a.nec", c.a);
    ASSERT_TRUE(runA.kept);
    ASSERT_GT(std::abs(runB.z - runA.z), 10.0);  // B's answer is another

    c.apply(ngf, b);
    RerunGivesAsAnswer(c, runA.z);
}

// Through a project: pb and pa saved with their factors, pa's copy changed,
// File > Open pa, Run ALL again: a copy that does not check is refused at
// Open with its box; one that checks but is B's is dropped by the run.
TEST_P(FactorFileDamage, ThroughAProjectsOpenNeverServesOrStops)
{
    const FactorFileCase& c = GetParam();
    if (c.unreadable)
        GTEST_SKIP() << "the work folder's file only";
    Start();
    WatchProgress(*window, failure);
    const QString pa = QDir(Folder()).filePath(QStringLiteral("pa.emm"));
    const QString pb = QDir(Folder()).filePath(QStringLiteral("pb.emm"));
    ImportAndRun("b.nec", c.b);
    dialogs.QueueFile(pb);
    window->findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    const RunOutcome runA = ImportAndRun("a.nec", c.a);
    dialogs.QueueFile(pa);
    window->findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(QDir(Folder()).filePath(QStringLiteral("pa.ngf"))));
    ASSERT_TRUE(QFileInfo::exists(QDir(Folder()).filePath(QStringLiteral("pb.ngf"))));

    c.apply(QDir(Folder()).filePath(QStringLiteral("pa.ngf")),
            QDir(Folder()).filePath(QStringLiteral("pb.ngf")));
    const std::size_t boxes = dialogs.shown.size();
    dialogs.QueueFile(pa);
    window->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
    QStringList shown;
    for (std::size_t k = boxes; k < dialogs.shown.size(); ++k)
        shown << dialogs.shown[k].text;
    if (c.refusedAtOpen) {
        ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("pa.ngf")) &&
                    shown[0].contains(QStringLiteral("missing, damaged or do not match")))
            << shown[0].toStdString();
        EXPECT_EQ(AppSettings.NgfReady, 0);
    } else {
        EXPECT_EQ(shown, QStringList());
        EXPECT_EQ(AppSettings.NgfReady, 1);
    }
    window->UpdateResultsState(0);
    const RunOutcome again = RunAll();
    EXPECT_TRUE(again.kept) << again.failure.toStdString();
    EXPECT_LE(std::abs(again.z - runA.z), 1e-9 * std::abs(runA.z)) << again.z << " " << runA.z;
    if (!c.refusedAtOpen) {
        EXPECT_EQ(Notes().count(QString::fromLatin1(c.note)), 1) << Notes().toStdString();
    }
}

constexpr const char* kOtherNote = "were made from another model";
constexpr const char* kDamagedNote = "are damaged, incomplete or of another size";
constexpr const char* kUnopenedNote = "could not be opened";

INSTANTIATE_TEST_SUITE_P(
    Files, FactorFileDamage,
    ::testing::Values(
        FactorFileCase{"TheOtherDipoles",
                       [](const QString& f, const QString& b) { WriteAll(f, ReadAll(b)); },
                       kOtherNote, false},
        FactorFileCase{"OneBitFlippedInTheMiddle",
                       [](const QString& f, const QString&) {
                           QByteArray bytes = ReadAll(f);
                           bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 4);
                           WriteAll(f, bytes);
                       },
                       kDamagedNote, true},
        FactorFileCase{"ManyBytesFlipped",
                       [](const QString& f, const QString&) {
                           QByteArray bytes = ReadAll(f);
                           for (qsizetype k = 100; k < bytes.size(); k += 5)
                               bytes[k] = static_cast<char>(~bytes[k]);
                           WriteAll(f, bytes);
                       },
                       kDamagedNote, true},
        FactorFileCase{"Truncated",
                       [](const QString& f, const QString&) {
                           QByteArray bytes = ReadAll(f);
                           bytes.chop(9);
                           WriteAll(f, bytes);
                       },
                       kDamagedNote, true},
        FactorFileCase{"Empty", [](const QString& f, const QString&) { WriteAll(f, {}); },
                       kDamagedNote, true},
        FactorFileCase{"Deleted",
                       [](const QString& f, const QString&) { ASSERT_TRUE(QFile::remove(f)); },
                       kUnopenedNote, true},
        FactorFileCase{"AFolderInItsPlace",
                       [](const QString& f, const QString&) {
                           ASSERT_TRUE(QFile::remove(f));
                           ASSERT_TRUE(QDir().mkdir(f));
                       },
                       kUnopenedNote, true},
        FactorFileCase{"Unreadable", [](const QString&, const QString&) {}, kUnopenedNote, false,
                       true},
        FactorFileCase{"TheOtherLoadValues",
                       [](const QString& f, const QString& b) { WriteAll(f, ReadAll(b)); },
                       kOtherNote, false, false, kLoadedA, kLoadedB}),
    [](const ::testing::TestParamInfo<FactorFileCase>& info) {
        return std::string(info.param.name);
    });

// Every file this process writes held to `bytes` (RLIMIT_FSIZE): a write
// past it fails with EFBIG, as on a file system with no room left after
// the first records. SIGXFSZ is ignored meanwhile, so the write only fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*signal_)(int) = SIG_DFL;
};

// How the writes of "ngf.tmp" fail.
struct FactorWriteCase {
    const char* name;
    const char* sizeThreshold;  // the Setup's: "1" solves in single precision
    int frequencies;
    bool fullDisk;  // every write fails (the name is not made); else past the size limit
    const char* reason;
};

void PrintTo(const FactorWriteCase& c, std::ostream* os) { *os << c.name; }

class FactorWriteFailure : public StoredFactorWindow,
                           public ::testing::WithParamInterface<FactorWriteCase> {};

// Run Currents with NGF ticked where the writes of "ngf.tmp" fail (a full disk;
// a file size limit that the second frequency's record passes): the run
// completes with the answer of the same run without NGF, keeps no factors
// (no byte of them left in the file; the next run solves from scratch and
// stores them) and says why in one notes line.
TEST_P(FactorWriteFailure, DropsTheFactorsAndCompletes)
{
    const FactorWriteCase& c = GetParam();
    if (c.fullDisk && !std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    Start();
    WatchProgress(*window, failure);
    const QString deck = QDir(Folder()).filePath(QStringLiteral("a.nec"));
    {
        QFile f(deck);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(kDipoleA).replace(
            "FR 0 1 0 0 300 0",
            QStringLiteral("FR 0 %1 0 0 300 10").arg(c.frequencies).toLatin1()));
    }
    ImportDeck(*window, deck);
    ASSERT_EQ(AppSettings.FrequencyCount, c.frequencies);
    const QString threshold = QString::fromLatin1(c.sizeThreshold);
    ChangeSetup(*window, [&threshold](SetupValues& v) {
        v.SizeThreshold = threshold;
        v.NGF = false;
    });
    const RunOutcome plain = RunCurrents();
    ASSERT_TRUE(plain.kept) << plain.failure.toStdString();

    ChangeSetup(*window, [](SetupValues& v) { v.NGF = true; });
    window->UpdateResultsState(0);
    const QString ngf = QDir(Folder()).filePath(QStringLiteral("ngf.tmp"));
    // One record of the factors: 21 unknowns of 16 or 8 bytes.
    const rlim_t record = (c.sizeThreshold[0] == '1' ? 8 : 16) * 21 * 22 + 30;
    RunOutcome stored;
    {
        testsupport::FullDisk full("ngf.tmp");
        std::optional<platform::ScopedFileOps> layer;
        std::optional<FileSizeLimit> limit;
        if (c.fullDisk)
            layer.emplace(full);
        else
            limit.emplace(record * 3 / 2);
        stored = RunCurrents();
    }
    EXPECT_TRUE(stored.kept) << stored.failure.toStdString();
    EXPECT_EQ(stored.boxes, QStringList());
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_EQ(QFileInfo(ngf).size(), 0) << "no part of the factors is kept";
    EXPECT_LE(std::abs(stored.z - plain.z), 1e-12 * std::abs(plain.z))
        << stored.z << " against " << plain.z;
    const QString note = QStringLiteral("The matrix factors could not be stored (%1)")
                             .arg(QString::fromLatin1(c.reason));
    EXPECT_EQ(Notes().count(note), 1) << Notes().toStdString();

    window->UpdateResultsState(0);
    const RunOutcome again = RunCurrents();
    EXPECT_TRUE(again.kept) << again.failure.toStdString();
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_GT(QFileInfo(ngf).size(), static_cast<qint64>(record) * c.frequencies);
    EXPECT_LE(std::abs(again.z - plain.z), 1e-12 * std::abs(plain.z));
    EXPECT_EQ(Notes().count(note), 1) << Notes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FactorWriteFailure,
    ::testing::Values(FactorWriteCase{"FullDiskDouble", "4000", 1, true, "No space left on device"},
                      FactorWriteCase{"FullDiskSingle", "1", 1, true, "No space left on device"},
                      FactorWriteCase{"PastTheSizeLimitDouble", "4000", 3, false, "File too large"},
                      FactorWriteCase{"PastTheSizeLimitSingle", "1", 3, false, "File too large"}),
    [](const ::testing::TestParamInfo<FactorWriteCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace stored_factor_window
