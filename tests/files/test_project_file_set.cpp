// File groups written all together, the notes file, the result copies of a
// set and the recent-projects list.
#include "files/ProjectFileSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a folder of its own, which QTemporaryDir removes when the fixture is destroyed,
// so fixed names like a.emm cannot meet files of another test.
class FileGroup : public ::testing::Test {
protected:
    // With an empty name the result is the folder with a separator at its end. ResultCopies takes
    // parent_path() of that to get the folder without it.
    fs::path Path(const char* name) const
    {
        return fs::path(QFile::encodeName(dir_.path()).toStdString()) / name;
    }
    // The stream is a temporary, so the file is flushed and closed before the method returns, and
    // later steps see all the bytes. A file already there is truncated.
    void Put(const char* name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, the same as an empty file. Where the difference
    // matters the tests ask Exists or Names.
    std::string Get(const char* name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const char* name) const { return fs::exists(Path(name)); }
    // Every name in the folder, staging and set-aside files included.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Path("")))
            names.push_back(e.path().filename().string());
        // A directory iterator gives names in no set order. Sorting is by byte, so capitals come
        // first: the expected lists must have "Hfield.tmp" before "current.tmp".
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    QTemporaryDir dir_;
};

TEST_F(FileGroup, CommitPutsEveryFileInPlaceAndThenDeletes)
{
    Put("a.emm", "old a");
    Put("src.tmp", "result bytes");
    Put("stale.phi", "stale");
    StagedFileSet set;
    set.WriteBytes(Path("a.emm"), "new a");
    set.Copy(Path("a.cur"), Path("src.tmp"));
    set.Delete(Path("stale.phi"));
    // Deleting a file that is not there must not fail the group: an exception here or from Commit
    // would end the test.
    set.Delete(Path("absent.nef"));
    // Nothing is in place before the commit.
    EXPECT_EQ(Get("a.emm"), "old a");
    EXPECT_FALSE(Exists("a.cur"));
    EXPECT_TRUE(Exists("stale.phi"));
    set.Commit();
    EXPECT_EQ(Get("a.emm"), "new a");
    EXPECT_EQ(Get("a.cur"), "result bytes");
    EXPECT_FALSE(Exists("stale.phi"));
    // The exact list shows three things at once: no staging or set-aside file is left, the absent
    // file was not created, and Copy kept its source.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.cur", "a.emm", "src.tmp"}));
}

TEST_F(FileGroup, AFailedFileLeavesTheWholeOldGroupAndNamesTheFile)
{
    Put("a.emm", "old a");
    Put("a.wre", "old wires");
    Put("a.phi", "old phi");
    // The last file's staging place is taken, so it cannot be written.
    fs::create_directory(StagingPath(Path("a.wre")));
    StagedFileSet set;
    set.WriteBytes(Path("a.emm"), "new a");
    set.Delete(Path("a.phi"));
    try {
        // The failure comes from this call and not from Commit, because the bytes go to the
        // staging place as soon as a file is added.
        set.WriteBytes(Path("a.wre"), "new wires");
        FAIL() << "the write should fail";
    } catch (const ProjectFileError& e) {
        EXPECT_NE(std::string(e.what()).find("a.wre"), std::string::npos) << e.what();
    }
    // Discard drops the pending delete along with the staged bytes, so a.phi is still there below,
    // and so is the old a.emm although its new content had been staged without error.
    set.Discard();
    EXPECT_EQ(Get("a.emm"), "old a");
    EXPECT_EQ(Get("a.wre"), "old wires");
    EXPECT_EQ(Get("a.phi"), "old phi");
    EXPECT_FALSE(Exists("a.emm.new~"));
}

TEST_F(FileGroup, ARenameFailingAtCommitPutsTheOldFilesBack)
{
    Put("a.emm", "old a");
    Put("a.wre", "old wires");
    StagedFileSet set;
    set.WriteBytes(Path("a.emm"), "new a");
    set.WriteBytes(Path("a.wre"), "new wires");
    // a.emm is now both written and deleted by the same group. Undoing the commit has to bring
    // back "old a" whichever of the two steps had touched the file.
    set.Delete(Path("a.emm"));
    // The old wire file cannot be set aside: a folder holds its place.
    fs::create_directory(SetAsidePath(Path("a.wre")));
    // The file inside keeps the folder from being removed: std::filesystem::remove takes an empty
    // folder away as it would a file, which would free the set-aside place and let the commit go
    // through.
    Put("a.wre.old~/keep", "x");
    try {
        set.Commit();
        FAIL() << "the commit should fail";
    } catch (const ProjectFileError& e) {
        // The file that failed, by its name: the message is made before the
        // group's lists are emptied, with the reason.
        EXPECT_EQ(std::string(e.what()),
                  "Can't save file \"" + Path("a.wre").string() + "\": Is a directory.");
    }
    EXPECT_EQ(Get("a.emm"), "old a");
    EXPECT_EQ(Get("a.wre"), "old wires");
    // The folder made by the test stays, while the staging files of both new contents are gone and
    // a.emm has no set-aside copy left.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.emm", "a.wre", "a.wre.old~"}));
}

// The source is opened when Copy is called, so the error comes before any commit, and the message
// has to name the file that is missing and not the one to be made.
TEST_F(FileGroup, AMissingCopySourceIsAFailureNamingIt)
{
    StagedFileSet set;
    try {
        set.Copy(Path("a.cur"), Path("current.tmp"));
        FAIL() << "the copy should fail";
    } catch (const ProjectFileError& e) {
        EXPECT_NE(std::string(e.what()).find("current.tmp"), std::string::npos) << e.what();
    }
}

TEST_F(FileGroup, AnUncommittedGroupLeavesNoStagingFiles)
{
    Put("src.tmp", "r");
    {
        // The inner scope ends the set with neither Commit nor Discard, so its destructor has to
        // remove the two staged files before Names looks.
        StagedFileSet set;
        set.WriteBytes(Path("a.emm"), "new");
        set.Copy(Path("a.cur"), Path("src.tmp"));
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"src.tmp"}));
}

