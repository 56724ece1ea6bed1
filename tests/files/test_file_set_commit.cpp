// A group commit interrupted at every file operation, by an I/O error or by
// the end of the process, and brought back by the recovery: afterwards the
// folder holds the whole old group or the whole new one, and nothing else;
// and two saves of one group at once.
#include "files/ProjectFileSet.h"
#include "files/ProjectSettingsFile.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/FileOps.h"
#include "platform/FolderLock.h"
#include "settings/AppSettings.h"
#include "support/FaultyFileOps.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;  // name -> bytes

using testsupport::FaultyFileOps;

class GroupCommit : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(QFile::encodeName(dir_.path()).toStdString()) / "set";
        work_ = fs::path(QFile::encodeName(dir_.path()).toStdString()) / "work";
    }

    // The old group: settings, wires, currents and a far-field copy.
    static Files OldGroup()
    {
        return {{"p.cur", "old currents"},
                {"p.emm", "old settings"},
                {"p.phi", "old phi"},
                {"p.wre", "old wires"}};
    }
    // The new one: new settings and notes, currents copied from the work
    // folder, new wires; the far-field copy goes.
    static Files NewGroup()
    {
        return {{"p.cur", "new currents"},
                {"p.emm", "new settings"},
                {"p.txt", "new notes"},
                {"p.wre", "new wires"}};
    }

    void Reset()
    {
        fs::remove_all(folder_);
        fs::remove_all(work_);
        fs::create_directories(folder_);
        fs::create_directories(work_);
        for (const auto& [name, bytes] : OldGroup())
            std::ofstream(folder_ / name, std::ios::binary) << bytes;
        std::ofstream(work_ / "current.tmp", std::ios::binary) << "new currents";
    }

    void Stage(StagedFileSet& set) const
    {
        set.WriteBytes(folder_ / "p.emm", "new settings");
        set.WriteBytes(folder_ / "p.txt", "new notes");
        set.Copy(folder_ / "p.cur", work_ / "current.tmp");
        set.Delete(folder_ / "p.phi");
        set.WriteBytes(folder_ / "p.wre", "new wires");
    }

    Files Folder() const
    {
        Files files;
        for (const auto& e : fs::directory_iterator(folder_)) {
            if (e.is_directory()) {
                files[e.path().filename().string()] = "<folder>";
                continue;
            }
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    // The number of file operations of an undisturbed save.
    int OperationCount()
    {
        Reset();
        FaultyFileOps ops;
        platform::ScopedFileOps guard(ops);
        StagedFileSet set;
        Stage(set);
        set.Commit();
        EXPECT_EQ(Folder(), NewGroup());
        return ops.calls;
    }

    fs::path folder_;
    fs::path work_;

private:
    QTemporaryDir dir_;
};

TEST_F(GroupCommit, AnErrorAtAnyOperationLeavesAWholeGroupAndNamesARealFile)
{
    const int count = OperationCount();
    ASSERT_GT(count, 10);
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE("operation " + std::to_string(k));
        Reset();
        std::string error;
        {
            FaultyFileOps ops;
            ops.faultAt = k;
            platform::ScopedFileOps guard(ops);
            StagedFileSet set;
            Stage(set);
            try {
                set.Commit();
            } catch (const ProjectFileError& e) {
                error = e.what();
            }
        }
        if (!error.empty()) {
            // A failed save names the file it stopped at, read from a live
            // path, and leaves the old group in place.
            const std::string prefix = "Can't save file \"" + (folder_ / "p.").string();
            EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
            EXPECT_EQ(error.back(), '.') << error;
        }
        ASSERT_TRUE(RecoverFileSet(folder_, "p").whole);
        const Files after = Folder();
        if (!error.empty())
            EXPECT_EQ(after, OldGroup());
        else
            EXPECT_EQ(after, NewGroup());
    }
}

