// Starting the viewers and writing the hand-over file.
#include "results_test_support.h"

#include "files/PlotBodies.h"
#include "platform/FileOps.h"
#include "support/FaultyFileOps.h"
#include "support/TestNames.h"

#include <QFileInfo>

#include <functional>
#include <optional>
#include <stdexcept>

using namespace resultstest;

namespace {

struct StartCase {
    const char* label;
    const char* passed;    // what the command passes
    const char* expected;  // the program started beside the executable
};

class ViewerStart : public ResultsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ViewerStart, StartsTheProgramBesideTheExecutableInTheWorkFolder)
{
    // Programs of the same name planted in the work folder and on the search
    // path must never be the ones started.
    QFile planted(WorkPath("vl_lobes"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(WorkFolder()) + ":" + path);
    StartViewer(QString::fromUtf8(GetParam().passed));
    qputenv("PATH", path);

    ASSERT_EQ(launches.started.size(), 1u);
    const auto& started = launches.started.front();
    EXPECT_EQ(started.program,
              QDir(platform::ExecutableFolder()).filePath(QString::fromUtf8(GetParam().expected)));
    EXPECT_TRUE(started.arguments.isEmpty());
    EXPECT_EQ(started.workingFolder, WorkFolder());
    // Our own current directory ends in the project folder.
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
              QFileInfo(ProjectFolder()).canonicalFilePath());
}