// ---- Result copies by the flags ----

struct CopyCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores,
    // with no spaces.
    const char* name;
    // The cases fill the flags by position. Reordering the fields of ResultFlags would change what
    // each case asks for without a compile error.
    ResultFlags flags;
    std::vector<std::string> names;  // the folder afterwards
};

// FileGroup already derives from ::testing::Test, so the parameter comes from the bare interface.
// TestWithParam would bring in Test as a second base.
class ResultCopies : public FileGroup, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(ResultCopies, FollowTheFlags)
{
    // All seven work files and three older copies exist at the start, so a name absent afterwards
    // was deleted by the set. Each file holds its own name, which lets Get tell where a copy came
    // from.
    for (const char* f : {"current.tmp", "Ephi.tmp", "Etheta.tmp", "Poynting.tmp", "Efield.tmp",
                          "Hfield.tmp", "ngf.tmp", "p.phi", "p.nef", "p.ngf"})
        Put(f, std::string(f) + " bytes");
    StagedFileSet set;
    const QString folder = QFile::decodeName(QByteArray(Path("").parent_path().c_str()));
    // Both folder arguments are the same folder, so Names sees the work files and the copies
    // together.
    StageResultCopies(set, folder, QStringLiteral("p"), folder, GetParam().flags);
    // Every stale copy and work file went.
    EXPECT_TRUE(set.Commit().empty());
    EXPECT_EQ(Names(), GetParam().names);
    if (GetParam().flags.currents) {
        EXPECT_EQ(Get("p.cur"), "current.tmp bytes");
    }
}