// A commit whose file operations all fail from one on, so that putting the
// old files back fails too: where the roll-back fails, the message says that
// the set is left half-saved and will be completed at the next Open, and
// the recovery that Open runs first completes it; everywhere else the old
// group (or, once committed, the new one) is whole after the recovery.
TEST_F(GroupCommit, AFailedRollBackIsSaidAndTheRecoveryCompletesTheSet)
{
    const int count = OperationCount();
    const std::string prefix = "Can't save file \"" + (folder_ / "p.").string();
    const std::string halfSaved = ". The save could not be taken back: the project is left "
                                  "half-saved and will be completed at the next Open.";
    int oldGroups = 0;
    int completed = 0;
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE("operations from " + std::to_string(k));
        Reset();
        std::string error;
        {
            FaultyFileOps ops;
            ops.faultAt = k;
            ops.fromThenOn = true;
            platform::ScopedFileOps guard(ops);
            StagedFileSet set;
            Stage(set);
            try {
                set.Commit();
            } catch (const ProjectFileError& e) {
                error = e.what();
            }
        }
        const bool saidHalf = error.ends_with(halfSaved);
        if (!error.empty()) {
            EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
            EXPECT_NE(error.find("\": Input/output error."), std::string::npos) << error;
        }
        const RecoveryResult recovery = RecoverFileSet(folder_, "p");
        ASSERT_TRUE(recovery.whole);
        const Files after = Folder();
        if (saidHalf) {
            ++completed;
            EXPECT_EQ(recovery.outcome, RecoveryResult::Outcome::Completed);
            EXPECT_EQ(after, NewGroup());
        } else if (!error.empty()) {
            ++oldGroups;
            EXPECT_EQ(after, OldGroup());
        } else {
            EXPECT_EQ(after, NewGroup());
        }
    }
    EXPECT_GT(oldGroups, 0);
    EXPECT_GT(completed, 0);
}

// A copy into the set on a full disk names the work file, the copy and the
// reason, and leaves the old group.
TEST_F(GroupCommit, ACopyOnAFullDiskNamesBothFilesAndTheReason)
{
    Reset();
    std::string error;
    {
        testsupport::FullDisk full(".cur.new~");
        platform::ScopedFileOps guard(full);
        StagedFileSet set;
        try {
            Stage(set);
        } catch (const ProjectFileError& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(error, "Can't copy \"" + (work_ / "current.tmp").string() + "\" to \"" +
                         (folder_ / "p.cur").string() + "\": No space left on device.");
    ASSERT_TRUE(RecoverFileSet(folder_, "p").whole);
    EXPECT_EQ(Folder(), OldGroup());
}

TEST_F(GroupCommit, AnEndOfTheProgramAtAnyOperationIsCompletedOrUndoneByTheRecovery)
{
    const int count = OperationCount();
    int oldGroups = 0;
    int newGroups = 0;
    // From -1: the program ends after staging, before the commit begins.
    for (int k = -1; k < count; ++k) {
        SCOPED_TRACE("operation " + std::to_string(k));
        Reset();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FaultyFileOps ops;
            ops.faultAt = k;
            ops.endProcess = true;
            platform::ScopedFileOps guard(ops);
            StagedFileSet set;
            Stage(set);
            if (k >= 0)
                set.Commit();
            ::_exit(k < 0 ? 0 : 3);  // an undisturbed commit is not expected
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        // Every name that had a file before the save has one at every step
        // (the old file or the new one), so the project can be chosen and
        // opened whatever the moment of the end.
        for (const char* name : {"p.emm", "p.cur", "p.wre"}) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / name))) << name;
        }
        ASSERT_TRUE(RecoverFileSet(folder_, "p").whole);
        const Files after = Folder();
        if (after == OldGroup())
            ++oldGroups;
        else if (after == NewGroup())
            ++newGroups;
        else
            ADD_FAILURE() << "a mixed group or leftovers: " << after.size() << " files";
    }
    // The commit has a point before which it is undone and after which it
    // is completed.
    EXPECT_GT(oldGroups, 0);
    EXPECT_GT(newGroups, 0);
}

// A whole settings file of the present settings.
std::string SettingsBytes();

