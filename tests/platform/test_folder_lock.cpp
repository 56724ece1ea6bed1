// The lock on a work folder: one holder at a time, in this process or
// another, and free again once the holder ends however it ends; a lock file
// that cannot be written is locked read-only, and a lock that cannot be
// taken says why.
#include "platform/FileOps.h"
#include "platform/FolderLock.h"
#include "support/FaultyFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sys/file.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::FolderLock;

TEST(FolderLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("velmor.lock"));
    FolderLock first;
    FolderLock second;
    ASSERT_EQ(first.Acquire(file), FolderLock::Result::Locked);
    EXPECT_TRUE(first.Held());
    EXPECT_EQ(second.Acquire(file), FolderLock::Result::InUse);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.Acquire(file), FolderLock::Result::Locked);
}

TEST(FolderLock, AHolderThatIsKilledLetsGo)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("velmor.lock"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock held;
        const char answer = held.Acquire(file) == FolderLock::Result::Locked ? 'L' : 'x';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'L');
    FolderLock mine;
    EXPECT_EQ(mine.Acquire(file), FolderLock::Result::InUse);

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.Acquire(file), FolderLock::Result::Locked);
    ::close(ready[0]);
    ::close(ready[1]);
}

using testsupport::CreateFails;

struct LockFileCase {
    const char* name;
    // Prepares the folder and its lock file before the lock is taken.
    std::function<void(const QString& folder, const QString& lockFile)> prepare;
    bool otherUser;   // the lock is taken by an unprivileged user
    int createError;  // 0, or the error every creation of a file gives
    FolderLock::Result expected;
    int expectedError;  // of Error(), 0 for none
};

class LockFileStates : public ::testing::TestWithParam<LockFileCase> {};

// The lock is taken in a child process (so it may drop its privileges and
// change its file layer); while the child holds it, this process must find
// it in use.
TEST_P(LockFileStates, LockReadOnlyOrSayWhy)
{
    const LockFileCase& c = GetParam();
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString lockFile = QDir(folder).filePath(QStringLiteral("velmor.lock"));
    c.prepare(folder, lockFile);

    int report[2];
    int proceed[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(proceed), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root passes every permission check: the child becomes "nobody".
        if (c.otherUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(5);
        CreateFails fails(c.createError);
        std::optional<platform::ScopedFileOps> layer;
        if (c.createError != 0)
            layer.emplace(fails);
        FolderLock lock;
        const int answer[2] = {static_cast<int>(lock.Acquire(lockFile)), lock.Error().value()};
        (void)!::write(report[1], answer, sizeof answer);
        char done = 0;
        (void)!::read(proceed[0], &done, 1);
        ::_exit(0);
    }
    int answer[2] = {-1, -1};
    ASSERT_EQ(::read(report[0], answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
    EXPECT_EQ(answer[0], static_cast<int>(c.expected));
    EXPECT_EQ(answer[1], c.expectedError) << std::strerror(answer[1]);
    if (c.expected == FolderLock::Result::Locked) {
        FolderLock other;
        EXPECT_EQ(other.Acquire(lockFile), FolderLock::Result::InUse);
    }
    (void)!::write(proceed[1], "x", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int fd : {report[0], report[1], proceed[0], proceed[1]})
        ::close(fd);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

INSTANTIATE_TEST_SUITE_P(
    States, LockFileStates,
    ::testing::Values(
        LockFileCase{
            "AFolder",
            [](const QString&, const QString& lockFile) { ASSERT_TRUE(QDir().mkdir(lockFile)); },
            false, 0, FolderLock::Result::Locked, 0},
        LockFileCase{
            "AReadOnlyFileOfAnotherUser",
            [](const QString&, const QString& lockFile) {
                QFile f(lockFile);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.close();
                ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0444), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(lockFile).path()).constData(), 0755),
                          0);
            },
            true, 0, FolderLock::Result::Locked, 0},
        LockFileCase{"NoFreeInode", [](const QString&, const QString&) {}, false, ENOSPC,
                     FolderLock::Result::Failed, ENOSPC},
        LockFileCase{"AReadOnlyFolder",
                     [](const QString& folder, const QString&) {
                         ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
                     },
                     true, 0, FolderLock::Result::Unlocked, EACCES},
        LockFileCase{"AReadOnlyFileSystem", [](const QString&, const QString&) {}, false, EROFS,
                     FolderLock::Result::Unlocked, EROFS}),
    [](const auto& info) { return std::string(info.param.name); });

// A lock whose file goes when it is let go: the next holder makes a new one,
// and a holder that opened the old file before it went never shares the
// lock with the holder of the new one.
TEST(FolderLock, AFileRemovedOnReleaseIsNeverLockedTwice)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Yagi.lock~"));
    FolderLock first;
    ASSERT_EQ(first.Acquire(file, FolderLock::LockFile::RemoveOnRelease),
              FolderLock::Result::Locked);
    EXPECT_TRUE(QFile::exists(file));
    // A late opener holds a descriptor of the first file.
    const int late = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    ASSERT_GE(late, 0);
    first.Release();
    EXPECT_FALSE(QFile::exists(file));

    FolderLock second;
    ASSERT_EQ(second.Acquire(file, FolderLock::LockFile::RemoveOnRelease),
              FolderLock::Result::Locked);
    // The old file can be locked, but it is no longer the lock file.
    EXPECT_EQ(::flock(late, LOCK_EX | LOCK_NB), 0);
    FolderLock third;
    EXPECT_EQ(third.Acquire(file, FolderLock::LockFile::RemoveOnRelease),
              FolderLock::Result::InUse);
    ::close(late);
    second.Release();
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