// In CurrentsAndNearH, four work files and the old p.phi and p.nef go; Hfield.tmp, current.tmp and
// ngf.tmp stay, each with a copy beside it. In NoResults the first flag is off, so current.tmp,
// ngf.tmp and p.ngf go, but the old p.phi and p.nef stay and no new copy such as p.the is made,
// although the three flags after the first are set.
INSTANTIATE_TEST_SUITE_P(
    Flags, ResultCopies,
    ::testing::Values(
        // Currents alone: the field groups' copies and work files go.
        CopyCase{"CurrentsOnly", {true, false, false, false, false}, {"current.tmp", "p.cur"}},
        CopyCase{"CurrentsAndNearH",
                 {true, false, false, true, true},
                 {"Hfield.tmp", "current.tmp", "ngf.tmp", "p.cur", "p.ngf", "p.nhf"}},
        CopyCase{"AllResults",
                 {true, true, true, true, false},
                 {"Efield.tmp", "Ephi.tmp", "Etheta.tmp", "Hfield.tmp", "Poynting.tmp",
                  "current.tmp", "p.cur", "p.nef", "p.nhf", "p.phi", "p.pwr", "p.the"}},
        // No currents: the field groups are not looked at.
        CopyCase{"NoResults",
                 {false, true, true, true, false},
                 {"Efield.tmp", "Ephi.tmp", "Etheta.tmp", "Hfield.tmp", "Poynting.tmp", "p.nef",
                  "p.phi"}}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// The target is the first argument and the source the second. A missing source returns false and
// still removes the old target, so outdated content cannot be taken for the copy.
TEST_F(FileGroup, ReplaceByCopyLeavesNoTargetWhenTheSourceIsMissing)
{
    Put("current.tmp", "old");
    EXPECT_FALSE(ReplaceByCopy(Path("current.tmp"), Path("p.cur")));
    EXPECT_FALSE(Exists("current.tmp"));
    Put("p.cur", "copy");
    EXPECT_TRUE(ReplaceByCopy(Path("current.tmp"), Path("p.cur")));
    EXPECT_EQ(Get("current.tmp"), "copy");
}

// ---- Paths ----

TEST(ProjectPaths, FolderWithoutSeparatorAndBaseName)
{
    EXPECT_EQ(FolderOfPath(QStringLiteral("/antennas/Yagi.bak")), QStringLiteral("/antennas"));
    // A file in the root folder has the empty string as its folder, not "/". FileInFolder undoes
    // this below: an empty folder and "Yagi.emm" give "/Yagi.emm".
    EXPECT_EQ(FolderOfPath(QStringLiteral("/Yagi.emm")), QString());
    // Only the last suffix is cut, so dots inside a project's name are kept.
    EXPECT_EQ(BaseNameOfPath(QStringLiteral("/antennas/Yagi.v2.emm")), QStringLiteral("Yagi.v2"));
    EXPECT_EQ(FileInFolder(QString(), QStringLiteral("Yagi.emm")), fs::path("/Yagi.emm"));
    EXPECT_EQ(FileInFolder(QStringLiteral("/a b"), QStringLiteral("R&D.wre")),
              fs::path("/a b/R&D.wre"));
}

// ---- Notes ----

TEST(NotesFile, LinesEndWithCrLfInUtf8)
{
    EXPECT_EQ(EncodeNotes({QStringLiteral("Yagi 3 el."), QString(), QStringLiteral("café")}),
              std::string("Yagi 3 el.\r\n\r\ncaf\xC3\xA9\r\n"));
    // No lines give no bytes. A lone CR LF would read back as one empty line.
    EXPECT_EQ(EncodeNotes({}), std::string());
}

// Notes longer than the bound lose their oldest lines; a first line says
// how many, and the file is never larger than the bound.
struct NotesBoundCase {
    const char* name;
    QStringList lines;
    // Counts encoded bytes, the CR LF of each line included, and not characters.
    std::uintmax_t maxBytes;
    QStringList kept;  // the lines read back
};

class NotesWithinBound : public ::testing::TestWithParam<NotesBoundCase> {};

TEST_P(NotesWithinBound, KeepTheNewestLines)
{
    const NotesBoundCase& c = GetParam();
    const std::string bytes = EncodeNotes(c.lines, c.maxBytes);
    EXPECT_LE(bytes.size(), c.maxBytes);
    EXPECT_EQ(DecodeNotes(QByteArray::fromStdString(bytes)), c.kept);
}

// Must match the first line written by EncodeNotes letter for letter. The wording is the same for
// a count of 1, and its length matters: it takes room from the kept lines.
QString LeftOut(int count)
{
    return QStringLiteral("[The %1 oldest lines of these notes were left out: a notes file holds "
                          "at most 1 MiB.]")
        .arg(count);
}

// Zero padding makes every line exactly width bytes long, and the numbers make the lines distinct,
// so the result shows which were dropped and not just how many.
QStringList Numbered(int count, int width)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
    return lines;
}

// "a" and "b" take 3 bytes each with CR LF, exactly the bound of 6. In the last case the first
// line takes 84 bytes and CR LF, 86 in all; 524244 characters of two bytes and CR LF take 1048490,
// and the sum is exactly 1048576. The shortened line is not counted as left out, so the count is 1
// for "old".
INSTANTIATE_TEST_SUITE_P(
    Cases, NotesWithinBound,
    ::testing::Values(NotesBoundCase{"FittingNotesAreKeptWhole", {"a", "b"}, 6, {"a", "b"}},
                      // 2048 lines of 1022 bytes and CR LF: 2 MiB, of which the newest
                      // 1023 lines fit 1 MiB beside the first line.
                      NotesBoundCase{"TheOldestLinesGo", Numbered(2048, 1022), 1u << 20,
                                     QStringList{LeftOut(1025)} + Numbered(2048, 1022).mid(1025)},
                      NotesBoundCase{"ExactlyTheBoundIsKeptWhole", Numbered(1024, 1022), 1u << 20,
                                     Numbered(1024, 1022)},
                      // One line of 1.5 MiB of two-byte characters keeps its end, cut
                      // between two characters.
                      NotesBoundCase{"ATooLongNewestLineKeepsItsEnd",
                                     {"old", QString(786432, QChar(0xE9))},
                                     1u << 20,
                                     {LeftOut(1), QString(524244, QChar(0xE9))}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NotesCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class NotesDecoding : public ::testing::TestWithParam<NotesCase> {};

TEST_P(NotesDecoding, GivesTheLines) { EXPECT_EQ(DecodeNotes(GetParam().bytes), GetParam().lines); }

// The UTF-16 cases give their length because QByteArray would otherwise stop at the first zero
// byte. In the fallback case 0xE9 followed by a space is not valid UTF-8, so the whole text is
// read as Windows-1252, where 0x80 is the euro sign and 0x93 and 0x94 are curly quotes. In
// MixedLineEnds a CR LF pair is one line end, so "c" is followed by one empty line, and "d" counts
// without an end.
INSTANTIATE_TEST_SUITE_P(
    Encodings, NotesDecoding,
    ::testing::Values(
        NotesCase{"Utf8", QByteArray("caf\xC3\xA9\r\nx\r\n"), {QStringLiteral("café"), "x"}},
        NotesCase{"Windows1252Fallback",
                  QByteArray("caf\xE9 \x80 \x93q\x94\r\n"),
                  {QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D")}},
        NotesCase{"Utf8Bom", QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n"), {QStringLiteral("é")}},
        NotesCase{"Utf16LittleEndian", QByteArray("\xFF\xFEO\0K\0\r\0\n\0", 10), {"OK"}},
        NotesCase{"Utf16BigEndian", QByteArray("\xFE\xFF\0O\0K", 6), {"OK"}},
        NotesCase{"MixedLineEnds", QByteArray("a\rb\nc\r\n\r\nd"), {"a", "b", "c", "", "d"}},
        NotesCase{"Empty", QByteArray(), {}}),
    [](const ::testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.name); });

// A notes file longer than the bound reads as Save would have written the
// notes read whole: the newest lines within the bound after the first line
// naming how many were left out, whatever the file's encoding and line ends
// and whatever pieces it is read in.
struct LongNotesCase {
    const char* name;
    QByteArray bytes;
};

class LongNotes : public ::testing::TestWithParam<LongNotesCase> {};

// The expected lines are not written out but made by decoding the whole file, encoding it within
// the bound and decoding again. ReadNotesFile is thus held to what the other two functions do.
TEST_P(LongNotes, ReadAsSaveWouldHaveWrittenThem)
{
    const QByteArray& bytes = GetParam().bytes;
    const std::uintmax_t maxBytes = 160;
    // A shorter file would be read whole and would not test the bound.
    ASSERT_GT(static_cast<std::uintmax_t>(bytes.size()), maxBytes);
    QTemporaryDir dir;
    const fs::path path = fs::path(dir.path().toStdString()) / "Yagi.txt";
    {
        // The inner scope closes the file before it is read. The length is passed to write because
        // UTF-16 text holds zero bytes.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.constData(), bytes.size());
    }
    const std::string saved = EncodeNotes(DecodeNotes(bytes), maxBytes);
    ASSERT_FALSE(saved.empty());
    const QStringList expected = DecodeNotes(QByteArray::fromStdString(saved));
    // Makes sure the case really loses lines. value(0) gives an empty string for an empty list, so
    // the check fails cleanly instead of reading past the end.
    ASSERT_TRUE(expected.value(0).startsWith(QStringLiteral("[The ")))
        << expected.value(0).toStdString();
    // A piece of one byte splits every CR LF pair, UTF-8 sequence and UTF-16 unit; the odd sizes
    // move the splits to other places. The largest size takes each of these files in one piece.
    for (const std::size_t chunk : {1u, 2u, 3u, 5u, 7u, 64u, 1000u, 1u << 20}) {
        SCOPED_TRACE(chunk);
        std::error_code error;
        const std::optional<QStringList> read = ReadNotesFile(path, maxBytes, error, chunk);
        ASSERT_TRUE(read) << error.message();
        EXPECT_EQ(*read, expected);
        // What Save writes of them again is what it would have written.
        EXPECT_EQ(EncodeNotes(*read, maxBytes), saved);
    }
}

// The number at the start makes each line different, so keeping the wrong lines shows: Lines(40, "
// note", "\n") runs from "0 note" to "39 note".
QByteArray Lines(int count, const char* text, const char* end)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += QByteArray::number(i) + text + end;
    return bytes;
}

// Writes the byte order mark and then each 16-bit unit, so U+20AC gives AC 20 in little-endian
// order and 20 AC in big-endian. A character above U+FFFF is two units in a QString and becomes
// four bytes.
QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += littleEndian ? QByteArray(1, low) + high : QByteArray(1, high) + low;
    }
    return bytes;
}

// Saving can make text longer than it was in the file: 300 lone line feeds become 600 bytes of CR
// LF, and C3 A9 read as Windows-1252 is two characters of two UTF-8 bytes each. The bytes E2 82
// begin a three-byte sequence whose last byte never comes. The "x" after big-endian text is half a
// unit.
INSTANTIATE_TEST_SUITE_P(
    Files, LongNotes,
    ::testing::Values(
        LongNotesCase{"Utf8CrLf", Lines(40, " caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "\r\n")},
        LongNotesCase{"LoneLineFeeds", Lines(40, " note", "\n")},
        LongNotesCase{"LoneReturns", Lines(40, " note", "\r")},
        LongNotesCase{"EmptyLines", QByteArray(300, '\n')},
        LongNotesCase{"NoEndAfterTheLastLine", Lines(40, " note", "\r\n") + "last"},
        // Invalid UTF-8 only at the very end: the whole file is Windows-1252.
        LongNotesCase{"Windows1252AtTheEnd", Lines(40, " caf\xC3\xA9", "\r\n") + "\x80\x93q\xE9"},
        LongNotesCase{"AnUnfinishedSequenceAtTheEnd", Lines(40, " note", "\r\n") + "\xE2\x82"},
        LongNotesCase{"Utf8MarkWithAnInvalidByte",
                      "\xEF\xBB\xBF" + Lines(40, " caf\xC3\xA9 \xFF", "\r\n")},
        LongNotesCase{
            "Utf16LittleEndian",
            Utf16(QString::fromUtf8(Lines(40, " caf\xC3\xA9 \xF0\x9D\x84\x9E", "\r\n")), true)},
        LongNotesCase{"Utf16BigEndianOddEnd",
                      Utf16(QString::fromUtf8(Lines(40, " \xE2\x82\xAC", "\n")), false) + "x"},
        // The newest line alone is longer than the bound: its end is kept.
        LongNotesCase{"ALongNewestLine", "old\r\n" + QByteArray(100, 'a') +
                                             QByteArray(300, '\xC3').replace("\xC3", "\xC3\xA9")},
        LongNotesCase{"OneByteOverTheBound", "a\r\n" + QByteArray(157, 'b') + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The leading spaces and the empty last line have to survive: the bytes end in two CR LF pairs,
// and the second must be read as a line of its own.
TEST(NotesFile, TheBannerRoundTrips)
{
    const QStringList banner = {QStringLiteral("    VELMOR"), QString(51, QLatin1Char('-')),
                                QString()};
    const std::string bytes = EncodeNotes(banner);
    EXPECT_EQ(DecodeNotes(QByteArray::fromStdString(bytes)), banner);
}

// ---- Recent-projects list ----

RecentFileEntries Entries(std::initializer_list<const char*> paths)
{
    RecentFileEntries e;
    int k = 0;
    for (const char* p : paths)
        e[k++] = QString::fromUtf8(p);
    return e;
}

TEST(RecentFiles, LinesGoToTheirEntries)
{
    // The line number is the entry number, so an empty line leaves a gap at index 1 and does not
    // move /c.emm up.
    EXPECT_EQ(DecodeRecentFiles("/a.emm\n\n/c.emm\n"), Entries({"/a.emm", "", "/c.emm"}));
    EXPECT_EQ(DecodeRecentFiles("/a.emm\n/b.emm"), Entries({"/a.emm", "/b.emm"}));
    EXPECT_EQ(DecodeRecentFiles(""), Entries({}));
    QByteArray twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += "/p" + QByteArray::number(i) + ".emm\n";
    const RecentFileEntries e = DecodeRecentFiles(twelve);
    EXPECT_EQ(e[0], QStringLiteral("/p1.emm"));
    // Twelve lines are two too many. The tenth entry is still the tenth line, so the surplus is
    // dropped from the end of the list.
    EXPECT_EQ(e[9], QStringLiteral("/p10.emm"));
}

// Gaps are not written, so a list saved and read again closes up: here the path at index 2 comes
// back at index 1.
TEST(RecentFiles, FileHoldsTheNonEmptyEntriesEachEndingWithLf)
{
    EXPECT_EQ(EncodeRecentFiles(Entries({"/a.emm", "", "/R&D/c.emm"})),
              QByteArray("/a.emm\n/R&D/c.emm\n"));
}

struct AddCase {
    const char* name;
    RecentFileEntries before;
    const char* added;
    RecentFileEntries after;
};

class RecentAdding : public ::testing::TestWithParam<AddCase> {};

TEST_P(RecentAdding, PutsThePathFirst)
{
    RecentFileEntries e = GetParam().before;
    PutRecentFileFirst(e, QString::fromUtf8(GetParam().added));
    EXPECT_EQ(e, GetParam().after);
}

// A path already listed is taken out of its old place first: "/3" moves up, "/1" and "/2" shift
// down by one, and "/4" and "/5" stay. A new path shifts all ten entries, so "/10" falls off.
// Paths are compared with case, so "/b.emm" does not replace "/B.emm".
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentAdding,
    ::testing::Values(
        AddCase{"ThirdMovesToTheTop", Entries({"/1", "/2", "/3", "/4", "/5"}), "/3",
                Entries({"/3", "/1", "/2", "/4", "/5"})},
        AddCase{"EleventhDropsTheTenth",
                Entries({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"}), "/11",
                Entries({"/11", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"})},
        AddCase{"CaseMakesAnotherPath", Entries({"/a.emm", "/B.emm"}), "/b.emm",
                Entries({"/b.emm", "/a.emm", "/B.emm"})},
        AddCase{"FirstStaysFirst", Entries({"/a", "/b"}), "/a", Entries({"/a", "/b"})}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

}  // namespace