const StartCase kStartCases[] = {
    {"lobes", "vl_lobes.exe", "vl_lobes"},
    {"graph", "vl_graph.exe", "vl_graph"},
    {"radial", "vl_radial.exe", "vl_radial"},
    {"impchart", "vl_impchart.exe", "vl_impchart"},
    {"upper_case_extension", "vl_graph.EXE", "vl_graph"},
    {"bare_name", "vl_radial", "vl_radial"},
};
INSTANTIATE_TEST_SUITE_P(Viewers, ViewerStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

TEST_F(ResultsTest, ViewerNameWithAFolderStartsNothing)
{
    StartViewer(QStringLiteral("../vl_lobes.exe"));
    StartViewer(QStringLiteral("/usr/bin/vl_lobes"));
    EXPECT_TRUE(launches.started.empty());
}

// The Smith button's path: the file is written, the viewer is missing. One
// box names the program and no hand-over file stays in the work folder.
TEST_F(ResultsTest, MissingViewerIsNamedAndItsHandOverFileGoes)
{
    launches.result = false;
    EXPECT_TRUE(HandOverPlot(QStringLiteral("vl_impchart.exe"),
                             [](platform::BinaryWriter& out) { out.Chars("smith", 5); }));
    EXPECT_EQ(launches.started.size(), 1u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("The viewer program \"vl_impchart\" is not installed (%1).")
                  .arg(platform::SuiteProgramPath(QStringLiteral("vl_impchart"))));
    EXPECT_TRUE(QDir(WorkFolder()).entryList(QDir::Files).isEmpty());
}

// A viewer the system could not start for want of a process slot or of
// memory (a limit on processes): the box gives that reason, no hand-over
// file stays, and no viewer is taken for started.
TEST_F(ResultsTest, ViewerRefusedAProcessIsNamedWithTheReason)
{
    launches.result = false;
    launches.failure = platform::StartOutcome::OutOfResources;
    EXPECT_TRUE(HandOverPlot(QStringLiteral("vl_lobes.exe"),
                             [](platform::BinaryWriter& out) { out.Chars("lobes", 5); }));
    EXPECT_EQ(launches.started.size(), 1u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("The viewer program \"vl_lobes\" could not be started: the system "
                             "refused it a process (a limit on processes or memory)."));
    EXPECT_TRUE(QDir(WorkFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(platform::StartedSuitePrograms(QStringLiteral("vl_lobes")).empty());
}

TEST_F(ResultsTest, HandOverPlotWritesTheFileWholeThenStartsTheViewer)
{
    PlantOldHandOver();
    ASSERT_TRUE(HandOverPlot(QStringLiteral("vl_graph.exe"),
                             [](platform::BinaryWriter& out) { out.Chars("new plot", 8); }));
    EXPECT_EQ(HandOver(), "new plot");
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_graph")});
    // Kept among the started programs, which the program ends at its exit.
    EXPECT_EQ(platform::StartedSuitePrograms(QStringLiteral("vl_graph")),
              std::vector<qint64>{launches.started.front().processId});
    EXPECT_TRUE(dialogs.shown.empty());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(WorkFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Zavuz.tmp")});
}

struct FailureCase {
    const char* label;
    std::function<void()> failure;  // thrown after part of the body is written
    const char* box;
};

class HandOverFailure : public ResultsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HandOverFailure, ShowsTheBoxKeepsTheOldFileAndStartsNoViewer)
{
    PlantOldHandOver();
    const bool ok = HandOverPlot(QStringLiteral("vl_lobes.exe"), [](platform::BinaryWriter& out) {
        out.Chars("partial", 7);
        GetParam().failure();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(HandOver(), "old");
    EXPECT_TRUE(launches.started.empty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf8(GetParam().box));
    EXPECT_EQ(QDir(WorkFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Zavuz.tmp")});
}

const FailureCase kFailureCases[] = {
    {"cell_that_is_no_number", [] { TextToFloat(QStringLiteral("INF")); },
     "'INF' is not a valid floating point value"},
    {"plot_data", [] { throw PlotDataError("The selected segment carries no source."); },
     "The selected segment carries no source."},
    {"missing_result_file", [] { OpenResultFile("Etheta.tmp"); }, "Can't open files"},
    {"refused_record", [] { ThrowRecordRefused("currents", 1); },
     "The currents result of frequency 2 is missing or does not match the model and settings."},
    {"write_error", [] { throw platform::BinaryWriteError("write failed"); }, "Can't open files"},
    {"read_error", [] { throw platform::BinaryReadError("unexpected end of file"); },
     "Can't open files"},
};
INSTANTIATE_TEST_SUITE_P(Failures, HandOverFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

// A hand-over file that cannot be made, written or put in place: the box
// says "Can't open files" and names the file and the system's reason; no
// viewer starts and the earlier file stays.
TEST_F(ResultsTest, AHandOverFileThatCannotBeWrittenIsNamedWithTheReason)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool fullDisk;
        const char* reason;
    };
    const Case cases[] = {
        {"no work folder",
         [this] {
             CopySettingText(AppSettings.WorkFolder,
                             QFile::encodeName(WorkPath("no such folder")).toStdString());
         },
         false, "No such file or directory"},
        {"folder of its name", [this] { ASSERT_TRUE(QDir(WorkFolder()).mkdir("Zavuz.tmp")); },
         false, "Is a directory"},
        {"folder at its temporary name",
         [this] { ASSERT_TRUE(QDir(WorkFolder()).mkdir("Zavuz.tmp.tmp~")); }, false,
         "Is a directory"},
        {"full disk", [] {}, true, "No space left on device"},
    };
    const QByteArray work = AppSettings.WorkFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopySettingText(AppSettings.WorkFolder, work.toStdString());
        QDir(WorkPath("Zavuz.tmp")).removeRecursively();
        QDir(WorkPath("Zavuz.tmp.tmp~")).removeRecursively();
        dialogs.shown.clear();
        c.prepare();
        const QString path = QDir::toNativeSeparators(
            QDir(QFile::decodeName(AppSettings.WorkFolder)).filePath("Zavuz.tmp"));
        testsupport::FullDisk full;
        std::optional<platform::ScopedFileOps> guard;
        if (c.fullDisk)
            guard.emplace(full);
        EXPECT_FALSE(HandOverPlot(QStringLiteral("vl_lobes.exe"),
                                  [](platform::BinaryWriter& out) { out.U8(1); }));
        EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Can't open files\n\"%1\": %2.")
                                                   .arg(path, QString::fromLatin1(c.reason))});
        EXPECT_TRUE(launches.started.empty());
    }
}

// A link at the hand-over file's name, or at its temporary name, is
// replaced: the file it points to keeps its bytes, and the viewer gets a
// hand-over file of its own.
TEST_F(ResultsTest, ALinkAtTheHandOverFilesNameIsNeverWrittenThrough)
{
    const QString notes = WorkPath("notes.txt");
    for (const char* at : {"Zavuz.tmp", "Zavuz.tmp.tmp~"}) {
        SCOPED_TRACE(at);
        QFile::remove(WorkPath("Zavuz.tmp"));
        {
            QFile f(notes);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("14 bytes here\n");
        }
        ASSERT_TRUE(QFile::link(notes, WorkPath(at)));
        ASSERT_TRUE(HandOverPlot(QStringLiteral("vl_graph.exe"),
                                 [](platform::BinaryWriter& out) { out.Chars("new plot", 8); }));
        EXPECT_EQ(HandOver(), "new plot");
        EXPECT_FALSE(QFileInfo(WorkPath("Zavuz.tmp")).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(WorkPath("Zavuz.tmp.tmp~")));
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("14 bytes here\n"));
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

}  // namespace