TEST_F(GroupCommit, TheRecoveryOfAFolderFindsEveryInterruptedGroup)
{
    Reset();
    // Two groups stopped before their commit record, one leftover of an
    // older program and one group stopped after its record; files of other
    // programs with similar names stay.
    std::ofstream(folder_ / "p.emm.new~") << "half";
    std::ofstream(folder_ / "q.emm.new~") << "half";
    std::ofstream(folder_ / "q.wre.new~") << "half";
    std::ofstream(folder_ / "p.wre.old~") << "older";
    std::ofstream(folder_ / "r.commit~") << "VELMOR commit 1\nR0 5:r.emm\nend\n";
    // (whose new settings file reads back whole, so it is completed)
    std::ofstream(folder_ / "r.emm.new~", std::ios::binary) << SettingsBytes();
    // A record that names files outside its group is not followed, and it
    // stays as it is.
    std::ofstream(folder_ / "s.commit~") << "VELMOR commit 1\nD 8:keep.doc\nend\n";
    std::ofstream(folder_ / "keep.doc") << "kept";
    std::ofstream(folder_ / "notes.doc.new~") << "not ours";
    std::ofstream(folder_ / "letter.txt.new~") << "not ours";
    RecoverFileSetsInFolder(folder_);
    Files expected = OldGroup();
    expected["notes.doc.new~"] = "not ours";
    expected["letter.txt.new~"] = "not ours";
    expected["keep.doc"] = "kept";
    expected["r.emm"] = SettingsBytes();
    expected["s.commit~"] = "VELMOR commit 1\nD 8:keep.doc\nend\n";
    EXPECT_EQ(Folder(), expected);
}

TEST_F(GroupCommit, AFolderInTheWayIsNeverReplaced)
{
    Reset();
    fs::remove(folder_ / "p.cur");
    fs::create_directory(folder_ / "p.cur");
    std::ofstream(folder_ / "p.cur" / "keep") << "kept";

    StagedFileSet set;
    set.WriteBytes(folder_ / "p.emm", "new settings");
    try {
        set.Copy(folder_ / "p.cur", work_ / "current.tmp");
        FAIL() << "the copy should be refused";
    } catch (const ProjectFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Can't save file \"" + (folder_ / "p.cur").string() +
                                             "\": a folder of that name is in the way.");
    }
    set.Discard();
    EXPECT_TRUE(fs::is_directory(folder_ / "p.cur"));

    // A folder that appears after staging stops the commit as well.
    StagedFileSet late;
    late.WriteBytes(folder_ / "p.emm", "new settings");
    late.WriteBytes(folder_ / "p.nef", "new field");
    fs::create_directory(folder_ / "p.nef");
    EXPECT_THROW(late.Commit(), ProjectFileError);

    Files expected = OldGroup();
    expected["p.cur"] = "<folder>";
    expected["p.nef"] = "<folder>";
    EXPECT_EQ(Folder(), expected);
    std::ifstream kept(folder_ / "p.cur" / "keep");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// A folder at a staging or set-aside name is no leftover of a save (the
// recovery leaves it and says nothing), and a save that meets it names it.
TEST_F(GroupCommit, AFolderAtAStagingOrSetAsideNameIsNamedByTheSave)
{
    for (const char* name : {"p.wre.new~", "p.wre.old~"}) {
        SCOPED_TRACE(name);
        Reset();
        fs::create_directory(folder_ / name);
        const RecoveryResult r = RecoverFileSet(folder_, "p");
        EXPECT_EQ(r.outcome, RecoveryResult::Outcome::Nothing);
        EXPECT_TRUE(r.whole);
        StagedFileSet set;
        set.WriteBytes(folder_ / "p.emm", "new settings");
        try {
            set.WriteBytes(folder_ / "p.wre", "new wires");
            ADD_FAILURE() << "the save should be refused";
        } catch (const ProjectFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Can't save file \"" + (folder_ / "p.wre").string() +
                                                 "\": a folder \"" + (folder_ / name).string() +
                                                 "\" is in the way.");
        }
        set.Discard();
        Files expected = OldGroup();
        expected[name] = "<folder>";
        EXPECT_EQ(Folder(), expected);
    }
}

