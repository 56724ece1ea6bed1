// A staged group when memory runs out: the clean-up of what was staged
// allocates nothing, so it runs whole, also from the destructor while a
// failure unwinds; and a save that fails at any allocation, once or from
// there on, leaves the old group or the new one, with nothing beside it.
#include "files/ProjectFileSet.h"
#include "support/AllocationWatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;  // name -> bytes

class StagedSetMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = fs::path(QFile::encodeName(dir_.path()).toStdString());
    }

    // The folder holds `files` and nothing else.
    void Put(const Files& files)
    {
        for (const fs::directory_entry& e : fs::directory_iterator(folder_))
            fs::remove(e.path());
        for (const auto& [name, bytes] : files)
            std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    Files Folder() const
    {
        Files files;
        for (const fs::directory_entry& e : fs::directory_iterator(folder_)) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }

    // Stages the new group: settings and wires.
    void StageNew(StagedFileSet& set)
    {
        set.WriteBytes(folder_ / "p.emm", "new settings");
        set.WriteBytes(folder_ / "p.wre", "new wires");
    }

    QTemporaryDir dir_;
    fs::path folder_;
};

std::string Names(const Files& files)
{
    std::string names;
    for (const auto& [name, bytes] : files)
        names += name + " ";
    return names;
}

const Files kOld{{"p.emm", "old settings"}, {"p.wre", "old wires"}};
const Files kNew{{"p.emm", "new settings"}, {"p.wre", "new wires"}};

TEST_F(StagedSetMemory, DiscardAllocatesNothing)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    Put(kOld);
    StagedFileSet set;
    StageNew(set);
    ASSERT_EQ(Folder().size(), 4u);
    {
        testsupport::AllocationFault fault(1, nullptr, testsupport::FaultMode::FromThenOn);
        set.Discard();
        EXPECT_EQ(fault.Seen(), 0);
    }
    EXPECT_FALSE(set.Pending());
    EXPECT_EQ(Folder(), kOld);
}

// Every allocation of the staging and the commit fails in turn, once or
// from there on; the set is destroyed while the failure unwinds.
TEST_F(StagedSetMemory, SaveFailingAtEveryAllocationLeavesOneWholeGroup)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    for (const testsupport::FaultMode mode :
         {testsupport::FaultMode::Once, testsupport::FaultMode::FromThenOn}) {
        int failed = 0;
        for (long n = 1;; ++n) {
            SCOPED_TRACE(n);
            Put(kOld);
            bool fired = false;
            try {
                // Armed before the set is made, so that its destructor
                // runs with the memory still exhausted.
                testsupport::AllocationFault fault(n, nullptr, mode);
                StagedFileSet set;
                StageNew(set);
                set.Commit();
                fired = fault.Fired();
            } catch (const std::exception&) {
                fired = true;
            }
            const Files after = Folder();
            EXPECT_TRUE(after == kOld || after == kNew) << Names(after);
            if (!fired) {
                EXPECT_EQ(after, kNew);
                break;
            }
            ++failed;
            if (::testing::Test::HasFailure())
                break;
        }
        EXPECT_GT(failed, 5);
    }
}

}  // namespace