// A file layer that, right after removing a leftover at a name ending in
// `suffix`, puts a link to `victim` there, as another program could.
class LinkAfterRemoval : public platform::FileOps {
public:
    LinkAfterRemoval(std::string suffix, fs::path victim)
        : suffix_(std::move(suffix)), victim_(std::move(victim))
    {}
    std::error_code Remove(const fs::path& p) override
    {
        const std::error_code ec = FileOps::Remove(p);
        if (!ec && p.native().ends_with(suffix_))
            fs::create_symlink(victim_, p);
        return ec;
    }

private:
    std::string suffix_;
    fs::path victim_;
};

// The staged files and the record's temporary file are made new by the
// save: a link put at their name is refused, never written through.
TEST_F(GroupCommit, AStagingFileIsNeverWrittenThroughALink)
{
    struct Case {
        const char* name;
        const char* suffix;
        const char* failed;  // the file the error names
    };
    for (const Case& c : {Case{"Write", "p.emm.new~", "p.emm"}, Case{"Copy", "p.cur.new~", "p.cur"},
                          Case{"Record", "p.commit~.new~", "p.emm"}}) {
        SCOPED_TRACE(c.name);
        Reset();
        const fs::path victim = work_ / "victim";
        std::ofstream(victim, std::ios::binary) << "not to be written";
        LinkAfterRemoval ops(c.suffix, victim);
        platform::ScopedFileOps guard(ops);
        try {
            StagedFileSet set;
            Stage(set);
            set.Commit();
            ADD_FAILURE() << "the save should be refused";
        } catch (const ProjectFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Can't save file \"" + (folder_ / c.failed).string() + "\": File exists.");
        }
        std::ifstream in(victim, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not to be written");
        fs::remove(folder_ / c.suffix);
        EXPECT_EQ(Folder(), OldGroup());
    }
}

// ---- Records of the first form, without sizes ----
//
// Such a record says only that a save began: it is completed when every new
// file reads back with its own reader, and refused, touching nothing,
// otherwise.

std::string SettingsBytes()
{
    std::ostringstream out;
    platform::BinaryWriter w(out);
    WriteProjectSettings(w, AppSettings);
    return out.str();
}

std::string WireBytes(int wires)
{
    ConnectList junctions;
    WireList list;
    list.SetConnectList(&junctions);
    for (int i = 0; i < wires; ++i) {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(5, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(i, 0, 0, i, 0, 1, true);
        list.Append(std::move(w));
    }
    TransLineList lines;
    std::ostringstream out;
    platform::BinaryWriter w(out);
    WriteWireFile(w, list, lines, true);
    return out.str();
}

struct OldRecordCase {
    const char* name;
    Files staged;  // name (without ".new~") -> bytes
    bool completed;
};

class OldRecord : public GroupCommit, public ::testing::WithParamInterface<OldRecordCase> {};

TEST_P(OldRecord, IsCompletedOnlyWhenItsNewFilesReadBack)
{
    const OldRecordCase& c = GetParam();
    fs::create_directories(folder_);
    const Files old = {{"p.emm", SettingsBytes()}, {"p.wre", WireBytes(3)}, {"p.txt", "notes"}};
    for (const auto& [name, bytes] : old)
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    std::string record = "VELMOR commit 1\n";
    for (const auto& [name, bytes] : c.staged) {
        std::ofstream(folder_ / (name + ".new~"), std::ios::binary) << bytes;
        record += "R1 " + std::to_string(name.size()) + ":" + name + "\n";
    }
    std::ofstream(folder_ / "p.commit~", std::ios::binary) << record + "end\n";
    const Files before = Folder();

    const RecoveryResult r = RecoverFileSet(folder_, "p");
    if (c.completed) {
        EXPECT_EQ(r.outcome, RecoveryResult::Outcome::Completed);
        Files expected = old;
        for (const auto& [name, bytes] : c.staged)
            expected[name] = bytes;
        EXPECT_EQ(Folder(), expected);
    } else {
        EXPECT_EQ(r.outcome, RecoveryResult::Outcome::Refused);
        EXPECT_EQ(r.reason, "the commit record is damaged: a new file of the save cannot be read");
        EXPECT_EQ(Folder(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldRecord,
    ::testing::Values(
        OldRecordCase{"WholeNewFilesAreCompleted",
                      {{"p.emm", SettingsBytes()}, {"p.wre", WireBytes(1)}, {"p.txt", "new"}},
                      true},
        OldRecordCase{"ShortWiresAreRefused", {{"p.wre", "7 bytes"}}, false},
        OldRecordCase{"WiresWithAMissingWireAreRefused",
                      {{"p.wre", WireBytes(2).substr(0, WireBytes(2).size() - 40)}},
                      false},
        OldRecordCase{"ShortSettingsAreRefused",
                      {{"p.emm", SettingsBytes().substr(0, 100)}, {"p.wre", WireBytes(1)}},
                      false},
        OldRecordCase{"AResultCopyWithoutItsRecordsIsRefused",
                      {{"p.emm", SettingsBytes()}, {"p.wre", WireBytes(1)}, {"p.cur", "junk"}},
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Two saves of one group at the same moment ----
//
// Two programs started from different work folders may save one project at
// once: each holds the group's lock from the recovery to the end of its
// commit, so the group on the disk is always one save's whole set, and the
// save that reported success is the one there.

// The set one save writes: every file names its writer and round, and the
// two writers' files differ in length as well.
Files SetOfWriter(int writer, int round)
{
    const std::string tag = "writer " + std::to_string(writer) + " round " + std::to_string(round) +
                            std::string(static_cast<std::size_t>(writer) * 37, '+');
    return {{"p.emm", "settings of " + tag},
            {"p.txt", "notes of " + tag},
            {"p.wre", "wires of " + tag}};
}

Files FilesIn(const fs::path& folder)
{
    Files files;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

struct SaveReport {
    bool saved = false;
    int order = 0;  // when it committed, among all saves
    std::string error;
};

// One save as the program makes it: lock, recover, stage, commit.
SaveReport Save(const fs::path& folder, int writer, int round, std::atomic<int>& commits)
{
    SaveReport report;
    platform::FolderLock lock;
    if (LockFileGroup(lock, folder, "p") == platform::FolderLock::Result::InUse) {
        report.error = "in use";
        return report;
    }
    try {
        RecoverFileSet(folder, "p");
        StagedFileSet set;
        for (const auto& [name, bytes] : SetOfWriter(writer, round))
            set.WriteBytes(folder / name, bytes);
        set.Commit();
        report.order = ++commits;
        report.saved = true;
    } catch (const std::exception& e) {
        report.error = e.what();
    }
    return report;
}

TEST(ConcurrentSaves, OfOneGroupNeverMixAndAreReportedTruly)
{
    QTemporaryDir dir;
    const fs::path folder(QFile::encodeName(dir.path()).toStdString());
    for (const auto& [name, bytes] : SetOfWriter(9, 0))
        std::ofstream(folder / name, std::ios::binary) << bytes;
    std::atomic<int> commits{0};
    for (int round = 1; round <= 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SaveReport reports[2];
        std::latch start(2);
        std::thread first([&] {
            start.arrive_and_wait();
            reports[0] = Save(folder, 0, round, commits);
        });
        std::thread second([&] {
            start.arrive_and_wait();
            reports[1] = Save(folder, 1, round, commits);
        });
        first.join();
        second.join();

        // A save that did not go through was refused as a whole.
        for (const SaveReport& r : reports)
            EXPECT_EQ(r.saved ? std::string("in use") : r.error, "in use");
        ASSERT_TRUE(reports[0].saved || reports[1].saved);
        // The set on the disk is the last successful save's, whole, with
        // no leftover of either save and no lock file.
        const int last = !reports[1].saved                     ? 0
                         : !reports[0].saved                   ? 1
                         : reports[0].order > reports[1].order ? 0
                                                               : 1;
        ASSERT_EQ(FilesIn(folder), SetOfWriter(last, round));
    }
}

}  // namespace
